/*
 * Exercises plogin and preservar on the LOGIN row they share, reading the table back after the
 * calls. The fixture's workstation is CAJA-NUMER unless a test sets another, and its clock is
 * moved between calls so that a stamp tells which call wrote it. Commits are counted as well,
 * since both procedures end their own transaction.
 */
#include "daemon/session/session.h"
#include "testing/session/session_fixture.h"
#include "runtime/data/qvconnect.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

struct Login {
  std::string station, desc;
  long user, branch;
  std::string type;
  long number;
  std::string stamp;
};

// Ordered by workstation, so CAJA-NUMER comes before OTRA where a test has both.
const StatementDef k_login = {"Q00201",
                              "SELECT LogiWkSt, WkStDesc, WkstUsua, SucuCod, WkstDTip, WkstDNro, WksSeNr FROM LOGIN "
                              "ORDER BY LogiWkSt",
                              {b_char(10), b_char(30), b_short(3), b_short(3), b_char(7), b_long(7), b_char(30)},
                              {}, 10};

std::vector<Login> logins() {
  std::vector<Login> out;
  Statement s(k_login, "TEST");
  for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next())
    out.push_back({s.s(1), s.s(2), s.i(3), s.i(4), s.s(5), s.i(6), s.s(7)});
  s.closable();
  return out;
}

using WorkstationLogin = SessionDb;

TEST_P(WorkstationLogin, DaemonStartCreatesTheRowAndItsEndReleasesIt) {
  long before = commits();
  plogin(666);
  EXPECT_GT(commits(), before);
  auto rows = logins();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].station, "CAJA-NUMER");
  EXPECT_EQ(rows[0].desc, fit_width("DETECTADA POR QOR", 30));
  EXPECT_EQ(rows[0].user, 666);
  EXPECT_EQ(rows[0].branch, 1);
  EXPECT_EQ(rows[0].number, 0);

  // Leaves a reservation for plogin(0) to clear; the later clock shows that the stamp read below
  // comes from leaving and not from this call.
  preservar("FACTA01", 1234);
  clock_->set(DateTime(Date(2026, 3, 11), 18, 0, 7));
  plogin(0);
  rows = logins();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].user, 0);
  EXPECT_EQ(rows[0].type, std::string(7, ' '));
  EXPECT_EQ(rows[0].number, 0);
  EXPECT_EQ(rows[0].stamp, fit_width("11/03/2026 18:00:07", 30));
}

// Branch 4 and the description CAJA must outlive the logon; a new row would have branch 1 and
// DETECTADA POR QOR.
TEST_P(WorkstationLogin, ExistingRowIsOverwrittenAndNoRowIsMadeForNobody) {
  exec("INSERT INTO LOGIN (LogiWkSt, WkStDesc, WkstUsua, SucuCod) VALUES ('CAJA-NUMER', 'CAJA', 12, 4)");
  plogin(666);
  auto rows = logins();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].user, 666);
  EXPECT_EQ(rows[0].branch, 4);
  EXPECT_EQ(rows[0].desc, fit_width("CAJA", 30));

  exec("DELETE FROM LOGIN");
  // Neither 0 nor -1 is a user to register, so with the table empty no row appears.
  for (int user : {0, -1}) {
    plogin(user);
    EXPECT_TRUE(logins().empty()) << user;
  }
  // A blank setting is no setting (blanks around a value are cut, from the
  // environment as from the file): the station is the host's name.
  station("          ");
  plogin(666);
  const auto host = logins();
  ASSERT_EQ(host.size(), 1u);
  EXPECT_EQ(qv_rtrim(host[0].station), qv_rtrim(qvwrkst(10)));
  EXPECT_NE(qv_rtrim(host[0].station), "");
}

using NumberReservation = SessionDb;

// A second call overwrites type, number and time together: FACTA01 with 100 becomes COLOR with 0,
// stamped 09:06:00.
TEST_P(NumberReservation, EachCallReplacesTheReservationAndStampsIt) {
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod, WkstDTip, WkstDNro) VALUES ('CAJA-NUMER', 1, 1, ' ', 0)");
  exec("INSERT INTO LOGIN (LogiWkSt, WkstUsua, SucuCod, WkstDTip, WkstDNro) VALUES ('OTRA', 2, 1, 'FACTA01', 9)");
  preservar("FACTA01", 100);
  clock_->set(DateTime(Date(2026, 3, 10), 9, 6, 0));
  preservar("COLOR", 0);
  auto rows = logins();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].type, "COLOR  ");
  EXPECT_EQ(rows[0].number, 0);
  EXPECT_EQ(rows[0].stamp, fit_width("10/03/2026 09:06:00", 30));
  // Another workstation's reservation is not touched.
  EXPECT_EQ(rows[1].type, "FACTA01");
  EXPECT_EQ(rows[1].number, 9);
}

// Without a LOGIN row preservar has nowhere to keep the number: it adds none, yet still commits
// once.
TEST_P(NumberReservation, NoRowNoWriteButACommit) {
  long before = commits();
  preservar("FACTA01", 5);
  EXPECT_EQ(commits(), before + 1);
  EXPECT_TRUE(logins().empty());
}

BREVANT_ALL_BACKENDS(WorkstationLogin);
BREVANT_ALL_BACKENDS(NumberReservation);

}  // namespace
}  // namespace brevant
