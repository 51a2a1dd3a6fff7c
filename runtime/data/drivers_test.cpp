// Return codes, locking, padding, dates and cursors on the real drivers.
#include <chrono>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "runtime/support/operator.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::FatalStop;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

namespace {

// Records the boxes a call shows.
class BoxRecorder : public Operator {
 public:
  std::vector<std::string> boxes;
  void status(const std::string&) override {}
  Answer message_box(const std::string& text, const std::string&, Icon, Buttons, Answer d) override {
    boxes.push_back(text);
    return d;
  }
  int poll_key(double) override { return -1; }
};

const StatementDef k_ins = {"T09992", "INSERT INTO qvt_item (code, name, qty, price, born, seen) VALUES (?, ?, ?, ?, ?, ?)",
                            {}, {b_long(6), b_char(8), b_int(4), b_dec(12, 2), b_date(), b_datetime()}};
const StatementDef k_get = {"T09993",
                            "SELECT FIRST 1 code, name, qty, price, born, seen FROM qvt_item WHERE code = ?",
                            {b_long(6), b_char(8), b_int(4), b_dec(12, 2), b_date(), b_datetime()},
                            {b_long(6)}};
const StatementDef k_by_name = {"T09994", "SELECT code FROM qvt_item WHERE name = ? ORDER BY code", {b_long(6)},
                                {b_char(8)}, 10};
const StatementDef k_lock = {"T09995", "SELECT FIRST 1 qty FROM qvt_item WHERE code = ? FOR UPDATE OF qty",
                             {b_int(4)}, {b_long(6)}};
const StatementDef k_upd = {"T09996", "UPDATE qvt_item SET qty = qty + ? WHERE code = ?", {}, {b_int(4), b_long(6)}};
const StatementDef k_missing = {"T09997", "SELECT FIRST 1 a FROM qvt_nowhere WHERE a = ?", {b_long(6)}, {b_long(6)}};
const StatementDef k_child = {"T09998", "INSERT INTO qvt_child (id, code) VALUES (?, ?)", {}, {b_long(6), b_long(6)}};
const StatementDef k_all = {"T09999", "SELECT code FROM qvt_item ORDER BY code", {b_long(6)}, {}, 10, true};

const char* k_ddl[] = {
    "CREATE TABLE qvt_item (code INTEGER NOT NULL, name CHAR(8), qty SMALLINT, price DECIMAL(12,2), "
    "born DATE, seen TIMESTAMP, PRIMARY KEY (code))",
    "CREATE TABLE qvt_child (id INTEGER NOT NULL PRIMARY KEY, code INTEGER NOT NULL REFERENCES qvt_item (code))",
};

class Drivers : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    for (const char* ddl : k_ddl) db_->exec(ddl);
    previous_ = set_operator(boxes_);
  }
  void TearDown() override {
    if (previous_) set_operator(previous_);
    db_.reset();
  }
  int insert(long code, const std::string& name, int qty = 1) {
    Statement s(k_ins, "TEST", 0);
    s.set(1, code).set(2, name).set(3, qty).set(4, Decimal::from_text("12.34"));
    s.set(5, Date(2024, 2, 29)).set(6, DateTime(Date(2024, 5, 1), 10, 20, 30));
    return s.execute();
  }
  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<BoxRecorder> boxes_ = std::make_shared<BoxRecorder>();
  std::shared_ptr<Operator> previous_;
};

TEST_P(Drivers, InsertReadAndNoRow) {
  ASSERT_EQ(insert(1, "AB"), 0);
  Statement get(k_get, "TEST");
  get.set(1, 1L);
  ASSERT_EQ(get.fetch_first(), 0);
  EXPECT_EQ(get.i(1), 1);
  EXPECT_EQ(get.s(2), "AB      ");  // read back padded to the width
  EXPECT_EQ(get.i(3), 1);
  EXPECT_EQ(get.d(4), Decimal::from_text("12.34"));
  EXPECT_EQ(get.date(5), Date(2024, 2, 29));
  EXPECT_EQ(get.dt(6), DateTime(Date(2024, 5, 1), 10, 20, 30));
  EXPECT_EQ(get.fetch_next(), 101);

  get.set(1, 2L);
  EXPECT_EQ(get.fetch_first(), 101);
  // a padded and an unpadded key find the same row
  Statement by_name(k_by_name, "TEST");
  EXPECT_EQ(by_name.set(1, "AB").fetch_first(), 0);
  EXPECT_EQ(by_name.set(1, "AB      ").fetch_first(), 0);
  EXPECT_TRUE(boxes_->boxes.empty());
}

TEST_P(Drivers, DuplicateInsertKeepsEarlierWork) {
  ASSERT_EQ(insert(1, "FIRST"), 0);
  ASSERT_EQ(insert(2, "SECOND"), 0);
  EXPECT_EQ(insert(1, "AGAIN"), 1);  // duplicate key, no message
  EXPECT_TRUE(boxes_->boxes.empty());
  ASSERT_EQ(insert(3, "THIRD"), 0);  // the connection goes on
  ASSERT_EQ(qv_commit(), 0);

  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  ASSERT_TRUE(other.exec("INSERT INTO qvt_item (code) VALUES (4)")) << other.last_error();
  Statement all(k_all, "TEST");
  std::vector<long> codes;
  for (int rc = all.fetch_first(); rc == 0; rc = all.fetch_next()) codes.push_back(all.i(1));
  EXPECT_EQ(codes, (std::vector<long>{1, 2, 3, 4}));
}

// A parameter reads back as it stands, dates and datetimes through their
// texts and single-precision numbers as doubles; the column read of a single
// takes the double's value.
TEST_P(Drivers, ParametersAndSinglesReadBack) {
  Statement s(k_ins, "TEST", 0);
  s.set(1, 7L).set(2, "AB").set(3, 3).set(4, Decimal::from_text("12.34"));
  s.set(5, Date()).set(6, DateTime(Date(2024, 5, 1), 10, 20, 30));
  const int h = s.handle();
  std::string text;
  Decimal number;
  Date date(2000, 1, 1);
  DateTime stamp;
  EXPECT_EQ(QV_DB_GetParmStr(h, 2, text, 0), 0);
  EXPECT_EQ(text, "AB      ");
  EXPECT_EQ(QV_DB_GetParmDouble(h, 1, number, 0), 0);
  EXPECT_EQ(number, Decimal(7));
  EXPECT_EQ(QV_DB_GetParmSingle(h, 4, number, 0), 0);
  EXPECT_EQ(number, Decimal::from_text("12.34"));
  // The empty date travels as year 1 and reads back empty.
  EXPECT_EQ(QV_DB_GetParmStr(h, 5, text, 0), 0);
  EXPECT_EQ(text, "0001-01-01");
  EXPECT_EQ(QV_DB_GetParmDate(h, 5, date, 0), 0);
  EXPECT_EQ(date, Date());
  EXPECT_EQ(QV_DB_GetParmDateTime(h, 6, stamp, 0), 0);
  EXPECT_EQ(stamp, DateTime(Date(2024, 5, 1), 10, 20, 30));
  // After the execution the values are still the ones given.
  ASSERT_EQ(s.execute(), 0);
  EXPECT_EQ(QV_DB_GetParmDouble(h, 3, number, 0), 0);
  EXPECT_EQ(number, Decimal(3));
  EXPECT_NE(QV_DB_GetParmStr(h, 7, text, 0), 0);
  EXPECT_NE(QV_DB_GetParmDouble(-1, 1, number, 0), 0);
  Statement get(k_get, "TEST");
  ASSERT_EQ(get.set(1, 7L).fetch_first(), 0);
  EXPECT_EQ(QV_DB_GetColSingle(get.handle(), 4, number, 0), 0);
  EXPECT_EQ(number, Decimal::from_text("12.34"));
}

TEST_P(Drivers, MissingTableAndReferentialError) {
  ASSERT_EQ(insert(1, "KEEP"), 0);
  Statement missing(k_missing, "TEST");
  EXPECT_EQ(missing.set(1, 1L).fetch_first(), 105);
  ASSERT_EQ(boxes_->boxes.size(), 1u);
  EXPECT_EQ(boxes_->boxes[0].rfind("Error:", 0), 0u) << boxes_->boxes[0];
  // The driver's words on one line (psqlODBC ends a line with ";" and
  // goes on on the next): no line break, nothing shown as "?".
  for (const char* shown : {"\n", "\r", "?", ";;"})
    EXPECT_EQ(boxes_->boxes[0].find(shown), std::string::npos) << shown << ": " << boxes_->boxes[0];

  Statement child(k_child, "TEST");
  EXPECT_EQ(child.set(1, 1L).set(2, 99L).execute(), 500);  // no item 99
  EXPECT_EQ(boxes_->boxes.size(), 2u);
  EXPECT_EQ(child.set(1, 2L).set(2, 1L).execute(), 0);
  EXPECT_EQ(child.execute(), 1);  // same child again: duplicate, on a table with a foreign key

  // nothing before the failures was lost
  Statement get(k_get, "TEST");
  EXPECT_EQ(get.set(1, 1L).fetch_first(), 0);
  ASSERT_EQ(qv_commit(), 0);
}

TEST_P(Drivers, CursorSurvivesCommitsInsideTheLoop) {
  for (long c = 1; c <= 25; ++c) ASSERT_EQ(insert(c, "ROW"), 0);
  ASSERT_EQ(qv_commit(), 0);
  Statement all(k_all, "TEST");
  Statement upd(k_upd, "TEST");
  long seen = 0;
  for (int rc = all.fetch_first(); rc == 0; rc = all.fetch_next()) {
    ++seen;
    EXPECT_EQ(all.i(1), seen);
    ASSERT_EQ(upd.set(1, 1).set(2, all.i(1)).execute(), 0);
    ASSERT_EQ(qv_commit(), 0);
  }
  EXPECT_EQ(seen, 25);
}

TEST_P(Drivers, LockedRowGives103AtOnceOrIsWaitedFor) {
  ASSERT_EQ(insert(1, "LOCKED"), 0);
  ASSERT_EQ(qv_commit(), 0);
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  if (GetParam() == Backend::PostgreSQL)
    ASSERT_TRUE(other.exec("SELECT qty FROM qvt_item WHERE code = 1 FOR UPDATE")) << other.last_error();
  else
    ASSERT_TRUE(other.exec("UPDATE qvt_item SET qty = 5 WHERE code = 1")) << other.last_error();

  auto t0 = std::chrono::steady_clock::now();
  if (GetParam() == Backend::PostgreSQL) {
    Statement lock(k_lock, "TEST", 0);
    EXPECT_EQ(lock.set(1, 1L).fetch_first(), 103);
  } else {
    // SQLite locks the whole database for the writer.
    Statement upd(k_upd, "TEST", 0);
    EXPECT_EQ(upd.set(1, 1).set(2, 1L).execute(), 103);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  EXPECT_TRUE(boxes_->boxes.empty());

  // With lock action 1 the call is repeated until the other side commits.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.commit();
  });
  t0 = std::chrono::steady_clock::now();
  Statement upd(k_upd, "TEST", 1);
  int rc = upd.set(1, 10).set(2, 1L).execute();
  auto waited = std::chrono::steady_clock::now() - t0;
  release.join();
  EXPECT_EQ(rc, 0);
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  ASSERT_EQ(qv_commit(), 0);
  Statement get(k_get, "TEST");
  ASSERT_EQ(get.set(1, 1L).fetch_first(), 0);
  EXPECT_EQ(get.i(3), GetParam() == Backend::PostgreSQL ? 11 : 15);
}

TEST_P(Drivers, LockRetryIsBoundedAndEndsAsAnError) {
  ASSERT_EQ(insert(1, "HELD"), 0);
  ASSERT_EQ(qv_commit(), 0);
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("UPDATE qvt_item SET qty = 5 WHERE code = 1")) << other.last_error();
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  Statement upd(k_upd, "TEST", 1);
  upd.set(1, 1).set(2, 1L);
  try {
    upd.execute();
    ADD_FAILURE() << "a lock held past the bound must not end as success";
  } catch (const FatalStop& e) {
    EXPECT_NE(std::string(e.what()).find(" Aborting."), std::string::npos) << e.what();
  }
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
}

// Inside a LockHandedBack a row held past the wait comes back as a lock
// (the database's words kept for the caller), not as the program's stop;
// its waiting is told each pause of the wait in force, and giving the wait
// up hands the lock back at once, long before a wait of 60 seconds.
TEST_P(Drivers, ALockHandedBackEndsTheWaitAsALock) {
  ASSERT_EQ(insert(1, "HELD"), 0);
  ASSERT_EQ(qv_commit(), 0);
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("UPDATE qvt_item SET qty = 5 WHERE code = 1")) << other.last_error();
  for (bool give_up : {false, true}) {
    SCOPED_TRACE(give_up ? "given up" : "waited out");
    setenv("BREVANT_LOCK_WAIT_SECONDS", give_up ? "60" : "1", 1);
    std::vector<double> bounds;
    const auto began = std::chrono::steady_clock::now();
    int r;
    bool handed;
    {
      LockHandedBack back([&](double waited, double bound, double pause) {
        bounds.push_back(bound);
        if (give_up && waited > 0.2) return true;
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        return false;
      });
      Statement upd(k_upd, "TEST", 1);
      r = upd.set(1, 1).set(2, 1L).execute();
      handed = back.handed();
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(r, k_qv_locked);
    EXPECT_TRUE(handed);
    EXPECT_NE(qv_error_line(), "") << qv_error_line();
    ASSERT_FALSE(bounds.empty());
    EXPECT_EQ(bounds.front(), give_up ? 60 : 1);
    EXPECT_LT(took, give_up ? 5 : 10);
    if (!give_up) {
      EXPECT_GE(took, 1);
    }
    qv_rollback();
  }
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
}

// Inside a document's unit a shorter bound of the lock wait holds: the row
// still held then is handed to the unit as a held row, naming the table of
// the statement that waited and the wait it says (none at a first look),
// and the unit is rolled back, not the program.
TEST_P(Drivers, AShorterLockBoundHandsTheHeldTableToTheUnit) {
  ASSERT_EQ(insert(1, "HELD"), 0);
  ASSERT_EQ(qv_commit(), 0);
  RawConnection other(db_->connect_string(), db_->session_setup(), GetParam() == Backend::SQLite);
  if (GetParam() == Backend::SQLite) {
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE")) << other.last_error();
  }
  ASSERT_TRUE(other.exec("UPDATE qvt_item SET qty = 5 WHERE code = 1")) << other.last_error();
  setenv("BREVANT_LOCK_WAIT_SECONDS", "60", 1);
  // A read for update whose select list reads another table first: the
  // held row is of the table it locks, never of its subquery's.
  static const StatementDef lock_read = {
      "T09990",
      "SELECT code, (SELECT COUNT(*) FROM qvt_child C WHERE C.code = I.code) FROM qvt_item I "
      "WHERE code = ? FOR UPDATE OF qty",
      {b_long(6), b_long(6)},
      {b_long(6)}};
  struct Case {
    long said_seconds;
    const char* reason;
    bool by_lock_read;
  } cases[] = {{0, "fila de QVT_ITEM reservada por otro", false},
               {1, "fila de QVT_ITEM reservada por otro más de 1 segundos", false},
               {0, "fila de QVT_ITEM reservada por otro", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    try {
      LockWaitBound bound(1, c.said_seconds);
      FaultScope scope(FaultScope::Document);
      if (c.by_lock_read) {
        Statement read(lock_read, "TEST", 1);
        read.set(1, 1L).fetch_first();
      } else {
        Statement upd(k_upd, "TEST", 1);
        upd.set(1, 1).set(2, 1L).execute();
      }
      ADD_FAILURE() << "a row held past the bound must not end as success";
    } catch (const DataUnitError& e) {
      EXPECT_EQ(e.fault, DataFault::Lock);
      EXPECT_TRUE(e.held_row);
      EXPECT_EQ(e.table, "QVT_ITEM");
      EXPECT_EQ(e.reason, c.reason);
    }
    qv_rollback();
  }
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  if (GetParam() == Backend::SQLite) other.exec("ROLLBACK");
}

TEST_P(Drivers, EmptyValuesAndNulls) {
  Statement ins(k_ins, "TEST");
  ins.set(1, 7L).set(2, "").set(3, 0).set(4, Decimal()).set(5, Date()).set(6, DateTime(Date::min_date(), 13, 45, 0));
  ASSERT_EQ(ins.execute(), 0);
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  ASSERT_EQ(qv_commit(), 0);
  ASSERT_TRUE(other.exec("INSERT INTO qvt_item (code) VALUES (8)"));  // NULLs from another program
  Statement get(k_get, "TEST");
  ASSERT_EQ(get.set(1, 7L).fetch_first(), 0);
  EXPECT_EQ(get.s(2), "        ");
  EXPECT_TRUE(get.date(5).empty());
  EXPECT_EQ(get.dt(6), DateTime(Date::min_date(), 13, 45, 0));
  ASSERT_EQ(get.set(1, 8L).fetch_first(), 0);
  EXPECT_EQ(get.s(2), "        ");
  EXPECT_EQ(get.i(3), 0);
  EXPECT_EQ(get.d(4), Decimal());
  EXPECT_TRUE(get.date(5).empty());
  EXPECT_TRUE(get.dt(6).empty());
}

// A poller that only reads must see what other programs commit meanwhile
// (the daemon reads the tills' queue this way between its own commits).
TEST_P(Drivers, ReadsSeeOtherConnectionsCommits) {
  Statement all(k_all, "TEST");
  EXPECT_EQ(all.fetch_first(), 101);
  all.closable();
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  ASSERT_TRUE(other.exec("INSERT INTO qvt_item (code) VALUES (5)")) << other.last_error();
  EXPECT_EQ(all.fetch_first(), 0);
  EXPECT_EQ(all.i(1), 5);
  all.closable();
}

TEST_P(Drivers, StatementsAreDeclaredOncePerRun) {
  ASSERT_EQ(insert(1, "ONCE"), 0);
  int first = -1, again = -1;
  {
    Statement a(k_get, "TEST");
    a.set(1, 1L).fetch_first();
    first = a.handle();
  }
  Statement b(k_get, "TEST");
  b.set(1, 1L).fetch_first();
  again = b.handle();
  EXPECT_EQ(first, again);
  EXPECT_TRUE(QV_DB_StmtIsDef(hconn_default, "T09993", again));
}

// Every statement has a time limit on the server's driver: a statement that
// does not come back in time is a lost connection, which the daemon's cycle
// survives, not a silent wait.
TEST(QueryTimeout, AStatementPastItsLimitIsALostConnection) {
  setenv("BREVANT_QUERY_TIMEOUT_SECONDS", "1", 1);
  {
    TestDatabase db(Backend::PostgreSQL);
    if (!db.available()) GTEST_SKIP();
    static const StatementDef slow = {"T09994", "SELECT 1 FROM (SELECT pg_sleep(5)) X", {b_long(9)}, {}};
    Statement s(slow, "TEST");
    FaultScope scope(FaultScope::Connection);
    try {
      s.fetch_first();
      ADD_FAILURE() << "the statement ran past its limit";
    } catch (const DataUnitError& e) {
      EXPECT_EQ(e.fault, DataFault::Connection) << e.reason;
      EXPECT_EQ(e.statement, "T09994");
    }
  }
  unsetenv("BREVANT_QUERY_TIMEOUT_SECONDS");
}

// A session the server ended while it was idle, met by a statement read
// through a cursor (the daemon's heartbeat and queue reads): the reason
// gives the driver's words once each, on one line, though the driver says
// "The connection has been lost" twice.
TEST(LostConnection, TheDriversWordsAreSaidOnce) {
  TestDatabase db(Backend::PostgreSQL, brevant::testing::Tables::All);
  if (!db.available()) GTEST_SKIP();
  static const StatementDef own = {"TLOST1", "SELECT pg_backend_pid()", {b_long(9)}, {}};
  static const StatementDef rows = {
      "TLOST2", "SELECT UsuaCod FROM USUARI WHERE UsuaCod >= 666 ORDER BY UsuaCod", {b_short(3)}, {}, 10};
  Statement pid(own, "TEST");
  ASSERT_EQ(pid.fetch_first(), 0);
  const std::string session = std::to_string(pid.i(1));
  pid.closable();
  {
    Statement r(rows, "TEST");  // read once while the session lives
    r.fetch_first();
    r.closable();
  }
  qv_commit();
  RawConnection other(db.connect_string(), db.session_setup(), true);
  ASSERT_EQ(other.query("SELECT pg_terminate_backend(" + session + ")"), "1") << other.last_error();
  while (other.query("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + session) != "0")
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  FaultScope scope(FaultScope::Connection);
  try {
    Statement r(rows, "TEST");
    r.fetch_first();
    ADD_FAILURE() << "the statement ran on a session the server ended";
  } catch (const DataUnitError& e) {
    EXPECT_EQ(e.fault, DataFault::Connection) << e.reason;
    EXPECT_NE(e.reason.find("The connection has been lost"), std::string::npos) << e.reason;
    EXPECT_EQ(e.reason.find('\n'), std::string::npos) << e.reason;
    // No part of the driver's words right after itself.
    EXPECT_FALSE(std::regex_search(e.reason, std::regex(R"((^|; |: )([^;:]+); \2(;|$))"))) << e.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Drivers, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
