// The data library against bare ODBC calls: a cached single-row SELECT by key
// and a cached INSERT, on SQLite and PostgreSQL. Counters give the library's
// round trips per statement (statements, savepoints and rollbacks sent).
#include <sql.h>
#include <sqlext.h>

#include <benchmark/benchmark.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;

namespace {

// Rows in bench_item, with codes 1 to 1000. The select runs cycle through these keys, so each
// lookup finds a row.
constexpr long k_rows = 1000;

// The first list describes the result columns, the second the parameters. Neither SQLite nor
// PostgreSQL takes FIRST 1 as written here, which is why the bare run, talking straight to the
// driver, spells the same limit as LIMIT 1.
const StatementDef k_select = {"P99992", "SELECT FIRST 1 code, name, price FROM bench_item WHERE code = ?",
                               {b_long(9), b_char(20), b_dec(12, 2)}, {b_long(9)}};
const StatementDef k_insert = {"P99993", "INSERT INTO bench_log (id, code, name, price) VALUES (?, ?, ?, ?)",
                               {}, {b_long(9), b_long(9), b_char(20), b_dec(12, 2)}};

// Creates both tables and fills bench_item; bench_log starts empty for the insert runs. The
// closing commit matters to the bare runs, which read through a second connection and would not
// see uncommitted rows.
void fill(testing::TestDatabase& db) {
  db.exec("CREATE TABLE bench_item (code INTEGER NOT NULL PRIMARY KEY, name CHAR(20), price DECIMAL(12,2))");
  db.exec("CREATE TABLE bench_log (id INTEGER NOT NULL PRIMARY KEY, code INTEGER, name CHAR(20), price DECIMAL(12,2))");
  static const StatementDef ins = {"P99991", "INSERT INTO bench_item (code, name, price) VALUES (?, ?, ?)", {},
                                   {b_long(9), b_char(20), b_dec(12, 2)}};
  Statement s(ins, "BENCH");
  for (long c = 1; c <= k_rows; ++c) s.set(1, c).set(2, "Producto").set(3, Decimal::from_text("10.50")).execute();
  qv_commit();
}

// Divides the growth of the three counters since `before` by the iterations. One statement plus
// one savepoint per execution would give 2.0. The caller must take `before` after fill, or the
// setup traffic is counted too.
void report_trips(benchmark::State& state, const QvRoundTrips& before) {
  QvRoundTrips after = QV_DB_RoundTrips(hconn_default);
  double n = static_cast<double>(state.iterations());
  state.counters["trips_per_stmt"] =
      (after.statements + after.savepoints + after.rollbacks - before.statements - before.savepoints -
       before.rollbacks) / n;
}

void BM_LibrarySelect(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  fill(db);
  Statement s(k_select, "BENCH");
  QvRoundTrips before = QV_DB_RoundTrips(hconn_default);
  long key = 0;
  for (auto _ : state) {
    // Keys run 1 to 1000 and wrap: key 0 asks for code 1, key 999 for code 1000, key 1000 for code
    // 1 again.
    s.set(1, key % k_rows + 1);
    if (s.fetch_first() != 0) state.SkipWithError("no row");
    // Fetches the price inside the loop, since the bare run also turns its price column into a
    // Decimal on each pass.
    benchmark::DoNotOptimize(s.d(3));
    s.closable();
    ++key;
  }
  report_trips(state, before);
}

void BM_LibraryInsert(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  fill(db);
  Statement s(k_insert, "BENCH");
  QvRoundTrips before = QV_DB_RoundTrips(hconn_default);
  long id = 0;
  const Decimal price = Decimal::from_text("3.25");
  const std::string name = "Linea";
  for (auto _ : state) {
    ++id;
    // The id is the primary key and must keep rising. The code is id % 1000, so id 1000 stores
    // code 0; bench_log has no foreign key, so it needs no matching item.
    s.set(1, id).set(2, id % k_rows).set(3, name).set(4, price);
    if (s.execute() != 0) state.SkipWithError("insert failed");
    // Commits fall inside the timing, every 1,000 rows as in the bare insert: 100 of them over
    // 100,000 iterations.
    if (id % 1000 == 0) qv_commit();
  }
  qv_commit();
  report_trips(state, before);
}

// Bare ODBC: the same statements prepared once, parameters and columns bound
// once, on a connection of its own with the same transaction behaviour (on
// SQLite reads run outside a transaction, so they see other commits).
struct Bare {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  // Opens the connection in the order ODBC demands: environment, its version, connection handle,
  // then connect. The version must be set before a connection handle can be allocated from the
  // environment.
  Bare(const std::string& connect, const std::string& setup, bool autocommit) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string cs = connect + ";Protocol=7.4-0;Timeout=1;";
    SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr, 0, nullptr,
                     SQL_DRIVER_NOPROMPT);
    // The session setup runs while ODBC's default autocommit is still on, so it leaves no
    // transaction open and a later rollback cannot undo it.
    if (!setup.empty()) {
      SQLHSTMT st;
      SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
      std::string s = setup;
      SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(s.data()), SQL_NTS);
      SQLFreeHandle(SQL_HANDLE_STMT, st);
    }
    if (!autocommit)
      SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  }
  // Ends the transaction first, because SQLDisconnect refuses to close a connection with one still
  // open; this also commits rows left from an unfinished batch. The handles then go child before
  // parent. Statement handles are freed by the benchmarks before this runs.
  ~Bare() {
    SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_COMMIT);
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

void BM_BareSelect(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  fill(db);
  // Autocommit is on for SQLite alone, which keeps its reads outside a transaction. Being declared
  // after db, this connection closes before the test database is torn down.
  Bare bare(db.connect_string(), db.session_setup(), backend == Backend::SQLite);
  SQLHSTMT st;
  SQLAllocHandle(SQL_HANDLE_STMT, bare.dbc, &st);
  std::string sql = "SELECT code, name, price FROM bench_item WHERE code = ? LIMIT 1";
  SQLPrepare(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
  SQLBIGINT key = 0;
  SQLLEN key_ind = 0, i1, i2, i3;
  char code[64], name[81], price[64];
  // Binds the address of key, not its value, so assigning key in the loop is enough to change the
  // parameter. The bound variables must outlive the statement's use.
  SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, &key, 0, &key_ind);
  SQLBindCol(st, 1, SQL_C_CHAR, code, sizeof code, &i1);
  SQLBindCol(st, 2, SQL_C_CHAR, name, sizeof name, &i2);
  SQLBindCol(st, 3, SQL_C_CHAR, price, sizeof price, &i3);
  long n = 0;
  for (auto _ : state) {
    key = n % k_rows + 1;
    SQLExecute(st);
    if (!SQL_SUCCEEDED(SQLFetch(st))) state.SkipWithError("no row");
    benchmark::DoNotOptimize(Decimal::from_text(price));
    // Closes the cursor but keeps the prepared statement and its bindings. Without it the next
    // SQLExecute would fail on a cursor still open.
    SQLFreeStmt(st, SQL_CLOSE);
    ++n;
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}

// Prepares and binds once, then changes only id and code per row. Autocommit is off on both
// backends here, so rows are grouped into transactions as in the library run.
void BM_BareInsert(benchmark::State& state, Backend backend) {
  testing::TestDatabase db(backend);
  if (!db.available()) return state.SkipWithError("backend not available");
  fill(db);
  Bare bare(db.connect_string(), db.session_setup(), false);
  SQLHSTMT st;
  SQLAllocHandle(SQL_HANDLE_STMT, bare.dbc, &st);
  std::string sql = "INSERT INTO bench_log (id, code, name, price) VALUES (?, ?, ?, ?)";
  SQLPrepare(st, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
  SQLBIGINT id = 0, code = 0;
  // SQL_NTS tells the driver to find the text length from the terminating null. The name and the
  // price each have an indicator; the two integers share one.
  SQLLEN ind = 0, nts = SQL_NTS, nts2 = SQL_NTS;
  char name[81] = "Linea               ", price[64] = "3.25";
  SQLBindParameter(st, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, &id, 0, &ind);
  SQLBindParameter(st, 2, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_INTEGER, 0, 0, &code, 0, &ind);
  SQLBindParameter(st, 3, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 20, 0, name, sizeof name, &nts);
  // The price travels as text and is declared DECIMAL(12,2), leaving the conversion to the driver
  // or server.
  SQLBindParameter(st, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 12, 2, price, sizeof price, &nts2);
  for (auto _ : state) {
    ++id;
    code = id % k_rows;
    if (!SQL_SUCCEEDED(SQLExecute(st))) state.SkipWithError("insert failed");
    if (id % 1000 == 0) SQLEndTran(SQL_HANDLE_DBC, bare.dbc, SQL_COMMIT);
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
}

// The same fixed count for all eight runs, so library and bare times compare like with like. Each
// select key is read 100 times.
constexpr int64_t k_iterations = 100000;

BENCHMARK_CAPTURE(BM_BareSelect, sqlite, Backend::SQLite)->Iterations(k_iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LibrarySelect, sqlite, Backend::SQLite)->Iterations(k_iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareInsert, sqlite, Backend::SQLite)->Iterations(k_iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LibraryInsert, sqlite, Backend::SQLite)->Iterations(k_iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareSelect, postgres, Backend::PostgreSQL)->Iterations(k_iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LibrarySelect, postgres, Backend::PostgreSQL)->Iterations(k_iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BareInsert, postgres, Backend::PostgreSQL)->Iterations(k_iterations)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LibraryInsert, postgres, Backend::PostgreSQL)->Iterations(k_iterations)->Unit(benchmark::kMicrosecond);

}  // namespace


