// The customer balance: balance and window movements by side and currency,
// the ceiling, the stamp, the memo and window-note texts, and a customer row
// held by another connection, on both servers.
#include "receivables/receivables.h"

#include <chrono>
#include <thread>

#include "testing/receivables/test_fixture.h"

using namespace brevant;
using namespace brevant::receivables_testing;

namespace {

// Fixed moment for all these tests. Its date picks the second of the two rates loaded in SetUp,
// and its time, 14:05:09, appears in the window-note texts, so changing it means changing those
// expected strings too.
const DateTime k_now(Date(2026, 3, 10), 14, 5, 9);

// Default values stand for a customer with no row: account() fills this only when the fetch finds
// one.
struct Account {
  Decimal balance, window;
  DateTime stamp;
};

class Balance : public ReceivablesDb {
 protected:
  // The base class may skip the test. Returning at once leaves previous_clock_ null, which is what
  // TearDown tests before it puts a clock back.
  void SetUp() override {
    ReceivablesDb::SetUp();
    if (IsSkipped()) return;
    previous_clock_ = set_clock(std::make_shared<ManualClock>(k_now));
    // The whole document counts here; the window rules have tests of their own.
    previous_parts_ = set_credit_window_parts({});
    // Two different rates for currency 2 show in the result which date was used: 10 units make 400
    // at the 1 March rate and 420 at the 10 March rate.
    exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz) VALUES (2, '2026-03-01', 40)");
    exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz) VALUES (2, '2026-03-10', 42)");
  }
  void TearDown() override {
    set_credit_window_parts(previous_parts_);
    if (previous_clock_) set_clock(previous_clock_);
    ReceivablesDb::TearDown();
  }
  // The values are pasted into the SQL as they stand, so amounts are bare numbers while a stamp
  // must bring its own quotes.
  void customer(long number, const char* balance, const char* window, const char* ceiling,
                const char* stamp = "'2026-01-01 10:00:00'") {
    exec("INSERT INTO DEUDOR (Nro_deudor, DeudAdeuda, DeudWindow, DeudWindMN, DeudTimeSt, Deu_ult_li) VALUES (" +
         std::to_string(number) + ", " + balance + ", " + window + ", " + ceiling + ", " + stamp + ", 0)");
  }
  // A fetch code of 0 means the row was found. On anything else the caller gets zeros and an empty
  // stamp, not a failure.
  Account account(long number) {
    static const StatementDef def = {"P99921",
                                     "SELECT DeudAdeuda, DeudWindow, DeudTimeSt FROM DEUDOR WHERE Nro_deudor = ?",
                                     {b_dec(12, 2), b_dec(12, 2), b_datetime()}, {b_long(6)}};
    Statement s(def, "PTEST");
    s.set(1, number);
    Account a;
    if (s.fetch_first() == 0) a = {s.d(1), s.d(2), s.dt(3)};
    s.closable();
    return a;
  }
  // Rows come back by document type and number, not in the order written. Reading them also checks
  // that each carries the fixed time and zeros in vMemoUsua and vMemoStat, so a test that calls
  // this for the count alone still checks those columns.
  std::vector<std::string> memos() {
    static const StatementDef def = {"P99922",
                                     "SELECT DocuTip, DocuNro, vMemoTS, vMemoTexto, vMemoUsua, vMemoStat FROM VMEMO "
                                     "ORDER BY DocuTip, DocuNro",
                                     {b_char(7), b_long(7), b_datetime(), b_text(256), b_int(4), b_int(4)}, {}, 10};
    std::vector<std::string> out;
    Statement s(def, "PTEST");
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) {
      EXPECT_EQ(s.dt(3), k_now);
      EXPECT_EQ(s.i(5), 0);
      EXPECT_EQ(s.i(6), 0);
      out.push_back(s.s(4));
    }
    s.closable();
    return out;
  }
  // Sorted by customer and line, so a test that numbers its customers upwards gets the notes in
  // the order of its cases.
  std::vector<std::string> notes() {
    static const StatementDef def = {"P99923", "SELECT Deu_texto FROM DEULIN ORDER BY Nro_deudor, Deu_linea",
                                     {b_char(70)}, {}, 10};
    std::vector<std::string> out;
    Statement s(def, "PTEST");
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) out.push_back(s.s(1));
    s.closable();
    return out;
  }
  std::shared_ptr<Clock> previous_clock_;
  CreditWindowParts previous_parts_;
};

// Debit types raise the balance and lower the window, credit types do the reverse, and the window
// is then cut to the ceiling. The first case gives 200 + 1000 = 1200 and 300 - 1000 = -700. In the
// second, 800 - 100 = 700 is above the ceiling of 500, so 500 is stored. The dollar credit note
// takes 10 x 40 off the balance, 1000 to 600, but adds 10 x 42 to the window.
TEST_P(Balance, MovesBalanceAndWindowByTheDocumentsSide) {
  struct Case {
    const char* name;
    std::string type;
    const char* total;
    long currency;
    Date issued;
    Date affected;
    const char* old_balance;
    const char* old_window;
    const char* ceiling;
    const char* balance;
    const char* window;
  } cases[] = {
      {"invoice", "FC     ", "1000", 1, Date(2026, 3, 10), Date(), "200", "300", "500", "1200", "-700"},
      {"invoice capped at the ceiling", "FC     ", "100", 1, Date(2026, 3, 10), Date(), "0", "800", "500", "100",
       "500"},
      {"debit note", "DCA    ", "10.05", 1, Date(2026, 3, 10), Date(), "0.10", "20", "500", "10.15", "9.95"},
      {"refund", "DEVO", "40", 1, Date(2026, 3, 10), Date(), "10", "0", "500", "50", "-40"},
      {"credit note, frees the window", "NC     ", "150.25", 1, Date(2026, 3, 10), Date(), "200", "-100", "500",
       "49.75", "50.25"},
      {"payment", "PAGO   ", "100", 1, Date(2026, 3, 10), Date(), "100", "0", "500", "0", "100"},
      {"deposit", "SEÑA", "5", 1, Date(2026, 3, 10), Date(), "100", "0", "500", "95", "5"},
      {"customer credit", "CCDX   ", "5", 1, Date(2026, 3, 10), Date(), "100", "0", "500", "95", "5"},
      {"ticket moves nothing, window only capped", "TI     ", "100", 1, Date(2026, 3, 10), Date(), "100", "600",
       "500", "100", "500"},
      {"a type beginning DE but not DEV moves nothing", "DEBI   ", "100", 1, Date(2026, 3, 10), Date(), "100", "0",
       "500", "100", "0"},
      {"dollar invoice at its date", "FC     ", "10", 2, Date(2026, 3, 10), Date(), "0", "0", "5000", "420", "-420"},
      {"dollar credit note: balance at the affected date, window at its own", "NC     ", "10", 2,
       Date(2026, 3, 10), Date(2026, 3, 1), "1000", "0", "5000", "600", "420"},
      {"no rate in sixty days: nothing moves", "FC     ", "10", 2, Date(2025, 6, 1), Date(), "7", "8", "5000", "7",
       "8"},
  };
  // Customer and document share this number, and each case gets a fresh one, so no case sees the
  // balance left by another.
  long number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    customer(number, c.old_balance, c.old_window, c.ceiling);
    document(c.type, number, c.total, c.total, 0, c.issued, c.currency, number, c.affected);
    psaldos(c.type, number);
    Account a = account(number);
    EXPECT_EQ(a.balance, dec(c.balance));
    EXPECT_EQ(a.window, dec(c.window));
    // The stamp is expected even where neither amount moves, as with the ticket or the missing
    // rate.
    EXPECT_EQ(a.stamp, k_now);
  }
  // One memo for each case, including those that move nothing.
  EXPECT_EQ(memos().size(), std::size(cases));
  // The first case takes the window from 300 to -700, yet no note appears because this test adds
  // no SISIMP row.
  EXPECT_TRUE(notes().empty());
}

// The second document has 0.01 as its first amount and 0 as its second, and both figures move by
// 0.01: -1234567.50 becomes -1234567.49 and the window goes to -0.01. Its memo is expected first
// because DEVO sorts before FC.
TEST_P(Balance, MemoTextAsBuilt) {
  customer(5, "200", "300", "500");
  document("FC", 100, "1000", "1000", 0, Date(2026, 3, 10), 1, 5);
  psaldos("FC     ", 100);
  customer(123456, "-1234567.5", "0", "0");
  document("DEVO", 4321, "0.01", "0", 0, Date(2026, 3, 10), 1, 123456);
  psaldos("DEVO", 4321);
  const std::vector<std::string> expected = {
      "123456 DEVO    4321 G:  -1234567.50 ->  -1234567.49  W:         0.00 ->        -0.01",
      "     5 FC          100 G:       200.00 ->      1200.00  W:       300.00 ->      -700.00",
  };
  auto got = memos();
  ASSERT_EQ(got.size(), 2u);
  // The columns are fixed in width, so the length is checked apart from the text; a shifted column
  // then shows as a plain number.
  EXPECT_EQ(got[1].size(), 87u);
  EXPECT_EQ(got, expected);
}

// A note needs the window to pass from one side of zero to the other: 50 - 60 = -10 and -20 + 30 =
// 10 do. Starting or ending at zero does not count, nor does a result cut to the ceiling, as when
// -100 + 1000 is stored as 500.
TEST_P(Balance, WindowNoteWhenTheWindowChangesSign) {
  // This row turns the notes on; the next test runs a sign change without it and expects none.
  exec("INSERT INTO SISIMP (Global, SisCod) VALUES (0, 'POS')");
  struct Case {
    const char* name;
    std::string type;
    const char* total;
    const char* old_window;
    const char* ceiling;
    bool note;
  } cases[] = {
      {"positive to negative", "FC     ", "60", "50", "500", true},
      {"negative to positive", "NC     ", "30", "-20", "500", true},
      {"from zero", "FC     ", "10", "0", "500", false},
      {"to zero", "FC     ", "50", "50", "500", false},
      {"capped although the sign changed", "NC     ", "1000", "-100", "500", false},
      {"same sign", "FC     ", "10", "50", "500", false},
  };
  // The first case becomes document 101 and the second 102, numbers that the expected texts
  // contain.
  long number = 100;
  size_t with_note = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++number;
    customer(number, "0", c.old_window, c.ceiling);
    document(c.type, number, c.total, c.total, 0, Date(2026, 3, 10), 1, number);
    psaldos(c.type, number);
    if (c.note) ++with_note;
  }
  auto got = notes();
  ASSERT_EQ(got.size(), with_note);
  // The fixed count guards the two index reads below, even if someone edits the note flags in the
  // table.
  ASSERT_EQ(got.size(), 2u);
  // The text gives the new window, the document, the time and, in brackets, the old window. It is
  // padded to 70 because Deu_texto is read as a 70-character column.
  EXPECT_EQ(got[0], fit_width("CAPM       -10.00  FC          101  14:05:09  (       50.00)", 70));
  EXPECT_EQ(got[1], fit_width("CAPM        10.00  NC          102  14:05:09  (      -20.00)", 70));
}

TEST_P(Balance, NoNoteWithoutThePointOfSaleSwitch) {
  customer(5, "0", "50", "500");
  document("FC", 1, "60", "60", 0, Date(2026, 3, 10), 1, 5);
  psaldos("FC", 1);
  EXPECT_TRUE(notes().empty());
  EXPECT_EQ(account(5).window, dec("-10"));
}

TEST_P(Balance, MissingRowsAndLaterStamp) {
  // Document not there: nothing at all.
  customer(5, "1", "2", "500", "'2030-01-01 00:00:00'");
  // Document 9 was never inserted, so even an existing customer gets no memo.
  psaldos("FC", 9);
  EXPECT_TRUE(memos().empty());
  // A later stored stamp stays.
  document("FC", 1, "10", "10", 0, Date(2026, 3, 10), 1, 5);
  // The stored stamp of 2030 is later than the fixed time and must survive, while the balance
  // still moves from 1 to 11.
  psaldos("FC", 1);
  EXPECT_EQ(account(5).stamp, DateTime(Date(2030, 1, 1), 0, 0, 0));
  EXPECT_EQ(account(5).balance, dec("11"));
  // A customer without DEUDOR row: worked from zeros, memo written, no row made.
  document("FC", 2, "10", "10", 0, Date(2026, 3, 10), 1, 77);
  psaldos("FC", 2);
  auto got = memos();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], "    77 FC       2 G:         0.00 ->        10.00  W:         0.00 ->       -10.00");
  // An empty stamp here means that account() found no row, so psaldos did not insert one for
  // customer 77.
  EXPECT_EQ(account(77).stamp, DateTime());
}

TEST_P(Balance, AsksTheInstalledWindowRules) {
  // The rules below hold a reference to this local list, so they may run only while the test body
  // does; TearDown then puts the earlier parts back.
  std::vector<std::string> asked;
  // The rule receives the whole amount in the document's currency and lowers it in place, here
  // from 10 to 2.5.
  set_credit_window_parts({[&](const std::string& type, long number, Decimal& debit) {
                             asked.push_back(type + std::to_string(number) + " " + debit.to_string(2));
                             debit = dec("2.5");
                           },
                           [&](const std::string& type, long number, Date& date, Decimal& credit) {
                             asked.push_back(type + std::to_string(number) + " " + credit.to_string(2) + " " +
                                             std::to_string(date.day));
                             credit = dec("1");
                             date = Date(2026, 3, 10);
                           }});
  customer(5, "0", "0", "5000");
  document("FC", 1, "10", "10", 0, Date(2026, 3, 10), 2, 5);
  psaldos("FC", 1);
  EXPECT_EQ(account(5).window, dec("-105"));  // 2.5 dollars at 42
  document("NC", 2, "10", "10", 0, Date(2026, 3, 10), 2, 5, Date(2026, 3, 1));
  psaldos("NC", 2);
  // The window goes from -105 to -63, which is 1 x 42. At the 1 March rate it would have reached
  // only -65.
  EXPECT_EQ(account(5).window, dec("-63"));  // 1 dollar at 42, the date the rules gave
  EXPECT_EQ(account(5).balance, dec("20"));  // 420 less 400 at the affected date
  // One call for each document, with the amount not yet converted. The final 1 is the day of the
  // affected date, which the credit rule receives and then replaces.
  EXPECT_EQ(asked, (std::vector<std::string>{"FC1 10.00", "NC2 10.00 1"}));
}

// Another program holds the customer's row: the balance waits for it and
// adds the document to the balance that program left, once.
// Real time passes while the data layer waits for the lock; the time of day
// stays fixed for the texts.
class WaitingClock : public Clock {
 public:
  DateTime now() override { return k_now; }
  // Blocking for real gives the other thread time to commit while the data layer waits.
  void sleep(double seconds) override { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }
};

TEST_P(Balance, WaitsForALockedCustomerRow) {
  // The clock returned is dropped on purpose: previous_clock_ already holds the one from before
  // SetUp, and that is the one TearDown must restore.
  set_clock(std::make_shared<WaitingClock>());
  customer(5, "200", "300", "500");
  document("FC", 1, "1000", "1000", 0, Date(2026, 3, 10), 1, 5);
  // Without this commit the other connection could not see the customer row it is about to change.
  qv_commit();
  brevant::testing::RawConnection other(db_->connect_string(), db_->session_setup(), false);
  if (GetParam() == Backend::PostgreSQL) {
    ASSERT_TRUE(other.exec("SELECT DeudAdeuda FROM DEUDOR WHERE Nro_deudor = 5 FOR UPDATE")) << other.last_error();
  }
  // Left uncommitted, this update holds the row on either server until the thread below commits
  // it.
  ASSERT_TRUE(other.exec("UPDATE DEUDOR SET DeudAdeuda = DeudAdeuda + 100 WHERE Nro_deudor = 5"))
      << other.last_error();
  // The commit must come from a second thread, because this one is blocked inside psaldos until
  // the row is free.
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    other.commit();
  });
  auto t0 = std::chrono::steady_clock::now();
  psaldos("FC", 1);
  auto waited = std::chrono::steady_clock::now() - t0;
  release.join();
  qv_commit();
  // The bound is below the 400 ms hold because the measurement starts a little after the thread
  // does.
  EXPECT_GE(waited, std::chrono::milliseconds(300));
  // 200 + 100 + 1000. A balance read before the other commit would end at 1200, and a document
  // added twice at 2300.
  EXPECT_EQ(account(5).balance, dec("1300"));
  EXPECT_EQ(account(5).window, dec("-700"));
  EXPECT_EQ(memos().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Backends, Balance, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
