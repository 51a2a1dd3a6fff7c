// The library's settings: a settings file's lines and direct settings.
#include "library/locals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

namespace brevant::xkernel {
namespace {

// Writes small settings files, loads them and reads the values back through getLocals; the plain
// tests at the end need no file of their own. The settings table lives as long as the process and
// is not cleared between tests, so a name expected to be missing must not be set by another test
// here.
class LocalsFile : public ::testing::Test {
 protected:
  void TearDown() override { std::remove(path_.c_str()); }
  void write(const std::string& content) {
    // Binary mode keeps CR and LF as the test spells them; the stream closes on return, so the
    // content is on disk before loadLocals opens it.
    std::ofstream out(path_, std::ios::binary);
    out << content;
  }
  // One file per test: ctest runs the tests of this fixture side by side.
  std::string path_ = ::testing::TempDir() + "xkernel_locals_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini";
};

TEST_F(LocalsFile, LinesThatNameASettingAndLinesThatDoNot) {
  // Four lines set nothing: "=x" starts with the sign, "sin igual" has none, " = y" trims to an
  // empty name, and "mal nombre" holds a blank. "a=b=c" splits at the first sign only.
  write("servidor = maquina1\n=x\nsin igual\n = y\na=b=c\r\nPuerto=5000\nmal nombre=1\nvacio=\n");
  loadLocals(path_);
  struct Case {
    const char *name, *value;
  } cases[] = {
      {"servidor", "MAQUINA1"}, {"SERVIDOR", "MAQUINA1"}, {"Servidor", "MAQUINA1"},
      {"a", "B=C"},             {"puerto", "5000"},       {"nada", ""},
      {"vacio", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(getLocals(c.name), Value(c.value)) << c.name;
  EXPECT_EQ(getLocals("mal nombre"), Value(""));
}

TEST_F(LocalsFile, ALongLineIsReadAsTwo) {
  // 300 characters: the first 254 set "largo", the other 46 set "resto".
  std::string line = "largo=" + std::string(248, 'x') + "resto=" + std::string(40, 'y');
  ASSERT_EQ(line.size(), 300u);
  write(line + "\n");
  loadLocals(path_);
  EXPECT_EQ(getLocals("largo"), Value(std::string(248, 'X')));
  EXPECT_EQ(getLocals("resto"), Value(std::string(40, 'Y')));
}

TEST_F(LocalsFile, ALaterLineReplacesAndTheLastLineNeedsNoLineEnd) {
  // The capital Í expected below shows that values are raised beyond ASCII, unlike names.
  write("clave=uno\r\nclave=dos\r\nfinal=sí");
  loadLocals(path_);
  EXPECT_EQ(getLocals("clave"), Value("DOS"));
  EXPECT_EQ(getLocals("final"), Value("SÍ"));
}

TEST(Locals, AMissingFileLoadsNothing) {
  loadLocals("/nonexistent/settings.ini");
  EXPECT_EQ(getLocals("servidor_inexistente"), Value(""));
}

TEST(Locals, DirectSettingsKeepTheirKind) {
  // Only texts are changed on storing; the number and the date come back as they went in.
  EXPECT_TRUE(setLocals("Numero", 5));
  EXPECT_EQ(getLocals("NUMERO"), Value(5));
  EXPECT_TRUE(setLocals("texto", "abc"));
  EXPECT_EQ(getLocals("Texto"), Value("ABC"));
  EXPECT_TRUE(setLocals("fecha", Date(2024, 3, 5)));
  EXPECT_EQ(getLocals("fecha"), Value(Date(2024, 3, 5)));
  EXPECT_FALSE(setLocals("con-guion", "x"));
  EXPECT_FALSE(setLocals("", "x"));
  EXPECT_EQ(getLocals("con-guion"), Value(""));
}

}  // namespace
}  // namespace brevant::xkernel
