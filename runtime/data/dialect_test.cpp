#include "runtime/data/dialect.h"

#include <gtest/gtest.h>

using brevant::Dialect;
using brevant::rewrite_sql;

TEST(Dialect, RewritesEachConstructForEachServer) {
  struct Case {
    const char* in;
    const char* postgres;
    const char* sqlite;
  } cases[] = {
      {"SELECT FIRST 1 a FROM t WHERE k = ?", "SELECT a FROM t WHERE k = ? LIMIT 1",
       "SELECT a FROM t WHERE k = ? LIMIT 1"},
      {"select first 10 a from t order by a desc", "select a from t order by a desc LIMIT 10",
       "select a from t order by a desc LIMIT 10"},
      {"SELECT a FROM t WHERE k = ? FOR UPDATE OF a, b", "SELECT a FROM t WHERE k = ? FOR UPDATE NOWAIT",
       "SELECT a FROM t WHERE k = ?"},
      {"SELECT FIRST 1 a FROM t WHERE k = ? FOR UPDATE OF a",
       "SELECT a FROM t WHERE k = ? LIMIT 1 FOR UPDATE NOWAIT", "SELECT a FROM t WHERE k = ? LIMIT 1"},
      {"SELECT a FROM t WHERE d > DATETIME(0001-01-01) YEAR TO DAY",
       "SELECT a FROM t WHERE d > DATE '0001-01-01'", "SELECT a FROM t WHERE d > '0001-01-01'"},
      {"UPDATE t SET d = DATETIME (2024-05-01 10:00:00) YEAR TO SECOND",
       "UPDATE t SET d = TIMESTAMP '2024-05-01 10:00:00'", "UPDATE t SET d = '2024-05-01 10:00:00'"},
      {"SELECT NVL(SUM(x), 0) FROM t WHERE f <= TODAY", "SELECT COALESCE(SUM(x), 0) FROM t WHERE f <= CURRENT_DATE",
       "SELECT COALESCE(SUM(x), 0) FROM t WHERE f <= DATE('now', 'localtime')"},
      {"UPDATE t SET ts = CURRENT YEAR TO SECOND WHERE k = ?",
       "UPDATE t SET ts = LOCALTIMESTAMP(0) WHERE k = ?",
       "UPDATE t SET ts = DATETIME('now', 'localtime') WHERE k = ?"},
      // a subquery keeps its own limit
      {"SELECT a FROM t WHERE b = (SELECT FIRST 1 c FROM u ORDER BY c)",
       "SELECT a FROM t WHERE b = (SELECT c FROM u ORDER BY c LIMIT 1)",
       "SELECT a FROM t WHERE b = (SELECT c FROM u ORDER BY c LIMIT 1)"},
      // words inside literals and longer identifiers are left alone
      {"SELECT 'SELECT FIRST 1 TODAY' , todays, first_name FROM t",
       "SELECT 'SELECT FIRST 1 TODAY' , todays, first_name FROM t",
       "SELECT 'SELECT FIRST 1 TODAY' , todays, first_name FROM t"},
      {"SET LOCK MODE TO NOT WAIT", "SET lock_timeout = 50", "PRAGMA busy_timeout = 0"},
      {"INSERT INTO t (a, b) VALUES (?, 0)", "INSERT INTO t (a, b) VALUES (?, 0)",
       "INSERT INTO t (a, b) VALUES (?, 0)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rewrite_sql(c.in, Dialect::PostgreSQL), c.postgres) << c.in;
    EXPECT_EQ(rewrite_sql(c.in, Dialect::SQLite), c.sqlite) << c.in;
    EXPECT_EQ(rewrite_sql(c.in, Dialect::Deployed), c.in);
  }
}

TEST(Dialect, ClassifiesStatements) {
  EXPECT_EQ(brevant::first_keyword("  select 1"), "SELECT");
  EXPECT_TRUE(brevant::is_lock_read("SELECT a FROM t FOR UPDATE OF a"));
  EXPECT_FALSE(brevant::is_lock_read("SELECT 'FOR UPDATE' FROM t"));
  EXPECT_FALSE(brevant::is_lock_read("UPDATE t SET a = 1"));
}
