// Writes held to the commit: while a unit holds them, another program writes
// (on SQLite the database's lock stays free), the unit reads its own work, and
// the commit writes it all; a commit that another program's changes overtook
// keeps nothing of the unit and says why, and a busy database at the commit
// is waited for.
#include "runtime/data/held_writes.h"

#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/statement.h"
#include "runtime/support/text.h"
#include "testing/db/test_db.h"

namespace brevant {
namespace {

using testing::Backend;
using testing::RawConnection;
using testing::TestDatabase;

const StatementDef k_ins = {"HW0001", "INSERT INTO HWT (K, V) VALUES (?, ?)", {}, {b_short(4), b_char(10)}};
const StatementDef k_upd = {"HW0002", "UPDATE HWT SET V = ? WHERE K = ?", {}, {b_char(10), b_short(4)}};
const StatementDef k_lock = {"HW0003", "SELECT K, V FROM HWT WHERE K = ? FOR UPDATE OF V", {b_short(4), b_char(10)},
                             {b_short(4)}};
const StatementDef k_count = {"HW0004", "SELECT COUNT(*) FROM HWT", {b_long(9)}, {}};
const StatementDef k_other = {"HW0005", "SELECT COUNT(*) FROM HWO", {b_long(9)}, {}};

class HeldWrites : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP() << "no server";
    db_->exec("CREATE TABLE HWT (K SMALLINT NOT NULL, V CHAR(10), PRIMARY KEY (K))");
    db_->exec("CREATE TABLE HWO (K SMALLINT NOT NULL, PRIMARY KEY (K))");
    db_->exec("INSERT INTO HWT VALUES (5, 'CINCO')");
    other_ = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), true);
    ASSERT_TRUE(other_->connected()) << other_->last_error();
  }
  void TearDown() override {
    other_.reset();
    db_.reset();
  }
  bool sqlite() const { return GetParam() == Backend::SQLite; }
  static int run(const StatementDef& def, long k, const std::string& v = "") {
    Statement s(def, "HELDW", 0);
    if (def.params.size() == 2 && def.params[0].type == BindType::Char) s.set(1, v).set(2, k);
    else if (def.params.size() == 2) s.set(1, k).set(2, v);
    else s.set(1, k);
    return def.columns.empty() ? s.execute() : s.fetch_first();
  }
  static long count(const StatementDef& def) {
    Statement s(def, "HELDW", 0);
    s.fetch_first();
    return s.i(1);
  }
  std::string stored(const std::string& sql) { return other_->query(sql); }
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<RawConnection> other_;
};

TEST_P(HeldWrites, AnotherProgramWritesWhileTheUnitHoldsAndTheCommitWritesItAll) {
  ASSERT_EQ(QV_DB_HoldWritesToCommit(hconn_default), 0);
  ASSERT_EQ(run(k_ins, 1, "UNO"), k_qv_ok);
  ASSERT_EQ(run(k_lock, 5), k_qv_ok);
  ASSERT_EQ(run(k_upd, 5, "CINCO BIS"), k_qv_ok);
  // A duplicate and a missing row answer as they would in one transaction.
  EXPECT_EQ(run(k_ins, 1, "OTRO"), k_qv_duplicate);
  EXPECT_EQ(run(k_lock, 9), k_qv_no_data);
  // The unit reads its own work; a table it did not write reads as stored.
  EXPECT_EQ(count(k_count), 2);
  {
    Statement s(k_lock, "HELDW", 0);
    ASSERT_EQ(s.set(1, 5L).fetch_first(), k_qv_ok);
    EXPECT_EQ(qv_trim(s.s(2)), "CINCO BIS");
  }
  EXPECT_EQ(count(k_other), 0);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM HWT"), "1");
  if (sqlite()) {
    // The database's lock is free: another program writes at once.
    EXPECT_TRUE(other_->exec("INSERT INTO HWO VALUES (1)")) << other_->last_error();
    EXPECT_EQ(count(k_other), 1);
  }
  ASSERT_EQ(qv_commit(), k_qv_ok);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM HWT"), "2");
  EXPECT_EQ(stored("SELECT V FROM HWT WHERE K = 5"), "CINCO BIS");
  EXPECT_EQ(stored("SELECT V FROM HWT WHERE K = 1"), "UNO");
  // The hold ended with its commit: the next write is made at once.
  ASSERT_EQ(run(k_ins, 2, "DOS"), k_qv_ok);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM HWT"), "2");
  ASSERT_EQ(qv_commit(), k_qv_ok);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM HWT"), "3");
}

TEST_P(HeldWrites, ARollbackDropsTheUnit) {
  ASSERT_EQ(QV_DB_HoldWritesToCommit(hconn_default), 0);
  ASSERT_EQ(run(k_ins, 1, "UNO"), k_qv_ok);
  qv_rollback();
  ASSERT_EQ(qv_commit(), k_qv_ok);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM HWT"), "1");
}

// What another program does meanwhile, and what the unit's commit answers:
// nothing of the unit is kept, the other program's work is.
TEST_P(HeldWrites, ACommitOvertakenByAnotherProgramKeepsNothingOfTheUnit) {
  if (!sqlite()) GTEST_SKIP() << "row locks make the other program wait";
  struct Case {
    const char* meanwhile;
    int commit;
    const char* v5;
  } cases[] = {
      {"UPDATE HWT SET V = 'AJENO' WHERE K = 5", k_qv_locked, "AJENO"},  // the row read for update changed
      {"DELETE FROM HWT WHERE K = 5", k_qv_locked, ""},                   // the row updated went
      {"INSERT INTO HWT VALUES (7, 'AJENO')", k_qv_duplicate, "CINCO"},   // the key inserted was taken
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meanwhile);
    ASSERT_TRUE(other_->exec("DELETE FROM HWT")) << other_->last_error();
    ASSERT_TRUE(other_->exec("INSERT INTO HWT VALUES (5, 'CINCO')")) << other_->last_error();
    ASSERT_EQ(QV_DB_HoldWritesToCommit(hconn_default), 0);
    ASSERT_EQ(run(k_lock, 5), k_qv_ok);
    ASSERT_EQ(run(k_upd, 5, "MIO"), k_qv_ok);
    ASSERT_EQ(run(k_ins, 7, "SIETE"), k_qv_ok);
    ASSERT_TRUE(other_->exec(c.meanwhile)) << other_->last_error();
    EXPECT_EQ(qv_commit(), c.commit);
    EXPECT_EQ(stored("SELECT V FROM HWT WHERE K = 5"), c.v5);
    EXPECT_EQ(stored("SELECT V FROM HWT WHERE K = 7"), std::string(c.commit == k_qv_duplicate ? "AJENO" : ""));
    // The unit ended with its failed commit; the connection works on.
    ASSERT_EQ(run(k_ins, 8, "OCHO"), k_qv_ok);
    ASSERT_EQ(qv_commit(), k_qv_ok);
    EXPECT_EQ(stored("SELECT V FROM HWT WHERE K = 8"), "OCHO");
  }
}

TEST_P(HeldWrites, AStatementAfterTheUnitWasOvertakenFailsAndSoDoesItsCommit) {
  if (!sqlite()) GTEST_SKIP() << "row locks make the other program wait";
  ASSERT_EQ(QV_DB_HoldWritesToCommit(hconn_default), 0);
  ASSERT_EQ(run(k_upd, 5, "MIO"), k_qv_ok);
  ASSERT_TRUE(other_->exec("DELETE FROM HWT WHERE K = 5")) << other_->last_error();
  EXPECT_EQ(run(k_ins, 6, "SEIS"), k_qv_locked);
  EXPECT_EQ(run(k_ins, 7, "SIETE"), k_qv_locked);
  EXPECT_EQ(qv_commit(), k_qv_locked);
  EXPECT_EQ(stored("SELECT COUNT(*) FROM HWT"), "0");
}

TEST_P(HeldWrites, ACommitWaitsForAnotherWriterToLetGo) {
  if (!sqlite()) GTEST_SKIP() << "the commit takes no lock of its own on a server with row locks";
  ASSERT_EQ(QV_DB_HoldWritesToCommit(hconn_default), 0);
  ASSERT_EQ(run(k_ins, 1, "UNO"), k_qv_ok);
  RawConnection writer(db_->connect_string(), db_->session_setup(), true);
  ASSERT_TRUE(writer.exec("BEGIN IMMEDIATE")) << writer.last_error();
  ASSERT_TRUE(writer.exec("INSERT INTO HWO VALUES (3)")) << writer.last_error();
  std::thread let_go([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    writer.exec("COMMIT");
  });
  EXPECT_EQ(qv_commit(), k_qv_ok);
  let_go.join();
  EXPECT_EQ(stored("SELECT COUNT(*) FROM HWT"), "2");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM HWO"), "1");
}

INSTANTIATE_TEST_SUITE_P(Backends, HeldWrites, ::testing::ValuesIn(testing::all_backends()),
                         [](const auto& info) { return std::string(testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
