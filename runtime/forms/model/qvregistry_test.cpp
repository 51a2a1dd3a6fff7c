// The registry procedures over a store in a folder of the test's own: values
// written and read back through every root, keys told apart without regard
// to case, invalid key texts refused with their message and nothing stored,
// binary and damaged lines, and writers of separate processes losing none
// of each other's values.
#include "runtime/forms/model/qvregistry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "testing/forms/formdriver.h"
#include "runtime/support/operator.h"
#include "runtime/support/settings.h"
#include "testing/common/unique_name.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("BREVANT_TEST_TMP");
    dir_ = fs::path(tmp && *tmp ? tmp : "/tmp") /
           ("registry-" + brevant::testing::unique_suffix() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    setenv("BREVANT_REGISTRY_DIR", dir_.c_str(), 1);
    reload_settings();
    op_ = std::make_shared<RecordingOperator>();
    previous_ = set_operator(op_);
  }
  void TearDown() override {
    set_operator(previous_);
    unsetenv("BREVANT_REGISTRY_DIR");
    reload_settings();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::shared_ptr<RecordingOperator> op_;
  std::shared_ptr<Operator> previous_;
};

TEST_F(Registry, ValuesAreReadBackUnderEachRoot) {
  struct Case {
    const char* written;  // the key the value is stored under
    const char* read;     // the key it is read back by
    const char* value;
    const char* answer;
  };
  const Case cases[] = {
      {"HKEY_CURRENT_USER\\Software\\Brevant\\Caja", "HKEY_CURRENT_USER\\Software\\Brevant\\Caja", "3", "3"},
      // Key paths and value names compare without regard to case.
      {"HKEY_LOCAL_MACHINE\\Software\\Brevant\\Servidor", "hkey_local_machine\\SOFTWARE\\brevant\\SERVIDOR",
       "db01", "db01"},
      // The key text is trimmed; the value loses its trailing blanks.
      {"  HKEY_USERS\\Default\\Nombre  ", "HKEY_USERS\\Default\\Nombre", "Juan   ", "Juan"},
      // Tabs, line ends and backslashes survive the store.
      {"HKEY_CLASSES_ROOT\\.brv\\Comando", "HKEY_CLASSES_ROOT\\.brv\\Comando", "a\tb\nc\\d", "a\tb\nc\\d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(QvSetReg(c.written, c.value), 1);
    EXPECT_EQ(QvGetReg(c.read), c.answer);
  }
  // A second write replaces the value; other values stay.
  EXPECT_EQ(QvSetReg("HKEY_CURRENT_USER\\Software\\Brevant\\CAJA", "4"), 1);
  EXPECT_EQ(QvGetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja"), "4");
  EXPECT_EQ(QvGetReg("HKEY_USERS\\Default\\Nombre"), "Juan");
  // A value never written, or under another root, reads as empty.
  EXPECT_EQ(QvGetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Otro"), "");
  EXPECT_EQ(QvGetReg("HKEY_USERS\\Software\\Brevant\\Caja"), "");
  EXPECT_TRUE(op_->boxes().empty());
  // The store is the user's own.
  struct stat st {};
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((dir_ / "HKEY_CURRENT_USER").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Registry, AnInvalidKeyIsRefusedAndNothingIsStored) {
  for (const char* key : {"Software\\Brevant\\Caja", "HKEY_CURRENT_USER\\Caja", "HKEY_NADA\\Software\\Caja", ""}) {
    SCOPED_TRACE(key);
    op_->shown.clear();
    EXPECT_EQ(QvSetReg(key, "1"), 0);
    EXPECT_EQ(QvGetReg(key), "");
    EXPECT_EQ(op_->boxes(), (std::vector<std::string>(2, "QVGetReg - Invalid registry key")));
  }
  EXPECT_FALSE(fs::exists(dir_));
}

TEST_F(Registry, TheTextEndsAtItsFirstNul) {
  EXPECT_EQ(QvTrimEOS(std::string("abc\0def  ", 9)), "abc");
  EXPECT_EQ(QvTrimEOS("abc  "), "abc");
  ASSERT_EQ(WriteRegKey("HKEY_CURRENT_USER\\Software\\Brevant\\Ruta", std::string("/srv\0basura", 11)), 1);
  EXPECT_EQ(ReadRegKey("HKEY_CURRENT_USER\\Software\\Brevant\\Ruta"), std::string("/srv\0basura", 11));
  EXPECT_EQ(QvGetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Ruta"), "/srv");
}

TEST_F(Registry, BinaryAndDamagedLinesReadAsNothing) {
  ASSERT_EQ(QvSetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja", "3"), 1);
  {
    std::ofstream out(dir_ / "HKEY_CURRENT_USER", std::ios::app);
    out << "3\tSoftware\\\\Brevant\tClave\t\\0\x01\x02\n";  // a binary value
    out << "no es una linea\n";
  }
  std::string value = "antes";
  EXPECT_EQ(QueryValueExString({k_reg_current_user, "Software\\Brevant"}, "Clave", value), 0);
  EXPECT_EQ(value, "");
  value = "antes";
  EXPECT_EQ(QueryValueExString({k_reg_current_user, "Software\\Brevant"}, "Falta", value), 2);
  EXPECT_EQ(value, "antes");
  EXPECT_EQ(QvGetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja"), "3");
  // Writing keeps the binary value and drops the damaged line.
  ASSERT_EQ(QvSetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Otra", "x"), 1);
  std::ifstream in(dir_ / "HKEY_CURRENT_USER");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("\tClave\t"), std::string::npos);
  EXPECT_EQ(all.find("no es una linea"), std::string::npos);
}

// A folder that was there keeps its mode; a link in its place takes no
// values.
TEST_F(Registry, AFolderThatWasThereIsLeftAsItIsAndALinkIsRefused) {
  fs::create_directories(dir_);
  ::chmod(dir_.c_str(), 0750);
  EXPECT_EQ(QvSetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja", "3"), 1);
  struct stat st {};
  ASSERT_EQ(::stat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0750u);
  fs::path link = dir_.string() + "-link";
  fs::remove(link);
  fs::create_directory_symlink(dir_, link);
  setenv("BREVANT_REGISTRY_DIR", link.c_str(), 1);
  reload_settings();
  EXPECT_EQ(QvSetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja", "4"), 0);
  fs::remove(link);
}

// A folder that other users can write to is refused for reading and for
// writing, whatever stands in it: another user could have put the file
// there, or replace it between two reads.
TEST_F(Registry, AFolderOthersCanWriteToIsRefused) {
  ASSERT_EQ(QvSetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja", "3"), 1);
  for (mode_t mode : {0777, 0770, 0722, 0702}) {
    SCOPED_TRACE(mode);
    ::chmod(dir_.c_str(), mode);
    {
      std::ofstream planted(dir_ / "HKEY_CURRENT_USER", std::ios::trunc);
      planted << "1\tSoftware\\\\Brevant\tCaja\tplantado\n";
    }
    op_->shown.clear();
    EXPECT_EQ(QvGetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja"), "");
    EXPECT_EQ(QvSetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja", "4"), 0);
    EXPECT_FALSE(op_->shown.empty());
    for (const Shown& m : op_->shown) EXPECT_NE(m.text.find("otros usuarios pueden escribir"), std::string::npos) << m.text;
  }
  // Closed again, the folder is used.
  ::chmod(dir_.c_str(), 0700);
  EXPECT_EQ(QvGetReg("HKEY_CURRENT_USER\\Software\\Brevant\\Caja"), "plantado");
}

// Writers in separate processes: each value written is there afterwards.
TEST_F(Registry, WritersOfSeparateProcessesLoseNothing) {
  constexpr int k_children = 4, k_values = 25;
  for (int c = 0; c < k_children; ++c) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int failed = 0;
      for (int v = 0; v < k_values; ++v)
        failed += QvSetReg("HKEY_CURRENT_USER\\Software\\Brevant\\P" + std::to_string(c) + "V" + std::to_string(v),
                           std::to_string(c * 100 + v)) != 1;
      ::_exit(failed);
    }
  }
  for (int c = 0; c < k_children; ++c) {
    int status = 0;
    ::wait(&status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int c = 0; c < k_children; ++c)
    for (int v = 0; v < k_values; ++v)
      EXPECT_EQ(QvGetReg("HKEY_CURRENT_USER\\Software\\Brevant\\P" + std::to_string(c) + "V" + std::to_string(v)),
                std::to_string(c * 100 + v));
}

}  // namespace
}  // namespace brevant
