// The data library over unixODBC. See qvlib.h for what callers rely on.
//
// PostgreSQL aborts the whole transaction when one statement fails, while
// the callers expect a failed statement to leave earlier uncommitted work in
// place (a duplicate insert, a locked row, a missing table are answered and
// the caller goes on). The driver's own remedy, a savepoint before every
// statement, doubles each round trip. Here a savepoint is set only before the
// statements that can fail and go on: reads for update, updates, deletes,
// inserts into tables with foreign keys, and the first run of any statement
// (a missing table shows there). Other inserts take ON CONFLICT DO NOTHING
// and report a duplicate from the row count. A failure that no savepoint
// covered is reported as fatal, since the transaction is gone.
#include "runtime/data/qvlib.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <libpq-fe.h>
#include <sql.h>
#include <odbcinst.h>
#include <sqlext.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <atomic>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/data/answers.h"
#include "runtime/data/connect_watch.h"
#include "runtime/data/driver_log.h"
#include "runtime/data/connection_string.h"
#include "runtime/data/dialect.h"
#include "runtime/data/held_writes.h"
#include "runtime/data/odbc_diagnostic.h"
#include "runtime/data/pg_login.h"
#include "runtime/data/sqlite_name.h"
#include "runtime/support/datetime.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {
using data_internal::connection_string;
using data_internal::reaches_sqlite;
using data_internal::StoreSettings;
namespace {

constexpr int k_fail = -1;
constexpr int k_no_data = 100;

using ErrorInfo = OdbcDiagnostic;

struct Conn {
  SQLHDBC dbc = SQL_NULL_HDBC;
  // SQLite through a second name of its file (a hard link): the -wal and
  // -shm this connection made beside that name, and the WAL's path.
  std::vector<std::string> made_beside;
  std::string wal;
  std::string sqlite_path;  // SQLite: the database file the connection names
  SQLHSTMT aux = SQL_NULL_HSTMT;  // savepoints and catalogue look-ups
  std::string store;
  int kind = 0;
  Dialect dialect = Dialect::Deployed;
  DialectOptions options;
  bool autocommit_off = false;
  // With autocommit off: whether the driver has a transaction open (it
  // begins one, with a round trip of its own, before the first statement
  // after a commit or rollback), and whether a chained commit began it.
  bool driver_in_transaction = false;
  bool chain_commits = false;
  bool chained_unused = false;
  bool preserves_cursors = true;
  // SQLite: transactions of our own (the driver stays in autocommit), begun
  // at the first write so that reads outside a write see other programs'
  // commits instead of a snapshot held since the last commit.
  bool own_transactions = false;
  bool in_transaction = false;
  // A write (or read for update) succeeded since the last commit or rollback.
  bool wrote = false;
  // SQLite: the writes of a unit held to its commit (held_writes.h), and
  // whether the open transaction is one statement's of that unit.
  held_writes::HeldUnit held;
  bool held_statement = false;
  // The running statement is a plain read of a held unit that runs alone
  // and is kept for the unit's check.
  bool held_read = false;
  // The rows the held statement's write is about to change, read before it.
  std::optional<held_writes::ImageQuery> held_image;
  std::vector<held_writes::Row> held_image_rows;
  long query_timeout = 0;  // seconds a statement may take on the server; 0 none
  ErrorInfo error;
  // The table of the last write (or lock read) that failed: what a row held
  // by another belongs to.
  std::string failed_table;
  std::unordered_map<std::string, int> ids;
  // Statements with an open cursor; few at a time, so a plain list.
  struct CursorList {
    std::vector<int> items;
    void insert(int h) {
      if (std::find(items.begin(), items.end(), h) == items.end()) items.push_back(h);
    }
    void erase(int h) {
      auto it = std::find(items.begin(), items.end(), h);
      if (it != items.end()) {
        *it = items.back();
        items.pop_back();
      }
    }
    void clear() { items.clear(); }
  } open_cursors;
  QvRoundTrips trips;
  // PostgreSQL: a savepoint of ours is set in the open transaction. It is
  // released as the next one is set, in the same round trip, so that they
  // never nest: a transaction holds at most one subtransaction of ours.
  bool savepoint_held = false;
  // PostgreSQL: the server's own wait for a locked row, when the caller
  // abandons its whole unit of work at a lock error (0: the short wait of
  // the options, with a savepoint for the caller's retry). The value in
  // force is tracked, and what a rollback brings back.
  long server_lock_wait_ms = 0;
  long lock_wait_applied = -1;    // -1: as the session set it, untouched
  long lock_wait_committed = -1;
  long backend_pid = 0;  // PostgreSQL: the server process of this session, for the stop watch's look
  long client_lock_wait_ms = -1;  // the session's own, as set at connect
  // Lookups answered from memory while the caller keeps them (answers.h).
  data_internal::ConnectionAnswers answers;
  bool timing = false;  // the benchmarks' statement times
  std::map<std::string, QvStatementTime> times;
};

enum class Kind { Short, Long, Double, Date, DateTime, Char, LongChar };

struct Column {
  Kind kind = Kind::Char;
  int width = 0;
  std::vector<char> buf;
  SQLLEN ind = SQL_NULL_DATA;
};

struct Param {
  Kind kind = Kind::Char;
  SQLSMALLINT sqltype = SQL_CHAR;
  int digits = 0, decimals = 0, width = 0;
  std::vector<char> buf;
  SQLBIGINT ival = 0;
  SQLLEN ind = 0;
};

using Row = std::vector<std::optional<std::string>>;

struct Stmt {
  int conn = -1;
  std::string program, id;
  int update = 0;
  SQLHSTMT h = SQL_NULL_HSTMT;
  std::string sql;       // as written
  std::string run_sql;   // as sent
  bool prepared = false;
  bool verified = false;  // ran once without error
  bool needs_savepoint = false;
  bool tolerant_insert = false;
  long insert_rows = 1;  // rows of a tolerant insert's VALUES list
  bool ends_transaction = false;  // COMMIT, ROLLBACK or BEGIN of its own
  bool is_insert = false;
  bool cacheable = false;            // a lookup in answered tables only
  bool unit_only = false;            // one of them is answered only inside its unit
  int text_id = 0;                   // equal for equal texts and columns
  std::vector<std::string> tables;   // the tables it reads
  std::vector<std::string> all_words;  // every word of a write's text, once
  std::vector<std::string> words;    // the answered tables a write names, to drop answers
  long classified = -1;              // the connection's tables_generation it was classified under
  ChangedColumns changed;            // what a write can change in its rows
  std::shared_ptr<const std::vector<std::string>> names;  // a lookup's words, as its answers keep
  bool is_query = false;
  bool writes = false;  // a write or a read for update
  std::string write_table;  // the table a write changes or a lock read locks, in capitals
  int fetch_size = 0;
  std::vector<Column> cols;
  std::vector<Param> params;
  bool cursor_open = false;
  bool from_cache = false;  // current row and the rest come from `cache` or `answer`
  Row current;
  std::deque<Row> cache;
  // A kept answer being read: its rows are shared, not copied.
  std::shared_ptr<const std::deque<Row>> answer;
  size_t answer_next = 0;
  const Row* shown = nullptr;  // the answer's current row
};

SQLHENV g_env = SQL_NULL_HENV;
std::map<std::string, StoreSettings> g_stores;
std::vector<std::unique_ptr<Conn>> g_conns;
// The statement running while the server may wait long for a row, for a
// cancel from another thread: published, cancelled and freed under one
// lock, so a cancel never meets a statement handle that is gone. The other
// thread reads nothing else of the library: what it needs to ask the
// server whether the statement waits (its session's process, the login's
// parameters) is published with it.
std::mutex g_waiting_mutex;
SQLHSTMT g_waiting = SQL_NULL_HSTMT;
long g_waiting_pid = 0;
std::chrono::steady_clock::time_point g_waiting_since;
unsigned long g_waiting_turn = 0;  // one more at every statement published
PgParameters g_watch_login;        // the server the published statements run on
// The published statement a cancel was sent to: a cancel that lands just as
// the statement ends (after the server answered, before the statement is
// taken back) finds it no longer running, and the driver closes it instead,
// so its answer can't be read. The statement then counts as cancelled.
SQLHSTMT g_cancelled = SQL_NULL_HSTMT;
void publish_waiting(SQLHSTMT h, long pid) {
  std::lock_guard<std::mutex> lock(g_waiting_mutex);
  g_waiting = h;
  g_waiting_pid = pid;
  g_waiting_since = std::chrono::steady_clock::now();
  ++g_waiting_turn;
  g_cancelled = SQL_NULL_HSTMT;
}
// Takes the published statement back; true when a cancel was sent to it.
bool take_back_waiting(SQLHSTMT h) {
  std::lock_guard<std::mutex> lock(g_waiting_mutex);
  if (g_waiting == h) g_waiting = SQL_NULL_HSTMT;
  const bool cancelled = g_cancelled == h;
  g_cancelled = SQL_NULL_HSTMT;
  return cancelled;
}
void free_statement(SQLHSTMT h) {
  std::lock_guard<std::mutex> lock(g_waiting_mutex);
  if (g_waiting == h) g_waiting = SQL_NULL_HSTMT;
  SQLFreeHandle(SQL_HANDLE_STMT, h);
}
std::vector<std::unique_ptr<Stmt>> g_stmts;
std::string g_connect_error;
long g_generation = 0;
bool g_may_create = false;
bool g_connect_embedded = false;  // the last failed connect was to an SQLite file
std::string g_connect_refusal;    // its state when a setting must be mended
std::string g_connect_refusal_detail;
// The file data source of the last connect and the keys it gave; the file
// a fault of its reading is in.
std::string g_connect_file, g_connect_fault_file;
std::vector<std::string> g_connect_file_keys;
// The data source a whole connection string names (DSN), and the keys the
// string gives itself.
std::string g_connect_dsn;
std::string g_connect_fault_dsn;  // the data source a fault of the reading is about
bool g_connect_dsn_from_file = false;  // the DSN is one the file data source gave
std::vector<std::string> g_connect_string_keys;
// Where the login's user and password came from (see QV_DB_LastConnectLoginPlace).
std::string g_connect_uid_place, g_connect_pwd_place;

// Ends the stop watch (see QV_DB_WatchLockWaits); true when one ran.
bool end_lock_watch();

using TimeTaken = std::chrono::steady_clock::time_point;
TimeTaken time_start(const Conn* c) { return c->timing ? std::chrono::steady_clock::now() : TimeTaken{}; }
void time_end(Conn* c, const std::string& what, TimeTaken started) {
  if (!c->timing) return;
  QvStatementTime& t = c->times[what];
  t.count += 1;
  t.micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
}

Conn* conn_of(int h) {
  return h >= 0 && h < static_cast<int>(g_conns.size()) && g_conns[h] ? g_conns[h].get() : nullptr;
}
Stmt* stmt_of(int h) {
  return h >= 0 && h < static_cast<int>(g_stmts.size()) && g_stmts[h] ? g_stmts[h].get() : nullptr;
}
StoreSettings* store_of(const std::string& name) {
  auto it = g_stores.find(qv_ascii_upper(name));
  return it == g_stores.end() ? nullptr : &it->second;
}


// SQLite says only "disk I/O error" (or "database or disk is full") for a
// write past the process's file-size limit (ulimit -f, a service's
// LimitFSIZE=), which fails with EFBIG since SIGXFSZ is ignored: when one of
// the database's files has reached that limit, the error names it.
void name_file_size_limit(Conn* c) {
  if (c->kind != k_dbms_sqlite || c->sqlite_path.empty()) return;
  const std::string& m = c->error.message;
  if (m.find("I/O error") == std::string::npos && m.find("is full") == std::string::npos) return;
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  // A write of a page or so would have passed it.
  constexpr unsigned long long k_write = 65536;
  for (const char* ext : {"", "-wal", "-shm", "-journal"}) {
    struct stat st {};
    if (::stat((c->sqlite_path + ext).c_str(), &st) != 0 ||
        static_cast<unsigned long long>(st.st_size) + k_write < limit.rlim_cur)
      continue;
    c->error.message += " (la base de datos no puede crecer más: este proceso tiene un límite de tamaño de archivo de " +
                        std::to_string(static_cast<unsigned long long>(limit.rlim_cur)) +
                        " bytes, el de ulimit -f o de LimitFSIZE= en su servicio)";
    return;
  }
}

int fail(Conn* c, SQLSMALLINT type, SQLHANDLE h) {
  if (c) {
    c->error = odbc_diagnostic(type, h);
    name_file_size_limit(c);
  }
  return k_fail;
}

int fail_with(Conn* c, const std::string& message, const std::string& state, long native) {
  if (c) c->error = {message, state, native};
  return k_fail;
}

int no_data(Conn* c) {
  if (c) c->error = {"No data found", "02000", 100};
  return k_no_data;
}

// Fixed-width columns count characters.
size_t char_count(const std::string& s) { return qv_char_count(s); }
std::string fit(const std::string& s, int width) { return qv_fit_chars(s, width > 0 ? width : 0); }

// Before anything is sent: the transaction the driver begins first, when
// none is open. A prepared statement's BEGIN is a round trip of its own; a
// text sent whole carries it in front, in the same round trip.
void before_send(Conn* c, bool prepared) {
  c->chained_unused = false;
  if (!c->autocommit_off || c->driver_in_transaction) return;
  if (prepared) c->trips.begins += 1;
  c->driver_in_transaction = true;
}

// Runs a statement of the library's own (a savepoint, a session setting).
// Its error is kept for the caller: a value the server refuses there is a
// setting refused, never the fault of the values the caller sends, so it is
// reported under the driver's general state with the server's in brackets.
bool exec_aux(Conn* c, const char* sql, long QvRoundTrips::*counter) {
  SQLFreeStmt(c->aux, SQL_CLOSE);
  before_send(c, false);
  SQLRETURN rc = SQLExecDirect(c->aux, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
  c->trips.*counter += 1;
  const bool ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
  if (!ok) {
    c->error = odbc_diagnostic(SQL_HANDLE_STMT, c->aux);
    // A read too meets the file-size limit (the -shm it needs can't be made).
    name_file_size_limit(c);
    const std::string& st = c->error.state;
    if (st.rfind("22", 0) == 0 || st.rfind("23", 0) == 0) {
      c->error.message = "\"" + std::string(sql) + "\" refused [" + st + "]: " + c->error.message;
      c->error.state = "HY000";
    }
  }
  SQLFreeStmt(c->aux, SQL_CLOSE);
  return ok;
}

// Sets the savepoint a statement that may fail runs under, releasing the
// previous one (its statement succeeded or was rolled back to it) first.
bool set_savepoint(Conn* c) {
  const char* sql = c->savepoint_held ? "RELEASE SAVEPOINT qv_sp; SAVEPOINT qv_sp" : "SAVEPOINT qv_sp";
  bool ok = exec_aux(c, sql, &QvRoundTrips::savepoints);
  c->savepoint_held = ok;
  return ok;
}

// Puts the wait for a locked row that the next write needs in force: the
// server's long one while the caller abandons its unit at a lock error, the
// session's own (set at connect) otherwise. The statement's time limit goes
// with it, in the same round trip, raised by the wait: a statement may wait
// the whole lock wait for its row and still have its own limit to run, so a
// held row is never cut short as a statement running too long.
bool apply_lock_wait(Conn* c) {
  if (c->server_lock_wait_ms == 0 && c->lock_wait_applied < 0) return true;  // never changed here
  // A session that set no wait of its own has the server's default, none.
  const long wanted = c->server_lock_wait_ms > 0 ? c->server_lock_wait_ms : std::max(c->client_lock_wait_ms, 0L);
  if (c->lock_wait_applied == wanted) return true;
  std::string sql = "SET lock_timeout = " + std::to_string(wanted);
  if (c->query_timeout > 0)
    sql += "; SET statement_timeout = " +
           std::to_string(std::min<long long>(c->query_timeout * 1000LL + wanted, INT_MAX));
  if (!exec_aux(c, sql.c_str(), &QvRoundTrips::statements)) return false;
  c->lock_wait_applied = wanted;
  return true;
}

// A statement that ends or begins a transaction by itself.
bool ends_transaction(const std::string& keyword) {
  return keyword == "COMMIT" || keyword == "ROLLBACK" || keyword == "END" || keyword == "ABORT" ||
         keyword == "BEGIN";
}

int text_id_of(const std::string& sql, const std::vector<Column>& cols);

// What the tables the caller named make of a statement: whether its lookups
// may be answered, and which of the tables a write names drop answers. Made
// again whenever the caller names other tables.
void classify(const Conn* c, Stmt* s) {
  s->classified = c->answers.generation();
  const bool lookup = s->is_query && !s->writes;
  data_internal::ConnectionAnswers::Classification k = c->answers.classify(lookup, s->tables, s->sql, s->all_words);
  s->cacheable = k.cacheable;
  s->unit_only = k.unit_only;
  s->names = std::move(k.names);
  s->words = std::move(k.words);
  if (s->cacheable) s->text_id = text_id_of(s->run_sql, s->cols);
}

void classify_if_stale(const Conn* c, Stmt* s) {
  if (s->classified != c->answers.generation()) classify(c, s);
}

bool pg_table_has_foreign_keys(Conn* c, const std::string& table) {
  std::string q =
      "SELECT COUNT(*) FROM pg_constraint c JOIN pg_class r ON r.oid = c.conrelid "
      "WHERE c.contype = 'f' AND r.relname = ?";
  SQLFreeStmt(c->aux, SQL_CLOSE);
  SQLFreeStmt(c->aux, SQL_RESET_PARAMS);
  SQLLEN ind = SQL_NTS, out_ind = 0;
  SQLBIGINT n = 1;  // when in doubt, protect the insert
  SQLBindParameter(c->aux, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, table.size(), 0,
                   const_cast<char*>(table.c_str()), 0, &ind);
  before_send(c, true);  // with a parameter: prepared by the driver
  if (SQL_SUCCEEDED(SQLExecDirect(c->aux, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS)) &&
      SQL_SUCCEEDED(SQLFetch(c->aux)))
    SQLGetData(c->aux, 1, SQL_C_SBIGINT, &n, 0, &out_ind);
  c->trips.statements += 1;
  SQLFreeStmt(c->aux, SQL_CLOSE);
  SQLFreeStmt(c->aux, SQL_RESET_PARAMS);
  return n != 0;
}

// The rows of an insert's VALUES list: its parenthesised groups.
long values_rows(const std::string& sql) {
  const size_t at = qv_ascii_upper(sql).rfind("VALUES");
  if (at == std::string::npos) return 1;
  long rows = 0;
  int depth = 0;
  bool quoted = false;
  for (size_t i = at; i < sql.size(); ++i) {
    const char ch = sql[i];
    if (ch == '\'') quoted = !quoted;
    if (quoted) continue;
    if (ch == '(' && depth++ == 0) ++rows;
    if (ch == ')') --depth;
  }
  return std::max(rows, 1L);
}

// A number for a statement's text and result columns, the same for every
// statement that sends that text and binds those columns, so that their
// lookups share answers.
int text_id_of(const std::string& sql, const std::vector<Column>& cols) {
  static std::unordered_map<std::string, int> ids;
  std::string key = sql;
  for (const Column& c : cols) key += '\x1f' + std::to_string(static_cast<int>(c.kind)) + ':' + std::to_string(c.width);
  auto [it, added] = ids.emplace(std::move(key), static_cast<int>(ids.size()) + 1);
  return it->second;
}

// How a parameter is bound: its C and SQL types, size and digits (the
// values are left out).
held_writes::ParamValue binding_of(const Param& p) {
  held_writes::ParamValue b;
  switch (p.kind) {
    case Kind::Short:
    case Kind::Long:
      b.c_type = SQL_C_SBIGINT;
      b.sql_type = SQL_INTEGER;
      break;
    case Kind::Double:
      b.sql_type = SQL_DECIMAL;
      b.size = static_cast<SQLULEN>(p.digits);
      b.digits = static_cast<SQLSMALLINT>(p.decimals);
      break;
    case Kind::Date:
      b.sql_type = SQL_TYPE_DATE;
      b.size = 10;
      break;
    case Kind::DateTime:
      b.sql_type = SQL_TYPE_TIMESTAMP;
      b.size = 19;
      break;
    case Kind::Char:
    case Kind::LongChar:
      b.sql_type = p.kind == Kind::Char ? SQL_CHAR : SQL_LONGVARCHAR;
      b.size = static_cast<SQLULEN>(std::max(p.width, 1));
      break;
  }
  return b;
}

// The table whose rows a write changes or a read for update locks (for a
// lock read or a delete, the first of its own FROM, never one of a
// subquery's), in capitals; "" when its text doesn't say.
std::string table_written(const std::string& sql, bool lock_read) {
  const std::vector<std::string> w = statement_words(sql);
  if (!lock_read && w.size() >= 3 && w[0] == "INSERT" && w[1] == "INTO") return w[2];
  if (!lock_read && w.size() >= 2 && w[0] == "UPDATE") return w[1];
  const std::vector<std::string> read = tables_read(sql, true);
  return read.empty() ? "" : read.front();
}

int prepare(Stmt* s) {
  Conn* c = conn_of(s->conn);
  if (!c) return k_fail;
  s->run_sql = rewrite_sql(s->sql, c->dialect, c->options);
  std::string kw = first_keyword(s->run_sql);
  s->is_query = kw == "SELECT";
  s->writes = !s->is_query || is_lock_read(s->sql);
  s->needs_savepoint = false;
  s->tolerant_insert = false;
  s->ends_transaction = ends_transaction(kw);
  s->is_insert = kw == "INSERT";
  c->answers.drop_owner(s);  // prepared anew, it may read its columns otherwise
  s->tables.clear();
  s->all_words.clear();
  s->write_table.clear();
  s->changed = {};
  if (s->is_query && !s->writes) {
    s->tables = tables_read(s->sql);
  } else {
    s->changed = changed_columns(s->sql);
    s->write_table = table_written(s->sql, s->is_query);
    for (std::string& w : statement_words(s->sql))
      if (std::find(s->all_words.begin(), s->all_words.end(), w) == s->all_words.end())
        s->all_words.push_back(std::move(w));
  }
  classify(c, s);
  if (c->dialect == Dialect::PostgreSQL) {
    SkippingInsert skipping = duplicate_skipping_insert(s->run_sql, c->dialect);
    if (!skipping.table.empty() && !pg_table_has_foreign_keys(c, skipping.table)) {
      s->tolerant_insert = true;
      s->insert_rows = values_rows(s->sql);
      s->run_sql = skipping.sql;
    } else if (!(kw == "SELECT" && !is_lock_read(s->sql))) {
      s->needs_savepoint = true;  // inserts, updates, deletes, lock reads, anything else
    }
  }
  SQLFreeStmt(s->h, SQL_CLOSE);
  SQLFreeStmt(s->h, SQL_UNBIND);
  SQLFreeStmt(s->h, SQL_RESET_PARAMS);
  if (!SQL_SUCCEEDED(SQLPrepare(s->h, reinterpret_cast<SQLCHAR*>(s->run_sql.data()), SQL_NTS)))
    return fail(c, SQL_HANDLE_STMT, s->h);
  for (size_t i = 0; i < s->cols.size(); ++i) {
    Column& col = s->cols[i];
    SQLBindCol(s->h, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR, col.buf.data(),
               static_cast<SQLLEN>(col.buf.size()), &col.ind);
  }
  for (size_t i = 0; i < s->params.size(); ++i) {
    Param& p = s->params[i];
    const held_writes::ParamValue b = binding_of(p);
    const bool integer = b.c_type == SQL_C_SBIGINT;
    SQLBindParameter(s->h, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, b.c_type, b.sql_type, b.size, b.digits,
                     integer ? static_cast<SQLPOINTER>(&p.ival) : static_cast<SQLPOINTER>(p.buf.data()),
                     integer ? 0 : static_cast<SQLLEN>(p.buf.size()), &p.ind);
  }
  s->prepared = true;
  return 0;
}

// Drops the rows held in memory for the statement's reader.
void forget_rows(Stmt* s) {
  s->from_cache = false;
  s->cache.clear();
  s->answer.reset();
  s->answer_next = 0;
  s->shown = nullptr;
}

Row row_from_buffers(const Stmt* s) {
  Row r(s->cols.size());
  for (size_t i = 0; i < s->cols.size(); ++i)
    if (s->cols[i].ind != SQL_NULL_DATA) r[i] = std::string(s->cols[i].buf.data());
  return r;
}

// SQLite: takes the write lock at the first write of a transaction; a busy
// database fails here with its lock error and the call is retried.
int begin_write(Conn* c) {
  if (!c->own_transactions || c->in_transaction) return 0;
  SQLFreeStmt(c->aux, SQL_CLOSE);
  SQLCHAR sql[] = "BEGIN IMMEDIATE";
  SQLRETURN rc = SQLExecDirect(c->aux, sql, SQL_NTS);
  c->trips.statements += 1;
  if (!SQL_SUCCEEDED(rc)) return fail(c, SQL_HANDLE_STMT, c->aux);
  SQLFreeStmt(c->aux, SQL_CLOSE);
  c->in_transaction = true;
  return 0;
}

// Ends an open transaction of our own without keeping its work.
void abandon_transaction(Conn* c) {
  if (c->own_transactions && c->in_transaction) exec_aux(c, "ROLLBACK", &QvRoundTrips::statements);
  c->in_transaction = false;
}

// A statement's parameters as bound, with their values, to be sent again.
std::vector<held_writes::ParamValue> held_params(const Stmt* s) {
  std::vector<held_writes::ParamValue> params;
  for (const Param& p : s->params) {
    held_writes::ParamValue v = binding_of(p);
    v.buf = p.buf;
    v.ival = p.ival;
    v.ind = p.ind;
    params.push_back(std::move(v));
  }
  return params;
}

// Opens a transaction with the held unit's work sent again into it; a
// broken unit, or one another program's changes overtook now, fails with
// its conflict.
int held_work_in_place(Conn* c) {
  if (c->held.broken()) {
    const held_writes::Failure f = c->held.conflict();
    return fail_with(c, f.message, f.state, f.native);
  }
  if (int rc = begin_write(c); rc != 0) return rc;  // another writer: the lock retry
  if (!c->held.replay(c->dbc)) {
    abandon_transaction(c);
    const held_writes::Failure f = c->held.conflict();
    return fail_with(c, f.message, f.state, f.native);
  }
  return 0;
}

// SQLite, writes held to the commit: a statement that needs the unit's work
// runs in a transaction of its own with the held statements sent first; a
// write first reads the rows it is about to change.
int enter_held(Conn* c, const Stmt* s) {
  c->held_read = false;
  if (!c->held.holding() || c->in_transaction) return 0;
  if (!c->held.concerns(s->sql, s->writes)) {
    // A read that needs none of the unit's work runs alone; the unit keeps
    // what it finds, to check at its replay.
    if (c->held.keeps_reads()) {
      c->held.know_version(c->dbc);
      c->held_read = true;
    }
    return 0;
  }
  if (int rc = held_work_in_place(c); rc != 0) return rc;
  c->held_image.reset();
  c->held_image_rows.clear();
  if (s->writes && !s->is_query) c->held.read_image(c->dbc, s->run_sql, held_params(s), c->held_image, c->held_image_rows);
  c->held_statement = true;
  return 0;
}

// Runs the prepared statement, under a savepoint where it may fail and go on.
int run(int handle, Stmt* s) {
  Conn* c = conn_of(s->conn);
  if (!c) return k_fail;
  if (!s->prepared) {
    int rc = prepare(s);
    if (rc != 0) return rc;
  }
  if (s->cursor_open) {
    SQLFreeStmt(s->h, SQL_CLOSE);
    s->cursor_open = false;
    c->open_cursors.erase(handle);
  }
  forget_rows(s);
  // Kept only when it fails. A plain read fails on a lock only where its
  // table is locked whole: that table is named.
  c->failed_table = s->write_table.empty() && s->is_query && !s->tables.empty() ? s->tables.front() : s->write_table;
  if (int rc = enter_held(c, s); rc != 0) return rc;
  if (s->writes) {
    int rc = begin_write(c);
    if (rc != 0) return rc;
    classify_if_stale(c, s);
    c->answers.drop(s->words, s->changed);
  }
  // A write's savepoint serves the retry of a locked row, or the caller
  // going on past a refused insert. Where the caller abandons its unit at a
  // lock error, the server waits instead and only inserts keep theirs.
  bool savepoint = false;
  if (c->dialect == Dialect::PostgreSQL) {
    if (s->writes && !apply_lock_wait(c)) return k_fail;
    const bool server_waits = c->server_lock_wait_ms > 0 && !s->is_insert;
    savepoint = !s->verified || (s->needs_savepoint && !server_waits);
  }
  if (savepoint && !set_savepoint(c)) return k_fail;
  // Only PostgreSQL's server waits inside a statement for a held row; an
  // SQLite statement is always at its work (its lock is retried between
  // statements).
  const bool long_wait = c->server_lock_wait_ms > 0 && s->writes && c->dialect == Dialect::PostgreSQL;
  if (long_wait) publish_waiting(s->h, c->backend_pid);
  before_send(c, true);
  const TimeTaken started = time_start(c);
  SQLRETURN rc = SQLExecute(s->h);
  if (c->timing) time_end(c, s->program + "/" + s->id, started);
  const bool cancelled = long_wait && take_back_waiting(s->h);
  if (s->ends_transaction) c->savepoint_held = false;
  c->trips.statements += 1;
  if (cancelled && (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)) {
    // The stop's cancel met the statement as it ended: what it did is
    // undone with its unit, as a cancel that stopped it would have.
    SQLFreeStmt(s->h, SQL_CLOSE);
    rc = SQL_ERROR;
    fail_with(c, "canceling statement due to user request", "57014", 0);
  } else if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    fail(c, SQL_HANDLE_STMT, s->h);
  }
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    if (savepoint) {
      ErrorInfo keep = c->error;
      exec_aux(c, "ROLLBACK TO SAVEPOINT qv_sp", &QvRoundTrips::rollbacks);
      c->error = keep;
    } else if (c->dialect == Dialect::PostgreSQL) {
      // Nothing protected this statement: the server has aborted the
      // transaction, so the error can't be answered and gone past. The
      // first error's state stays in the text, in brackets.
      c->error.message = "The transaction was aborted by [" + fit(c->error.state, 5) + "]: " + c->error.message;
      c->error.state = "25P02";
    }
    return k_fail;
  }
  s->verified = true;
  if (s->writes) c->wrote = true;
  if (s->tolerant_insert) {
    SQLLEN count = -1;
    SQLRowCount(s->h, &count);
    if (count >= 0 && count < s->insert_rows)
      return fail_with(c, "duplicate key value violates unique constraint", "23505", 7);
  }
  return 0;
}

int fetch_row(int handle, Stmt* s) {
  Conn* c = conn_of(s->conn);
  if (s->from_cache && s->answer) {
    if (s->answer_next >= s->answer->size()) {
      forget_rows(s);
      return no_data(c);
    }
    s->shown = &(*s->answer)[s->answer_next++];
    return 0;
  }
  if (s->from_cache) {
    if (s->cache.empty()) {
      s->from_cache = false;
      s->current.clear();
      return no_data(c);
    }
    s->current = std::move(s->cache.front());
    s->cache.pop_front();
    return 0;
  }
  if (!s->cursor_open) return no_data(c);
  SQLRETURN rc = SQLFetch(s->h);
  if (rc == SQL_NO_DATA) {
    SQLFreeStmt(s->h, SQL_CLOSE);
    s->cursor_open = false;
    c->open_cursors.erase(handle);
    for (auto& col : s->cols) col.ind = SQL_NULL_DATA;
    return no_data(c);
  }
  if (!SQL_SUCCEEDED(rc)) return fail(c, SQL_HANDLE_STMT, s->h);
  return 0;
}

// Before a commit on a driver that closes cursors at commit, the rows still
// to be read are taken into memory so that loops over them go on.
void hold_open_cursors(Conn* c) {
  for (int h : std::vector<int>(c->open_cursors.items)) {
    Stmt* s = stmt_of(h);
    if (!s || !s->cursor_open) continue;
    s->current = row_from_buffers(s);
    while (SQL_SUCCEEDED(SQLFetch(s->h))) s->cache.push_back(row_from_buffers(s));
    SQLFreeStmt(s->h, SQL_CLOSE);
    s->cursor_open = false;
    s->from_cache = true;
  }
  c->open_cursors.clear();
}

// A statement of a held unit as it ran, with the rows it found.
held_writes::HeldStatement held_statement_of(const Stmt* s, const std::deque<Row>* rows) {
  held_writes::HeldStatement h;
  h.sql = s->sql;
  h.run_sql = s->run_sql;
  h.params = held_params(s);
  h.lock_read = s->is_query && s->writes;
  h.check_only = s->is_query && !s->writes;
  if (s->is_query) {
    for (const Column& col : s->cols) h.column_sizes.push_back(col.buf.size());
    if (rows) h.rows.assign(rows->begin(), rows->end());
  }
  return h;
}

// The end of a statement of a held unit: a write or read for update that
// succeeded is held (with the rows it found, or touched), and so is a read
// with what it found; the transaction goes, with its lock, unless the unit
// has grown past its bound.
void leave_held(Conn* c, Stmt* s, bool ok, const std::deque<Row>* rows = nullptr) {
  if (c->held_read) {
    // A read that ran alone: kept, no transaction to end.
    c->held_read = false;
    if (ok && rows) c->held.add(held_statement_of(s, rows));
    return;
  }
  if (!c->held_statement) return;
  c->held_statement = false;
  // A write refused by what it met is kept as a read of that, for the
  // check: the unit goes on knowing the key taken or the row missing.
  if (!ok && s->writes && !s->is_query && !c->held.broken() &&
      (c->error.state.rfind("23", 0) == 0 || c->error.native == 19)) {  // SQLite's constraint code
    held_writes::HeldStatement h = held_statement_of(s, rows);
    h.check_only = true;
    h.refused = held_writes::Failure{c->error.message, c->error.state, c->error.native};
    if (!c->held.add(std::move(h))) {
      c->held.end();
      return;
    }
  }
  const bool read = ok && s->is_query && rows;
  if ((ok && s->writes) || read) {
    held_writes::HeldStatement h = held_statement_of(s, rows);
    if (!s->is_query) {
      SQLRowCount(s->h, &h.row_count);
      h.image = std::move(c->held_image);
      h.image_rows = std::move(c->held_image_rows);
    }
    if (!c->held.add(std::move(h))) {
      c->held.end();
      return;
    }
  }
  const ErrorInfo keep = c->error;
  hold_open_cursors(c);
  abandon_transaction(c);
  c->error = keep;
}

// The rows of a query just run, read at once into the statement's memory.
std::deque<Row> read_all(Stmt* s) {
  std::deque<Row> rows;
  while (SQL_SUCCEEDED(SQLFetch(s->h))) rows.push_back(row_from_buffers(s));
  SQLFreeStmt(s->h, SQL_CLOSE);
  return rows;
}

// The current row's text of a column; nullptr for NULL. `ok` is false for a
// column that isn't bound.
const char* column_value(const Stmt* s, int col, bool& ok) {
  ok = col >= 1 && col <= static_cast<int>(s->cols.size());
  if (!ok) return nullptr;
  if (s->from_cache) {
    const Row& row = s->shown ? *s->shown : s->current;
    if (col > static_cast<int>(row.size())) return nullptr;
    const auto& v = row[col - 1];
    return v ? v->c_str() : nullptr;
  }
  const Column& c = s->cols[col - 1];
  return c.ind == SQL_NULL_DATA ? nullptr : c.buf.data();
}

int bind_col(int stmt, int col, Kind kind, int width) {
  Stmt* s = stmt_of(stmt);
  if (!s || col < 1) return k_fail;
  if (static_cast<int>(s->cols.size()) < col) s->cols.resize(col);
  Column& c = s->cols[col - 1];
  c.kind = kind;
  c.width = width;
  size_t size = kind == Kind::Char || kind == Kind::LongChar ? static_cast<size_t>(width) * 4 + 1 : 64;
  c.buf.assign(size, '\0');
  s->prepared = false;
  return 0;
}

int bind_parm(int stmt, int parm, Kind kind, int digits, int decimals, int width) {
  Stmt* s = stmt_of(stmt);
  if (!s || parm < 1) return k_fail;
  if (static_cast<int>(s->params.size()) < parm) s->params.resize(parm);
  Param& p = s->params[parm - 1];
  p.kind = kind;
  p.digits = digits;
  p.decimals = decimals;
  p.width = width;
  size_t size = kind == Kind::Char || kind == Kind::LongChar ? static_cast<size_t>(width) * 4 + 1 : 64;
  p.buf.assign(size, '\0');
  p.ind = kind == Kind::Short || kind == Kind::Long ? 0 : SQL_NTS;
  s->prepared = false;
  return 0;
}

Param* param_of(int stmt, int parm) {
  Stmt* s = stmt_of(stmt);
  if (!s || parm < 1 || parm > static_cast<int>(s->params.size())) return nullptr;
  return &s->params[parm - 1];
}

// Copies a value into the parameter's buffer; fixed-width texts are cut or
// padded to the width in characters. The buffer holds four bytes a
// character, so only malformed bytes can meet its end.
void put_text(Param& p, const std::string& text) {
  const size_t cap = p.buf.size() - 1;
  const std::string fitted = p.kind == Kind::Char ? fit(text, p.width) : std::string();
  const std::string& value = p.kind == Kind::Char ? fitted : text;
  const size_t n = std::min(value.size(), cap);
  std::memcpy(p.buf.data(), value.data(), n);
  p.buf[n] = '\0';
  p.ind = SQL_NTS;
}

// The driver's words on one line: each line break becomes "; " (a blank
// after a ";" of its own), a tab a blank. A line that repeats the one
// before it, or the end of it, but for that ";" (psqlODBC adds the
// connection's message to the statement's: "The connection has been
// lost;" and again), is said once.
std::string one_line(const std::string& message) {
  std::string out, line, last;
  bool first = true, repeated = false;
  auto key = [](const std::string& l) { return !l.empty() && l.back() == ';' ? l.substr(0, l.size() - 1) : l; };
  auto take = [&] {
    // The line before may carry the words behind a prefix of its own
    // ("The transaction was aborted by [08S01]: ").
    const std::string said = key(last), now = key(line);
    repeated = !first && !now.empty() && said.size() >= now.size() &&
               said.compare(said.size() - now.size(), now.size(), now) == 0 &&
               (said.size() == now.size() || said[said.size() - now.size() - 1] == ' ');
    if (repeated) return;
    if (!first) out += !out.empty() && out.back() == ';' ? " " : "; ";
    out += line;
    last = line;
    first = false;
  };
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\t') {
      if (line.empty() ? first : line.back() != ' ') line += ' ';  // none after a "; "
      continue;
    }
    if (message[i] != '\n' && message[i] != '\r') {
      line += message[i];
      continue;
    }
    while (i + 1 < message.size() && (message[i + 1] == '\n' || message[i + 1] == '\r')) ++i;
    if (i + 1 < message.size()) {
      take();
      line.clear();
    }
  }
  take();
  // The ";" that led to a repeated last line leads to nothing.
  if (repeated && !out.empty() && out.back() == ';') out.pop_back();
  return out;
}

// A failed connect that a person must mend (see QV_DB_LastConnectRefusal),
// with what to name; "" for anything else (a server not up is waited for).
struct Refusal {
  std::string state, detail;
};

std::string owner_and_mode(const struct stat& st) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
  return "dueño uid " + std::to_string(st.st_uid) + ", modo " + mode;
}

std::string runs_as() { return "este programa corre como uid " + std::to_string(::geteuid()); }

// What keeps this user from writing the SQLite file `file` (stat `st`):
// NOACCESS for a file of another owner (the chown advice), READONLY for the
// user's own file without the write permission; "" when it can be written.
// Asked of the kernel without opening the file: closing a descriptor of it
// would drop every POSIX lock this process holds on it (SQLite's own, where
// another connection of the process has it open).
Refusal unwritable_sqlite_file(const std::string& file, const struct stat& st) {
  if (::faccessat(AT_FDCWD, file.c_str(), R_OK | W_OK, AT_EACCESS) == 0) return {};
  if (errno != EACCES && errno != EPERM && errno != EROFS) return {};
  const std::string detail = file + " (" + owner_and_mode(st) + "; " + runs_as() + ")";
  return {st.st_uid == ::geteuid() ? "READONLY" : "NOACCESS", detail};
}

// SQLite makes its -wal and -shm files with the database file's owner and
// mode; ones an earlier run left otherwise (the file's mode changed since,
// root's from a run as root) are set to them again where this user may.
// The file is taken by an O_PATH descriptor opened without following a
// link, and changed through it: the folder's owner can't swap a link to
// another file in between, and closing such a descriptor drops no lock.
void align_beside(const std::string& aux, const struct stat& db) {
  const int fd = ::open(aux.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
    bool mine = st.st_uid == ::geteuid();
    if (::geteuid() == 0 && (st.st_uid != db.st_uid || st.st_gid != db.st_gid))
      mine = ::fchownat(fd, "", db.st_uid, db.st_gid, AT_EMPTY_PATH) == 0;
    if (mine && db.st_uid == ::geteuid() && (st.st_mode & 07777) != (db.st_mode & 0666))
      (void)::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), db.st_mode & 0666);
  }
  ::close(fd);
}

// Whether a connection of another process holds a lock on the -shm `shm`
// (every open connection does); one that is not there is held by none.
bool shm_in_use(const std::string& shm) {
  const int fd = ::open(shm.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_GETLK, &probe) != 0 || probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

// The SQLite file a connection names, itself or through its data source:
// the file a "file:" URI names, as SQLite reads it; "" for none (a database
// kept nowhere, a URI that is refused before the connect).
std::string sqlite_file(const data_internal::ConnAttributes& attributes) {
  std::string database = data_internal::attribute_value(attributes, "Database");
  if (database.empty())
    if (const std::string dsn = data_internal::attribute_value(attributes, "DSN"); !dsn.empty())
      database = data_internal::odbc_ini_value(dsn, "Database");
  return sqlite_name(database).file;
}

// An SQLite file others could replace (UNSAFE): a folder on the way to it
// that others can write without the sticky bit, or the file itself open to
// their writes, judged as the settings file is and said in its words.
Refusal replaceable_sqlite_file(const std::string& file) {
  const std::string problem = replaceable_file_problem(file, "el archivo de la base de datos");
  return problem.empty() ? Refusal{} : Refusal{"UNSAFE", problem};
}

// An SQLite file that is missing (only the schema command makes one), or
// one this user could open only to read: the file itself, its -wal or -shm,
// or its folder, where SQLite makes those files. Told before the driver
// opens it, since SQLite then opens it read-only and only the first write
// would fail.
Refusal sqlite_refusal(const data_internal::ConnAttributes& attributes, bool may_create) {
  const std::string file = sqlite_file(attributes);
  if (file.empty()) return {};
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
  auto folder_refusal = [&folder]() -> Refusal {
    struct stat fs {};
    if (::stat(folder.c_str(), &fs) != 0 || !S_ISDIR(fs.st_mode)) return {"NOFOLDER", folder};
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
      return {"FOLDERACCESS", folder + " (" + owner_and_mode(fs) + "; " + runs_as() + ")"};
    return {};
  };
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT && !may_create) return {"NOFILE", file};
    // The schema command makes the file in a folder that must be there, be
    // this user's to write in, and no one else's to replace it in.
    if (Refusal r = folder_refusal(); !r.state.empty()) return r;
    return replaceable_sqlite_file(file);
  }
  if (!S_ISREG(st.st_mode)) return {};
  if (Refusal r = unwritable_sqlite_file(file, st); !r.state.empty()) return r;
  for (const char* ext : {"-wal", "-shm"}) {
    const std::string aux = file + ext;
    align_beside(aux, st);
    struct stat as {};
    if (::stat(aux.c_str(), &as) != 0) continue;
    if (Refusal r = unwritable_sqlite_file(aux, as); !r.state.empty()) return r;
  }
  if (Refusal r = folder_refusal(); !r.state.empty()) return r;
  return replaceable_sqlite_file(file);
}

// Whether odbc.ini (the user's or the system's) has a data source of that
// name: a section with anything in it.
bool data_source_there(const std::string& dsn) {
  char keys[256] = {0};
  return SQLGetPrivateProfileString(dsn.c_str(), nullptr, "", keys, sizeof keys, "odbc.ini") > 0 && keys[0] != '\0';
}

// Whether odbc.ini has a section of that name, empty or not (the driver
// manager's names of sections are told apart without regard to case).
bool data_source_section(const std::string& dsn) {
  std::vector<char> names(16 * 1024, '\0');
  const int len = SQLGetPrivateProfileString(nullptr, nullptr, "", names.data(), static_cast<int>(names.size()),
                                             "odbc.ini");
  for (int at = 0; at < len && names[at] != '\0';) {
    const std::string name = names.data() + at;
    at += static_cast<int>(name.size()) + 1;
    if (qv_ascii_upper(name) == qv_ascii_upper(dsn)) return true;
  }
  return false;
}

Refusal configuration_refusal(const ErrorInfo& e, const data_internal::ConnAttributes& attributes, bool sqlite,
                              bool may_create) {
  if (e.state == "IM002") {
    // A data source that is there, whose Driver the driver manager does not
    // know, is told from a data source that is missing, and from one whose
    // section is there and gives nothing.
    const std::string dsn = data_internal::attribute_value(attributes, "DSN");
    const std::string driver = dsn.empty() ? "" : data_internal::odbc_ini_value(dsn, "Driver");
    if (!driver.empty()) return {e.state, "DRIVER " + qv_visible(driver)};
    if (!dsn.empty() && !data_internal::gives_attribute(attributes, "Driver") && !data_source_there(dsn))
      return {e.state, (data_source_section(dsn) ? "EMPTYDSN " : "NODSN ") + qv_visible(dsn)};
    return {e.state, ""};
  }
  // The driver manager could not load the driver the string or its data
  // source names (unixODBC says 01000 "Can't open lib").
  if (e.state == "IM003" || (e.state == "01000" && e.message.find("Can't open lib") != std::string::npos))
    return {"IM003", e.message};
  // The driver manager's other answers about the string or its data source
  // (no data source or driver named, a data source or driver name too long
  // for it, a keyword it can't read, a file data source it can't use) are
  // never a server that does not answer: its state, and the length of a
  // data source name past its bound. Its answers about the driver's calls
  // (IM001, IM004 to IM006, IM008, IM009; IM006 a warning that may come
  // first beside a server's refusal) are not read as such.
  static const char* const k_about_the_string[] = {"IM007", "IM010", "IM011", "IM012", "IM014", "IM015"};
  if (std::any_of(std::begin(k_about_the_string), std::end(k_about_the_string),
                  [&](const char* s) { return e.state == s; })) {
    // The driver manager's bound is in bytes, and so is the length said: a
    // name of letters of two bytes is said by both counts.
    const std::string dsn = data_internal::attribute_value(attributes, "DSN");
    if (dsn.size() <= SQL_MAX_DSN_LENGTH) return {e.state, ""};
    const std::string bytes = std::to_string(dsn.size()), bound = std::to_string(SQL_MAX_DSN_LENGTH);
    return {e.state, "DSN " + bytes + " bytes" +
                         (qv_char_count(dsn) == dsn.size() ? ""
                                                           : " (" + std::to_string(qv_char_count(dsn)) + " caracteres)") +
                         ", más de los " + bound + " bytes"};
  }
  if (sqlite) return sqlite_refusal(attributes, may_create);
  if (e.state != "08001") return {};
  // psqlODBC says 08001 for a server that is down, a database that does not
  // exist and a refused login alike: libpq asks the server again, as the
  // driver did, for its own state.
  PgParameters parameters = pg_parameters(attributes);
  const PgLoginAnswer answer = pg_login_answer(parameters);
  std::string mode;
  for (auto& [k, v] : parameters) {
    if (k == "sslmode") mode = v;
    std::fill(v.begin(), v.end(), '\0');
  }
  // The mode said is the one given; none given is the driver's own default.
  if (!pg_sslmode_given(attributes)) mode.clear();
  if (answer.kind == PgLoginAnswer::TlsFailed) return {"TLS", answer.detail};
  if (answer.kind == PgLoginAnswer::TlsWanted) return {"TLSWANTED", mode};
  if (answer.kind == PgLoginAnswer::NoPassword) return {"NOPASSWORD", ""};
  if (answer.kind == PgLoginAnswer::Refused && (answer.state.rfind("28", 0) == 0 || answer.state == "3D000"))
    return {answer.state, ""};
  return {};
}

}  // namespace

void QV_DB_AllowCreate(bool allow) { g_may_create = allow; }

int QV_DB_Init(int) {
  if (g_env != SQL_NULL_HENV) return 0;
  // A write past the process's file-size limit fails (EFBIG) and is answered
  // as any failed write, with its message, never ended by SIGXFSZ in silence.
  std::signal(SIGXFSZ, SIG_IGN);
  ++g_generation;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &g_env))) return k_fail;
  SQLSetEnvAttr(g_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  return 0;
}

namespace {

// Ends the session of the connection `handle`. Ending without a commit
// leaves the open work uncommitted, as a program end does; the driver needs
// the transaction ended before it lets go. A PostgreSQL session's
// statements go with it: what the driver prepared on the server ends with
// the session, so nothing is released statement by statement before (a
// round trip each); a session the driver won't end as it stands has its
// statements freed and its transaction rolled back first.
void end_session(Conn* c, int handle) {
  abandon_transaction(c);
  if (c->dialect == Dialect::PostgreSQL && SQL_SUCCEEDED(SQLDisconnect(c->dbc))) {
    std::lock_guard<std::mutex> lock(g_waiting_mutex);
    for (auto& s : g_stmts)
      if (s && s->conn == handle) {
        if (g_waiting == s->h) g_waiting = SQL_NULL_HSTMT;
        s->h = SQL_NULL_HSTMT;
      }
    c->aux = SQL_NULL_HSTMT;
  } else {
    for (auto& s : g_stmts)
      if (s && s->conn == handle && s->h != SQL_NULL_HSTMT) {
        free_statement(s->h);
        s->h = SQL_NULL_HSTMT;
      }
    if (c->aux != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, c->aux);
    c->aux = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLDisconnect(c->dbc))) {
      SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_ROLLBACK);
      SQLDisconnect(c->dbc);
    }
  }
  SQLFreeHandle(SQL_HANDLE_DBC, c->dbc);
  c->dbc = SQL_NULL_HDBC;
}

}  // namespace

int QV_DB_End() {
  end_lock_watch();
  for (size_t i = 0; i < g_conns.size(); ++i)
    if (g_conns[i] && g_conns[i]->dbc != SQL_NULL_HDBC) end_session(g_conns[i].get(), static_cast<int>(i));
  // A statement of no connection left.
  for (auto& s : g_stmts)
    if (s && s->h != SQL_NULL_HSTMT) free_statement(s->h);
  g_stmts.clear();
  // What a connection made beside a second name of the file goes once every
  // connection of the program is closed, while its WAL holds nothing of the
  // database and no other program holds its -shm (each connection holds a
  // lock on it while open).
  for (auto& c : g_conns) {
    struct stat st {};
    if (!c || c->made_beside.empty() || (::stat(c->wal.c_str(), &st) == 0 && st.st_size != 0) ||
        shm_in_use(c->wal.substr(0, c->wal.size() - 4) + "-shm"))
      continue;
    for (const std::string& aux : c->made_beside) ::unlink(aux.c_str());
  }
  g_conns.clear();
  g_stores.clear();
  {
    std::lock_guard<std::mutex> lock(g_waiting_mutex);
    for (auto& [k, v] : g_watch_login) std::fill(v.begin(), v.end(), '\0');
    g_watch_login.clear();
  }
  if (g_env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, g_env);
  g_env = SQL_NULL_HENV;
  data_internal::remove_disconnect_log();
  return 0;
}

int QV_DB_Declare_Conn(const std::string& name, int) {
  if (g_env == SQL_NULL_HENV || name.empty()) return k_fail;
  g_stores[qv_ascii_upper(name)] = StoreSettings{};
  return 0;
}

#define QV_STORE_SETTER(fn, field, type)            \
  int fn(const std::string& name, type value) {     \
    StoreSettings* st = store_of(name);             \
    if (!st) return k_fail;                         \
    st->field = value;                              \
    return 0;                                       \
  }
QV_STORE_SETTER(QV_DB_ConnSetDSName, dsn, const std::string&)
QV_STORE_SETTER(QV_DB_ConnSetFileDSName, file_dsn, const std::string&)
QV_STORE_SETTER(QV_DB_ConnSetDriverName, driver, const std::string&)
QV_STORE_SETTER(QV_DB_ConnSetUserId, uid, const std::string&)
QV_STORE_SETTER(QV_DB_ConnSetPassword, pwd, const std::string&)
QV_STORE_SETTER(QV_DB_ConnSetConnData, conn_data, const std::string&)
QV_STORE_SETTER(QV_DB_ConnSetTrnInt, trn_int, int)
QV_STORE_SETTER(QV_DB_ConnSetIsolation, isolation, int)
QV_STORE_SETTER(QV_DB_ConnSetPrompt, prompt, int)
#undef QV_STORE_SETTER

#define QV_STORE_GETTER(fn, field, type)            \
  int fn(const std::string& name, type& out) {      \
    StoreSettings* st = store_of(name);             \
    if (!st) return k_fail;                         \
    out = st->field;                                \
    return 0;                                       \
  }
QV_STORE_GETTER(QV_DB_ConnGetDSName, dsn, std::string)
QV_STORE_GETTER(QV_DB_ConnGetFileDSName, file_dsn, std::string)
QV_STORE_GETTER(QV_DB_ConnGetDriverName, driver, std::string)
QV_STORE_GETTER(QV_DB_ConnGetUserId, uid, std::string)
QV_STORE_GETTER(QV_DB_ConnGetPassword, pwd, std::string)
QV_STORE_GETTER(QV_DB_ConnGetConnData, conn_data, std::string)
QV_STORE_GETTER(QV_DB_ConnGetPrompt, prompt, int)
#undef QV_STORE_GETTER

// What an SQLite result code (the driver's native error) means.
std::string sqlite_code_text(long code) {
  static const std::pair<long, const char*> k_codes[] = {
      {3, "permiso negado"}, {5, "la base de datos está ocupada"}, {8, "la base de datos es de solo lectura"},
      {10, "error de entrada/salida del disco"}, {11, "la imagen del disco está dañada"}, {13, "el disco está lleno"},
      {14, "no se puede abrir el archivo"}, {23, "autorización negada"}, {26, "el archivo no es una base de datos"},
  };
  for (const auto& [c, text] : k_codes)
    if ((code & 0xFF) == c) return text + std::string(" (código ") + std::to_string(code) + ")";
  return "código " + std::to_string(code);
}

// The first column of the first row a statement of the library's own
// answers, in small letters ("" when it gives none); nothing when the
// statement fails, its error kept in the connection.
std::optional<std::string> aux_answer(Conn* c, const char* sql) {
  SQLFreeStmt(c->aux, SQL_CLOSE);
  before_send(c, false);
  SQLRETURN rc = SQLExecDirect(c->aux, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS);
  c->trips.statements += 1;
  if (!SQL_SUCCEEDED(rc)) {
    fail(c, SQL_HANDLE_STMT, c->aux);
    SQLFreeStmt(c->aux, SQL_CLOSE);
    return std::nullopt;
  }
  std::string text;
  char answer[32] = {0};
  SQLLEN ind = 0;
  if (SQL_SUCCEEDED(SQLFetch(c->aux)) &&
      SQL_SUCCEEDED(SQLGetData(c->aux, 1, SQL_C_CHAR, answer, sizeof answer, &ind)) && ind != SQL_NULL_DATA)
    for (const char* a = answer; *a; ++a) text += static_cast<char>(std::tolower(static_cast<unsigned char>(*a)));
  SQLFreeStmt(c->aux, SQL_CLOSE);
  return text;
}

// A connection made and then refused: closed, said as a refused connect is;
// a setting to mend when `state` names one, else a fault of the file.
int refuse_connected(Conn* c, const std::string& state, const std::string& detail) {
  if (c->aux != SQL_NULL_HSTMT) SQLFreeHandle(SQL_HANDLE_STMT, c->aux);
  SQLDisconnect(c->dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, c->dbc);
  c->dbc = SQL_NULL_HDBC;
  g_connect_error = state.empty() ? detail : state + ": " + detail;
  g_connect_embedded = true;
  g_connect_refusal = state;
  g_connect_refusal_detail = state.empty() ? "" : detail;
  return k_fail;
}

// SQLite's result code for a database opened read-only.
constexpr long k_sqlite_readonly = 8;

// Asks an SQLite database for the WAL, without which a program that reads
// holds up the one that writes: 0 once it keeps it. A database that answers
// that it stays in another journal mode, or that can't take it for being
// read-only (mode=ro of a file in another mode), is refused as a setting,
// naming the mode it keeps; one that fails for another reason (no database,
// busy, a disk error, the file-size limit) as a file SQLite can't use, with
// SQLite's reason. It is never used without the WAL.
int refuse_without_wal(Conn* c) {
  const std::optional<std::string> mode = aux_answer(c, "PRAGMA journal_mode = WAL");
  if (mode && *mode == "wal") return 0;
  if (mode) return refuse_connected(c, "NOWAL", "queda en " + (mode->empty() ? "un diario que no dice" : *mode));
  const ErrorInfo e = c->error;
  if ((e.native & 0xFF) == k_sqlite_readonly) {
    const std::optional<std::string> kept = aux_answer(c, "PRAGMA journal_mode");
    return refuse_connected(c, "NOWAL",
                            "es de solo lectura y queda en " + (kept && !kept->empty() ? *kept : "otro diario"));
  }
  return refuse_connected(c, "",
                          one_line(e.message) + (e.state.empty() ? "" : " SQLState:" + e.state) +
                              " (SQLite no pudo usar el archivo " + qv_visible(c->sqlite_path) +
                              ", que existe, al pedirle el diario WAL: " + sqlite_code_text(e.native) + ")");
}

int QV_DB_Connect(const std::string& name, int& handle) {
  handle = -1;
  StoreSettings* st = store_of(name);
  if (!st || g_env == SQL_NULL_HENV) return k_fail;
  auto c = std::make_unique<Conn>();
  c->store = qv_ascii_upper(name);
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, g_env, &c->dbc))) return k_fail;
  SQLSetConnectAttr(c->dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(30), 0);
  data_internal::ConnReading reading = data_internal::store_connection(g_env, *st, g_may_create);
  g_connect_file = reading.file_data_source;
  g_connect_fault_file = reading.fault_file;
  g_connect_fault_dsn = reading.fault_data_source;
  g_connect_file_keys.clear();
  g_connect_string_keys.clear();
  for (const data_internal::ConnAttribute& a : reading.attributes) {
    if (a.from_file && !a.raw) g_connect_file_keys.push_back(a.key);
    if (!a.from_file && !a.raw && a.value_begin != std::string::npos) g_connect_string_keys.push_back(a.key);
  }
  // A whole string's data source: the keys the string does not give are its.
  g_connect_dsn = st->dsn.find('=') != std::string::npos ? data_internal::attribute_value(reading.attributes, "DSN") : "";
  g_connect_dsn_from_file = std::any_of(reading.attributes.begin(), reading.attributes.end(),
                                        [](const data_internal::ConnAttribute& a) {
                                          return !a.raw && a.key == "DSN" && a.from_file;
                                        });
  // Each of the login's keys: the string's, its file's, the setting's
  // (BREVANT_UID, BREVANT_PWD) or, given by none of them, the data source's.
  auto login_place = [&](const char* key, const char* ini) -> std::string {
    for (const data_internal::ConnAttribute& a : reading.attributes)
      if (!a.raw && a.key == key)
        return a.from_file ? "file" : a.value_begin != std::string::npos ? "string" : "setting";
    return !g_connect_dsn.empty() && !data_internal::odbc_ini_value(g_connect_dsn, ini).empty() ? "section" : "";
  };
  g_connect_uid_place = login_place("UID", "Username");
  g_connect_pwd_place = login_place("PWD", "Password");
  auto wipe_reading = [&reading] {
    for (data_internal::ConnAttribute& a : reading.attributes) std::fill(a.value.begin(), a.value.end(), '\0');
  };
  if (!reading.fault_kind.empty()) {
    // A string the driver would read otherwise than it stands (a key twice,
    // blanks, a brace, a mode in capitals, an option it refuses in pqopt)
    // is never handed to it.
    SQLFreeHandle(SQL_HANDLE_DBC, c->dbc);
    wipe_reading();
    g_connect_error = "la cadena de conexión no puede usarse como está: " + reading.fault;
    g_connect_embedded = false;
    g_connect_refusal = reading.fault_kind;
    g_connect_refusal_detail = reading.fault;
    return k_fail;
  }
  // An SQLite file this user can't write is told before the driver opens
  // it (read-only, failing only at the first write).
  const bool sqlite = reaches_sqlite(g_env, *st);
  if (sqlite) {
    if (Refusal refusal = sqlite_refusal(reading.attributes, g_may_create); !refusal.state.empty()) {
      SQLFreeHandle(SQL_HANDLE_DBC, c->dbc);
      wipe_reading();
      g_connect_error = refusal.state == "NOFILE"
                            ? "no existe el archivo SQLite " + refusal.detail +
                                  ": solo \"brevant-db create\" crea uno nuevo"
                            : "este usuario no puede escribir la base de datos SQLite: " + refusal.detail;
      if (refusal.state == "UNSAFE") g_connect_error = refusal.detail;
      g_connect_embedded = true;
      g_connect_refusal = refusal.state;
      g_connect_refusal_detail = refusal.detail;
      return k_fail;
    }
  }
  if (sqlite) {
    // SQLite keeps its -wal and -shm beside the name it opened, and deletes
    // them at the end only when no other connection holds the file: beside
    // a second name of a file another program has open, they would stay.
    const std::string file = sqlite_file(reading.attributes);
    c->sqlite_path = file;
    struct stat st {};
    if (!file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1) {
      c->wal = file + "-wal";
      for (const std::string& aux : {c->wal, file + "-shm"})
        if (struct stat as {}; ::lstat(aux.c_str(), &as) != 0 && errno == ENOENT) c->made_beside.push_back(aux);
    }
  }
  std::string cs = data_internal::written_connection_string(reading.attributes);
  SQLCHAR out[1024];
  SQLSMALLINT out_len = 0;
  // A stop asked for meanwhile cuts the connect short, and the look at the
  // server that tells a refused login from a server not up with it.
  auto watch = std::make_unique<data_internal::ConnectWatch>(data_internal::connect_target(reading.attributes, sqlite));
  SQLRETURN rc = SQLDriverConnect(c->dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, out,
                                  sizeof out, &out_len, SQL_DRIVER_NOPROMPT);
  watch->finish();  // nothing of the connection is cut once it is made
  if (SQL_SUCCEEDED(rc) && watch->cut()) {
    // Cut as it ended: a session whose socket is shut is no connection.
    SQLDisconnect(c->dbc);
    rc = SQL_ERROR;
  }
  if (!SQL_SUCCEEDED(rc)) {
    ErrorInfo e = odbc_diagnostic(SQL_HANDLE_DBC, c->dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, c->dbc);
    // The handle stays -1; the driver's reason is kept for the message.
    g_connect_error = one_line(e.message) + (e.state.empty() ? "" : " SQLState:" + e.state);
    g_connect_embedded = sqlite;
    Refusal refusal;
    if (!watch->cut()) refusal = configuration_refusal(e, reading.attributes, g_connect_embedded, g_may_create);
    if (watch->cut()) {
      // Never a setting to mend: the connect was left for the stop.
      refusal = {};
      g_connect_error = "conexión dejada a medias: se pidió la detención";
    }
    watch.reset();
    g_connect_refusal = refusal.state;
    g_connect_refusal_detail = refusal.detail;
    const bool no_creat = data_internal::attribute_value(reading.attributes, "NoCreat") == "1";
    const std::string file = sqlite ? sqlite_file(reading.attributes) : "";
    wipe_reading();
    std::fill(cs.begin(), cs.end(), '\0');  // the string may hold the password
    // A missing file is said so; one that is there, with what SQLite
    // answered (the driver says only "connect failed").
    struct stat fs {};
    if (sqlite && !file.empty() && ::stat(file.c_str(), &fs) == 0)
      g_connect_error += " (SQLite no pudo abrir el archivo " + qv_visible(file) + ", que existe: " +
                         sqlite_code_text(e.native) + ")";
    else if (!g_may_create && no_creat)
      g_connect_error += " (no existe ese archivo SQLite: solo \"brevant-db create\" crea uno nuevo)";
    return k_fail;
  }
  watch.reset();
  std::fill(cs.begin(), cs.end(), '\0');  // the string may hold the password
  PgParameters watch_login = pg_parameters(reading.attributes);
  wipe_reading();
  SQLCHAR dbms[128] = {0};
  SQLGetInfo(c->dbc, SQL_DBMS_NAME, dbms, sizeof dbms, nullptr);
  std::string d = qv_ascii_upper(reinterpret_cast<char*>(dbms));
  if (d.find("POSTGRES") != std::string::npos) {
    c->kind = k_dbms_postgresql;
  } else if (d.find("SQLITE") != std::string::npos) {
    c->kind = k_dbms_sqlite;
  } else if (d.find("INFORMIX") != std::string::npos) {
    c->kind = k_dbms_deployed;
  } else if (d.find("MYSQL") != std::string::npos) {
    c->kind = k_dbms_mysql;
  } else if (d.find("ORACLE") != std::string::npos) {
    c->kind = k_dbms_oracle;
  } else if (d.find("SQL SERVER") != std::string::npos) {
    c->kind = k_dbms_sqlserver;
  } else if (d.find("DB2") != std::string::npos) {
    c->kind = k_dbms_db2;
  }
  c->dialect = dialect_of(c->kind);
  c->options.lock_timeout_ms = static_cast<int>(setting_number("BREVANT_LOCK_TIMEOUT_MS", 50));
  c->query_timeout = query_timeout_seconds();
  SQLUSMALLINT cb = SQL_CB_PRESERVE;
  SQLGetInfo(c->dbc, SQL_CURSOR_COMMIT_BEHAVIOR, &cb, sizeof cb, nullptr);
  c->preserves_cursors = cb == SQL_CB_PRESERVE;
  SQLAllocHandle(SQL_HANDLE_STMT, c->dbc, &c->aux);
  if (c->dialect == Dialect::PostgreSQL) {
    SQLFreeStmt(c->aux, SQL_CLOSE);
    SQLINTEGER pid = 0;
    SQLLEN ind = 0;
    if (SQL_SUCCEEDED(SQLExecDirect(c->aux, reinterpret_cast<SQLCHAR*>(const_cast<char*>("SELECT pg_backend_pid()")),
                                    SQL_NTS)) &&
        SQL_SUCCEEDED(SQLFetch(c->aux)) && SQL_SUCCEEDED(SQLGetData(c->aux, 1, SQL_C_SLONG, &pid, 0, &ind)))
      c->backend_pid = pid;
    SQLFreeStmt(c->aux, SQL_CLOSE);
    c->trips.statements += 1;
    std::lock_guard<std::mutex> lock(g_waiting_mutex);
    for (auto& [k, v] : g_watch_login) std::fill(v.begin(), v.end(), '\0');
    g_watch_login = std::move(watch_login);
  }
  for (auto& [k, v] : watch_login) std::fill(v.begin(), v.end(), '\0');
  if (c->dialect == Dialect::PostgreSQL && c->query_timeout > 0) {
    // The time limit of every statement, set once for the session: the
    // driver's own query time-out would set and reset it around each one.
    const std::string limit = "SET statement_timeout = " + std::to_string(c->query_timeout * 1000);
    exec_aux(c.get(), limit.c_str(), &QvRoundTrips::statements);
  }
  // SQLite's files are checked before the driver opens them only where its
  // library was told for SQLite's: one under another name is not used.
  if (c->kind == k_dbms_sqlite && !sqlite)
    return refuse_connected(c.get(), "NOTKNOWN", qv_visible(reinterpret_cast<char*>(dbms)));
  if (c->dialect == Dialect::SQLite) {
    // Readers don't block the writer; foreign keys are enforced when a
    // table declares them.
    if (refuse_without_wal(c.get()) != 0) return k_fail;
    exec_aux(c.get(), "PRAGMA foreign_keys = ON", &QvRoundTrips::statements);
    // LIKE tells capitals apart, as on the other servers.
    exec_aux(c.get(), "PRAGMA case_sensitive_like = ON", &QvRoundTrips::statements);
  }
  g_conns.push_back(std::move(c));
  handle = static_cast<int>(g_conns.size()) - 1;
  g_connect_error.clear();
  g_connect_embedded = false;
  g_connect_refusal.clear();
  g_connect_refusal_detail.clear();
  return 0;
}

int QV_DB_GetConnId(const std::string& name, int& handle) {
  handle = -1;
  for (size_t i = 0; i < g_conns.size(); ++i)
    if (g_conns[i] && g_conns[i]->store == qv_ascii_upper(name)) {
      handle = static_cast<int>(i);
      return 0;
    }
  return k_fail;
}

int QV_DB_ExecAtConnect(int handle, const std::string& sql) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  std::string text = rewrite_sql(sql, c->dialect, c->options);
  SQLFreeStmt(c->aux, SQL_CLOSE);
  before_send(c, false);
  SQLRETURN rc = SQLExecDirect(c->aux, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  c->trips.statements += 1;
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) return fail(c, SQL_HANDLE_STMT, c->aux);
  SQLFreeStmt(c->aux, SQL_CLOSE);
  const std::string set_wait = "SET lock_timeout = ";
  if (text.rfind(set_wait, 0) == 0)
    c->lock_wait_applied = c->lock_wait_committed = c->client_lock_wait_ms = std::atol(text.c_str() + set_wait.size());
  return 0;
}

std::string QV_DB_FailedTable(int handle) {
  const Conn* c = conn_of(handle);
  return c ? c->failed_table : "";
}

namespace {

// The stop watch's own session with the server: opened, used and closed
// only on the watch's thread.
PGconn* g_watch_session = nullptr;
// Set while the watch is being ended: a look under way is left at once.
std::atomic<bool> g_watch_ending{false};
// The longest one look at the server takes, its connect included. The
// session is used without blocking, so a server (or a pooler) that does
// not answer meanwhile leaves the look unanswered, the session closed, and
// the watch's end (the library's end, a fatal stop, a fork) never waits on
// it longer than one slice of its wait.
constexpr std::chrono::milliseconds k_watch_look_bound{2000};
constexpr std::chrono::milliseconds k_watch_slice{20};
// The longest a stop waits for a statement whose server the watch can't
// ask: two looks left unanswered.
constexpr std::chrono::milliseconds k_unasked_stop_bound{2 * k_watch_look_bound};

using WatchDeadline = std::chrono::steady_clock::time_point;

// Whether the watch's socket is ready for `events` before the look's
// deadline and before the watch is ended.
bool watch_socket_ready(PGconn* conn, short events, WatchDeadline deadline) {
  while (!g_watch_ending.load()) {
    const int fd = PQsocket(conn);
    if (fd < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, events, 0};
    const int got = ::poll(&p, 1, static_cast<int>(std::min(left, k_watch_slice).count()) + 1);
    if (got > 0) return true;
    if (got < 0 && errno != EINTR) return false;
  }
  return false;
}

// The watch's session opened with the login's parameters, without
// blocking; null when it can't be opened before the deadline.
PGconn* watch_connect(const PgParameters& login, WatchDeadline deadline) {
  PGconn* conn = pg_connect_start(login);
  if (!conn) return nullptr;
  PostgresPollingStatusType state = PQstatus(conn) == CONNECTION_BAD ? PGRES_POLLING_FAILED : PGRES_POLLING_WRITING;
  while (state != PGRES_POLLING_OK) {
    if (state == PGRES_POLLING_FAILED ||
        !watch_socket_ready(conn, state == PGRES_POLLING_READING ? POLLIN : POLLOUT, deadline)) {
      PQfinish(conn);
      return nullptr;
    }
    state = PQconnectPoll(conn);
  }
  if (PQsetnonblocking(conn, 1) != 0) {
    PQfinish(conn);
    return nullptr;
  }
  return conn;
}

// The answer to one question on the watch's session, read without
// blocking; nothing when it fails or comes too late, the session then
// closed (a question left unanswered would stand before the next one).
std::optional<bool> watch_ask(PGconn*& watch, const std::string& pid, WatchDeadline deadline) {
  const char* params[] = {pid.c_str()};
  bool complete = false;
  std::optional<bool> waits;
  if (PQsendQueryParams(watch, "SELECT 1 FROM pg_stat_activity WHERE pid = $1::int AND wait_event_type = 'Lock'", 1,
                        nullptr, params, nullptr, nullptr, 0)) {
    for (int flushed = PQflush(watch); flushed == 1;) {
      if (!watch_socket_ready(watch, POLLIN | POLLOUT, deadline) || !PQconsumeInput(watch)) break;
      flushed = PQflush(watch);
    }
    for (bool reading = true; reading;) {
      while (!PQisBusy(watch)) {
        PGresult* r = PQgetResult(watch);
        if (!r) {
          complete = true;
          reading = false;
          break;
        }
        if (PQresultStatus(r) == PGRES_TUPLES_OK) waits = PQntuples(r) == 1;
        PQclear(r);
      }
      if (reading && (!watch_socket_ready(watch, POLLIN, deadline) || !PQconsumeInput(watch))) reading = false;
    }
  }
  if (!complete || PQstatus(watch) != CONNECTION_OK) {
    PQfinish(watch);  // without blocking: the session is non-blocking
    watch = nullptr;
    return std::nullopt;
  }
  return waits;
}

// Whether the server says its process `pid` waits for a lock: asked on the
// watch's session, opened at the first ask with the login's parameters,
// the whole look bounded; nothing when it can't be asked in time.
std::optional<bool> server_says_lock_wait(const PgParameters& login, long pid) {
  const WatchDeadline deadline = std::chrono::steady_clock::now() + k_watch_look_bound;
  PGconn*& watch = g_watch_session;
  if (!watch && !login.empty()) watch = watch_connect(login, deadline);
  if (!watch || pid <= 0) return std::nullopt;
  return watch_ask(watch, std::to_string(pid), deadline);
}

}  // namespace

int QV_DB_CancelLockWait(double past_seconds) {
  PgParameters login;
  long pid = 0;
  unsigned long turn = 0;
  bool past = false;
  {
    std::lock_guard<std::mutex> lock(g_waiting_mutex);
    if (g_waiting == SQL_NULL_HSTMT) return 0;
    login = g_watch_login;
    pid = g_waiting_pid;
    turn = g_waiting_turn;
    past = past_seconds > 0 &&
           std::chrono::steady_clock::now() - g_waiting_since >= std::chrono::duration<double>(past_seconds);
  }
  // A statement at its work is never cancelled: only one the server says
  // waits for a lock; where the server can't be asked, one still running
  // past a first look, which only a held row makes so long, or one the
  // server has left unasked for k_unasked_stop_bound since the watch first
  // saw the stop (a pool of one connection, the daemon's own, queues the
  // watch's session): the stop is never held longer than that, and the
  // document is left queued as at any cancel.
  static unsigned long seen_turn = 0;
  static std::chrono::steady_clock::time_point seen_at;
  if (seen_turn != turn) {
    seen_turn = turn;
    seen_at = std::chrono::steady_clock::now();
  }
  const std::optional<bool> said = server_says_lock_wait(login, pid);
  const bool unasked_too_long = std::chrono::steady_clock::now() - seen_at >= k_unasked_stop_bound;
  const bool waits = said ? *said : past || unasked_too_long;
  for (auto& [k, v] : login) std::fill(v.begin(), v.end(), '\0');
  if (!waits) return 0;
  std::lock_guard<std::mutex> lock(g_waiting_mutex);
  if (g_waiting != SQL_NULL_HSTMT && g_waiting_turn == turn) {
    SQLCancel(g_waiting);
    g_cancelled = g_waiting;
  }
  return 0;
}

namespace {

// The stop watch: one thread that looks every 100 ms whether a stop is
// asked for and then cancels the statement that waits for a row. Its look
// at the server is bounded (k_watch_look_bound) and left at once when the
// watch is ended, so whatever the server answers, or does not, its end
// waits for no answer. It ends
// with the library (QV_DB_End, which the fatal stop runs too), closing its
// session on its own thread, so nothing of it (the session, the per-thread
// data of the libraries it loaded) outlives it. Before a fork it is ended
// as well, and begun again in the parent: a child starts with no watch and
// no session of another process's, and begins its own when it needs one.
struct LockWatch {
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
  bool ending = false;
  bool (*stop_asked)() = nullptr;
  std::atomic<double> first_look{0};
  bool again_after_fork = false;
};
// Never destroyed: a thread still running at the program's exit is no
// fault, a joinable std::thread destroyed there would be.
LockWatch& lock_watch() {
  static LockWatch* w = new LockWatch;
  return *w;
}

void watch_loop() {
  LockWatch& w = lock_watch();
  std::unique_lock<std::mutex> lock(w.mutex);
  while (!w.ending) {
    w.wake.wait_for(lock, std::chrono::milliseconds(100));
    if (w.ending) break;
    bool (*asked)() = w.stop_asked;
    lock.unlock();
    if (asked && asked()) QV_DB_CancelLockWait(w.first_look);
    lock.lock();
  }
  lock.unlock();
  if (g_watch_session) PQfinish(g_watch_session);
  g_watch_session = nullptr;
}

// Ends the watch and waits for its thread; true when one was running.
bool end_lock_watch() {
  LockWatch& w = lock_watch();
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    if (!w.thread.joinable()) return false;
    w.ending = true;
  }
  g_watch_ending = true;  // a look under way is left within a slice
  w.wake.notify_all();
  w.thread.join();
  g_watch_ending = false;
  std::lock_guard<std::mutex> lock(w.mutex);
  w.ending = false;
  return true;
}

void start_lock_watch() {
  LockWatch& w = lock_watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  if (!w.thread.joinable()) w.thread = std::thread(watch_loop);
}

void watch_before_fork() { lock_watch().again_after_fork = end_lock_watch(); }
void watch_after_fork_in_parent() {
  if (lock_watch().again_after_fork) start_lock_watch();
  lock_watch().again_after_fork = false;
}
void watch_after_fork_in_child() { lock_watch().again_after_fork = false; }

}  // namespace

int QV_DB_WatchLockWaits(bool (*stop_asked)(), double first_look_seconds) {
  static std::once_flag fork_handlers;
  std::call_once(fork_handlers,
                 [] { pthread_atfork(watch_before_fork, watch_after_fork_in_parent, watch_after_fork_in_child); });
  LockWatch& w = lock_watch();
  w.first_look = first_look_seconds;
  {
    std::lock_guard<std::mutex> lock(w.mutex);
    w.stop_asked = stop_asked;
  }
  start_lock_watch();
  return 0;
}

int QV_DB_EndLockWatch() {
  end_lock_watch();
  return 0;
}

bool QV_DB_LockWatchRunning() {
  LockWatch& w = lock_watch();
  std::lock_guard<std::mutex> lock(w.mutex);
  return w.thread.joinable();
}

int QV_DB_KeepAnswers(int handle, bool keep) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  c->answers.keep(keep);
  return 0;
}

int QV_DB_SetAnswerTables(int handle, const std::vector<std::string>& kept,
                          const std::vector<std::string>& per_unit) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  c->answers.set_tables(kept, per_unit);
  return 0;
}

int QV_DB_SetAnswerLife(int handle, long seconds) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  c->answers.set_life(seconds);
  return 0;
}

int QV_DB_HoldWritesToCommit(int handle) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  // A transaction already open keeps its lock to the commit, as before.
  if (c->own_transactions && !c->in_transaction && !c->held.holding()) c->held.start();
  return 0;
}

int QV_DB_ChainCommits(int handle, bool chain) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  c->chain_commits = chain && c->autocommit_off && c->dialect == Dialect::PostgreSQL;
  if (!c->chain_commits && c->chained_unused) {
    c->chained_unused = false;
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_COMMIT);
    c->trips.commits += 1;
    c->driver_in_transaction = false;
    if (!SQL_SUCCEEDED(rc)) return fail(c, SQL_HANDLE_DBC, c->dbc);
  }
  return 0;
}

int QV_DB_SetServerLockWait(int handle, long ms) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  c->server_lock_wait_ms = std::max(ms, 0L);
  return 0;
}

int QV_DB_OpenConnection(int handle) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  StoreSettings* st = store_of(c->store);
  if (st && st->trn_int == 1 && c->dialect == Dialect::SQLite) {
    c->own_transactions = true;
    c->preserves_cursors = false;  // read loops are held in memory across our COMMIT
    return 0;
  }
  // The store's isolation level, as ODBC numbers them (1 read uncommitted,
  // 2 read committed, 4 repeatable read, 8 serializable): the session's
  // from now on, set while no transaction is open.
  if (st && st->isolation != 0 && c->dialect == Dialect::PostgreSQL) {
    const int level = st->isolation;
    if (level != SQL_TXN_READ_UNCOMMITTED && level != SQL_TXN_READ_COMMITTED && level != SQL_TXN_REPEATABLE_READ &&
        level != SQL_TXN_SERIALIZABLE)
      return fail_with(c, "isolation level " + std::to_string(level) + " is none of 1, 2, 4 or 8", "HY024", 0);
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(c->dbc, SQL_ATTR_TXN_ISOLATION,
                                         reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(level)), 0)))
      return fail(c, SQL_HANDLE_DBC, c->dbc);
  }
  if (st && st->trn_int == 1 && !c->autocommit_off) {
    // Work becomes permanent only at the program's commits.
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(c->dbc, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
      return fail(c, SQL_HANDLE_DBC, c->dbc);
    c->autocommit_off = true;
  }
  return 0;
}

int QV_DB_CloseConnection(int handle) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  end_session(c, handle);
  for (auto& s : g_stmts)
    if (s && s->conn == handle) s.reset();
  g_conns[handle].reset();
  return 0;
}

// SQLite: the writes a unit held, sent once more in the commit's
// transaction. A failure ends the unit with its work rolled back; a busy
// database keeps it for the retry.
static int send_held(Conn* c) {
  if (!c->held.holding()) return 0;
  if (!c->held.wrote() && !c->held.broken()) {
    c->held.end();
    return 0;
  }
  if (!c->held.broken()) {
    if (int rc = begin_write(c); rc != 0) return rc;
    if (c->held.replay(c->dbc)) {
      c->held.end();
      return 0;
    }
    abandon_transaction(c);
  }
  const held_writes::Failure f = c->held.failure();
  c->held.end();
  return fail_with(c, f.message, f.state, f.native);
}

static int commit_now(Conn* c);

int QV_DB_ConnCommit(int handle) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  c->failed_table.clear();
  const int rc = commit_now(c);
  if (rc == 0) c->wrote = false;
  return rc;
}

// Ends the driver's transaction by a rollback; what the connection knows of
// that transaction goes with it.
static int driver_rollback(Conn* c) {
  SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_ROLLBACK);
  if (c->driver_in_transaction || !c->autocommit_off) c->trips.rollbacks += 1;
  c->driver_in_transaction = false;
  c->chained_unused = false;
  c->savepoint_held = false;
  c->lock_wait_applied = c->lock_wait_committed;  // a SET is undone with its transaction
  return SQL_SUCCEEDED(rc) ? 0 : fail(c, SQL_HANDLE_DBC, c->dbc);
}

int QV_DB_EndReadTransaction(int handle) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  // SQLite: reads outside a write run in no transaction of ours.
  if (c->wrote || !c->autocommit_off || !c->driver_in_transaction) return 0;
  hold_open_cursors(c);
  return driver_rollback(c);
}

static int commit_now(Conn* c) {
  c->answers.end_unit();
  if (c->own_transactions) {
    if (int rc = send_held(c); rc != 0) return rc;
    if (!c->in_transaction) return 0;
    hold_open_cursors(c);
    SQLFreeStmt(c->aux, SQL_CLOSE);
    SQLCHAR sql[] = "COMMIT";
    SQLRETURN rc = SQLExecDirect(c->aux, sql, SQL_NTS);
    c->trips.commits += 1;
    if (!SQL_SUCCEEDED(rc)) {
      c->answers.clear();  // they may show the work that was not kept
      return fail(c, SQL_HANDLE_STMT, c->aux);
    }
    SQLFreeStmt(c->aux, SQL_CLOSE);
    c->in_transaction = false;
    return 0;
  }
  if (!c->preserves_cursors) hold_open_cursors(c);
  SQLRETURN rc;
  if (c->chain_commits && c->driver_in_transaction && !c->chained_unused) {
    // The driver takes the server's word that a transaction is open after
    // this, and sends no BEGIN of its own before the next statement.
    SQLFreeStmt(c->aux, SQL_CLOSE);
    SQLCHAR sql[] = "COMMIT; BEGIN";
    const TimeTaken started = time_start(c);
    rc = SQLExecDirect(c->aux, sql, SQL_NTS);
    time_end(c, "COMMIT", started);
    c->trips.commits += 1;
    if (SQL_SUCCEEDED(rc)) {
      SQLFreeStmt(c->aux, SQL_CLOSE);
      c->chained_unused = true;
      c->savepoint_held = false;
      c->lock_wait_committed = c->lock_wait_applied;
      return 0;
    }
    fail(c, SQL_HANDLE_STMT, c->aux);
    SQLFreeStmt(c->aux, SQL_CLOSE);
    // Whatever the server ended, a rollback leaves no transaction open,
    // and the wait in force is the one last committed.
    SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_ROLLBACK);
    c->driver_in_transaction = false;
    c->savepoint_held = false;
    c->answers.clear();
    c->lock_wait_applied = c->lock_wait_committed;
    return k_fail;
  }
  // Nothing ran since a chained commit began this transaction: nothing to
  // keep, and it stays begun for the next unit.
  if (c->chained_unused) return 0;
  const TimeTaken started = time_start(c);
  rc = SQLEndTran(SQL_HANDLE_DBC, c->dbc, SQL_COMMIT);
  time_end(c, "COMMIT", started);
  if (c->driver_in_transaction || !c->autocommit_off) c->trips.commits += 1;
  c->driver_in_transaction = false;
  c->savepoint_held = false;
  if (!SQL_SUCCEEDED(rc)) c->answers.clear();
  if (SQL_SUCCEEDED(rc)) c->lock_wait_committed = c->lock_wait_applied;
  else c->lock_wait_applied = -1;
  if (!SQL_SUCCEEDED(rc)) return fail(c, SQL_HANDLE_DBC, c->dbc);
  return 0;
}

int QV_DB_ConnRollback(int handle) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  hold_open_cursors(c);
  c->answers.clear();
  c->held.end();
  c->wrote = false;
  if (c->own_transactions) {
    if (!c->in_transaction) return 0;
    bool ok = exec_aux(c, "ROLLBACK", &QvRoundTrips::rollbacks);
    c->in_transaction = false;
    return ok ? 0 : fail(c, SQL_HANDLE_STMT, c->aux);
  }
  return driver_rollback(c);
}

int QV_DB_GetFirstConnError(int handle, int msg_len, std::string& message, int state_len,
                            std::string& state, long& native) {
  Conn* c = conn_of(handle);
  ErrorInfo e = c ? c->error : ErrorInfo{};
  // Said on a status line or in a message: the driver's line breaks as "; ".
  message = fit(one_line(e.message), msg_len);
  state = fit(e.state, state_len);
  native = e.native;
  return c ? 0 : k_fail;
}

int QV_DB_ConnectionDead(int handle) {
  Conn* c = conn_of(handle);
  if (!c) return 1;
  SQLUINTEGER dead = SQL_CD_FALSE;
  if (!SQL_SUCCEEDED(SQLGetConnectAttr(c->dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))) return 0;
  return dead == SQL_CD_TRUE ? 1 : 0;
}

int QV_DB_GetDBMS(int handle, int& kind) {
  Conn* c = conn_of(handle);
  kind = c ? c->kind : 0;
  return c && c->kind != 0 ? 1 : 0;
}

long QV_DB_Generation() { return g_env == SQL_NULL_HENV ? -1 : g_generation; }

std::string QV_DB_LastConnectError() { return g_connect_error; }
bool QV_DB_LastConnectEmbedded() { return g_connect_embedded; }
std::string QV_DB_LastConnectRefusal() { return g_connect_refusal; }
std::string QV_DB_LastConnectRefusalDetail() { return g_connect_refusal_detail; }

namespace {

// The keys the last refusal is about; none for a fault of the reading,
// which names its file in its own words where it is one.
std::vector<const char*> refusal_keys() {
  for (const char* reading : {"", "SETTING", "PQOPT", "UNREADABLE", "UNKNOWN", "REPEATED", "TWOVALUES", "TRACE"})
    if (g_connect_refusal == reading) return {};
  static const std::pair<const char*, const char*> k_about[] = {
      {"NOFILE", "Database"}, {"NOFOLDER", "Database"}, {"FOLDERACCESS", "Database"}, {"READONLY", "Database"},
      {"NOACCESS", "Database"}, {"UNSAFE", "Database"},  {"NOWAL", "Database"},       {"3D000", "Database"},
      {"IM002", "Driver"},      {"IM003", "Driver"},     {"NOTKNOWN", "Driver"},      {"TLS", "SSLMode"},
      {"TLSWANTED", "SSLMode"},
  };
  for (const auto& [state, key] : k_about)
    if (g_connect_refusal == state) return {key};
  return {"UID", "PWD"};  // a refused login
}

bool among(const std::vector<std::string>& keys, const char* key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

std::string QV_DB_LastConnectRefusalFile() {
  if (!g_connect_fault_file.empty()) return g_connect_fault_file;
  for (const char* key : refusal_keys())
    if (among(g_connect_file_keys, key)) return g_connect_file;
  // The data source to mend is the one the file names.
  if (g_connect_dsn_from_file && !QV_DB_LastConnectRefusalDataSource().empty()) return g_connect_file;
  return "";
}

std::string QV_DB_LastConnectLoginPlace(const std::string& key) {
  return key == "UID" ? g_connect_uid_place : key == "PWD" ? g_connect_pwd_place : "";
}

std::string QV_DB_LastConnectDataSourceName() { return g_connect_dsn; }
std::string QV_DB_LastConnectFile() { return g_connect_file; }

std::string QV_DB_LastConnectRefusalDataSource() {
  // A login is the settings' (BREVANT_UID, BREVANT_PWD) as much as the
  // data source's: its refusal names both in its own words.
  if (!g_connect_fault_dsn.empty() && g_connect_refusal == "SETTING") return g_connect_fault_dsn;
  const std::vector<const char*> keys = refusal_keys();
  if (g_connect_dsn.empty() || keys.empty() || std::string(keys.front()) == "UID") return "";
  // A data source that is missing, or empty, is the string's own DSN to
  // mend; one that is there names the driver the manager does not know.
  if (g_connect_refusal == "IM002" && g_connect_refusal_detail.rfind("DRIVER ", 0) != 0) return "";
  for (const char* key : keys)
    if (among(g_connect_string_keys, key) || among(g_connect_file_keys, key)) return "";
  return g_connect_dsn;
}

int QV_DB_TimeStatements(int handle, bool on) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  c->timing = on;
  return 0;
}

std::map<std::string, QvStatementTime> QV_DB_StatementTimes(int handle) {
  Conn* c = conn_of(handle);
  if (!c) return {};
  return std::exchange(c->times, {});
}

QvRoundTrips QV_DB_RoundTrips(int handle) {
  Conn* c = conn_of(handle);
  return c ? c->trips : QvRoundTrips{};
}

int QV_DB_Declare_StmtEx(int handle, const std::string& program, const std::string& id,
                         const std::string&, int update, int& stmt) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  auto s = std::make_unique<Stmt>();
  s->conn = handle;
  s->program = program;
  s->id = id;
  s->update = update;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, c->dbc, &s->h))) return fail(c, SQL_HANDLE_DBC, c->dbc);
  g_stmts.push_back(std::move(s));
  stmt = static_cast<int>(g_stmts.size()) - 1;
  c->ids[id] = stmt;
  return 0;
}

int QV_DB_DLL_StmtIsDef(int handle, const std::string& id, int& stmt) {
  Conn* c = conn_of(handle);
  if (!c) return 0;
  auto it = c->ids.find(id);
  if (it == c->ids.end() || !stmt_of(it->second)) return 0;
  stmt = it->second;
  return 1;
}

int QV_DB_DLL_StmtIsBound(int stmt) {
  Stmt* s = stmt_of(stmt);
  return s && s->prepared ? 1 : 0;
}

int QV_DB_Set_StmtCmdText(int stmt, const std::string& sql) {
  Stmt* s = stmt_of(stmt);
  if (!s) return k_fail;
  s->sql = sql;
  s->prepared = false;
  s->verified = false;
  if (Conn* c = conn_of(s->conn)) c->answers.drop_owner(s);
  return 0;
}

int QV_DB_Set_StmtFetchSize(int stmt, int rows) {
  Stmt* s = stmt_of(stmt);
  if (!s) return k_fail;
  s->fetch_size = rows;  // the drivers read whole results; kept for callers
  return 0;
}

// The key of a lookup's answer: the statement's text and its parameter values.
std::string answer_key(const Stmt* s) {
  std::string key;
  key.reserve(64);
  auto number = [&key](long long n) {
    char buf[24];
    key.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
  };
  number(s->text_id);
  for (const Param& p : s->params) {
    key += '\x1f';
    number(p.ind);
    key += ':';
    if (p.kind == Kind::Short || p.kind == Kind::Long)
      number(p.ival);
    else
      key.append(p.buf.data(), strnlen(p.buf.data(), p.buf.size()));
  }
  return key;
}

int QV_DB_StmtFetchFirst(int stmt) {
  Stmt* s = stmt_of(stmt);
  if (!s) return k_fail;
  Conn* c = conn_of(s->conn);
  if (!c) return k_fail;
  if (!s->prepared) {
    int rc = prepare(s);
    if (rc != 0) return rc;
  }
  std::string key;
  long long now_ms = 0;
  classify_if_stale(c, s);
  // A held unit reads the database, never an answer kept from before it:
  // each of its reads is kept for its check.
  if (c->answers.keeps() && s->cacheable && !c->held.holding()) {
    key = answer_key(s);
    if (auto rows = c->answers.find(key, now_ms)) {
      if (s->cursor_open) {
        SQLFreeStmt(s->h, SQL_CLOSE);
        s->cursor_open = false;
        c->open_cursors.erase(stmt);
      }
      forget_rows(s);
      s->answer = std::move(rows);
      s->from_cache = true;
      return fetch_row(stmt, s);
    }
  }
  int rc = run(stmt, s);
  if (rc != 0) {
    leave_held(c, s, false);
    return rc;
  }
  if (!key.empty()) {
    std::deque<Row> rows = read_all(s);
    leave_held(c, s, true, &rows);
    s->answer = c->answers.keep_rows(key, s, s->tables, s->names, std::move(rows), now_ms, s->unit_only);
    s->from_cache = true;
    return fetch_row(stmt, s);
  }
  if (c->own_transactions) {
    // SQLite: the rows are read at once, so that no read stays open on the
    // database while the caller's loop writes (a pending read would keep an
    // old snapshot and stall the write lock).
    std::deque<Row> rows = read_all(s);
    leave_held(c, s, true, &rows);
    s->cache = std::move(rows);
    s->from_cache = true;
    return fetch_row(stmt, s);
  }
  s->cursor_open = true;
  c->open_cursors.insert(stmt);
  return fetch_row(stmt, s);
}

int QV_DB_StmtFetchNext(int stmt) {
  Stmt* s = stmt_of(stmt);
  if (!s) return k_fail;
  return fetch_row(stmt, s);
}

int QV_DB_StmtExecute(int stmt) {
  Stmt* s = stmt_of(stmt);
  if (!s) return k_fail;
  Conn* c = conn_of(s->conn);
  int rc = run(stmt, s);
  if (rc != 0) {
    if (c) leave_held(c, s, false);
    return rc;
  }
  if (c && (c->held_statement || c->held_read)) {
    // The transaction of a held unit's statement ends now, and a read the
    // unit keeps is kept whole: a query's rows are read first.
    if (s->is_query) {
      s->cache = read_all(s);
      s->from_cache = true;
    }
    leave_held(c, s, true, &s->cache);
    return 0;
  }
  if (s->is_query) {
    s->cursor_open = true;
    conn_of(s->conn)->open_cursors.insert(stmt);
  }
  return 0;
}

int QV_DB_StmtClose(int stmt) {
  Stmt* s = stmt_of(stmt);
  if (!s) return k_fail;
  if (s->cursor_open) SQLFreeStmt(s->h, SQL_CLOSE);
  s->cursor_open = false;
  forget_rows(s);
  if (Conn* c = conn_of(s->conn)) c->open_cursors.erase(stmt);
  return 0;
}

int QV_DB_DLL_SetClosable(int stmt) { return QV_DB_StmtClose(stmt); }

int QV_DB_BindColShort(int stmt, int col, int) { return bind_col(stmt, col, Kind::Short, 0); }
int QV_DB_BindColLong(int stmt, int col, int) { return bind_col(stmt, col, Kind::Long, 0); }
int QV_DB_BindColDouble(int stmt, int col, int) { return bind_col(stmt, col, Kind::Double, 0); }
int QV_DB_BindColDate(int stmt, int col, int) { return bind_col(stmt, col, Kind::Date, 0); }
int QV_DB_BindColDateTime(int stmt, int col, int) { return bind_col(stmt, col, Kind::DateTime, 0); }
int QV_DB_BindColCharEx(int stmt, int col, int, int width, int) {
  return bind_col(stmt, col, width > 255 ? Kind::LongChar : Kind::Char, width);
}

int QV_DB_BindParmShort(int stmt, int parm, int, int, int digits, int, int, int) {
  return bind_parm(stmt, parm, Kind::Short, digits, 0, 0);
}
int QV_DB_BindParmLong(int stmt, int parm, int, int, int digits, int, int, int) {
  return bind_parm(stmt, parm, Kind::Long, digits, 0, 0);
}
int QV_DB_BindParmDouble(int stmt, int parm, int, int, int digits, int decimals, int, int, int) {
  return bind_parm(stmt, parm, Kind::Double, digits, decimals, 0);
}
int QV_DB_BindParmCharEx(int stmt, int parm, int, int sqltype, int, int, int width, int) {
  return bind_parm(stmt, parm, sqltype == SQL_LONGVARCHAR ? Kind::LongChar : Kind::Char, 0, 0, width);
}
int QV_DB_BindParmDate(int stmt, int parm, int, int, int, int, int) {
  return bind_parm(stmt, parm, Kind::Date, 0, 0, 10);
}
int QV_DB_BindParmDateTime(int stmt, int parm, int, int, int, int, int) {
  return bind_parm(stmt, parm, Kind::DateTime, 0, 0, 19);
}

int QV_DB_SetInt(int stmt, int parm, long value, int) {
  Param* p = param_of(stmt, parm);
  if (!p) return k_fail;
  if (p->kind == Kind::Short || p->kind == Kind::Long) {
    p->ival = value;
    p->ind = 0;
  } else {
    put_text(*p, std::to_string(value));
  }
  return 0;
}

int QV_DB_SetLong(int stmt, int parm, long value, int null) { return QV_DB_SetInt(stmt, parm, value, null); }

int QV_DB_SetDouble(int stmt, int parm, const Decimal& value, int) {
  Param* p = param_of(stmt, parm);
  if (!p) return k_fail;
  if (p->kind == Kind::Short || p->kind == Kind::Long) {
    p->ival = value.round_whole().to_integer();
    p->ind = 0;
  } else {
    put_text(*p, value.to_string(p->kind == Kind::Double ? p->decimals : -1));
  }
  return 0;
}

int QV_DB_SetStr(int stmt, int parm, const std::string& value, int length, int) {
  Param* p = param_of(stmt, parm);
  if (!p) return k_fail;
  if (p->kind == Kind::Short || p->kind == Kind::Long) {
    p->ival = Decimal::from_text(value).to_integer();
    p->ind = 0;
    return 0;
  }
  std::string v = value;
  if (length > 0 && p->kind != Kind::Char && char_count(v) > static_cast<size_t>(length)) v = fit(v, length);
  put_text(*p, v);
  return 0;
}

int QV_DB_GetColStr(int stmt, int col, std::string& value, int) {
  Stmt* s = stmt_of(stmt);
  if (!s) return k_fail;
  bool ok = false;
  const char* v = column_value(s, col, ok);
  if (!ok) return k_fail;
  const Column& c = s->cols[col - 1];
  value = v ? v : "";
  if (c.kind == Kind::Char && char_count(value) != static_cast<size_t>(c.width)) value = fit(value, c.width);
  return 0;
}

int QV_DB_GetParmStr(int stmt, int parm, std::string& value, int) {
  const Param* p = param_of(stmt, parm);
  if (!p) return k_fail;
  if (p->kind == Kind::Short || p->kind == Kind::Long) value = std::to_string(p->ival);
  else value = std::string(p->buf.data(), strnlen(p->buf.data(), p->buf.size()));
  return 0;
}

int QV_DB_GetParmDouble(int stmt, int parm, Decimal& value, int null) {
  std::string text;
  int rc = QV_DB_GetParmStr(stmt, parm, text, null);
  value = rc == 0 ? Decimal::from_text(text) : Decimal();
  return rc;
}

int QV_DB_GetColDouble(int stmt, int col, Decimal& value, int) {
  Stmt* s = stmt_of(stmt);
  if (!s) return k_fail;
  bool ok = false;
  const char* v = column_value(s, col, ok);
  if (!ok) return k_fail;
  value = v ? Decimal::from_text(v) : Decimal();
  return 0;
}

int QV_DB_GetColLong(int stmt, int col, long& value, int null) {
  Decimal d;
  int rc = QV_DB_GetColDouble(stmt, col, d, null);
  value = static_cast<long>(d.round_whole().to_integer());
  return rc;
}

int QV_DB_GetColInt(int stmt, int col, long& value, int null) { return QV_DB_GetColLong(stmt, col, value, null); }

}  // namespace brevant

namespace brevant {

int QV_DB_TableExists(int handle, const std::string& table) {
  Conn* c = conn_of(handle);
  if (!c) return 0;
  std::string lower = table, up = qv_ascii_upper(table);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const std::string& name : {lower, up, table}) {
    SQLFreeStmt(c->aux, SQL_CLOSE);
    SQLCHAR type[] = "TABLE";
    std::string n = name;
    // A catalogue that can't be read says nothing of the table: the
    // failure is told apart from "no such table".
    if (!SQL_SUCCEEDED(SQLTables(c->aux, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(n.data()),
                                 SQL_NTS, type, SQL_NTS)))
      return fail(c, SQL_HANDLE_STMT, c->aux);
    const SQLRETURN rc = SQLFetch(c->aux);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
      fail(c, SQL_HANDLE_STMT, c->aux);
      SQLFreeStmt(c->aux, SQL_CLOSE);
      return k_fail;
    }
    SQLFreeStmt(c->aux, SQL_CLOSE);
    if (SQL_SUCCEEDED(rc)) return 1;
  }
  // The SQLite driver answers an empty list for a catalogue it could not
  // read (a file that is no database, a full disk where its -shm does not
  // fit): the catalogue itself is read before "no such table" is believed.
  const char* probe = c->dialect == Dialect::SQLite ? "SELECT COUNT(*) FROM sqlite_master"
                                                    : "SELECT COUNT(*) FROM information_schema.tables";
  if (!exec_aux(c, probe, &QvRoundTrips::statements)) return k_fail;
  return 0;
}

std::vector<std::string> QV_DB_TableColumns(int handle, const std::string& table) {
  std::vector<std::string> columns;
  Conn* c = conn_of(handle);
  if (!c) return columns;
  std::string lower = table, up = qv_ascii_upper(table);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const std::string& name : {lower, up, table}) {
    SQLFreeStmt(c->aux, SQL_CLOSE);
    std::string n = name;
    if (!SQL_SUCCEEDED(
            SQLColumns(c->aux, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(n.data()), SQL_NTS, nullptr, 0)))
      continue;
    while (SQL_SUCCEEDED(SQLFetch(c->aux))) {
      SQLCHAR col[256] = {0};
      SQLLEN len = 0;
      if (SQL_SUCCEEDED(SQLGetData(c->aux, 4, SQL_C_CHAR, col, sizeof col, &len)))
        columns.push_back(qv_ascii_upper(reinterpret_cast<char*>(col)));
    }
    SQLFreeStmt(c->aux, SQL_CLOSE);
    if (!columns.empty()) break;
  }
  return columns;
}

int QV_DB_ExecDirect(int handle, const std::string& sql) {
  Conn* c = conn_of(handle);
  if (!c) return k_fail;
  std::string text = rewrite_sql(sql, c->dialect, c->options);
  if (c->held.holding() && !c->in_transaction) {
    // A text of any kind can't be held to be sent again: it runs with the
    // unit's work in place, in a transaction that keeps the lock from here
    // to the commit, as a unit past its bound does.
    if (int rc = held_work_in_place(c); rc != 0) return rc;
    c->held.end();
  }
  if (int rc = begin_write(c); rc != 0) return rc;
  c->answers.clear();
  SQLFreeStmt(c->aux, SQL_CLOSE);
  bool savepoint = c->dialect == Dialect::PostgreSQL;
  if (savepoint && !set_savepoint(c)) return k_fail;
  before_send(c, false);
  SQLRETURN rc = SQLExecDirect(c->aux, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  if (ends_transaction(first_keyword(text))) c->savepoint_held = false;
  c->trips.statements += 1;
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    fail(c, SQL_HANDLE_STMT, c->aux);
    if (savepoint) {
      ErrorInfo keep = c->error;
      exec_aux(c, "ROLLBACK TO SAVEPOINT qv_sp", &QvRoundTrips::rollbacks);
      c->error = keep;
    }
    return k_fail;
  }
  c->wrote = true;
  SQLFreeStmt(c->aux, SQL_CLOSE);
  return 0;
}

}  // namespace brevant
