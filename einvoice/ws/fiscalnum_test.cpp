// Fiscal numbering on both backends, and two workstations drawing at once
// (two processes on PostgreSQL).
#include "einvoice/ws/fiscalnum.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "testing/session/session_fixture.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "testing/common/unique_name.h"

namespace brevant {
namespace {


// A row of VTIPSUC as a test case gives it. `used` goes into CAESUltNum, the number a search
// counts on from. With `cae` at 0, a range that runs out is reported with k_cae_missing instead of
// k_cae_exhausted.
struct Range {
  const char* from;
  const char* to;
  long first, last, used;
  const char* series;
  long cae = 90110000001;
};

// Today is 2026-03-10 and this workstation is "CAJA-NUMER".
class NumberingCase : public SessionDb {
 protected:
  void range(const char* type, int branch, const Range& r) {
    exec(std::string("INSERT INTO VTIPSUC (VDTiTip, SucuCod, CAESDFch, CAESHFch, CAESInicio, CAESFinal, CAESUltNum, "
                     "CAESSerie, CAESNro) VALUES ('") +
         fit_width(type, 5) + "', " + std::to_string(branch) + ", '" + r.from + "', '" + r.to + "', " + std::to_string(r.first) +
         ", " + std::to_string(r.last) + ", " + std::to_string(r.used) + ", '" + r.series + "', " +
         std::to_string(r.cae) + ")");
  }
  // Both ends are included, and `to` below `from` inserts nothing, which is how the defaults of
  // DrawCase (0 to -1) mean no used numbers.
  void documents(const std::string& type, long from, long to) {
    for (long n = from; n <= to; ++n)
      exec("INSERT INTO DOCUME (DocuTip, DocuNro) VALUES ('" + type + "', " + std::to_string(n) + ")");
  }
  void login(const char* station, int branch, const char* type = "", long number = 0) {
    // Texts stored padded to their widths, as the program writes them.
    exec("INSERT INTO LOGIN (LogiWkSt, SucuCod, WkstDTip, WkstDNro) VALUES ('" + fit_width(station, 10) + "', " +
         std::to_string(branch) + ", '" + fit_width(type, 7) + "', " + std::to_string(number) + ")");
  }
  // The number LOGIN holds for the station, or -1 when no row can be fetched, so a missing row is
  // told apart from a row holding 0.
  long reserved(const std::string& station);
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& b : op_->boxes()) out.push_back(b.text);
    return out;
  }
};

const StatementDef k_reservation = {"T99901", "SELECT WkstDNro, WkstDTip FROM LOGIN WHERE LogiWkSt = ?",
                                    {b_long(7), b_char(7)}, {b_char(10)}};

long NumberingCase::reserved(const std::string& station) {
  Statement s(k_reservation, "TEST");
  s.set(1, fit_width(station, 10));
  long n = s.fetch_first() == k_qv_ok ? s.i(1) : -1;
  s.closable();
  return n;
}

// One day long: it is found only if both the first and the last day of a range count as valid.
const Range k_today_only{"2026-03-10", "2026-03-10", 1, 100, 0, "A"};

// One draw against a freshly filled database. `expected` is 0 when the draw must fail, and then
// `message` is the text of the error box; a null `message` means that no box may appear.
struct DrawCase {
  const char* name;
  std::vector<Range> ranges;
  long used_from = 0, used_to = -1;  // DOCUME numbers of the full type "E101 A "
  long expected;
  const char* message = nullptr;
};

// Each case follows the search from its start. With 1500 as the last used number the next is 1501,
// and the search begins four lower at 1497: with 1497 to 1501 in DOCUME it ends at 1502, with only
// 1497 and 1498 there it ends at 1499. A next number of 5 or less, such as 4, starts the search at
// 1.
TEST_P(NumberingCase, SearchFromTheRangeValidToday) {
  const DrawCase cases[] = {
      {"first number of a fresh range", {{"2026-01-01", "2026-12-31", 1001, 2000, 0, "A"}}, 0, -1, 1001},
      {"four below the next one, past used numbers",
       {{"2026-01-01", "2026-12-31", 1001, 2000, 1500, "A"}}, 1497, 1501, 1502},
      {"a number left unused below the next one comes back",
       {{"2026-01-01", "2026-12-31", 1001, 2000, 1500, "A"}}, 1497, 1498, 1499},
      {"small numbers search from 1", {{"2026-01-01", "2026-12-31", 1, 100, 3, "A"}}, 0, -1, 1},
      {"valid from today and until today", {k_today_only}, 0, -1, 1},
      {"a used-up range gives way to the next one by first day",
       {{"2026-01-01", "2026-12-31", 1, 50, 50, "A"}, {"2026-02-01", "2026-12-31", 51, 100, 0, "A"}}, 0, -1, 51},
      {"ranges not valid today are not read",
       {{"2026-03-11", "2026-12-31", 1, 50, 0, "A"}, {"2025-01-01", "2026-03-09", 1, 50, 0, "A"}}, 0, -1, 0,
       k_cae_missing},
      {"every range used up: from 1, inside the last range read",
       {{"2026-01-01", "2026-12-31", 1, 10, 10, "A"}}, 1, 4, 5},
      {"every range used up, 1 outside it", {{"2026-01-01", "2026-12-31", 1001, 1010, 1010, "A"}}, 0, -1, 0,
       k_cae_missing},
      {"a chosen range runs out", {{"2026-01-01", "2026-12-31", 1, 10, 5, "A"}}, 2, 10, 0, k_cae_exhausted},
      {"a chosen range without authorisation number runs out",
       {{"2026-01-01", "2026-12-31", 1, 10, 5, "A", 0}}, 2, 10, 0, k_cae_missing},
      {"no range at all", {}, 0, -1, 0, k_cae_missing},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so ranges, documents and reservations left by the previous
    // case would change the next result.
    exec("DELETE FROM VTIPSUC");
    exec("DELETE FROM DOCUME");
    exec("DELETE FROM LOGIN");
    login("CAJA-NUMER", 1);
    for (const Range& r : c.ranges) range("E101", 1, r);
    documents("E101 A ", c.used_from, c.used_to);
    // Boxes pile up over the cases, so each case is judged by how many it adds.
    size_t before = op_->boxes().size();

    int branch = 1;
    std::string type = "E101";
    // A value no case expects, which shows that the 0 of a failed draw was really written.
    long number = -5;
    pgetdnum(branch, type, number);
    EXPECT_EQ(number, c.expected);
    // A failed draw must leave the reservation as login() made it, at 0.
    EXPECT_EQ(reserved("CAJA-NUMER"), c.expected);
    if (c.message) {
      // This must stop the test on failure, because back() on an empty list is undefined.
      ASSERT_EQ(op_->boxes().size(), before + 1);
      EXPECT_EQ(op_->boxes().back().text, c.message);
      EXPECT_EQ(type, "E101   ");
    } else {
      EXPECT_EQ(op_->boxes().size(), before) << (op_->boxes().empty() ? "" : op_->boxes().back().text);
      EXPECT_EQ(type, "E101 A ");
    }
  }
}

TEST_P(NumberingCase, ReservationsOfOtherWorkstationsArePassedOver) {
  range("FC001", 1, {"2026-01-01", "2026-12-31", 1, 100, 9, "B"});  // the search starts at 6
  login("CAJA-NUMER", 1, "FC001B ", 6);  // our own reservation is no obstacle
  int branch = 1;
  // Only the first five characters choose the range; the last two are replaced by the series
  // found, here "B ".
  std::string type = "FC001xx";
  long number = 0;
  pgetdnum(branch, type, number);
  EXPECT_EQ(number, 6);
  EXPECT_EQ(type, "FC001B ");

  // Two others hold 6, a third holds 8 and 9 is used.
  login("OTRA1", 1, "FC001B ", 6);
  login("OTRA2", 1, "FC001B ", 6);
  login("OTRA3", 1, "FC001B ", 8);
  documents("FC001B ", 9, 9);
  // The search moves on by one for each row of another station. The two rows on 6 take it to 8,
  // the row on 8 takes it to 9, and the document on 9 takes it to 10.
  pgetdnum(branch, type, number);
  EXPECT_EQ(number, 10);
  EXPECT_EQ(reserved("CAJA-NUMER"), 10);
}

TEST_P(NumberingCase, BranchZeroAndHundredAndABlankType) {
  range("E101", 99, {"2026-01-01", "2026-12-31", 1, 100, 0, "C"});
  range("E101", 4, {"2026-01-01", "2026-12-31", 500, 600, 0, "D"});
  login("CAJA-NUMER", 4);
  // Pairs of the branch given and the branch that must come back. The ranges exist only at 99 and
  // 4, so 100 finds one only once it is turned into 99, and 0 only once it becomes this station's
  // branch.
  const std::pair<int, int> branches[] = {{100, 99}, {0, 4}, {99, 99}};
  for (auto [given, used] : branches) {
    int branch = given;
    std::string type = "E101";
    long number = 0;
    pgetdnum(branch, type, number);
    EXPECT_EQ(branch, used) << given;
    EXPECT_GT(number, 0) << given;
  }
  // A blank type returns before the branch is looked up or the number cleared, so 0 and 77 must
  // survive.
  int branch = 0;
  std::string type = "  ";
  long number = 77;
  pgetdnum(branch, type, number);
  EXPECT_EQ(number, 77);
  EXPECT_EQ(branch, 0);
  EXPECT_EQ(type, "       ");
  EXPECT_TRUE(boxes().empty());
}

TEST_P(NumberingCase, RangesAreFreeAgainAfterADraw) {
  if (GetParam() != testing::Backend::PostgreSQL) GTEST_SKIP() << "row locks are the server's";
  range("E101", 1, {"2026-01-01", "2026-12-31", 1, 3, 0, "A"});
  login("CAJA-NUMER", 1);
  documents("E101 A ", 2, 3);
  testing::RawConnection other(db_->connect_string(), db_->session_setup(), false);
  // NOWAIT makes the probe fail at once if a draw still holds the rows, where a plain FOR UPDATE
  // would hang the test.
  const std::string lock = "SELECT CAESUltNum FROM VTIPSUC FOR UPDATE NOWAIT";
  // The two passes free the locks in different ways: the first by the commit of the reservation,
  // the second by the commit made before the error box.
  for (long expected : {1L, 0L}) {  // a number, then the range runs out
    if (expected == 0) documents("E101 A ", 1, 1);
    int branch = 1;
    std::string type = "E101";
    long number = -1;
    pgetdnum(branch, type, number);
    EXPECT_EQ(number, expected);
    EXPECT_TRUE(other.exec(lock)) << other.last_error();
    // Ends the locks the probe itself has just taken; the next draw would otherwise wait for them.
    other.commit();
  }
  ASSERT_EQ(op_->boxes().size(), 1u);
  EXPECT_EQ(op_->boxes()[0].text, k_cae_exhausted);
}

TEST_P(NumberingCase, ConfirmedNumberMovesOnByAtMostTen) {
  exec("INSERT INTO VTSUC (VDTiTip, SucuCod, VDTiLast) VALUES ('E101 ', 1, 100)");
  // Pairs of the number confirmed and the value stored afterwards. Each step starts from the
  // result of the one before, so the order matters: from 100, 111 is 11 above and refused, 110 is
  // exactly 10 above and taken, and then 111 is only one above.
  const std::pair<long, long> steps[] = {{111, 100}, {100, 100}, {99, 100}, {110, 110}, {111, 111}, {125, 111}};
  const StatementDef last = {"T99902", "SELECT VDTiLast FROM VTSUC WHERE VDTiTip = 'E101 ' AND SucuCod = 1",
                             {b_long(7)}, {}};
  for (auto [number, stored] : steps) {
    long commits_before = commits();
    pconfdnum(1, "E101 A ", number);
    EXPECT_GT(commits(), commits_before);
    Statement s(last, "TEST");
    ASSERT_EQ(s.fetch_first(), k_qv_ok);
    EXPECT_EQ(s.i(1), stored) << number;
    s.closable();
  }
  long commits_before = commits();
  pconfdnum(2, "E101", 5);  // no row: nothing written, still a commit
  EXPECT_GT(commits(), commits_before);
}

BREVANT_ALL_BACKENDS(NumberingCase);

// Two workstations drawing at once, as two processes of this test program.
// The worker runs only when the race test starts it.
const char* k_worker_env = "BREVANT_WS_RACE_OUT";
// Used by the worker for its loop and by the race to check that each worker wrote this many lines.
constexpr int k_draws = 40;

const StatementDef k_use_number = {"T99903", "INSERT INTO DOCUME (DocuTip, DocuNro) VALUES (?, ?)", {},
                                   {b_char(7), b_long(7)}};

// One workstation of the race below, run in a process of its own. Disabled
// so that a run of the suite leaves it alone; the race starts it by name.
TEST(NumberingRace, DISABLED_Worker) {
  const char* out_file = std::getenv(k_worker_env);
  if (!out_file) GTEST_SKIP() << "started by NumberingRace.TwoWorkstationsGetDifferentNumbers";
  // A fatal error ends the process with status 3, which the race sees as a failed worker.
  set_fatal_handler([](const std::string& m) {
    fprintf(stderr, "fatal: %s\n", m.c_str());
    _exit(3);
  });
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  qvreadevents = false;
  qvconnected = false;
  qv_csc01();
  if (const char* setup = std::getenv("BREVANT_WS_RACE_SETUP"); setup && *setup) {
    qv_data_call([&] { return QV_DB_ExecDirect(hconn_default, setup); });
    qv_commit();
  }

  std::string go = std::string(out_file) + ".go";
  // Waits up to 30 seconds (3000 times 10 ms) for the start file, then goes on without it.
  for (int i = 0; i < 3000 && access(go.c_str(), F_OK) != 0; ++i) usleep(10000);
  std::ofstream out(out_file);
  for (int i = 0; i < k_draws; ++i) {
    int branch = 1;
    std::string type = "E101";
    long number = 0;
    pgetdnum(branch, type, number);
    // A failed draw is written too, as 0, so the line count still holds and the race reports the 0
    // itself.
    out << number << "\n";
    // Without the document the next draw could return the same number, since a station's own
    // reservation does not stop it. `type` is by now the full type that the draw filled in.
    if (number > 0) {  // the document is written under its number
      Statement use(k_use_number, "TEST");
      use.set(1, type).set(2, number);
      use.execute();
      qv_commit();
    }
  }
  out.close();
  qv_csend();
}

TEST(NumberingRace, TwoWorkstationsGetDifferentNumbers) {
  testing::TestDatabase db(testing::Backend::PostgreSQL, testing::Tables::All);
  if (!db.available()) GTEST_SKIP() << "PostgreSQL not available";
  db.exec("INSERT INTO VTIPSUC (VDTiTip, SucuCod, CAESDFch, CAESHFch, CAESInicio, CAESFinal, CAESUltNum, CAESSerie, "
          "CAESNro) VALUES ('E101', 1, '2000-01-01', '2099-12-31', 1, 9999, 0, 'A', 90110000001)");
  db.exec("INSERT INTO LOGIN (LogiWkSt, SucuCod) VALUES ('CAJA1', 1)");
  db.exec("INSERT INTO LOGIN (LogiWkSt, SucuCod) VALUES ('CAJA2', 1)");

  char self[PATH_MAX];
  ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(len, 0);
  // readlink does not end the text with a zero, which is why one byte of the buffer was kept free.
  self[len] = '\0';
  std::string base = std::filesystem::temp_directory_path() / ("brevant-race-" + brevant::testing::unique_suffix());
  std::vector<pid_t> workers;
  for (const char* station : {"CAJA1", "CAJA2"}) {
    std::string out = base + "-" + station;
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setenv(k_worker_env, out.c_str(), 1);
      setenv("BREVANT_WS_RACE_SETUP", db.session_setup().c_str(), 1);
      setenv("BREVANT_CONNECT", db.connect_string().c_str(), 1);
      setenv("BREVANT_WORKSTATION", station, 1);
      // Starts the program afresh, so the worker opens its own session from the environment set
      // above instead of going on with a copy of the parent's state.
      execl(self, self, "--gtest_also_run_disabled_tests", "--gtest_filter=NumberingRace.DISABLED_Worker",
            static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit leaves without running the parent's exit handlers in
      // the child, and 127 fails the status check below.
      _exit(127);
    }
    workers.push_back(pid);
  }
  // Both connect, then start together.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A worker that is slow to connect finds its file already there, so the pause above only helps
  // both to start together.
  for (const char* station : {"CAJA1", "CAJA2"}) std::ofstream(base + "-" + station + ".go") << "go";

  // One limit for both workers together, not 120 seconds for each.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (pid_t pid : workers) {
    int status = -1;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        // Collects the killed worker, so that no zombie stays behind and `status` holds its real
        // end.
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "worker " << pid << " did not finish in time";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker status " << status;
  }

  // A multiset keeps repeated numbers and the set below drops them, so the sizes differ as soon as
  // one number was drawn twice: 80 draws with one repeat give 79 distinct.
  std::multiset<long> drawn;
  for (const char* station : {"CAJA1", "CAJA2"}) {
    std::ifstream in(base + "-" + station);
    long n;
    int count = 0;
    while (in >> n) {
      EXPECT_GT(n, 0);
      drawn.insert(n);
      ++count;
    }
    EXPECT_EQ(count, k_draws) << station;
    std::filesystem::remove(base + "-" + station);
    std::filesystem::remove(base + "-" + station + ".go");
  }
  std::set<long> distinct(drawn.begin(), drawn.end());
  EXPECT_EQ(distinct.size(), drawn.size()) << "a number was handed to both workstations";
}

}  // namespace
}  // namespace brevant
