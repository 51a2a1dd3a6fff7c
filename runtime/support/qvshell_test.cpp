// Programs started with an argument list: blanks, quotes and shell
// characters in an argument reach the program unchanged and run nothing.
#include "runtime/support/qvshell.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/unique_name.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() : dir_(fs::temp_directory_path() / ("brevant-shell-" + brevant::testing::unique_suffix())) {
    fs::create_directories(dir_);
  }
  ~ShellTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(ShellTest, ArgumentsReachTheProgramUnchanged) {
  const std::string names[] = {
      "a file with blanks.txt",
      "it's \"quoted\".txt",
      "x; touch INJECTED; $(touch INJECTED2) `touch INJECTED3`.txt",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    fs::path source = dir_ / name;
    fs::path target = dir_ / ("copy of " + name);
    std::ofstream(source) << "contents of " << name;
    EXPECT_EQ(QVShellModal({"cp", source.string(), target.string()}), 0);
    EXPECT_EQ(slurp(target), "contents of " + name);
  }
  for (const char* n : {"INJECTED", "INJECTED2", "INJECTED3"}) EXPECT_FALSE(fs::exists(n));
}

TEST_F(ShellTest, ExitStatusAndPrograms) {
  EXPECT_EQ(QVShellModal({"false"}), 1);
  EXPECT_EQ(QVShellModal({"true"}), 0);
  EXPECT_EQ(QVShellModal({"no-such-program-brevant"}), -1);
  EXPECT_EQ(QVShellModal({}), -1);
  // Shell: a missing file gives 1; modal 1 runs and waits, giving 0.
  EXPECT_EQ(Shell((dir_ / "missing.txt").string()), 1);
  fs::path marker = dir_ / "ran";
  EXPECT_EQ(Shell("true", 1), 0);
  EXPECT_EQ(QVShellModal({"touch", marker.string()}), 0);
  EXPECT_TRUE(fs::exists(marker));
}

TEST_F(ShellTest, CopyReportsFailure) {
  int status = -5;
  std::ofstream(dir_ / "src") << "abc";
  EXPECT_EQ(QVCOPYFILE((dir_ / "src").string(), (dir_ / "dst").string(), status), 1);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(slurp(dir_ / "dst"), "abc");
  EXPECT_EQ(QVCOPYFI((dir_ / "none").string(), (dir_ / "dst2").string(), status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(QVCOPYFILE((dir_ / "src").string(), (dir_ / "no/such/dir/x").string(), status), 0);
}

TEST(LongBytes, FourBytesLeastSignificantFirst) {
  struct Case { long n; std::string bytes; };
  const Case cases[] = {
      {68, std::string("D\0\0\0", 4)},
      {0, std::string(4, '\0')},
      {0x01020304, std::string("\x04\x03\x02\x01", 4)},
      {-1, std::string(4, '\xFF')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(long2str(c.n), c.bytes) << c.n;
    EXPECT_EQ(str2long(c.bytes), c.n) << c.n;
  }
}

}  // namespace
}  // namespace brevant
