// The programs run as a supervisor runs them: the exit code and the message
// of a start refused because another daemon is registered, of a database
// without the system's tables, of a mistyped SQLite path (never a new empty
// file) and of settings that can't be used.
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "daemon/cycle.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "runtime/data/test_db.h"
#include "testing/unique_name.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

namespace {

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

std::filesystem::path scratch(const std::string& name) {
  const char* tmp = std::getenv("BREVANT_TEST_TMP");
  std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  return dir / (name + "_" + brevant::testing::unique_suffix());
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
  std::unique_ptr<TestDatabase> db_;
};

TEST_P(Programs, StartRefusedWhileAnotherDaemonIsRegistered) {
  db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA7', 666)");
  Outcome r = run(BREVANT_UDEMONIO, "--console");
  EXPECT_EQ(r.code, k_exit_refused) << r.output;
  EXPECT_NE(r.output.find("El demonio ha sido detectado en Puesto CAJA7"), std::string::npos) << r.output;
  // How the registration of a daemon that was killed is given back.
  EXPECT_NE(r.output.find("ponga WkstUsua en 0 en la fila de LOGIN con LogiWkSt 'CAJA7     '"), std::string::npos)
      << r.output;
}

TEST_P(Programs, UnusableSettingsStopBeforeAnything) {
  struct Case {
    const char* name;
    const char* value;
    const char* said;
  } cases[] = {
      {"BREVANT_LOCK_WAIT_SECONDS", "ten", "BREVANT_LOCK_WAIT_SECONDS is not a whole number"},
      {"BREVANT_LOCK_WAIT_SECONDS", "-5", "BREVANT_LOCK_WAIT_SECONDS is -5, below its least value 0"},
      {"BREVANT_RECONNECT_SECONDS", "5m", "BREVANT_RECONNECT_SECONDS is not a whole number"},
      {"BREVANT_SETTINGS", "/nonexistent/brevant.conf", "settings file /nonexistent/brevant.conf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv(c.name, c.value, 1);
    for (const char* program : {BREVANT_UDEMONIO, BREVANT_DB}) {
      Outcome r = run(program, program == std::string(BREVANT_DB) ? "sample" : "--console");
      EXPECT_EQ(r.code, k_exit_usage) << r.output;
      EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    }
    unsetenv(c.name);
  }
  // Nothing was done: no workstation registered, no sample loaded.
  db_->reconnect();
  static const StatementDef q = {"TPRG01", "SELECT COUNT(*) FROM LOGIN", {b_long(9)}, {}};
  Statement s(q, "TEST");
  ASSERT_EQ(s.fetch_first(), 0);
  EXPECT_EQ(s.i(1), 0);
  s.closable();
}

// A read-only database stops the daemon with the exit code of a fault of
// the server: no document can be confirmed there, so it neither loops nor
// refuses them, and the queue is left as it was.
TEST_P(Programs, ReadOnlyDatabaseIsAFatalStop) {
  if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "a read-only session is a PostgreSQL setting";
  db_->exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt) VALUES ('FC', 1, 0, CURRENT_TIMESTAMP)");
  const std::string connect = db_->connect_string() + ";ConnSettings=" +
                              odbc_quoted(db_->session_setup() + ";SET default_transaction_read_only = on");
  setenv("BREVANT_CONNECT", connect.c_str(), 1);
  Outcome r = run(BREVANT_UDEMONIO, "--console");
  EXPECT_EQ(r.code, k_exit_server) << r.output;
  EXPECT_NE(r.output.find("read-only transaction"), std::string::npos) << r.output;
  db_->reconnect();
  EXPECT_EQ(count_of("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 0"), 1);
}

// Settings past their range stop the programs naming the setting and its
// range; at the ends of their ranges the daemon runs and confirms.
TEST_P(Programs, SettingsAtAndPastTheirBounds) {
  struct Case {
    const char* name;
    const char* at;
    const char* past;
  } cases[] = {
      {"BREVANT_LOCK_WAIT_SECONDS", "2147483", "3000000"},
      {"BREVANT_QUERY_TIMEOUT_SECONDS", "2147483", "2147484"},
      {"BREVANT_LOCK_TIMEOUT_MS", "2147483647", "3000000000"},
      {"BREVANT_MASTER_ANSWER_SECONDS", "2147483", "2147484"},
      {"BREVANT_RECONNECT_SECONDS", "2147483647", "2147483648"},
      {"BREVANT_SWITCH_TINEX", "0", "2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv(c.name, c.past, 1);
    for (const char* program : {BREVANT_UDEMONIO, BREVANT_DB, BREVANT_REFUND}) {
      const std::string p = program;
      Outcome r = run(program, p == BREVANT_DB ? "sample" : p == BREVANT_REFUND ? "FC 1" : "--console");
      EXPECT_EQ(r.code, k_exit_usage) << r.output;
      EXPECT_NE(r.output.find(std::string(c.name) + " is " + c.past), std::string::npos) << r.output;
      EXPECT_NE(r.output.find("its range is"), std::string::npos) << r.output;
    }
    unsetenv(c.name);
  }
  for (const Case& c : cases) setenv(c.name, c.at, 1);
  Outcome sample = run(BREVANT_DB, "sample");
  ASSERT_EQ(sample.code, 0) << sample.output;
  Outcome r = run(BREVANT_UDEMONIO, "--console", true);
  for (const Case& c : cases) unsetenv(c.name);
  EXPECT_EQ(r.code, 0) << r.output;
  db_->reconnect();
  EXPECT_GT(count_of("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 2"), 0);
}

// Arguments that should be a day and time or a document type and aren't
// stop the programs with a message (exit code 2) before they touch anything.
TEST_P(Programs, ArgumentsThatAreNoDateOrTypeStopWithAMessage) {
  struct Case {
    const char* program;
    const char* timestart;  // when not null, TIMESTART of a one-shot run
    std::string args;
    const char* said;
  } cases[] = {
      {BREVANT_UDEMONIO, "ayer", "--console", "TIMESTART is not a day and a time"},
      {BREVANT_UDEMONIO, "10:00:00", "--console", "TIMESTART is not a day and a time"},
      {BREVANT_UDEMONIO, "31/02/2026 10:00:00", "--console", "TIMESTART is not a day and a time"},
      {BREVANT_REFUND, nullptr, "'FC\xD1' 1", "not a sale: FC?"},
      {BREVANT_REFUND, nullptr, "FCABCDEF 1", "not a sale"},
      {BREVANT_REFUND, nullptr, "FC 12x", "not a sale"},
      {BREVANT_REFUND, nullptr, "--date 2026-02-30 FC 1", "not a date"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    if (c.timestart) setenv("TIMESTART", c.timestart, 1);
    Outcome r = run(c.program, c.args);
    unsetenv("TIMESTART");
    EXPECT_EQ(r.code, k_exit_usage) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
  }
  db_->reconnect();
  EXPECT_EQ(count_of("SELECT COUNT(*) FROM LOGIN"), 0);
  // A good day and time is taken.
  setenv("TIMESTART", "11/03/2026 10:00:00", 1);
  Outcome good = run(BREVANT_UDEMONIO, "--console", true);
  unsetenv("TIMESTART");
  EXPECT_EQ(good.code, 0) << good.output;
}

// Whatever rollback level the connection string or its data source names,
// the programs' own savepoints and chained commits stand: the sample's
// documents end as they end with the level the programs set, refusals and
// all.
TEST_P(Programs, EveryRollbackLevelGivesTheSameOutcome) {
  if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "rollback levels are the PostgreSQL driver's";
  // The sample confirmed on a fresh database through `prefix` (a driver's
  // connection string or a data source) with the test's schema.
  auto outcome = [&](const std::string& prefix) {
    db_.reset();
    db_ = std::make_unique<TestDatabase>(Backend::PostgreSQL);
    create_schema(schema_files());
    const std::string connect = prefix + ";ConnSettings=" + odbc_quoted(db_->session_setup());
    setenv("BREVANT_CONNECT", connect.c_str(), 1);
    EXPECT_EQ(run(BREVANT_DB, "sample").code, 0);
    Outcome r = run(BREVANT_UDEMONIO, "--console", true);
    EXPECT_EQ(r.code, 0) << r.output;
    db_->reconnect();
    return std::to_string(count_of("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 2")) + "/" +
           std::to_string(count_of("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = -6")) + "/" +
           std::to_string(count_of("SELECT COUNT(*) FROM KVENTA WHERE kvenstatus = 0 AND kventip LIKE 'FC%'")) + "/" +
           std::to_string(count_of("SELECT COUNT(*) FROM DOCUME")) + "/" +
           std::to_string(count_of("SELECT COUNT(*) FROM AUDITO WHERE AudiTexto LIKE 'Error Demonio POS%'"));
  };
  const std::string base = std::getenv("BREVANT_TEST_PG");
  const std::string plain = outcome(base);
  EXPECT_NE(plain.find("/0/"), std::string::npos) << plain;  // no invoice left pending
  for (const char* level : {"0", "1", "2"}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(outcome(base + ";Protocol=7.4-" + level), plain);
  }
  // A data source that names the driver's statement-level rollback.
  const std::filesystem::path ini = scratch("odbc") += ".ini";
  const char* port = std::strstr(base.c_str(), "Port=");
  ASSERT_NE(port, nullptr);
  {
    std::FILE* f = std::fopen(ini.c_str(), "w");
    ASSERT_TRUE(f);
    std::fprintf(f, "[brevant_rollback]\nDriver=PostgreSQL\nServername=127.0.0.1\nPort=%d\nDatabase=brevant\n"
                    "Username=postgres\nProtocol=7.4-2\n", std::atoi(port + 5));
    std::fclose(f);
  }
  const std::string before = std::getenv("ODBCINI") ? std::getenv("ODBCINI") : "";
  setenv("ODBCINI", ini.c_str(), 1);
  const std::string by_dsn = outcome("DSN=brevant_rollback");
  if (before.empty()) unsetenv("ODBCINI");
  else setenv("ODBCINI", before.c_str(), 1);
  std::filesystem::remove(ini);
  EXPECT_EQ(by_dsn, plain);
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
  unsetenv("BREVANT_DB_GROUP");
  unsetenv("BREVANT_CONNECT");
}

}  // namespace
