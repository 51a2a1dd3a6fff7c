// Test databases on the real drivers.
#include "runtime/data/test_db.h"

#include <sql.h>
#include <sqlext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "runtime/support/text.h"

namespace brevant::testing {
namespace {

// Joins the process id and a counter, so test processes running at once and databases made one
// after another in a process get different names: process 4711 gets "4711_0", then "4711_1". The
// counter is atomic, so threads cannot draw the same number.
std::string unique_suffix() {
  static std::atomic<int> n{0};
  return std::to_string(getpid()) + "_" + std::to_string(n++);
}

// Reads the first diagnostic record of a handle, so it has to run before that handle is freed. The
// zeroed buffers keep the result well formed when there is no record: it is then a single blank.
std::string diag(SQLSMALLINT type, SQLHANDLE h) {
  SQLCHAR state[8] = {0}, msg[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  SQLGetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len);
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(msg);
}

}  // namespace

const char* backend_name(Backend b) { return b == Backend::SQLite ? "SQLite" : "PostgreSQL"; }

std::vector<Backend> all_backends() { return {Backend::SQLite, Backend::PostgreSQL}; }

// An early return still leaves a complete object whose destructor runs; available() is then false,
// and the test has to ask before it uses the database.
TestDatabase::TestDatabase(Backend backend) : backend_(backend) {
  set_fatal_handler([](const std::string& m) { throw FatalStop(m); });
  if (backend == Backend::SQLite) {
    const char* tmp = std::getenv("BREVANT_TEST_TMP");
    std::filesystem::path dir = tmp ? tmp : std::filesystem::temp_directory_path();
    std::filesystem::create_directories(dir);
    file_ = (dir / ("brevant_" + unique_suffix() + ".db")).string();
    connect_ = "Driver=SQLite3;Database=" + file_ + ";";
  } else {
    const char* pg = std::getenv("BREVANT_TEST_PG");
    if (!pg || !*pg) {
      const char* ci = std::getenv("CI");
      if (ci && std::string(ci) == "true") {
        ADD_FAILURE() << "BREVANT_TEST_PG is not set: the PostgreSQL test server is missing";
      }
      return;  // not available: the test skips
    }
    connect_ = pg;
    std::string schema = "t_" + unique_suffix();
    // Autocommit matters here: RawConnection rolls back as it is destroyed, so in manual mode the
    // new schema would vanish with this connection.
    RawConnection admin(connect_, "", true);
    if (!admin.exec("CREATE SCHEMA " + schema)) {
      ADD_FAILURE() << "cannot create test schema: " << admin.last_error();
      return;
    }
    // The search path belongs to a session, so the statement is kept and run again on each new
    // connection, by reconnect() or through session_setup().
    setup_ = "SET search_path TO " + schema;
  }
  setenv("BREVANT_CONNECT", connect_.c_str(), 1);
  qvconnected = false;
  QV_DB_AllowCreate(true);  // the fresh SQLite file is made by this first connect
  qv_csc01();
  // Creation is allowed for the first connect only; reconnect() therefore runs with it off and
  // expects the database to exist.
  QV_DB_AllowCreate(false);
  if (!setup_.empty()) exec(setup_);
  available_ = true;
}

TestDatabase::~TestDatabase() {
  qv_csend();
  unsetenv("BREVANT_CONNECT");
  set_fatal_handler(nullptr);
  if (!file_.empty()) {
    std::error_code ec;
    // SQLite may leave a write-ahead log, its shared-memory file or a rollback journal beside the
    // database; the empty suffix is the database itself. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    for (const char* ext : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(file_ + ext, ec);
  }
}

// Does not end a connection that is still open; it clears the flag and repeats the start-up
// connect, then the session set-up.
void TestDatabase::reconnect() {
  qvconnected = false;
  qv_csc01();
  if (!setup_.empty()) exec(setup_);
}

void TestDatabase::exec(const std::string& sql) {
  qv_data_call([&] { return QV_DB_ExecDirect(hconn_default, sql); });
  qv_commit();
}

// A failed connect does not throw: the object exists and last_error() holds the reason.
RawConnection::RawConnection(const std::string& connect, const std::string& setup, bool autocommit) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  // The default is added only when the caller's string has no Protocol setting of its own, so one
  // given in the connection string wins.
  std::string cs = connect + (connect.find("Protocol=") == std::string::npos ? ";Protocol=7.4-0" : "");
  if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0,
                                      nullptr, SQL_DRIVER_NOPROMPT)))
    error_ = diag(SQL_HANDLE_DBC, dbc);
  // ODBC connections start in autocommit mode, so only manual mode needs a call. It comes before
  // the set-up text, which then belongs to the first open transaction.
  if (!autocommit)
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  env_ = env;
  dbc_ = dbc;
  if (!setup.empty()) exec(setup);
}

RawConnection::~RawConnection() {
  SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
  // Work not committed is dropped. The transaction must end first, as ODBC refuses to disconnect
  // while one is open; then the handles go, the connection before its environment.
  SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, static_cast<SQLHENV>(env_));
}

bool RawConnection::exec(const std::string& sql) {
  SQLHSTMT st = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &st);
  std::string text = sql;
  SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  // ODBC 3 answers SQL_NO_DATA for an UPDATE or DELETE that touches no row, which counts as
  // success here.
  bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  if (!ok) error_ = diag(SQL_HANDLE_STMT, st);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return ok;
}

// A NULL, a missing row and a failed statement all give ""; a statement that fails to execute also
// sets last_error().
std::string RawConnection::query(const std::string& sql) {
  SQLHSTMT st = SQL_NULL_HSTMT;
  SQLAllocHandle(SQL_HANDLE_STMT, static_cast<SQLHDBC>(dbc_), &st);
  std::string text = sql, out;
  SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  if (!SQL_SUCCEEDED(rc)) {
    error_ = diag(SQL_HANDLE_STMT, st);
  } else if (SQL_SUCCEEDED(SQLFetch(st))) {
    char buf[512] = {};
    SQLLEN len = 0;
    // The buffer holds 511 bytes and the terminator. Truncation counts as success in ODBC, so a
    // longer value comes back cut.
    if (SQL_SUCCEEDED(SQLGetData(st, 1, SQL_C_CHAR, buf, sizeof buf, &len)) && len != SQL_NULL_DATA) out = buf;
    out = qv_rtrim(out);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return out;
}

bool RawConnection::commit() {
  return SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, static_cast<SQLHDBC>(dbc_), SQL_COMMIT));
}

}  // namespace brevant::testing
