// The programs run as a supervisor runs them: the exit code and the message
// of a start refused because another daemon is registered, of a database
// without the system's tables, of a mistyped SQLite path (never a new empty
// file) and of settings that can't be used.
#include <grp.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <string>

#include <gtest/gtest.h>
#include <odbcinst.h>

#include "daemon/cycle.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/common/ci.h"
#include "testing/common/test_port.h"
#include "testing/common/unique_name.h"
#include "testing/daemon/live_daemon_hold.h"
#include "testing/db/delaying_proxy.h"
#include "testing/db/fake_server.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

namespace {

// A value in libpq's keyword syntax (inside pqopt): in single quotes, a
// quote and a backslash escaped, so a path with blanks reads whole.
std::string libpq_quoted(const std::string& value) {
  std::string out = "'";
  for (char ch : value) {
    if (ch == '\'' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "'";
}

struct Outcome {
  int code;
  std::string output;  // standard output and error
};

// Runs a program with its standard input closed, so no wait is for a key;
// `keys` gives it a stream of keys instead, so each wait ends at once.
Outcome run(const std::string& program, const std::string& args, bool keys = false) {
  std::string cmd = (keys ? "yes . 2>/dev/null | '" : "'") + program + "' " + args + (keys ? "" : " </dev/null") + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  Outcome r{-1, ""};
  if (!p) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, p)) r.output += buf;
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::filesystem::path scratch(const std::string& name) { return brevant::testing::scratch_path(name); }

// A path as an SQLite "file:" URI that SQLite reads as that path: its
// authority localhost, a "%", "?" or "#" and its last "." escaped, a key
// that changes nothing of the file.
std::string file_uri(const std::string& path) {
  std::string out = "file://localhost";
  const size_t last_dot = path.rfind('.');
  for (size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    if (c == '%' || c == '?' || c == '#' || i == last_dot) {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "?cache=private";
}

// A folder of the user nobody's (uid and gid 65534) under /tmp, which that
// user may reach whoever's the checkout is, with a copy of the run's ODBC
// set-up beside it; removed with everything in it.
class NobodysFolder {
 public:
  NobodysFolder() {
    char templ[] = "/tmp/brevant-nobody.XXXXXX";
    if (!::mkdtemp(templ)) return;
    top_ = templ;
    ::chmod(top_.c_str(), 0755);
    std::filesystem::create_directory(odbc());
    const char* ini = std::getenv("ODBCSYSINI");
    std::error_code ec;
    if (ini) std::filesystem::copy_file(std::string(ini) + "/odbcinst.ini", odbc() / "odbcinst.ini", ec);
    std::ofstream(odbc() / "odbc.ini").flush();
    ::chmod(odbc().c_str(), 0755);
    for (const char* f : {"odbcinst.ini", "odbc.ini"}) ::chmod((odbc() / f).c_str(), 0644);
    std::filesystem::create_directory(data());
    if (::chown(data().c_str(), 65534, 65534) != 0) top_.clear();
  }
  ~NobodysFolder() {
    std::error_code ec;
    if (!top_.empty()) std::filesystem::remove_all(top_, ec);
  }
  bool made() const { return !top_.empty(); }
  std::filesystem::path odbc() const { return top_ / "odbc"; }
  std::filesystem::path data() const { return top_ / "data"; }  // nobody's, 0755
  // `program` where nobody reaches it, laid out as an installation lays it
  // out: in the folder's bin/, with the program of its own name it starts
  // from ../libexec/brevant/ beside it (the daemon's starter), so that
  // nothing it runs lies in a checkout only its owner can enter. Each file
  // is linked, or copied where it can't be.
  std::filesystem::path reachable(const std::string& program) const {
    namespace fs = std::filesystem;
    const fs::path from(program);
    const fs::path there = top_ / "bin" / from.filename();
    place(from, there);
    const fs::path started = from.parent_path() / ".." / "libexec" / "brevant" / from.filename();
    if (fs::exists(started)) place(started, top_ / "libexec" / "brevant" / from.filename());
    return there;
  }

 private:
  void place(const std::filesystem::path& from, const std::filesystem::path& to) const {
    namespace fs = std::filesystem;
    if (fs::exists(to)) return;
    fs::create_directories(to.parent_path());
    for (fs::path dir = to.parent_path(); dir != top_ && dir.has_relative_path(); dir = dir.parent_path())
      ::chmod(dir.c_str(), 0755);
    std::error_code ec;
    if (::link(from.c_str(), to.c_str()) != 0) fs::copy_file(from, to, ec);
    ::chmod(to.c_str(), 0755);
  }
  std::filesystem::path top_;
};

// In a forked child: standard input from /dev/null, or a stream of keys
// (`yes .`, each wait ending at once) when `keys`; standard output and error
// into `out`.
void child_streams(int out, bool keys) {
  int in = ::open("/dev/null", O_RDONLY);
  if (keys) {
    int k[2];
    if (::pipe(k) == 0 && ::fork() == 0) {
      ::dup2(k[1], 1);
      ::close(k[0]);
      ::close(k[1]);
      ::close(out);
      ::execlp("yes", "yes", ".", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(k[1]);
    in = k[0];
  }
  ::dup2(in, 0);
  ::dup2(out, 1);
  ::dup2(out, 2);
}

// A child's argument vector: the program, its arguments, the closing null.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// In the parent: the child's whole output from the pipe `out` and its exit
// code; one ended by a signal gives 128 + the signal when `signal_code`, as
// a shell says it, else -1.
Outcome child_outcome(pid_t pid, const int out[2], bool signal_code) {
  Outcome r{-1, ""};
  ::close(out[1]);
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) r.output.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : signal_code ? 128 + WTERMSIG(status) : -1;
  return r;
}

// Runs `program` with `args` as the user nobody (no other group), from /,
// on the ODBC set-up of `folder`: the program as `folder` lays it out where
// nobody reaches it (with the daemon's program its starter runs), so a build
// in a checkout only its owner can enter still serves. `keys` gives it a
// stream of keys, as run() does.
Outcome run_as_nobody(const NobodysFolder& folder, const std::string& program, const std::vector<std::string>& args,
                      bool keys = false) {
  const std::string reachable = folder.reachable(program).string();
  int out[2];
  if (::pipe(out) != 0) return {-1, ""};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    child_streams(out[1], keys);
    setenv("ODBCSYSINI", folder.odbc().c_str(), 1);
    setenv("ODBCINI", (folder.odbc() / "odbc.ini").c_str(), 1);
    const gid_t none[1] = {65534};
    if (::chdir("/") != 0 || ::setgroups(1, none) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
      std::_Exit(126);
    std::vector<char*> argv = argv_of(program, args);
    ::execv(reachable.c_str(), argv.data());
    std::_Exit(127);
  }
  return child_outcome(pid, out, false);
}


// Runs `program` with `args` from the folder `dir`, its output kept, a
// stream of keys on its input (each wait ends at once) when `keys`; under a
// file-size limit of `size_limit` bytes when above 0 (as ulimit -f or a
// unit's LimitFSIZE= sets it), with SIGXFSZ at its default, as a shell or a
// service manager starts it: whatever the program does of it is its own.
Outcome run_in(const std::filesystem::path& dir, const std::string& program, const std::vector<std::string>& args,
               bool keys = false, rlim_t size_limit = 0) {
  int out[2];
  if (::pipe(out) != 0) return {-1, ""};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    child_streams(out[1], keys);
    std::signal(SIGXFSZ, SIG_DFL);
    if (size_limit > 0) {
      const struct rlimit limit = {size_limit, size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(126);
    }
    if (::chdir(dir.c_str()) != 0) std::_Exit(126);
    std::vector<char*> argv = argv_of(program, args);
    ::execv(program.c_str(), argv.data());
    std::_Exit(127);
  }
  return child_outcome(pid, out, true);
}


// A daemon running as a service manager runs it: a continuous run in a
// session of its own (setsid), a stream of keys on its input so each wait
// ends at once, its output into a file, or into `head -n N`, which reads
// its first lines and exits.
class Background {
 public:
  Background(const std::string& station, int head_lines = 0) : out_(scratch("daemon")) {
    int keys[2];
    if (::pipe(keys) != 0) return;
    keys_ = ::fork();
    if (keys_ == 0) {
      ::dup2(keys[1], 1);
      ::close(keys[0]);
      ::close(keys[1]);
      ::execlp("yes", "yes", ".", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    int lines[2] = {-1, -1};
    if (head_lines > 0 && ::pipe(lines) == 0) {
      reader_ = ::fork();
      if (reader_ == 0) {
        ::dup2(lines[0], 0);
        int f = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(f, 1);
        ::close(lines[0]);
        ::close(lines[1]);
        ::close(keys[0]);
        ::close(keys[1]);
        const std::string n = std::to_string(head_lines);
        ::execlp("head", "head", "-n", n.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
      }
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      setenv("BREVANT_WORKSTATION", station.c_str(), 1);
      unsetenv("DAEMON");
      // No Sunday pause, whatever day the test runs on.
      setenv("BREVANT_SWITCH_TINEX", "1", 1);
      ::dup2(keys[0], 0);
      int o = lines[1] >= 0 ? lines[1] : ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(o, 1);
      int e = ::open((out_.string() + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(e, 2);
      for (int fd : {keys[0], keys[1], lines[0], lines[1], o, e})
        if (fd > 2) ::close(fd);
      ::execl(BREVANT_UDEMONIO, BREVANT_UDEMONIO, "--console", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    for (int fd : {keys[0], keys[1], lines[0], lines[1]})
      if (fd >= 0) ::close(fd);
  }
  ~Background() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    reader_exited();
    if (keys_ > 0) ::waitpid(keys_, nullptr, 0);
    std::filesystem::remove(out_);
    std::filesystem::remove(out_.string() + ".err");
  }
  pid_t pid() const { return pid_; }
  // Sends `sig` and waits for the end: the exit code, or 128 + the signal
  // that ended it (-1 when it did not end within a minute).
  int stop(int sig) {
    ::kill(pid_, sig);
    return wait();
  }
  // Waits for the end: as stop() gives it.
  int wait() {
    for (int i = 0; i < 600 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return running() ? -1 : code_;
  }
  // False once the program has ended (its code then kept for wait()).
  bool running() {
    if (ended_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
    ended_ = true;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  // True once the program reading the output has ended.
  bool reader_exited() {
    if (reader_ <= 0) return true;
    if (::waitpid(reader_, nullptr, WNOHANG) != reader_) return false;
    reader_ = -1;
    return true;
  }
  std::string output() const { return read_all(out_) + read_all(out_.string() + ".err"); }
  std::string errors() const { return read_all(out_.string() + ".err"); }

 private:
  static std::string read_all(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  std::filesystem::path out_;
  pid_t pid_ = -1, keys_ = -1, reader_ = -1;
  bool ended_ = false;
  int code_ = -1;
};

// Waits up to a minute for `done`; its last answer.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 600; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return done();
}

class Programs : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    if (!db_->available()) GTEST_SKIP();
    // The programs reach the same data: on PostgreSQL the test's schema is
    // set by the driver at every connect.
    std::string connect = db_->connect_string();
    if (!db_->session_setup().empty()) connect += ";ConnSettings=" + odbc_quoted(db_->session_setup());
    setenv("BREVANT_CONNECT", connect.c_str(), 1);
    setenv("BREVANT_WORKSTATION", "DEMONIO01", 1);
    setenv("DAEMON", "FUGAZ", 1);
  }
  void TearDown() override {
    watch_.reset();
    db_.reset();
    for (const char* v : {"BREVANT_WORKSTATION", "DAEMON", "BREVANT_SETTINGS", "BREVANT_LOCK_WAIT_SECONDS", "TIMESTART"})
      unsetenv(v);
  }
  // One number read back from the test's database (each call a statement of its own).
  long count_of(const std::string& sql) {
    static std::deque<std::pair<std::string, std::string>> texts;
    static std::deque<StatementDef> defs;
    texts.emplace_back("TPRG" + std::to_string(texts.size() + 10), sql);
    defs.push_back({texts.back().first.c_str(), texts.back().second.c_str(), {b_long(9)}, {}});
    Statement st(defs.back(), "TEST");
    long v = st.fetch_first() == 0 ? st.i(1) : -1;
    st.closable();
    return v;
  }
  // What another workstation reads, committed at once.
  long watched(const std::string& sql) {
    if (!watch_) watch_ = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), true);
    return std::atol(watch_->query(sql).c_str());
  }
  long registered(const char* station) {
    return watched(std::string("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666 AND LogiWkSt = '") + station + "'");
  }
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<brevant::testing::RawConnection> watch_;
};

// A workstation registered under the daemon's user with no daemon holding
// the registration (a daemon killed, a row left by hand) is taken over: the
// start says so, gives that row back and runs.
TEST_P(Programs, StaleRegistrationIsTakenOver) {
  db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA7', 666)");
  Outcome r = run(BREVANT_UDEMONIO, "--console", true);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("El demonio registrado en el Puesto CAJA7 ya no corre"), std::string::npos) << r.output;
  EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
  EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE LogiWkSt = 'DEMONIO01' AND WkstUsua = 0"), 1);
}

// A start on the workstation a person is logged on at (LOGIN holds a
// clerk's user for it) says so on a status line before taking its row; its
// own row left at 0 says nothing.
TEST_P(Programs, AStartOnAClerksWorkstationSaysSo) {
  const std::string said = "El Puesto DEMONIO01 tiene registrado al usuario 12 (LOGIN.WkstUsua)";
  db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('DEMONIO01', 12)");
  Outcome taken = run(BREVANT_UDEMONIO, "--console", true);
  EXPECT_EQ(taken.code, 0) << taken.output;
  EXPECT_NE(taken.output.find(said), std::string::npos) << taken.output;
  EXPECT_LT(taken.output.find(said), taken.output.find("El Demonio es Expulsado")) << taken.output;
  EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE LogiWkSt = 'DEMONIO01' AND WkstUsua = 0"), 1);
  Outcome own = run(BREVANT_UDEMONIO, "--console", true);
  EXPECT_EQ(own.code, 0) << own.output;
  EXPECT_EQ(own.output.find("tiene registrado al usuario"), std::string::npos) << own.output;
}

// The console loads the saved values of the working folder's QV_posky.DAT
// at its start, as the window does, with the window's status lines: none
// for the values it takes, one for a line that is no NAME=value, one for a
// file it can't read; the run goes on either way, and no setting of the
// programs comes from the file.
TEST_P(Programs, TheConsoleLoadsTheSavedValuesFileAtItsStart) {
  const std::filesystem::path dir = scratch("posky");
  std::filesystem::create_directories(dir);
  const std::filesystem::path back = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  struct Back {
    std::filesystem::path to, dir;
    ~Back() {
      std::filesystem::current_path(to);
      std::filesystem::remove_all(dir);
    }
  } restore{back, dir};
  const std::string bad_line = "QV_posky.DAT, línea 4: no es NOMBRE=valor; se pasa por alto";
  const std::string unreadable =
      "No se puede leer QV_posky.DAT (no es un archivo común): el Demonio sigue sin sus valores";
  std::ofstream("QV_posky.DAT") << "BREVANT_WORKSTATION=OTRO\n# nota\n\nroto\n";
  Outcome r = run(BREVANT_UDEMONIO, "--console", true);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(bad_line), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("OTRO"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("No se puede leer"), std::string::npos) << r.output;
  EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE LogiWkSt = 'DEMONIO01'"), 1);
  EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE LogiWkSt = 'OTRO'"), 0);
  // A file that can't be read: a folder under its name.
  std::filesystem::remove("QV_posky.DAT");
  std::filesystem::create_directory("QV_posky.DAT");
  r = run(BREVANT_UDEMONIO, "--console", true);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(unreadable), std::string::npos) << r.output;
  // Without the file nothing is said of it.
  std::filesystem::remove("QV_posky.DAT");
  r = run(BREVANT_UDEMONIO, "--console", true);
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("QV_posky.DAT"), std::string::npos) << r.output;
}

// Every way a daemon ends lets the next start run: a stop signal (SIGTERM,
// or SIGHUP when its terminal or session goes) runs the leaving steps and
// gives the workstation back; kill -9 leaves it registered, and the next
// start takes it over. While the daemon runs, a start on another
// workstation is refused.
TEST_P(Programs, EveryWayOfEndingLetsTheNextStartRun) {
  struct Case {
    const char* name;
    int signal;
    int exit_code;       // of the daemon signalled
    bool gives_it_back;  // by its own leaving steps
    int then = 0;        // a second signal sent right after the first
  } cases[] = {
      {"SIGTERM", SIGTERM, 0, true},
      {"SIGHUP", SIGHUP, 0, true},
      // A unit with SendSIGHUP=yes: the same stop.
      {"SIGTERM then SIGHUP at once", SIGTERM, 0, true, SIGHUP},
      {"SIGINT then SIGTERM at once", SIGINT, 0, true, SIGTERM},
      {"kill -9", SIGKILL, 128 + SIGKILL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Background daemon("CAJA01");
    ASSERT_TRUE(eventually([&] { return registered("CAJA01") == 1; })) << daemon.output();
    setenv("BREVANT_WORKSTATION", "CAJA02", 1);
    Outcome refused = run(BREVANT_UDEMONIO, "--console", true);
    EXPECT_EQ(refused.code, k_exit_refused) << refused.output;
    EXPECT_NE(refused.output.find("El demonio ha sido detectado en Puesto CAJA01"), std::string::npos)
        << refused.output;
    EXPECT_NE(refused.output.find("Otro demonio corre sobre esta base de datos"), std::string::npos) << refused.output;
    EXPECT_EQ(registered("CAJA02"), 0);

    if (c.then) {
      ::kill(daemon.pid(), c.signal);
      ::kill(daemon.pid(), c.then);
    }
    EXPECT_EQ(c.then ? daemon.wait() : daemon.stop(c.signal), c.exit_code) << daemon.output();
    EXPECT_EQ(registered("CAJA01"), c.gives_it_back ? 0 : 1) << daemon.output();
    EXPECT_EQ(daemon.output().find("El Demonio es Expulsado") != std::string::npos, c.gives_it_back);

    Outcome next = run(BREVANT_UDEMONIO, "--console", true);
    EXPECT_EQ(next.code, 0) << next.output;
    EXPECT_EQ(next.output.find("ya no corre") != std::string::npos, !c.gives_it_back) << next.output;
    EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0) << next.output;
    setenv("BREVANT_WORKSTATION", "DEMONIO01", 1);
  }
}

// The stop signals of a process, as /proc says them: whether SIGTERM is held
// (blocked) and whether the program has its handler for it.
struct StopSignalState {
  bool readable = false;
  bool held = false;
  bool caught = false;
};

StopSignalState stop_signal_state(pid_t pid) {
  StopSignalState state;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  const unsigned long long term = 1ULL << (SIGTERM - 1);
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigBlk:", 0) == 0) state.held = std::stoull(line.substr(7), nullptr, 16) & term;
    if (line.rfind("SigCgt:", 0) == 0) {
      state.caught = std::stoull(line.substr(7), nullptr, 16) & term;
      state.readable = true;
    }
  }
  return state;
}

// A stop signal from the daemon's first instant is a stop: from its start's
// first step (the caller's exec done) SIGTERM is held until the program's
// handler is in place, never at its default action while the libraries
// load, and one sent anywhere in the first moments ends the daemon with 0.
TEST_P(Programs, AStopFromTheFirstInstantEndsWith0) {
  for (int delay_ms : {0, 1, 2, 4, 7, 10, 15, 20, 30}) {
    SCOPED_TRACE(delay_ms);
    posix_spawn_file_actions_t outputs;
    posix_spawn_file_actions_init(&outputs);
    posix_spawn_file_actions_addopen(&outputs, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&outputs, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&outputs, 2, "/dev/null", O_WRONLY, 0);
    setenv("BREVANT_SWITCH_TINEX", "1", 1);
    char* argv[] = {const_cast<char*>(BREVANT_UDEMONIO), const_cast<char*>("--console"), nullptr};
    pid_t pid = 0;
    // posix_spawn returns once the program is executed: what runs from here
    // on is the daemon's own start.
    ASSERT_EQ(posix_spawn(&pid, BREVANT_UDEMONIO, &outputs, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&outputs);
    // The first instructions after the exec are the starter's; from the
    // first look that sees SIGTERM held, it stays held or handled.
    bool held = false, handled_unheld = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      const StopSignalState state = stop_signal_state(pid);
      if (!state.readable) break;  // it ended
      if (state.held) {
        held = true;
        break;
      }
      if (state.caught) {
        handled_unheld = true;
        break;
      }
    }
    EXPECT_TRUE(held) << "SIGTERM was never held while the daemon started";
    EXPECT_FALSE(handled_unheld) << "SIGTERM stood at its default action until the handler was set";
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    ::kill(pid, SIGTERM);
    int status = 0;
    int i = 0;
    for (; i < 600 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (i == 600) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "ended " + std::to_string(WEXITSTATUS(status)));
  }
}

// The daemon is udemonio to pgrep -x, ps -C and /proc/PID/comm from its
// first instant: its name, read again and again from before the starter's
// exec to the program's end, never reads otherwise, also while the
// program's libraries load, before any of its code runs.
TEST(Starter, TheDaemonIsNamedUdemonioFromItsFirstInstant) {
  std::map<std::string, int> names;
  for (int start = 0; start < 20; ++start) {
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The caller's own name until the exec, so that every look reads one.
      ::prctl(PR_SET_NAME, "udemonio");
      const int null_fd = ::open("/dev/null", O_RDWR);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(null_fd, fd);
      const char c = 0;
      if (::write(ready[1], &c, 1) != 1) std::_Exit(126);
      ::execl(BREVANT_UDEMONIO, BREVANT_UDEMONIO, "--help", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    const std::string comm = "/proc/" + std::to_string(pid) + "/comm";
    for (siginfo_t ended{};;) {
      char name[32];
      const int fd = ::open(comm.c_str(), O_RDONLY);
      const ssize_t n = fd >= 0 ? ::read(fd, name, sizeof name) : -1;
      if (fd >= 0) ::close(fd);
      if (n > 0) ++names[std::string(name, static_cast<size_t>(n) - (name[n - 1] == '\n' ? 1 : 0))];
      ended.si_pid = 0;
      if (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid == pid)
        break;
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  std::string seen;
  for (const auto& [name, looks] : names) seen += name + ": " + std::to_string(looks) + " looks; ";
  EXPECT_EQ(names.size(), 1u) << seen;
  EXPECT_GT(names["udemonio"], 0) << seen;
}

// Four starts at once beside a live daemon are each refused (exit 3) while
// another connection holds the daemon's USUARI row (on SQLite the
// database's write lock) all along: a start that waits for the live
// daemon's hold locks nothing meanwhile. On PostgreSQL it keeps no
// transaction open either: the registrations' table can be locked whole
// while they wait.
TEST_P(Programs, StartsAtOnceBesideALiveDaemonAreRefusedHoldingNothing) {
  const bool sqlite = GetParam() == Backend::SQLite;
  db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (666, 'DEMONIO')");
  db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA7', 666)");
  brevant::testing::LiveDaemonHold live(*db_);
  brevant::testing::RawConnection row(db_->connect_string(), db_->session_setup(), sqlite);
  ASSERT_TRUE(row.exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << row.last_error();
  ASSERT_TRUE(row.exec("UPDATE USUARI SET EscaCod = EscaCod WHERE UsuaCod = 666")) << row.last_error();
  // A start that needed the row would wait for it this long, then fail.
  setenv("BREVANT_LOCK_WAIT_SECONDS", "20", 1);
  std::vector<std::unique_ptr<Background>> starts;
  for (const char* station : {"CAJA11", "CAJA12", "CAJA13", "CAJA14"})
    starts.push_back(std::make_unique<Background>(station));
  auto any_running = [&] {
    return std::any_of(starts.begin(), starts.end(), [](const auto& b) { return b->running(); });
  };
  int table_locks = 0;
  if (!sqlite) {
    brevant::testing::RawConnection whole(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(whole.exec("SET lock_timeout = 2000")) << whole.last_error();
    ASSERT_TRUE(whole.commit());
    for (; any_running(); std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
      EXPECT_TRUE(whole.exec("LOCK TABLE LOGIN IN ACCESS EXCLUSIVE MODE")) << whole.last_error();
      whole.exec("ROLLBACK");
      ++table_locks;
    }
  }
  for (auto& start : starts) {
    EXPECT_EQ(start->wait(), k_exit_refused) << start->output();
    EXPECT_NE(start->output().find("Otro demonio corre sobre esta base de datos"), std::string::npos)
        << start->output();
    EXPECT_NE(start->output().find("El demonio ha sido detectado en Puesto CAJA7"), std::string::npos)
        << start->output();
  }
  EXPECT_TRUE(sqlite || table_locks > 0);
  row.exec("ROLLBACK");
  EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 1);
}

// A start while another session holds the daemon's USUARI row (on SQLite
// the database's write lock) waits for it, saying so, and registers once it
// is free. A SIGTERM while the leaving step meets a held LOGIN row ends the
// daemon with 0 all the same, the step said; the workstation it could not
// give back is taken over by the next start.
TEST_P(Programs, HeldRowsAtTheStartAndAtTheLeavingEndNothing) {
  const bool sqlite = GetParam() == Backend::SQLite;
  db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (666, 'DEMONIO')");
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  auto holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
  ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
  ASSERT_TRUE(holder->exec("UPDATE USUARI SET EscaCod = EscaCod WHERE UsuaCod = 666")) << holder->last_error();
  Background daemon("CAJA01");
  ASSERT_TRUE(eventually([&] {
    return daemon.output().find("El Demonio espera la fila del usuario 666 (USUARI)") != std::string::npos;
  })) << daemon.output();
  EXPECT_NE(daemon.output().find("El paso al tomar la fila del usuario 666 (USUARI) para registrarse queda para la "
                                 "próxima pasada"),
            std::string::npos)
      << daemon.output();
  EXPECT_TRUE(daemon.running());
  EXPECT_EQ(registered("CAJA01"), 0);
  if (sqlite) holder->exec("ROLLBACK");
  holder.reset();
  ASSERT_TRUE(eventually([&] { return registered("CAJA01") == 1; })) << daemon.output();

  holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
  ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
  ASSERT_TRUE(holder->exec("UPDATE LOGIN SET WkstUsua = WkstUsua WHERE LogiWkSt = 'CAJA01'")) << holder->last_error();
  EXPECT_EQ(daemon.stop(SIGTERM), 0) << daemon.output();
  // No next pass comes: what the next start takes over is said.
  EXPECT_NE(daemon.output().find("El paso al devolver el puesto no se hizo ("), std::string::npos) << daemon.output();
  EXPECT_NE(daemon.output().find("): el Puesto CAJA01 queda registrado a nombre del Demonio hasta el próximo "
                                 "arranque, que toma ese registro"),
            std::string::npos)
      << daemon.output();
  EXPECT_EQ(daemon.output().find("El paso al devolver el puesto queda para la próxima pasada"), std::string::npos)
      << daemon.output();
  if (sqlite) holder->exec("ROLLBACK");
  holder.reset();
  EXPECT_EQ(registered("CAJA01"), 1);
  Outcome next = run(BREVANT_UDEMONIO, "--console", true);
  EXPECT_EQ(next.code, 0) << next.output;
  EXPECT_NE(next.output.find("El demonio registrado en el Puesto CAJA01 ya no corre"), std::string::npos)
      << next.output;
  EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
}

// A stop during the start steps ends the daemon without a pass: after the
// connect, over a network that makes each round trip slow (a proxy adding
// 0.05 s, then 0.3 s, to every piece it passes), SIGTERM as the start
// begins ends it with 0 within a few round trips, nothing registered and
// the queue left as it was; and during the start's wait for the daemon's
// USUARI row another session holds, the words said are the stop's, never
// a step left for a next pass.
TEST_P(Programs, AStopDuringTheStartStepsRunsNoPass) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "the round trips and the row's wait are a server's";
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  const long queued = watched("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 0");
  ASSERT_GT(queued, 0);
  const char* pg = std::getenv("BREVANT_CONNECT");
  ASSERT_TRUE(pg);
  const std::string connect = pg;
  const int server = std::atoi(odbc_attribute(connect, "Port").c_str());
  for (const int delay : {50, 300}) {
    SCOPED_TRACE(std::to_string(delay) + " ms a piece");
    brevant::testing::DelayingProxy proxy(server, std::chrono::milliseconds(delay));
    ASSERT_NE(proxy.port(), 0);
    setenv("BREVANT_CONNECT", proxy.through(connect).c_str(), 1);
    Background daemon("CAJA21");
    ASSERT_TRUE(eventually([&] { return daemon.output().find("El Demonio es Convocado") != std::string::npos; }))
        << daemon.output();
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(daemon.stop(SIGTERM), 0) << daemon.output();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count();
    EXPECT_LT(took, delay == 50 ? 5.0 : 15.0) << daemon.output();
    EXPECT_EQ(daemon.output().find("El Demonio Despierta"), std::string::npos) << daemon.output();
    EXPECT_NE(daemon.output().find("Detención pedida durante el arranque: el Demonio termina sin hacer ninguna pasada"),
              std::string::npos)
        << daemon.output();
    EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
    EXPECT_EQ(watched("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 0"), queued);
  }
  setenv("BREVANT_CONNECT", connect.c_str(), 1);

  db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (666, 'DEMONIO')");
  // The start's first look waits as long as its later ones: the stop comes
  // while it waits, before anything of the wait was said.
  setenv("BREVANT_LOCK_TRY_SECONDS", "60", 1);
  setenv("BREVANT_LOCK_WAIT_SECONDS", "60", 1);
  brevant::testing::RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT 1")) << holder.last_error();
  ASSERT_TRUE(holder.exec("UPDATE USUARI SET EscaCod = EscaCod WHERE UsuaCod = 666")) << holder.last_error();
  Background daemon("CAJA22");
  EXPECT_TRUE(eventually([&] {
    return watched("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = "
                   "current_database() AND query ILIKE '%USUARI%'") == 1;
  })) << daemon.output();
  const auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(daemon.stop(SIGTERM), 0) << daemon.output();
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count(), 12.0);
  unsetenv("BREVANT_LOCK_TRY_SECONDS");
  EXPECT_EQ(daemon.output().find("queda para la próxima pasada"), std::string::npos) << daemon.output();
  EXPECT_NE(daemon.output().find("Detención pedida durante el arranque"), std::string::npos) << daemon.output();
  EXPECT_EQ(daemon.output().find("El Demonio Despierta"), std::string::npos) << daemon.output();
  holder.exec("ROLLBACK");
  EXPECT_EQ(registered("CAJA22"), 0);
}

// A stop at each step of the start, sent as the step's statement goes out
// through a proxy that slows each piece (20 ms): the daemon ends with 0,
// without a pass, nothing registered and the queue as it was, within a few
// round trips after the signal: the look at the schema stops between its
// statements, a registration under way ends its own statements and is
// given back in one statement and its commit (the registration's hold goes
// with the session), and nothing prepared is released statement by
// statement before the disconnect.
TEST_P(Programs, AStopAtEachStartStepEndsInAFewRoundTrips) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "the round trips are a server's";
  using Message = brevant::testing::DelayingProxy::Message;
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  const long queued = watched("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 0");
  const std::string connect = std::getenv("BREVANT_CONNECT");
  const int server = std::atoi(odbc_attribute(connect, "Port").c_str());
  struct Step {
    const char* what;
    const char* sent;  // a piece of the statement's text as it goes out (the whole text, for "COMMIT")
    int bound;         // round trips after the signal, at most
  } steps[] = {
      {"the session's own statements after the connect", "SELECT pg_backend_pid()", 4},
      {"the look at the schema", "pg_catalog.pg_class", 1},
      {"the look for another daemon", "FROM LOGIN WHERE WkstUsua = 666", 5},
      {"the registration's hold", "pg_try_advisory_lock", 5},
      {"the lock of the daemon's row", "FROM USUARI WHERE UsuaCod = 666", 6},
      {"the look at the workstation's row", "SELECT WkstUsua FROM LOGIN WHERE LogiWkSt", 5},
      {"the registration", "FROM LOGIN WHERE LogiWkSt = $1 AND LogiWkSt = $2", 15},
      {"the registration's row", "INSERT INTO LOGIN", 8},
      {"the registration's commit", "COMMIT", 4},
  };
  int start = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // A workstation of its own: one without its LOGIN row is added.
    const std::string station = "CAJA3" + std::to_string(start++);
    brevant::testing::DelayingProxy proxy(server, std::chrono::milliseconds(20));
    ASSERT_NE(proxy.port(), 0);
    setenv("BREVANT_CONNECT", proxy.through(connect).c_str(), 1);
    std::atomic<pid_t> daemon_pid{0};
    std::atomic<bool> signalled{false};
    std::chrono::steady_clock::time_point asked{};
    proxy.on_message([&](const Message& m) {
      const bool whole = std::string(step.sent) == "COMMIT";
      if (signalled || daemon_pid == 0 || (whole ? m.text != step.sent : m.text.find(step.sent) == std::string::npos))
        return;
      ::kill(daemon_pid, SIGTERM);
      asked = std::chrono::steady_clock::now();
      signalled = true;
    });
    Background daemon(station);
    daemon_pid = daemon.pid();
    const int code = daemon.wait();
    proxy.on_message(nullptr);
    ASSERT_TRUE(signalled) << daemon.output().substr(0, 2000);
    EXPECT_EQ(code, 0) << daemon.output();
    std::vector<Message> after;
    for (const Message& m : proxy.sent())
      if (m.at > asked) after.push_back(m);
    std::string listed;
    for (const Message& m : after) listed += std::string(1, m.type) + " " + m.text.substr(0, 80) + "\n";
    EXPECT_LE(brevant::testing::DelayingProxy::round_trips(after), step.bound) << listed;
    EXPECT_EQ(listed.find("DEALLOCATE"), std::string::npos) << listed;
    EXPECT_EQ(daemon.output().find("El Demonio Despierta"), std::string::npos) << daemon.output();
    EXPECT_NE(daemon.output().find("Detención pedida durante el arranque"), std::string::npos) << daemon.output();
    EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
    EXPECT_EQ(watched("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 0"), queued);
  }
  setenv("BREVANT_CONNECT", connect.c_str(), 1);
}

// The users' table locked whole by another session (LOCK TABLE USUARI, as
// a maintenance script takes it): a start says within its first look that
// it waits, and on what, and registers once the table is free; a running
// continuous daemon says once that its look at the other daemons waits,
// stays up through passes under the lock, and confirms a document queued
// meanwhile once the table is free.
TEST_P(Programs, ATableLockedWholeEndsNoDaemonAndAStartSaysItWaits) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite has no lock of one table";
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  // The sample's invoice FC 106 is queued only while the table is held.
  db_->exec("UPDATE KVENTA SET kvenstatus = 9 WHERE kventip = 'FC' AND kvennro = 106");
  // Without a first look of its own, the start would say nothing this long.
  setenv("BREVANT_LOCK_WAIT_SECONDS", "600", 1);
  // A start meeting each table its first statements read or lock held.
  struct Start {
    const char* table;
    const char* step;
    const char* waits;
  } starts[] = {
      {"LOGIN", "El paso al buscar otro demonio registrado (LOGIN) queda para la próxima pasada",
       "El Demonio espera la tabla LOGIN, reservada por otra sesión, para buscar otro demonio registrado"},
      {"USUARI", "El paso al tomar la fila del usuario 666 (USUARI) para registrarse queda para la próxima pasada",
       "El Demonio espera la fila del usuario 666 (USUARI), reservada por otra sesión, para registrarse"},
  };
  std::unique_ptr<brevant::testing::RawConnection> holder;
  std::unique_ptr<Background> started;
  for (const Start& c : starts) {
    SCOPED_TRACE(c.table);
    if (started) {
      EXPECT_EQ(started->stop(SIGTERM), 0) << started->output();
    }
    holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(holder->exec(std::string("LOCK TABLE ") + c.table)) << holder->last_error();
    started = std::make_unique<Background>("CAJA09");
    ASSERT_TRUE(eventually([&] { return started->output().find(c.waits) != std::string::npos; }))
        << started->output();
    EXPECT_NE(started->output().find(c.step), std::string::npos) << started->output();
    EXPECT_TRUE(started->running());
    holder.reset();
    ASSERT_TRUE(eventually([&] { return registered("CAJA09") == 1; })) << started->output();
  }
  Background& daemon = *started;
  auto passes = [&] {
    const std::string out = daemon.output();
    long n = 0;
    for (size_t at = out.find("El Demonio Despierta"); at != std::string::npos;
         at = out.find("El Demonio Despierta", at + 1))
      ++n;
    return n;
  };
  ASSERT_TRUE(eventually([&] { return passes() >= 1; })) << daemon.output();

  holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder->exec("LOCK TABLE USUARI")) << holder->last_error();
  const std::string watch = "El paso al vigilar los demonios (latido y atrasos) queda para la próxima pasada";
  ASSERT_TRUE(eventually([&] { return daemon.output().find(watch) != std::string::npos; })) << daemon.output();
  db_->exec("UPDATE KVENTA SET kvenstatus = 0 WHERE kventip = 'FC' AND kvennro = 106");
  // Passes go on under the lock, each one's look at the table brief; the
  // table stays held as long as a migration might hold it.
  const long under_lock = passes();
  const auto held_until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  ASSERT_TRUE(eventually([&] {
    return (passes() >= under_lock + 5 && std::chrono::steady_clock::now() >= held_until) || !daemon.running();
  })) << daemon.output();
  EXPECT_TRUE(daemon.running()) << daemon.output();
  holder.reset();
  ASSERT_TRUE(eventually([&] {
    return watched("SELECT COUNT(*) FROM KVENTA WHERE kventip = 'FC' AND kvennro = 106 AND kvenstatus = 2") == 1 ||
           !daemon.running();
  })) << daemon.output();
  EXPECT_TRUE(daemon.running()) << daemon.output();
  EXPECT_EQ(watched("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = 'FC' AND DocuNro = 106"), 1);
  // Said once while the table stayed held, not at every pass.
  const std::string out = daemon.output();
  EXPECT_EQ(out.find(watch, out.find(watch) + 1), std::string::npos) << out;
  EXPECT_EQ(daemon.stop(SIGTERM), 0) << daemon.output();
  EXPECT_EQ(registered("CAJA09"), 0);
}

// A database of the system that lacks part of it is a fault of the schema
// (5), named, before anything is registered or confirmed; 4 is kept for a
// database without any of the tables (a mistyped data source).
TEST_P(Programs, APartialSchemaStopsTheStartNamingWhatLacks) {
  struct Case {
    const char* what;
    const char* ddl;
    const char* named;
  } cases[] = {{"a column the registration writes", "ALTER TABLE LOGIN DROP COLUMN WkStDesc", "LOGIN.WkStDesc"},
               {"a core table", "DROP TABLE KPAGO", "KPAGO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec(c.ddl);
    Outcome r = run(BREVANT_UDEMONIO, "--console", true);
    EXPECT_EQ(r.code, k_exit_server_fault) << r.output;
    EXPECT_NE(r.output.find(c.named), std::string::npos) << r.output;
    EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
  }
}

// Under setsid with its output piped into a program that reads ten lines
// and exits, the daemon says once on its error output that its lines are
// lost, goes on confirming, and gives its workstation back at SIGTERM.
// The sample's third currency gets the dollar's rates, so its FC 104 is
// confirmed or refused with the rest (without one it waits queued).
constexpr const char* k_sample_third_currency_rates =
    "INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) "
    "SELECT 3, Fecha_coti, Imp_cotiz, 0, 0 FROM COTIZA WHERE Cod_moneda = 2";

TEST_P(Programs, ClosedOutputPipeDoesNotStopConfirming) {
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  db_->exec(k_sample_third_currency_rates);
  db_->exec("UPDATE KVENTA SET kvenstatus = 9 WHERE kvenstatus = 0");  // held back until the pipe is closed
  Background daemon("CAJA01", 10);
  ASSERT_TRUE(eventually([&] { return daemon.reader_exited(); })) << daemon.output();
  ASSERT_TRUE(eventually([&] { return registered("CAJA01") == 1; })) << daemon.output();
  db_->exec("UPDATE KVENTA SET kvenstatus = 0 WHERE kvenstatus = 9");
  const long handled = watched("SELECT COUNT(*) FROM KVENTA WHERE kventip LIKE 'FC%' OR kventip LIKE 'TI%' OR "
                               "kventip LIKE 'NC%'");
  ASSERT_GT(handled, 0);
  EXPECT_TRUE(eventually([&] {
    return watched("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus IN (2, -6)") == handled;
  })) << daemon.output();
  EXPECT_GT(watched("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 2"), 0);
  EXPECT_EQ(daemon.stop(SIGTERM), 0) << daemon.output();
  EXPECT_EQ(registered("CAJA01"), 0);
  const std::string errors = daemon.errors();
  EXPECT_NE(errors.find("No se puede escribir en la salida"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("No se puede escribir en la salida"), errors.rfind("No se puede escribir en la salida"));
}

// Standard descriptors closed at start are not taken by the database's
// socket or file: the daemon confirms the sample as with them open.
TEST_P(Programs, ClosedStandardDescriptorsAreNotTheDatabase) {
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  db_->exec(k_sample_third_currency_rates);
  const long handled = count_of("SELECT COUNT(*) FROM KVENTA WHERE kventip LIKE 'FC%' OR kventip LIKE 'TI%' OR "
                                "kventip LIKE 'NC%'");
  qv_commit();
  const std::vector<int> cases[] = {{0}, {0, 1}, {0, 1, 2}};
  for (const auto& closed : cases) {
    SCOPED_TRACE(closed.size());
    db_->exec("UPDATE KVENTA SET kvenstatus = 0");
    db_->exec("DELETE FROM DOCUME");
    pid_t pid = ::fork();
    if (pid == 0) {
      for (int fd : closed) ::close(fd);
      ::execl(BREVANT_UDEMONIO, BREVANT_UDEMONIO, "--console", static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    EXPECT_TRUE(eventually([&] { return watched("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus IN (2, -6)") == handled; }));
    // Without input every wait runs its time: the stop signal ends the run.
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_GT(watched("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 2"), 0);
    EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0);
  }
}

// The refund program's exit codes: a sale not in the queue has its own, a
// second load of the sample says it is loaded and loads nothing.
TEST_P(Programs, RefundOfASaleNotQueuedAndASecondSample) {
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  const long queued = watched("SELECT COUNT(*) FROM KVENTA");
  Outcome again = run(BREVANT_DB, "sample");
  EXPECT_EQ(again.code, 0) << again.output;
  EXPECT_NE(again.output.find("the sample is already loaded"), std::string::npos) << again.output;
  EXPECT_EQ(again.output.find("sample loaded:"), std::string::npos) << again.output;
  EXPECT_EQ(watched("SELECT COUNT(*) FROM KVENTA"), queued);

  Outcome missing = run(BREVANT_REFUND, "FC 99999");
  EXPECT_EQ(missing.code, 6) << missing.output;
  EXPECT_NE(missing.output.find("FC 99999: no está en la cola (KVENTA)"), std::string::npos) << missing.output;
  // On the error output, as the program's other refusals: nothing on the standard one.
  std::string standard;
  if (FILE* p = popen(("'" + std::string(BREVANT_REFUND) + "' FC 99999 </dev/null 2>/dev/null").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) standard += buf;
    EXPECT_EQ(WEXITSTATUS(pclose(p)), 6);
  }
  EXPECT_EQ(standard, "");
  EXPECT_EQ(watched("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = 'DEVO'"), 0);
}

// A refund dated a day without a dollar rate waits, as a sale does: said on
// the standard output, nothing done, the program ends 3; dated a day with
// the rate (today, in the sample) it books, and run again it says the sale
// was refunded.
TEST_P(Programs, ARefundOnADayWithoutARateWaits) {
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  for (const char* sql :
       {"INSERT INTO KVENTA (kventip, kvennro, kvenstatus) VALUES ('FC', 901, 2)",
        "INSERT INTO KVENTA1 (kventip, kvennro, kvennrolin, kvenasotip, kvenasonro) VALUES ('FC', 901, 1, 'OPAGO1', 55)",
        "INSERT INTO KPAGO (kventip, kvennro, OpFiTipo, kOpFiNro, kOpFiEmitN, kCod_moned, kOpFiImpor) VALUES ('FC', 901, "
        "'EFEC', '1', 0, 1, -50.04)",
        "INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuAfcTip, DocuAfcNro, Nro_deudor, DocuMoneda, DocuStatus, "
        "DocuPend, DocuTotal, DocuNeto, DocuIva, SucuCod, DocuNAsie, DocuSector) VALUES ('OPAGO1', 55, '2026-03-10', "
        "'NC', 201, 500, 1, 0, 50.04, 50.04, 50.04, 0, 1, 0, 0)",
        "INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, Nro_deudor, DocuMoneda, DocuStatus, DocuPend, DocuTotal, "
        "DocuNeto, DocuIva, SucuCod, DocuNAsie, DocuSector) VALUES ('NC', 201, '2026-03-09', 500, 1, 0, 50.04, 122, "
        "100, 22, 1, 0, 0)",
        "INSERT INTO OFSTIM (OpFiStatus, OpFiTipo, Cod_moneda, OFSt_imput) VALUES (3, 'EFEC', 1, 1201)"})
    db_->exec(sql);
  Outcome waits = run(BREVANT_REFUND, "--date 2025-06-01 FC 901");
  EXPECT_EQ(waits.code, 3) << waits.output;
  EXPECT_NE(waits.output.find("FC 901: en espera (sin cotización de la moneda 2 para el 01/06/2025): queda pendiente"),
            std::string::npos)
      << waits.output;
  EXPECT_EQ(watched("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = 'DEVO'"), 0);
  EXPECT_EQ(watched("SELECT COUNT(*) FROM CABAST"), 0);
  Outcome booked = run(BREVANT_REFUND, "FC 901");  // today, which has the rate
  EXPECT_EQ(booked.code, 0) << booked.output;
  EXPECT_NE(booked.output.find("FC 901: DEVO 1 por NC 201 (orden de pago), importe 50.04"), std::string::npos)
      << booked.output;
  Outcome again = run(BREVANT_REFUND, "FC 901");
  EXPECT_EQ(again.code, 0) << again.output;
  EXPECT_NE(again.output.find("FC 901: sin devolución (ya se devolvió con DEVO 1)"), std::string::npos) << again.output;
  EXPECT_EQ(watched("SELECT COUNT(*) FROM DOCUME WHERE DocuTip = 'DEVO'"), 1);
}

// The operator's commands on the programs' own connection: a refused
// document put back in the queue, and a registration given back; each
// changes only the row in that state and says when there is none.
TEST_P(Programs, TheOperatorsRequeueAndReleaseCommands) {
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  db_->exec("UPDATE KVENTA SET kvenstatus = -6 WHERE kventip = 'FC' AND kvennro = 101");
  db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA7', 666)");
  struct Case {
    const char* args;
    int code;
    const char* said;
  } cases[] = {
      {"requeue FC 101", 0, "FC 101 is back in the queue (status 0)"},
      {"requeue FC 101", 1, "FC 101 is not a refused document of the queue"},
      {"release CAJA7", 0, "the workstation CAJA7 is given back"},
      {"release CAJA7", 1, "holds no daemon's registration"},
      {"requeue \"FC'; DROP TABLE KVENTA; --\" 1", 2, "not a queued document"},
      {"requeue FC 12x", 2, "not a queued document"},
      {"release", 2, "usage: brevant-db"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run(BREVANT_DB, c.args);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
  }
  EXPECT_EQ(watched("SELECT COUNT(*) FROM KVENTA WHERE kventip = 'FC' AND kvennro = 101 AND kvenstatus = 0"), 1);
  EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE LogiWkSt = 'CAJA7' AND WkstUsua = 0"), 1);
}

// A row another session holds past the lock wait leaves it unchanged (5),
// said in the command's own words, the table named.
TEST_P(Programs, RequeueOfAHeldRowSaysSoInItsOwnWords) {
  const bool sqlite = GetParam() == Backend::SQLite;
  ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  db_->exec("UPDATE KVENTA SET kvenstatus = -6 WHERE kventip = 'FC' AND kvennro = 101");
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  auto holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
  ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << holder->last_error();
  ASSERT_TRUE(holder->exec("UPDATE KVENTA SET kvenobs = kvenobs WHERE kventip = 'FC' AND kvennro = 101"))
      << holder->last_error();
  Outcome r = run(BREVANT_DB, "requeue FC 101");
  if (sqlite) holder->exec("ROLLBACK");
  holder.reset();
  EXPECT_EQ(r.code, k_exit_server_fault) << r.output;
  EXPECT_NE(r.output.find("brevant-db: FC 101: nothing changed: a row of KVENTA is held by another session past the "
                          "lock wait (BREVANT_LOCK_WAIT_SECONDS = 1)"),
            std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("reservada"), std::string::npos) << r.output;
  EXPECT_EQ(watched("SELECT COUNT(*) FROM KVENTA WHERE kventip = 'FC' AND kvennro = 101 AND kvenstatus = -6"), 1);
}

// A registration held by a live daemon is never given back, and a fault of
// the data store (here: the tables gone) is exit 5, not "no such row".
TEST_P(Programs, ReleaseBesideALiveDaemonAndFaultsOfTheStore) {
  db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA7', 666)");
  {
    brevant::testing::LiveDaemonHold live(*db_);
    Outcome r = run(BREVANT_DB, "release CAJA7");
    EXPECT_EQ(r.code, k_exit_refused) << r.output;
    EXPECT_NE(r.output.find("a daemon runs on this database"), std::string::npos) << r.output;
    EXPECT_EQ(registered("CAJA7"), 1);
    // A till's row holds no registration: said so (1) beside a live daemon too.
    db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA01', 42)");
    Outcome till = run(BREVANT_DB, "release CAJA01");
    EXPECT_EQ(till.code, 1) << till.output;
    EXPECT_NE(till.output.find("holds no daemon's registration"), std::string::npos) << till.output;
  }
  // A daemon making its connection anew holds nothing for a while, but its
  // heartbeat is fresh: its registration is not given away; an old one is.
  struct Beat {
    const char* what;
    long seconds_ago;
    int code;
  } beats[] = {{"a beat a minute ago", 60, k_exit_refused}, {"a beat two hours ago", 7200, 0}};
  for (const Beat& b : beats) {
    SCOPED_TRACE(b.what);
    const DateTime at = brevant::clock().now().add_seconds(-b.seconds_ago);
    db_->exec("DELETE FROM USUARI WHERE UsuaCod = 666");
    db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom, UsuaPwdFec, Escalon) VALUES (666, 'DEMONIO', '" +
              qv_date_to_str(at.date) + "', " + std::to_string(at.seconds_of_day() * 10) + ")");
    db_->exec("UPDATE LOGIN SET WkstUsua = 666 WHERE LogiWkSt = 'CAJA7'");
    Outcome r = run(BREVANT_DB, "release CAJA7");
    EXPECT_EQ(r.code, b.code) << r.output;
    EXPECT_EQ(registered("CAJA7"), b.code == 0 ? 0 : 1);
    if (b.code != 0) {
      EXPECT_NE(r.output.find("heartbeat"), std::string::npos) << r.output;
    }
  }
  watch_.reset();
  db_->exec("DROP TABLE KVENTA");
  db_->exec("DROP TABLE LOGIN");
  struct Case {
    const char* args;
  } cases[] = {{"requeue FC 101"}, {"release CAJA7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = run(BREVANT_DB, c.args);
    EXPECT_EQ(r.code, k_exit_server_fault) << r.output;
    EXPECT_NE(r.output.find("the data store failed"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("nothing changed"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("is not a refused document"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("holds no daemon's registration"), std::string::npos) << r.output;
  }
}

// A one-shot run's TIMESTART is a day and a time: a day alone, a day that
// is none or a text are refused with 2 before anything, saying the form.
TEST_P(Programs, TimestartIsADayAndATime) {
  struct Case {
    const char* value;
    int code;
    const char* said;
  } cases[] = {
      {"11/03/2026 09:00:00", 0, ""},
      {"11/03/2026", 2, "TIMESTART no es un día y una hora (dd/mm/aaaa hh:mm:ss), no da la hora"},
      {"32/03/2026 09:00:00", 2, "TIMESTART no es un día y una hora (dd/mm/aaaa hh:mm:ss): \"32/03/2026"},
      {"ayer", 2, "TIMESTART no es un día y una hora (dd/mm/aaaa hh:mm:ss): \"ayer\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("TIMESTART", c.value, 1);
    Outcome r = run(BREVANT_UDEMONIO, "--console", true);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("El Demonio es Convocado") != std::string::npos, c.code == 0) << r.output;
  }
}

// A start refused beside a live daemon names the workstation registered
// under 666; one beside a daemon that holds the registration but has not
// written its row says so, never a blank workstation.
TEST_P(Programs, ARefusedStartNamesTheWorkstationThatHoldsTheRegistration) {
  struct Case {
    const char* row;  // the holding daemon's LOGIN row, "" none yet
    std::string said;
  } cases[] = {{"CAJA7", "El demonio ha sido detectado en Puesto CAJA7"},
               {"", "El demonio ha sido detectado (tiene tomado el registro del demonio pero aún no escribió su "
                    "Puesto en LOGIN)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    db_->exec("DELETE FROM LOGIN WHERE WkstUsua = 666");
    if (*c.row) db_->exec(std::string("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('") + c.row + "', 666)");
    brevant::testing::LiveDaemonHold live(*db_);
    Outcome r = run(BREVANT_UDEMONIO, "--console", true);
    EXPECT_EQ(r.code, k_exit_refused) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("detectado en Puesto  "), std::string::npos) << r.output;
    EXPECT_EQ(registered("DEMONIO01"), 0);
  }
}

// After kill -9 and after a restore (the dump's LOGIN row and fresh
// heartbeat, no lock held) release gives nothing back and says that no
// daemon holds the registration and that the next start takes it over;
// that start does.
TEST_P(Programs, ReleaseAfterAKillOrARestoreSendsToTheNextStart) {
  struct Case {
    const char* what;
    bool killed;  // a daemon killed with kill -9, else the rows a dump carries
  } cases[] = {{"kill -9", true}, {"a restore", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The daemon's USUARI row, with a beat long past, as a shop has it; the
    // daemon's beats make it fresh.
    const DateTime at = c.killed ? DateTime(Date(2020, 1, 1), 8, 0, 0) : brevant::clock().now().add_seconds(-120);
    db_->exec("DELETE FROM USUARI WHERE UsuaCod = 666");
    db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom, UsuaPwdFec, Escalon) VALUES (666, 'DEMONIO', '" +
              qv_date_to_str(at.date) + "', " + std::to_string(at.seconds_of_day() * 10) + ")");
    if (c.killed) {
      Background daemon("CAJA01");
      ASSERT_TRUE(eventually([&] {
        return registered("CAJA01") == 1 &&
               watched("SELECT COUNT(*) FROM USUARI WHERE UsuaCod = 666 AND UsuaPwdFec <> '" +
                       qv_date_to_str(at.date) + "'") == 1;
      })) << daemon.errors();
      EXPECT_EQ(daemon.stop(SIGKILL), 128 + SIGKILL) << daemon.errors();
    } else {
      db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA01', 666)");
    }
    ASSERT_EQ(registered("CAJA01"), 1);
    Outcome release = run(BREVANT_DB, "release CAJA01");
    EXPECT_EQ(release.code, k_exit_refused) << release.output;
    EXPECT_NE(release.output.find("no daemon holds the registration"), std::string::npos) << release.output;
    EXPECT_NE(release.output.find("its first start takes the registration over"), std::string::npos)
        << release.output;
    EXPECT_EQ(release.output.find("a daemon runs on this database"), std::string::npos) << release.output;
    EXPECT_EQ(registered("CAJA01"), 1);

    Outcome start = run(BREVANT_UDEMONIO, "--console", true);
    EXPECT_EQ(start.code, 0) << start.output;
    EXPECT_NE(start.output.find("El demonio registrado en el Puesto CAJA01 ya no corre"), std::string::npos)
        << start.output;
    EXPECT_EQ(watched("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), 0) << start.output;
    db_->exec("DELETE FROM LOGIN WHERE LogiWkSt = 'CAJA01'");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Programs, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// A mistyped SQLite path is an error with a non-zero exit and no new file;
// a file without the system's tables is refused by the daemon; only the
// schema command makes a database file.
TEST(SQLitePaths, NoProgramButTheSchemaCommandMakesADatabaseFile) {
  const std::filesystem::path typo = scratch("mistyped") += ".db";
  std::filesystem::remove(typo);
  setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + typo.string() + ";").c_str(), 1);
  setenv("DAEMON", "FUGAZ", 1);
  Outcome daemon = run(BREVANT_UDEMONIO, "--console");
  EXPECT_NE(daemon.code, 0) << daemon.output;
  EXPECT_NE(daemon.code, k_exit_refused);
  Outcome sample = run(BREVANT_DB, "sample");
  EXPECT_NE(sample.code, 0) << sample.output;
  EXPECT_FALSE(std::filesystem::exists(typo));

  // An empty file: the daemon names the tables it misses.
  { std::FILE* f = std::fopen(typo.c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
  Outcome empty = run(BREVANT_UDEMONIO, "--console");
  EXPECT_EQ(empty.code, k_exit_no_tables) << empty.output;
  EXPECT_NE(empty.output.find("no tiene las tablas del sistema (KVENTA"), std::string::npos) << empty.output;
  std::filesystem::remove(typo);

  Outcome create = run(BREVANT_DB, "create");
  EXPECT_EQ(create.code, 0) << create.output;
  EXPECT_TRUE(std::filesystem::exists(typo));
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(typo.string() + ext);
  unsetenv("BREVANT_CONNECT");
  unsetenv("DAEMON");
}

// A database without the system's tables stops the refund program with the
// daemon's exit code for it.
TEST(SQLitePaths, RefundOnADatabaseWithoutTheTables) {
  const std::filesystem::path empty = scratch("bare") += ".db";
  { std::FILE* f = std::fopen(empty.c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
  setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + empty.string() + ";").c_str(), 1);
  Outcome r = run(BREVANT_REFUND, "FC 1");
  EXPECT_EQ(r.code, k_exit_no_tables) << r.output;
  EXPECT_NE(r.output.find("no tiene las tablas del sistema (KVENTA"), std::string::npos) << r.output;
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(empty.string() + ext);
  unsetenv("BREVANT_CONNECT");
}

// A database that can't be read is a fault of the store (5), never one
// without the system's tables (4, which the supervisor leaves down): a file
// of random bytes, and a full disk where the -shm does not fit (a file size
// limit stands for it: the file grows past none of it); an empty file is
// the one without the tables. Once the disk has room the daemon runs.
TEST(SQLitePaths, ADatabaseThatCantBeReadIsAFaultOfTheStore) {
  const std::filesystem::path shop = scratch("unreadable") += ".db";
  setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + shop.string() + ";").c_str(), 1);
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_WORKSTATION", "DEMONIO", 1);
  auto remove_all = [&] {
    for (const char* ext : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(shop.string() + ext);
  };
  // The program run under a file size limit far below the -shm's 32 KiB.
  auto on_a_full_disk = [](const char* program, const std::string& args) {
    return run("/bin/sh", std::string("-c 'trap \"\" XFSZ; ulimit -f 16; exec \"$0\" \"$@\"' '") + program + "' " +
                              args);
  };
  struct Case {
    const char* what;
    int daemon, refund, db;  // the exit codes of each
    const char* said;        // in the daemon's and the refund's words
  };
  const Case cases[] = {
      {"random bytes", k_exit_server, k_exit_server, k_exit_server, "file is not a database"},
      {"a full disk", k_exit_server, k_exit_server, k_exit_server, "disk I/O error"},
      {"an empty file", k_exit_no_tables, k_exit_no_tables, 1, "no tiene las tablas del sistema (KVENTA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    remove_all();
    const std::string kind = c.what;
    if (kind == "random bytes") {
      std::ofstream out(shop, std::ios::binary);
      unsigned seed = 12345;
      for (int i = 0; i < 16384; ++i) out.put(static_cast<char>((seed = seed * 1103515245 + 12345) >> 16));
    } else if (kind == "a full disk") {
      ASSERT_EQ(run(BREVANT_DB, "create").code, 0);
      for (const char* ext : {"-wal", "-shm"}) std::filesystem::remove(shop.string() + ext);
    } else {
      std::ofstream(shop).flush();
    }
    const bool full = kind == "a full disk";
    const std::pair<std::pair<const char*, const char*>, int> programs[] = {
        {{BREVANT_UDEMONIO, "--console"}, c.daemon},
        {{BREVANT_REFUND, "FC 1"}, c.refund},
        {{BREVANT_DB, "sample"}, c.db},
        {{BREVANT_DB, "requeue FC 1"}, c.db == 1 ? k_exit_server : c.db},  // a missing KVENTA is the schema's fault
    };
    for (const auto& [program, code] : programs) {
      SCOPED_TRACE(std::string(program.first) + " " + program.second);
      Outcome r = full ? on_a_full_disk(program.first, program.second) : run(program.first, program.second);
      EXPECT_EQ(r.code, code) << r.output;
      if (program.first != std::string(BREVANT_DB)) {
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      }
      // The file-size limit met while the catalogue is read is said, as on a write.
      if (full) {
        EXPECT_NE(r.output.find("este proceso tiene un límite de tamaño de archivo de 8192 bytes"), std::string::npos)
            << r.output;
      }
      if (code == k_exit_server) {
        EXPECT_EQ(r.output.find("no tiene las tablas"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("lacks"), std::string::npos) << r.output;
      }
    }
    if (full) {
      Outcome room = run(BREVANT_UDEMONIO, "--console", true);
      EXPECT_EQ(room.code, 0) << room.output;
    }
  }
  // The schema command meets the random bytes as the others do.
  remove_all();
  std::ofstream(shop) << std::string(8192, '\x5a');
  Outcome create = run(BREVANT_DB, "create");
  EXPECT_EQ(create.code, k_exit_server) << create.output;
  remove_all();
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_WORKSTATION"}) unsetenv(v);
}

// A write past the process's file-size limit (ulimit -f, a unit's
// LimitFSIZE=) is a write that failed, never a silent end by SIGXFSZ: the
// daemon ends with 5 naming the limit, the document it was writing rolled
// back and its hold let go of, and the next start confirms every document
// once, as a twin database confirmed without a limit. The schema command
// under the limit says so too and leaves no partial database behind.
TEST(SQLitePaths, AFileSizeLimitIsAWriteThatFailed) {
  const std::filesystem::path dir = scratch("size_limit");
  std::filesystem::create_directories(dir);
  const std::string shop = (dir / "shop.db").string(), twin = (dir / "twin.db").string();
  auto use = [](const std::string& file) {
    setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + file + ";").c_str(), 1);
  };
  for (const std::string& file : {shop, twin}) {
    use(file);
    ASSERT_EQ(run(BREVANT_DB, "create").code, 0);
    ASSERT_EQ(run(BREVANT_DB, "sample").code, 0);
  }
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_WORKSTATION", "DEMONIO", 1);
  use(twin);
  Outcome plain = run_in(dir, BREVANT_UDEMONIO, {"--console"}, true);
  ASSERT_EQ(plain.code, 0) << plain.output;
  // The queue's statuses and each document's rows in DOCUME.
  auto books = [](const std::string& file) {
    brevant::testing::RawConnection c("Driver=SQLite3;Database=" + file + ";", "", true);
    return c.query("SELECT group_concat(k, ' ') FROM (SELECT trim(kventip) || kvennro || ':' || kvenstatus AS k "
                   "FROM KVENTA ORDER BY 1)") +
           " | " +
           c.query("SELECT group_concat(k, ' ') FROM (SELECT trim(DocuTip) || DocuNro || ':' || COUNT(*) AS k "
                   "FROM DOCUME GROUP BY DocuTip, DocuNro ORDER BY 1)");
  };
  use(shop);
  constexpr rlim_t k_limit = 64 * 1024;  // past the -shm's 32 KiB: the first documents' writes reach it
  Outcome limited = run_in(dir, BREVANT_UDEMONIO, {"--console"}, true, k_limit);
  EXPECT_EQ(limited.code, k_exit_server) << limited.output;
  EXPECT_NE(limited.output.find("este proceso tiene un límite de tamaño de archivo de 65536 bytes"), std::string::npos)
      << limited.output;
  Outcome next = run_in(dir, BREVANT_UDEMONIO, {"--console"}, true);
  EXPECT_EQ(next.code, 0) << next.output;
  EXPECT_EQ(books(shop), books(twin));
  {
    brevant::testing::RawConnection c("Driver=SQLite3;Database=" + shop + ";", "", true);
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM LOGIN WHERE WkstUsua = 666"), "0");
  }

  const std::string made = (dir / "made.db").string();
  use(made);
  Outcome create = run_in(dir, BREVANT_DB, {"create"}, false, 48 * 1024);
  EXPECT_EQ(create.code, k_exit_server) << create.output;
  EXPECT_NE(create.output.find("límite de tamaño de archivo de 49152 bytes"), std::string::npos) << create.output;
  EXPECT_NE(create.output.find("could not be made whole: it is removed"), std::string::npos) << create.output;
  for (const char* ext : {"", "-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(made + ext)) << ext;
  std::filesystem::remove_all(dir);
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_WORKSTATION"}) unsetenv(v);
}

// Two schema commands started at once on one new SQLite file: one makes the
// database; the other finds it being made and leaves it to that one (3, in
// its own words), or, the first done, finds every table there. The database
// said made is there with every table, never removed by the other.
// Repeated: the two meet at another moment each time. The database is
// spelt as `spelled` writes the file's path.
void two_creates_at_once(const std::string& folder, const std::function<std::string(const std::string&)>& spelled) {
  const std::filesystem::path dir = scratch(folder);
  std::filesystem::create_directories(dir);
  const std::string shop = (dir / "shop.db").string();
  setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + spelled(shop) + ";").c_str(), 1);
  const std::string both = "\"$0\" create >one 2>&1 & a=$!; \"$0\" create >two 2>&1 & b=$!; "
                           "wait $a; echo $? >one.code; wait $b; echo $? >two.code";
  auto text = [&](const std::string& name) {
    std::ifstream f(dir / name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  };
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    for (const char* ext : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(shop + ext);
    ASSERT_EQ(run_in(dir, "/bin/sh", {"-c", both, BREVANT_DB}).code, 0);
    long tables = -1;
    int makers = 0;
    for (const std::string who : {"one", "two"}) {
      const std::string said = text(who);
      const int code = std::atoi(text(who + ".code").c_str());
      EXPECT_EQ(said.find("it is removed"), std::string::npos) << said;
      const size_t counted = said.find(" tables created, 0 already there");
      if (code == 0 && counted != std::string::npos) {
        ++makers;
        tables = std::atol(said.substr(said.rfind('\n', counted) + 1).c_str());
      } else if (code == 0) {
        EXPECT_NE(said.find("0 tables created, "), std::string::npos) << said;
      } else {
        EXPECT_EQ(code, k_exit_refused) << said;
        EXPECT_NE(said.find("is being made by another command (another brevant-db create)"), std::string::npos)
            << said;
      }
    }
    EXPECT_EQ(makers, 1);
    ASSERT_TRUE(std::filesystem::is_regular_file(shop));
    brevant::testing::RawConnection c("Driver=SQLite3;Database=" + shop + ";", "", true);
    EXPECT_EQ(c.query("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'"),
              std::to_string(tables));
  }
  // Nothing but the database and the commands' own outputs is left.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".brevant-db-"), std::string::npos) << e.path();
  std::filesystem::remove_all(dir);
  unsetenv("BREVANT_CONNECT");
}


TEST(SQLitePaths, TwoCreatesAtOnceLeaveTheDatabaseOneMade) {
  two_creates_at_once("two_creates", [](const std::string& path) { return path; });
}

// A "file:" URI names the file its path names: two creates at once on it
// meet as two on the path do.
TEST(SQLitePaths, TwoCreatesAtOnceOnAFileUriLeaveTheDatabaseOneMade) {
  two_creates_at_once("two_creates_uri", file_uri);
}

// A data source of odbc.ini naming a mistyped SQLite path: no program but
// the schema command makes the file.
TEST(SQLitePaths, DataSourceWithAMistypedPathMakesNoFile) {
  const std::filesystem::path typo = scratch("dsn_typo") += ".db";
  const std::filesystem::path ini = scratch("odbc") += ".ini";
  {
    std::FILE* f = std::fopen(ini.c_str(), "w");
    ASSERT_TRUE(f);
    std::fprintf(f, "[brevant_typo]\nDriver=SQLite3\nDatabase=%s\n", typo.c_str());
    std::fclose(f);
  }
  const std::string before = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  setenv("ODBCINI", ini.c_str(), 1);
  setenv("BREVANT_DSN", "brevant_typo", 1);
  unsetenv("BREVANT_CONNECT");
  setenv("DAEMON", "FUGAZ", 1);
  Outcome daemon = run(BREVANT_UDEMONIO, "--console");
  EXPECT_EQ(daemon.code, k_exit_connect) << daemon.output;
  EXPECT_NE(daemon.output.find("No existe el archivo SQLite " + typo.string()), std::string::npos) << daemon.output;
  Outcome sample = run(BREVANT_DB, "sample");
  EXPECT_NE(sample.code, 0) << sample.output;
  Outcome refund = run(BREVANT_REFUND, "FC 1");
  EXPECT_NE(refund.code, 0) << refund.output;
  EXPECT_FALSE(std::filesystem::exists(typo));
  Outcome create = run(BREVANT_DB, "create");
  EXPECT_EQ(create.code, 0) << create.output;
  EXPECT_TRUE(std::filesystem::exists(typo));
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(typo.string() + ext);
  std::filesystem::remove(ini);
  if (before.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before.c_str(), 1);
  unsetenv("BREVANT_DSN");
  unsetenv("DAEMON");
}

// A daemon started before its server is up tries again within
// BREVANT_RECONNECT_SECONDS, one status line per attempt, and then stops.
TEST(ServerNotUp, StartIsRetriedWithinTheBound) {
  // Port 1 of this machine, where no server listens.
  setenv("BREVANT_CONNECT", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=brevant;UID=postgres;PWD=", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "2", 1);
  setenv("DAEMON", "FUGAZ", 1);
  Outcome r = run(BREVANT_UDEMONIO, "--console");
  EXPECT_EQ(r.code, k_exit_fatal) << r.output;
  size_t attempts = 0;
  for (size_t at = r.output.find("Sin conexión al servidor ("); at != std::string::npos;
       at = r.output.find("Sin conexión al servidor (", at + 1))
    ++attempts;
  EXPECT_GE(attempts, 2u) << r.output;
  EXPECT_NE(r.output.find("No se pudo conectar con el servidor en 2 segundos"), std::string::npos) << r.output;
  // Each attempt says the driver's reason once.
  EXPECT_EQ(r.output.find("Invalid connection handle"), std::string::npos) << r.output;
  // The fatal line also goes to the error output alone.
  setenv("BREVANT_RECONNECT_SECONDS", "0", 1);
  std::string errors;
  if (FILE* p = popen((std::string("'") + BREVANT_UDEMONIO + "' --console </dev/null 2>&1 >/dev/null").c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) errors += buf;
    pclose(p);
  }
  EXPECT_NE(errors.find("No se pudo conectar con el servidor en 0 segundos"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("Para detener el Demonio"), std::string::npos) << errors;  // a status line
  unsetenv("BREVANT_CONNECT");
  unsetenv("BREVANT_RECONNECT_SECONDS");
  unsetenv("DAEMON");
}

// A password the PostgreSQL driver would take from elsewhere than the
// settings (the data source's in odbc.ini, PGPASSWORD) is said on the
// daemon's first status line, by where it comes from, never by its value;
// one the settings give says nothing. No server listens: each start ends
// at its first failed connect.
TEST(ServerNotUp, APasswordFromOutsideTheSettingsIsSaidFirst) {
  const std::filesystem::path ini = scratch("odbc_pwd") += ".ini";
  std::ofstream(ini) << "[brevant_pwd]\nDriver=PostgreSQL\nServername=127.0.0.1\nPort=1\nDatabase=brevant\n"
                        "Password=ClaveDelIni1\n"
                        "[brevant_nopwd]\nDriver=PostgreSQL\nServername=127.0.0.1\nPort=1\nDatabase=brevant\n";
  const std::string before = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  setenv("ODBCINI", ini.c_str(), 1);
  const std::string no_password = "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=brevant;UID=postgres";
  struct Case {
    const char* what;
    std::string connect, dsn;
    const char *pwd, *pgpassword;
    const char* said;  // "" none
  } cases[] = {
      {"the data source's", "", "brevant_pwd", nullptr, nullptr,
       "La contraseña de la conexión sale de Password del origen de datos brevant_pwd en odbc.ini: no la dan "
       "BREVANT_PWD ni PWD de la cadena de conexión"},
      {"the data source's before PGPASSWORD", "", "brevant_pwd", nullptr, "ClaveDelEntorno1",
       "sale de Password del origen de datos brevant_pwd en odbc.ini"},
      {"PGPASSWORD for a string without PWD", no_password, "", nullptr, "ClaveDelEntorno1",
       "La contraseña de la conexión sale de PGPASSWORD del entorno"},
      {"PGPASSWORD for an empty PWD", no_password + ";PWD=", "", nullptr, "ClaveDelEntorno1",
       "sale de PGPASSWORD del entorno"},
      {"PGPASSWORD for a data source without one", "", "brevant_nopwd", nullptr, "ClaveDelEntorno1",
       "sale de PGPASSWORD del entorno"},
      {"BREVANT_PWD given", "", "brevant_pwd", "ClaveDeAjustes1", "ClaveDelEntorno1", ""},
      {"the string's own", no_password + ";PWD=ClaveDeLaCadena1", "", nullptr, "ClaveDelEntorno1", ""},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "0", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.connect.empty()) unsetenv("BREVANT_CONNECT");
    else setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
    setenv("BREVANT_DSN", c.dsn.empty() ? "qor" : c.dsn.c_str(), 1);
    if (c.pwd) setenv("BREVANT_PWD", c.pwd, 1);
    else unsetenv("BREVANT_PWD");
    if (c.pgpassword) setenv("PGPASSWORD", c.pgpassword, 1);
    else unsetenv("PGPASSWORD");
    Outcome r = run(BREVANT_UDEMONIO, "--console");
    EXPECT_EQ(r.code, k_exit_fatal) << r.output;
    const std::string first = r.output.substr(0, r.output.find('\n'));
    if (*c.said) {
      EXPECT_NE(first.find(c.said), std::string::npos) << r.output;
    }
    EXPECT_EQ(r.output.find("La contraseña de la conexión sale de") == std::string::npos, !*c.said) << r.output;
    for (const char* secret : {"ClaveDelIni1", "ClaveDelEntorno1", "ClaveDeAjustes1", "ClaveDeLaCadena1"})
      EXPECT_EQ(r.output.find(secret), std::string::npos) << secret << ": " << r.output;
  }
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "BREVANT_PWD", "PGPASSWORD", "DAEMON",
                        "BREVANT_RECONNECT_SECONDS"})
    unsetenv(v);
  std::filesystem::remove(ini);
  if (before.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before.c_str(), 1);
}

// The waits between attempts end at the bound: the last one is cut to what
// is left of it, so the daemon gives up at BREVANT_RECONNECT_SECONDS, not a
// whole back-off step later.
TEST(ServerNotUp, TheLastWaitIsCutToTheBound) {
  setenv("BREVANT_CONNECT", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=brevant;UID=postgres;PWD=", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "5", 1);
  setenv("DAEMON", "FUGAZ", 1);
  Outcome r = run(BREVANT_UDEMONIO, "--console");
  EXPECT_EQ(r.code, k_exit_fatal) << r.output;
  std::vector<long> waits;
  const std::string said = "; nuevo intento en ";
  for (size_t at = r.output.find(said); at != std::string::npos; at = r.output.find(said, at + 1))
    waits.push_back(std::atol(r.output.c_str() + at + said.size()));
  ASSERT_GE(waits.size(), 3u) << r.output;
  EXPECT_EQ(waits[0], 1);
  EXPECT_EQ(waits[1], 2);
  long total = 0;
  for (long w : waits) total += w;
  EXPECT_LE(total, 5) << r.output;  // 1, 2, then at most the 2 seconds left, never 4
  unsetenv("BREVANT_CONNECT");
  unsetenv("BREVANT_RECONNECT_SECONDS");
  unsetenv("DAEMON");
}

// A connect that a person must mend is not waited for as a server that is
// down: every program stops at once with its own exit code, naming the
// setting to mend. The driver says 08001 for a server down, a database that
// does not exist and a refused login alike; the server's own SQLSTATE tells.
TEST(ConnectRefused, ASettingToMendStopsEveryProgramAtOnce) {
  const char* pg = std::getenv("BREVANT_TEST_PG");
  if (!pg) BREVANT_NEEDS("BREVANT_TEST_PG is not set: the PostgreSQL test server is missing");
  // The test server's string with some of its attributes replaced.
  auto with = [&](std::vector<std::pair<std::string, std::string>> changes) {
    std::string out, part;
    std::stringstream in(pg);
    while (std::getline(in, part, ';')) {
      const std::string key = part.substr(0, part.find('='));
      for (const auto& [k, v] : changes)
        if (k == key) part = k + "=" + v;
      out += part + ";";
    }
    return out;
  };
  const std::string role = "brevant_pw_" + brevant::testing::unique_suffix();
  brevant::testing::RawConnection admin(pg, "", true);
  ASSERT_TRUE(admin.connected()) << admin.last_error();
  // A member of the group that the test server asks for a password.
  ASSERT_TRUE(admin.exec("CREATE ROLE " + role + " LOGIN PASSWORD 'la-buena' IN ROLE brevant_password_login"))
      << admin.last_error();
  struct Case {
    std::string connect, dsn;
    const char* state;
    const char* setting;
  };
  const Case cases[] = {
      {with({{"Database", "brevant_no_such_db"}}), "", "[3D000]", "revise Database en BREVANT_CONNECT"},
      {with({{"UID", "brevant_no_such_user"}}), "", "[28000]", "revise BREVANT_UID y BREVANT_PWD"},
      {with({{"UID", role}, {"PWD", "la-mala"}}), "", "[28P01]", "revise BREVANT_UID y BREVANT_PWD"},
      {"", "brevant_no_such_dsn", "[IM002]", "revise BREVANT_DSN"},
      // The server the driver reaches answers, wherever the string points it.
      {with({{"Server", "127.0.0.2"}, {"Database", "brevant_no_such_db"}}) + "pqopt={hostaddr=127.0.0.1};", "",
       "[3D000]", "revise Database en BREVANT_CONNECT"},
      {with({{"Server", "127.0.0.3,127.0.0.1"}, {"Database", "brevant_no_such_db"}}), "", "[3D000]",
       "revise Database en BREVANT_CONNECT"},
      {"Driver=PostgreSQL;UID=postgres;PWD=;Database=brevant_no_such_db;pqopt={service=brevant_test_service}", "",
       "[3D000]", "revise Database en BREVANT_CONNECT"},
      // A driver the driver manager can't load: named, with where drivers are registered.
      {with({{"Driver", "PostgreSQL-no-such-driver"}}), "", "[IM003]", "revise Driver en BREVANT_CONNECT y que ese "
       "controlador esté registrado en odbcinst.ini"},
      // A key given twice: the check and the driver could read different ones.
      {with({{"Database", "brevant;Database=otra"}}), "", "da Database más de una vez", "deje una sola"},
  };
  const std::string port = pg + std::string();
  const std::filesystem::path services = scratch("pg_service") += ".conf";
  std::ofstream(services) << "[brevant_test_service]\nhost=127.0.0.1\nport="
                          << port.substr(port.find("Port=") + 5, port.find(';', port.find("Port=")) - port.find("Port=") - 5)
                          << "\n";
  setenv("PGSERVICEFILE", services.c_str(), 1);
  // A wait for the server would be seen: the bound is long.
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  setenv("DAEMON", "FUGAZ", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    if (c.connect.empty()) unsetenv("BREVANT_CONNECT");
    else setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
    setenv("BREVANT_DSN", c.dsn.c_str(), 1);
    for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                        {BREVANT_DB, "sample"}, {BREVANT_REFUND, "FC 1"}}) {
      SCOPED_TRACE(program);
      Outcome r = run(program, args);
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find(c.state), std::string::npos) << r.output;
      EXPECT_NE(r.output.find(c.setting), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("Sin conexión al servidor ("), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("la-mala"), std::string::npos) << r.output;
    }
  }
  // The right password is taken: the database has no tables, nothing else.
  setenv("BREVANT_CONNECT", with({{"UID", role}, {"PWD", "la-buena"}}).c_str(), 1);
  Outcome right = run(BREVANT_DB, "sample");
  EXPECT_EQ(right.code, 1) << right.output;
  EXPECT_NE(right.output.find("run brevant-db create first"), std::string::npos) << right.output;
  EXPECT_TRUE(admin.exec("DROP ROLE " + role)) << admin.last_error();
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "BREVANT_RECONNECT_SECONDS", "DAEMON", "PGSERVICEFILE"})
    unsetenv(v);
  std::filesystem::remove(services);
}

// What the driver manager answers about the connection setting itself is a
// setting to mend, never a server to wait for: every program stops at once
// with 8 naming the setting, and never its password. BREVANT_CONNECT is a
// connection string whatever its length: one without "=" (a path given for
// a string, of 40 characters, which the driver manager would answer as a
// syntax error, or of 24, as a data source not found) is refused as the
// program reads it; a data source name past the driver manager's 32
// bytes (BREVANT_DSN, or DSN in a string) is said with its length, in
// bytes where a letter takes more than one.
TEST(ConnectRefused, WhatTheDriverManagerCantReadEndsWith8AtOnce) {
  const std::string secret = "Caja-7-secreta";
  const std::string long_dsn = "tienda_central_norte_sin_odbc_ini_";  // 34 characters, in no odbc.ini
  std::string wide_dsn;
  for (int i = 0; i < 17; ++i) wide_dsn += "ñ";  // 34 bytes
  struct Case {
    std::string connect, dsn;
    const char* said;
  } cases[] = {
      {"/var/lib/brevant/tienda-central-norte.db", "",
       "La cadena de conexión de BREVANT_CONNECT no puede usarse como está (la parte que sigue a 0 atributos no es "
       "CLAVE=valor (no tiene \"=\"))"},
      {"/srv/brevant/tienda-1.db", "", "La cadena de conexión de BREVANT_CONNECT no puede usarse como está"},
      {"", long_dsn,
       "El nombre del origen de datos tienda_central_norte_sin_odbc_ini_ que da BREVANT_DSN tiene 34 bytes, "
       "más de los 32 bytes que admite el administrador de controladores [IM012]: revise BREVANT_DSN"},
      {"DSN=" + long_dsn + ";PWD={" + secret + "}", "",
       "no puede usar la cadena de conexión de BREVANT_CONNECT como está [IM012] (su DSN tiene 34 bytes, más "
       "de los 32 bytes que admite): revise DSN en BREVANT_CONNECT"},
      // The bound is in bytes: 17 letters of two bytes each are past it.
      {"", wide_dsn,
       "que da BREVANT_DSN tiene 34 bytes (17 caracteres), más de los 32 bytes que admite el administrador de "
       "controladores"},
      {"DSN=" + wide_dsn + ";PWD={" + secret + "}", "",
       "(su DSN tiene 34 bytes (17 caracteres), más de los 32 bytes que admite): revise DSN en BREVANT_CONNECT"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_PWD", secret.c_str(), 1);
  setenv("BREVANT_RECONNECT_SECONDS", "5", 1);  // a wait ends 1, not 8
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect + c.dsn);
    if (c.connect.empty()) unsetenv("BREVANT_CONNECT");
    else setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
    setenv("BREVANT_DSN", c.dsn.c_str(), 1);
    for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                        {BREVANT_DB, "sample"}, {BREVANT_DB, "create"}, {BREVANT_REFUND, "FC 1"}}) {
      SCOPED_TRACE(std::string(program) + " " + args);
      const auto began = std::chrono::steady_clock::now();
      Outcome r = run(program, args);
      EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(4)) << r.output;
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("Sin conexión al servidor"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find(secret), std::string::npos) << r.output;
    }
  }
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "BREVANT_PWD", "BREVANT_RECONNECT_SECONDS", "DAEMON"})
    unsetenv(v);
}

// A connection setting that can only be a mistake ends every program with 8
// before any connection, naming the setting and its value (never the
// password), and creates nothing: not the schema command either, which
// made a file named after the whole string for an empty Database. A
// "file:" URI is read as SQLite reads it, a "%00" ending the path, key or
// value it is in: kept nowhere, or one SQLite would not open as it stands,
// it is such a mistake, never a schema said created and kept nowhere. A new
// file in a folder that is there stays the schema command's to make; by a
// URI asking SQLite to make it (mode=rwc), the schema command's only.
TEST(ConnectRefused, ASettingThatCanOnlyBeAMistakeEndsWith8CreatingNothing) {
  const std::filesystem::path dir = scratch("mistakes");
  std::filesystem::create_directories(dir / "a_folder.db");
  ASSERT_EQ(::mkfifo((dir / "a_fifo.db").c_str(), 0600), 0);
  const std::string secret = "Caja-7-secreta";
  const std::string lite = "Driver=SQLite3;PWD={" + secret + "};Database=";
  const std::string fresh = (dir / "fresh.db").string();
  struct Case {
    std::string connect;
    const char* said;
  };
  std::vector<Case> cases = {
      {lite + ";", "Database está vacío (Database=): no nombra el archivo SQLite"},
      {lite + (dir / "a_folder.db").string(), "a_folder.db es una carpeta, no un archivo de base de datos SQLite"},
      {lite + (dir / "a_fifo.db").string(), "a_fifo.db es una FIFO (tubería con nombre), no un archivo"},
      {lite + fresh + ";Timeout=abc", "Timeout=abc no es un número entero"},
      {lite + fresh + ";Timeout=", "Timeout= no es un número entero"},
      {lite + fresh + ";JournalMode=SIDEWAYS", "JournalMode=SIDEWAYS no es un modo de diario de SQLite"},
      // A database SQLite keeps nowhere: the schema made in it would be gone.
      {lite + ":memory:", "Database=:memory: es una base de datos que SQLite no guarda en ningún archivo"},
      {lite + "file::memory:?cache=shared", "Database=file::memory:?cache=shared es una base de datos que SQLite no"},
      {lite + "file:" + fresh + "?cache=shared&mode=memory", "?cache=shared&mode=memory es una base de datos que"},
      {lite + "file:%3Amemory%3A", "Database=file:%3Amemory%3A es una base de datos que SQLite no guarda"},
      {lite + "file:?mode=rwc", "Database=file:?mode=rwc es una base de datos que SQLite no guarda"},
      // A "%00" ends the path, key or value it is in, as SQLite reads it.
      {lite + "file:%00x", "Database=file:%00x es una base de datos que SQLite no guarda en ningún archivo"},
      {lite + "file::memory:%00junk", "Database=file::memory:%00junk es una base de datos que SQLite no guarda"},
      {lite + "file:x?mode=memory%00", "Database=file:x?mode=memory%00 es una base de datos que SQLite no guarda"},
      {lite + "file:x?mode%00junk=memory", "Database=file:x?mode%00junk=memory es una base de datos que SQLite no"},
      {lite + "file:" + fresh + "?mode=memory%00&cache=private", "?mode=memory%00&cache=private es una base de"},
      // A URI SQLite would not open as it stands.
      {lite + "file://tienda" + fresh, "nombra el equipo tienda, y SQLite solo abre archivos de este equipo"},
      {lite + "file:" + fresh + "?mode=rwx", "pide mode=rwx, que SQLite no tiene"},
      {lite + "file:" + fresh + "?cache=compartida", "pide cache=compartida, que SQLite no tiene"},
      {lite + "file:" + fresh + "?vfs=unix-posix", "pide vfs=unix-posix, que no es uno de los de SQLite"},
  };
  if (const char* pg = std::getenv("BREVANT_TEST_PG")) {
    // The test server's string with the password given and its Database
    // as `database`.
    auto with = [&](const std::string& database) {
      std::string out, part;
      std::stringstream in(pg);
      while (std::getline(in, part, ';')) {
        if (part.rfind("Database=", 0) == 0) part = "Database=" + database;
        if (part.rfind("PWD=", 0) == 0) part = "PWD={" + secret + "}";
        if (!part.empty()) out += part + ";";
      }
      return out;
    };
    const std::string bound = with("brevant") + "pqopt={channel_binding=require}";
    cases.push_back({with(""), "Database está vacío (Database=): el controlador se conectaría"});
    cases.push_back({bound, "pqopt pide channel_binding=require, que solo se da sobre TLS, y SSLMode no se da"});
    cases.push_back({bound + ";SSLMode=disable", "y SSLMode=disable no lo intenta nunca"});
  } else if (brevant::testing::in_ci()) {
    ADD_FAILURE() << "BREVANT_TEST_PG is not set: the PostgreSQL cases are missing";
  }
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  unsetenv("BREVANT_DSN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
    for (const std::vector<std::string>& program :
         {std::vector<std::string>{BREVANT_UDEMONIO, "--console"}, {BREVANT_DB, "create"}, {BREVANT_DB, "sample"},
          {BREVANT_REFUND, "FC", "1"}}) {
      SCOPED_TRACE(program[0] + " " + program[1]);
      Outcome r = run_in(dir, program[0], {program.begin() + 1, program.end()});
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("tiene un ajuste que no puede usarse"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("Sin conexión al servidor"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find(secret), std::string::npos) << r.output;
      // Nothing made: the folder holds what the test put there only.
      std::vector<std::string> there;
      for (const auto& e : std::filesystem::directory_iterator(dir)) there.push_back(e.path().filename().string());
      std::sort(there.begin(), there.end());
      EXPECT_EQ(there, (std::vector<std::string>{"a_fifo.db", "a_folder.db"}));
      EXPECT_TRUE(std::filesystem::is_empty(dir / "a_folder.db"));
    }
  }
  // A new file in a folder that is there: the schema command makes it.
  setenv("BREVANT_CONNECT", (lite + fresh + ";Timeout=2000;JournalMode=wal").c_str(), 1);
  Outcome made = run_in(dir, BREVANT_DB, {"create"});
  EXPECT_EQ(made.code, 0) << made.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(fresh));
  // mode=rwc asks SQLite to make the file: the schema command makes it,
  // every other program, whose driver makes none, refuses it with 8.
  const std::string rwc = (dir / "rwc.db").string();
  setenv("BREVANT_CONNECT", (lite + "file:" + rwc + "?mode=rwc").c_str(), 1);
  Outcome made_rwc = run_in(dir, BREVANT_DB, {"create"});
  EXPECT_EQ(made_rwc.code, 0) << made_rwc.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(rwc));
  for (const std::vector<std::string>& program :
       {std::vector<std::string>{BREVANT_UDEMONIO, "--console"}, {BREVANT_DB, "sample"}, {BREVANT_REFUND, "FC", "1"}}) {
    SCOPED_TRACE(program[0] + " " + program[1]);
    Outcome r = run_in(dir, program[0], {program.begin() + 1, program.end()});
    EXPECT_EQ(r.code, k_exit_connect) << r.output;
    EXPECT_NE(r.output.find("?mode=rwc pide mode=rwc (crear el archivo si falta)"), std::string::npos) << r.output;
  }
  std::filesystem::remove_all(dir);
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
}

// A stranger on the server's address that declines TLS and asks for the
// password, then says it is wrong: under SSLMode=require no program sends it
// the password, and none stops on its word as for a setting to mend.
TEST(ConnectRefused, AStrangerDecliningTlsGetsNoPasswordAndStopsNothing) {
  for (brevant::testing::FakePgServer::Mode mode :
       {brevant::testing::FakePgServer::AsksClearText, brevant::testing::FakePgServer::RefusesAtOnce}) {
    brevant::testing::FakePgServer fake(mode);
    ASSERT_NE(fake.port(), 0);
    setenv("BREVANT_CONNECT",
           ("Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(fake.port()) +
            ";Database=brevant;UID=secu;PWD=la-clave-del-trial;SSLMode=require")
               .c_str(),
           1);
    setenv("BREVANT_RECONNECT_SECONDS", "0", 1);
    setenv("DAEMON", "FUGAZ", 1);
    for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                        {BREVANT_DB, "requeue FC 1"}}) {
      SCOPED_TRACE(program);
      Outcome r = run(program, args);
      EXPECT_NE(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.code, 0) << r.output;
      EXPECT_EQ(r.output.find("revise BREVANT_UID"), std::string::npos) << r.output;
    }
    EXPECT_GT(fake.connections(), 0);
    EXPECT_EQ(fake.received().find("la-clave-del-trial"), std::string::npos);
  }
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_RECONNECT_SECONDS", "DAEMON"}) unsetenv(v);
}

// An SQLite file that is missing, or that the user running the program
// can't open, stops every program at once with the connect's setting code,
// naming the file (and its owner and mode); nothing is waited for.
TEST(SQLitePaths, AMissingOrForeignFileStopsAtOnce) {
  const std::filesystem::path missing = scratch("missing") += ".db";
  setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + missing.string() + ";").c_str(), 1);
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  for (const char* program : {BREVANT_UDEMONIO, BREVANT_DB}) {
    Outcome r = run(program, program == std::string(BREVANT_DB) ? "sample" : "--console");
    EXPECT_EQ(r.code, k_exit_connect) << r.output;
    EXPECT_NE(r.output.find("No existe el archivo SQLite " + missing.string()), std::string::npos) << r.output;
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  if (::geteuid() != 0) {
    if (brevant::testing::in_ci()) ADD_FAILURE() << "another user's program needs root (CI runs the tests as root)";
    for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
    return;
  }
  // Root's file, 0600, in a folder of nobody's, opened by a program of the
  // user nobody.
  NobodysFolder nobodys;
  ASSERT_TRUE(nobodys.made());
  const std::filesystem::path foreign = nobodys.data() / missing.filename();
  setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + foreign.string() + ";").c_str(), 1);
  std::ofstream(foreign).put('\0');
  ASSERT_EQ(::chmod(foreign.c_str(), 0600), 0);
  Outcome r = run_as_nobody(nobodys, BREVANT_UDEMONIO, {"--console"});
  EXPECT_EQ(r.code, k_exit_connect) << r.output;
  EXPECT_NE(r.output.find("no puede abrir para leer y escribir el archivo SQLite " + foreign.string() +
                          " (dueño uid 0, modo 0600; este programa corre como uid 65534)"),
            std::string::npos)
      << r.output;
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
}

// An SQLite file, its -wal or -shm, or its folder that the service user
// can't write stops every program before its first write with the
// connect's setting code, naming the file or folder, its owner and mode and
// the user the program runs as (never "no tables", never the driver's
// "readonly database"); a -wal and -shm an earlier run left at another mode
// take the file's again, and the files a run makes beside the database are
// the file's owner's with its mode. Only a file that opened for writing is
// said to have no tables.
TEST(SQLitePaths, AFileOrFolderTheUserCantWriteIsNamedBeforeAnyWrite) {
  if (::geteuid() != 0) {
    if (brevant::testing::in_ci()) ADD_FAILURE() << "another user's program needs root (CI runs the tests as root)";
    return;
  }
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  std::string schema = db.connect_string().substr(db.connect_string().find("Database=") + 9);
  schema = schema.substr(0, schema.find(';'));
  NobodysFolder nobodys;
  ASSERT_TRUE(nobodys.made());
  constexpr uid_t k_nobody = 65534;
  struct Beside {
    const char* ext;
    uid_t owner;
    mode_t mode;
  };
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t file_owner;
    mode_t file_mode;
    std::vector<Beside> beside;  // planted before the run
    bool tables;
    int code;
    std::string said;  // after the file's or folder's path
  } cases[] = {
      {"a folder of mode 0550", 0550, k_nobody, 0600, {}, true, k_exit_connect,
       " (dueño uid 65534, modo 0550; este programa corre como uid 65534) del archivo SQLite que nombra BREVANT_CONNECT "
       "(SQLite escribe allí, junto al archivo, su diario y su WAL)"},
      {"a file of mode 0400", 0750, k_nobody, 0400, {}, true, k_exit_connect,
       " (dueño uid 65534, modo 0400; este programa corre como uid 65534) es de este usuario pero no tiene permiso de "
       "escritura: dé permiso de escritura (chmod u+w)"},
      {"a file of another owner", 0750, 0, 0644, {}, true, k_exit_connect,
       " (dueño uid 0, modo 0644; este programa corre como uid 65534): el archivo debe ser del usuario del servicio "
       "(chown)"},
      {"a -wal of root's", 0750, k_nobody, 0600, {{"-wal", 0, 0600}}, true, k_exit_connect,
       "-wal (dueño uid 0, modo 0600; este programa corre como uid 65534): el archivo debe ser del usuario del servicio "
       "(chown)"},
      {"a -wal and -shm left at 0400, the file 0600 since", 0750, k_nobody, 0600,
       {{"-wal", k_nobody, 0400}, {"-shm", k_nobody, 0400}}, true, 0, ""},
      {"a writable file without tables", 0750, k_nobody, 0600, {}, false, k_exit_no_tables,
       "no tiene las tablas del sistema (KVENTA"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_WORKSTATION", "DEMONIO", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path folder = nobodys.data() / ("shop" + std::to_string(++n));
    const std::filesystem::path file = folder / "shop.db";
    std::filesystem::create_directory(folder);
    if (c.tables) std::filesystem::copy_file(schema, file);
    else std::ofstream(file).flush();
    ASSERT_EQ(::chown(folder.c_str(), k_nobody, k_nobody), 0);
    ASSERT_EQ(::chown(file.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.file_mode), 0);
    for (const Beside& b : c.beside) {
      const std::string aux = file.string() + b.ext;
      std::ofstream(aux).flush();
      ASSERT_EQ(::chown(aux.c_str(), b.owner, b.owner), 0);
      ASSERT_EQ(::chmod(aux.c_str(), b.mode), 0);
    }
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + file.string() + ";").c_str(), 1);
    const std::string named = (c.folder_mode == 0550 ? folder : file).string();
    struct Program {
      const char* path;
      std::vector<std::string> args;
    };
    std::vector<Program> programs = {{BREVANT_UDEMONIO, {"--console"}}};
    if (c.code == k_exit_connect) programs.insert(programs.end(), {{BREVANT_DB, {"sample"}}, {BREVANT_REFUND, {"FC", "1"}}});
    for (const Program& p : programs) {
      SCOPED_TRACE(p.path);
      Outcome r = run_as_nobody(nobodys, p.path, p.args, true);
      EXPECT_EQ(r.code, c.code) << r.output;
      if (!c.said.empty()) {
        EXPECT_NE(r.output.find(c.code == k_exit_connect ? named + c.said : c.said), std::string::npos) << r.output;
      }
      EXPECT_EQ(r.output.find("readonly database"), std::string::npos) << r.output;
      EXPECT_EQ(c.code == k_exit_no_tables, r.output.find("no tiene las tablas") != std::string::npos) << r.output;
    }
    // A refused run made nothing beside the database; whatever a run that
    // went ahead left there is the file's owner's, with its mode.
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    for (const char* ext : {"-wal", "-shm"}) {
      SCOPED_TRACE(ext);
      const bool planted = std::any_of(c.beside.begin(), c.beside.end(),
                                       [&](const Beside& b) { return std::string(b.ext) == ext; });
      struct stat st {};
      const bool there = ::stat((file.string() + ext).c_str(), &st) == 0;
      if (c.code == k_exit_connect) {
        EXPECT_EQ(there, planted);
      } else if (there) {
        EXPECT_EQ(st.st_uid, c.file_owner);
        EXPECT_EQ(st.st_mode & 07777, c.file_mode);
      }
    }
  }
  // A run as root beside a run as the service user: the -wal and -shm root's
  // connection makes are the file owner's, with its mode, and the service
  // user's daemon runs beside that connection.
  const std::filesystem::path folder = nobodys.data() / "shared";
  const std::filesystem::path file = folder / "shop.db";
  std::filesystem::create_directory(folder);
  std::filesystem::copy_file(schema, file);
  for (const auto& f : {folder, file}) ASSERT_EQ(::chown(f.c_str(), k_nobody, k_nobody), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  {
    brevant::testing::RawConnection root(("Driver=SQLite3;Database=" + file.string() + ";"), "", true);
    EXPECT_EQ(root.query("SELECT COUNT(*) FROM LOGIN"), "0");
    setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + file.string() + ";").c_str(), 1);
    Outcome r = run_as_nobody(nobodys, BREVANT_UDEMONIO, {"--console"}, true);
    EXPECT_EQ(r.code, 0) << r.output;
    for (const char* ext : {"-wal", "-shm"}) {
      SCOPED_TRACE(ext);
      struct stat st {};
      ASSERT_EQ(::stat((file.string() + ext).c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, k_nobody);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
  }
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_WORKSTATION", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
}

// An SQLite database others could replace is not opened: one in a folder
// others can write without the sticky bit, or anywhere below such a folder,
// or a file others can write, stops every program with the code of a file
// it must trust that is not safe, in the settings file's words, naming the
// folder or file and the chmod that mends it. A shared folder with the
// sticky bit (as /tmp) holds it safely, and so does a folder of a group that
// shares the database.
TEST(SQLitePaths, ADatabaseOthersCouldReplaceIsNotOpened) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  std::string schema = db.connect_string().substr(db.connect_string().find("Database=") + 9);
  schema = schema.substr(0, schema.find(';'));
  const std::filesystem::path top = scratch("replaceable");
  const std::string uid = std::to_string(::geteuid());
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, mode_t>> folders;  // below top, outermost first; the last holds the file
    mode_t file_mode;
    int code;
    std::string said;  // "{top}" stands for the top folder
    bool fresh = false;  // no file there: the schema command is to make it
  } cases[] = {
      {"a folder of mode 0777", {{"abierta", 0777}}, 0600, k_exit_unsafe_file,
       "la carpeta {top}/abierta hacia el archivo de la base de datos {top}/abierta/shop.db (modo 0777, dueño uid " +
           uid + ") puede ser escrita por otros, que podrían poner otro archivo en su lugar: chmod o-w {top}/abierta"},
      {"below a folder of mode 0777", {{"arriba", 0777}, {"arriba/abajo", 0755}}, 0600, k_exit_unsafe_file,
       "la carpeta {top}/arriba hacia el archivo de la base de datos {top}/arriba/abajo/shop.db (modo 0777, dueño "
       "uid " + uid + ") puede ser escrita por otros, que podrían poner otro archivo en su lugar: chmod o-w "
       "{top}/arriba"},
      {"a file others can write", {{"propia", 0755}}, 0666, k_exit_unsafe_file,
       "el archivo de la base de datos {top}/propia/shop.db (modo 0666, dueño uid " + uid +
           ") puede ser escrito por otros: chmod o-w {top}/propia/shop.db"},
      {"a shared folder with the sticky bit", {{"compartida", 01777}}, 0600, 0, ""},
      {"a folder its group can write", {{"del-grupo", 0770}}, 0660, 0, ""},
      {"a new database in a folder of mode 0777", {{"nueva-abierta", 0777}}, 0600, k_exit_unsafe_file,
       "la carpeta {top}/nueva-abierta hacia el archivo de la base de datos {top}/nueva-abierta/shop.db (modo 0777, "
       "dueño uid " + uid + ") puede ser escrita por otros, que podrían poner otro archivo en su lugar: chmod o-w "
       "{top}/nueva-abierta",
       true},
      {"a new database in a shared folder with the sticky bit", {{"nueva-compartida", 01777}}, 0600, 0, "", true},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_WORKSTATION", "DEMONIO", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::path folder;
    for (const auto& [name, mode] : c.folders) {
      folder = top / name;
      std::filesystem::create_directories(folder);
      ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
    }
    const std::filesystem::path file = folder / "shop.db";
    if (!c.fresh) {
      std::filesystem::copy_file(schema, file);
      ASSERT_EQ(::chmod(file.c_str(), c.file_mode), 0);
    }
    setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + file.string() + ";").c_str(), 1);
    std::string said = c.said;
    for (size_t at; (at = said.find("{top}")) != std::string::npos;) said.replace(at, 5, top.string());
    if (c.fresh) {
      // Made where no one else can replace it, or not made at all.
      Outcome r = run(BREVANT_DB, "create", true);
      EXPECT_EQ(r.code, c.code) << r.output;
      if (!said.empty()) {
        EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
      }
      EXPECT_EQ(std::filesystem::exists(file), c.code == 0);
      continue;
    }
    for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                        {BREVANT_DB, "sample"}, {BREVANT_REFUND, "FC 1"}}) {
      if (c.code == 0 && program != std::string(BREVANT_UDEMONIO)) continue;
      SCOPED_TRACE(program);
      Outcome r = run(program, args, true);
      EXPECT_EQ(r.code, c.code) << r.output;
      if (!said.empty()) {
        EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
      }
    }
  }
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_WORKSTATION", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(top);
}

// The daemon's hold on an SQLite database is a lock on the database file
// itself: every name of the file meets it (a daemon on a hard link of the
// shop's file is refused as one on its own name is), and nothing is made
// beside the database for it, so a release run as root leaves nothing of
// root's there. The schema command makes no database through a link.
TEST(SQLitePaths, TheDaemonsHoldIsTheFilesUnderEveryNameAndNoLinkMakesADatabase) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const std::string cs = db.connect_string();
  std::string file = cs.substr(cs.find("Database=") + 9);
  file = file.substr(0, file.find(';'));
  const std::filesystem::path target = scratch("planted");
  const std::filesystem::path other = scratch("other-name") += ".db";
  std::filesystem::create_hard_link(file, other);
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_WORKSTATION", "DEMONIO", 1);
  // Beside a daemon registered through either name, a daemon on the other
  // is refused.
  struct Case {
    std::string held, started;
  } cases[] = {{other.string(), file}, {file, other.string()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    const int held = ::open(c.held.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + c.started + ";").c_str(), 1);
    const bool beside_before = std::filesystem::exists(c.started + "-wal");
    Outcome refused = run(BREVANT_UDEMONIO, "--console", true);
    EXPECT_EQ(refused.code, k_exit_refused) << refused.output;
    // A refused start leaves nothing beside the name it was given.
    for (const char* ext : {"-wal", "-shm"})
      EXPECT_EQ(std::filesystem::exists(c.started + ext), beside_before) << c.started << ext;
    ::flock(held, LOCK_UN);  // never closed: this process's SQLite connection holds locks on the file
  }
  setenv("BREVANT_CONNECT", cs.c_str(), 1);
  Outcome runs = run(BREVANT_UDEMONIO, "--console", true);
  EXPECT_EQ(runs.code, 0) << runs.output;
  // The shop's files are the service user's (nobody here); the release run
  // as root, with no daemon, makes nothing of root's beside them.
  if (::geteuid() == 0) {
    std::filesystem::remove(other);
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    const std::string name = std::filesystem::path(file).filename().string();
    auto beside = [&] {
      std::vector<std::filesystem::path> out;
      for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().filename().string().rfind(name, 0) == 0) out.push_back(e.path());
      return out;
    };
    for (const auto& f : beside()) ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0);
    db.exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA7', 666)");
    Outcome release = run(BREVANT_DB, "release CAJA7");
    EXPECT_EQ(release.code, 0) << release.output;
    for (const auto& f : beside()) {
      SCOPED_TRACE(f.string());
      struct stat st {};
      ASSERT_EQ(::lstat(f.c_str(), &st), 0);
      EXPECT_EQ(st.st_uid, 65534u);
    }
    EXPECT_FALSE(std::filesystem::exists(file + ".daemon-lock"));
  } else if (brevant::testing::in_ci()) {
    ADD_FAILURE() << "a release run as root needs root (CI runs the tests as root)";
  }

  const std::filesystem::path linked = scratch("linked") += ".db";
  std::filesystem::create_symlink(target, linked);
  setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + linked.string() + ";").c_str(), 1);
  Outcome create = run(BREVANT_DB, "create");
  EXPECT_EQ(create.code, k_exit_unsafe_file) << create.output;
  EXPECT_NE(create.output.find("is a symbolic link"), std::string::npos) << create.output;
  EXPECT_FALSE(std::filesystem::exists(target));
  std::filesystem::remove(linked);
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_WORKSTATION"}) unsetenv(v);
}

// A "file:" URI is the file it names: spelt by its path or as a URI, a
// database meets the same checks and ends every program with the same
// code. A database in a folder others can write is not opened (9), nor made
// there; the schema command makes nothing through a symbolic link (9); a
// file made by its URI is the one the next program finds by its path.
TEST(SQLitePaths, AFileUriMeetsTheChecksOfTheFileItNames) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  std::string schema = db.connect_string().substr(db.connect_string().find("Database=") + 9);
  schema = schema.substr(0, schema.find(';'));
  const std::filesystem::path top = scratch("uri_checks");
  struct Case {
    const char* what;
    const char* folder;
    mode_t folder_mode;
    const char* there;  // "copy": the schema's file; "link": a link to a file not there; "": nothing
    std::vector<std::string> programs;
    int code;
    const char* said;
  } cases[] = {
      {"a folder of mode 0777", "abierta", 0777, "copy", {"udemonio", "sample", "refund"}, k_exit_unsafe_file,
       "puede ser escrita por otros, que podrían poner otro archivo en su lugar: chmod o-w"},
      {"a new database in a folder of mode 0777", "nueva-abierta", 0777, "", {"create"}, k_exit_unsafe_file,
       "puede ser escrita por otros, que podrían poner otro archivo en su lugar: chmod o-w"},
      {"a symbolic link", "enlace", 0755, "link", {"create"}, k_exit_unsafe_file, "is a symbolic link"},
      {"a new database", "nueva", 0755, "", {"create", "sample"}, 0, ""},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_WORKSTATION", "DEMONIO", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  const std::pair<const char*, std::string (*)(const std::string&)> spellings[] = {
      {"path", [](const std::string& p) { return p; }},
      {"file:", [](const std::string& p) { return "file:" + p; }},
      {"file://localhost, escaped", file_uri}};
  for (const auto& [spelling, spelled] : spellings) {
    SCOPED_TRACE(spelling);
    std::filesystem::remove_all(top);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const std::filesystem::path folder = top / c.folder;
      std::filesystem::create_directories(folder);
      ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
      const std::filesystem::path file = folder / "shop.db", target = folder / "destino.db";
      if (std::string(c.there) == "copy") std::filesystem::copy_file(schema, file);
      if (std::string(c.there) == "link") std::filesystem::create_symlink(target, file);
      setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + spelled(file.string()) + ";").c_str(), 1);
      for (const std::string& program : c.programs) {
        SCOPED_TRACE(program);
        Outcome r = program == "udemonio" ? run(BREVANT_UDEMONIO, "--console", true)
                    : program == "refund" ? run(BREVANT_REFUND, "FC 1", true)
                                          : run(BREVANT_DB, program, true);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
        if (program == "sample" && c.code == 0) {
          EXPECT_NE(r.output.find("sample loaded"), std::string::npos) << r.output;
        }
      }
      EXPECT_EQ(std::filesystem::exists(file), std::string(c.there) == "copy" || c.code == 0);
      EXPECT_FALSE(std::filesystem::exists(target));
      ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    }
  }
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_WORKSTATION", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(top);
}

// The SQLite file that the schema command makes, and the WAL that any
// program then opens beside it, are the user's own (0600), whatever the
// umask of the program; with BREVANT_DB_GROUP they are the group's to read
// (0640). A name that is no group stops the command before anything.
TEST(SQLitePaths, TheSchemaCommandMakesAFileNobodyElseReads) {
  struct group* own = ::getgrgid(::getegid());
  ASSERT_NE(own, nullptr);
  struct Case {
    std::string group;  // BREVANT_DB_GROUP
    mode_t mode;
  };
  const Case cases[] = {{"", 0600}, {own->gr_name, 0640}};
  const mode_t umask_before = ::umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    const std::filesystem::path db = scratch("modes") += ".db";
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + ext);
    setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + db.string() + ";").c_str(), 1);
    setenv("BREVANT_DB_GROUP", c.group.c_str(), 1);
    Outcome create = run(BREVANT_DB, "create");
    ASSERT_EQ(create.code, 0) << create.output;
    struct stat st {};
    ASSERT_EQ(::stat(db.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
    if (!c.group.empty()) {
      EXPECT_EQ(st.st_gid, own->gr_gid);
    }
    // A write of this process (umask 022) makes the WAL with the file's mode.
    qvconnected = false;
    qv_csc01();
    static const StatementDef write = {"TMODE1", "UPDATE LOGIN SET WkstUsua = 0 WHERE WkstUsua = 1", {}, {}};
    Statement w(write, "TEST");
    EXPECT_EQ(w.execute(), 0);
    ASSERT_EQ(::stat((db.string() + "-wal").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode);
    w.closable();
    qv_commit();
    qv_csend();
    for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + ext);
  }
  ::umask(umask_before);
  setenv("BREVANT_DB_GROUP", "no-such-group-brevant", 1);
  Outcome refused = run(BREVANT_DB, "create");
  EXPECT_EQ(refused.code, 2) << refused.output;
  EXPECT_NE(refused.output.find("BREVANT_DB_GROUP"), std::string::npos) << refused.output;
  // A group the user running the command is not in: nobody can't give a
  // file to root's group.
  if (::geteuid() == 0) {
    setenv("BREVANT_DB_GROUP", "root", 1);
    NobodysFolder nobodys;
    ASSERT_TRUE(nobodys.made());
    Outcome foreign = run_as_nobody(nobodys, BREVANT_DB, {"create"});
    EXPECT_EQ(foreign.code, 2) << foreign.output;
    EXPECT_NE(foreign.output.find("BREVANT_DB_GROUP names the group root, which the user running the command (uid "
                                  "65534) is not in"),
              std::string::npos)
        << foreign.output;
  }
  unsetenv("BREVANT_DB_GROUP");
  unsetenv("BREVANT_CONNECT");
}

}  // namespace

// Every program reads a failed connection as the daemon does: a server that
// can't be reached (down, or declining the TLS the string asks) ends the
// others with 5 and the driver's words on one line, never "Invalid
// connection handle"; a setting to mend ends them with 8, naming it.
TEST(ConnectRefused, EveryProgramReadsAFailedConnectionAsTheDaemonDoes) {
  brevant::testing::FakePgServer stranger(brevant::testing::FakePgServer::AsksClearText);
  ASSERT_NE(stranger.port(), 0);
  const std::filesystem::path ini = scratch("odbc") += ".ini";
  std::ofstream(ini) << "[brevant_badpg]\nDriver=PostgreSQL-no-such-driver\nServername=127.0.0.1\nPort=1\n";
  const std::string before = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  setenv("ODBCINI", ini.c_str(), 1);
  const std::filesystem::path no_folder = scratch("no_folder");
  std::filesystem::remove_all(no_folder);
  struct Case {
    std::string connect, dsn;
    int code;
    const char* said;
  };
  const Case cases[] = {
      {"Driver=PostgreSQL;Server=127.0.0.1;Port=1;Database=brevant;UID=postgres;PWD=", "", k_exit_server,
       "Sin conexión al servidor ("},
      {"Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(stranger.port()) +
           ";Database=brevant;UID=secu;PWD=DeclinedSecret1;SSLMode=require",
       "", k_exit_server, "Sin conexión al servidor ("},
      {"", "brevant_badpg", k_exit_connect, "Driver"},
      {"Driver=SQLite3;Database=" + (no_folder / "shop.db").string(), "", k_exit_connect, no_folder.c_str()},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "0", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect + c.dsn);
    if (c.connect.empty()) unsetenv("BREVANT_CONNECT");
    else setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
    setenv("BREVANT_DSN", c.dsn.empty() ? "qor" : c.dsn.c_str(), 1);
    const bool sqlite = c.connect.rfind("Driver=SQLite3", 0) == 0;
    const std::pair<const char*, const char*> programs[] = {
        {BREVANT_DB, "create"}, {BREVANT_DB, "sample"},    {BREVANT_DB, "requeue FC 1"},
        {BREVANT_DB, "release DEMONIO"}, {BREVANT_REFUND, "FC 1"}};
    for (const auto& [program, args] : programs) {
      // An SQLite folder that is missing is the schema command's to say.
      if (sqlite && std::string(args) != "create") continue;
      SCOPED_TRACE(std::string(program) + " " + args);
      Outcome r = run(program, args);
      EXPECT_EQ(r.code, c.code) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("Invalid connection handle"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("??"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("; ?"), std::string::npos) << r.output;  // a tab of the driver's words is a blank
      EXPECT_EQ(r.output.find("DeclinedSecret1"), std::string::npos) << r.output;
      if (c.dsn == "brevant_badpg") {
        EXPECT_NE(r.output.find("odbcinst.ini"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("No existe el origen de datos"), std::string::npos) << r.output;
      }
    }
  }
  EXPECT_EQ(stranger.received().find("DeclinedSecret1"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(no_folder));
  std::filesystem::remove(ini);
  if (before.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before.c_str(), 1);
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "BREVANT_RECONNECT_SECONDS", "DAEMON"}) unsetenv(v);
}

// A whole connection string in BREVANT_DSN, and a password inside pqopt,
// are masked in every line a program writes; a settings file that holds
// such a BREVANT_DSN is a secret's, refused when others can read it.
TEST(ConnectRefused, PasswordsInAnyStringAreMasked) {
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"BREVANT_DSN", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;UID=u;PWD=DsnSecret2"},
      {"BREVANT_DSN", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;UID=u;pqopt={keepalives=1 password=PqSecret3}"},
      {"BREVANT_CONNECT", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;UID=u;pqopt={password=PqSecret3}"},
      // A misspelt password key in pqopt, a part after a password without
      // braces, a driver's log asked for: each refused, no piece shown.
      {"BREVANT_CONNECT", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;UID=u;pqopt={passwd=PqSecret3}"},
      {"BREVANT_DSN", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;UID=u;pqopt={keepalives=1 pass=PqSecret3}"},
      {"BREVANT_CONNECT", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;UID=u;PWD=x;PqSecret3=y"},
      {"BREVANT_CONNECT", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;UID=u;Pasword=x;PqSecret3=y"},
      {"BREVANT_CONNECT", "Driver=PostgreSQL;Server=127.0.0.1;Port=1;UID=u;PWD=PqSecret3;CommLog=1"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "0", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unsetenv("BREVANT_CONNECT");
    setenv(c.name, c.value, 1);
    for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                        {BREVANT_DB, "sample"}, {BREVANT_REFUND, "FC 1"}}) {
      Outcome r = run(program, args);
      EXPECT_NE(r.code, 0) << r.output;
      EXPECT_EQ(r.output.find("DsnSecret2"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("PqSecret3"), std::string::npos) << r.output;
    }
  }
  unsetenv("BREVANT_CONNECT");
  unsetenv("BREVANT_DSN");
  // In a settings file others can read: refused as a secret's file.
  const std::filesystem::path file = scratch("dsn_settings") += ".conf";
  std::ofstream(file) << "BREVANT_DSN = Driver=PostgreSQL;Server=127.0.0.1;Port=1;PWD=DsnSecret2\n";
  std::filesystem::permissions(file, std::filesystem::perms(0644));
  setenv("BREVANT_SETTINGS", file.c_str(), 1);
  Outcome r = run(BREVANT_DB, "sample");
  EXPECT_EQ(r.code, 9) << r.output;
  EXPECT_NE(r.output.find("guarda un secreto"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("DsnSecret2"), std::string::npos) << r.output;
  // A secret's line wrapped onto the next one: that line is named by its
  // number, never shown.
  std::ofstream(file) << "BREVANT_PWD =\nPqSecret3;{x}=y\n";
  std::filesystem::permissions(file, std::filesystem::perms(0600));
  r = run(BREVANT_DB, "sample");
  EXPECT_EQ(r.output.find("PqSecret3"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(", línea 2, justo después de la línea de un secreto"), std::string::npos) << r.output;
  std::filesystem::remove(file);
  for (const char* v : {"BREVANT_SETTINGS", "BREVANT_RECONNECT_SECONDS", "DAEMON"}) unsetenv(v);
}

// Every connect refused for a setting, whichever setting holds the
// connection (BREVANT_CONNECT, a whole string in BREVANT_DSN, a data source
// of odbc.ini with BREVANT_PWD): every program ends at once with 8 naming
// what to mend, and the password given is in no line it writes, whole or in
// pieces.
TEST(ConnectRefused, EveryRefusalFromEverySettingEndsWith8AndShowsNoPassword) {
  const char* pg = std::getenv("BREVANT_TEST_PG");
  if (!pg) BREVANT_NEEDS("BREVANT_TEST_PG is not set: the PostgreSQL test server is missing");
  const std::string port = odbc_attribute(pg, "Port");
  const std::string role = "brevant_pw_" + brevant::testing::unique_suffix();
  brevant::testing::RawConnection admin(pg, "", true);
  ASSERT_TRUE(admin.connected()) << admin.last_error();
  ASSERT_TRUE(admin.exec("CREATE ROLE " + role + " LOGIN PASSWORD 'la-buena' IN ROLE brevant_password_login"))
      << admin.last_error();
  const std::string secret = "Caja#7;{x}=y";
  // A client certificate libpq can't read, whoever runs the test: a folder.
  const std::filesystem::path cert = scratch("client") += ".crt";
  std::filesystem::create_directories(cert);
  const std::string server = "Server=127.0.0.1;Port=" + port + ";Database=brevant;UID=" + role;
  const std::string ini_server = "Driver=PostgreSQL\nServername=127.0.0.1\nPort=" + port +
                                 "\nDatabase=brevant\nUsername=" + role + "\n";
  struct Case {
    const char* refusal;
    std::string string;  // BREVANT_CONNECT, and BREVANT_DSN
    std::string ini;     // the data source's lines, the password in BREVANT_PWD
    bool password;       // BREVANT_PWD for the data source
    const char* said;    // in the string's refusal
    const char* said_ini;
  };
  const std::string pwd = ";PWD=" + odbc_quoted(secret);
  const Case cases[] = {
      // Through a data source the advice names only what the programs take:
      // the user as Username there, the password never (odbc.ini is for all).
      {"wrong password", "Driver=PostgreSQL;" + server + pwd, ini_server, true, "[28P01]",
       "[28P01]: revise BREVANT_UID y BREVANT_PWD (o Username en el origen de datos brevant_refused_0 (BREVANT_DSN) "
       "en odbc.ini para el usuario)"},
      {"TLS refused",
       "Driver=PostgreSQL;" + server + ";SSLMode=verify-full;pqopt={sslrootcert=/nonexistent/root.crt}" + pwd,
       ini_server + "SSLmode=verify-full\npqopt=sslrootcert=/nonexistent/root.crt\n", true, "conexión cifrada (TLS)",
       "conexión cifrada (TLS)"},
      {"unreadable string", "Driver=PostgreSQL;" + server + ";PWD=x;Zq9;y", ini_server + "PWD=x;Zq9;y\n", false,
       "no puede usarse como está", "llámela Password"},
      {"missing SQLite file", "Driver=SQLite3;Database=/nonexistent/x.db" + pwd,
       "Driver=SQLite3\nDatabase=/nonexistent/x.db\n", true, "No existe el archivo SQLite /nonexistent/x.db",
       "No existe el archivo SQLite /nonexistent/x.db"},
      {"missing password", "Driver=PostgreSQL;" + server, ini_server, false, "pide una contraseña",
       "pide una contraseña y la conexión no da ninguna: dé BREVANT_PWD; origen de datos brevant_refused_4"},
      {"unreadable client certificate",
       "Driver=PostgreSQL;" + server + ";SSLMode=require;pqopt={sslcert=" + libpq_quoted(cert.string()) + "}" + pwd,
       ini_server + "SSLmode=require\npqopt=sslcert=" + libpq_quoted(cert.string()) + "\n", true, "(sslcert) es una carpeta",
       "(sslcert) es una carpeta"},
      {"mistyped key", "Driver=PostgreSQL;" + server + ";Databse=brevant_restored" + pwd,
       ini_server + "Databse=brevant_restored\n", true, "Databse: ¿Database?", "Databse: ¿Database?"},
  };
  std::string sources;
  for (size_t i = 0; i < std::size(cases); ++i)
    sources += "[brevant_refused_" + std::to_string(i) + "]\n" + cases[i].ini;
  const std::filesystem::path ini = scratch("odbc") += ".ini";
  std::ofstream(ini) << sources;
  const std::string before = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  setenv("ODBCINI", ini.c_str(), 1);
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.refusal);
    for (const char* setting : {"BREVANT_CONNECT", "BREVANT_DSN", "odbc.ini"}) {
      SCOPED_TRACE(setting);
      unsetenv("BREVANT_CONNECT");
      unsetenv("BREVANT_PWD");
      const bool ini_source = std::string(setting) == "odbc.ini";
      if (ini_source) {
        setenv("BREVANT_DSN", ("brevant_refused_" + std::to_string(i)).c_str(), 1);
        if (c.password) setenv("BREVANT_PWD", secret.c_str(), 1);
      } else {
        setenv("BREVANT_DSN", "qor", 1);
        setenv(setting, c.string.c_str(), 1);
      }
      for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                          {BREVANT_DB, "requeue FC 1"}}) {
        SCOPED_TRACE(program);
        Outcome r = run(program, args);
        EXPECT_EQ(r.code, k_exit_connect) << r.output;
        EXPECT_NE(r.output.find(ini_source ? c.said_ini : c.said), std::string::npos) << r.output;
        if (ini_source) {
          // No key a data source can't hold is advised for odbc.ini.
          EXPECT_EQ(r.output.find("PWD en el origen de datos"), std::string::npos) << r.output;
          EXPECT_EQ(r.output.find("UID en el origen de datos"), std::string::npos) << r.output;
        }
        EXPECT_EQ(r.output.find("Sin conexión al servidor"), std::string::npos) << r.output;
        for (const char* piece : {"Caja#7", "{x}", "Zq9", "brevant_restored"})
          EXPECT_EQ(r.output.find(piece), std::string::npos) << piece << ": " << r.output;
        EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;  // none of libpq's own
      }
    }
  }
  EXPECT_TRUE(admin.exec("DROP ROLE " + role)) << admin.last_error();
  std::filesystem::remove(ini);
  std::filesystem::remove_all(cert);
  if (before.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before.c_str(), 1);
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "BREVANT_PWD", "BREVANT_RECONNECT_SECONDS", "DAEMON"})
    unsetenv(v);
}

namespace {

// A PostgreSQL server of the test's own that takes logins over TLS only
// (pg_hba hostssl, trusted; with `passwords`, the role brevant_tls_pw
// gives one, SCRAM-SHA-256: "la-buena"), with a certificate of its own, and
// a root certificate that did not sign it. Empty port when it could not
// start.
class TlsOnlyServer {
 public:
  explicit TlsOnlyServer(bool passwords = false) {
    const char* bin = std::getenv("PG_BIN");
    if (!bin) return;
    char templ[] = "/tmp/brevant-tls.XXXXXX";
    if (!::mkdtemp(templ)) return;
    dir_ = templ;
    bin_ = bin;
    // The tools run as postgres from /, a folder that user may enter (the
    // checkout's may be closed to it).
    const std::string as_pg = as_postgres();
    const std::string d = "'" + dir_ + "'";
    std::string script = (::geteuid() == 0 ? "chown postgres " + d + " && " : std::string()) + as_pg + "'" + bin +
                         "/initdb' -D " + d + "/db -U postgres --auth=trust -E UTF8 --locale=C >/dev/null 2>&1 && " +
                         "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=brevant-test -keyout " + d +
                         "/db/server.key -out " + d + "/db/server.crt >/dev/null 2>&1 && " +
                         "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=brevant-other -keyout " + d +
                         "/other.key -out " + d + "/other.crt >/dev/null 2>&1 && chmod 600 " + d + "/db/server.key" +
                         (::geteuid() == 0 ? " && chown postgres " + d + "/db/server.key " + d + "/db/server.crt" : "") +
                         " && chmod 644 " + d + "/other.crt && printf 'local all all trust\\n" +
                         (passwords ? "hostssl all brevant_tls_pw 127.0.0.1/32 scram-sha-256\\n" : "") +
                         "hostssl all all 127.0.0.1/32 trust\\n' >" + d + "/db/pg_hba.conf";
    if (std::system(script.c_str()) != 0) return;
    for (int attempt = 0; attempt < 8 && port_ == 0; ++attempt) {
      const int port = brevant::testing::test_server_port();
      if (port == 0) break;
      const std::string start = as_pg + "'" + bin + "/pg_ctl' -D " + d + "/db -l " + d + "/server.log -w -t 60 -o " +
                                "\"-p " + std::to_string(port) + " -k " + dir_ +
                                " -c listen_addresses=127.0.0.1 -c ssl=on -c fsync=off\" start >/dev/null 2>&1";
      if (std::system(start.c_str()) == 0) port_ = port;
    }
    if (port_ && passwords &&
        std::system((as_pg + "'" + bin_ + "/psql' -q -h " + d + " -p " + std::to_string(port_) +
                     " -U postgres -c \"CREATE ROLE brevant_tls_pw LOGIN PASSWORD 'la-buena'\" postgres >/dev/null 2>&1")
                        .c_str()) != 0)
      port_ = 0;
  }
  // Stopped whether its start was seen to succeed or not (a start that
  // timed out may still come up).
  ~TlsOnlyServer() {
    if (dir_.empty()) return;
    std::system((as_postgres() + "'" + bin_ + "/pg_ctl' -D '" + dir_ + "/db' -m immediate stop >/dev/null 2>&1").c_str());
    std::filesystem::remove_all(dir_);
  }
  int port() const { return port_; }
  std::string other_root() const { return dir_ + "/other.crt"; }

 private:
  static std::string as_postgres() { return ::geteuid() == 0 ? "cd / && runuser -u postgres -- " : ""; }
  std::string dir_, bin_;
  int port_ = 0;
};

}  // namespace

// Under SSLMode=prefer (and allow) what the server said over TLS is said:
// libpq's second try without TLS would hide a wrong password, or none
// given, behind the refusal of a server that takes only TLS. A client
// certificate libpq can't read, once the server took TLS, is said as such.
// Each ends with 8 at once, and no line shows the password or a warning of
// libpq's own.
TEST(ConnectRefused, TheAnswerOverTlsIsTheOneSaid) {
  if (!std::getenv("PG_BIN")) BREVANT_NEEDS("PG_BIN is not set: the PostgreSQL server binaries are missing");
  TlsOnlyServer server(true);
  ASSERT_NE(server.port(), 0) << "the TLS-only server did not start";
  const std::filesystem::path cert = scratch("client") += ".crt";
  std::filesystem::create_directories(cert);
  const std::string base = "Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(server.port()) +
                           ";Database=postgres;";
  const std::string wrong = "PWD=" + odbc_quoted("Caja#7;{x}=y");
  struct Case {
    std::string connect;
    const char* said;
  };
  const Case cases[] = {
      {base + "UID=brevant_tls_pw;SSLMode=prefer;" + wrong, "[28P01]"},
      {base + "UID=brevant_tls_pw;SSLMode=allow;" + wrong, "[28P01]"},
      {base + "UID=brevant_tls_pw;SSLMode=require;" + wrong, "[28P01]"},
      {base + "UID=brevant_tls_pw;SSLMode=prefer", "pide una contraseña"},
      {base + "UID=postgres;SSLMode=require;pqopt={sslcert=" + libpq_quoted(cert.string()) + "}", "(sslcert) es una carpeta"},
      {base + "UID=postgres;SSLMode=prefer;pqopt={sslcert=" + libpq_quoted(cert.string()) + "}", "(sslcert) es una carpeta"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
    for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                        {BREVANT_DB, "sample"}}) {
      SCOPED_TRACE(program);
      Outcome r = run(program, args);
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("solo admite conexiones cifradas"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("Caja#7"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
    }
  }
  // The right password over TLS is taken (the database has no tables).
  setenv("BREVANT_CONNECT", (base + "UID=brevant_tls_pw;SSLMode=prefer;PWD=la-buena").c_str(), 1);
  Outcome taken = run(BREVANT_DB, "sample");
  EXPECT_EQ(taken.code, 1) << taken.output;
  std::filesystem::remove_all(cert);
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_RECONNECT_SECONDS", "DAEMON"}) unsetenv(v);
}

// A server that takes only encrypted logins, with the string the README
// writes (no SSLMode: the driver's disable) and with SSLMode=disable: every
// program stops at once with 8 naming SSLMode, never waits for it; with
// SSLMode=require it connects; under verify-full a root certificate that
// did not sign the server's is named as the fault, every time.
TEST(ConnectRefused, AServerThatTakesOnlyTlsIsNamed) {
  if (!std::getenv("PG_BIN")) BREVANT_NEEDS("PG_BIN is not set: the PostgreSQL server binaries are missing");
  TlsOnlyServer server;
  ASSERT_NE(server.port(), 0) << "the TLS-only server did not start";
  const std::string base =
      "Driver=PostgreSQL;Server=127.0.0.1;Port=" + std::to_string(server.port()) + ";Database=postgres;UID=postgres;";
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  for (const std::string& cs : {base, base + "SSLMode=disable"}) {
    SCOPED_TRACE(cs);
    setenv("BREVANT_CONNECT", cs.c_str(), 1);
    for (const auto& [program, args] : {std::pair<const char*, const char*>{BREVANT_UDEMONIO, "--console"},
                                        {BREVANT_DB, "create"}, {BREVANT_DB, "sample"}}) {
      SCOPED_TRACE(program);
      Outcome r = run(program, args);
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find("SSLMode=require"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("revise BREVANT_UID y BREVANT_PWD"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;  // none of libpq's own (its probe)
      // The mode given is said as given, none as the driver's default.
      EXPECT_NE(r.output.find(cs == base ? "no da SSLMode: el controlador usa disable" : "(SSLMode disable)"),
                std::string::npos)
          << r.output;
    }
  }
  // TLS asked for: the login is taken (the database has no tables).
  setenv("BREVANT_CONNECT", (base + "SSLMode=require").c_str(), 1);
  Outcome taken = run(BREVANT_DB, "sample");
  EXPECT_EQ(taken.code, 1) << taken.output;
  EXPECT_NE(taken.output.find("run brevant-db create first"), std::string::npos) << taken.output;
  // A root certificate that did not sign the server's.
  setenv("BREVANT_CONNECT", (base + "SSLMode=verify-full;pqopt={sslrootcert=" + server.other_root() + "}").c_str(), 1);
  int named = 0;
  for (int i = 0; i < 20; ++i) {
    Outcome r = run(BREVANT_DB, "sample");
    if (r.code == k_exit_connect && r.output.find("SSLMode") != std::string::npos) ++named;
    else ADD_FAILURE() << r.code << " " << r.output;
  }
  EXPECT_EQ(named, 20);
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_RECONNECT_SECONDS", "DAEMON"}) unsetenv(v);
}

namespace {

// The path of the schema's SQLite file of `db`.
std::string schema_file_of(const TestDatabase& db) {
  std::string file = db.connect_string().substr(db.connect_string().find("Database=") + 9);
  return file.substr(0, file.find(';'));
}

// Every program that says a refused connect on its terminal, as a
// supervisor or an operator starts it (the suite's window says it in a
// box, through the same connect).
struct Started {
  const char* name;
  const char* program;
  std::vector<std::string> args;
};
const Started k_every_program[] = {
    {"udemonio", BREVANT_UDEMONIO, {"--console"}},
    {"create", BREVANT_DB, {"create"}},
    {"sample", BREVANT_DB, {"sample"}},
    {"refund", BREVANT_REFUND, {"FC", "1"}},
};

// A copy at `to` of the odbcinst.ini at `from`, for a test to add sections
// to; the library its [SQLite3] section registers ("" when none).
std::string copied_odbcinst(const std::string& from, const std::filesystem::path& to) {
  std::ifstream in(from);
  std::ofstream out(to);
  std::string library;
  bool lite = false;
  for (std::string line; std::getline(in, line);) {
    out << line << "\n";
    if (line.rfind('[', 0) == 0) lite = line == "[SQLite3]";
    if (lite && line.rfind("Driver=", 0) == 0) library = line.substr(7);
  }
  return library;
}

// A "file:" URI may carry only the options whose meaning the programs keep
// to (mode, cache): one that would take away the write lock or the WAL
// (vfs, nolock, immutable), give the file another file's mode (modeof), a
// key given twice (SQLite reads each in turn) and a key the programs do
// not know, however spelt, end every program with 8 naming it, before any
// connection: an existing database left as it was, no new one made. So
// does a Database longer than the SQLite driver reads (511 bytes: it would
// cut it and open another file), or naming a file whose full path is past
// what SQLite opens (504 bytes), said with its length and the limit, never
// as a file that does not exist.
TEST(ConnectRefused, AFileUriOptionOrPathTheProgramsDontKeepToEndsWith8) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const std::filesystem::path dir = scratch("uri_options");
  std::filesystem::create_directories(dir);
  const std::filesystem::path there = dir / "shop.db", fresh = dir / "nueva.db";
  std::filesystem::copy_file(schema_file_of(db), there);
  ASSERT_EQ(::chmod(there.c_str(), 0600), 0);
  // Folders deep enough for a Database of 553 bytes, and for one of 508,
  // whose file names stay within the 255 bytes of a name: the folder's path
  // between 300 and 450 bytes, however deep the checkout lies.
  std::filesystem::path deep = dir;
  while (deep.string().size() + 1 < 300) deep /= std::string(std::min<size_t>(100, 300 - deep.string().size()), 'c');
  if (deep.string().size() + 1 > 450) GTEST_SKIP() << "the test folder's path is too long: " << dir;
  std::filesystem::create_directories(deep);
  auto in_deep = [&](size_t bytes) {
    const std::string head = deep.string() + "/";
    return head + std::string(bytes - head.size() - 3, 'd') + ".db";
  };
  const std::string long_db = in_deep(553), long_full = in_deep(508);
  std::filesystem::copy_file(schema_file_of(db), long_db);
  std::filesystem::copy_file(schema_file_of(db), long_full);
  struct Case {
    std::string query;  // the URI's options, of the existing database (create: of a new one)
    std::string said;
  };
  const std::vector<Case> cases = {
      {"vfs=unix-none", "pide vfs=unix-none: otro VFS, que puede quitar el bloqueo de escritura o el WAL"},
      {"nolock=1", "pide nolock=1: abrir sin bloqueos de archivo"},
      {"vfs=unix-dotfile", "pide vfs=unix-dotfile: otro VFS"},
      {"modeof=/etc/passwd", "pide modeof=/etc/passwd: dar a la base de datos el modo de otro archivo"},
      {"immutable=1", "pide immutable=1: tomar el archivo por inmutable"},
      {"cache=private&%6Eolock=%31", "pide nolock=1"},
      {"mode=rwc&mode=rw", "da mode más de una vez"},
      {"mode=rw&cache=shared&mode=rwc", "da mode más de una vez"},
      {"psow=0", "pide psow=0: una opción que los programas no conocen"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  unsetenv("BREVANT_DSN");
  auto check = [&](const std::string& database, const std::string& said, const Started& p) {
    SCOPED_TRACE(std::string(p.name) + " " + database.substr(0, 120));
    setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + database).c_str(), 1);
    Outcome r = run_in(dir, p.program, p.args);
    EXPECT_EQ(r.code, k_exit_connect) << r.output;
    EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("tiene un ajuste que no puede usarse"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no existe"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Sin conexión"), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(std::filesystem::status(there).permissions(), std::filesystem::perms(0600));
    for (const char* ext : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(there.string() + ext));
  };
  for (const Case& c : cases)
    for (const Started& p : k_every_program)
      check("file:" + (std::string(p.name) == "create" ? fresh : there).string() + "?" + c.query, c.said, p);
  for (const Started& p : k_every_program) {
    check(long_db, "Database tiene 553 bytes, más de los 511 que lee el controlador de SQLite", p);
    check(long_full, "nombra un archivo cuya ruta completa tiene 508 bytes, más de los 504 que SQLite abre", p);
  }
  // The same URI given by a data source of odbc.ini.
  const std::filesystem::path ini = dir / "odbc.ini";
  std::ofstream(ini) << "[brevant_uri]\nDriver=SQLite3\nDatabase=file:" << there.string() << "?vfs=unix-none\n";
  const std::string before = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  setenv("ODBCINI", ini.c_str(), 1);
  unsetenv("BREVANT_CONNECT");
  setenv("BREVANT_DSN", "brevant_uri", 1);
  for (const Started& p : k_every_program) {
    SCOPED_TRACE(std::string(p.name) + " brevant_uri");
    Outcome r = run_in(dir, p.program, p.args);
    EXPECT_EQ(r.code, k_exit_connect) << r.output;
    EXPECT_NE(r.output.find("pide vfs=unix-none"), std::string::npos) << r.output;
  }
  if (before.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before.c_str(), 1);
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

// The SQLite driver is known by its library, whatever odbcinst.ini calls
// it: registered as [Embebida], it meets every SQLite check the name
// SQLite3 meets, with the same codes (a folder others may write 9, a
// mistyped path 8 and nothing made, a database kept nowhere 8 for the
// schema command too), by a data source of odbc.ini naming it as well, and
// so does the library named by a link of another name, or by the Driver64
// that the driver manager loads before a section's Driver. A copy of the
// library under a name of its own is SQLite's too by what it says of
// itself once connected, and refused.
TEST(SQLitePaths, TheSQLiteDriverUnderAnotherNameMeetsTheSameChecks) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const char* sysini = std::getenv("ODBCSYSINI");
  ASSERT_TRUE(sysini);
  const std::string before = sysini;
  const std::filesystem::path dir = scratch("driver_names");
  std::filesystem::create_directories(dir / "odbc");
  const std::string library = copied_odbcinst(before + "/odbcinst.ini", dir / "odbc" / "odbcinst.ini");
  {
    ASSERT_FALSE(library.empty());
    std::ofstream out(dir / "odbc" / "odbcinst.ini", std::ios::app);
    std::filesystem::copy_file(library, dir / "odbc" / "libquesito.so");
    out << "\n[Embebida]\nDriver=" << library << "\n\n[Quesito]\nDriver=" << (dir / "odbc" / "libquesito.so").string()
        << "\n\n[Doble]\nDriver=/usr/lib/psqlodbcw.so\nDriver64=" << library << "\n";
  }
  setenv("ODBCSYSINI", (dir / "odbc").c_str(), 1);
  std::filesystem::create_directories(dir / "abierta");
  ASSERT_EQ(::chmod((dir / "abierta").c_str(), 0777), 0);
  std::filesystem::copy_file(schema_file_of(db), dir / "abierta" / "shop.db");
  std::filesystem::copy_file(schema_file_of(db), dir / "shop.db");
  const std::string typo = (dir / "typo.db").string();
  struct Case {
    std::string database;
    Started program;
    int code;
    const char* said;
  };
  const Case cases[] = {
      {(dir / "abierta" / "shop.db").string(), k_every_program[0], k_exit_unsafe_file, "chmod o-w"},
      {(dir / "abierta" / "shop.db").string(), k_every_program[2], k_exit_unsafe_file, "chmod o-w"},
      {typo, k_every_program[0], k_exit_connect, "No existe el archivo SQLite"},
      {typo, k_every_program[2], k_exit_connect, "No existe el archivo SQLite"},
      {typo, k_every_program[3], k_exit_connect, "No existe el archivo SQLite"},
      {"file:" + typo + "?mode=memory", k_every_program[1], k_exit_connect, "que SQLite no guarda en ningún archivo"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  unsetenv("BREVANT_DSN");
  // The library itself named by a link of another name.
  std::filesystem::create_symlink(library, dir / "odbc" / "libembebida.so");
  const std::string linked = (dir / "odbc" / "libembebida.so").string();
  for (const std::string& driver : {std::string("SQLite3"), std::string("Embebida"), linked, std::string("Doble")})
    for (const Case& c : cases) {
      SCOPED_TRACE(driver + " " + c.program.name + " " + c.database);
      setenv("BREVANT_CONNECT", ("Driver=" + driver + ";Database=" + c.database).c_str(), 1);
      Outcome r = run_in(dir, c.program.program, c.program.args);
      EXPECT_EQ(r.code, c.code) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_FALSE(std::filesystem::exists(typo));
    }
  setenv("BREVANT_CONNECT", ("Driver=Quesito;Database=" + (dir / "shop.db").string()).c_str(), 1);
  Outcome r = run_in(dir, BREVANT_DB, {"sample"});
  EXPECT_EQ(r.code, k_exit_connect) << r.output;
  EXPECT_NE(r.output.find("es el de SQLite"), std::string::npos) << r.output;
  // A data source of odbc.ini whose Driver is the other name.
  const std::filesystem::path ini = dir / "odbc" / "odbc.ini";
  std::ofstream(ini) << "[brevant_embebida]\nDriver=Embebida\nDatabase=" << typo << "\n";
  const std::string ini_before = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  setenv("ODBCINI", ini.c_str(), 1);
  unsetenv("BREVANT_CONNECT");
  setenv("BREVANT_DSN", "brevant_embebida", 1);
  for (const Started& p : {k_every_program[0], k_every_program[2]}) {
    SCOPED_TRACE(std::string(p.name) + " brevant_embebida");
    Outcome d = run_in(dir, p.program, p.args);
    EXPECT_EQ(d.code, k_exit_connect) << d.output;
    EXPECT_NE(d.output.find("No existe el archivo SQLite " + typo), std::string::npos) << d.output;
    EXPECT_FALSE(std::filesystem::exists(typo));
  }
  if (ini_before.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", ini_before.c_str(), 1);
  unsetenv("BREVANT_DSN");
  setenv("ODBCSYSINI", before.c_str(), 1);
  ASSERT_EQ(::chmod((dir / "abierta").c_str(), 0755), 0);
  std::filesystem::remove_all(dir);
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
}

// Every program asks SQLite for the WAL at its connect and never uses a
// database without it. One that can't take it for being opened read-only
// (mode=ro of a file kept in the rollback journal) ends every program with
// 8, naming the journal mode it keeps; one whose change to the WAL can't be
// made while another connection writes it (busy) ends them with 5, with
// SQLite's reason, never read meanwhile without the WAL. Either way the
// file stays in its journal, and the same file opened to read and write
// once nobody holds it takes the WAL.
TEST(SQLitePaths, ADatabaseThatDoesNotTakeTheWalIsRefused) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const std::filesystem::path dir = scratch("no_wal");
  std::filesystem::create_directories(dir);
  const std::string shop = (dir / "shop.db").string();
  std::filesystem::copy_file(schema_file_of(db), shop);
  ASSERT_EQ(::chmod(shop.c_str(), 0600), 0);
  const std::string lite = "Driver=SQLite3;Timeout=300;Database=";
  auto journal = [&] { return brevant::testing::RawConnection(lite + shop, "", true).query("PRAGMA journal_mode"); };
  {
    brevant::testing::RawConnection c(lite + shop, "", true);
    ASSERT_TRUE(c.exec("PRAGMA journal_mode = DELETE")) << c.last_error();
  }
  ASSERT_EQ(journal(), "delete");
  struct Case {
    const char* what;
    std::string database;
    int code;
    const char* said;
  };
  const Case cases[] = {
      {"read-only", "file:" + shop + "?mode=ro", k_exit_connect, "no toma el diario WAL (es de solo lectura y queda en delete)"},
      {"busy", shop, k_exit_server, "al pedirle el diario WAL: la base de datos está ocupada"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);  // a wait would be seen
  unsetenv("BREVANT_DSN");
  for (const Case& c : cases) {
    // Busy: another connection writes the file (its transaction open).
    std::unique_ptr<brevant::testing::RawConnection> writer;
    if (c.code == k_exit_server) {
      writer = std::make_unique<brevant::testing::RawConnection>(lite + shop, "", false);
      ASSERT_TRUE(writer->exec("CREATE TABLE EN_CURSO (a INTEGER)")) << writer->last_error();
    }
    setenv("BREVANT_CONNECT", (lite + c.database).c_str(), 1);
    for (const Started& p : k_every_program) {
      SCOPED_TRACE(std::string(c.what) + " " + p.name);
      Outcome r = run_in(dir, p.program, p.args);
      EXPECT_EQ(r.code, c.code) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("no tiene las tablas"), std::string::npos) << r.output;
    }
    writer.reset();
    EXPECT_EQ(journal(), "delete") << c.what;
  }
  setenv("BREVANT_CONNECT", (lite + shop).c_str(), 1);
  Outcome r = run_in(dir, BREVANT_DB, {"sample"});
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(journal(), "wal");
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

// A data source that does not exist is named as such, whoever names it
// (never a Driver to revise where none is given), and a data source name
// past the driver manager's bound is measured in bytes, one-byte letters
// too.
TEST(ConnectRefused, AMissingDataSourceIsNamedAndANameIsMeasuredInBytes) {
  const std::string dsn33(33, 't'), dsn35(35, 'u');
  struct Case {
    std::string connect, dsn;
    const char* said;
  } cases[] = {
      {"DSN=brevant_nohay", "",
       "No existe el origen de datos brevant_nohay que nombra DSN en BREVANT_CONNECT [IM002]: revise DSN en "
       "BREVANT_CONNECT"},
      {"", dsn33, "que da BREVANT_DSN tiene 33 bytes, más de los 32 bytes que admite el administrador"},
      {"DSN=" + dsn35, "", "(su DSN tiene 35 bytes, más de los 32 bytes que admite): revise DSN en BREVANT_CONNECT"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect + c.dsn);
    if (c.connect.empty()) unsetenv("BREVANT_CONNECT");
    else setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
    setenv("BREVANT_DSN", c.dsn.c_str(), 1);
    for (const Started& p : k_every_program) {
      SCOPED_TRACE(p.name);
      Outcome r = run_in(std::filesystem::temp_directory_path(), p.program, p.args);
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("revise Driver"), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("caracteres"), std::string::npos) << r.output;
    }
  }
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
}

// A data source section of odbc.ini that is there and gives nothing is
// named as empty, not as missing, by BREVANT_DSN and by DSN in a string; a
// refused connect is said once.
TEST(ConnectRefused, AnEmptyDataSourceIsNamedAsEmptyAndSaidOnce) {
  const std::filesystem::path dir = scratch("empty_dsn");
  std::filesystem::create_directories(dir);
  const std::filesystem::path ini = dir / "odbc.ini";
  std::ofstream(ini) << "[vacio]\n\n[otro]\nDescription=otro\n";
  const std::string before = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  setenv("ODBCINI", ini.c_str(), 1);
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  struct Case {
    const char* connect;
    const char* said;
  } cases[] = {
      {"", "El origen de datos vacio (BREVANT_DSN) está vacío: su sección de odbc.ini no da Driver"},
      {"DSN=vacio", "El origen de datos vacio que nombra DSN en BREVANT_CONNECT está vacío"},
  };
  for (const Case& c : cases) {
    if (*c.connect) setenv("BREVANT_CONNECT", c.connect, 1);
    else unsetenv("BREVANT_CONNECT");
    setenv("BREVANT_DSN", "vacio", 1);
    for (const Started& p : k_every_program) {
      SCOPED_TRACE(std::string(p.name) + " " + c.connect);
      Outcome r = run_in(dir, p.program, p.args);
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      const size_t at = r.output.find(c.said);
      EXPECT_NE(at, std::string::npos) << r.output;
      if (at != std::string::npos) {
        EXPECT_EQ(r.output.find(c.said, at + 1), std::string::npos) << r.output;
      }
      EXPECT_EQ(r.output.find("No existe"), std::string::npos) << r.output;
    }
  }
  if (before.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before.c_str(), 1);
  for (const char* v : {"BREVANT_CONNECT", "BREVANT_DSN", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

// A file data source (FILEDSN) is read as the driver manager reads it: its
// [ODBC] section's Driver and keys are the connection's, the string's own
// keys winning, ".dsn" added to a name without it. One naming SQLite
// connects and meets every SQLite check before the driver opens anything: a
// missing database file is refused with 8 and none is made, a URI option
// the programs don't keep to is refused naming it; one naming PostgreSQL
// meets PostgreSQL's. A file data source that is not there (the driver
// manager would make it, empty), is empty, or gives a key the driver does
// not read, is a setting to mend (8), named, and no file is made.
TEST(SQLitePaths, AFileDataSourceIsTheFileItNames) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const std::filesystem::path dir = scratch("file_dsn");
  std::filesystem::create_directories(dir);
  const std::string shop = (dir / "shop.db").string(), typo = (dir / "typo.db").string();
  std::filesystem::copy_file(schema_file_of(db), shop);
  ASSERT_EQ(::chmod(shop.c_str(), 0600), 0);
  auto source = [&](const std::string& name, const std::string& keys) {
    const std::string path = (dir / name).string();
    std::ofstream(path) << "[ODBC]\n" << keys;
    return path;
  };
  const std::string good = source("shop.dsn", "DRIVER=SQLite3\nDatabase=" + shop + "\n");
  const std::string missing = source("missing.dsn", "DRIVER = SQLite3\nDatabase = " + typo + "\n");
  const std::string nolock = source("nolock.dsn", "Driver=SQLite3\nDatabase=file:" + shop + "?nolock=1\n");
  const std::string misspelt = source("misspelt.dsn", "Driver=SQLite3\nDatabse=" + shop + "\n");
  const std::string empty = source("empty.dsn", "");
  const std::string postgres = source("pg.dsn", "Driver=PostgreSQL\nServer=localhost\nDatabase=\n");
  const std::string nohay = (dir / "nohay.dsn").string();
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  unsetenv("BREVANT_DSN");
  for (const std::string& connect : {"FILEDSN=" + good, "FILEDSN=" + (dir / "shop").string(),
                                     "FILEDSN=" + missing + ";Database=" + shop}) {
    SCOPED_TRACE(connect);
    setenv("BREVANT_CONNECT", connect.c_str(), 1);
    Outcome r = run_in(dir, BREVANT_DB, {"sample"});
    EXPECT_EQ(r.code, 0) << r.output;
  }
  struct Case {
    std::string connect, said;
  };
  const Case cases[] = {
      {"FILEDSN=" + missing, "No existe el archivo SQLite"},
      {"FILEDSN=" + nolock, "pide nolock=1: abrir sin bloqueos"},
      {"FILEDSN=" + misspelt, "Databse: ¿Database?, en el archivo de origen de datos"},
      {"FILEDSN=" + empty, "no tiene sección [ODBC] o la tiene vacía"},
      {"FILEDSN=" + nohay, "nombra el archivo de origen de datos " + nohay + ", que no existe"},
      {"FILEDSN=" + (dir / "nohay").string(), "nombra el archivo de origen de datos " + nohay + ", que no existe"},
      {"FILEDSN=" + postgres, "Database está vacío (Database=): el controlador se conectaría"},
  };
  for (const Case& c : cases)
    for (const Started& p : k_every_program) {
      if (std::string(p.name) == "create" && c.connect == "FILEDSN=" + missing) continue;  // it makes the file
      SCOPED_TRACE(std::string(p.name) + " " + c.connect);
      setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
      Outcome r = run_in(dir, p.program, p.args);
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("es el de SQLite"), std::string::npos) << r.output;
      EXPECT_FALSE(std::filesystem::exists(typo));
      EXPECT_FALSE(std::filesystem::exists(nohay));
      for (const char* ext : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(shop + ext));
    }
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

// A Driver value is first the name of a section of odbcinst.ini, whatever
// characters it holds, and a path only where no section has that name: a
// section whose name holds a "/" is the driver it registers, so one
// registering SQLite's library connects and, naming a missing file, is
// refused with 8 and makes none.
TEST(SQLitePaths, ADriverSectionIsFoundByItsNameWhateverItHolds) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const char* sysini = std::getenv("ODBCSYSINI");
  ASSERT_TRUE(sysini);
  const std::string before = sysini;
  const std::filesystem::path dir = scratch("driver_slash");
  std::filesystem::create_directories(dir / "odbc");
  const std::string library = copied_odbcinst(before + "/odbcinst.ini", dir / "odbc" / "odbcinst.ini");
  ASSERT_FALSE(library.empty());
  std::filesystem::create_symlink(library, dir / "odbc" / "libenlace.so");
  std::ofstream(dir / "odbc" / "odbcinst.ini", std::ios::app)
      << "\n[SQLite3 c/ext]\nDriver=" << (dir / "odbc" / "libenlace.so").string() << "\n";
  setenv("ODBCSYSINI", (dir / "odbc").c_str(), 1);
  const std::string shop = (dir / "shop.db").string(), typo = (dir / "typo.db").string();
  std::filesystem::copy_file(schema_file_of(db), shop);
  ASSERT_EQ(::chmod(shop.c_str(), 0600), 0);
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  unsetenv("BREVANT_DSN");
  setenv("BREVANT_CONNECT", ("Driver={SQLite3 c/ext};Database=" + shop).c_str(), 1);
  Outcome ok = run_in(dir, BREVANT_DB, {"sample"});
  EXPECT_EQ(ok.code, 0) << ok.output;
  setenv("BREVANT_CONNECT", ("Driver={SQLite3 c/ext};Database=" + typo).c_str(), 1);
  for (const Started& p : {k_every_program[0], k_every_program[2], k_every_program[3]}) {
    SCOPED_TRACE(p.name);
    Outcome r = run_in(dir, p.program, p.args);
    EXPECT_EQ(r.code, k_exit_connect) << r.output;
    EXPECT_NE(r.output.find("No existe el archivo SQLite " + typo), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(typo));
  }
  setenv("ODBCSYSINI", before.c_str(), 1);
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

// The connection's keys are read as the driver manager reads them, in a
// string and in a file data source: of DSN and of DRIVER or FILEDSN the
// first wins and the later is dropped (a DSN before a FILEDSN reaches the
// DSN's database; a DSN naming a missing SQLite file before a DRIVER
// naming PostgreSQL is checked as SQLite's, refused with 8, no file made);
// a relative FILEDSN lies in ODBCDataSources beside odbcinst.ini
// (ODBCSYSINI); each line of a file is a key of its own, a misspelt one
// after PWD named as a key; a fault of a key the file gave names the file.
TEST(SQLitePaths, TheDriverManagersReadingOfTheKeysIsTheOneChecked) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const char* sysini = std::getenv("ODBCSYSINI");
  ASSERT_TRUE(sysini);
  const std::string before_sysini = sysini, before_ini = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  const std::filesystem::path dir = scratch("manager_keys");
  std::filesystem::create_directories(dir / "odbc" / "ODBCDataSources");
  ASSERT_FALSE(copied_odbcinst(before_sysini + "/odbcinst.ini", dir / "odbc" / "odbcinst.ini").empty());
  const std::string shop = (dir / "shop.db").string(), empty = (dir / "empty.db").string(),
                    nothere = (dir / "nothere.db").string(), typo = (dir / "typo.db").string();
  std::filesystem::copy_file(schema_file_of(db), shop);
  ASSERT_EQ(::chmod(shop.c_str(), 0600), 0);
  std::ofstream{empty};  // an SQLite database without tables
  ASSERT_EQ(::chmod(empty.c_str(), 0600), 0);
  std::ofstream(dir / "odbc" / "odbc.ini") << "[lite]\nDriver=SQLite3\nDatabase=" << shop
                                            << "\n[lite2]\nDriver=SQLite3\nDatabase=" << nothere << "\n";
  setenv("ODBCSYSINI", (dir / "odbc").c_str(), 1);
  setenv("ODBCINI", (dir / "odbc" / "odbc.ini").c_str(), 1);
  auto source = [&](const std::filesystem::path& path, const std::string& keys) {
    std::ofstream(path) << "[ODBC]\n" << keys;
    return path.string();
  };
  const std::string empty_dsn = source(dir / "empty.dsn", "Driver=SQLite3\nDatabase=" + empty + "\n");
  source(dir / "odbc" / "ODBCDataSources" / "shop.dsn", "Driver=SQLite3\nDatabase=" + shop + "\n");
  const std::string dsn_first = source(dir / "dsn_first.dsn", "DSN=lite2\nDRIVER=PostgreSQL\n");
  const std::string after_pwd = source(dir / "after_pwd.dsn", "Driver=SQLite3\nPWD=abc\nDatabse=" + shop + "\n");
  const std::string missing = source(dir / "missing.dsn", "Driver=SQLite3\nDatabase=" + typo + "\n");
  const std::string pg_opt =
      source(dir / "pg_opt.dsn", "Driver=PostgreSQL\nServer=localhost\nDatabase=brevant\npqopt=sslmode=require\n");
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  unsetenv("BREVANT_DSN");
  for (const std::string& connect : {"DSN=lite;FILEDSN=" + empty_dsn, std::string("FILEDSN=shop"), std::string("FILEDSN=shop.dsn")}) {
    SCOPED_TRACE(connect);
    setenv("BREVANT_CONNECT", connect.c_str(), 1);
    Outcome r = run_in(dir, BREVANT_DB, {"sample"});  // 1 on a database without the tables
    EXPECT_EQ(r.code, 0) << r.output;
  }
  struct Case {
    std::string connect, said;
  };
  const Case cases[] = {
      {"FILEDSN=" + dsn_first, "No existe el archivo SQLite " + nothere},
      {"DSN=lite2;Driver=PostgreSQL", "No existe el archivo SQLite " + nothere},
      {"FILEDSN=" + after_pwd, "Databse: ¿Database?, en el archivo de origen de datos " + after_pwd},
      {"FILEDSN=" + missing, "revise Database en el archivo de origen de datos " + missing},
      {"FILEDSN=" + pg_opt, "del archivo de origen de datos " + pg_opt + " (FILEDSN de BREVANT_CONNECT) no puede"},
  };
  for (const Case& c : cases)
    for (const Started& p : {k_every_program[0], k_every_program[2], k_every_program[3]}) {
      SCOPED_TRACE(std::string(p.name) + " " + c.connect);
      setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
      Outcome r = run_in(dir, p.program, p.args);
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("abc"), std::string::npos) << r.output;
      EXPECT_FALSE(std::filesystem::exists(nothere));
      EXPECT_FALSE(std::filesystem::exists(typo));
    }
  setenv("ODBCSYSINI", before_sysini.c_str(), 1);
  if (before_ini.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before_ini.c_str(), 1);
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

// A setting the driver manager or SQLite can never use ends every program
// with 8, saying what it is, before anything is opened or made: a
// database that is a loop of symbolic links, a folder that is one, a
// driver section whose name holds ";" (the driver manager hands the
// driver the string cut there).
TEST(SQLitePaths, ALinkLoopOrADriverSectionTheManagerCantUseEndsWith8) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const char* sysini = std::getenv("ODBCSYSINI");
  ASSERT_TRUE(sysini);
  const std::string before = sysini;
  const std::filesystem::path dir = scratch("link_loops");
  std::filesystem::create_directories(dir / "odbc");
  const std::string library = copied_odbcinst(before + "/odbcinst.ini", dir / "odbc" / "odbcinst.ini");
  ASSERT_FALSE(library.empty());
  std::ofstream(dir / "odbc" / "odbcinst.ini", std::ios::app) << "\n[A;B]\nDriver=" << library << "\n";
  setenv("ODBCSYSINI", (dir / "odbc").c_str(), 1);
  const std::string shop = (dir / "shop.db").string();
  std::filesystem::copy_file(schema_file_of(db), shop);
  ASSERT_EQ(::chmod(shop.c_str(), 0600), 0);
  std::filesystem::create_symlink("loop.db", dir / "loop.db");
  std::filesystem::create_symlink("b.db", dir / "a.db");
  std::filesystem::create_symlink("a.db", dir / "b.db");
  std::filesystem::create_symlink("vuelta", dir / "vuelta");
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  unsetenv("BREVANT_DSN");
  struct Case {
    std::string connect, said;
  };
  const Case cases[] = {
      {"Driver=SQLite3;Database=" + (dir / "loop.db").string(), "es un bucle de enlaces simbólicos"},
      {"Driver=SQLite3;Database=" + (dir / "a.db").string(), "es un bucle de enlaces simbólicos"},
      {"Driver=SQLite3;Database=" + (dir / "vuelta" / "shop.db").string(),
       "está en la carpeta " + (dir / "vuelta").string() + ", que es un bucle de enlaces simbólicos"},
      {"Driver={A;B};Database=" + shop, "con \";\" en su nombre, que el administrador de controladores no puede usar"},
  };
  for (const Case& c : cases)
    for (const Started& p : k_every_program) {
      // The schema command makes nothing through a link, a loop or not
      // (9, said as a link, above).
      if (std::string(p.name) == "create" && c.said == "es un bucle de enlaces simbólicos") continue;
      SCOPED_TRACE(std::string(p.name) + " " + c.connect);
      setenv("BREVANT_CONNECT", c.connect.c_str(), 1);
      Outcome r = run_in(dir, p.program, p.args);
      EXPECT_EQ(r.code, k_exit_connect) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
      for (const char* ext : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(shop + ext));
    }
  setenv("ODBCSYSINI", before.c_str(), 1);
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

// An SQLite file the driver can't open as named ends the daemon with 8 (a
// setting to mend, never restarted), said with the length and the limit,
// before anything is made: a part of its path past the system's bound for
// a name (255 bytes), and a full path past what SQLite opens reached
// through the file's own link (SQLite follows it when it makes the path it
// opens).
TEST(SQLitePaths, AFileTheDriverCantOpenAsNamedEndsTheDaemonWith8) {
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  const std::filesystem::path dir = scratch("long_names");
  std::filesystem::create_directories(dir);
  // A real file whose whole path is 600 bytes, and a short link to it.
  std::filesystem::path deep = dir;
  while (deep.string().size() < 600 - 110) deep /= std::string(100, 'p');
  std::filesystem::create_directories(deep);
  const std::string far = deep.string() + "/" + std::string(600 - deep.string().size() - 4, 'f') + ".db";
  ASSERT_EQ(far.size(), 600u);
  std::filesystem::copy_file(schema_file_of(db), far);
  ASSERT_EQ(::chmod(far.c_str(), 0600), 0);
  const std::string link = (dir / "short.db").string();
  std::filesystem::create_symlink(far, link);
  const std::string long_part = (dir / (std::string(297, 'z') + ".db")).string();
  struct Case {
    std::string database;
    const char* said;
  } cases[] = {
      {long_part, "nombra un archivo con una parte de ruta de 300 bytes (zzzzzzzzzzzzzzzzzzzzzzzz…), más de los 255"},
      {link, "nombra un archivo cuya ruta completa tiene 600 bytes, más de los 504 que SQLite abre (con sus enlaces"},
  };
  setenv("DAEMON", "FUGAZ", 1);
  setenv("BREVANT_RECONNECT_SECONDS", "600", 1);
  unsetenv("BREVANT_DSN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.database.substr(0, 120));
    setenv("BREVANT_CONNECT", ("Driver=SQLite3;Database=" + c.database).c_str(), 1);
    Outcome r = run_in(dir, BREVANT_UDEMONIO, {"--console"});
    EXPECT_EQ(r.code, k_exit_connect) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("no existe"), std::string::npos) << r.output;
    for (const char* ext : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(std::filesystem::exists(far + ext));
  }
  for (const char* v : {"BREVANT_CONNECT", "DAEMON", "BREVANT_RECONNECT_SECONDS"}) unsetenv(v);
  std::filesystem::remove_all(dir);
}

}  // namespace

// With the driver's log of messages switched on in odbcinst.ini, as
// Debian's own section "PostgreSQL ANSI" has it, a program's run on
// PostgreSQL leaves no log file of the driver's in the shared temporary
// folder: the connection turns the log off, and the one line the driver
// still writes at the disconnect goes with the program.
TEST(ConnectRefused, TheDriversOwnLogLeavesNoFileBehind) {
  TestDatabase db(Backend::PostgreSQL, Tables::All);
  if (!db.available()) GTEST_SKIP() << "no PostgreSQL server";
  const char* sysini = std::getenv("ODBCSYSINI");
  ASSERT_TRUE(sysini);
  const std::string before = sysini;
  char library[1024] = {0};
  SQLGetPrivateProfileString("PostgreSQL", "Driver", "", library, sizeof library, "odbcinst.ini");
  ASSERT_NE(library[0], '\0');
  const std::filesystem::path dir = scratch("registro_del_controlador");
  std::filesystem::create_directories(dir / "odbc");
  copied_odbcinst(before + "/odbcinst.ini", dir / "odbc" / "odbcinst.ini");
  std::ofstream(dir / "odbc" / "odbcinst.ini", std::ios::app)
      << "\n[PostgreSQL ANSI]\nDriver=" << library << "\nDebug=0\nCommLog=1\n";
  auto logs = [] {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::directory_iterator("/tmp"))
      if (e.path().filename().string().rfind("psqlodbc_brevant-db_", 0) == 0) found.insert(e.path().string());
    return found;
  };
  const std::set<std::string> earlier = logs();
  std::string connect = db.connect_string();
  const size_t at = connect.find("Driver=PostgreSQL");
  ASSERT_NE(at, std::string::npos) << connect;
  connect.replace(at, 17, "Driver={PostgreSQL ANSI}");
  if (!db.session_setup().empty()) connect += ";ConnSettings=" + odbc_quoted(db.session_setup());
  setenv("ODBCSYSINI", (dir / "odbc").c_str(), 1);
  setenv("BREVANT_CONNECT", connect.c_str(), 1);
  Outcome r = run_in(dir, BREVANT_DB, {"sample"});
  setenv("ODBCSYSINI", before.c_str(), 1);
  unsetenv("BREVANT_CONNECT");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(logs(), earlier);
  std::filesystem::remove_all(dir);
}

