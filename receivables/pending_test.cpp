// Pending amounts and status of documents, the credit left on a credit
// document, what a document paid, and the debit test of a type.
#include "receivables/receivables.h"

#include "testing/receivables/test_fixture.h"
#include "runtime/data/qvlib.h"

using namespace brevant;
using namespace brevant::receivables_testing;

namespace {

// Doubles as the clock's date and the document date in the table test, where due dates keep 10
// March and only the year varies; 2056 is thus exactly thirty years ahead and 2057 is past that.
const Date k_today(2026, 3, 10);

// Runs each test against a database with the clock held at 09:00 on k_today, so results that
// depend on the current date don't change with the day the tests are run. SetUp swaps the clock in
// and TearDown puts the earlier one back.
class Pending : public ReceivablesDb {
 protected:
  void SetUp() override {
    ReceivablesDb::SetUp();
    // A skip raised in the base SetUp ends only that function, so without this return the clock
    // would be swapped and the insert attempted for a skipped test.
    if (IsSkipped()) return;
    previous_clock_ = set_clock(std::make_shared<ManualClock>(DateTime(k_today, 9, 0, 0)));
    // Currency 3 rounds in steps of 0.5: the case with 1000 owed and 989.74 paid leaves 10.26,
    // which becomes 10.50.
    exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Redondeo_m) VALUES (3, 'HALVES', 0.5)");
  }
  void TearDown() override {
    // Null when SetUp returned early on a skip, as TearDown still runs then and has no clock to
    // restore.
    if (previous_clock_) set_clock(previous_clock_);
    ReceivablesDb::TearDown();
  }
  // Reads the stored row with its own statement, so the tests compare what pajust2 wrote to
  // DOCUME. The values are copied out before the statement is released.
  std::pair<long, Decimal> status_of(const std::string& type, long number) {
    static const StatementDef def = {"P99911", "SELECT DocuStatus, DocuPend FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
                                     {b_int(2), b_dec(12, 2)}, {b_char(7), b_long(7)}};
    Statement s(def, "PTEST");
    s.set(1, type).set(2, number);
    EXPECT_EQ(s.fetch_first(), 0);
    std::pair<long, Decimal> out{s.i(1), s.d(2)};
    s.closable();
    return out;
  }
  std::shared_ptr<Clock> previous_clock_;
};

// Each case stores one document numbered 1 plus its rows, runs pajust2 and checks both columns.
// For invoices the rows decide: 600 + 400 owed less 999.60 paid gives 0.40 and status 2, while
// 0.50 left keeps status 0. For credits the payments made come off the total: 500 - 200 leaves
// 300.
TEST_P(Pending, RecomputesStatusAndPendingByClass) {
  struct Row {
    const char* type;
    long number;
    int due_year;
    const char* owed;
    const char* paid;
    // Picks the side of the row the tested document stands on: true puts it in the associated
    // columns as payer, false puts a numbered NC there instead.
    bool paid_by;  // the document created the row (a payment it made)
  };
  struct Case {
    const char* name;
    const char* type;
    int status;
    // Set apart from the expected value in many cases, so that a recomputed pending can be told
    // from one left as stored, as with the ticket's 0.30.
    const char* stored_pending;
    const char* total;
    long currency;
    std::vector<Row> rows;
    long status_after;
    const char* pending_after;
  } cases[] = {
      {"payments leave 0.40: settled, the 0.40 kept", "FC", 0, "1000", "1000", 1,
       {{"FC", 1, 2026, "600", "0", false}, {"FC", 1, 2026, "400", "0", false}, {"FC", 1, 2026, "0", "999.60", false}},
       2, "0.40"},
      {"0.5 left stays open", "FC", 0, "1000", "1000", 1, {{"FC", 1, 2026, "100", "99.50", false}}, 0, "0.50"},
      {"no rows owes nothing", "FC", 0, "1000", "1000", 1, {}, 2, "0"},
      {"overpaid is 0", "FC", 0, "100", "100", 1, {{"FC", 1, 2026, "100", "150", false}}, 2, "0"},
      {"rounded to the currency's step", "DC", 0, "1000", "1000", 3,
       {{"DC", 1, 2026, "1000", "989.74", false}}, 0, "10.50"},
      {"other documents' rows do not count", "FC", 0, "1000", "1000", 1,
       {{"FC", 2, 2026, "500", "0", false}, {"FC", 1, 2026, "300", "0", false}}, 0, "300"},
      {"a type beginning DE sums its rows", "DEBI", 0, "70", "70", 1, {{"DEBI", 1, 2026, "80", "0", false}}, 0, "80"},
      {"a settled document is left alone", "FC", 2, "100", "1000", 1, {{"FC", 1, 2026, "500", "0", false}}, 2, "100"},
      {"a document not yet confirmed is left alone", "FC", -1, "100", "1000", 1, {}, -1, "100"},
      {"a credit note's unused credit", "NC", 0, "500", "500", 1, {{"FC", 9, 2026, "0", "200", true}}, 0, "300"},
      {"a payment due beyond thirty years is not counted", "NC", 0, "500", "500", 1,
       {{"FC", 9, 2056, "0", "50", true}, {"FC", 8, 2057, "0", "100", true}}, 0, "450"},
      {"a fully used credit settles", "PAGO", 0, "500", "500", 1, {{"FC", 9, 2026, "0", "499.60", true}}, 2, "0.40"},
      {"a ticket keeps its stored pending, only its status follows", "TI", 0, "0.30", "100", 1,
       {{"TI", 1, 2026, "100", "0", false}}, 2, "0.30"},
      {"a ticket with more pending stays open", "TI", 0, "12", "100", 1, {}, 0, "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case reuses number 1, so rows left from the case before would enter its sums.
    exec("DELETE FROM VENCIM");
    exec("DELETE FROM DOCUME");
    document(c.type, 1, c.total, c.stored_pending, c.status, k_today, c.currency);
    int n = 0;
    for (const Row& r : c.rows) {
      // Numbers the associated NC so that rows alike in type, number, due date and kind, such as
      // the three of the first case, still differ in the columns that identify a payment row.
      ++n;
      Date due(r.due_year, 3, 10);
      if (r.paid_by)
        vencim(r.type, r.number, due, c.type, 1, "1 A", r.owed, r.paid, 1);
      else
        vencim(r.type, r.number, due, "NC", n, "1 A", r.owed, r.paid, 1);
    }
    // Taken after the case's own inserts, so the rise checked below comes from pajust2. It is
    // expected even for documents that are left alone.
    const long commits = QV_DB_RoundTrips(hconn_default).commits;
    pajust2(c.type, 1);
    EXPECT_GT(QV_DB_RoundTrips(hconn_default).commits, commits);
    auto [status, pending] = status_of(c.type, 1);
    EXPECT_EQ(status, c.status_after);
    EXPECT_EQ(pending, dec(c.pending_after));
  }
}

TEST_P(Pending, MissingDocumentWritesNothingButCommits) {
  const long commits = QV_DB_RoundTrips(hconn_default).commits;
  pajust2("FC", 404);
  EXPECT_GT(QV_DB_RoundTrips(hconn_default).commits, commits);
}

TEST_P(Pending, CreditLeftAndAmountPaid) {
  document("NC", 1, "500", "500");
  vencim("FC", 7, Date(2026, 3, 10), "NC", 1, "1 A", "0", "120", 1);
  vencim("FC", 7, Date(2026, 4, 10), "NC", 1, "1 A", "0", "80.25", 1);
  vencim("FC", 8, Date(2026, 5, 10), "NC", 1, "1 A", "0", "30", 1);
  vencim("NC", 1, Date(2026, 3, 10), "FC", 7, "1 A", "0", "999", 1);  // paid on the credit note, not by it

  // The amount goes in and out: for a stored document the 7 passed is replaced by 500 before
  // payments due up to and including the date come off, so 9 April gives 500 - 120 = 380 and 10
  // April a further 80.25 less.
  struct Case {
    std::string type;
    long number;
    Date date;
    const char* amount_in;
    const char* expected;
  } cases[] = {
      {"NC", 1, Date(2026, 4, 9), "0", "380"},
      {"NC", 1, Date(2026, 4, 10), "0", "299.75"},
      {"NC", 1, Date(2099, 1, 1), "7", "269.75"},
      {"NC", 1, Date(2026, 3, 9), "0", "500"},
      // a document not in DOCUME keeps the amount passed, less what it paid
      {"NC", 2, Date(2099, 1, 1), "100", "100"},
  };
  for (const auto& c : cases) {
    Decimal amount = dec(c.amount_in);
    pgetcred(c.type, c.number, c.date, amount);
    EXPECT_EQ(amount, dec(c.expected)) << c.number << " " << c.date.month << "/" << c.date.day;
  }
  // NC 2 now has a payment but still no DOCUME row: 100 - 150 gives -50, so the result is not held
  // at zero.
  vencim("FC", 7, Date(2026, 3, 10), "NC", 2, "1 A", "0", "150", 1);
  Decimal left = dec("100");
  pgetcred("NC", 2, Date(2026, 3, 10), left);
  EXPECT_EQ(left, dec("-50"));

  // pgetpagad adds to the amount passed and takes no date: 10 + 120 + 80.25 + 30 = 240.25.
  Decimal paid = dec("10");
  pgetpagad("NC", 1, paid);
  EXPECT_EQ(paid, dec("240.25"));
  Decimal none = dec("10");
  pgetpagad("NC", 404, none);
  EXPECT_EQ(none, dec("10"));
}

// DE alone is not enough, the prefix must be DEVO; DEBI therefore gives 0 here although pajust2
// sums its rows as it does an invoice's.
TEST(DebitDocument, ByTheTypesFirstLetters) {
  struct Case {
    const char* type;
    int flag;
  } cases[] = {{"DEVO", 1}, {"DEVOLUC", 1}, {"FC", 1}, {"FCA", 1}, {"DC", 1}, {"DCX", 1},
               {"TICK", 0}, {"NC", 0},      {"NCA", 0}, {"DE", 0},  {"DEBI", 0}, {"", 0}};
  for (const auto& c : cases) {
    // Neither valid result, so a flag that pesdeb left unwritten would fail in every case.
    int flag = 7;
    pesdeb(c.type, flag);
    EXPECT_EQ(flag, c.flag) << c.type;
  }
}

// Repeats the Pending tests once per backend, with the backend's name in the test name;
// DebitDocument needs no database and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, Pending, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
