// The SQL pass-through on a connection of its own over unixODBC.
#include "library/passthrough.h"

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <optional>

#include "library/text.h"
#include "runtime/data/dialect.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/qvdatapr.h"

namespace brevant::xkernel {

namespace {

void wipe(std::string& s) { std::fill(s.begin(), s.end(), '\0'); }

char type_code(SQLSMALLINT sql_type) {
  switch (sql_type) {
    case SQL_DECIMAL:
    case SQL_NUMERIC:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return 'N';
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return 'D';
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return 'T';
    case SQL_BIT:
      return 'L';
    default:
      return 'C';
  }
}

// Every column is read as the driver's text and converted here: exact for
// DECIMAL and NUMERIC, and the empty date of the database (the year 1) reads
// as the empty date, as the data layer reads it.
Value to_value(char type, const std::string& text) {
  switch (type) {
    case 'N': {
      if (auto d = Decimal::parse(text)) return Value(*d);
      // A floating column may come in exponent form.
      char* end = nullptr;
      double v = std::strtod(text.c_str(), &end);
      return Value(end != text.c_str() ? Decimal::from_double(v) : Decimal(0));
    }
    case 'D':
      return Value(qv_str_to_date(text));
    case 'T':
      return Value(qv_str_to_datetime(text));
    case 'L': {
      std::string t = trim_blanks(text);
      return Value(!t.empty() && t != "0" && t[0] != 'f' && t[0] != 'F');
    }
    default:
      return Value(text);  // CHAR(n) stays padded as the server gives it
  }
}

// The column's text in the current row; nullopt for NULL. False on a driver
// error.
bool read_text(SQLHSTMT st, SQLUSMALLINT col, std::optional<std::string>& out) {
  std::string text;
  char buf[4096];
  for (;;) {
    SQLLEN ind = 0;
    SQLRETURN rc = SQLGetData(st, col, SQL_C_CHAR, buf, sizeof buf, &ind);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return false;
    if (ind == SQL_NULL_DATA) {
      out.reset();
      return true;
    }
    bool more = rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf));
    size_t got = more ? sizeof buf - 1 : static_cast<size_t>(ind);
    text.append(buf, got);
    if (!more) break;
  }
  out = std::move(text);
  return true;
}

bool floating(SQLSMALLINT sql_type) {
  return sql_type == SQL_REAL || sql_type == SQL_FLOAT || sql_type == SQL_DOUBLE;
}

// The decimal places a number is written with at the fewest.
int places(const Decimal& n) {
  const std::string t = n.to_string();
  const size_t point = t.find('.');
  return point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
}

// The current result set, described and read to its end. False on a driver
// error.
bool read_result(SQLHSTMT st, SQLSMALLINT ncols, ResultCursor& out) {
  // A number column's scale is the one the driver describes, raised to the
  // one every value read needs: a floating column has none, and SQLite's
  // driver describes DECIMAL and NUMERIC with none (as text or as a double),
  // and no export may round what the query gave.
  std::vector<CursorColumn> cols;
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(ncols); ++i) {
    SQLCHAR name[256] = {0};
    SQLSMALLINT name_len = 0, sql_type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (!SQL_SUCCEEDED(SQLDescribeCol(st, i, name, sizeof name, &name_len, &sql_type, &size, &digits, &nullable)))
      return false;
    CursorColumn c;
    c.name = reinterpret_cast<char*>(name);
    c.type = type_code(sql_type);
    if (c.type == 'C') {
      // Some drivers describe DECIMAL (SQLite) or boolean (PostgreSQL)
      // columns as text; the server's own type name still tells.
      SQLCHAR type_name[64] = {0};
      SQLColAttribute(st, i, SQL_DESC_TYPE_NAME, type_name, sizeof type_name, nullptr, nullptr);
      std::string t = upper(reinterpret_cast<char*>(type_name));
      if (t.rfind("DECIMAL", 0) == 0 || t.rfind("NUMERIC", 0) == 0) c.type = 'N';
      if (t == "BOOL" || t == "BOOLEAN") c.type = 'L';
    }
    c.width = static_cast<int>(std::min<SQLULEN>(size, 1u << 30));
    c.decimals = c.type == 'N' && !floating(sql_type) ? std::max<int>(digits, 0) : 0;
    cols.push_back(std::move(c));
  }
  std::vector<std::vector<Value>> rows;
  for (;;) {
    SQLRETURN rc = SQLFetch(st);
    if (rc == SQL_NO_DATA) break;
    if (!SQL_SUCCEEDED(rc)) return false;
    std::vector<Value> row;
    for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(ncols); ++i) {
      char type = cols[i - 1].type;
      std::optional<std::string> text;
      if (!read_text(st, i, text)) return false;
      row.push_back(text ? to_value(type, *text) : empty_value(type));
      if (type == 'N') cols[i - 1].decimals = std::max(cols[i - 1].decimals, places(row.back().number()));
    }
    rows.push_back(std::move(row));
  }
  ResultCursor cursor(std::move(cols));
  for (std::vector<Value>& row : rows) cursor.append(std::move(row));
  out = std::move(cursor);
  return true;
}

// Reads every result set of an executed statement and closes its cursor.
// The first result set lands in `first`. The number of result sets, at least
// 1 for a statement that succeeded without any; -1 on a driver error.
int collect(SQLHSTMT st, SQLRETURN executed, std::optional<ResultCursor>& first) {
  // SQL_NO_DATA: a searched UPDATE or DELETE that touched no row.
  if (!SQL_SUCCEEDED(executed) && executed != SQL_NO_DATA) return k_sql_connection_failure;
  int sets = 0;
  SQLRETURN rc = executed;
  while (SQL_SUCCEEDED(rc)) {
    SQLSMALLINT ncols = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(st, &ncols))) {
      SQLFreeStmt(st, SQL_CLOSE);
      return k_sql_connection_failure;
    }
    if (ncols > 0) {
      ResultCursor c;
      if (!read_result(st, ncols, c)) {
        SQLFreeStmt(st, SQL_CLOSE);
        return k_sql_connection_failure;
      }
      if (sets++ == 0) first = std::move(c);
    }
    rc = SQLMoreResults(st);
  }
  SQLFreeStmt(st, SQL_CLOSE);
  if (rc != SQL_NO_DATA) return k_sql_connection_failure;
  return std::max(sets, 1);
}

class StmtHandle {
 public:
  explicit StmtHandle(SQLHDBC dbc) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h_))) h_ = SQL_NULL_HSTMT;
  }
  ~StmtHandle() {
    if (h_ != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, h_);
  }
  StmtHandle(const StmtHandle&) = delete;
  StmtHandle& operator=(const StmtHandle&) = delete;
  SQLHSTMT get() const { return h_; }

 private:
  SQLHSTMT h_ = SQL_NULL_HSTMT;
};

SQLCHAR* sql_text(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

// One ODBC connection with autocommit on.
class Connection {
 public:
  // The text may hold a password: every copy made here is wiped.
  static std::unique_ptr<Connection> open(std::string given) {
    // Read and written as the library's own connection: the driver's
    // spellings, no key twice, the driver's log off, no rollback by the
    // driver (its savepoints would keep the isolation level from being set).
    std::string fault;
    std::string connection_string = odbc_connection_text(given, "", "", fault);
    wipe(given);
    if (connection_string.empty()) return nullptr;
    auto c = std::unique_ptr<Connection>(new Connection);
    bool ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &c->env_));
    if (ok) {
      SQLSetEnvAttr(c->env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
      ok = SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, c->env_, &c->dbc_));
    }
    if (ok) {
      SQLSetConnectAttr(c->dbc_, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
      ok = SQL_SUCCEEDED(SQLDriverConnect(c->dbc_, nullptr, sql_text(connection_string), SQL_NTS, nullptr, 0,
                                          nullptr, SQL_DRIVER_NOPROMPT));
    }
    wipe(connection_string);
    if (!ok) return nullptr;
    c->connected_ = true;
    SQLSetConnectAttr(c->dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    SQLCHAR dbms[128] = {0};
    SQLGetInfo(c->dbc_, SQL_DBMS_NAME, dbms, sizeof dbms, nullptr);
    const std::string name = upper(reinterpret_cast<char*>(dbms));
    c->dialect_ = name.find("SQLITE") != std::string::npos     ? Dialect::SQLite
                  : name.find("POSTGRES") != std::string::npos ? Dialect::PostgreSQL
                                                               : Dialect::Deployed;
    return c;
  }

  // A unit of work's statement, in the form the server knows (none sent
  // when it has no such statement).
  void unit_of_work(const char* sql) {
    std::optional<ResultCursor> ignored;
    const std::string text = unit_of_work_text(sql, dialect_);
    if (!text.empty()) execute(text, ignored);
  }

  ~Connection() {
    prepared_.reset();
    if (connected_) SQLDisconnect(dbc_);
    if (dbc_ != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    if (env_ != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }

  int prepare(std::string sql) {
    auto st = std::make_unique<StmtHandle>(dbc_);
    if (st->get() == SQL_NULL_HSTMT) return k_sql_environment_failure;
    // The statement prepared before is gone even when this one fails.
    prepared_.reset();
    if (trim_blanks(sql).empty()) return k_sql_connection_failure;
    if (!SQL_SUCCEEDED(SQLPrepare(st->get(), sql_text(sql), SQL_NTS))) return k_sql_connection_failure;
    prepared_ = std::move(st);
    return 1;
  }

  int execute_prepared(std::optional<ResultCursor>& first) {
    if (!prepared_) return k_sql_connection_failure;
    return collect(prepared_->get(), SQLExecute(prepared_->get()), first);
  }

  // The table's name and schema as the catalogue spells them, for a name
  // compared without regard to capitals; nullopt when there is no such table.
  std::optional<std::pair<std::string, std::string>> catalogue_table(const std::string& schema,
                                                                     const std::string& table) {
    StmtHandle st(dbc_);
    if (st.get() == SQL_NULL_HSTMT) return std::nullopt;
    std::string types = "TABLE,VIEW";
    if (!SQL_SUCCEEDED(SQLTables(st.get(), nullptr, 0, nullptr, 0, nullptr, 0, sql_text(types), SQL_NTS)))
      return std::nullopt;
    std::string want_schema = upper(schema), want = upper(table);
    while (SQL_SUCCEEDED(SQLFetch(st.get()))) {
      std::optional<std::string> sch, name;
      if (!read_text(st.get(), 2, sch) || !read_text(st.get(), 3, name) || !name) continue;
      if (upper(*name) != want) continue;
      if (!want_schema.empty() && upper(sch.value_or("")) != want_schema) continue;
      return std::make_pair(sch.value_or(""), *name);
    }
    return std::nullopt;
  }

  int execute(std::string sql, std::optional<ResultCursor>& first) {
    StmtHandle st(dbc_);
    if (st.get() == SQL_NULL_HSTMT) return k_sql_environment_failure;
    return collect(st.get(), SQLExecDirect(st.get(), sql_text(sql), SQL_NTS), first);
  }

 private:
  Connection() = default;
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool connected_ = false;
  Dialect dialect_ = Dialect::Deployed;
  std::unique_ptr<StmtHandle> prepared_;
};

std::unique_ptr<Connection>& xhandler() {
  static std::unique_ptr<Connection> handler;
  return handler;
}

BrowseWindow& browse_window() {
  static BrowseWindow window;
  return window;
}

// A statement that succeeded with a result set replaces micursor with it.
int deliver(int result, std::optional<ResultCursor>& first) {
  if (result > 0 && first) set_micursor(std::move(*first));
  return result;
}

bool identifier(const std::string& s) {
  if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
  return std::all_of(s.begin(), s.end(), [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x80 && (std::isalnum(u) || u == '_');
  });
}

// A table name, optionally with its schema: "produc", "qor.produc".
bool table_name(const std::string& s) {
  size_t dot = s.find('.');
  if (dot == std::string::npos) return identifier(s);
  return identifier(s.substr(0, dot)) && identifier(s.substr(dot + 1));
}

// The connection string of the data store "Default" from its settings: a
// setting that already is a whole connection string is used as it is.
std::string local_connection_string() {
  DataStoreSettings st = data_store_settings();
  std::string fault;
  std::string s = odbc_connection_text(st.dsn, st.uid, st.pwd, fault);
  wipe(st.pwd);
  return s;
}

}  // namespace

bool xconnect(const std::string& connection_string) {
  xhandler().reset();
  xhandler() = Connection::open(connection_string);
  return xhandler() != nullptr;
}

void xdisconnect() { xhandler().reset(); }

bool isdbf() { return xhandler() == nullptr; }

int prepareSQL(const std::string& sql) {
  if (!xhandler()) return k_sql_environment_failure;
  return xhandler()->prepare(sql);
}

int execSQL(const std::string& sql) {
  if (!xhandler()) return k_sql_environment_failure;
  std::optional<ResultCursor> first;
  int rc = sql.empty() ? xhandler()->execute_prepared(first) : xhandler()->execute(sql, first);
  return deliver(rc, first);
}

void beginWork(const Value& read_committed) {
  if (!xhandler()) return;
  xhandler()->unit_of_work("begin work");
  xhandler()->unit_of_work(read_committed.empty() ? "set transaction isolation level read uncommitted"
                                                  : "set transaction isolation level read committed");
}

void commitWork() {
  if (xhandler()) xhandler()->unit_of_work("commit work");
}

void show_browse_window(const std::string& title, const ResultCursor& rows) {
  if (browse_window()) browse_window()(title, rows);
}

BrowseWindow set_browse_window(BrowseWindow window) {
  BrowseWindow previous = std::move(browse_window());
  browse_window() = std::move(window);
  return previous;
}

std::optional<ResultCursor> select_table(const std::string& table, const std::string& order_column) {
  std::string name = trim_blanks(table);
  if (!table_name(name) || (!order_column.empty() && !identifier(order_column))) return std::nullopt;
  std::unique_ptr<Connection> local;
  Connection* c = xhandler().get();
  if (!c) {
    local = Connection::open(local_connection_string());
    if (!local) return std::nullopt;
    c = local.get();
  }
  size_t dot = name.find('.');
  auto found = dot == std::string::npos ? c->catalogue_table("", name)
                                        : c->catalogue_table(name.substr(0, dot), name.substr(dot + 1));
  if (!found) return std::nullopt;
  auto quoted = [](const std::string& id) { return "\"" + id + "\""; };
  std::string sql = "select * from " + (dot == std::string::npos || found->first.empty() ? std::string()
                                                                                         : quoted(found->first) + ".") +
                    quoted(found->second);
  if (!order_column.empty()) sql += " order by " + order_column;
  std::optional<ResultCursor> rows;
  if (c->execute(sql, rows) <= 0 || !rows) return std::nullopt;
  return rows;
}

void xbrowse(const std::string& table) {
  if (std::optional<ResultCursor> rows = select_table(table)) show_browse_window(trim_blanks(table), *rows);
}

}  // namespace brevant::xkernel
