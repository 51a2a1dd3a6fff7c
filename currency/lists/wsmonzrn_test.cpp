// The outside-system currency list over a real database: the code handed
// back for a confirmed outside currency (found, or created under the next
// code), closing without a choice, its prefix filters with their case, and
// pkreamon's new currency.
#include "currency/lists/wsmonzrn.h"

#include "testing/screens/list_test.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"

namespace brevant {
namespace {

using lists_testing::column;
using lists_testing::ListTest;
using lists_testing::run_steps;
using lists_testing::split;

// Outside currencies go into YMONEDA and, where a test needs them, own currencies into MONEDA; a
// CW1513 is then driven by a script. Confirming a row may write to MONEDA, so the tests check the
// row count as well as the code handed back. Rows created by one script stay for the next one in
// the same test, which makes the order of cases matter.
class Wsmonzrn : public ListTest {
 protected:
  // USD and usd differ in case alone, which the filter tests rely on. The euro's name has 24
  // characters, more than the 15 a MONEDA name takes, so creating it shows the cut.
  void outside() {
    for (const char* row : {"'ARS', 'PESO ARGENTINO'", "'EUR', 'EURO DE LA UNION EUROPEA'", "'USD', 'DOLAR'",
                            "'UYU', 'PESO URUGUAYO'", "'usd', 'dolar minusculas'"})
      db_->exec(std::string("INSERT INTO YMONEDA (MonCod, Mondes) VALUES (") + row + ")");
  }
  void moneda(int code, const char* outside_code) {
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, YMoneCod) VALUES (" + std::to_string(code) +
              ", 'M', '" + outside_code + "')");
  }
  long count_moneda() {
    static const StatementDef k_count = {"T99002", "SELECT COUNT(*) FROM MONEDA", {b_long()}, {}};
    Statement count(k_count, "TEST");
    count.fetch_first();
    long n = count.i(1);
    count.closable();
    return n;
  }
  // The MONEDA row of a code: name, symbol, outside code, kind.
  std::vector<std::string> row(long code) {
    static const StatementDef k_row = {
        "T99003", "SELECT Nom_moneda, Simbolo_mo, YMoneCod, MoneCotiza, Redondeo_m FROM MONEDA WHERE Cod_moneda = ?",
        {b_char(15), b_char(5), b_char(3), b_char(1), b_dec(6, 3)}, {b_short(2)}};
    Statement s(k_row, "TEST");
    // A missing row answers with an empty vector, so the caller's comparison fails without reading
    // columns that were not fetched.
    if (s.set(1, code).fetch_first() != 0) return {};
    std::vector<std::string> out{qv_rtrim(s.s(1)), qv_rtrim(s.s(2)), s.s(3), s.s(4), s.d(5).to_string(0)};
    s.closable();
    return out;
  }
  // Opens the list with `passed`, runs the steps, answers the code.
  long run(long passed, const std::string& script, std::vector<std::string>* codes = nullptr) {
    // One test may call run() many times; each call starts from a reset application and a new
    // list, while the tables keep their rows.
    QVApplication::get().reset();
    CW1513 list(passed);
    FormDriver d(list);
    d.open();
    run_steps(d, list, script);
    if (codes) *codes = column(*list.grid, "sA2337YMon");
    return list.code();
  }
};

TEST_P(Wsmonzrn, ConfirmingMapsTheOutsideCurrencyToItsMonedaCode) {
  outside();
  moneda(1, "UYU");
  moneda(2, "USD");
  // Three blanks point to no outside currency. The row still raises the highest code to 7, so the
  // next one created is 8.
  moneda(7, "   ");
  // The cases depend on their order: the second creates EUR as code 8, taking MONEDA from 3 rows
  // to 4, and the third finds it there and leaves 4. No row has code 55, so a 55 that comes back
  // is the value passed.
  struct Case {
    const char* what;
    const char* script;
    long returned;
    long monedas_after;
  } cases[] = {
      {"a mapped currency gives its code", "click ccw1513v16; type US; tab; tab; enter", 2, 3},
      {"an unmapped one is created under the highest code plus 1", "down; enter", 8, 4},
      {"confirming it again finds it", "down; enter", 8, 4},
      {"esc returns the caller's value and creates nothing", "down; down; down; esc", 55, 4},
      {"salir likewise", "down; down; click ccw1513b5", 55, 4},
      {"an empty list creates nothing", "click ccw1513v17; type ZZZ; tab; enter", 55, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(55, c.script), c.returned);
    EXPECT_EQ(count_moneda(), c.monedas_after);
  }
  EXPECT_EQ(row(8), (std::vector<std::string>{"EURO DE LA UNIO", "EUR", "EUR", "C", "0"}));
}

TEST_P(Wsmonzrn, ACancelledScanCreatesNothingAndKeepsTheListOpen) {
  outside();
  moneda(3, "UYU");
  CW1513 list(55);
  FormDriver d(list);
  d.open();
  // The Esc waits until pkreamon scans MONEDA, which needs a row to read, here code 3. The
  // cancelled scan leaves the created code at 0, the second lookup finds nothing, and EnterEvent
  // restores 55 without releasing the list.
  d.recorder().keys.push_back(qvkey::k_esc);
  d.answer(Answer::Yes);
  run_steps(d, list, "enter");
  EXPECT_EQ(count_moneda(), 1);
  EXPECT_FALSE(list.released);
  EXPECT_EQ(list.code(), 55);
  run_steps(d, list, "enter");  // without a cancel the currency is made
  EXPECT_EQ(list.code(), 4);
  EXPECT_EQ(count_moneda(), 2);
}

TEST_P(Wsmonzrn, AnEmptyMonedaGivesTheNewCurrencyCodeOne) {
  outside();
  // With no row to scan, pkreamon adds 1 to the 0 it was given.
  EXPECT_EQ(run(0, "enter"), 1);
  EXPECT_EQ(row(1), (std::vector<std::string>{"PESO ARGENTINO", "ARS", "ARS", "C", "0"}));
}

TEST_P(Wsmonzrn, PrefixFiltersCountCapitals) {
  outside();
  // A blank filter is trimmed to nothing and becomes "%", which lets all five rows through. Unlike
  // the MONEDA list, a typed u stays small and finds usd alone.
  struct Case { const char* script; const char* codes; } cases[] = {
      {"", "ARS,EUR,USD,UYU,usd"},
      {"click ccw1513v16; type U; tab; tab", "USD,UYU"},
      {"click ccw1513v16; type u; tab; tab", "usd"},
      {"click ccw1513v17; type PESO; tab", "ARS,UYU"},
      {"click ccw1513v17; type %UNION; tab", "EUR"},
      {"click ccw1513v16; type U_D; tab; tab", "USD"},
      {"click ccw1513v16; type '; tab; tab", ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> codes;
    run(0, c.script, &codes);
    std::string joined;
    for (const auto& s : codes) joined += (joined.empty() ? "" : ",") + s;
    EXPECT_EQ(joined, c.codes) << c.script;
  }
}

TEST_P(Wsmonzrn, AgregarIsHiddenAndOnlyReloads) {
  outside();
  CW1513 list(0);
  FormDriver d(list);
  d.open();
  EXPECT_FALSE(list.add->Visible);
  // Added after the list has opened, so BRL can appear only through a reload. F6 still reaches the
  // event although the button is hidden.
  db_->exec("INSERT INTO YMONEDA (MonCod, Mondes) VALUES ('BRL', 'REAL')");
  run_steps(d, list, "down; key F6");
  EXPECT_EQ(column(*list.grid, "sA2337YMon"), split("ARS,BRL,EUR,USD,UYU,usd"));
  EXPECT_EQ(list.grid->ActiveRow(), 1);
  EXPECT_EQ(count_moneda(), 0);
}

TEST_P(Wsmonzrn, RowsSkippedByTheCaseTestDoNotCountTowardsThePage) {
  generate("YMONEDA", "MonCod, Mondes", "'A' || i, 'DESCRIPCION'", 30);
  CW1513 list(0);
  FormDriver d(list);
  d.open();
  EXPECT_EQ(list.grid->live_rows(), 11);
  run_steps(d, list, "ctrlend; enter");
  EXPECT_EQ(list.grid->live_rows(), 30);
  // MONEDA is empty here, so whichever outside row is confirmed becomes code 1.
  EXPECT_EQ(list.code(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Wsmonzrn, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
