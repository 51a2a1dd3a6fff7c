#include "runtime/data/dialect.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/data/qvlib.h"

namespace brevant {
namespace {

// Which rewriting a case runs: a statement, a table's DDL from the schema,
// or an insert offered the duplicate-skipping form ("table: text", or ""
// when it is not one).
enum class Step { Run, Create, Insert };

std::string rewritten(Step step, const std::string& in, Dialect dialect) {
  switch (step) {
    case Step::Run:
      return rewrite_sql(in, dialect);
    case Step::Create:
      return rewrite_ddl(in, dialect);
    case Step::Insert: {
      SkippingInsert s = duplicate_skipping_insert(in, dialect);
      return s.table.empty() ? "" : s.table + ": " + s.sql;
    }
  }
  return {};
}

constexpr Dialect PG = Dialect::PostgreSQL, SQ = Dialect::SQLite;

TEST(Dialect, RewritesEachConstructForEachServer) {
  struct Case {
    Step step;
    const char* in;
    Dialect dialect;
    const char* out;
  } cases[] = {
      {Step::Run, "SELECT FIRST 1 a FROM t WHERE k = ?", PG, "SELECT a FROM t WHERE k = ? LIMIT 1"},
      {Step::Run, "SELECT FIRST 1 a FROM t WHERE k = ?", SQ, "SELECT a FROM t WHERE k = ? LIMIT 1"},
      {Step::Run, "select first 10 a from t order by a desc", PG, "select a from t order by a desc LIMIT 10"},
      {Step::Run, "select first 10 a from t order by a desc", SQ, "select a from t order by a desc LIMIT 10"},
      {Step::Run, "SELECT a FROM t WHERE k = ? FOR UPDATE OF a, b", PG, "SELECT a FROM t WHERE k = ? FOR UPDATE"},
      {Step::Run, "SELECT a FROM t WHERE k = ? FOR UPDATE OF a, b", SQ, "SELECT a FROM t WHERE k = ?"},
      {Step::Run, "SELECT FIRST 1 a FROM t WHERE k = ? FOR UPDATE OF a", PG,
       "SELECT a FROM t WHERE k = ? LIMIT 1 FOR UPDATE"},
      {Step::Run, "SELECT FIRST 1 a FROM t WHERE k = ? FOR UPDATE OF a", SQ, "SELECT a FROM t WHERE k = ? LIMIT 1"},
      {Step::Run, "SELECT a FROM t WHERE d > DATETIME(0001-01-01) YEAR TO DAY", PG,
       "SELECT a FROM t WHERE d > DATE '0001-01-01'"},
      {Step::Run, "SELECT a FROM t WHERE d > DATETIME(0001-01-01) YEAR TO DAY", SQ,
       "SELECT a FROM t WHERE d > '0001-01-01'"},
      {Step::Run, "UPDATE t SET d = DATETIME (2024-05-01 10:00:00) YEAR TO SECOND", PG,
       "UPDATE t SET d = TIMESTAMP '2024-05-01 10:00:00'"},
      {Step::Run, "UPDATE t SET d = DATETIME (2024-05-01 10:00:00) YEAR TO SECOND", SQ,
       "UPDATE t SET d = '2024-05-01 10:00:00'"},
      {Step::Run, "SELECT NVL(SUM(x), 0) FROM t WHERE f <= TODAY", PG,
       "SELECT COALESCE(SUM(x), 0) FROM t WHERE f <= CURRENT_DATE"},
      {Step::Run, "SELECT NVL(SUM(x), 0) FROM t WHERE f <= TODAY", SQ,
       "SELECT COALESCE(SUM(x), 0) FROM t WHERE f <= DATE('now', 'localtime')"},
      {Step::Run, "UPDATE t SET ts = CURRENT YEAR TO SECOND WHERE k = ?", PG,
       "UPDATE t SET ts = LOCALTIMESTAMP(0) WHERE k = ?"},
      {Step::Run, "UPDATE t SET ts = CURRENT YEAR TO SECOND WHERE k = ?", SQ,
       "UPDATE t SET ts = DATETIME('now', 'localtime') WHERE k = ?"},
      // a subquery keeps its own limit
      {Step::Run, "SELECT a FROM t WHERE b = (SELECT FIRST 1 c FROM u ORDER BY c)", PG,
       "SELECT a FROM t WHERE b = (SELECT c FROM u ORDER BY c LIMIT 1)"},
      {Step::Run, "SELECT a FROM t WHERE b = (SELECT FIRST 1 c FROM u ORDER BY c)", SQ,
       "SELECT a FROM t WHERE b = (SELECT c FROM u ORDER BY c LIMIT 1)"},
      // words inside literals and longer identifiers are left alone
      {Step::Run, "SELECT 'SELECT FIRST 1 TODAY' , todays, first_name FROM t", PG,
       "SELECT 'SELECT FIRST 1 TODAY' , todays, first_name FROM t"},
      {Step::Run, "SELECT 'SELECT FIRST 1 TODAY' , todays, first_name FROM t", SQ,
       "SELECT 'SELECT FIRST 1 TODAY' , todays, first_name FROM t"},
      {Step::Run, "SET LOCK MODE TO NOT WAIT", PG, "SET lock_timeout = 50"},
      {Step::Run, "SET LOCK MODE TO NOT WAIT", SQ, "PRAGMA busy_timeout = 0"},
      {Step::Run, "SET LOCK MODE TO WAIT", PG, "SET lock_timeout = 0"},
      {Step::Run, "SET LOCK MODE TO WAIT 30", SQ, "PRAGMA busy_timeout = 60000"},
      {Step::Run, "INSERT INTO t (a, b) VALUES (?, 0)", PG, "INSERT INTO t (a, b) VALUES (?, 0)"},
      {Step::Run, "INSERT INTO t (a, b) VALUES (?, 0)", SQ, "INSERT INTO t (a, b) VALUES (?, 0)"},

      // Fixed-width columns ignore trailing blanks on SQLite; VARCHAR keeps
      // them, and the other servers get the DDL as written.
      {Step::Create, "CREATE TABLE a (x CHAR(3) NOT NULL, y VARCHAR(10), z DECIMAL(6,2), PRIMARY KEY (x))", SQ,
       "CREATE TABLE a (x CHAR(3) COLLATE RTRIM NOT NULL, y VARCHAR(10), z DECIMAL(6,2), PRIMARY KEY (x))"},
      {Step::Create, "CREATE TABLE a (x CHAR(3) NOT NULL, y VARCHAR(10))", PG,
       "CREATE TABLE a (x CHAR(3) NOT NULL, y VARCHAR(10))"},
      {Step::Create, "CREATE TABLE a (x CHAR(3), y varCHAR(4), k INTEGER)", SQ,
       "CREATE TABLE a (x CHAR(3) COLLATE RTRIM, y varCHAR(4), k INTEGER)"},
      {Step::Create, "CREATE TABLE a (k INTEGER)", SQ, "CREATE TABLE a (k INTEGER)"},
      // SQLite keeps any number in any numeric column: one per line gets the
      // range the other servers enforce.
      {Step::Create,
       "CREATE TABLE a (\n  k SMALLINT NOT NULL,\n  n INTEGER,\n  d DECIMAL(6,2),\n  PRIMARY KEY (k)\n)\n", SQ,
       "CREATE TABLE a (\n  k SMALLINT NOT NULL CHECK (k BETWEEN -32768 AND 32767),\n"
       "  n INTEGER CHECK (n BETWEEN -2147483648 AND 2147483647),\n  d DECIMAL(6,2) CHECK (d > -1e4 AND d < 1e4),\n"
       "  PRIMARY KEY (k)\n)\n"},
      {Step::Create, "CREATE TABLE a (\n  d DECIMAL(6,2)\n)", PG, "CREATE TABLE a (\n  d DECIMAL(6,2)\n)"},
      // ... and any text in any text column: each gets its width, counted
      // in characters as the other servers count it.
      {Step::Create, "CREATE TABLE a (\n  t CHAR(7) NOT NULL,\n  o varchar(2500),\n  PRIMARY KEY (t)\n)", SQ,
       "CREATE TABLE a (\n  t CHAR(7) COLLATE RTRIM NOT NULL CHECK (length(t) <= 7),\n"
       "  o varchar(2500) CHECK (length(o) <= 2500),\n  PRIMARY KEY (t)\n)"},
      {Step::Create, "CREATE TABLE a (\n  t CHAR(7)\n)", PG, "CREATE TABLE a (\n  t CHAR(7)\n)"},

      // Only a PostgreSQL INSERT ... VALUES without its own conflict clause
      // is offered the duplicate-skipping form.
      {Step::Insert, "INSERT INTO Qvs_A (k, n) VALUES (?, ?)", PG,
       "qvs_a: INSERT INTO Qvs_A (k, n) VALUES (?, ?) ON CONFLICT DO NOTHING"},
      {Step::Insert, "insert into\n  t_b values (1)", PG, "t_b: insert into\n  t_b values (1) ON CONFLICT DO NOTHING"},
      {Step::Insert, "INSERT INTO t (k) VALUES (?)", SQ, ""},
      {Step::Insert, "INSERT INTO t (k) SELECT k FROM u", PG, ""},
      {Step::Insert, "INSERT INTO t (k) VALUES (?) ON CONFLICT (k) DO UPDATE SET k = 1", PG, ""},
      {Step::Insert, "UPDATE t SET v = 'VALUES' WHERE k = ?", PG, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(rewritten(c.step, c.in, c.dialect), c.out) << (c.dialect == PG ? "PostgreSQL" : "SQLite");
    // The deployed server gets every text as written.
    EXPECT_EQ(rewritten(c.step, c.in, Dialect::Deployed), c.step == Step::Insert ? "" : c.in);
  }
}

TEST(Dialect, LockTimeoutComesFromTheOptions) {
  EXPECT_EQ(rewrite_sql("set lock mode to not wait", PG, {.lock_timeout_ms = 250}), "SET lock_timeout = 250");
}

// A unit of work opened and ended by text: SQLite refuses the WORK forms and
// the isolation statement, which would leave each statement final at once.
TEST(Dialect, MapsTheUnitOfWorkTextsForSQLite) {
  struct Case {
    const char* sql;
    const char* sqlite;
  } cases[] = {
      {"begin work", "BEGIN"},
      {"commit work", "COMMIT"},
      {"ROLLBACK WORK", "ROLLBACK"},
      {"set transaction isolation level read uncommitted", ""},
      {"set transaction isolation level read committed", ""},
      {"commit", "commit"},
      {"select 'begin work'", "select 'begin work'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unit_of_work_text(c.sql, SQ), c.sqlite) << c.sql;
    EXPECT_EQ(unit_of_work_text(c.sql, PG), c.sql) << c.sql;
    EXPECT_EQ(unit_of_work_text(c.sql, Dialect::Deployed), c.sql) << c.sql;
  }
}

TEST(Dialect, ServerKindsNameTheirDialect) {
  EXPECT_EQ(dialect_of(k_dbms_postgresql), PG);
  EXPECT_EQ(dialect_of(k_dbms_sqlite), SQ);
  for (int other : {0, int{k_dbms_deployed}, int{k_dbms_mysql}, int{k_dbms_oracle}})
    EXPECT_EQ(dialect_of(other), Dialect::Deployed);
}

// The tables a lookup reads decide whether its answer may be kept: a table
// missed would keep an answer that a write to it should have dropped.
TEST(Dialect, NamesTheTablesASelectReads) {
  struct Case {
    const char* sql;
    std::vector<std::string> tables;
  } cases[] = {
      {"SELECT FIRST 1 a FROM MONEDA WHERE b = ?", {"MONEDA"}},
      {"SELECT a FROM moneda m, COTIZA c WHERE m.x = c.x", {"MONEDA", "COTIZA"}},
      {"SELECT a FROM PRODUC AS p, STKDEP s WHERE p.x = s.x", {"PRODUC", "STKDEP"}},
      {"SELECT a FROM PRODUC AS p JOIN STKDEP AS s ON p.x = s.x", {"PRODUC", "STKDEP"}},
      {"SELECT a FROM PRODUC LEFT OUTER JOIN SUBFAM ON x = y", {"PRODUC", "SUBFAM"}},
      {"SELECT a FROM IVAS WHERE b IN (SELECT c FROM IVAHIS)", {"IVAS", "IVAHIS"}},
      {"SELECT a FROM (SELECT b FROM RUBROS) t", {"RUBROS"}},
      {"SELECT EXTRACT(YEAR FROM d) FROM SPRF", {"D", "SPRF"}},
      {"SELECT a FROM 'MONEDA'", {}},
      {"SELECT 1", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(tables_read(c.sql), c.tables) << c.sql;
}

// What a write can change decides which answers it leaves: a column missed
// here would keep an answer the write made wrong.
TEST(Dialect, NamesTheColumnsAWriteChanges) {
  struct Case {
    const char* sql;
    bool known;
    std::vector<std::string> columns;
  } cases[] = {
      {"UPDATE PRODUC SET Cosmn_prod = ?, Stk_prod = ? WHERE Cod_prod = ?", true, {"COSMN_PROD", "STK_PROD"}},
      {"UPDATE COSAME SET RubMnD = CASE WHEN Cod_imputa = ? AND RubFecha = ? THEN ? ELSE RubMnD END, "
       "RubMeD = ? WHERE (Cod_imputa = ?) OR (SucuCod = ?)",
       true,
       {"RUBMND", "RUBMED"}},
      {"update t set a = coalesce(b, 0), c = (SELECT d FROM u WHERE e = 1)", true, {"A", "C"}},
      {"UPDATE COSAME AS c SET RubMnD = c.RubMnD + v.a FROM (VALUES (1)) v(a) WHERE c.x = v.a", true, {"RUBMND"}},
      {"UPDATE t SET t.a = 1", true, {"A"}},
      {"UPDATE t SET a = 1 RETURNING b", true, {"A"}},
      {"UPDATE t SET (a, b) = (1, 2)", false, {}},
      {"UPDATE t", false, {}},
      {"SELECT FIRST 1 a FROM t WHERE k = ? FOR UPDATE OF a, b", true, {"A", "B"}},
      {"SELECT a FROM t FOR UPDATE OF a NOWAIT", true, {"A"}},
      {"SELECT a FROM t FOR UPDATE", false, {}},
      {"SELECT a FROM t FOR UPDATE OF a, FOO()", false, {}},
      {"SELECT a FROM t", false, {}},
      {"INSERT INTO t (a) VALUES (1)", false, {}},
      {"DELETE FROM t WHERE a = 1", false, {}},
      {"UPDATE t SET a = ? /* it's */, b = ?", false, {}},
      {"UPDATE t SET a = ? -- and b\n, b = ?", false, {}},
      {"UPDATE t SET a = 'open", false, {}},
  };
  for (const auto& c : cases) {
    ChangedColumns got = changed_columns(c.sql);
    EXPECT_EQ(got.known, c.known) << c.sql;
    EXPECT_EQ(got.columns, c.columns) << c.sql;
  }
  EXPECT_TRUE(names_all_columns("SELECT * FROM t"));
  EXPECT_TRUE(names_all_columns("SELECT t.* FROM t JOIN u ON t.a = u.a"));
  EXPECT_TRUE(names_all_columns("SELECT \"UsuaNom\" FROM USUARI WHERE UsuaCod = ?"));
  EXPECT_TRUE(names_all_columns("SELECT a FROM t NATURAL JOIN u"));
  EXPECT_TRUE(names_all_columns("SELECT a FROM t /* b */"));
  EXPECT_FALSE(names_all_columns("SELECT a, b FROM t WHERE c = 'x''s'"));
}

TEST(Dialect, ClassifiesStatements) {
  EXPECT_EQ(first_keyword("  select 1"), "SELECT");
  EXPECT_TRUE(is_lock_read("SELECT a FROM t FOR UPDATE OF a"));
  EXPECT_FALSE(is_lock_read("SELECT 'FOR UPDATE' FROM t"));
  EXPECT_FALSE(is_lock_read("UPDATE t SET a = 1"));
  // Comments are no part of the statement's words.
  EXPECT_EQ(first_keyword("/* UPDATE */ SELECT 1"), "SELECT");
  EXPECT_EQ(first_keyword("-- DELETE\nSELECT 1"), "SELECT");
  EXPECT_FALSE(is_lock_read("SELECT a FROM t -- FOR UPDATE"));
  EXPECT_EQ(statement_words("UPDATE t /* x */ SET a = 1 -- y"), (std::vector<std::string>{"UPDATE", "T", "SET", "A"}));
  EXPECT_EQ(tables_read("SELECT a FROM /* u, */ t -- , v"), std::vector<std::string>{"T"});
}

// The condition of a write, by which its rows are found again: the WHERE
// of the statement itself, never one in a comment, a literal or a bracket,
// and the parameter markers that come before it.
TEST(Dialect, FindsAStatementsOwnCondition) {
  struct Case {
    const char* sql;
    const char* condition;  // the text from the WHERE on; nullptr: none
    size_t markers;
  } cases[] = {
      {"UPDATE HWQ SET Q = 95 - 5 /* WHERE K = 2 --*/ WHERE K = 1", "WHERE K = 1", 0},
      {"UPDATE HWQ SET Q = 1 -- WHERE K = 2\nWHERE K = ?", "WHERE K = ?", 0},
      {"UPDATE t SET a = ?, b = '?', c = 'it''s WHERE' /* ? */ WHERE k = ? AND j = ?", "WHERE k = ? AND j = ?", 1},
      {"UPDATE t SET a = (SELECT b FROM u WHERE c = ?) where k = ?", "where k = ?", 1},
      {"DELETE FROM t\tWHERE\tk = ?", "WHERE\tk = ?", 0},
      {"UPDATE t SET a = \"WHERE\", nowhere = 1", nullptr, 0},
      {"DELETE FROM t /* WHERE k = 1 */", nullptr, 0},
      {"UPDATE t SET a = 'open WHERE k = 1", nullptr, 0},
  };
  for (const auto& c : cases) {
    const std::string sql = c.sql;
    const std::optional<WherePosition> where = top_level_where(sql);
    ASSERT_EQ(where.has_value(), c.condition != nullptr) << sql;
    if (!where) continue;
    EXPECT_EQ(sql.substr(where->at), c.condition) << sql;
    EXPECT_EQ(where->markers_before, c.markers) << sql;
  }
}

}  // namespace
}  // namespace brevant
