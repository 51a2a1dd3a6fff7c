// The rows of refunds and collections, the application of a payment to
// instalments, the pending reduction and the settlement of collection
// documents, on small fixtures worked out by hand, on both servers.
#include <algorithm>
#include <cstdlib>

#include "receivables/receivables.h"
#include "testing/receivables/test_fixture.h"

using namespace brevant;
using namespace brevant::receivables_testing;

namespace {

// The day the manual clock is set to. The SQL texts in this file write the same day as the literal
// '2026-03-10', so a change here must be made there too.
const Date k_today(2026, 3, 10);
const Date k_next(2026, 4, 10);

// One call of the capital posting as the fixture recorded it. The amount keeps its sign: a payment
// of 250 is recorded as 250, a refund of 500 as -500.
struct Capital {
  std::string folder_type;
  long folder;
  Decimal amount;
  Date date;
  std::string doc_type;
  long doc_number;
  bool operator==(const Capital&) const = default;
};

// The clock, the window rules and the services are global to the program, so SetUp puts its own in
// force and TearDown takes them out again. The collaborators are replaced by recorders, and a test
// compares what they collected with the rows left in the database.
class Settlement : public ReceivablesDb {
 protected:
  void SetUp() override {
    ReceivablesDb::SetUp();
    // A skip in the base class only leaves the base's own SetUp. Without this check the rest would
    // run on and use a database that the base decided not to offer.
    if (IsSkipped()) return;
    // The fixed clock makes dates taken from "now" predictable; the capital posting of an invoice,
    // for one, is expected on this day and not on the invoice's issue date.
    previous_clock_ = set_clock(std::make_shared<ManualClock>(DateTime(k_today, 9, 0, 0)));
    // With both functions empty the whole document counts in the credit window, so the balance
    // tests need no card calendar or closing rules.
    previous_parts_ = set_credit_window_parts({});
    // A currency with a rounding step of 0.5, needed by the pending reduction: there 0.20 rounds
    // to 0 and 10.30 to 10.50.
    exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Redondeo_m) VALUES (3, 'HALVES', 0.5)");
    // The members not set below keep their defaults, so pputzero and pdcflag are in force here.
    // The sale entry stays empty, and a test that confirms a document through the settlement has
    // to set it.
    ReceivablesServices services;
    services.audit = [this](int user, const std::string& text) { audits.push_back(std::to_string(user) + "|" + text); };
    services.capital_instalment = [this](const std::string& type, long folder, const Decimal& amount, const Date& date,
                                         const std::string& doc_type, long doc_number) {
      capitals.push_back({type, folder, amount, date, doc_type, doc_number});
    };
    set_receivables_services(services);
  }
  void TearDown() override {
    // The recorders hold a pointer to this fixture. The defaults must replace them before the
    // object is destroyed, or a later call would reach freed memory.
    set_receivables_services({});
    set_credit_window_parts(previous_parts_);
    // Tests set these switches in the process environment. Clearing them here also covers a test
    // that stopped at a failed ASSERT, so the next test starts without them.
    unsetenv("BREVANT_SWITCH_BRULO");
    unsetenv("BREVANT_SWITCH_TINEX");
    // TearDown runs after a skipped SetUp too, and then no clock was saved.
    if (previous_clock_) set_clock(previous_clock_);
    ReceivablesDb::TearDown();
  }
  // Status and pending amount in one pair, so that a single comparison checks both. A document
  // that is missing fails the test at the fetch.
  std::pair<long, Decimal> status_of(const std::string& type, long number) {
    static const StatementDef def = {"P99941",
                                     "SELECT DocuStatus, DocuPend FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
                                     {b_int(2), b_dec(12, 2)},
                                     {b_char(7), b_long(7)}};
    Statement s(def, "PTEST");
    s.set(1, type).set(2, number);
    EXPECT_EQ(s.fetch_first(), 0);
    std::pair<long, Decimal> out{s.i(1), s.d(2)};
    s.closable();
    return out;
  }
  // The rows paid by `assoc` (payment rows), in key order.
  std::vector<VencRow> paid_by(const std::string& assoc, long number) {
    // The stored type is filled with blanks to 7 characters, hence the pad. A VencRow reads:
    // document and number, due date, associated document and number, class, amount owed, amount
    // paid, profile.
    std::vector<VencRow> out;
    for (const VencRow& r : rows())
      if (r.assoc_type == pad(assoc, 7) && r.assoc_number == number) out.push_back(r);
    return out;
  }
  void folder(const std::string& type, long number, const char* folder_type, long folder) {
    // The document must have been inserted before; an UPDATE that finds no row changes nothing and
    // reports nothing.
    exec("UPDATE DOCUME SET CarpTipo = '" + std::string(folder_type) + "', CarpNro = " + std::to_string(folder) +
         " WHERE DocuTip = '" + pad(type, 7) + "' AND DocuNro = " + std::to_string(number));
  }
  // The framework builds a new fixture for each test, so both lists start empty. Within one test
  // they grow from case to case unless the test clears them.
  std::vector<std::string> audits;
  std::vector<Capital> capitals;
  std::shared_ptr<Clock> previous_clock_;
  CreditWindowParts previous_parts_;
};

// --- pending reduction ----------------------------------------------------

TEST_P(Settlement, PendingReductionByTheAmountSettled) {
  // The amounts are text so that they enter the decimals exactly. In currency 3, 100 less 99.80
  // leaves 0.20, which rounds to 0 and settles; 10.30 less 0 becomes 10.50, and that document goes
  // from status 2 back to 0.
  struct Case {
    const char* name;
    const char* pending;
    long currency;
    int status;
    const char* amount;
    const char* pending_after;
    long status_after;
  } cases[] = {
      {"the whole pending settles", "100", 1, 0, "100", "0", 2},
      {"more than pending settles, nothing more", "100", 1, 0, "150", "0", 2},
      {"part stays open", "100", 1, 0, "30.25", "69.75", 0},
      {"a remainder the step rounds away settles", "100", 3, 0, "99.80", "0", 2},
      {"a document without currency keeps the cents", "100", 0, 0, "10", "90", 0},
      {"a negative amount raises it", "100", 1, 0, "-20", "120", 0},
      {"a settled document with 0 is rounded again", "10.30", 3, 2, "0", "10.50", 0},
  };
  long number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has a document of its own, so what one case stores cannot change the result of the
    // next.
    ++number;
    document("FC", number, c.pending, c.pending, c.status, k_today, c.currency);
    pdaemon4("FC", number, dec(c.amount));
    EXPECT_EQ(status_of("FC", number), std::make_pair(c.status_after, dec(c.pending_after)));
  }
  // The documents above had status 0 or 2. The audit record belongs to a document that was still
  // at -1, as the next test shows.
  EXPECT_TRUE(audits.empty());
  pdaemon4("FC", 99, dec("10"));  // no document: nothing
}

TEST_P(Settlement, ConfirmedAndCancelledInOneStepLeavesAnAudit) {
  document("FC", 7, "100", "100", -1);
  // The comment text is part of the audit record expected below, filled up to 60 characters.
  exec("UPDATE DOCUME SET DocuComent = 'venta mostrador' WHERE DocuNro = 7");
  pdaemon4("FC     ", 7, dec("40"));
  EXPECT_EQ(status_of("FC", 7), std::make_pair(0L, dec("60")));
  ASSERT_EQ(audits.size(), 1u);
  // The record has fixed widths, so the blanks count in this comparison: the number is
  // right-aligned and the comment is padded.
  EXPECT_EQ(audits[0], "666|Confirma y Cancela FC           7" + pad("venta mostrador", 60));
}

// --- payment and refund rows ----------------------------------------------

TEST_P(Settlement, OwnRowsOfRefundsAndOtherDocuments) {
  // Each call is made twice to show that a repeated key adds to the row already there: -100 twice
  // gives -200, and 70 twice gives 140.
  Decimal amount = dec("-100");
  pvencim("DEVO", 5, "DEVO", 5, k_today, amount, 4, "   ", Date());
  pvencim("DEVO", 5, "DEVO", 5, k_today, amount, 4, "   ", Date());
  Decimal invoice = dec("70");
  pvencim("FC", 10, "FC", 11, k_today, invoice, 4, "1 A", Date());
  pvencim("FC", 10, "FC", 11, k_today, invoice, 4, "1 A", Date());
  Decimal none = dec("70");
  pvencim("FC", 10, "FC", 0, k_today, none, 4, "1 A", Date());  // number 0: nothing
  // The refund's own row carries its amount, with the sign, in the paid column, while the
  // invoice's goes to the owed column.
  const std::vector<VencRow> expected = {
      {pad("DEVO", 7), 5, k_today, pad("DEVO", 7), 5, "   ", dec("0"), dec("-200"), 4},
      {pad("FC", 7), 10, k_today, pad("FC", 7), 11, "1 A", dec("140"), dec("0"), 4},
  };
  EXPECT_EQ(rows(), expected);
  // An own row is not capped, so the amount comes back as it was passed. A payment on a debit
  // document can change it.
  EXPECT_EQ(amount, dec("-100"));
  EXPECT_TRUE(capitals.empty());
}

TEST_P(Settlement, PaymentOnADebitDocumentIsCappedAtWhatItOwes) {
  // What can be recorded is the amount owed less the amount paid, and never less than nothing:
  // 1000 - 900 lets 100 of the 250 through, and 1000 - 1100 lets nothing through. Without a DOCUME
  // row there is no cap, so 50 is recorded although the instalment is already paid.
  struct Case {
    const char* name;
    const char* owed;
    const char* paid;
    bool exists;
    const char* amount;
    const char* recorded;  // "" when no row is written
  } cases[] = {
      {"owes 100 of 1000, 250 asked", "1000", "900", true, "250", "100"},
      {"owes more than asked", "1000", "100", true, "250", "250"},
      {"paid in full", "1000", "1000", true, "50", ""},
      {"overpaid", "1000", "1100", true, "50", ""},
      {"not in DOCUME: the whole amount", "1000", "1000", false, "50", "50"},
      {"nothing asked", "1000", "0", true, "0", ""},
  };
  long number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    // The stored pending amount is 0, yet the first case records 100. The cap therefore comes from
    // the instalment rows and not from DocuPend.
    if (c.exists) document("FC", number, c.owed, "0");
    vencim("FC", number, k_today, "FC", number, "1 A", c.owed, "0", 1);
    // The earlier payment is booked under a number above 900, so that the lookup of PAGO 1 below
    // finds only the row written by the call under test.
    vencim("FC", number, k_today, "PAGO", 900 + number, "1 A", "0", c.paid, 1);
    Decimal amount = dec(c.amount);
    pvencim("FC", number, "PAGO", 1, k_today, amount, 1, "1 A", Date());
    auto got = paid_by("PAGO", 1);
    if (*c.recorded == 0) {
      EXPECT_TRUE(got.empty());
      // When nothing can be recorded the caller learns it from the amount, which comes back as 0.
      EXPECT_EQ(amount, Decimal());
    } else {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0],
                (VencRow{pad("FC", 7), number, k_today, pad("PAGO", 7), 1, "1 A", dec("0"), dec(c.recorded), 1}));
      EXPECT_EQ(amount, dec(c.recorded));
      // All cases pay with the same PAGO 1. Its row has to go, or the next case that records
      // something would find two rows.
      exec("DELETE FROM VENCIM WHERE DocuAsoTip = 'PAGO   ' AND DocuAsoNro = 1");
    }
  }
}

TEST_P(Settlement, PaymentDateAndRepeatedPayments) {
  // Emitted after the instalment's date: moved to the emission date unless
  // the installation keeps the instalment's date.
  document("FC", 1, "1000", "1000", 0, k_next);
  vencim("FC", 1, k_next, "FC", 1, "1 A", "1000", "0", 1);
  Decimal amount = dec("10");
  pvencim("FC", 1, "PAGO", 1, k_today, amount, 1, "1 A", Date());
  // From here on the row keeps the date passed, 10 March, although the document is issued on 10
  // April. The payment before this line was moved to 10 April.
  setenv("BREVANT_SWITCH_BRULO", "1", 1);
  pvencim("FC", 1, "PAGO", 2, k_today, amount, 1, "1 A", Date());
  // The same payment on the same instalment again makes no second row: 10 + 10 stands as 20 on the
  // first.
  pvencim("FC", 1, "PAGO", 2, k_today, amount, 1, "1 A", Date());
  EXPECT_EQ(paid_by("PAGO", 1),
            (std::vector<VencRow>{{pad("FC", 7), 1, k_next, pad("PAGO", 7), 1, "1 A", dec("0"), dec("10"), 1}}));
  EXPECT_EQ(paid_by("PAGO", 2),
            (std::vector<VencRow>{{pad("FC", 7), 1, k_today, pad("PAGO", 7), 2, "1 A", dec("0"), dec("20"), 1}}));
  // A credit note paid by an invoice: the row is the invoice's, whatever the
  // amount.
  Decimal negative = dec("-5");
  pvencim("NC", 3, "FC", 4, k_today, negative, 2, "1 A", Date());
  // The roles are turned round: the affected document NC 3 becomes the associated document, and
  // the row stands under FC 4.
  EXPECT_EQ(paid_by("NC", 3),
            (std::vector<VencRow>{{pad("FC", 7), 4, k_today, pad("NC", 7), 3, "1 A", dec("0"), dec("-5"), 2}}));
  EXPECT_EQ(negative, dec("-5"));
}

TEST_P(Settlement, WithholdingCreditOfTheInstalmentPaid) {
  document("FC", 1, "1000", "1000", 0, k_today);
  vencim("FC", 1, k_today, "FC", 1, "3 A", "1000", "0", 1);
  // The two rates differ widely, so a credit worked out with the wrong row's rate would show at
  // once in the expected figures.
  exec("INSERT INTO RETENC (ReteFEmi, HabiCod, ReteCoti) VALUES ('2026-01-01', 1, 40.5)");
  exec("INSERT INTO RETENC (ReteFEmi, HabiCod, ReteCoti) VALUES ('2026-01-02', 2, 2)");
  // The first covering row withholds nothing, so the second is credited.
  exec("INSERT INTO RETDOC VALUES ('2026-01-01', 1, 7, 'FC     ', 1, 0, 0, '   ')");
  exec("INSERT INTO RETDOC VALUES ('2026-01-02', 2, 7, 'FC     ', 1, 50, 3, '   ')");
  exec("INSERT INTO RETVEN VALUES ('2026-01-01', 1, 7, 'FC     ', 1, '2026-03-10', 'FC     ', 1, '3 A', 2)");
  exec("INSERT INTO RETVEN VALUES ('2026-01-02', 2, 7, 'FC     ', 1, '2026-03-10', 'FC     ', 1, '3 A', 2)");
  static const StatementDef def = {
      "P99942", "SELECT RetDOrig, RetDPrior FROM RETDOC ORDER BY ReteFEmi", {b_dec(12, 2), b_char(3)}, {}, 10};
  // Gives one "RetDOrig/RetDPrior" text for each RETDOC row. The order by ReteFEmi keeps the row
  // of 1 January first, so the expected lists can go by position.
  auto credited = [&]() {
    std::vector<std::string> out;
    Statement s(def, "PTEST");
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) out.push_back(s.d(1).to_string(2) + "/" + s.s(2));
    s.closable();
    return out;
  };
  // The cases build on each other and must keep this order. The credit starts at 3; 10 dollars at
  // 2 add 20 and give 23, then 5 dollars add 10 and give 33. RetDPrior takes the class in the form
  // in which it was passed.
  struct Case {
    const char* kind;
    const char* amount;
    std::vector<std::string> after;
  } cases[] = {
      {"3 B", "10", {"0.00/   ", "3.00/   "}},   // another class: nothing
      {"3 A", "10", {"0.00/   ", "23.00/3 A"}},  // dollars at 2
      {"3A$", "5", {"0.00/   ", "33.00/3A$"}},   // the class form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    Decimal amount = dec(c.amount);
    pvencim("FC", 1, "PAGO", 1, k_today, amount, 1, c.kind, Date());
    EXPECT_EQ(credited(), c.after);
  }
  // In pesos the amount itself; a row taking no part is passed over.
  exec("UPDATE RETVEN SET VenRMone = 1");
  // The next statement gives the first row an amount as well, so it would now take the credit if
  // its HabiCod did not exclude it. The 10 pesos must still reach the second row: 33 + 10 = 43.
  exec("UPDATE RETVEN SET HabiCod = -8 WHERE ReteFEmi = '2026-01-01'");
  exec("UPDATE RETDOC SET RetDMonto = 9 WHERE ReteFEmi = '2026-01-01'");
  Decimal amount = dec("10");
  pvencim("FC", 1, "PAGO", 1, k_today, amount, 1, "3 A", Date());
  EXPECT_EQ(credited(), (std::vector<std::string>{"0.00/   ", "43.00/3 A"}));
}

TEST_P(Settlement, CapitalInstalmentOfACapitalFolder) {
  // The capital posting is made only with this switch set; the end of the test repeats a payment
  // without it.
  setenv("BREVANT_SWITCH_TINEX", "1", 1);
  document("FC", 1, "1000", "1000", 0, Date(2026, 1, 5));
  folder("FC", 1, "GECT", 77);
  vencim("FC", 1, Date(2026, 2, 5), "FC", 1, "1 A", "100", "0", 1);
  // The issue date differs from the instalment's date and from today, so the expected posting of 1
  // March can only have come from the paying document.
  document("PAGO", 2, "500", "500", 0, Date(2026, 3, 1));
  document("CCOB", 4, "500", "500", 0, Date(2026, 3, 2));
  // The collection is put in another folder than the invoice, 78 against 77, to show that the
  // posting takes the invoice's folder when the invoice is the paying side.
  folder("CCOB", 4, "GECT", 78);

  Decimal amount = dec("250");
  pvencim("FC", 1, "PAGO", 2, Date(2026, 2, 5), amount, 1, "1 A", Date());
  EXPECT_EQ(amount, dec("100"));  // the row takes what is owed, the capital what came in
  Decimal refund = dec("500");
  // DEVO 3 has no DOCUME row to give an issue date, so the posting falls back on the capital date
  // passed as the last argument.
  pvencim("FC", 1, "DEVO", 3, Date(2026, 2, 5), refund, 1, "1 A", Date(2026, 3, 3));
  Decimal invoice = dec("40");
  pvencim("CCOB", 4, "FC", 1, Date(2026, 2, 5), invoice, 1, "1 A", Date());
  const std::vector<Capital> expected = {
      {"GECT", 77, dec("250"), Date(2026, 3, 1), pad("PAGO", 7), 2},
      {"GECT", 77, dec("-500"), Date(2026, 3, 3), pad("DEVO", 7), 3},  // no DEVO row: the capital date
      {"GECT", 77, dec("40"), k_today, pad("FC", 7), 1},
  };
  ASSERT_EQ(capitals.size(), 3u);
  for (size_t i = 0; i < capitals.size(); ++i) {
    // Both type texts are brought to their column widths before they are compared, so trailing
    // blanks make no difference.
    EXPECT_EQ(fit_width(capitals[i].folder_type, 4), expected[i].folder_type);
    EXPECT_EQ(capitals[i].amount, expected[i].amount);
    EXPECT_EQ(capitals[i].date, expected[i].date);
    EXPECT_EQ(fit_width(capitals[i].doc_type, 7), expected[i].doc_type);
    EXPECT_EQ(capitals[i].doc_number, expected[i].doc_number);
    EXPECT_EQ(capitals[i].folder, expected[i].folder);  // the last one is the invoice's own folder
  }
  EXPECT_EQ(
      paid_by("CCOB", 4),
      (std::vector<VencRow>{{pad("FC", 7), 1, Date(2026, 2, 5), pad("CCOB", 7), 4, "1 A", dec("0"), dec("40"), 1}}));

  // Without the installation's switch no posting, the rows all the same.
  capitals.clear();
  unsetenv("BREVANT_SWITCH_TINEX");
  // A fresh invoice is needed because FC 1 was already paid up to the 100 it owed, and the cap
  // would leave no row to check.
  document("FC", 6, "100", "100", 0, Date(2026, 1, 5));
  folder("FC", 6, "GECT", 79);
  vencim("FC", 6, Date(2026, 2, 5), "FC", 6, "1 A", "100", "0", 1);
  Decimal again = dec("50");
  pvencim("FC", 6, "PAGO", 5, Date(2026, 2, 5), again, 1, "1 A", Date());
  EXPECT_TRUE(capitals.empty());
  EXPECT_EQ(
      paid_by("PAGO", 5),
      (std::vector<VencRow>{{pad("FC", 7), 6, Date(2026, 2, 5), pad("PAGO", 7), 5, "1 A", dec("0"), dec("50"), 1}}));
}

// --- application of a payment ----------------------------------------------

class Application : public Settlement {
 protected:
  // An invoice with DocuPend 200: 100 due today and 100 a month later; the
  // paying document PAGO 5 of 500.
  void invoice(const char* pending = "200") {
    document("FC", 1, "200", pending);
    vencim("FC", 1, k_today, "FC", 1, "1 A", "100", "0", 3);
    vencim("FC", 1, k_next, "FC", 1, "1 A", "100", "0", 3);
    // Only today's instalment gets these three amounts. The payment row written on it is expected
    // to carry them along, and the check adds them up: 7 + 8 + 9 = 24.
    exec("UPDATE VENCIM SET VencOrden = 7, VencDocum = 8, VencEfect = 9 WHERE DocuFchVto = '2026-03-10'");
    document("PAGO", 5, "500", "500");
  }
};

TEST_P(Application, OnTheDateRule) {
  // A payment goes to the instalments due on the date given and does not run on to later ones. Of
  // 150, today's instalment takes its 100 and 50 comes back, although the one of 10 April still
  // owes 100. The pending amount falls from 200 to 100.
  struct Case {
    const char* amount;
    const char* row;  // the payment row written on today's instalment
    const char* pending;
    const char* back;
  } cases[] = {
      {"60", "60", "140", "0"},
      {"150", "100", "100", "50"},
      {"250", "100", "100", "150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    // The tables are emptied for each case, since payments of the case before would count as
    // already paid on the same instalment.
    exec("DELETE FROM VENCIM");
    exec("DELETE FROM DOCUME");
    invoice();
    Decimal amount = dec(c.amount);
    pdaemon3("FC", 1, "PAGO", 5, k_today, amount);
    EXPECT_EQ(amount, dec(c.back));
    EXPECT_EQ(paid_by("PAGO", 5),
              (std::vector<VencRow>{{pad("FC", 7), 1, k_today, pad("PAGO", 7), 5, "1 A", dec("0"), dec(c.row), 3}}));
    EXPECT_EQ(status_of("FC", 1), std::make_pair(0L, dec(c.pending)));
    // The applied document is recomputed: what it has not used.
    EXPECT_EQ(status_of("PAGO", 5).second, dec("500") - dec(c.row));
  }
  // The list was not cleared between the cases, so it holds one record for each of the three
  // applications.
  ASSERT_EQ(audits.size(), 3u);
  EXPECT_EQ(audits[0], "0|Cancel: FC            1 con PAGO         5");
  // The instalment's collection amounts travel with the payment row.
  static const StatementDef def = {"P99943",
                                   "SELECT VencOrden, VencDocum, VencEfect FROM VENCIM WHERE DocuAsoTip = 'PAGO   '",
                                   {b_dec(12, 2), b_dec(12, 2), b_dec(12, 2)},
                                   {}};
  Statement s(def, "PTEST");
  ASSERT_EQ(s.fetch_first(), 0);
  EXPECT_EQ(s.d(1) + s.d(2) + s.d(3), dec("24"));
  s.closable();
}

TEST_P(Application, NothingDueOnTheDate) {
  invoice();
  Decimal amount = dec("80");
  // 11 March lies between the two due dates. The payment does not move forward to 10 April:
  // nothing is written or audited, and the whole 80 comes back.
  pdaemon3("FC", 1, "PAGO", 5, Date(2026, 3, 11), amount);
  EXPECT_EQ(amount, dec("80"));
  EXPECT_TRUE(paid_by("PAGO", 5).empty());
  EXPECT_TRUE(audits.empty());
  EXPECT_EQ(status_of("FC", 1), std::make_pair(0L, dec("200")));
}

TEST_P(Application, AnInstalmentIsNeverPaidTwice) {
  invoice();
  // 40 of today's instalment was paid by another document already.
  vencim("FC", 1, k_today, "PAGO", 9, "1 A", "0", "40", 3);
  // Today's instalment still owes 100 - 40 = 60, so of these 100 the call applies 60 and hands
  // back 40.
  Decimal amount = dec("100");
  pdaemon3("FC", 1, "PAGO", 5, k_today, amount);
  EXPECT_EQ(amount, dec("40"));
  Decimal again = dec("100");
  // The instalment is now paid in full, so the repeated call must leave both the row of 60 and the
  // pending amount as they are.
  pdaemon3("FC", 1, "PAGO", 5, k_today, again);
  EXPECT_EQ(again, dec("100"));
  EXPECT_EQ(paid_by("PAGO", 5),
            (std::vector<VencRow>{{pad("FC", 7), 1, k_today, pad("PAGO", 7), 5, "1 A", dec("0"), dec("60"), 3}}));
  // The target's pending amount is lowered by what was applied, 200 - 60, and not worked out again
  // from its instalments; that would also count the 40 of PAGO 9 and give 100.
  EXPECT_EQ(status_of("FC", 1), std::make_pair(0L, dec("140")));
}

TEST_P(Application, APaymentOfAnotherDateCountsOnTheEarliestInstalment) {
  invoice();
  vencim("FC", 1, Date(2026, 3, 1), "NC", 9, "1 A", "0", "30", 3);  // no instalment of that date
  Decimal amount = dec("100");
  // The 30 dated 1 March has no instalment of its own and is counted on the one of 10 March, which
  // then owes 70. Of the 100, 30 comes back.
  pdaemon3("FC", 1, "PAGO", 5, k_today, amount);
  EXPECT_EQ(amount, dec("30"));
}

TEST_P(Application, CreditNotes) {
  // A credit note differs from a payment here. 99.40 lies within 1 of the 100 due today and is
  // applied to that instalment. 150 does not, so today's is passed over, the one of 10 April takes
  // 100 and 50 comes back.
  struct Case {
    const char* name;
    const char* amount;
    std::vector<std::pair<Date, const char*>> rows;
    const char* back;
  } cases[] = {
      {"within 1 of today's amount: today's instalment", "99.40", {{k_today, "99.40"}}, "0"},
      {"otherwise the later instalments", "150", {{k_next, "100"}}, "50"},
  };
  long note = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM VENCIM");
    exec("DELETE FROM DOCUME");
    invoice();
    ++note;
    document("NC", note, "500", "500");
    Decimal amount = dec(c.amount);
    pdaemon3("FC", 1, "NC", note, k_today, amount);
    EXPECT_EQ(amount, dec(c.back));
    std::vector<VencRow> expected;
    for (const auto& [due, paid] : c.rows)
      expected.push_back({pad("FC", 7), 1, due, pad("NC", 7), note, "1 A", dec("0"), dec(paid), 3});
    EXPECT_EQ(paid_by("NC", note), expected);
  }
  // On a debit document the credit note's unused credit caps it.
  document("DEBI", 2, "300", "300");
  vencim("DEBI", 2, k_today, "DEBI", 2, "1 A", "300", "0", 3);
  document("NC", 9, "120", "120");
  // The note has used 50 of its 120 here, so 70 of credit is left, although its stored pending
  // amount still says 120. Of the 200 asked, 70 is applied and 130 comes back, and the debit
  // document falls from 300 to 230.
  vencim("FC", 77, k_today, "NC", 9, "1 A", "0", "50", 3);
  Decimal amount = dec("200");
  pdaemon3("DEBI", 2, "NC", 9, k_today, amount);
  EXPECT_EQ(amount, dec("130"));
  EXPECT_EQ(status_of("DEBI", 2), std::make_pair(0L, dec("230")));
}

TEST_P(Application, ARemainderBelowOneSettlesButStaysShown) {
  invoice();
  // This raises what is due today to 199.30 while the pending amount stays at 200, so the payment
  // is applied whole and leaves 0.70.
  vencim("FC", 1, k_today, "FC", 2, "1 B", "99.30", "0", 3);
  Decimal amount = dec("199.30");
  pdaemon3("FC", 1, "PAGO", 5, k_today, amount);
  EXPECT_EQ(amount, Decimal());
  // The limit in this application is 1, not the 0.5 of status_of_pending: a remainder of 0.70
  // settles the document and is still stored.
  EXPECT_EQ(status_of("FC", 1), std::make_pair(2L, dec("0.70")));
}

TEST_P(Application, FlaggedAndMissingTargets) {
  std::vector<std::string> flagged;
  // A copy of the installed services keeps the fixture's audit recorder; only the one function
  // under test is exchanged.
  ReceivablesServices services = receivables_services();
  services.flagged_application = [&](const std::string& t, long n, const std::string& a, long an, const Date&,
                                     Decimal& amount) {
    flagged.push_back(t + std::to_string(n) + a + std::to_string(an));
    // An amount that no ordinary application would give here shows that pdaemon3 passes back
    // exactly what the service left.
    amount = dec("1");
  };
  set_receivables_services(services);
  invoice();
  exec("UPDATE DOCUME SET DocuStatus = -9 WHERE DocuTip = 'FC     '");
  Decimal amount = dec("50");
  pdaemon3("FC", 1, "PAGO", 5, k_today, amount);
  EXPECT_EQ(amount, dec("1"));
  EXPECT_EQ(flagged.size(), 1u);
  EXPECT_TRUE(paid_by("PAGO", 5).empty());

  Decimal missing = dec("50");
  // The stored amount is made wrong on purpose, so that the 500 expected below proves the
  // recomputation took place although the target is missing.
  exec("UPDATE DOCUME SET DocuPend = 3 WHERE DocuTip = 'PAGO   '");
  pdaemon3("FC", 404, "PAGO", 5, k_today, missing);
  EXPECT_EQ(missing, dec("50"));
  EXPECT_EQ(status_of("PAGO", 5).second, dec("500"));  // recomputed all the same
}

// --- settlement of collection documents ---------------------------------------

class Collections : public Settlement {
 protected:
  // A collection document ordering `order` on an instalment of `owing`.
  void order(const std::string& collection, long number, const std::string& owing, long owing_number, Date due,
             const char* amount) {
    // The row owes nothing and pays nothing; what the collection is to collect stands in VencOrden
    // alone. The update names both documents, so one collection can order different amounts on
    // several invoices.
    vencim(owing, owing_number, due, collection, number, "1 A", "0", "0", 3);
    exec("UPDATE VENCIM SET VencOrden = " + std::string(amount) + " WHERE DocuAsoTip = '" + pad(collection, 7) +
         "' AND DocuAsoNro = " + std::to_string(number) + " AND DocuTip = '" + pad(owing, 7) +
         "' AND DocuNro = " + std::to_string(owing_number));
  }
  void queued(const std::string& type, long number) {
    exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus) VALUES ('" + pad(type, 7) + "', " + std::to_string(number) +
         ", 0)");
  }
  long queue_status(const std::string& type, long number) {
    static const StatementDef def = {"P99944",
                                     "SELECT kvenstatus FROM KVENTA WHERE kventip = ? AND kvennro = ?",
                                     {b_int(2)},
                                     {b_char(7), b_long(7)}};
    Statement s(def, "PTEST");
    s.set(1, type).set(2, number);
    // Tells a missing queue row apart from the statuses the tests expect.
    long out = -99;
    if (s.fetch_first() == 0) out = s.i(1);
    s.closable();
    return out;
  }
  // Invoice FC 20 of customer 4 (300, not yet confirmed) collected by two
  // collection documents (100 and 50) against PAGO 8: what is left of the
  // 150 paid comes back.
  Decimal collect_unconfirmed_twice() {
    // The balance starts at 0, so an invoice entered once leaves 300 and one entered twice would
    // leave 600.
    exec("INSERT INTO DEUDOR (Nro_deudor, DeudAdeuda, DeudWindow, DeudWindMN, Deu_ult_li) VALUES (4, 0, 0, 1000, 0)");
    document("FC", 20, "300", "300", -1, k_today, 1, 4);
    vencim("FC", 20, k_today, "FC", 20, "1 A", "300", "0", 3);
    document("CCOB", 2, "100", "100");
    document("CCOB", 3, "50", "50");
    order("CCOB", 2, "FC", 20, k_today, "100");
    order("CCOB", 3, "FC", 20, k_today, "50");
    document("PAGO", 8, "150", "150");
    Decimal amount = dec("150");
    // The empty third entry ends the list. Both collections order from the same invoice, so its
    // second turn must find it already confirmed.
    pdaemon8("PAGO", 8, {entry("CCOB", 2), entry("CCOB", 3), ""}, 1, amount);
    return amount;
  }
  Decimal balance_of_customer_4() {
    static const StatementDef def = {"P99945", "SELECT DeudAdeuda FROM DEUDOR WHERE Nro_deudor = 4", {b_dec(12, 2)}, {}};
    Statement s(def, "PTEST");
    Decimal out(-1);
    if (s.fetch_first() == 0) out = s.d(1);
    s.closable();
    return out;
  }
  static std::string entry(const std::string& type, long number) {
    // Seven characters for the number and one for the terminating zero. A number of eight digits
    // or more would be cut short.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%7ld", number);
    return pad(type, 7) + digits;
  }
};

TEST_P(Collections, PendingAmountsGoDownByWhatWasRecorded) {
  // The invoice owes 1000 with 900 paid; the collection asks 250 of it.
  document("FC", 10, "1000", "100");
  vencim("FC", 10, k_today, "FC", 10, "1 A", "1000", "0", 3);
  vencim("FC", 10, k_today, "PAGO", 99, "1 A", "0", "900", 3);
  // A second invoice, in dollars: not applied in a pesos run.
  document("FC", 11, "80", "80", 0, k_today, 2);
  vencim("FC", 11, k_today, "FC", 11, "1 A", "80", "0", 3);
  document("CCOB", 1, "330", "330");
  queued("CCOB", 1);
  order("CCOB", 1, "FC", 10, k_today, "250");
  order("CCOB", 1, "FC", 11, k_today, "80");
  document("PAGO", 7, "500", "500");

  Decimal amount = dec("1000");
  // An entry of 14 blanks ends the list in the same way as an empty string.
  pdaemon8("PAGO", 7, {entry("CCOB", 1), std::string(14, ' ')}, 1, amount);
  // The amount goes down by the 100 recorded and not by the 250 ordered: 1000 - 100 = 900.
  EXPECT_EQ(amount, dec("900"));
  EXPECT_EQ(paid_by("PAGO", 7),
            (std::vector<VencRow>{{pad("FC", 7), 10, k_today, pad("PAGO", 7), 7, "1 A", dec("0"), dec("100"), 3}}));
  EXPECT_EQ(status_of("FC", 10), std::make_pair(2L, dec("0")));
  EXPECT_EQ(status_of("PAGO", 7), std::make_pair(0L, dec("400")));
  EXPECT_EQ(status_of("FC", 11), std::make_pair(0L, dec("80")));
  // The collection and its queue row are settled even though its order on the dollar invoice was
  // not applied.
  EXPECT_EQ(status_of("CCOB", 1).first, 2);
  EXPECT_EQ(queue_status("CCOB", 1), 2);

  // Settled once: a second run records nothing more.
  Decimal again = dec("1000");
  pdaemon8("PAGO", 7, {entry("CCOB", 1)}, 1, again);
  EXPECT_EQ(again, dec("1000"));
  EXPECT_EQ(paid_by("PAGO", 7).size(), 1u);
}

TEST_P(Collections, ConfirmsAnOwingDocumentFirst) {
  std::vector<std::string> calls;
  ReceivablesServices services = receivables_services();
  services.confirm = [&](const std::string& type, long number, int user, long& status) {
    calls.push_back("confirm " + type + std::to_string(number) + " " + std::to_string(user));
    // The function that takes the place of pputzero must store the new status as well. Otherwise
    // the second collection would meet the invoice at -1 and confirm it again.
    exec("UPDATE DOCUME SET DocuStatus = 0 WHERE DocuTip = '" + pad(type, 7) +
         "' AND DocuNro = " + std::to_string(number));
    // 0 tells the settlement that the document was confirmed just now, so its entry and balance
    // follow; for a document confirmed before, pputzero answers 1.
    status = 0;
  };
  services.sale_entry = [&](const std::string& type, long number) {
    calls.push_back("entry " + type + std::to_string(number));
  };
  set_receivables_services(services);
  EXPECT_EQ(collect_unconfirmed_twice(), Decimal());
  // Confirmed once, its balance moved once; both orders recorded.
  EXPECT_EQ(calls, (std::vector<std::string>{"confirm " + pad("FC", 7) + "20 666", "entry " + pad("FC", 7) + "20"}));
  // Both orders fall on the same instalment and the same paying document, so they share one row:
  // 100 + 50.
  EXPECT_EQ(paid_by("PAGO", 8).at(0).paid, dec("150"));
  EXPECT_EQ(status_of("FC", 20), std::make_pair(0L, dec("150")));
  EXPECT_EQ(status_of("PAGO", 8), std::make_pair(2L, dec("0")));
  // The balance moves by the whole invoice of 300, not by the 150 that remains after the payment.
  EXPECT_EQ(balance_of_customer_4(), dec("300"));
}

// The settlement's own confirmation: an owing document not yet confirmed
// becomes open, gets its entry and moves its customer's balance, once.
TEST_P(Collections, AnUnconfirmedOwingDocumentGetsItsEntryAndBalance) {
  std::vector<std::string> entries;
  ReceivablesServices services = receivables_services();
  // Only the sale entry is set, so the confirmation runs through pputzero and leaves its own audit
  // record.
  services.sale_entry = [&](const std::string& type, long number) { entries.push_back(type + std::to_string(number)); };
  set_receivables_services(services);
  EXPECT_EQ(collect_unconfirmed_twice(), Decimal());
  EXPECT_EQ(entries, std::vector<std::string>{pad("FC", 7) + "20"});
  EXPECT_EQ(status_of("FC", 20), std::make_pair(0L, dec("150")));
  EXPECT_EQ(balance_of_customer_4(), dec("300"));
  // Confirmed by the settlement, not cancelled unconfirmed.
  EXPECT_EQ(std::count_if(audits.begin(), audits.end(),
                          [](const std::string& a) { return a.find("Confirmado: ") != std::string::npos; }),
            1);
  // This is the record pdaemon4 writes when it lowers a document still at -1. Its absence shows
  // that the confirmation came before the reduction.
  EXPECT_EQ(std::count_if(audits.begin(), audits.end(),
                          [](const std::string& a) { return a.find("Confirma y Cancela") != std::string::npos; }),
            0);
}

TEST_P(Collections, AnEmptyFirstEntryDoesNothing) {
  document("CCOB", 1, "330", "330");
  order("CCOB", 1, "FC", 10, k_today, "250");
  Decimal amount = dec("5");
  // Reading stops at the blank first entry, so the valid collection after it is not looked at and
  // stays open.
  pdaemon8("PAGO", 7, {std::string(14, ' '), entry("CCOB", 1)}, 1, amount);
  EXPECT_EQ(amount, dec("5"));
  EXPECT_EQ(status_of("CCOB", 1).first, 0);
}

// A target not yet confirmed (-9) gets the application pdaemon3 gives any
// other, and stays unconfirmed: the payment row, the pending amount, the
// audit, what was not applied handed back.
TEST_P(Application, AFlaggedTargetIsAppliedAndStaysFlagged) {
  // The figures are the ones OnTheDateRule expects for the same amounts on a confirmed target.
  // Here they come through pdcflag, the service in force by default.
  struct Case {
    const char* amount;
    const char* row;
    const char* pending;
    const char* back;
  } cases[] = {
      {"60", "60", "140", "0"},
      {"250", "100", "100", "150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    exec("DELETE FROM VENCIM");
    exec("DELETE FROM DOCUME");
    audits.clear();
    invoice();
    exec("UPDATE DOCUME SET DocuStatus = -9 WHERE DocuTip = 'FC     '");
    Decimal amount = dec(c.amount);
    pdaemon3("FC", 1, "PAGO", 5, k_today, amount);
    EXPECT_EQ(amount, dec(c.back));
    ASSERT_EQ(paid_by("PAGO", 5).size(), 1u);
    EXPECT_EQ(paid_by("PAGO", 5)[0].paid, dec(c.row));
    EXPECT_EQ(paid_by("PAGO", 5)[0].due, k_today);
    // The pending amount goes down while the status stays at -9, even for the payment that leaves
    // something over.
    EXPECT_EQ(status_of("FC", 1), std::make_pair(-9L, dec(c.pending)));
    EXPECT_EQ(audits.size(), 1u);
  }
}

// --- confirming an owing document before its collection -----------------------

TEST_P(Settlement, AnUnconfirmedDocumentIsConfirmedOnce) {
  struct Case {
    const char* name;
    int stored;          // the document's status; 99: no document
    long answer;         // what comes back for -1 passed
    long stored_after;
    size_t audits;
  } cases[] = {
      {"not yet confirmed: now open", -1, 0, 0, 1},
      {"confirmed before: not again", 0, 1, 0, 0},
      {"settled before: not again", 2, 1, 2, 0},
      {"flagged for another confirmation: left", -9, -9, -9, 0},
      {"no document: as passed", 99, -1, 99, 0},
  };
  long number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    audits.clear();
    if (c.stored != 99) document("FC", number, "100", "100", c.stored);
    // Set anew for each case: the procedure leaves it alone when the document is missing, and a
    // value from the case before would hide that.
    long status = -1;
    pputzero("FC", number, 666, status);
    EXPECT_EQ(status, c.answer);
    if (c.stored != 99) {
      EXPECT_EQ(status_of("FC", number).first, c.stored_after);
    }
    // An ASSERT, so that the text is not read from an empty list when the record is missing.
    ASSERT_EQ(audits.size(), c.audits);
    if (c.audits) {
      // The six blanks fill the number to 7 characters, which holds for the one-digit numbers of
      // these five cases.
      EXPECT_EQ(audits[0], "666|Confirmado: FC      " + std::string(6, ' ') + std::to_string(number));
    }
  }
}

// Tests written with TEST_P run only when their own suite is instantiated. The two derived suites
// do not take over this instantiation, so each needs its own line, as would a new one.
INSTANTIATE_TEST_SUITE_P(Backends, Settlement, ::testing::ValuesIn(brevant::testing::all_backends()), backend_label);
INSTANTIATE_TEST_SUITE_P(Backends, Application, ::testing::ValuesIn(brevant::testing::all_backends()), backend_label);
INSTANTIATE_TEST_SUITE_P(Backends, Collections, ::testing::ValuesIn(brevant::testing::all_backends()), backend_label);

}  // namespace
