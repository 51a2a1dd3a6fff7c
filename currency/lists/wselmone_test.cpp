// The currency selection list over a real database: what the caller gets
// back (a confirmed code, or its own value), which rows the filters let
// through, paging, the row cap and "Agregar".
#include "currency/lists/wselmone.h"

#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"

namespace brevant {
namespace {

using lists_testing::column;
using lists_testing::check_cases;
using lists_testing::ListCase;
using lists_testing::ListTest;
using lists_testing::run_steps;
using lists_testing::split;


// Rows go into MONEDA before a list opens, because opening loads the first page. A script of user
// steps then runs against a CW1386, and the test compares the grid, the message boxes and the code
// that comes back. Most tests open the list through a FormDriver; one calls wselmone itself, with
// a modal runner in the user's place. Every test runs once per backend, so the expected order and
// filtering must hold on each.
class Wselmone : public ListTest {
 protected:
  // From the fourth row on, a code differs from its row number, so the two can't be confused.
  // Codes 4 and 9 stay free, 4 for a row added later and 9 for a caller's value. The name in small
  // letters shows that the filter counts case: DOLAR finds 2 and 5 but not 12.
  void currencies() {
    for (const char* row : {"1, 'PESO URUGUAYO'", "2, 'DOLAR AMERICANO'", "3, 'EURO'", "5, 'DOLAR'",
                            "7, 'REAL'", "10, 'PESO ARGENTINO'", "12, 'dolar blue'"})
      db_->exec(std::string("INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (") + row + ")");
  }
};


TEST_P(Wselmone, SelectionContract) {
  currencies();
  // An empty list tells the two ways out apart: a lowest code of 50 is above the highest stored,
  // 12, so Enter hands back 0 while Esc keeps 9. With both filters, 3 drops PESO URUGUAYO (code 1)
  // and PESO then leaves 10 alone.
  const ListCase cases[] = {
      {"confirming the first row", "enter", "1", "1,2,3,5,7,10,12", false},
      {"confirming after moving down", "down; down; click ccw1386b4", "3", "1,2,3,5,7,10,12", false},
      {"a double click confirms its row", "dblclick 4", "5", "1,2,3,5,7,10,12", false},
      {"the menu confirms", "wait 60; down; menu 1", "2", "1,2,3,5,7,10,12", false},
      {"esc returns the caller's value", "down; down; esc", "9", "1,2,3,5,7,10,12", false},
      {"salir returns the caller's value", "down; click ccw1386b5", "9", "1,2,3,5,7,10,12", false},
      {"the menu's close returns the caller's value", "wait 60; down; menu 2", "9", "1,2,3,5,7,10,12", false},
      {"an empty list confirms the empty key", "click ccw1386v16; type 50; tab; tab; enter", "0", "", true},
      {"an empty list closed keeps the value", "click ccw1386v16; type 50; tab; tab; esc", "9", "", true},
      {"a lowest code", "click ccw1386v16; type 5; tab; tab; enter", "5", "5,7,10,12", false},
      {"a name prefix", "click ccw1386v17; type DOLAR; tab; down; enter", "5", "2,5", false},
      {"a name typed in small letters is applied in capitals", "click ccw1386v17; type dolar; tab", "9",
       "2,5", false},
      {"a name filling the width matches that name only", "click ccw1386v17; type DOLAR AMERICANO; tab", "9",
       "2", false},
      {"both filters", "click ccw1386v16; type 3; tab; type PESO; tab; enter", "10", "10", false},
      {"a typed % widens as LIKE does", "click ccw1386v17; type %O; tab", "9", "1,2,3,5,10", false},
      {"a typed _ stands for one character", "click ccw1386v17; type _URO; tab", "9", "3", false},
      {"a quote is only a character of the name", "click ccw1386v17; type ' OR '1'='1; tab", "9", "", true},
      {"renovar after a change reloads", "click ccw1386v16; type 7; click ccw1386b7", "9", "7,10,12", false},
  };
  // No row has code 9, so a 9 that comes back is the caller's value and not a confirmed row.
  check_cases<CW1386>({std::begin(cases), std::end(cases)}, [] { return std::make_unique<CW1386>(9); }, "sA65Cod_mo",
                     [](const CW1386& list) { return std::to_string(list.code()); }, "9");
  // No filter text changed the table.
  static const StatementDef k_count = {"T99001", "SELECT COUNT(*) FROM MONEDA", {b_long()}, {}};
  Statement count(k_count, "TEST");
  ASSERT_EQ(count.fetch_first(), 0);
  EXPECT_EQ(count.i(1), 7);
}

TEST_P(Wselmone, OpensWithEveryCurrencyWhateverTheCallerPassed) {
  currencies();
  // 7 is stored and sits on the fifth row, so a cursor on row 1 shows that the value passed does
  // not move it.
  CW1386 list(7);
  FormDriver d(list);
  d.open();
  EXPECT_EQ(column(*list.grid, "sA65Cod_mo"), split("1,2,3,5,7,10,12"));
  EXPECT_EQ(column(*list.grid, "sA496Nom_m")[1], "DOLAR AMERICANO");
  EXPECT_EQ(d.focused(), "ccw1386s14");
  EXPECT_EQ(list.grid->ActiveRow(), 1);
}

TEST_P(Wselmone, MoreRowsThanAPageLoadAsTheUserMovesDown) {
  // With 11 rows to a page, opening loads 11, page down makes 22 and going to the end adds the
  // last 8.
  generate("MONEDA", "Cod_moneda, Nom_moneda", "i, 'MONEDA ' || i", 30);
  CW1386 list(0);
  FormDriver d(list);
  d.open();
  EXPECT_EQ(list.grid->live_rows(), 11);
  EXPECT_FALSE(list.grid->qv_all_loaded);
  run_steps(d, list, "pgdn");
  EXPECT_EQ(list.grid->live_rows(), 22);
  run_steps(d, list, "ctrlend");
  EXPECT_EQ(list.grid->live_rows(), 30);
  EXPECT_TRUE(list.grid->qv_all_loaded);
  run_steps(d, list, "enter");
  EXPECT_EQ(list.code(), 30);
}

TEST_P(Wselmone, TheRowCapKeepsTenThousandRowsAndSaysSoOnce) {
  // One row beyond the cap: the highest code is left out, and the last row that can be confirmed
  // has the cap itself as its code.
  generate("MONEDA", "Cod_moneda, Nom_moneda", "i, 'M' || i", k_qv_row_cap + 1);
  CW1386 list(0);
  FormDriver d(list);
  d.open();
  EXPECT_TRUE(d.boxes().empty());
  run_steps(d, list, "ctrlend");
  EXPECT_EQ(list.grid->live_rows(), k_qv_row_cap);
  EXPECT_TRUE(list.grid->qv_all_loaded);
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_qv_row_cap_text});
  run_steps(d, list, "ctrlend; enter");
  EXPECT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(list.code(), k_qv_row_cap);
  // Every reload counts again.
  CW1386 again(0);
  FormDriver d2(again);
  d2.open();
  // From code 2 on there are exactly as many rows as the cap. If the 11 rows of the first page
  // still counted after the reload, the list would end 11 short.
  run_steps(d2, again, "click ccw1386v16; type 2; tab; tab; ctrlend");
  EXPECT_EQ(again.grid->live_rows(), k_qv_row_cap);
}

TEST_P(Wselmone, AgregarRunsTheCurrencyScreenWithZeroAndReloads) {
  currencies();
  std::vector<QVValue> opened;
  qv_register_screen("tpmoned", [&](const QVValue& key) {
    opened.push_back(key);
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (4, 'LIBRA')");
  });
  CW1386 list(9);
  FormDriver d(list);
  d.open();
  run_steps(d, list, "down; down; click ccw1386b8");
  ASSERT_EQ(opened.size(), 1u);
  // The cursor was on code 3 and the caller passed 9; the screen gets neither, but a zero of
  // Decimal type.
  EXPECT_TRUE(qv_equal_exact(opened[0], QVValue(Decimal(0))));
  EXPECT_EQ(column(*list.grid, "sA65Cod_mo"), split("1,2,3,4,5,7,10,12"));
  EXPECT_EQ(list.grid->ActiveRow(), 1);
  run_steps(d, list, "key F6");
  EXPECT_EQ(opened.size(), 2u);

  CW1386 display(9);
  // In display mode F6 must not reach the screen, so the count stays at 2.
  display.qv_mode = Mode::display;
  FormDriver d2(display);
  d2.open();
  run_steps(d2, display, "key F6");
  EXPECT_EQ(opened.size(), 2u);
  // The registered function refers to this test's local vector, so it is taken out before that
  // vector goes.
  qv_register_screen("tpmoned", nullptr);
}

TEST_P(Wselmone, TheCallWaitsForTheListAndHandsTheCodeBack) {
  currencies();
  std::string script;
  // The script is captured by reference: each wselmone call plays the text assigned just before
  // it.
  set_modal_runner([&](QVForm& form) {
    auto& list = dynamic_cast<QVWorkPanel&>(form);
    FormDriver d(list);
    d.open();
    run_steps(d, list, script);
  });
  long code = 9;
  script = "down; enter";
  wselmone(code);
  EXPECT_EQ(code, 2);
  script = "down; esc";
  wselmone(code);
  EXPECT_EQ(code, 2);
}

TEST_P(Wselmone, PanelIdShowsAndHidesTheProgramName) {
  currencies();
  CW1386 list(9);
  FormDriver d(list);
  d.open();
  EXPECT_FALSE(list.program_field->Visible);
  EXPECT_EQ(list.program_field->Name, "ccw1386v22");
  run_steps(d, list, "key F2");
  EXPECT_TRUE(list.program_field->Visible);
  EXPECT_EQ(list.program_field->text(), "WSelMone");
  run_steps(d, list, "key F2");
  EXPECT_FALSE(list.program_field->Visible);
}

INSTANTIATE_TEST_SUITE_P(Backends, Wselmone, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
