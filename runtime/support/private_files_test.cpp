// Own folders: what is made, what is taken and what is refused with its
// reason; whole-file replacement over links and files planted at the name.
#include "runtime/support/private_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "testing/common/ci.h"
#include "testing/common/in_child.h"
#include "testing/common/unique_name.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;

class PrivateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("BREVANT_TEST_TMP");
    dir_ = fs::path(tmp && *tmp ? tmp : fs::temp_directory_path().c_str()) /
           ("private-" + brevant::testing::unique_suffix() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static mode_t mode_of(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(PrivateFiles, FoldersAreTakenOnlyWhenTheyAreTheUsersOwnAndClosedToOthers) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> plant;
    mode_t refused;
    const char* reason;  // "" taken
  };
  auto with_mode = [](mode_t m) {
    return [m](const fs::path& p) {
      fs::create_directory(p);
      ::chmod(p.c_str(), m);
    };
  };
  const Case cases[] = {
      {"missing: made", [](const fs::path&) {}, 077, ""},
      {"0700", with_mode(0700), 077, ""},
      {"0750, others may not write", with_mode(0750), 022, ""},
      {"0750, others may not look", with_mode(0750), 077, "otros usuarios pueden verla"},
      {"0770", with_mode(0770), 022, "otros usuarios pueden escribir en ella"},
      {"0777", with_mode(0777), 022, "otros usuarios pueden escribir en ella"},
      {"0703", with_mode(0703), 022, "otros usuarios pueden escribir en ella"},
      {"a link to an own folder",
       [this](const fs::path& p) {
         fs::create_directory(dir_ / "real");
         ::chmod((dir_ / "real").c_str(), 0700);
         fs::create_directory_symlink(dir_ / "real", p);
       },
       077, "es un enlace"},
      {"a file", [](const fs::path& p) { std::ofstream(p) << "x"; }, 077, "no es una carpeta"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path p = dir_ / ("f" + std::to_string(n++));
    c.plant(p);
    EXPECT_EQ(own_folder(p.string(), c.refused), c.reason);
    fs::remove_all(dir_ / "real");
  }
  EXPECT_EQ(mode_of(dir_ / "f0"), 0700u);
  // Another user's folder, when the test may make one.
  if (::geteuid() == 0) {
    fs::path other = dir_ / "other";
    fs::create_directory(other);
    ::chmod(other.c_str(), 0700);
    ASSERT_EQ(::chown(other.c_str(), 65534, 65534), 0);
    EXPECT_EQ(own_folder(other.string(), 077), "es de otro usuario");
  }
  EXPECT_EQ(own_folder((dir_ / "a" / "b").string(), 022, true), "");
}

TEST_F(PrivateFiles, AReplacedFileTakesTheNameAndNeverWritesThroughALink) {
  fs::path target = dir_ / "victim", name = dir_ / "out.xml";
  std::ofstream(target) << "original";
  fs::create_symlink(target, name);
  ASSERT_TRUE(replace_file(name.string(), "nuevo", 0600));
  EXPECT_EQ(read(target), "original");
  EXPECT_FALSE(fs::is_symlink(name));
  EXPECT_EQ(read(name), "nuevo");
  EXPECT_EQ(mode_of(name), 0600u & ~current_umask());
  // A file there is replaced, keeping its own mode whatever a new one
  // would get; a name whose folder is missing fails and leaves nothing.
  ASSERT_TRUE(replace_file(name.string(), "otra vez", 0644));
  EXPECT_EQ(read(name), "otra vez");
  EXPECT_EQ(mode_of(name), 0600u & ~current_umask());
  EXPECT_FALSE(replace_file((dir_ / "none" / "x").string(), "x", 0600));
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.path().filename().string()[0] == '.';
  EXPECT_EQ(files, 0u);  // no temporary file left
}

// A rewritten file keeps its mode, owner and group (the new file is made
// with them before it takes the name): a private file never becomes
// everyone's to read, nor someone else's.
TEST_F(PrivateFiles, ARewrittenFileKeepsItsModeAndOwner) {
  struct Case {
    mode_t mode;
    uid_t uid;
    gid_t gid;
    bool needs_root;
  } cases[] = {{0600, ::geteuid(), ::getegid(), false},
               {0640, ::geteuid(), ::getegid(), false},
               {0604, ::geteuid(), ::getegid(), false},
               {0600, 65534, 65534, true},
               {0640, ::geteuid(), 65534, true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.uid) + ":" + std::to_string(c.gid));
    if (c.needs_root && ::geteuid() != 0) continue;
    const fs::path file = dir_ / ("kept" + std::to_string(n++));
    std::ofstream(file) << "antes";
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    ASSERT_EQ(::chown(file.c_str(), c.uid, c.gid), 0);
    // Every writer asks for 0666 or 0600 of a new file: neither applies.
    for (mode_t asked : {0666u, 0600u}) {
      ASSERT_TRUE(replace_file(file.string(), "después", asked));
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, c.mode);
      EXPECT_EQ(st.st_uid, c.uid);
      EXPECT_EQ(st.st_gid, c.gid);
      EXPECT_EQ(read(file), "después");
    }
  }
  // A new private file is the user's alone.
  ASSERT_TRUE(replace_file((dir_ / "new").string(), "x", 0600));
  EXPECT_EQ(mode_of(dir_ / "new"), 0600u);
}


constexpr uid_t k_nobody = 65534, k_colleague = 65533;
constexpr gid_t k_users = 100;

// The names a folder holds besides `keep`, sorted.
std::vector<std::string> others_in(const fs::path& dir, const std::string& keep) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != keep) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// As the shell's `>` is refused a file the user may not write, the file is
// kept and the write refused with the reason; one he may write is replaced.
// Root may write any file, as the shell lets him.
TEST_F(PrivateFiles, AFileTheUserMayNotWriteIsKeptAndRefusedWithTheReason) {
  if (!brevant::testing::may_switch_users()) BREVANT_NEEDS("another user for the test (the tests run as root)");
  brevant::testing::ReachableFolder top;
  const fs::path dir = top.folder("own", k_nobody, k_nobody, 0755);
  struct Case {
    const char* what;
    uid_t owner;
    mode_t mode;
    const char* reason;  // "" replaced
    mode_t after;
  } cases[] = {
      {"his own, 0444", k_nobody, 0444, "the file is read-only to this user", 0444},
      {"his own, 0400", k_nobody, 0400, "the file is read-only to this user", 0400},
      {"root's, 0644", 0, 0644, "the file is read-only to this user", 0644},
      {"his own, 0644", k_nobody, 0644, "", 0644},
      // Root's group is not his: it keeps no rights on his file.
      {"root's, 0666", 0, 0666, "", 0606},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "f" + std::to_string(n++) + ".txt";
    const fs::path file = dir / name;
    brevant::testing::ReachableFolder::file(file, c.owner, c.owner, c.mode, "antes");
    brevant::testing::ChildEnd end = brevant::testing::in_child(brevant::testing::ChildUser{k_nobody, k_nobody, {}}, [&] {
      std::string why;
      const std::string asked = may_replace(file.string());
      const bool ok = replace_file(file.string(), "después", 0666, why);
      return asked + "|" + (ok ? "ok" : "refused") + "|" + why;
    });
    ASSERT_TRUE(end.ran()) << end.status;
    const std::string expected = std::string(c.reason) + "|" + (*c.reason ? "refused|" : "ok|") + c.reason;
    EXPECT_EQ(end.text, expected);
    EXPECT_EQ(read(file), *c.reason ? "antes" : "después");
    EXPECT_EQ(mode_of(file), c.after);
    EXPECT_TRUE(others_in(dir, name).size() == static_cast<size_t>(n - 1)) << "something left beside it";
  }
  // A folder he may not write: refused with the reason, before anything.
  const fs::path closed = top.folder("closed", 0, 0, 0755);
  brevant::testing::ChildEnd end = brevant::testing::in_child(brevant::testing::ChildUser{k_nobody, k_nobody, {}}, [&] {
    std::string why;
    return may_replace((closed / "x").string()) + "|" + (replace_file((closed / "x").string(), "x", 0666, why) ? "ok" : why);
  });
  EXPECT_EQ(end.text, "no file can be made in its folder: Permission denied|no file can be made in its folder: Permission denied");
  // Root's own read-only file: the shell writes it, so does the program.
  const fs::path roots = dir / "root.txt";
  brevant::testing::ReachableFolder::file(roots, 0, 0, 0444, "antes");
  EXPECT_EQ(may_replace(roots.string()), "");
  ASSERT_TRUE(replace_file(roots.string(), "después", 0666));
  EXPECT_EQ(read(roots), "después");
  EXPECT_EQ(mode_of(roots), 0444u);
  EXPECT_EQ(may_replace(dir.string()), "a folder stands at its name");
}

// A shared folder (set-group, group `users`, 02775) holds a colleague's file
// of mode 0664: another member of the group replaces it whole. The file
// keeps its group and mode; it becomes the writer's, as only root may give
// a file to another user, so the colleague (of the group) writes it again.
TEST_F(PrivateFiles, AColleaguesFileInASharedFolderIsReplacedKeepingItsGroupAndMode) {
  if (!brevant::testing::may_switch_users()) BREVANT_NEEDS("other users for the test (the tests run as root)");
  brevant::testing::ReachableFolder top;
  const fs::path shared = top.folder("shared", k_colleague, k_users, 02775);
  const fs::path file = shared / "ventas.dbf";
  brevant::testing::ReachableFolder::file(file, k_colleague, k_users, 0664, "de un colega");
  brevant::testing::ReachableFolder::file(shared / "ajeno.dbf", k_colleague, 65532, 0666, "de otro grupo");
  const brevant::testing::ChildUser writer{k_nobody, k_nobody, {k_users}}, colleague{k_colleague, k_colleague, {k_users}};
  struct Step {
    const char* what;
    brevant::testing::ChildUser user;
    const char* path;
    uid_t owner;
    mode_t mode;
  } steps[] = {
      {"a member replaces the colleague's file", writer, "ventas.dbf", k_nobody, 0664},
      {"the colleague replaces it again", colleague, "ventas.dbf", k_colleague, 0664},
      {"a new file takes the folder's group", writer, "nuevo.dbf", k_nobody, 0664},
      // Of a group he is not of: the folder's group, with no rights.
      {"a file of another group", writer, "ajeno.dbf", k_nobody, 0606},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const fs::path at = shared / s.path;
    brevant::testing::ChildEnd end = brevant::testing::in_child(s.user, [&] {
      ::umask(002);
      std::string why;
      return replace_file(at.string(), s.what, 0666, why) ? std::string("ok") : why;
    });
    EXPECT_EQ(end.text, "ok");
    struct stat st {};
    ASSERT_EQ(::stat(at.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, s.owner);
    EXPECT_EQ(st.st_gid, k_users);
    EXPECT_EQ(st.st_mode & 07777, s.mode);
    EXPECT_EQ(read(at), s.what);
  }
  EXPECT_EQ(others_in(shared, "ventas.dbf"), (std::vector<std::string>{"ajeno.dbf", "nuevo.dbf"}));
}

// A writer killed part-way (here by the file-size limit, in the middle of
// its writing) leaves the file at the name as it was and nothing beside it;
// what a killed writer of an older build left under a temporary name is
// removed by the next write of that name, while a live writer's is not, nor
// another name's.
TEST_F(PrivateFiles, AKilledWriterLeavesNothingBesideTheNameAndOldLeftoversAreRemoved) {
  const fs::path file = dir_ / "t.dbf";
  std::ofstream(file) << "antes";
  brevant::testing::ChildEnd end = brevant::testing::in_child(std::nullopt, [&] {
    std::signal(SIGXFSZ, SIG_DFL);
    const struct rlimit limit = {65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    replace_file(file.string(), std::string(1 << 20, 'x'), 0666);
    return std::string("not killed");
  });
  ASSERT_EQ(end.signal(), SIGXFSZ) << end.text;
  EXPECT_EQ(read(file), "antes");
  EXPECT_EQ(others_in(dir_, "t.dbf"), std::vector<std::string>{});

  for (const char* name : {".t.dbf.Ab12Cd", ".t.dbf.Zz99Yy", ".u.dbf.Ab12Cd", ".t.dbf.Ab12Cd7", ".t.dbf.Ab-2Cd"})
    std::ofstream(dir_ / name) << std::string(1000, 'x');
  // A live writer holds his.
  const int held = ::open((dir_ / ".t.dbf.Zz99Yy").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(replace_file(file.string(), "después", 0666));
  ::close(held);
  EXPECT_EQ(read(file), "después");
  EXPECT_EQ(others_in(dir_, "t.dbf"),
            (std::vector<std::string>{".t.dbf.Ab-2Cd", ".t.dbf.Ab12Cd7", ".t.dbf.Zz99Yy", ".u.dbf.Ab12Cd"}));
}

}  // namespace
}  // namespace brevant
