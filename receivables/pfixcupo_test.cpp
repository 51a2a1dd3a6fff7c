// Coupon settlement: which coupons a payment redeems, what a redemption
// records, and what is left alone.
#include "receivables/receivables.h"

#include "testing/receivables/test_fixture.h"
#include "runtime/data/qvlib.h"

using namespace brevant;
using namespace brevant::receivables_testing;

namespace {

// Runs pfixcupo on each backend against seeded CUPONES rows and compares what it leaves behind.
// The fixture's coupon() writes a row and coupons() reads the rows of one number back into this
// struct, whose defaulted equality compares whole lists at once. The cases cover the match on
// rounded value, the commit expected even when nothing matches, and a cancel between two files.
struct Coupon {
  std::string file;
  long status;
  long cashier;
  DateTime stamp;
  Date day;
  std::string type;
  long number;
  bool operator==(const Coupon&) const = default;
};

// Stamp and day are not printed, so a mismatch in those alone shows two identical texts.
std::ostream& operator<<(std::ostream& os, const Coupon& c) {
  return os << c.file << " status " << c.status << " cashier " << c.cashier << " " << c.type << "/" << c.number;
}

const DateTime k_stamp(Date(2024, 3, 5), 18, 40, 12);

class Coupons : public ReceivablesDb {
 protected:
  // Seeds cashier 3 and document OLD/9, which no pfixcupo call here passes, so a row still holding
  // them was not redeemed. The stamp and date columns are not named in the insert and are expected
  // back empty.
  void coupon(const char* file, const char* number, int status, const char* value) {
    exec(std::string("INSERT INTO CUPONES (FichaCod, CupNro, CupStat, CupkImp, CupkMon, CupCajero, CupkTip2, "
                     "CupkNro2) VALUES ('") + fit_width(file, 14) + "', '" + fit_width(number, 14) + "', " +
         std::to_string(status) + ", " + value + ", 1, 3, '" + fit_width("OLD", 7) + "', 9)");
  }
  // Rows come back in FichaCod order, which the expected lists and the got[0] and got[1] checks
  // rely on.
  std::vector<Coupon> coupons(const char* number) {
    static const StatementDef def = {
        "P99941",
        "SELECT FichaCod, CupStat, CupCajero, CupStamp2, CupkFch2, CupkTip2, CupkNro2 FROM CUPONES "
        "WHERE CupNro = ? ORDER BY FichaCod",
        {b_char(14), b_int(2), b_int(3), b_datetime(), b_date(), b_char(7), b_long(7)}, {b_char(14)}, 10};
    std::vector<Coupon> out;
    Statement s(def, "PTEST");
    s.set(1, number);
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next())
      out.push_back({s.s(1), s.i(2), s.i(3), s.dt(4), s.date(5), s.s(6), s.i(7)});
    s.closable();
    return out;
  }
};

TEST_P(Coupons, RedeemsPendingCouponsOfTheValuePaid) {
  const Coupon untouched_f1{fit_width("F1", 14), -1, 3, DateTime(), Date(), fit_width("OLD", 7), 9};
  const Coupon redeemed_f1{fit_width("F1", 14), 0, 12, k_stamp, Date(2024, 3, 5), fit_width("FC", 7), 77};
  const Coupon redeemed_f2{fit_width("F2", 14), 0, 12, k_stamp, Date(2024, 3, 5), fit_width("FC", 7), 77};
  const Coupon settled_f1{fit_width("F1", 14), 0, 3, DateTime(), Date(), fit_width("OLD", 7), 9};
  // Both amounts are rounded to whole units before comparing: a stored 150.50 counts as 151, so a
  // paid 150.49 (150) misses it and 150.50 matches.
  struct Case {
    const char* name;
    int status;
    const char* value;
    const char* paid;
    bool second_file;
    std::vector<Coupon> after;
  } cases[] = {
      {"149.60 rounds to 150", -1, "150.00", "149.60", false, {redeemed_f1}},
      {"149.40 rounds to 149", -1, "150.00", "149.40", false, {untouched_f1}},
      {"150.49 against 150.50: 150 against 151", -1, "150.50", "150.49", false, {untouched_f1}},
      {"halves round up: 150.50 against 150.50", -1, "150.50", "150.50", false, {redeemed_f1}},
      {"a negative amount never matches", -1, "150.00", "-150.00", false, {untouched_f1}},
      {"every file code of the number", -1, "150.00", "150", true, {redeemed_f1, redeemed_f2}},
      {"a redeemed coupon stays as it is", 0, "150.00", "150", false, {settled_f1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM CUPONES");
    coupon("F1", "C100", c.status, c.value);
    if (c.second_file) coupon("F2", "C100", c.status, c.value);
    coupon("F1", "C101", -1, c.value);  // another number
    // Read after the seeding, so that only commits made during the call count.
    const long commits = QV_DB_RoundTrips(hconn_default).commits;
    pfixcupo("C100", dec(c.paid), 12, k_stamp, "FC", 77);
    EXPECT_GT(QV_DB_RoundTrips(hconn_default).commits, commits);
    EXPECT_EQ(coupons("C100"), c.after);
    EXPECT_EQ(coupons("C101")[0].status, -1);
  }
}

TEST_P(Coupons, UnknownNumberStillCommitsTheCallersWork) {
  static const StatementDef def = {"P99942", "INSERT INTO SISIMP (Global, SisCod) VALUES (1, 'ABC')", {}, {}};
  Statement pending(def, "PTEST");
  // Executed but not committed here, so the commit expected below has to come from pfixcupo,
  // although no coupon matches.
  ASSERT_EQ(pending.execute(), 0);
  const long commits = QV_DB_RoundTrips(hconn_default).commits;
  pfixcupo("NOPE", dec("1"), 12, k_stamp, "FC", 77);
  EXPECT_GT(QV_DB_RoundTrips(hconn_default).commits, commits);
}

TEST_P(Coupons, CancelStopsBeforeTheNextFile) {
  coupon("F1", "C100", -1, "10");
  coupon("F2", "C100", -1, "10");
  // Queued before the call: F1 is redeemed, then Esc and its Yes end the run with F2 still
  // pending.
  op_->key(k_key_esc);
  op_->answer(Answer::Yes);
  pfixcupo("C100", dec("10"), 12, k_stamp, "FC", 77);
  auto got = coupons("C100");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].status, 0);
  EXPECT_EQ(got[1].status, -1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Coupons, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
