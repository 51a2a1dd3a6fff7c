// Rows inserted together: every value arrives as a one-row insert would
// store it, several rows travel in one statement, and a duplicate among them
// leaves only itself out.
#include "runtime/data/bulk_insert.h"

#include <memory>

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::TestDatabase;

namespace {

const StatementDef k_one = {"P09961",
                            "INSERT INTO qvt_rows (code, amount, name, day, fixed) VALUES (?, ?, ?, ?, 7)",
                            {},
                            {b_long(6), b_dec(12, 2), b_char(10), b_date()}};
const StatementDef k_read = {"P09962",
                             "SELECT code, amount, name, day, fixed FROM qvt_rows ORDER BY code",
                             {b_long(6), b_dec(12, 2), b_char(10), b_date(), b_long(6)},
                             {},
                             10};

class Bulk : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    db_->exec("CREATE TABLE qvt_rows (code INTEGER NOT NULL PRIMARY KEY, amount DECIMAL(12,2), name CHAR(10), "
              "day DATE, fixed INTEGER)");
  }
  void TearDown() override { db_.reset(); }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    Statement s(k_read, "TEST");
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next())
      out.push_back(std::to_string(s.i(1)) + "|" + s.d(2).to_string(2) + "|" + s.s(3) + "|" +
                    qv_date_to_str(s.date(4)) + "|" + std::to_string(s.i(5)));
    s.closable();
    return out;
  }
  static void add(BulkInsert& b, long code, const char* amount, const char* name) {
    b.row().set(1, code).set(2, Decimal::from_text(amount)).set(3, name).set(4, Date(2026, 3, code % 28 + 1));
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_P(Bulk, RowsGoInTogetherWithTheirValues) {
  BulkInsert bulk(k_one, "TEST", 2);
  for (long code : {5L, 1L, 3L, 2L, 4L}) add(bulk, code, code % 2 ? "-12.5" : "1000.05", code % 2 ? "uno" : "");
  EXPECT_EQ(bulk.rows(), 5);
  EXPECT_EQ(bulk.insert(), 0);
  EXPECT_EQ(bulk.rows(), 0);
  // Once the statements are known: five rows in three statements.
  for (long code : {15L, 11L, 13L, 12L, 14L}) add(bulk, code, "0", "x");
  const long before = QV_DB_RoundTrips(hconn_default).statements;
  EXPECT_EQ(bulk.insert(), 0);
  EXPECT_EQ(QV_DB_RoundTrips(hconn_default).statements - before, 3);
  qv_commit();
  const std::vector<std::string> rows = stored();
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], "1|-12.50|uno       |2026-03-02|7");
  EXPECT_EQ(rows[1], "2|1000.05|          |2026-03-03|7");
  EXPECT_EQ(rows[4], "5|-12.50|uno       |2026-03-06|7");
  EXPECT_EQ(rows[9], "15|0.00|x         |2026-03-16|7");
}

TEST_P(Bulk, ADuplicateLeavesOnlyItselfOut) {
  BulkInsert first(k_one, "TEST");
  add(first, 2, "1", "old");
  ASSERT_EQ(first.insert(), 0);
  qv_commit();
  // One statement of three rows, one of them a duplicate; then one of two
  // rows that are both new again.
  BulkInsert bulk(k_one, "TEST", 3);
  add(bulk, 1, "2", "new");
  add(bulk, 2, "3", "new");
  add(bulk, 3, "4", "new");
  add(bulk, 4, "5", "new");
  add(bulk, 5, "6", "new");
  EXPECT_EQ(bulk.insert(), 1);
  qv_commit();
  const std::vector<std::string> rows = stored();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0], "1|2.00|new       |2026-03-02|7");
  EXPECT_EQ(rows[1], "2|1.00|old       |2026-03-03|7");
  EXPECT_EQ(rows[2], "3|4.00|new       |2026-03-04|7");
  EXPECT_EQ(rows[4], "5|6.00|new       |2026-03-06|7");
}

TEST(BulkStatement, RepeatsTheValuesListAndTheParameters) {
  EXPECT_EQ(&rows_insert(k_one, 1), &k_one);
  const StatementDef& three = rows_insert(k_one, 3);
  EXPECT_EQ(&rows_insert(k_one, 3), &three);
  EXPECT_STREQ(three.sql,
               "INSERT INTO qvt_rows (code, amount, name, day, fixed) VALUES (?, ?, ?, ?, 7), (?, ?, ?, ?, 7), "
               "(?, ?, ?, ?, 7)");
  EXPECT_EQ(three.params.size(), 12u);
  EXPECT_STRNE(three.id, k_one.id);
}

INSTANTIATE_TEST_SUITE_P(Backends, Bulk, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
