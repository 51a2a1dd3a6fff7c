// Test databases on the real drivers.
#include "testing/db/test_db.h"

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>

#include <gtest/gtest.h>

#include "runtime/data/dialect.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "runtime/support/text.h"
#include "testing/common/unique_name.h"

namespace brevant::testing {
namespace {

namespace fs = std::filesystem;

std::string diag(SQLSMALLINT type, SQLHANDLE h) {
  SQLCHAR state[8] = {0}, msg[1024] = {0};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  SQLGetDiagRec(type, h, 1, state, &native, msg, sizeof msg, &len);
  return std::string(reinterpret_cast<char*>(state)) + " " + reinterpret_cast<char*>(msg);
}

[[noreturn]] void set_up_failed(const std::string& why) { throw std::runtime_error("test database: " + why); }

bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

// The schema as this build writes it for one server: a template that an
// older build left (in a kept test folder, say) is never taken for this one.
std::string schema_key(Dialect dialect) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  auto add = [&](const std::string& s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    h = (h ^ ';') * 1099511628211ull;
  };
  for (const SchemaFile& f : schema_files())
    for (const std::string& sql : split_statements(f.text))
      add(qv_ascii_upper(sql).rfind("CREATE TABLE", 0) == 0 ? rewrite_ddl(sql, dialect) : sql);
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

// The connection string with its Database= key naming `database`.
std::string with_database(const std::string& connect, const std::string& database) {
  std::string out;
  bool named = false;
  size_t from = 0;
  while (from <= connect.size()) {
    size_t end = connect.find(';', from);
    if (end == std::string::npos) end = connect.size();
    std::string part = connect.substr(from, end - from);
    if (qv_ascii_upper(qv_trim(part.substr(0, part.find('=')))) == "DATABASE") {
      part = "Database=" + database;
      named = true;
    }
    if (!part.empty()) out += (out.empty() ? "" : ";") + part;
    from = end + 1;
  }
  if (!named) out += (out.empty() ? "" : ";") + ("Database=" + database);
  return out;
}

// Connects the program to `connect`, creates every table and ends the
// connection: how a template is filled.
void fill_with_schema(const std::string& connect) {
  setenv("BREVANT_CONNECT", connect.c_str(), 1);
  qvconnected = false;
  QV_DB_AllowCreate(true);
  qv_csc01();
  QV_DB_AllowCreate(false);
  create_schema(schema_files());
  qv_csend();
}

// The run's SQLite file with every table, made by the first case that
// needs it: filled under a name of its own and renamed into place, so a
// case never copies a half-made one.
fs::path sqlite_template(const fs::path& dir) {
  fs::path tpl = dir / ("brevant_tpl_" + schema_key(Dialect::SQLite) + ".db");
  if (fs::exists(tpl)) return tpl;
  fs::path build = dir / ("brevant_tpl_build_" + unique_suffix() + ".db");
  fill_with_schema("Driver=SQLite3;Database=" + build.string() + ";");
  std::error_code ec;
  for (const char* ext : {"-wal", "-shm", "-journal"}) fs::remove(build.string() + ext, ec);
  fs::rename(build, tpl, ec);
  if (ec) set_up_failed("cannot place the schema template " + tpl.string() + ": " + ec.message());
  return tpl;
}

// The run's PostgreSQL database with every table, made once per server
// under an advisory lock that the other test processes wait on. Nobody
// connects to it once it has its name, as CREATE DATABASE ... TEMPLATE needs.
std::string postgres_template(const std::string& server) {
  static std::map<std::string, std::string> made;  // server -> template, in this process
  if (auto it = made.find(server); it != made.end()) return it->second;
  const std::string name = "brevant_tpl_" + schema_key(Dialect::PostgreSQL);
  RawConnection admin(server, "", true);
  if (!admin.connected()) set_up_failed("cannot reach the PostgreSQL test server: " + admin.last_error());
  if (!admin.exec("SELECT pg_advisory_lock(7261541)"))
    set_up_failed("cannot lock the template: " + admin.last_error());
  if (admin.query("SELECT COUNT(*) FROM pg_database WHERE datname = '" + name + "'") == "1") return made[server] = name;
  const std::string build = "brevant_tpl_build_" + unique_suffix();
  if (!admin.exec("CREATE DATABASE " + build)) set_up_failed("cannot create " + build + ": " + admin.last_error());
  fill_with_schema(with_database(server, build));
  if (!admin.exec("ALTER DATABASE " + build + " RENAME TO " + name))
    set_up_failed("cannot name the template " + name + ": " + admin.last_error());
  return made[server] = name;  // the lock goes with the admin connection
}

}  // namespace

const char* backend_name(Backend b) { return b == Backend::SQLite ? "SQLite" : "PostgreSQL"; }

std::vector<Backend> all_backends() { return {Backend::SQLite, Backend::PostgreSQL}; }

TestDatabase::TestDatabase(Backend backend, Tables tables) : backend_(backend) {
  set_fatal_handler([](const std::string& m) { throw FatalStop(m); });
  try {
    const std::string name = "t_" + unique_suffix();
    if (backend == Backend::SQLite) {
      const char* tmp = std::getenv("BREVANT_TEST_TMP");
      fs::path dir = tmp && *tmp ? fs::path(tmp) : fs::temp_directory_path();
      fs::create_directories(dir);
      file_ = (dir / ("brevant_" + name + ".db")).string();
      if (tables == Tables::All) {
        std::error_code ec;
        fs::copy_file(sqlite_template(dir), file_, ec);
        if (ec) set_up_failed("cannot copy the schema template to " + file_ + ": " + ec.message());
      }
      connect_ = "Driver=SQLite3;Database=" + file_ + ";";
    } else {
      const char* pg = std::getenv("BREVANT_TEST_PG");
      if (!pg || !*pg) {
        if (in_ci()) set_up_failed("BREVANT_TEST_PG is not set: the PostgreSQL test server is missing");
        set_fatal_handler(nullptr);
        return;  // not available: the test skips
      }
      admin_connect_ = pg;
      if (tables == Tables::All) {
        const std::string tpl = postgres_template(admin_connect_);
        RawConnection admin(admin_connect_, "", true);
        if (!admin.exec("CREATE DATABASE " + name + " TEMPLATE " + tpl))
          set_up_failed("cannot create database " + name + ": " + admin.last_error());
        database_ = name;
        connect_ = with_database(admin_connect_, name);
      } else {
        RawConnection admin(admin_connect_, "", true);
        if (!admin.exec("CREATE SCHEMA " + name)) set_up_failed("cannot create schema " + name + ": " + admin.last_error());
        schema_ = name;
        connect_ = admin_connect_;
        setup_ = "SET search_path TO " + name;
      }
    }
    connect_program();
  } catch (...) {
    drop();
    unsetenv("BREVANT_CONNECT");
    set_fatal_handler(nullptr);
    throw;
  }
  available_ = true;
}

TestDatabase::~TestDatabase() {
  if (available_) qv_csend();
  unsetenv("BREVANT_CONNECT");
  set_fatal_handler(nullptr);
  drop();
}

void TestDatabase::connect_program() {
  setenv("BREVANT_CONNECT", connect_.c_str(), 1);
  qvconnected = false;
  QV_DB_AllowCreate(true);  // the fresh SQLite file is made by this first connect
  qv_csc01();
  QV_DB_AllowCreate(false);
  if (!setup_.empty()) exec(setup_);
}

// Removes what the constructor made. A drop that fails is only reported:
// the case's result stands, and the run's cluster and test folder go with it.
void TestDatabase::drop() {
  if (!file_.empty()) {
    std::error_code ec;
    for (const char* ext : {"", "-wal", "-shm", "-journal"}) fs::remove(file_ + ext, ec);
  }
  if (schema_.empty() && database_.empty()) return;
  RawConnection admin(admin_connect_, "", true);
  // A connection a case left open must not hold the drop for ever.
  admin.exec("SET lock_timeout = '10s'");
  std::string sql = !database_.empty() ? "DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)"
                                       : "DROP SCHEMA IF EXISTS " + schema_ + " CASCADE";
  if (!admin.exec(sql)) std::cerr << "test database: " << sql << " failed: " << admin.last_error() << "\n";
  schema_.clear();
  database_.clear();
}

void TestDatabase::reconnect() {
  qvconnected = false;
  qv_csc01();
  if (!setup_.empty()) exec(setup_);
}

void TestDatabase::exec(const std::string& sql) {
  qv_data_call([&] { return QV_DB_ExecDirect(hconn_default, sql); });
  qv_commit();
}

RawConnection::RawConnection(const std::string& connect, const std::string& setup, bool autocommit) {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  std::string cs = connect + (connect.find("Protocol=") == std::string::npos ? ";Protocol=7.4-0" : "");
  connected_ = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr,
                                              0, nullptr, SQL_DRIVER_NOPROMPT));
  if (!connected_) error_ = diag(SQL_HANDLE_DBC, dbc);
  if (!autocommit)
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  env_ = env;
  dbc_ = dbc;
  if (!setup.empty()) exec(setup);
}

RawConnection::~RawConnection() {
  SQLHDBC dbc = static_cast<SQLHDBC>(dbc_);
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
  bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  if (!ok) error_ = diag(SQL_HANDLE_STMT, st);
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return ok;
}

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
