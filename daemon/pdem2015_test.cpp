// The polling cycle on a fake clock and keyboard: sibling delays, escalation,
// the queue, the moving start time, the price and Sunday windows, the
// operator's stop and the main panel's run around it.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "daemon/confirmation.h"
#include "daemon/cycle.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/daemon/live_daemon_hold.h"
#include "testing/db/test_db.h"
#include "runtime/support/stop_signal.h"
#include "runtime/support/text.h"
#include "testing/common/scripted_operator.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::LiveDaemonHold;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

namespace {

TEST(DaemonWatch, DelaysOfTheSiblings) {
  const Date today(2026, 3, 11);
  struct Case { Date beat; double beat_tenths; double now_tenths; double minutes; } cases[] = {
      {today, 100000, 118000, 0},                         // exactly 30 minutes: not late
      {today, 100000, 118001, 30.0016666},                 // a tenth more
      {today.add_days(-1), 23 * 36000 + 50 * 600, 20 * 600, 0},   // yesterday 23:50, now 00:20
      {today.add_days(-1), 23 * 36000 + 50 * 600, 40 * 600, 50},  // now 00:40
      {today.add_days(-3), 18 * 36000, 6 * 36000, 4680},          // three days, now 06:00
      {today.add_days(1), 0, 36000, 0},                           // a date after today
  };
  for (const auto& c : cases)
    EXPECT_NEAR(daemon_delay_minutes(c.beat, c.beat_tenths, today, c.now_tenths), c.minutes, 1e-4)
        << qv_date_to_str(c.beat) << " " << c.now_tenths;
  EXPECT_EQ(late_daemon_message(667, "CAJAS", 30.0), "Detectado Atraso de Demonio 667 CAJAS      de  30.00 Minutos.");
  EXPECT_EQ(late_daemon_message(668, "STOCK", 4680), "Detectado Atraso de Demonio 668 STOCK      de 4680.0 Minutos.");
}

// A queued document for the fixture.
struct Queued {
  const char* type;
  long number;
  DateTime stamp;
};

class Cycle : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    setenv("BREVANT_WORKSTATION", "DEMONIO01", 1);
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    if (!db_->available()) GTEST_SKIP();
    db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom, EscaCod) VALUES (666, 'DEMONIO', 0)");
    clock_ = std::make_shared<ManualClock>(DateTime(Date(2026, 3, 11), 10, 1, 0));  // a Wednesday
    operator_ = std::make_shared<ScriptedOperator>(clock_);
    scope_ = std::make_unique<OperatorScope>(operator_, clock_);
    steps_.confirm = [this](const std::string& type, long number, long& error) {
      confirmed_.push_back(type.substr(0, 2) + std::to_string(number));
      clock_->advance(work_seconds_);
      if (refuse_ == number) {
        error = 3;
        return;
      }
      static const StatementDef done = {"T09961", "UPDATE KVENTA SET kvenstatus = 2 WHERE kventip = ? AND kvennro = ?",
                                        {}, {b_char(7), b_long(7)}};
      Statement(done, "TEST").set(1, type).set(2, number).execute();
      qv_commit();
    };
    steps_.nightly_prices = [this] { ++nightly_; };
    steps_.on_pass = [this](const DateTime& t) { starts_.push_back(t); };
  }
  void TearDown() override {
    scope_.reset();
    db_.reset();
    unsetenv("BREVANT_WORKSTATION");
    unsetenv("TIMESTART");
  }
  void queue(const Queued& q) {
    db_->exec(std::string("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt) VALUES ('") + q.type +
              "', " + std::to_string(q.number) + ", 0, '" + qv_datetime_to_str(q.stamp) + "')");
  }
  long status_of(const char* type, long number) {
    static const StatementDef q = {"T09962", "SELECT kvenstatus FROM KVENTA WHERE kventip = ? AND kvennro = ?",
                                   {b_long(5)}, {b_char(7), b_long(7)}};
    Statement s(q, "TEST");
    s.set(1, type).set(2, number).fetch_first();
    long v = s.i(1);
    s.closable();
    return v;
  }
  std::vector<std::string> audits() {
    static const StatementDef q = {"T09963", "SELECT AudiTexto FROM AUDITO ORDER BY AudiFecha, AudiHora",
                                   {b_char(80)}, {}};
    Statement s(q, "TEST");
    std::vector<std::string> out;
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) out.push_back(s.s(1));
    return out;
  }
  // Another session takes what `sql` locks (on SQLite the database's write
  // lock, after BEGIN IMMEDIATE; on PostgreSQL after `pg_first`) and lets go
  // as the first document is confirmed, around one one-shot run.
  void one_run_with_held(const std::string& pg_first, const std::string& sql) {
    const bool sqlite = GetParam() == Backend::SQLite;
    auto holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
    ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : pg_first)) << holder->last_error();
    if (!sql.empty()) {
      ASSERT_TRUE(holder->exec(sql)) << holder->last_error();
    }
    const auto confirm = steps_.confirm;
    steps_.confirm = [&](const std::string& type, long number, long& error) {
      if (holder && sqlite) holder->exec("ROLLBACK");
      holder.reset();
      confirm(type, number, error);
    };
    std::string mode = "FUGAZ";
    Date day;
    pdem2015(mode, day, steps_);
    steps_.confirm = confirm;
  }
  int statuses_starting(const std::string& head) {
    int n = 0;
    for (const auto& line : operator_->statuses()) n += line.rfind(head, 0) == 0;
    return n;
  }
  bool saw_status(const std::string& text) {
    for (const auto& s : operator_->statuses())
      if (s == text) return true;
    return false;
  }
  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<ScriptedOperator> operator_;
  std::unique_ptr<OperatorScope> scope_;
  CycleSteps steps_;
  std::vector<std::string> confirmed_;
  std::vector<DateTime> starts_;
  double work_seconds_ = 0;
  long refuse_ = -1;
  int nightly_ = 0;
};

DateTime at(int h, int m, int s) { return DateTime(Date(2026, 3, 11), h, m, s); }

TEST_P(Cycle, OneShotRunConfirmsHandledTypesInStampOrderAndEnds) {
  queue({"NCA", 3, at(9, 0, 2)});
  queue({"FCA", 1, at(9, 0, 0)});
  queue({"DEVO", 9, at(9, 0, 1)});
  queue({"TICK", 4, at(9, 0, 3)});
  queue({"FCA", 5, at(9, 0, 4)});
  queue({"FCA", 6, DateTime(Date(2026, 3, 10), 17, 0, 0)});  // older than 16 hours: not seen
  refuse_ = 5;
  std::string mode = "FUGAZ2";
  Date day;
  pdem2015(mode, day, steps_);
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"FC1", "NC3", "TI4", "FC5"}));
  EXPECT_EQ(status_of("DEVO", 9), 0);
  EXPECT_EQ(status_of("FCA", 5), -6);
  EXPECT_EQ(status_of("FCA", 6), 0);
  auto a = audits();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].substr(0, 37), "Error Demonio POS:  3 FCA           5");
  EXPECT_TRUE(saw_status("El Demonio Despierta . . ."));
  EXPECT_TRUE(saw_status("El Demonio Descansa . . ."));
  EXPECT_EQ(mode, "FUGAZ2");
  EXPECT_EQ(starts_.front(), at(10, 1, 0).add_seconds(-57600));
}

// Pending documents of a handled type stamped before the scan's start are
// counted on the status line, with the TIMESTART of a one-shot run that
// takes them; other types and rows no longer pending are not. A refusal's
// number and reason are on the status line and in its audit text.
TEST_P(Cycle, DocumentsBeforeTheLookBackAreCountedAndRefusalsSaid) {
  const Date yesterday(2026, 3, 10);
  queue({"FCA", 1, DateTime(yesterday, 17, 0, 0)});
  queue({"TICK", 2, DateTime(yesterday, 16, 30, 5)});
  queue({"DEVO", 3, DateTime(yesterday, 15, 0, 0)});  // not a type the daemon takes
  queue({"FCA", 4, at(9, 0, 0)});
  queue({"FCA", 5, DateTime(yesterday, 14, 0, 0)});
  db_->exec("UPDATE KVENTA SET kvenstatus = -6 WHERE kvennro = 5");
  refuse_ = 4;
  std::string mode = "FUGAZ";
  Date day;
  pdem2015(mode, day, steps_);
  EXPECT_TRUE(saw_status("2 comprobantes pendientes anteriores al inicio de la búsqueda (10/03/2026 18:01:00), el "
                         "más antiguo del 10/03/2026 16:30:05: los toma DAEMON=FUGAZ TIMESTART='10/03/2026 16:30:05' "
                         "udemonio --console"));
  EXPECT_TRUE(saw_status("Error Demonio POS:  3 FCA           4 ya esta en DOCUME"));
  auto a = audits();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(qv_rtrim(a[0]), "Error Demonio POS:  3 FCA           4 ya esta en DOCUME");

  // The one-shot run that the line names takes them, and no count is said.
  setenv("TIMESTART", "10/03/2026 16:30:05", 1);
  confirmed_.clear();
  const size_t said = operator_->statuses().size();
  pdem2015(mode, day, steps_);
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"TI2", "FC1"}));
  for (size_t i = said; i < operator_->statuses().size(); ++i)
    EXPECT_EQ(operator_->statuses()[i].find("pendientes anteriores"), std::string::npos) << operator_->statuses()[i];
}

// One document before the scan's start is said in the singular.
TEST_P(Cycle, OneDocumentBeforeTheLookBackIsSaidInTheSingular) {
  queue({"FCA", 1, DateTime(Date(2026, 3, 10), 17, 0, 0)});
  std::string mode = "FUGAZ";
  Date day;
  pdem2015(mode, day, steps_);
  EXPECT_TRUE(saw_status("1 comprobante pendiente previo al inicio de la búsqueda (10/03/2026 18:01:00), del "
                         "10/03/2026 17:00:00: lo toma DAEMON=FUGAZ TIMESTART='10/03/2026 17:00:00' udemonio --console"));
}

TEST_P(Cycle, MovingStartTimeAfterBusyPasses) {
  struct Case {
    double work_per_document;  // three documents stamped 10:00:00, :15 and :30
    DateTime next_start;
    bool paused;
  } cases[] = {
      {15, at(9, 54, 59), false},  // 45 seconds of work over a span of 31: at once, 5 minutes back
      {5, at(9, 49, 59), true},    // 15 seconds: a pause, then 10 minutes back
  };
  int n = 0;
  for (const auto& c : cases) {
    db_->exec("DELETE FROM KVENTA");
    confirmed_.clear();
    starts_.clear();
    clock_->set(at(10, 1, 0));
    long base = 10 * ++n;
    queue({"FCA", base + 1, at(10, 0, 0)});
    queue({"FCA", base + 2, at(10, 0, 15)});
    queue({"FCA", base + 3, at(10, 0, 30)});
    work_seconds_ = c.work_per_document;
    size_t statuses_before = operator_->statuses().size();
    std::string mode = "FUGAZ";
    Date day;
    pdem2015(mode, day, steps_);
    ASSERT_GE(starts_.size(), 2u);
    EXPECT_EQ(starts_[1], c.next_start) << c.work_per_document;
    bool paused = false;
    for (size_t i = statuses_before; i < operator_->statuses().size(); ++i)
      paused = paused || operator_->statuses()[i] == "El Demonio hace una Pausa . . .";
    EXPECT_EQ(paused, c.paused);
  }
}

TEST_P(Cycle, LateRowStampedBeforeTheStartTimeIsStillConfirmed) {
  queue({"FCA", 1, at(10, 0, 0)});
  work_seconds_ = 1;
  // A till whose clock is behind queues a row stamped an hour back while the
  // daemon rests after its first pass.
  bool queued = false;
  steps_.on_pass = [&](const DateTime&) {
    if (!queued && !confirmed_.empty()) {
      queue({"FCB", 2, at(9, 0, 0)});
      queued = true;
    }
  };
  // stops the continuous run during a later rest
  operator_->key('6', 100);
  operator_->keys("66", 0.5);
  std::string mode;
  Date day;
  pdem2015(mode, day, steps_);
  EXPECT_EQ(status_of("FCB", 2), 2);
}

// The heartbeat's age by the clock, which the release of a registration
// goes by: just after midnight a beat of yesterday evening is hours old,
// though the watch's own rule looks at it only after 00:30.
TEST_P(Cycle, HeartbeatAgeCountsAcrossMidnight) {
  EXPECT_FALSE(daemon_heartbeat_age_minutes().has_value());  // no beat written yet
  clock_->set(DateTime(Date(2026, 3, 12), 0, 5, 0));
  struct Case {
    const char* day;
    long tenths;
    double age, late;
  } cases[] = {
      {"2026-03-11", 22 * 36000 + 5 * 600, 120, 0},  // yesterday 22:05: two hours old, not late for the watch
      {"2026-03-11", 23 * 36000 + 50 * 600, 15, 0},  // yesterday 23:50
      {"2026-03-12", 1 * 600, 4, 0},                 // today 00:01
      {"2026-03-09", 0, 3 * 1440 + 5, 3 * 1440 + 5},   // three days back, at midnight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + std::to_string(c.tenths));
    db_->exec(std::string("UPDATE USUARI SET UsuaPwdFec = '") + c.day + "', Escalon = " + std::to_string(c.tenths) +
              " WHERE UsuaCod = 666");
    const auto age = daemon_heartbeat_age_minutes();
    ASSERT_TRUE(age.has_value());
    EXPECT_NEAR(*age, c.age, 1e-4);
    EXPECT_NEAR(daemon_heartbeat_late_minutes(), c.late, 1e-4);
  }
}

// The release decision on a clock of its own, beside the watch's rule: a
// beat of yesterday evening read just after midnight holds the release for
// the watch's bound by the clock, though the watch calls no beat late before
// 00:30; wherever the watch calls a beat late, the release goes ahead.
TEST_P(Cycle, TheReleaseGoesByTheBeatsAgeByTheClock) {
  EXPECT_FALSE(daemon_heartbeat_forbids_release());  // no beat written yet
  struct Case {
    const char* what;
    DateTime now;
    const char* day;
    long tenths;
    bool forbids;  // the release waits
    double late;   // the watch's minutes late
  } cases[] = {
      {"yesterday 23:50 read at 00:05", DateTime(Date(2026, 3, 12), 0, 5, 0), "2026-03-11", 23 * 36000 + 50 * 600,
       true, 0},
      {"yesterday 23:50 read at 00:19:59", DateTime(Date(2026, 3, 12), 0, 19, 59), "2026-03-11",
       23 * 36000 + 50 * 600, true, 0},
      {"yesterday 23:50 read at 00:20", DateTime(Date(2026, 3, 12), 0, 20, 0), "2026-03-11", 23 * 36000 + 50 * 600,
       false, 0},
      {"yesterday 22:05 read at 00:05", DateTime(Date(2026, 3, 12), 0, 5, 0), "2026-03-11", 22 * 36000 + 5 * 600,
       false, 0},
      {"yesterday 23:50 read at 00:40", DateTime(Date(2026, 3, 12), 0, 40, 0), "2026-03-11", 23 * 36000 + 50 * 600,
       false, 50},
      {"today 09:45 read at 10:00", DateTime(Date(2026, 3, 12), 10, 0, 0), "2026-03-12", 9 * 36000 + 45 * 600, true,
       0},
      {"today 09:20 read at 10:00", DateTime(Date(2026, 3, 12), 10, 0, 0), "2026-03-12", 9 * 36000 + 20 * 600, false,
       40},
      {"three days back", DateTime(Date(2026, 3, 12), 0, 5, 0), "2026-03-09", 0, false, 3 * 1440 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock_->set(c.now);
    db_->exec(std::string("UPDATE USUARI SET UsuaPwdFec = '") + c.day + "', Escalon = " + std::to_string(c.tenths) +
              " WHERE UsuaCod = 666");
    EXPECT_EQ(daemon_heartbeat_forbids_release(), c.forbids);
    EXPECT_NEAR(daemon_heartbeat_late_minutes(), c.late, 1e-4);
    if (c.late > 0) {
      EXPECT_FALSE(c.forbids);  // a beat the watch calls late never holds a release
    }
  }
}

TEST_P(Cycle, HeartbeatWatchAndEscalation) {
  db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom, UsuaPwdFec, Escalon, EscaCod) VALUES (667, 'CAJAS', '2026-03-08', 0, 6)");
  db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom, UsuaPwdFec, Escalon, EscaCod) VALUES (668, 'STOCK', '2026-03-11', 360000, 9991)");
  std::string mode = "FUGAZ";
  Date day;
  pdem2015(mode, day, steps_);
  // three days back at any time of day: 3 x 1440 + the 601 minutes since midnight
  EXPECT_TRUE(saw_status("Detectado Atraso de Demonio 667 CAJAS      de 4921.0 Minutos."));
  // 668 stamped 10:00:00 today, now 10:01: not late
  static const StatementDef q = {"T09964", "SELECT UsuaCod, EscaCod, UsuaPwdFec, Escalon FROM USUARI ORDER BY UsuaCod",
                                 {b_short(3), b_short(4), b_date(), b_dec(9, 2)}, {}};
  Statement s(q, "TEST");
  std::map<long, std::pair<long, Date>> rows;
  Decimal own_beat;
  for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) {
    rows[s.i(1)] = {s.i(2), s.date(3)};
    if (s.i(1) == 666) own_beat = s.d(4);
  }
  EXPECT_EQ(rows[666].second, Date(2026, 3, 11));  // this daemon's heartbeat
  EXPECT_EQ(own_beat, Decimal(10 * 36000 + 600));
  EXPECT_EQ(rows[667].first, 7);     // 6 raised the event and became 7
  EXPECT_EQ(rows[668].first, 9991);  // not late: unchanged
  auto a = audits();
  ASSERT_EQ(a.size(), 1u);
  EXPECT_NE(a[0].find("DEMONIO 667"), std::string::npos) << a[0];
}

TEST_P(Cycle, HeartbeatRefusedWhenAnotherDaemonIsRegistered) {
  db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('OTRO', 666)");
  queue({"FCA", 1, at(10, 0, 0)});
  std::string mode = "continuo";
  Date day;
  pdem2015(mode, day, steps_);
  EXPECT_EQ(mode, "FUGAZ");
  EXPECT_TRUE(confirmed_.empty());
}

TEST_P(Cycle, PriceAndSundayWindowsAndTheOperatorsStop) {
  struct Case {
    DateTime start;  // the pass starts here; the check comes after the 60-second rest
    int nightly;
    bool sunday_pause;
  } cases[] = {
      {at(1, 59, 0), 0, false},                                  // 02:00:00 exactly: no
      {at(1, 59, 1), 1, false},                                  // 02:00:01
      {at(4, 58, 59), 1, false},                                 // 04:59:59
      {DateTime(Date(2026, 3, 15), 8, 29, 0), 0, false},         // Sunday 08:30
      {DateTime(Date(2026, 3, 15), 8, 59, 0), 0, true},          // Sunday 09:00
  };
  for (const auto& c : cases) {
    nightly_ = 0;
    clock_->set(c.start);
    size_t statuses_before = operator_->statuses().size();
    // The first rest passes without a key; the stop comes in the next wait.
    operator_->key('6', 61);
    operator_->keys("66", 0.3);
    std::string mode;
    Date day;
    pdem2015(mode, day, steps_);
    bool sunday = false;
    for (size_t i = statuses_before; i < operator_->statuses().size(); ++i)
      sunday = sunday || operator_->statuses()[i] == "El Demonio ha Cerrado la Conexión al Servidor . . .";
    EXPECT_EQ(nightly_, c.nightly) << qv_datetime_to_str(c.start);
    EXPECT_EQ(sunday, c.sunday_pause) << qv_datetime_to_str(c.start);
    if (!qvconnected) qv_csc01();
  }
}

// However busy the queue, a continuous run looks at the clock at least
// once a minute: a till queueing a sale every 2 seconds through 02:00, or a
// backlog whose one pass would take minutes, still has the night's prices
// made current within a minute of 02:00 and again each minute after, and the
// Sunday pause begun within a minute of 09:00; every document is confirmed
// once, in its order, the queue taken up where the clock's steps left it.
TEST_P(Cycle, TheClockIsLookedAtOnBusyPassesToo) {
  const Date sunday(2026, 3, 15);
  struct Case {
    const char* what;
    DateTime start;
    int stream;   // documents queued one a pass, each stamped as it is queued
    int backlog;  // documents queued before the start, a second apart
    double work;  // seconds each confirmation takes
    DateTime due;
    bool sunday;
  } cases[] = {
      {"a sale every 2 seconds through 02:00", at(1, 59, 0), 120, 0, 2, at(2, 0, 0), false},
      {"a backlog of 100 documents of 5 seconds each", at(1, 59, 30), 0, 100, 5, at(2, 0, 0), false},
      {"a sale every 2 seconds through Sunday 09:00", DateTime(sunday, 8, 59, 0), 120, 0, 2,
       DateTime(sunday, 9, 0, 0), true},
  };
  long number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clock_->set(c.start);
    work_seconds_ = c.work;
    confirmed_.clear();
    const size_t statuses_before = operator_->statuses().size();
    std::vector<std::string> queued;
    auto queue_one = [&](const DateTime& stamp) {
      queue({"FCA", ++number, stamp});
      queued.push_back("FC" + std::to_string(number));
    };
    for (int i = 0; i < c.backlog; ++i) queue_one(c.start.add_seconds(i - c.backlog));
    std::vector<DateTime> prices;
    steps_.nightly_prices = [&] { prices.push_back(clock_->now()); };
    int streamed = 0;
    bool stopping = false;
    steps_.on_pass = [&](const DateTime&) {
      if (streamed < c.stream) {
        ++streamed;
        queue_one(clock_->now());
      } else if (!stopping && confirmed_.size() == queued.size()) {
        stopping = true;
        operator_->keys("666");  // the stop, in the rest of the idle pass that follows
      }
    };
    std::string mode;
    Date day;
    pdem2015(mode, day, steps_);
    if (!qvconnected) qv_csc01();
    EXPECT_EQ(confirmed_, queued);
    if (c.sunday) {
      EXPECT_TRUE(prices.empty());
      std::string begun;
      const std::string head = "Pausa de domingo desde 15/03/2026 ";
      for (size_t i = statuses_before; i < operator_->statuses().size(); ++i)
        if (begun.empty() && operator_->statuses()[i].rfind(head, 0) == 0)
          begun = operator_->statuses()[i].substr(head.size(), 8);
      EXPECT_GT(begun, "09:00:00");
      EXPECT_LE(begun, "09:01:00");
      continue;
    }
    ASSERT_FALSE(prices.empty());
    EXPECT_GT(prices.front(), c.due);
    EXPECT_LE(prices.front(), c.due.add_seconds(60));
    for (size_t i = 1; i < prices.size(); ++i)
      EXPECT_LE(prices[i].epoch_seconds() - prices[i - 1].epoch_seconds(), 60 + c.work) << i;
  }
}

// A document held back by another's row keeps since when it is, and its
// hold is said once, across a pass that ends for the clock before coming
// to it: the pass after it does not take it for a new hold.
TEST_P(Cycle, AHoldIsSaidOnceAcrossAPassEndedForTheClock) {
  setenv("BREVANT_LOCK_WAIT_SECONDS", "0", 1);  // a hold is said at once
  queue({"FCA", 3, at(10, 0, 10)});
  const auto confirm = steps_.confirm;
  steps_.confirm = [&](const std::string& type, long number, long& error) {
    if (number == 3) {
      DataUnitError held(DataFault::Lock, 0, "P07431", "fila de DEUDOR reservada por otro");
      held.held_row = true;
      held.table = "DEUDOR";
      throw held;
    }
    confirm(type, number, error);
  };
  work_seconds_ = 31;
  int passes = 0;
  steps_.on_pass = [&](const DateTime&) {
    ++passes;
    // Stamped before the held one: the second pass ends for the clock
    // after them, before it.
    if (passes == 2) {
      queue({"FCA", 1, at(10, 0, 0)});
      queue({"FCA", 2, at(10, 0, 1)});
    }
    if (passes == 4) operator_->keys("666");
  };
  std::string mode;
  Date day;
  pdem2015(mode, day, steps_);
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"FC1", "FC2"}));
  EXPECT_GE(passes, 3);
  EXPECT_EQ(statuses_starting("Comprobante FCA           3 retenido desde 11/03/2026 10:01:00 "), 1);
  EXPECT_EQ(statuses_starting("Comprobante FCA           3 retenido desde"), 1);
  const auto a = audits();
  EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const std::string& t) { return t.rfind("Retenido: FCA", 0) == 0; }),
            1);
}

// A stop asked for as a sale is found waiting for its exchange rate: its
// wait is said as the rate's, never as a held row the daemon stopped
// waiting for; it stays queued and the daemon leaves.
TEST_P(Cycle, AStopMeetingASaleWaitingForItsRateSaysTheRate) {
  queue({"FCA", 1, at(10, 0, 0)});
  steps_.confirm = [&](const std::string&, long, long&) {
    request_stop();  // SIGTERM arrives as the sale is looked at
    throw AwaitsDocument("", 0, "sin cotización de la moneda 2 para el 11/03/2026");
  };
  std::string mode;
  Date day;
  pdem2015(mode, day, steps_);
  clear_stop();
  EXPECT_EQ(status_of("FCA", 1), 0);
  EXPECT_EQ(statuses_starting("Detención pedida"), 0);
  EXPECT_EQ(statuses_starting("Comprobante FCA           1 en espera (sin cotización de la moneda 2 para el "
                              "11/03/2026): queda pendiente"),
            1);
}

// A night's price the database refuses (a value its column can't take, as
// the data layer throws it inside the step) is said once and left: the
// daemon goes on confirming the queue, pass after pass in the price window,
// and ends only on the operator's stop.
TEST_P(Cycle, ANightPriceTheDatabaseRefusesLeavesTheDaemonConfirming) {
  clock_->set(at(2, 10, 0));
  queue({"FCA", 1, at(2, 9, 0)});
  int tries = 0;
  steps_.nightly_prices = [&] {
    ++tries;
    throw DataUnitError(DataFault::Data, 0, "P06001", "value too long for type character(7)");
  };
  bool second = false, stopping = false;
  steps_.on_pass = [&](const DateTime&) {
    if (!second && !confirmed_.empty()) {
      second = true;
      queue({"FCA", 2, clock_->now()});
    } else if (second && !stopping && confirmed_.size() == 2) {
      stopping = true;
      operator_->keys("666");
    }
  };
  std::string mode;
  Date day;
  pdem2015(mode, day, steps_);
  if (!qvconnected) qv_csc01();
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"FC1", "FC2"}));
  EXPECT_GE(tries, 1);
  EXPECT_EQ(statuses_starting("El paso al actualizar los Precios Vigentes no se pudo hacer ("), 1);
}

// A fault of the server in the night's prices (the file-size limit, a full
// disk) is no refused price: it stops the daemon as in a document, with the
// server's exit, instead of being said and passed over.
TEST_P(Cycle, AServerFaultInTheNightPricesStopsTheDaemon) {
  clock_->set(at(2, 10, 0));
  queue({"FCA", 1, at(2, 9, 0)});
  steps_.nightly_prices = [] {
    throw DataUnitError(DataFault::Server, 0, "P12458", "could not extend file: File too large");
  };
  steps_.on_pass = [&](const DateTime&) {
    if (!confirmed_.empty()) operator_->keys("666");
  };
  std::string mode;
  Date day;
  std::string said;
  try {
    pdem2015(mode, day, steps_);
  } catch (const brevant::testing::FatalStop& e) {
    said = e.what();
  }
  if (!qvconnected) qv_csc01();
  EXPECT_EQ(said.rfind("El demonio se detiene al actualizar los Precios Vigentes (", 0), 0u) << said;
  EXPECT_EQ(statuses_starting("El paso al actualizar los Precios Vigentes no se pudo hacer ("), 0);
}

// The Sunday pause ends at 23:00:00 as it says, its last 10-minute step cut
// to what is left: a pause begun at 22:55 reconnects at 23:00, not 23:05.
TEST_P(Cycle, SundayPauseEndsAtItsStatedTime) {
  clock_->set(DateTime(Date(2026, 3, 15), 22, 54, 0));
  // The rest (60 s), the pause (300 s), then a stop in the next rest.
  operator_->key('6', 60 + 300 + 30);
  operator_->keys("66", 0.3);
  std::string mode;
  Date day;
  pdem2015(mode, day, steps_);
  EXPECT_TRUE(saw_status("Pausa de domingo desde 15/03/2026 22:55:00 hasta 15/03/2026 23:00:00: no se confirma nada "
                         "hasta entonces"));
  EXPECT_TRUE(saw_status("Fin de la pausa de domingo (15/03/2026 23:00:00): el Demonio se conecta"));
  if (!qvconnected) qv_csc01();
}

// The daemon's USUARI row (on SQLite the database's write lock) held by
// another connection as a pass begins: the heartbeat waits up to the lock
// wait, is left for the next pass with a status line naming the step, and
// the pass goes on to confirm the queue.
TEST_P(Cycle, AHeldDaemonRowLeavesTheHeartbeatForTheNextPass) {
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  queue({"FCA", 1, at(10, 0, 0)});
  one_run_with_held("SELECT 1", "UPDATE USUARI SET EscaCod = EscaCod WHERE UsuaCod = 666");
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"FC1"}));
  EXPECT_EQ(status_of("FCA", 1), 2);
  EXPECT_EQ(statuses_starting("El paso al vigilar los demonios (latido y atrasos) queda para la próxima pasada ("), 1);
  // SQLite's lock is the whole database's: said as the database busy, not
  // as a row of the table the statement named.
  if (GetParam() == Backend::SQLite) {
    EXPECT_EQ(statuses_starting("El paso al vigilar los demonios (latido y atrasos) queda para la próxima pasada "
                                "(P09012 base de datos ocupada por otra conexión que escribe más de 1 segundos)"),
              1);
    EXPECT_EQ(statuses_starting("El paso al vigilar los demonios (latido y atrasos) queda para la próxima pasada "
                                "(P09012 fila de"),
              0);
  }
}

// A step held at every pass is said once while it stays held: SQLite's
// write lock kept by another connection (the watch's read goes through,
// its heartbeat does not), or LOGIN locked whole on PostgreSQL, over three
// passes, says the watch's step once.
TEST_P(Cycle, AStepHeldAtEveryPassIsSaidOnce) {
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  const bool sqlite = GetParam() == Backend::SQLite;
  auto holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), sqlite);
  ASSERT_TRUE(holder->exec(sqlite ? "BEGIN IMMEDIATE" : "LOCK TABLE LOGIN")) << holder->last_error();
  int passes = 0;
  steps_.on_pass = [&](const DateTime&) {
    if (++passes == 4) {
      if (sqlite) holder->exec("ROLLBACK");
      holder.reset();
    }
    if (passes == 5) operator_->keys("666");
  };
  std::string mode;
  Date day;
  EXPECT_NO_THROW(pdem2015(mode, day, steps_));
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  if (holder && sqlite) holder->exec("ROLLBACK");
  holder.reset();
  if (!qvconnected) qv_csc01();
  EXPECT_GE(passes, 4);
  EXPECT_EQ(statuses_starting("El paso al vigilar los demonios (latido y atrasos) queda para la próxima pasada ("), 1);
}

// The queue locked whole by another session (a migration's LOCK TABLE
// KVENTA) as a pass reads it: the read looks as briefly as a document's,
// is said once and made again after the pause; the daemon goes on and
// confirms the queue once it is free.
TEST_P(Cycle, AQueueLockedWholeIsReadAgainAfterThePause) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite has no lock of one table";
  setenv("BREVANT_LOCK_WAIT_SECONDS", "2", 1);
  queue({"FCA", 1, at(10, 0, 0)});
  auto holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder->exec("LOCK TABLE KVENTA")) << holder->last_error();
  int passes = 0;
  steps_.on_pass = [&](const DateTime&) {
    if (++passes == 3) holder.reset();  // two passes under the lock
  };
  std::string mode = "FUGAZ";
  Date day;
  pdem2015(mode, day, steps_);
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  holder.reset();
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"FC1"}));
  EXPECT_EQ(status_of("FCA", 1), 2);
  // A plain read held only by its table locked whole: that table is named.
  EXPECT_EQ(statuses_starting("El paso al leer la cola queda para la próxima pasada (P08493 fila de KVENTA reservada por "
                              "otro más de 2 segundos)"),
            1);
  EXPECT_GE(statuses_starting("El Demonio hace una Pausa"), 2);
}

// The queue's lines locked whole by another session (a migration's LOCK
// TABLE KVENTA1) while a credit note meets that lock: what the note credits
// can't be read, so the later documents of the pass are held back with it,
// none of them ends the daemon; once the table is free the note is
// confirmed.
TEST_P(Cycle, QueueLinesLockedWholeHoldBackTheRestOfThePass) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite has no lock of one table";
  setenv("BREVANT_LOCK_WAIT_SECONDS", "2", 1);
  queue({"NCA", 1, at(10, 0, 0)});
  queue({"FCA", 2, at(10, 0, 1)});
  auto holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder->exec("BEGIN")) << holder->last_error();
  ASSERT_TRUE(holder->exec("LOCK TABLE KVENTA1")) << holder->last_error();
  const auto confirm = steps_.confirm;
  steps_.confirm = [&](const std::string& type, long number, long& error) {
    if (holder && number == 1) {
      // As the confirmation meets the lock reading the note's lines.
      DataUnitError held(DataFault::Lock, 0, "P07431", "fila de KVENTA1 reservada por otro más de 2 segundos");
      held.held_row = true;
      held.table = "KVENTA1";
      throw held;
    }
    confirm(type, number, error);
  };
  int passes = 0;
  steps_.on_pass = [&](const DateTime&) {
    if (++passes == 2) holder.reset();
    if (passes == 3) operator_->keys("666");
  };
  std::string mode;
  Date day;
  EXPECT_NO_THROW(pdem2015(mode, day, steps_));
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  holder.reset();
  if (!qvconnected) qv_csc01();
  EXPECT_EQ(status_of("NCA", 1), 2);
  EXPECT_EQ(status_of("FCA", 2), 2);
  EXPECT_GE(statuses_starting("Comprobante FCA           2 en espera (con NCA           1, "), 1);
}

// The audit table locked whole by another session (on SQLite the
// database's write lock) while a late sibling's alarm is recorded: that
// alarm, its escalation with it, is left for the next pass naming its
// step, the late sibling is said all the same and the queue is confirmed.
TEST_P(Cycle, ALockedAuditLeavesTheAlarmForTheNextPass) {
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  db_->exec("INSERT INTO USUARI (UsuaCod, UsuaNom, UsuaPwdFec, Escalon, EscaCod) VALUES (667, 'CAJAS', '2026-03-08', 0, 6)");
  queue({"FCA", 1, at(10, 0, 0)});
  one_run_with_held("LOCK TABLE AUDITO IN SHARE MODE", "");
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"FC1"}));
  EXPECT_EQ(status_of("FCA", 1), 2);
  EXPECT_TRUE(saw_status("Detectado Atraso de Demonio 667 CAJAS      de 4921.0 Minutos."));
  EXPECT_EQ(statuses_starting("El paso al avisar el atraso del demonio 667 queda para la próxima pasada ("), 1);
  // The next pass, with the table free again, records it once.
  const auto a = audits();
  EXPECT_EQ(std::count_if(a.begin(), a.end(), [](const std::string& t) { return t.find("DEMONIO 667") != std::string::npos; }), 1);
}

// The daemon's USUARI row held past the lock wait on a session whose
// statement limit is shorter than that wait: the heartbeat is still left
// for the next pass, never taken for a lost connection.
TEST_P(Cycle, AHeldDaemonRowIsWaitedForPastAShorterStatementLimit) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "the statement limit is PostgreSQL's";
  setenv("BREVANT_LOCK_WAIT_SECONDS", "2", 1);
  setenv("BREVANT_QUERY_TIMEOUT_SECONDS", "1", 1);
  db_->reconnect();
  queue({"FCA", 1, at(10, 0, 0)});
  one_run_with_held("SELECT 1", "UPDATE USUARI SET EscaCod = EscaCod WHERE UsuaCod = 666");
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  unsetenv("BREVANT_QUERY_TIMEOUT_SECONDS");
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"FC1"}));
  EXPECT_EQ(statuses_starting("El paso al vigilar los demonios (latido y atrasos) queda para la próxima pasada (P09012 "
                              "fila de USUARI reservada por otro más de 2 segundos)"),
            1);
  EXPECT_EQ(statuses_starting("Conexión perdida"), 0);
}

TEST_P(Cycle, SixThenAnotherKeyOnlyShortensTheRest) {
  operator_->keys("65", 0.2);
  operator_->key('6', 120);  // the real stop comes in a later rest
  operator_->keys("66", 0.2);
  std::string mode;
  Date day;
  DateTime before = clock_->now();
  pdem2015(mode, day, steps_);
  EXPECT_GE(starts_.size(), 2u);
  EXPECT_GT(clock_->now().epoch_seconds() - before.epoch_seconds(), 60);
}

TEST_P(Cycle, PanelRefusesASecondDaemonAndRegistersOtherwise) {
  db_->exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA7', 666)");
  auto live = std::make_unique<LiveDaemonHold>(*db_);
  EXPECT_EQ(run_daemon(steps_), 1);
  live.reset();
  ASSERT_FALSE(operator_->boxes().empty());
  EXPECT_EQ(operator_->boxes().back().text, "El demonio ha sido detectado en Puesto CAJA7     ");
  EXPECT_EQ(operator_->boxes().back().title, "Demonio");
  db_->exec("DELETE FROM LOGIN");

  setenv("DAEMON", "FUGAZ", 1);
  queue({"FCA", 1, at(10, 0, 0)});
  EXPECT_EQ(run_daemon(steps_), 0);
  unsetenv("DAEMON");
  EXPECT_EQ(confirmed_, (std::vector<std::string>{"FC1"}));
  EXPECT_TRUE(saw_status("El Demonio es Expulsado..."));
  static const StatementDef q = {"T09965", "SELECT WkstUsua FROM LOGIN WHERE LogiWkSt = 'DEMONIO01'", {b_short(4)}, {}};
  Statement s(q, "TEST");
  ASSERT_EQ(s.fetch_first(), 0);
  EXPECT_EQ(s.i(1), 0);  // given back
}

// LOGIN locked whole by another session as the Sunday pause ends: the new
// session's look at the daemon's registration waits for it, saying so, and
// the daemon goes on once it is free.
TEST_P(Cycle, ALoginTableLockedAsTheSundayPauseEndsIsWaitedFor) {
  if (GetParam() == Backend::SQLite) GTEST_SKIP() << "SQLite has no lock of one table";
  clock_->set(DateTime(Date(2026, 3, 15), 22, 54, 0));  // a Sunday
  // The rest (60 s), the pause (300 s), then a stop in the next rest.
  operator_->key('6', 60 + 300 + 30);
  operator_->keys("66", 0.3);
  operator_->answer(Answer::No);
  std::unique_ptr<brevant::testing::RawConnection> holder;
  std::thread release;
  steps_.on_pass = [&](const DateTime&) {
    if (holder || release.joinable()) return;
    holder = std::make_unique<brevant::testing::RawConnection>(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(holder->exec("LOCK TABLE LOGIN")) << holder->last_error();
    // Let go of some seconds after, while the daemon waits for it (the
    // heartbeat's look and the new session's first look past).
    release = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      holder.reset();
    });
  };
  EXPECT_EQ(run_daemon(steps_), 0);
  if (release.joinable()) release.join();
  if (!qvconnected) qv_csc01();
  EXPECT_TRUE(saw_status("Fin de la pausa de domingo (15/03/2026 23:00:00): el Demonio se conecta"));
  EXPECT_EQ(statuses_starting("El Demonio espera la tabla LOGIN, reservada por otra sesión, para comprobar su registro"),
            1);
  EXPECT_EQ(statuses_starting("El paso al comprobar el registro del demonio (LOGIN) queda para la próxima pasada ("), 1);
  EXPECT_TRUE(saw_status("El Demonio es Expulsado..."));
}

// A stop during the Sunday pause, whose closed session took the
// registration's lock with it: the leaving steps connect anew and give the
// workstation back, saying a stop and nothing of a lock lost on the way.
TEST_P(Cycle, AStopDuringTheSundayPauseIsSaidAsAStop) {
  clock_->set(DateTime(Date(2026, 3, 15), 9, 0, 30));  // a Sunday
  // The rest (60 s), then the stop in the pause's first step.
  operator_->key('6', 120);
  operator_->keys("66", 0.3);
  operator_->answer(Answer::No);
  EXPECT_EQ(run_daemon(steps_), 0);
  if (!qvconnected) qv_csc01();
  EXPECT_TRUE(saw_status("El Demonio ha Cerrado la Conexión al Servidor . . ."));
  EXPECT_TRUE(saw_status("El Demonio es Expulsado..."));
  EXPECT_EQ(statuses_starting("El bloqueo del registro del demonio"), 0);
  static const StatementDef q = {"T09966", "SELECT WkstUsua FROM LOGIN WHERE LogiWkSt = 'DEMONIO01'", {b_short(4)}, {}};
  Statement s(q, "TEST");
  ASSERT_EQ(s.fetch_first(), 0);
  EXPECT_EQ(s.i(1), 0);  // given back
  s.closable();
}

TEST_P(Cycle, ContinuousPanelAsksAfterEachRun) {
  operator_->keys("666", 1);
  operator_->answer(Answer::Yes);
  operator_->keys("666", 1);
  operator_->answer(Answer::No);
  EXPECT_EQ(run_daemon(steps_), 0);
  int questions = 0;
  for (const auto& b : operator_->boxes())
    if (b.text == "Este Programa no debe ser Detenido\rContinuar ?") ++questions;
  EXPECT_EQ(questions, 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, Cycle, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
