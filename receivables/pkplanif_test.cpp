// The due-date planner against a table of plans worked out by hand: every
// plan type, down payments, interest, credit notes against an invoice, and
// rows that already exist, on both servers.
#include "receivables/receivables.h"

#include <algorithm>
#include <functional>

#include "testing/receivables/test_fixture.h"
#include "runtime/data/qvlib.h"

using namespace brevant;
using namespace brevant::receivables_testing;

namespace {

// One call of pkplanif with the values its in-out arguments must hold afterwards. The cases fill
// it by position, and the two results stand after the defaulted fields, so a case has to write out
// each argument, defaults included, to reach them.
struct Call {
  std::string type;
  long number;
  // Amounts and rates are kept as text and turned into Decimal by dec, so a value such as 100.01
  // never passes through binary floating point.
  const char* amount;
  long profile;
  // Three characters, compared with their blanks. A blank third one is completed from the payment
  // mode's KMPAG row, so "1  " becomes "1 A" under mode 1, while "2 Z" stays as given.
  std::string instalment_class;
  Date date;
  std::string affected_type = "";
  // With 0 here the document plans rows under its own key, even a credit note: NC 9 on FC 0 writes
  // rows owed by NC 9.
  long affected_number = 0;
  // On an invoice, 20 down on 100 writes a row of 20 under profile 999 with the class as passed,
  // and the amount comes back as 80. A down payment equal to the amount is ignored and 100 is
  // planned whole. On a credit note it only lowers the amount, never below zero: 300 less 50 pays
  // 125 twice, and 122 less 150 pays nothing.
  const char* down = "0";
  // Yearly per cent. At 12, a single line of 100 due in 60 days becomes 102. With 200 in two
  // halves the first row is 101, and the second is 102.01, which is 101 plus 1 per cent, not 100
  // plus 2. The amount comes back as 203.01, the sum of both rows.
  const char* rate = "0";
  long client = 5;
  // What comes back.
  const char* amount_after;
  std::string class_after;
};

// The calls run in order on the same tables, so a later call sees the rows of an earlier one. The
// expected rows are all that VENCIM holds after the last call, the rows put there by setup
// included; they may be listed in any order.
struct Case {
  const char* name;
  std::function<void(ReceivablesDb&)> setup;
  std::vector<Call> calls;
  std::vector<VencRow> rows;
};

// Builds an expected row as the table gives it back, with both document types padded to seven
// characters. The class is not padded, so it must be written with all its three characters.
VencRow row(const std::string& type, long number, Date due, const std::string& assoc, long assoc_number,
            const char* kind, const char* owed, const char* paid, long profile) {
  return {fit_width(type, 7), number, due, fit_width(assoc, 7), assoc_number, kind, dec(owed), dec(paid), profile};
}

// Orders by the key alone and leaves out amounts and profile. The expected rows of a case
// therefore need distinct keys, since std::sort gives equal ones no fixed order.
bool key_less(const VencRow& a, const VencRow& b) {
  return std::tie(a.owing_type, a.owing_number, a.due, a.assoc_type, a.assoc_number, a.kind) <
         std::tie(b.owing_type, b.owing_number, b.due, b.assoc_type, b.assoc_number, b.kind);
}

// The base date of most cases, chosen here so that the day count shows: 30 days lead to 10 April
// and 60 to 10 May, as whole months, and 45 lead to 25 April, a month and 15 days. Counting
// calendar days would give 9 April, 9 May and 24 April.
const Date k_mar10(2026, 3, 10);

class Planner : public ReceivablesDb {
 protected:
  void SetUp() override {
    ReceivablesDb::SetUp();
    // A skip in the base SetUp only returns from that function, so this one has to stop by itself
    // before it touches the database.
    if (IsSkipped()) return;
    exec("INSERT INTO KMPAG (MPagCod, MPagClase) VALUES (1, 'A')");
    exec("INSERT INTO KMPAG (MPagCod, MPagClase) VALUES (2, '$')");
    // The arguments are the profile code, its plan type, the payment mode and the lines, each with
    // its days and its percentage. Two invoice lines of 1000 and 500, with 100 and 50 down, leave
    // 900 and 450, so each half collects 450 + 225 = 675.
    profile(1, "D", 1, {{30, "50"}, {60, "50"}});
    // The due date moves on to the end of its month: 10 March and 45 days give 25 April, hence 30
    // April.
    profile(2, "C", 1, {{45, "100"}});
    // In this plan type the 10 is a day of the month and not a number of days. A document of 5 or
    // 10 March falls due on 10 March, one of 15 March on 10 April.
    profile(3, "X", 1, {{10, "100"}});
    // Day 0 of a fixed-day plan means the document's own date, so 15 March stays 15 March.
    profile(4, "X", 1, {{0, "100"}});
    // Card plan under payment mode 2, whose class letter is "$". Its lines fall on month ends: 10
    // March gives 31 March and 30 April, and 25 March, after the closing day, gives 30 April and
    // 31 May.
    profile(5, "T", 2, {{0, "50"}, {30, "50"}});
    // Shares that do not divide evenly: 30 per cent of 100.01 is 30.003, kept as 30.00 twice, and
    // the last line takes the remaining 40.01 where its own 40 per cent would give 40.00.
    profile(6, "V", 1, {{0, "30"}, {30, "30"}, {60, "40"}});
    profile(7, "F", 3, {{60, "100"}});  // payment mode without KMPAG row
    // With 100 down on an invoice of 1000, the down payment takes the place of the first line's 40
    // per cent and the other 900 is split 450 and 450 by the equal weights left. The amount comes
    // back as 1000, unlike in the other plan types. A credit note of 1000 is first lowered to 900
    // and then split by the percentages into 360, 270 and 270.
    profile(9, "X", 1, {{0, "40"}, {30, "30"}, {60, "30"}});
    // The blank plan type counts plain days. From 31 January the month step stops at 28 February,
    // and the other 15 days lead to 15 March.
    profile(10, " ", 1, {{45, "100"}});
    // Customer 5 is enabled on closing code 3: closing day 15, one month of
    // statement offset, and a calendar row for March closing on the 20th.
    exec("INSERT INTO DEUDOR (Nro_deudor, HabiCod, Deu_ult_li) VALUES (5, 9, 0)");
    exec("INSERT INTO HABILI (HabiCod, CierCod) VALUES (9, 3)");
    exec("INSERT INTO CIERRES (CierCod, CierDay, CierMVen) VALUES (3, 15, 1)");
    // The calendar day has to differ from the general closing day 15 for the cases to tell them
    // apart. A document of 20 March still falls due on 31 March because of this row; in April,
    // which has none, the 20th is past the 15th and goes to 31 May.
    exec("INSERT INTO CIEFCH (CierCod, CierFch, CierFDay) VALUES (3, '2026-03-31', 20)");
  }
};

TEST_P(Planner, PlansByHandWorkedCases) {
  const std::vector<Case> cases = {
      {"days from the date, class completed from the payment mode",
       nullptr,
       {{"FC", 100, "1000", 1, "1  ", k_mar10, "", 0, "0", "0", 5, "1000", "1 A"}},
       {row("FC", 100, Date(2026, 4, 10), "FC", 100, "1 A", "500", "0", 1),
        row("FC", 100, Date(2026, 5, 10), "FC", 100, "1 A", "500", "0", 1)}},
      {"a given class is kept",
       nullptr,
       {{"FC", 100, "100", 1, "2 Z", k_mar10, "", 0, "0", "0", 5, "100", "2 Z"}},
       {row("FC", 100, Date(2026, 4, 10), "FC", 100, "2 Z", "50", "0", 1),
        row("FC", 100, Date(2026, 5, 10), "FC", 100, "2 Z", "50", "0", 1)}},
      {"a profile without lines plans everything on the date",
       nullptr,
       {{"FC", 100, "250.5", 77, "2  ", k_mar10, "", 0, "0", "0", 5, "250.5", "2  "}},
       {row("FC", 100, k_mar10, "FC", 100, "2  ", "250.50", "0", 77)}},
      {"payment mode without KMPAG row leaves a blank class",
       nullptr,
       {{"FC", 100, "80", 7, "1  ", k_mar10, "", 0, "0", "0", 5, "80", "1  "}},
       {row("FC", 100, Date(2026, 5, 10), "FC", 100, "1  ", "80", "0", 7)}},
      {"end of month, 45 days",
       nullptr,
       {{"FC", 100, "100", 2, "1  ", k_mar10, "", 0, "0", "0", 5, "100", "1 A"}},
       {row("FC", 100, Date(2026, 4, 30), "FC", 100, "1 A", "100", "0", 2)}},
      {"plain days from 31 January run from the end of February",
       nullptr,
       {{"FC", 100, "100", 10, "1  ", Date(2026, 1, 31), "", 0, "0", "0", 5, "100", "1 A"}},
       {row("FC", 100, Date(2026, 3, 15), "FC", 100, "1 A", "100", "0", 10)}},
      {"fixed day 10: after the 10th it moves to next month, on or before it stays",
       nullptr,
       {{"FC", 100, "100", 3, "1  ", Date(2026, 3, 15), "", 0, "0", "0", 5, "100", "1 A"},
        {"FC", 101, "100", 3, "1  ", Date(2026, 3, 5), "", 0, "0", "0", 5, "100", "1 A"},
        {"FC", 102, "100", 4, "1  ", Date(2026, 3, 15), "", 0, "0", "0", 5, "100", "1 A"},
        {"FC", 103, "100", 3, "1  ", Date(2026, 3, 10), "", 0, "0", "0", 5, "100", "1 A"}},
       {row("FC", 100, Date(2026, 4, 10), "FC", 100, "1 A", "100", "0", 3),
        row("FC", 101, Date(2026, 3, 10), "FC", 101, "1 A", "100", "0", 3),
        row("FC", 102, Date(2026, 3, 15), "FC", 102, "1 A", "100", "0", 4),
        row("FC", 103, Date(2026, 3, 10), "FC", 103, "1 A", "100", "0", 3)}},
      {"card plan: on or before the closing day, after it, and a month without calendar row",
       nullptr,
       {{"FC", 100, "100", 5, "1  ", k_mar10, "", 0, "0", "0", 5, "100", "1 $"},
        {"FC", 101, "100", 5, "1  ", Date(2026, 3, 25), "", 0, "0", "0", 5, "100", "1 $"},
        {"FC", 102, "100", 5, "1  ", Date(2026, 3, 20), "", 0, "0", "0", 5, "100", "1 $"},
        {"FC", 103, "100", 5, "1  ", Date(2026, 4, 20), "", 0, "0", "0", 5, "100", "1 $"}},
       {row("FC", 100, Date(2026, 3, 31), "FC", 100, "1 $", "50", "0", 5),
        row("FC", 100, Date(2026, 4, 30), "FC", 100, "1 $", "50", "0", 5),
        row("FC", 101, Date(2026, 4, 30), "FC", 101, "1 $", "50", "0", 5),
        row("FC", 101, Date(2026, 5, 31), "FC", 101, "1 $", "50", "0", 5),
        row("FC", 102, Date(2026, 3, 31), "FC", 102, "1 $", "50", "0", 5),
        row("FC", 102, Date(2026, 4, 30), "FC", 102, "1 $", "50", "0", 5),
        row("FC", 103, Date(2026, 5, 31), "FC", 103, "1 $", "50", "0", 5),
        row("FC", 103, Date(2026, 6, 30), "FC", 103, "1 $", "50", "0", 5)}},
      {"annual rate on one line of 60 days",
       nullptr,
       {{"FC", 100, "100", 7, "1  ", k_mar10, "", 0, "0", "12", 5, "102", "1  "}},
       {row("FC", 100, Date(2026, 5, 10), "FC", 100, "1  ", "102", "0", 7)}},
      {"annual rate: the second share is taken from the amount with the first interest",
       nullptr,
       {{"FC", 100, "200", 1, "1  ", k_mar10, "", 0, "0", "12", 5, "203.01", "1 A"}},
       {row("FC", 100, Date(2026, 4, 10), "FC", 100, "1 A", "101", "0", 1),
        row("FC", 100, Date(2026, 5, 10), "FC", 100, "1 A", "102.01", "0", 1)}},
      {"the last line takes the rest, to the cent",
       nullptr,
       {{"FC", 100, "100.01", 6, "1  ", k_mar10, "", 0, "0", "0", 5, "100.01", "1 A"}},
       {row("FC", 100, k_mar10, "FC", 100, "1 A", "30", "0", 6),
        row("FC", 100, Date(2026, 4, 10), "FC", 100, "1 A", "30", "0", 6),
        row("FC", 100, Date(2026, 5, 10), "FC", 100, "1 A", "40.01", "0", 6)}},
      {"a down payment equal to the amount plans the whole amount",
       nullptr,
       {{"FC", 100, "100", 10, "1  ", k_mar10, "", 0, "100", "0", 5, "100", "1 A"}},
       {row("FC", 100, Date(2026, 4, 25), "FC", 100, "1 A", "100", "0", 10)}},
      {"a down payment below the amount gets its own row",
       nullptr,
       {{"FC", 100, "100", 10, "1  ", k_mar10, "", 0, "20", "0", 5, "80", "1 A"}},
       {row("FC", 100, k_mar10, "FC", 100, "1  ", "20", "0", 999),
        row("FC", 100, Date(2026, 4, 25), "FC", 100, "1 A", "80", "0", 10)}},
      {"two lines of one document add into the same rows, down payments too",
       nullptr,
       {{"FC", 100, "1000", 1, "1  ", k_mar10, "", 0, "100", "0", 5, "900", "1 A"},
        {"FC", 100, "500", 1, "1  ", k_mar10, "", 0, "50", "0", 5, "450", "1 A"}},
       {row("FC", 100, k_mar10, "FC", 100, "1  ", "150", "0", 999),
        row("FC", 100, Date(2026, 4, 10), "FC", 100, "1 A", "675", "0", 1),
        row("FC", 100, Date(2026, 5, 10), "FC", 100, "1 A", "675", "0", 1)}},
      {"an existing row of the key is added to",
       [](ReceivablesDb& t) { t.vencim("FC", 100, Date(2026, 4, 10), "FC", 100, "1 A", "12.34", "1", 1); },
       {{"FC", 100, "100", 1, "1  ", k_mar10, "", 0, "0", "0", 5, "100", "1 A"}},
       {row("FC", 100, Date(2026, 4, 10), "FC", 100, "1 A", "62.34", "1", 1),
        row("FC", 100, Date(2026, 5, 10), "FC", 100, "1 A", "50", "0", 1)}},
      {"fixed day with a down payment: first line is the down payment, the rest spread",
       nullptr,
       {{"FC", 100, "1000", 9, "1  ", k_mar10, "", 0, "100", "0", 5, "1000", "1 A"}},
       {row("FC", 100, k_mar10, "FC", 100, "1 A", "100", "0", 9),
        row("FC", 100, Date(2026, 3, 31), "FC", 100, "1 A", "450", "0", 9),
        row("FC", 100, Date(2026, 4, 30), "FC", 100, "1 A", "450", "0", 9)}},
      {"a credit note pays on the invoice it credits; its down payment only lowers the amount",
       [](ReceivablesDb& t) { t.document("FC", 100, "1000", "1000", 0, Date(2026, 3, 1)); },
       {{"NC", 7, "300", 1, "1  ", k_mar10, "FC", 100, "50", "0", 5, "250", "1 A"}},
       {row("FC", 100, Date(2026, 4, 10), "NC", 7, "1 A", "0", "125", 1),
        row("FC", 100, Date(2026, 5, 10), "NC", 7, "1 A", "0", "125", 1)}},
      {"a credit note's down payment of its whole amount, or more, pays nothing on the invoice",
       [](ReceivablesDb& t) { t.document("FC", 100, "1000", "1000", 0, Date(2026, 3, 1)); },
       {{"NC", 7, "300", 1, "1  ", k_mar10, "FC", 100, "300", "0", 5, "0", "1 A"},
        {"NC", 8, "122", 1, "1  ", k_mar10, "FC", 100, "150", "0", 5, "0", "1 A"}},
       {}},
      {"a credit note's down payment on a fixed-day plan only lowers the amount",
       [](ReceivablesDb& t) { t.document("FC", 100, "1000", "1000", 0, Date(2026, 3, 1)); },
       {{"NC", 7, "1000", 9, "1  ", k_mar10, "FC", 100, "100", "0", 5, "900", "1 A"}},
       {row("FC", 100, k_mar10, "NC", 7, "1 A", "0", "360", 9),
        row("FC", 100, Date(2026, 3, 31), "NC", 7, "1 A", "0", "270", 9),
        row("FC", 100, Date(2026, 4, 30), "NC", 7, "1 A", "0", "270", 9)}},
      {"a credit note above the invoice's pending by more than 1 pays all the same",
       [](ReceivablesDb& t) { t.document("FC", 100, "1000", "200", 0, Date(2026, 3, 1)); },
       {{"NC", 7, "201.1", 1, "1  ", k_mar10, "FC", 100, "0", "0", 5, "201.1", "1 A"},
        {"NC", 8, "201.04", 4, "1  ", k_mar10, "FC", 100, "0", "0", 5, "201.04", "1 A"}},
       {row("FC", 100, Date(2026, 4, 10), "NC", 7, "1 A", "0", "100.55", 1),
        row("FC", 100, Date(2026, 5, 10), "NC", 7, "1 A", "0", "100.55", 1),
        row("FC", 100, k_mar10, "NC", 8, "1 A", "0", "201.04", 4)}},
      {"what no instalment owes goes on a row of its own, the day after an instalment of that date and class",
       [](ReceivablesDb& t) {
         t.document("FC", 100, "100", "100", 0, Date(2026, 3, 1));
         // The credit note of 130.10 first pays the 100 of this instalment and the 0.10 of the
         // next. The 30 left over needs a key of its own, and as the note already has rows on 25
         // and 26 April, it lands on the 27th.
         t.vencim("FC", 100, Date(2026, 4, 25), "FC", 100, "1 A", "100", "0", 10);
         t.vencim("FC", 100, Date(2026, 4, 26), "FC", 100, "1 A", "0.10", "0", 10);
       },
       {{"NC", 9, "130.10", 10, "1  ", k_mar10, "FC", 100, "0", "0", 5, "130.10", "1 A"}},
       {row("FC", 100, Date(2026, 4, 25), "FC", 100, "1 A", "100", "0", 10),
        row("FC", 100, Date(2026, 4, 26), "FC", 100, "1 A", "0.10", "0", 10),
        row("FC", 100, Date(2026, 4, 25), "NC", 9, "1 A", "0", "100", 10),
        row("FC", 100, Date(2026, 4, 26), "NC", 9, "1 A", "0", "0.10", 10),
        row("FC", 100, Date(2026, 4, 27), "NC", 9, "1 A", "0", "30", 10)}},
      {"issue-date payments of the same profile skip the credit note's 0-day line",
       [](ReceivablesDb& t) {
         t.document("FC", 100, "1000", "600", 0, Date(2026, 3, 1));
         // Dated like the invoice and under profile 6, the same as the credit note's. The note's
         // 30 per cent line at 0 days is left out, so only 30 and 40 are written, though the
         // amount still comes back as 100.
         t.vencim("FC", 100, Date(2026, 3, 1), "PA", 5, "1 A", "0", "400", 6);
       },
       {{"NC", 8, "100", 6, "1  ", k_mar10, "FC", 100, "0", "0", 5, "100", "1 A"}},
       {row("FC", 100, Date(2026, 3, 1), "PA", 5, "1 A", "0", "400", 6),
        row("FC", 100, Date(2026, 4, 10), "NC", 8, "1 A", "0", "30", 6),
        row("FC", 100, Date(2026, 5, 10), "NC", 8, "1 A", "0", "40", 6)}},
      {"another credit note's issue-date payments do not: they are its share",
       [](ReceivablesDb& t) {
         t.document("FC", 100, "1000", "600", 0, Date(2026, 3, 1));
         // Differs from the case before only in the paying document's type, NC for PA, and that
         // brings back the row of 30 on 10 March.
         t.vencim("FC", 100, Date(2026, 3, 1), "NC", 5, "1 A", "0", "400", 6);
       },
       {{"NC", 8, "100", 6, "1  ", k_mar10, "FC", 100, "0", "0", 5, "100", "1 A"}},
       {row("FC", 100, Date(2026, 3, 1), "NC", 5, "1 A", "0", "400", 6),
        row("FC", 100, k_mar10, "NC", 8, "1 A", "0", "30", 6),
        row("FC", 100, Date(2026, 4, 10), "NC", 8, "1 A", "0", "30", 6),
        row("FC", 100, Date(2026, 5, 10), "NC", 8, "1 A", "0", "40", 6)}},
      {"issue-date payments of another profile do not",
       [](ReceivablesDb& t) {
         t.document("FC", 100, "1000", "600", 0, Date(2026, 3, 1));
         // A PA payment again, but under profile 1 while the credit note uses 6, so the 0-day line
         // is written.
         t.vencim("FC", 100, Date(2026, 3, 1), "PA", 5, "1 A", "0", "400", 1);
       },
       {{"NC", 8, "100", 6, "1  ", k_mar10, "FC", 100, "0", "0", 5, "100", "1 A"}},
       {row("FC", 100, Date(2026, 3, 1), "PA", 5, "1 A", "0", "400", 1),
        row("FC", 100, k_mar10, "NC", 8, "1 A", "0", "30", 6),
        row("FC", 100, Date(2026, 4, 10), "NC", 8, "1 A", "0", "30", 6),
        row("FC", 100, Date(2026, 5, 10), "NC", 8, "1 A", "0", "40", 6)}},
      {"a credit note on a document not in DOCUME still pays on its key",
       nullptr,
       {{"NC", 9, "60", 4, "1  ", k_mar10, "FC", 555, "0", "0", 5, "60", "1 A"}},
       {row("FC", 555, k_mar10, "NC", 9, "1 A", "0", "60", 4)}},
      {"a credit note without affected number plans its own rows",
       nullptr,
       {{"NC", 9, "60", 10, "1  ", k_mar10, "FC", 0, "10", "0", 5, "50", "1 A"}},
       {row("NC", 9, k_mar10, "NC", 9, "1  ", "10", "0", 999),
        row("NC", 9, Date(2026, 4, 25), "NC", 9, "1 A", "50", "0", 10)}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases reuse the same document numbers, and pkplanif adds to rows it finds, so leftovers
    // would change the next case's amounts. The clearing must come before the setup, whose rows
    // would otherwise be lost.
    exec("DELETE FROM VENCIM");
    exec("DELETE FROM DOCUME");
    if (c.setup) c.setup(*this);
    for (const Call& call : c.calls) {
      // pkplanif writes into these four arguments, so they are copied out of the constant case
      // first.
      Decimal amount = dec(call.amount);
      std::string kind = call.instalment_class;
      std::string affected_type = call.affected_type;
      long affected_number = call.affected_number;
      pkplanif(call.type, call.number, amount, call.profile, kind, call.date, affected_type, affected_number,
               dec(call.down), dec(call.rate), call.client);
      EXPECT_EQ(amount, dec(call.amount_after)) << call.type << " " << call.number;
      EXPECT_EQ(kind, call.class_after) << call.type << " " << call.number;
      // A document that pays on no other gets its own type and number back as the affected ones.
      // For a credit note with an affected number nothing is checked here.
      if (call.affected_number == 0 || call.type.rfind("NC", 0) != 0) {
        EXPECT_EQ(affected_type, call.type);
        EXPECT_EQ(affected_number, call.number);
      }
    }
    std::vector<VencRow> expected = c.rows;
    std::sort(expected.begin(), expected.end(), key_less);
    // Compares the whole table in order, so a row too many fails as well as a missing one; a case
    // with no expected rows demands an empty table.
    EXPECT_EQ(rows(), expected);
  }
}

// The planner works inside its caller's unit of work and never commits.
TEST_P(Planner, CommitsNothing) {
  // Read after SetUp has run, so that only commits made during the call can move the count.
  const long before = QV_DB_RoundTrips(hconn_default).commits;
  Decimal amount = dec("100");
  std::string kind = "1  ", affected_type;
  long affected_number = 0;
  pkplanif("FC", 300, amount, 1, kind, k_mar10, affected_type, affected_number, dec("10"), Decimal(), 5);
  EXPECT_EQ(QV_DB_RoundTrips(hconn_default).commits, before);
  // 10 down on 10 March, then 45 on 10 April and 45 on 10 May. The count proves that the call did
  // write, so an unchanged commit counter means something.
  EXPECT_EQ(rows().size(), 3u);
}

// Runs each test once per database backend and puts the backend's name in the test name.
INSTANTIATE_TEST_SUITE_P(Backends, Planner, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
