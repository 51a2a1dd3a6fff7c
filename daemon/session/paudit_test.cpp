/*
 * Calls paudit against the fixture's database and reads AUDITO back through a query of its own,
 * ordered by day and time, so the rows compare in the order of their stamps. The fixture's clock
 * is set by hand where the exact stamp matters. Where paudit must get past a key already taken, a
 * clock that moves at each reading stands in for it and is taken out again before the test ends.
 */
#include <vector>

#include "daemon/session/session.h"
#include "testing/session/session_fixture.h"

namespace brevant {
namespace {

// A row as read back: text columns come padded to their width, so expected values go through
// fit_width.
struct Audit {
  Date day;
  std::string time;
  long user;
  std::string station;
  std::string text;
  bool operator==(const Audit&) const = default;
};

const StatementDef k_read = {"Q00101",
                             "SELECT AudiFecha, AudiHora, UsuaCod, LogiWkSt, AudiTexto FROM AUDITO "
                             "ORDER BY AudiFecha, AudiHora",
                             {b_date(), b_char(12), b_short(3), b_char(10), b_char(80)}, {}, 10};

std::vector<Audit> audits() {
  std::vector<Audit> out;
  Statement s(k_read, "TEST");
  for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next())
    out.push_back({s.date(1), s.s(2), s.i(3), s.s(4), s.s(5)});
  s.closable();
  return out;
}

// A clock that moves one millisecond at each reading.
class TickingClock : public Clock {
 public:
  explicit TickingClock(DateTime start) : now_(start) {}
  DateTime now() override {
    DateTime t = now_;
    // After 999 the carry goes through add_seconds, so it reaches minute, hour and day:
    // 23:59:59:999 is followed by 00:00:00:000 of the next day.
    if (++now_.millisecond == 1000) {
      now_ = now_.add_seconds(1);
      now_.millisecond = 0;
    }
    // The time before the step is returned, so the first reading is the start itself.
    return t;
  }
  // Nothing to wait for: two readings are never equal, so paudit's retry doesn't reach its sleep.
  void sleep(double) override {}

 private:
  DateTime now_;
};

using AuditRecords = SessionDb;

TEST_P(AuditRecords, TimeTextAndDay) {
  struct Case {
    DateTime at;
    const char* text;
  };
  const Case cases[] = {
      {DateTime(Date(2026, 3, 10), 9, 5, 3, 500), "09:05:03:500"},
      {DateTime(Date(2026, 3, 11), 0, 0, 0, 500), "00:00:00:500"},
      {DateTime(Date(2026, 3, 11), 23, 59, 59, 999), "23:59:59:999"},
  };
  std::vector<Audit> expected;
  for (const Case& c : cases) {
    clock_->set(c.at);
    paudit(999, "X");
    expected.push_back({c.at.date, c.text, 999, "CAJA-NUMER", fit_width("X", 80)});
  }
  EXPECT_EQ(audits(), expected);
}

// Both ends of the range are tried: 1 and 999 are written as given, while 0, -3 and 1000 give way
// to the LOGIN row's 42.
TEST_P(AuditRecords, UserOutsideTheRangeIsTheWorkstationsUser) {
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod) VALUES ('CAJA-NUMER', 42, 1)");
  const struct {
    int given;
    long written;
  } cases[] = {{0, 42}, {-3, 42}, {1000, 42}, {999, 999}, {1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    exec("DELETE FROM AUDITO");
    paudit(c.given, "T");
    auto rows = audits();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].user, c.written);
  }
  // Without a LOGIN row the user is 0.
  exec("DELETE FROM LOGIN");
  exec("DELETE FROM AUDITO");
  paudit(0, "T");
  ASSERT_EQ(audits().size(), 1u);
  EXPECT_EQ(audits()[0].user, 0);
}

TEST_P(AuditRecords, LongTextIsCutAndTheCallersWorkIsCommitted) {
  // The caller's pending write becomes durable with the audit's commit.
  const StatementDef pending = {"Q00102", "INSERT INTO SUCU (SucuCod, SucuNom) VALUES (?, ?)", {},
                                {b_short(3), b_char(25)}};
  Statement s(pending, "TEST");
  s.set(1, 3).set(2, "NORTE");
  ASSERT_EQ(s.execute(), 0);
  // Counted after the pending insert, so the one commit expected below is paudit's.
  long before = commits();
  paudit(5, std::string(100, 'a'));
  EXPECT_EQ(commits(), before + 1);
  ASSERT_EQ(audits().size(), 1u);
  EXPECT_EQ(audits()[0].text, std::string(80, 'a'));
}

TEST_P(AuditRecords, SameMillisecondIsWrittenAgainWithALaterTime) {
  // The readings are 23:59:59:998, 23:59:59:999 and 00:00:00:000 of the 11th; the first two
  // inserts meet the rows below as duplicates and the third goes in.
  auto ticking = std::make_shared<TickingClock>(DateTime(Date(2026, 3, 10), 23, 59, 59, 998));
  std::shared_ptr<Clock> previous = set_clock(ticking);
  // A record already holds the first time, the next the second one: the call
  // crosses midnight and writes the new day with the new time.
  exec("INSERT INTO AUDITO (AudiFecha, AudiHora, UsuaCod, LogiWkSt, AudiTexto) "
       "VALUES ('2026-03-10', '23:59:59:998', 1, 'CAJA-NUMER', 'a')");
  exec("INSERT INTO AUDITO (AudiFecha, AudiHora, UsuaCod, LogiWkSt, AudiTexto) "
       "VALUES ('2026-03-10', '23:59:59:999', 1, 'CAJA-NUMER', 'b')");
  paudit(7, "nuevo");
  set_clock(previous);
  auto rows = audits();
  ASSERT_EQ(rows.size(), 3u);
  // The new row sorts last because the day comes before the time in the order; by time alone it
  // would be first.
  EXPECT_EQ(rows[2], (Audit{Date(2026, 3, 11), "00:00:00:000", 7, "CAJA-NUMER", fit_width("nuevo", 80)}));
}

BREVANT_ALL_BACKENDS(AuditRecords);

}  // namespace
}  // namespace brevant
