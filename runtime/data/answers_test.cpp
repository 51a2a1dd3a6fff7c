// Lookups in master tables answered once inside a unit of work: what another
// workstation commits is seen again after the unit's commit (with a life of
// 0) or once the answer's life is over, a write or lock read of the unit's
// own is seen at once, a rollback drops what the unit read, and nothing is
// answered outside a unit.
#include <cstdlib>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "runtime/support/datetime.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

namespace {

const StatementDef k_name = {"P09951", "SELECT FIRST 1 Des_moneda FROM MONEDA WHERE Cod_moneda = ?", {b_char(20)},
                             {b_short(2)}};
const StatementDef k_rename = {"P09952", "UPDATE MONEDA SET Des_moneda = ? WHERE Cod_moneda = ?", {},
                               {b_char(20), b_short(2)}};
const StatementDef k_lock = {"P09954",
                             "SELECT FIRST 1 Des_moneda FROM MONEDA WHERE Cod_moneda = ? FOR UPDATE OF Des_moneda",
                             {b_char(20)}, {b_short(2)}};
const StatementDef k_other = {"P09953", "SELECT FIRST 1 name FROM qvt_other WHERE code = ?", {b_char(20)},
                              {b_short(2)}};

// Two statements of one text: they share the answers.
const StatementDef k_login = {"P09955", "SELECT WkstUsua FROM LOGIN WHERE LogiWkSt = ?", {b_short(3)}, {b_char(10)}};
const StatementDef k_login_too = {"P09956", "SELECT WkstUsua FROM LOGIN WHERE LogiWkSt = ?", {b_short(3)},
                                  {b_char(10)}};

// The currencies are master data; the logins change as the tills work.
const AnswerTables k_tables = {.kept = {"MONEDA"}, .per_unit = {"LOGIN"}};

// A unit of work as the daemon's confirmation opens one: its faults taken,
// the answers kept in use.
struct Unit {
  FaultScope faults{FaultScope::Document};
  KeptAnswers::InUse answers;
};

class Answers : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    db_->exec("CREATE TABLE MONEDA (Cod_moneda SMALLINT NOT NULL PRIMARY KEY, Des_moneda CHAR(20), Sim_moneda CHAR(4))");
    db_->exec("CREATE TABLE qvt_other (code SMALLINT NOT NULL PRIMARY KEY, name CHAR(20))");
    db_->exec("INSERT INTO MONEDA VALUES (1, 'Pesos', '$')");
    db_->exec("INSERT INTO MONEDA VALUES (2, 'Dolares', 'U$S')");
    db_->exec("INSERT INTO qvt_other VALUES (1, 'Uno')");
    db_->exec("CREATE TABLE LOGIN (LogiWkSt CHAR(10) NOT NULL PRIMARY KEY, WkstUsua SMALLINT)");
    db_->exec("INSERT INTO LOGIN VALUES ('CAJA1     ', 7)");
    qv_commit();
    other_ = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), true);
    clock_ = std::make_shared<ManualClock>(DateTime(Date(2026, 3, 2), 10, 0, 0));
    previous_clock_ = set_clock(clock_);
    set_life("0");
  }
  void TearDown() override {
    kept_.reset();
    if (previous_clock_) set_clock(previous_clock_);
    other_.reset();
    db_.reset();
  }
  // The answers kept from now on, with this life (as a new pass opens them).
  void set_life(const char* seconds) {
    kept_.reset();
    kept_ = std::make_unique<KeptAnswers>(k_tables, std::atol(seconds));
  }
  std::string lookup(const StatementDef& def) {
    Statement s(def, "TEST");
    s.set(1, 1L);
    EXPECT_EQ(s.fetch_first(), 0);
    std::string v = s.s(1);
    s.closable();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
  }
  // Another workstation commits new names for both rows.
  void renamed_elsewhere(const std::string& name) {
    ASSERT_TRUE(other_->exec("UPDATE MONEDA SET Des_moneda = '" + name + "' WHERE Cod_moneda = 1"));
    ASSERT_TRUE(other_->exec("UPDATE qvt_other SET name = '" + name + "' WHERE code = 1"));
  }
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<RawConnection> other_;
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_clock_;
  std::unique_ptr<KeptAnswers> kept_;
};

TEST_P(Answers, KeptInsideAUnitOnlyAndDroppedAtItsEnd) {
  {
    Unit unit;
    EXPECT_EQ(lookup(k_name), "Pesos");
    EXPECT_EQ(lookup(k_other), "Uno");
    renamed_elsewhere("Dos");
    EXPECT_EQ(lookup(k_name), "Pesos");  // the unit's own answer
    EXPECT_EQ(lookup(k_other), "Dos");   // not master data: read again
    qv_commit();
    EXPECT_EQ(lookup(k_name), "Dos");  // a new unit reads again
    // The unit's own write is seen at once.
    Statement rename(k_rename, "TEST");
    rename.set(1, "Tres").set(2, 1L);
    ASSERT_EQ(rename.execute(), 0);
    EXPECT_EQ(lookup(k_name), "Tres");
    qv_rollback();
    EXPECT_EQ(lookup(k_name), "Dos");
    qv_commit();
  }
  // Outside a unit every lookup reads.
  EXPECT_EQ(lookup(k_name), "Dos");
  renamed_elsewhere("Cuatro");
  EXPECT_EQ(lookup(k_name), "Cuatro");
  qv_commit();
}

// A row the unit locks is read again afterwards: what the lock read saw,
// not the answer kept from before it.
TEST_P(Answers, ARowTheUnitLocksIsReadAgain) {
  Unit unit;
  EXPECT_EQ(lookup(k_name), "Pesos");
  renamed_elsewhere("Dos");
  EXPECT_EQ(lookup(k_name), "Pesos");
  EXPECT_EQ(lookup(k_lock), "Dos");
  EXPECT_EQ(lookup(k_name), "Dos");
  qv_commit();
}

// With a life, an answer also serves the next units until it is that old on
// the program's clock, then it is read again; outside a unit every lookup
// still reads.
TEST_P(Answers, KeptAcrossUnitsUntilTheirLifeIsOver) {
  set_life("10");
  {
    Unit unit;
    EXPECT_EQ(lookup(k_name), "Pesos");
    qv_commit();
  }
  renamed_elsewhere("Dos");
  {
    Unit unit;
    EXPECT_EQ(lookup(k_name), "Pesos");
    EXPECT_EQ(lookup(k_other), "Dos");
    qv_commit();
  }
  clock_->advance(9);
  {
    Unit unit;
    EXPECT_EQ(lookup(k_name), "Pesos");
    qv_commit();
  }
  clock_->advance(1);
  {
    Unit unit;
    EXPECT_EQ(lookup(k_name), "Dos");
    qv_commit();
  }
  renamed_elsewhere("Tres");
  EXPECT_EQ(lookup(k_name), "Tres");
  qv_commit();
  // Back to a life of 0: the next unit reads its own.
  renamed_elsewhere("Cuatro");
  set_life("0");
  Unit unit;
  EXPECT_EQ(lookup(k_name), "Cuatro");
  qv_commit();
}

// Within its life an answer never outlasts a lock read or a write of the
// table, nor the rollback of a unit that read what it wrote.
TEST_P(Answers, AUnitThatLocksWritesOrRollsBackReadsAgain) {
  set_life("3600");
  {
    Unit unit;
    EXPECT_EQ(lookup(k_name), "Pesos");
    qv_commit();
  }
  renamed_elsewhere("Dos");
  {
    Unit unit;
    EXPECT_EQ(lookup(k_name), "Pesos");
    EXPECT_EQ(lookup(k_lock), "Dos");
    EXPECT_EQ(lookup(k_name), "Dos");
    qv_commit();
  }
  {
    Unit unit;
    Statement rename(k_rename, "TEST");
    rename.set(1, "Tres").set(2, 1L);
    ASSERT_EQ(rename.execute(), 0);
    EXPECT_EQ(lookup(k_name), "Tres");
    qv_rollback();
  }
  {
    Unit unit;
    EXPECT_EQ(lookup(k_name), "Dos");
    qv_commit();
  }
  // A write made outside any unit drops the answers of its table too.
  Statement rename(k_rename, "TEST");
  rename.set(1, "Cinco").set(2, 1L);
  ASSERT_EQ(rename.execute(), 0);
  qv_commit();
  Unit unit;
  EXPECT_EQ(lookup(k_name), "Cinco");
  qv_commit();
}

// The workstations' logins change as the tills work: answered once inside a
// unit (also to another statement of the same text), read again by the next
// unit whatever the life.
TEST_P(Answers, LoginsAreAnsweredOnlyInsideTheirUnit) {
  set_life("3600");
  auto user = [](const StatementDef& def) {
    Statement s(def, "TEST");
    s.set(1, "CAJA1");
    EXPECT_EQ(s.fetch_first(), 0);
    const long v = s.i(1);
    s.closable();
    return v;
  };
  {
    Unit unit;
    EXPECT_EQ(user(k_login), 7);
    ASSERT_TRUE(other_->exec("UPDATE LOGIN SET WkstUsua = 8 WHERE LogiWkSt = 'CAJA1     '"));
    EXPECT_EQ(user(k_login_too), 7);
    qv_commit();
  }
  Unit unit;
  EXPECT_EQ(user(k_login_too), 8);
  EXPECT_EQ(user(k_login), 8);
  qv_commit();
}

// A write or lock read of the table keeps the answers whose text names none
// of the columns it changes (or locks for update); an answer that names one,
// or reads every column, is read again, and so is any after an insert.
TEST_P(Answers, AWriteOfOtherColumnsKeepsTheAnswer) {
  const StatementDef symbol = {"P09957", "UPDATE MONEDA SET Sim_moneda = ? WHERE Cod_moneda = ?", {},
                               {b_char(4), b_short(2)}};
  const StatementDef lock_symbol = {
      "P09958", "SELECT FIRST 1 Sim_moneda FROM MONEDA WHERE Cod_moneda = ? FOR UPDATE OF Sim_moneda",
      {b_char(4)}, {b_short(2)}};
  const StatementDef whole = {"P09959", "SELECT * FROM MONEDA WHERE Cod_moneda = ?",
                              {b_short(2), b_char(20), b_char(4)}, {b_short(2)}};
  const StatementDef added = {"P09960", "INSERT INTO MONEDA (Cod_moneda, Des_moneda) VALUES (?, ?)", {},
                              {b_short(2), b_char(20)}};
  auto on_second_row = [](const StatementDef& def, const std::string& value) {
    Statement s(def, "TEST");
    if (def.columns.empty()) {
      s.set(1, value).set(2, 2L);
      EXPECT_EQ(s.execute(), 0);
      return;
    }
    s.set(1, 2L);
    EXPECT_EQ(s.fetch_first(), 0);
    s.closable();
  };
  // The statements one lookup sends: 0 when it is answered.
  auto sent = [](const std::function<void()>& lookup_once) {
    const long before = QV_DB_RoundTrips(hconn_default).statements;
    lookup_once();
    return QV_DB_RoundTrips(hconn_default).statements - before;
  };
  auto name = [&] { EXPECT_EQ(lookup(k_name), "Pesos"); };
  auto whole_row = [&] {
    Statement s(whole, "TEST");
    s.set(1, 1L);
    EXPECT_EQ(s.fetch_first(), 0);
    EXPECT_EQ(s.s(3), "$   ");
    s.closable();
  };
  Unit unit;
  EXPECT_EQ(sent(name), 1);
  EXPECT_EQ(sent(whole_row), 1);
  on_second_row(lock_symbol, "");
  EXPECT_EQ(sent(name), 0);       // the lock is of another column
  EXPECT_EQ(sent(whole_row), 1);  // it reads every column
  on_second_row(symbol, "EUR");
  EXPECT_EQ(sent(name), 0);
  EXPECT_EQ(sent(whole_row), 1);
  on_second_row(k_rename, "Euros");  // the column it reads
  EXPECT_EQ(sent(name), 1);
  EXPECT_EQ(sent(name), 0);
  Statement insert(added, "TEST");
  insert.set(1, 3L).set(2, "Reales");
  ASSERT_EQ(insert.execute(), 0);
  EXPECT_EQ(sent(name), 1);  // an insert drops every answer of its table
  qv_commit();
}

// Chained commits: each commit keeps the unit's work for everybody at once,
// and the next unit needs no BEGIN of the driver's own; none is left open
// once the chain ends. A rollback in between still undoes its unit.
TEST_P(Answers, ChainedCommitsKeepEachUnitAndLeaveNothingOpen) {
  const bool postgres = GetParam() == Backend::PostgreSQL;
  // Our session's state as another workstation sees it.
  std::string open_elsewhere;
  if (postgres) {
    static const StatementDef k_pid = {"P09961", "SELECT pg_backend_pid()", {b_long(9)}, {}};
    Statement pid(k_pid, "TEST");
    ASSERT_EQ(pid.fetch_first(), 0);
    open_elsewhere = "SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'idle in transaction' AND pid = " +
                     std::to_string(pid.i(1));
    pid.closable();
    qv_commit();
  }
  auto rename_second = [](const std::string& name) {
    Statement s(k_rename, "TEST");
    s.set(1, name).set(2, 2L);
    ASSERT_EQ(s.execute(), 0);
  };
  const std::string seen = "SELECT Des_moneda FROM MONEDA WHERE Cod_moneda = 2";
  auto begins = [] { return QV_DB_RoundTrips(hconn_default).begins; };
  {
    // As the daemon's documents: the server waits for rows, so a prepared
    // update is sent alone, without a savepoint, once it ran the first time.
    Unit unit;
    ChainedCommits chained;
    rename_second("Uno");
    qv_commit();
    EXPECT_EQ(other_->query(seen), "Uno");
    if (postgres) {
      EXPECT_EQ(other_->query(open_elsewhere), "1");  // begun by the commit, idle
    }
    const long before = begins();
    rename_second("Dos");
    qv_commit();
    rename_second("Tres");
    qv_commit();
    EXPECT_EQ(other_->query(seen), "Tres");
    EXPECT_EQ(begins(), before);  // no unit needed the driver's BEGIN
    rename_second("Cuatro");
    qv_rollback();
    EXPECT_EQ(other_->query(seen), "Tres");
    rename_second("Cinco");
    EXPECT_EQ(begins(), before + (postgres ? 1 : 0));  // after a rollback the driver begins one
    qv_commit();
    EXPECT_EQ(other_->query(seen), "Cinco");
    qv_commit();  // nothing ran since: nothing sent
  }
  if (postgres) {
    EXPECT_EQ(other_->query(open_elsewhere), "0");
  }
  rename_second("Seis");
  qv_commit();
  EXPECT_EQ(other_->query(seen), "Seis");
}

INSTANTIATE_TEST_SUITE_P(Backends, Answers, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
