// The office never outlives its program: a program killed with its whole
// process group, or alone, leaves no office process and no profile folder;
// and a start removes the folders of programs that are gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "runtime/office/qvexcel.h"
#include "runtime/office/qvword.h"
#include "runtime/support/text.h"
#include "testing/office/office_test_support.h"

extern char** environ;

namespace brevant {
namespace {

namespace fs = std::filesystem;

// The processes whose command line names the folder: the worker (its
// argument) and the office (its profile in the folder).
std::vector<pid_t> processes_naming(const std::string& folder) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    // Read through the stream, which turns a process gone meanwhile into a
    // failed read instead of an exception.
    std::string cmdline;
    char chunk[4096];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) cmdline.append(chunk, static_cast<size_t>(in.gcount()));
    // LibreOffice's own command line names its profile as a file: URL.
    if (cmdline.find(folder) != std::string::npos || cmdline.find(qv_file_url(folder)) != std::string::npos)
      out.push_back(std::stoi(name));
  }
  return out;
}

// The holder program in a process group of its own, its standard output
// piped; its first line is its office's private folder.
struct Holder {
  pid_t pid = -1;
  std::string folder;

  // `book`: the workbook it holds open ("" a new one).
  explicit Holder(const std::string& book = "") {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    char* argv[] = {const_cast<char*>(BREVANT_OFFICE_HOLDER), const_cast<char*>(book.c_str()), nullptr};
    if (posix_spawn(&pid, BREVANT_OFFICE_HOLDER, &actions, &attributes, argv, environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The office's first start with a new profile is slow: a bounded wait.
    std::string line;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(180);
    while (pid > 0 && line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{out[0], POLLIN, 0};
      if (::poll(&p, 1, 1000) <= 0) continue;
      char buf[512];
      ssize_t n = ::read(out[0], buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    folder = line.substr(0, line.find('\n'));
  }
  ~Holder() {
    if (pid > 0) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
};

// Waits (bounded) until nothing names the folder and it is gone; then ends
// whatever of the test's own office is still there, so that a failing case
// leaves nothing behind.
bool office_gone(const std::string& folder) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool gone = false;
  while (!(gone = processes_naming(folder).empty() && !fs::exists(folder)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (pid_t p : processes_naming(folder)) ::kill(p, SIGKILL);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return gone;
}

TEST(OfficeLifetime, AKilledProgramLeavesNoOfficeBehind) {
  struct Case {
    const char* what;
    bool group;  // the whole process group, or the program alone
  };
  for (const Case& c : {Case{"its process group killed", true}, Case{"the program alone killed", false}}) {
    SCOPED_TRACE(c.what);
    Holder holder;
    ASSERT_GT(holder.pid, 0);
    ASSERT_EQ(holder.folder.rfind('/', 0), 0u) << holder.folder;  // a folder, not an error
    EXPECT_FALSE(processes_naming(holder.folder + "/profile").empty());  // the office runs
    ASSERT_EQ(::kill(c.group ? -holder.pid : holder.pid, SIGKILL), 0);
    ::waitpid(holder.pid, nullptr, 0);
    holder.pid = -1;
    EXPECT_TRUE(office_gone(holder.folder));
  }
}

TEST(OfficeLifetime, AStartRemovesTheFoldersOfProgramsThatAreGone) {
  office_testing::TempFolder dir;
  long h = 0;
  ASSERT_EQ(qvXOpen("", h), 0);
  qvXClose(h);
  const fs::path base = fs::path(OfficeProcess::instance().private_dir()).parent_path();
  // A process id that is no longer alive: a child that ended and was reaped.
  pid_t dead = 0;
  char* argv[] = {const_cast<char*>("true"), nullptr};
  ASSERT_EQ(posix_spawnp(&dead, "true", nullptr, nullptr, argv, environ), 0);
  ::waitpid(dead, nullptr, 0);
  const std::string suffix = "-" + brevant::testing::unique_suffix();
  const fs::path gone = base / ("brevant-office-" + std::to_string(dead) + suffix);
  const fs::path alive = base / ("brevant-office-" + std::to_string(getppid()) + suffix);
  const fs::path other = base / ("brevant-office-test" + suffix);
  for (const fs::path& p : {gone, alive, other}) {
    fs::create_directories(p / "profile" / "user");
    std::ofstream(p / "profile" / "user" / "registrymodifications.xcu") << "<x/>";
  }
  OfficeProcess::instance().stop();
  ASSERT_EQ(qvXOpen("", h), 0);
  qvXClose(h);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(alive));  // a live program's folder stays
  EXPECT_TRUE(fs::exists(other));  // not a program's folder
  fs::remove_all(alive);
  fs::remove_all(other);
}

// LibreOffice killed under a live worker: the next call starts a new
// office, whose handles go on from the old ones; a save of a document of
// the old one gives 4, saying it went with that office, and leaves the file
// at its name as it was.
TEST(OfficeLifetime, AnOfficeThatDiedIsStartedAgainAtTheNextCall) {
  office_testing::TempFolder dir;
  long h = 0;
  ASSERT_EQ(qvWOpen(dir / "carta.odt", h), 0);
  ASSERT_EQ(qvWPut(h, "Estimado cliente"), 0);
  std::ofstream(dir / "carta.pdf") << "OLD LETTER";
  const std::string folder = OfficeProcess::instance().private_dir();
  // The office's own processes (the worker names the profile too).
  std::vector<pid_t> office;
  for (pid_t p : processes_naming(folder + "/profile")) {
    std::ifstream comm("/proc/" + std::to_string(p) + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("soffice", 0) == 0 || name == "oosplash") office.push_back(p);
  }
  ASSERT_FALSE(office.empty());
  for (pid_t p : office) ::kill(p, SIGKILL);
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  auto alive = [&] {
    for (pid_t p : office)
      if (::kill(p, 0) == 0) {
        std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
        std::string line;
        std::getline(stat, line);
        if (line.find(") Z") == std::string::npos) return true;  // not yet a zombie
      }
    return false;
  };
  while (alive() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(50));

  EXPECT_EQ(qvWSaveAs(h, dir / "carta.pdf", "pdf"), k_office_handle);
  EXPECT_NE(QvWordApp().error_text.find("went with an earlier LibreOffice of the run"), std::string::npos)
      << QvWordApp().error_text;
  EXPECT_EQ(office_testing::read_file(dir / "carta.pdf"), "OLD LETTER");
  EXPECT_FALSE(fs::exists(folder));  // the worker went with its office

  long again = 0;
  ASSERT_EQ(qvWOpen(dir / "otra.odt", again), 0) << QvWordApp().error_text;
  EXPECT_GT(again, h);
  ASSERT_EQ(qvWPut(again, "Saludos"), 0);
  std::string text;
  ASSERT_EQ(qvWGet(again, text), 0);
  EXPECT_EQ(text, "Saludos");
  EXPECT_EQ(qvWPut(h, "x"), k_office_handle);  // the old document went with the old office
  ASSERT_EQ(qvWSaveAs(again, dir / "carta.pdf", "pdf"), 0);
  EXPECT_EQ(office_testing::read_file(dir / "carta.pdf").substr(0, 4), "%PDF");
  qvWClose(again);
}

// The processes on the office's private folder: its office (soffice,
// oosplash), or its worker (python3).
std::vector<pid_t> office_processes(const std::string& folder, bool worker) {
  std::vector<pid_t> out;
  for (pid_t p : processes_naming(folder)) {
    std::ifstream comm("/proc/" + std::to_string(p) + "/comm");
    std::string name;
    std::getline(comm, name);
    if (worker ? name.rfind("python", 0) == 0 : name.rfind("soffice", 0) == 0 || name == "oosplash") out.push_back(p);
  }
  return out;
}

// Kills the processes and waits (bounded) until each has ended: gone, or a
// zombie its parent has not reaped yet.
void kill_and_wait(const std::vector<pid_t>& pids) {
  for (pid_t p : pids) ::kill(p, SIGKILL);
  auto running = [&] {
    for (pid_t p : pids) {
      std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
      std::string line;
      if (std::getline(stat, line) && line.find(") Z") == std::string::npos) return true;
    }
    return false;
  };
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (running() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

fs::path lock_of(const fs::path& book) { return book.parent_path() / (".~lock." + book.filename().string() + "#"); }

// An office that died holding a user's workbook leaves no lock file that
// keeps a later open from it: killed under its live worker, killed with its
// worker, or killed with its program and worker (a later run opens it). The
// book opens, takes a value and is saved, and its lock goes with its close.
TEST(OfficeLifetime, AnOfficeKilledHoldingAWorkbookLeavesNothingThatBlocksIt) {
  enum class Kill { office, worker_and_office, program };
  const struct {
    const char* what;
    Kill kill;
  } cases[] = {
      {"the office killed", Kill::office},
      {"the worker and the office killed", Kill::worker_and_office},
      {"the program, its worker and its office killed", Kill::program},
  };
  office_testing::TempFolder dir;
  const fs::path book = dir.path() / "book.xlsx";
  long h = 0;
  ASSERT_EQ(qvXOpen(book.string(), h), 0) << QvExcelApp().error_text;  // a new workbook under that name
  ASSERT_EQ(qvXSave(h), 0) << QvExcelApp().error_text;
  ASSERT_EQ(qvXClose(h), 0);
  ASSERT_TRUE(fs::exists(book));
  ASSERT_FALSE(fs::exists(lock_of(book)));
  int value = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Holder> holder;
    std::string folder;
    if (c.kill == Kill::program) {
      holder.emplace(book.string());
      ASSERT_GT(holder->pid, 0);
      folder = holder->folder;
      ASSERT_EQ(folder.rfind('/', 0), 0u) << folder;
    } else {
      ASSERT_EQ(qvXOpen(book.string(), h), 0) << QvExcelApp().error_text;
      folder = OfficeProcess::instance().private_dir();
    }
    ASSERT_TRUE(fs::exists(lock_of(book)));
    std::vector<pid_t> killed = office_processes(folder, false);
    ASSERT_FALSE(killed.empty());
    if (c.kill != Kill::office) {
      const std::vector<pid_t> worker = office_processes(folder, true);
      ASSERT_EQ(worker.size(), 1u);
      killed.insert(killed.begin(), worker.begin(), worker.end());
    }
    if (holder) killed.insert(killed.begin(), holder->pid);
    kill_and_wait(killed);
    if (holder) {
      ::waitpid(holder->pid, nullptr, 0);
      holder->pid = -1;
    }
    ASSERT_TRUE(fs::exists(lock_of(book))) << "a lock left to be removed";

    long again = 0;
    ASSERT_EQ(qvXOpen(book.string(), again), 0) << QvExcelApp().error_text;
    ASSERT_EQ(qvXPut(again, 1, 1, OfficeValue(double(++value))), 0) << QvExcelApp().error_text;
    ASSERT_EQ(qvXSave(again), 0) << QvExcelApp().error_text;
    ASSERT_EQ(qvXClose(again), 0);
    EXPECT_FALSE(fs::exists(lock_of(book)));
    ASSERT_EQ(qvXOpen(book.string(), again), 0) << QvExcelApp().error_text;
    OfficeValue read;
    ASSERT_EQ(qvXGet(again, 1, 1, read), 0);
    EXPECT_EQ(read, OfficeValue(double(value)));
    ASSERT_EQ(qvXClose(again), 0);
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
}

// An office or worker that died while nothing was asked of it is started
// again by the next call, which does what it asks; documents of the office
// that died are gone (their handles give 4).
TEST(OfficeLifetime, AnOfficeThatDiedWhileIdleAnswersTheNextCall) {
  const struct {
    const char* what;
    bool worker;
  } cases[] = {{"the office killed", false}, {"the worker killed", true}};
  office_testing::TempFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long kept = 0;
    ASSERT_EQ(qvXOpen("", kept), 0) << QvExcelApp().error_text;
    const std::string folder = OfficeProcess::instance().private_dir();
    std::vector<pid_t> killed = office_processes(folder, c.worker);
    ASSERT_FALSE(killed.empty());
    kill_and_wait(killed);
    // The worker sees its office gone by its launcher's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    long h = 0;
    ASSERT_EQ(qvXOpen(dir / "nuevo.xlsx", h), 0) << QvExcelApp().error_text;
    EXPECT_GT(h, kept);
    ASSERT_EQ(qvXPut(h, 2, 3, OfficeValue(std::string("hola"))), 0);
    ASSERT_EQ(qvXSave(h), 0) << QvExcelApp().error_text;
    EXPECT_EQ(qvXPut(kept, 1, 1, OfficeValue(1.0)), k_office_handle);
    ASSERT_EQ(qvXClose(h), 0);
    EXPECT_NE(OfficeProcess::instance().private_dir(), folder);
  }
}

}  // namespace
}  // namespace brevant
