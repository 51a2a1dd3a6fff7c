// Rows updated together by key: each row ends with its own values, as the
// one-row update would leave it; rows not named keep theirs, a key with no row
// changes nothing, and several rows travel in one statement.
#include "runtime/data/bulk_update.h"

#include <memory>

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::TestDatabase;

namespace {

const StatementDef k_one = {"P09971",
                            "UPDATE qvt_upd SET amount = ?, name = ?, due = ? WHERE code = ? AND day = ?",
                            {},
                            {b_dec(12, 2), b_char(10), b_date(), b_long(6), b_date()}};
const StatementDef k_read = {"P09972",
                             "SELECT code, day, amount, name, due FROM qvt_upd ORDER BY code, day",
                             {b_long(6), b_date(), b_dec(12, 2), b_char(10), b_date()},
                             {},
                             10};

class BulkUpdates : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    db_->exec("CREATE TABLE qvt_upd (code INTEGER NOT NULL, day DATE NOT NULL, amount DECIMAL(12,2), name CHAR(10), "
              "due DATE, PRIMARY KEY (code, day))");
    for (int code = 1; code <= 3; ++code)
      for (int d = 1; d <= 2; ++d)
        db_->exec("INSERT INTO qvt_upd (code, day, amount, name, due) VALUES (" + std::to_string(code) +
                  ", '2026-03-0" + std::to_string(d) + "', 1, 'old', '2026-01-01')");
    qv_commit();
  }
  void TearDown() override { db_.reset(); }
  std::vector<std::string> stored() {
    std::vector<std::string> out;
    Statement s(k_read, "TEST");
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next())
      out.push_back(std::to_string(s.i(1)) + "|" + qv_date_to_str(s.date(2)) + "|" + s.d(3).to_string(2) + "|" +
                    s.s(4) + "|" + qv_date_to_str(s.date(5)));
    s.closable();
    return out;
  }
  static void add(BulkUpdate& b, long code, int day, const char* amount, const char* name) {
    b.row().set(1, Decimal::from_text(amount)).set(2, name).set(3, Date(2026, 4, day + static_cast<int>(code)));
    b.set(4, code).set(5, Date(2026, 3, day));
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_P(BulkUpdates, EachRowTakesItsOwnValues) {
  BulkUpdate bulk(k_one, "TEST", 3);
  add(bulk, 3, 1, "-12.5", "tres");
  add(bulk, 1, 2, "1000.05", "uno");
  add(bulk, 2, 1, "0", "");
  add(bulk, 9, 1, "5", "none");  // no such row
  add(bulk, 1, 1, "7.25", "uno-a");
  EXPECT_EQ(bulk.rows(), 5);
  bulk.update();
  EXPECT_EQ(bulk.rows(), 0);
  const std::vector<std::string> rows = stored();
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "1|2026-03-01|7.25|uno-a     |2026-04-02",
                      "1|2026-03-02|1000.05|uno       |2026-04-03",
                      "2|2026-03-01|0.00|          |2026-04-03",
                      "2|2026-03-02|1.00|old       |2026-01-01",
                      "3|2026-03-01|-12.50|tres      |2026-04-04",
                      "3|2026-03-02|1.00|old       |2026-01-01",
                  }));
  // Once the statements are known: five rows in two statements.
  add(bulk, 2, 2, "3", "x");
  add(bulk, 3, 2, "4", "y");
  add(bulk, 1, 2, "5", "z");
  add(bulk, 2, 1, "6", "w");
  add(bulk, 1, 1, "8", "v");
  const long again = QV_DB_RoundTrips(hconn_default).statements;
  bulk.update();
  EXPECT_EQ(QV_DB_RoundTrips(hconn_default).statements - again, 2);
  qv_commit();
  EXPECT_EQ(stored()[3], "2|2026-03-02|3.00|x         |2026-04-04");
  EXPECT_EQ(stored()[0], "1|2026-03-01|8.00|v         |2026-04-02");
}

// A key given twice within one statement ends with its later row, as
// one-row updates in order would leave it.
TEST_P(BulkUpdates, AKeyGivenTwiceEndsWithItsLaterRow) {
  BulkUpdate bulk(k_one, "TEST", 4);
  add(bulk, 2, 1, "1", "first");
  add(bulk, 3, 1, "2", "other");
  add(bulk, 2, 1, "3", "second");
  bulk.update();
  qv_commit();
  EXPECT_EQ(stored()[2], "2|2026-03-01|3.00|second    |2026-04-03");
  EXPECT_EQ(stored()[4], "3|2026-03-01|2.00|other     |2026-04-04");
}

TEST(BulkUpdateStatement, TakesEachColumnByTheRowsKeys) {
  EXPECT_EQ(&rows_update(k_one, 1), &k_one);
  const StatementDef& two = rows_update(k_one, 2);
  EXPECT_EQ(&rows_update(k_one, 2), &two);
  EXPECT_STREQ(two.sql,
               "UPDATE qvt_upd SET amount = CASE WHEN code = ? AND day = ? THEN ? WHEN code = ? AND day = ? THEN ? "
               "ELSE amount END, name = CASE WHEN code = ? AND day = ? THEN ? WHEN code = ? AND day = ? THEN ? "
               "ELSE name END, due = CASE WHEN code = ? AND day = ? THEN ? WHEN code = ? AND day = ? THEN ? "
               "ELSE due END WHERE (code = ? AND day = ?) OR (code = ? AND day = ?)");
  EXPECT_EQ(two.params.size(), 22u);
  const StatementDef k_not = {"P09973", "UPDATE qvt_upd SET amount = amount + ? WHERE code = ?", {},
                              {b_dec(12, 2), b_long(6)}};
  EXPECT_THROW(BulkUpdate(k_not, "TEST"), std::logic_error);
}

INSTANTIATE_TEST_SUITE_P(Backends, BulkUpdates, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
