// Customer note lines: numbering from the customer's counter, the marked
// form, the user's name, the width of the text, and the commit.
#include "receivables/receivables.h"

#include <cstdlib>

#include "testing/receivables/test_fixture.h"
#include "runtime/data/qvlib.h"

using namespace brevant;
using namespace brevant::receivables_testing;

namespace {

// A DEULIN row as read back. Equality covers every member, so expected texts and names must carry
// their padding to the column width.
struct Line {
  long customer, line;
  std::string text;
  Date day;
  std::string user;
  long status;
  bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Line& l) {
  return os << l.customer << "/" << l.line << " [" << l.text << "] " << l.user << " " << l.status;
}

const Date k_today(2026, 3, 10);

class Notes : public ReceivablesDb {
 protected:
  void SetUp() override {
    ReceivablesDb::SetUp();
    // A skip in the base SetUp only returns from that function, so it must be checked here before
    // the clock or the tables are touched.
    if (IsSkipped()) return;
    previous_clock_ = set_clock(std::make_shared<ManualClock>(DateTime(k_today, 8, 0, 0)));
    // Longer than the ten-character LogiWkSt column on purpose: the lookup has to match the cut
    // form, CAJA-PRINC.
    setenv("BREVANT_WORKSTATION", "CAJA-PRINCIPAL-01", 1);
    exec("INSERT INTO DEUDOR (Nro_deudor, Deu_ult_li) VALUES (5, 7)");
    exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (12, 'MARTA')");
    // User 0 is what paudideu looks up when the workstation has no login row.
    exec("INSERT INTO USUARI (UsuaCod, UsuaNom) VALUES (0, 'SISTEMA')");
  }
  void TearDown() override {
    unsetenv("BREVANT_WORKSTATION");
    // TearDown also runs after a skipped SetUp, when no earlier clock was saved.
    if (previous_clock_) set_clock(previous_clock_);
    ReceivablesDb::TearDown();
  }
  std::vector<Line> lines() {
    static const StatementDef def = {
        "P99931",
        "SELECT Nro_deudor, Deu_linea, Deu_texto, DeudFecMov, DeudFunc, DeudStat FROM DEULIN "
        "ORDER BY Nro_deudor, Deu_linea",
        {b_long(6), b_long(6), b_char(70), b_date(), b_char(10), b_int(1)}, {}, 10};
    std::vector<Line> out;
    Statement s(def, "PTEST");
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next())
      out.push_back({s.i(1), s.i(2), s.s(3), s.date(4), s.s(5), s.i(6)});
    s.closable();
    return out;
  }
  // Returns -1 when the customer has no DEUDOR row, which keeps that case apart from a counter of
  // zero.
  long counter(long customer) {
    static const StatementDef def = {"P99932", "SELECT Deu_ult_li FROM DEUDOR WHERE Nro_deudor = ?", {b_long(6)},
                                     {b_long(6)}};
    Statement s(def, "PTEST");
    s.set(1, customer);
    long v = s.fetch_first() == 0 ? s.i(1) : -1;
    s.closable();
    return v;
  }
  std::shared_ptr<Clock> previous_clock_;
};

TEST_P(Notes, NumbersMarksAndCutsTheLines) {
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua) VALUES ('CAJA-PRINC', 12)");
  const std::string long_note(75, 'x');
  struct Case {
    std::string note;
    std::string note_after;
    std::string stored;
    // A leading dot gives status 1 and is removed from the caller's string too. The 75-character
    // note is cut to 70 only in the table, and the empty one is stored as blanks with status 2.
    long status;
  } cases[] = {
      {".ABCDEFGH", "ABCDEFGH", "ABCDEFGH", 1},
      {"CAPM       -10.00", "CAPM       -10.00", "CAPM       -10.00", 2},
      {long_note, long_note, std::string(70, 'x'), 2},
      {"", "", "", 2},
  };
  std::vector<Line> expected;
  long line = 7;
  for (const auto& c : cases) {
    std::string note = c.note;
    // Read before the call, so that the check shows paudideu itself committed.
    const long commits = QV_DB_RoundTrips(hconn_default).commits;
    paudideu(5, note);
    EXPECT_GT(QV_DB_RoundTrips(hconn_default).commits, commits);
    EXPECT_EQ(note, c.note_after);
    expected.push_back({5, ++line, fit_width(c.stored, 70), k_today, fit_width("MARTA", 10), c.status});
  }
  EXPECT_EQ(lines(), expected);
  // Four notes move the counter from 7 to 11.
  EXPECT_EQ(counter(5), 11);
}

// Without a login row the user stays 0, hence SISTEMA. Customer 6 has no counter row, so the line
// number keeps its initial 0 on both calls and no DEUDOR row is created.
TEST_P(Notes, UnknownWorkstationAndCustomer) {
  std::string note = "sin puesto";
  paudideu(5, note);
  // A customer without account row gets line 0 once; a second line collides and is dropped.
  std::string first = "primera", second = "segunda";
  paudideu(6, first);
  paudideu(6, second);
  const std::vector<Line> expected = {
      {5, 8, fit_width("sin puesto", 70), k_today, fit_width("SISTEMA", 10), 2},
      {6, 0, fit_width("primera", 70), k_today, fit_width("SISTEMA", 10), 2},
  };
  EXPECT_EQ(lines(), expected);
  EXPECT_EQ(counter(6), -1);
}

// With no USUARI row to read, the ten blanks that paudideu starts from are what gets stored.
TEST_P(Notes, UserZeroWithoutNameLeavesBlanks) {
  exec("DELETE FROM USUARI");
  std::string note = "x";
  paudideu(5, note);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].user, std::string(10, ' '));
}

// The Esc key and the Yes answer are given before the call, yet the line is written and the
// counter still moves from 7 to 8.
TEST_P(Notes, CancelQuestionDoesNotStopTheLine) {
  op_->key(k_key_esc);
  op_->answer(Answer::Yes);
  std::string note = "igual";
  paudideu(5, note);
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_EQ(counter(5), 8);
}

// Runs each test once per backend, with the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, Notes, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
