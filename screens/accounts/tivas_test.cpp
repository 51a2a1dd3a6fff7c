// The tax-code screen driven headless over a real database: a code loaded
// with its account lines (their account names looked up) and rates, the
// key's range rules, a new code written with its lines and rates and
// committed as the focus comes back to the header, the line and rate rules,
// the dates and the billing indicator as they are typed, picked and stored,
// the deletes with their checks and cascade, and a code that another
// workstation holds.
#include "screens/accounts/tivas.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

class Tivas : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    for (const char* sql : {
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211010001, 'IVA VENTAS')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211010002, 'Iva Compras')",  // shown in capitals
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2102, 211010001)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2103, 211010002)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (3000, 999999999)",
             "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'MINIMO')",
             "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (3, 'BASICO')",
             "INSERT INTO IVAS2 (Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa) "
             "VALUES (2, 'IV', 2, 'AB', 'CTA001', 2102)",
             "INSERT INTO IVAS2 (Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa) "
             "VALUES (2, 'IC', 13, '  ', '      ', 2103)",
             "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2026-01-01', 9, 1, 10)",
             "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2026-07-01', 12, 0, 12)",
             "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2025-01-01', 8, 0, 8)",
         })
      db_->exec(sql);
    show_user_panel();
  }
  void TearDown() override {
    set_tivas_imputation_prompt(nullptr);
    ScreenTest::TearDown();
  }
  // One work-table field down the grid's rows, "IV|IC|" (the insert row last).
  static std::string shown(CQvSubTrn& g, const std::string& field, int decimals = 0) {
    std::string out;
    int f = g.table->field_index(field);
    for (int p = 1; p <= g.live_rows(); ++p) {
      const QVValue& v = g.table->cell(p, f);
      if (p > 1) out += "|";
      if (const auto* d = std::get_if<Decimal>(&v))
        out += d->to_string(decimals);
      else if (const auto* date = std::get_if<Date>(&v))
        out += qv_grid_date_text(*date);
      else
        out += qv_rtrim(std::get<std::string>(v));
    }
    return out;
  }
  // Into the account lines of the code on screen.
  static void into_lines(FormDriver& d) { d.run("tab; tab"); }
};

TEST_P(Tivas, OpensOnTheLowestCodeWithItsLinesAndRates) {
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT268A2020"), "2");
  EXPECT_EQ(value(screen, "CT268A2014"), "MINIMO");
  EXPECT_EQ(value(screen, "CT268V15"), "BREVANT DEMOSTRACION S.A.");
  ASSERT_EQ(screen.grids.size(), 2u);
  EXPECT_EQ(shown(*screen.grids[0], "A2021Item"), "IC|IV|");
  EXPECT_EQ(shown(*screen.grids[0], "A119Cod_i", 3), "2103.000|2102.000|0.000");
  // Each line shows its account's name, and its billing indicator by name:
  // one that the list does not hold shows blank.
  // The names as stored; the column shows them in capitals.
  EXPECT_EQ(shown(*screen.grids[0], "A148Nom_r"), "Iva Compras|IVA VENTAS|");
  EXPECT_EQ(screen.grids[0]->cell_text(1, 3), "IVA COMPRAS");
  EXPECT_EQ(shown(*screen.grids[0], "A2017IvaE"), "|Gravado a Tasa Mínima|sin definir");
  // Rates oldest first; the total always shows the row's rate.
  EXPECT_EQ(shown(*screen.grids[1], "A2022IvaF"), "01/01/2025|01/01/2026|01/07/2026|");
  EXPECT_EQ(shown(*screen.grids[1], "A1042IvaP", 2), "8.00|10.00|12.00|0.00");
  d.run("click cCT268B11");  // next
  EXPECT_EQ(value(screen, "CT268A2020"), "3");
  EXPECT_EQ(shown(*screen.grids[0], "A2021Item"), "");
}

TEST_P(Tivas, AnEmptyTableOpensOnANewCode) {
  db_->exec("DELETE FROM IVAHIS");
  db_->exec("DELETE FROM IVAS2");
  db_->exec("DELETE FROM IVAS");
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT268A2020"), "0");
}

TEST_P(Tivas, TheKeyStaysWithinOneToTwenty) {
  struct Case {
    const char* typed;
    const char* message;  // "" accepted
    const char* mode;
  };
  const Case cases[] = {
      {"21", "Campo Código IVA fuera de rango", "INS"},
      {"0", "El IVA debe ser mayor que cero", "INS"},
      {"20", "", "INS"},
      {"3", "", "UPD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    d.run(std::string("type ") + c.typed + "; tab");
    if (*c.message) {
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
      EXPECT_EQ(d.focused(), "CT268A2020");
    } else {
      EXPECT_TRUE(d.boxes().empty());
      EXPECT_EQ(d.focused(), "CT268A2014");
    }
    EXPECT_EQ(screen.qv_mode, c.mode);
  }
}

// Each grid's row is a new or a stored one as its existence read finds it
// now: a line or a rate another station removed or stored again while the
// grids are open, came back to or entered on from the other grid.
TEST_P(Tivas, EachGridsRowModeFollowsWhatIsStored) {
  struct Case {
    const char* grid;
    const char* other;  // the grid entered in between
    const char* remove;  // the grid's first row
    const char* restore;
  };
  const Case cases[] = {
      {"CT268S29", "CT268S34", "DELETE FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'IC'",
       "INSERT INTO IVAS2 (Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa) "
       "VALUES (2, 'IC', 13, '  ', '      ', 2103)"},
      {"CT268S34", "CT268S29", "DELETE FROM IVAHIS WHERE Cod_iva = 2 AND IvaFchVig = '2025-01-01'",
       "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2025-01-01', 8, 0, 8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("type 2; tab");
    d.click(c.grid);
    ASSERT_EQ(d.focused(), c.grid);
    CQvSubTrn& grid = *screen.grids[std::string(c.grid) == "CT268S29" ? 0 : 1];
    expect_row_modes_follow_the_store(screen, grid, c.remove, c.restore, [&] {
      d.click(c.other);
      d.click(c.grid);
    });
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    // Closed as a clerk closes it, so that the next case finds the record free.
    d.click(screen.close_button->Name);
    EXPECT_TRUE(screen.released);
  }
}

TEST_P(Tivas, ANewCodeItsLinesAndRatesAreCommittedTogether) {
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 5; tab; type exento; tab");
  ASSERT_EQ(d.focused(), "CT268S29");
  // Entering the grid wrote the code, not yet committed.
  EXPECT_EQ(seen("SELECT Des_res_iv FROM IVAS WHERE Cod_iva = 5"), "");
  d.run("type iv; tab; type 2102; tab");
  EXPECT_EQ(shown(*screen.grids[0], "A2017IvaE"), "Exento de IVA");  // a new line starts so
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(shown(*screen.grids[0], "A2021Item"), "IV|");
  d.esc();  // on to the rates
  ASSERT_EQ(d.focused(), "CT268S34");
  d.run("type 01/03/2026; tab; type 22; tab");
  EXPECT_EQ(shown(*screen.grids[1], "A1042IvaP", 2), "22.00");  // the total follows the rate
  d.run("tab");
  d.run("type 01/09/2026; tab; type 22; tab; type 10; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();  // back to the key: the commit point
  EXPECT_EQ(seen("SELECT Des_res_iv FROM IVAS WHERE Cod_iva = 5"), "EXENTO");
  EXPECT_EQ(seen("SELECT IvaEqDGI FROM IVAS2 WHERE Cod_iva = 5 AND ItemIVA = 'IV'"), "1");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 5 AND IvaPor = 22 AND IvaPct2 = 22 AND IvaPct1 = 0"),
            "1");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 5 AND IvaPor = 10"), "1");
  // No column of a new row is left NULL.
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 5 AND TipoZRN IS NOT NULL AND CtaZRN IS NOT NULL"), "1");
  EXPECT_EQ(screen.qv_mode, "INS");  // a new empty code follows
  EXPECT_EQ(value(screen, "CT268A2020"), "0");
}

TEST_P(Tivas, AccountLineRules) {
  struct Case {
    const char* steps;
    const char* message;
  };
  const Case cases[] = {
      {"type XX; tab", "Campo ItemIVA fuera de rango"},
      {"type CV; tab; type 7777; tab", "No existe \"Imputacion\".."},
      {"type CV; tab; type 3000; tab", "No existe \"Rubro\".."},
      {"type CV; tab; type 0; tab", "No existe \"Imputacion\".."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    into_lines(d);
    ASSERT_EQ(d.focused(), "CT268S29");
    screen.KeyPress(qvkey::k_down);
    screen.KeyPress(qvkey::k_down);
    d.run(c.steps);
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
    d.recorder().shown.clear();
    d.esc();
    d.esc();
  }
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2"), "2");
}

TEST_P(Tivas, RateRules) {
  struct Case {
    const char* steps;
    const char* message;  // "" accepted
  };
  const Case cases[] = {
      {"type 01/01/2027; tab; type 1000; tab", "Campo % Tasa fuera de rango"},
      {"type 01/01/2027; tab; type -0.01; tab", "Campo % Tasa fuera de rango"},
      {"type 01/01/2027; tab; type 999.99; tab", ""},
      {"type 01/01/2027; tab; type 12; tab; type 100; tab", "Campo % Total fuera de rango"},
      {"type 01/01/2027; tab; type 12; tab; type -1; tab", "Campo % Total fuera de rango"},
      // A text that is no date is refused; the data store never sees it.
      {"type 30/02/2026; tab", "Campo Vigencia fuera de rango"},
      {"type 01/13/2026; tab", "Campo Vigencia fuera de rango"},
      {"type 2026-01-01; tab", "Campo Vigencia fuera de rango"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    into_lines(d);
    d.esc();
    ASSERT_EQ(d.focused(), "CT268S34");
    d.run(c.steps);
    std::vector<std::string> expected;
    if (*c.message) expected.push_back(c.message);
    EXPECT_EQ(d.boxes(), expected);
    d.recorder().shown.clear();
    d.esc();
    d.esc();
  }
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2 AND IvaFchVig = '2027-01-01'"), "0");
}

// A rate's date typed as day, month and four-digit year, and a line's
// billing indicator picked from its list by the start of its name: what the
// cell shows, what the operator reads and what is stored.
TEST_P(Tivas, DatesAndBillingIndicatorsAsTypedShownAndStored) {
  struct Case {
    int grid;           // 0 the account lines, 1 the rates
    const char* steps;  // from the insert row's first cell
    const char* field;  // the work field that shows the result
    const char* cell;   // what the new row shows there
    const char* message;
    const char* stored;  // a count that is 1 once the row is written
  };
  const Case cases[] = {
      {1, "type 15/03/2027; tab; type 5; tab; tab", "A2022IvaF", "01/01/2025|01/01/2026|01/07/2026|15/03/2027|", "",
       "SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2 AND IvaFchVig = '2027-03-15' AND IvaPct2 = 5"},
      {1, "type 31/04/2027; tab", "A2022IvaF", "01/01/2025|01/01/2026|01/07/2026|", "Campo Vigencia fuera de rango",
       ""},
      {0, "type CC; tab; type 2102; tab; type gravado a tasa b; tab", "A2017IvaE",
       "|Gravado a Tasa Mínima|Gravado a Tasa Básica|sin definir", "",
       "SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'CC' AND IvaEqDGI = 3"},
      {0, "type CC; tab; type 2102; tab; type SIN; tab", "A2017IvaE", "|Gravado a Tasa Mínima|sin definir|sin definir",
       "", "SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'CC' AND IvaEqDGI = 0"},
      // A text that no entry begins with leaves the entry as it was.
      {0, "type CC; tab; type 2102; tab; type Zona; tab", "A2017IvaE", "|Gravado a Tasa Mínima|Exento de IVA|sin definir",
       "", "SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'CC' AND IvaEqDGI = 1"},
      // The account's name is looked up as the imputation is left.
      {0, "type CC; tab; type 2103; tab", "A148Nom_r", "Iva Compras|IVA VENTAS|Iva Compras", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    into_lines(d);
    if (c.grid == 1) d.esc();
    CQvSubTrn& g = *screen.grids[static_cast<size_t>(c.grid)];
    ASSERT_EQ(d.focused(), g.Name);
    while (!g.on_insert_row()) screen.KeyPress(qvkey::k_down);
    d.run(c.steps);
    std::vector<std::string> expected;
    if (*c.message) expected.push_back(c.message);
    EXPECT_EQ(d.boxes(), expected);
    EXPECT_EQ(shown(g, c.field), c.cell);
    d.recorder().shown.clear();
    d.esc();
    if (c.grid == 0) d.esc();
    if (*c.stored) {
      EXPECT_EQ(seen(c.stored), "1");
    }
    db_->exec("DELETE FROM IVAS2 WHERE ItemIVA = 'CC'");
    db_->exec("DELETE FROM IVAHIS WHERE IvaFchVig > '2026-12-31'");
  }
}

// A rate left without a date is stored with the empty date and shows none
// when it is loaded again, before every other rate.
TEST_P(Tivas, ARateWithoutADate) {
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  into_lines(d);
  d.esc();
  while (!screen.grids[1]->on_insert_row()) screen.KeyPress(qvkey::k_down);
  d.type("");
  d.run("tab; type 3; tab; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2 AND IvaFchVig = '0001-01-01' AND IvaPct2 = 3"), "1");
  into_lines(d);
  EXPECT_EQ(shown(*screen.grids[1], "A2022IvaF"), "|01/01/2025|01/01/2026|01/07/2026|");
}

TEST_P(Tivas, ChangingALineKeepsItsOutsideAccount) {
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  into_lines(d);
  screen.KeyPress(qvkey::k_down);  // IV
  d.run("type IV; tab; type 2103; tab; type Gravado a Tasa B; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();
  d.esc();
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'IV' AND Cod_imputa = 2103"), "1");
  EXPECT_EQ(seen("SELECT CtaZRN FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'IV'"), "CTA001");
  EXPECT_EQ(seen("SELECT IvaEqDGI FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'IV'"), "3");
}

// A billing indicator that the list does not hold shows blank and is kept
// as stored when the line is written for its other columns.
TEST_P(Tivas, AnIndicatorOutsideTheListIsKept) {
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  into_lines(d);  // IC, indicator 13
  d.run("tab; type 2102; tab");
  EXPECT_EQ(screen.grids[0]->text(), "");
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();
  d.esc();
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'IC' AND Cod_imputa = 2102 AND "
                 "IvaEqDGI = 13"),
            "1");
}

TEST_P(Tivas, F4OnTheImputationOpensTheImputationList) {
  set_tivas_imputation_prompt([](Decimal& code) { code = Decimal(2103); });
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  d.fkey(4);  // nothing on the key
  EXPECT_EQ(value(screen, "CT268A2020"), "2");
  into_lines(d);
  screen.KeyPress(qvkey::k_down);
  screen.KeyPress(qvkey::k_down);
  d.run("type CC; tab");
  d.fkey(4);
  EXPECT_EQ(shown(*screen.grids[0], "A119Cod_i", 3), "2103.000|2102.000|2103.000");
  // Left, the imputation chosen is looked up: its account's name shows.
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(shown(*screen.grids[0], "A148Nom_r"), "Iva Compras|IVA VENTAS|Iva Compras");
}

TEST_P(Tivas, ATotalTypedOverTheRateIsStoredAsTyped) {
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  into_lines(d);
  d.esc();
  ASSERT_EQ(d.focused(), "CT268S34");
  d.run("type 01/01/2025; tab; type 9; tab; type 7.5; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2 AND IvaPct2 = 9 AND IvaPor = 7.5"), "1");
  // A total that could not be stored is refused.
  into_lines(d);
  d.esc();
  d.run("type 01/01/2027; tab; type 150; tab; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo % Total fuera de rango"}));
  // An updated rate keeps its second percentage.
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2 AND IvaPct2 = 10 AND IvaPct1 = 1"), "1");
}

TEST_P(Tivas, ACodeThatAnotherTableNamesStays) {
  struct Case {
    std::vector<const char*> rows;
    const char* message;
  };
  const Case cases[] = {
      {{"INSERT INTO DOCUME (DocuTip, DocuNro, DocuCodIva) VALUES ('FC', 1, 2)",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, ProdIva) VALUES (1, 1, 2)"},
       "Eliminación no válida, hay información en %1 Docume "},
      {{"INSERT INTO DGIRLIN (DGIRForm, DGIRLin, DGIRIVA) VALUES (1, 1, 2)"},
       "Eliminación no válida, hay información en %1 Linea de Retención DGI "},
      {{"INSERT INTO CDOCUM (CDocuTip, CDocuNro, Nro_acreed, CDocuCodIv) VALUES ('FC', 1, 1, 2)"},
       "Eliminación no válida, hay información en %1 Comprobante de Compra "},
      {{"INSERT INTO SUBFAM (Cod_famili, SFamCod, ProdIva) VALUES (1, 1, 2)"},
       "Eliminación no válida, hay información en %1 SubFamilia "},
      {{"INSERT INTO PRODPR (Cod_lista, Cod_prod, Pcod_iva) VALUES (1, 100, 2)"},
       "Eliminación no válida, hay información en %1 Producto en Lista "},
      {{"INSERT INTO CDOCUL (CDocuTip, CDocuNro, Nro_acreed, CDocuNroLi, CDocuIvaLi) VALUES ('FC', 1, 1, 1, 2)"},
       "Eliminación no válida, hay información en %1 Linea de Compra "},
      {{"INSERT INTO CARPTI (CarpTipo, CTiCodIVA) VALUES ('IMP', 2)"},
       "Eliminación no válida, hay información en %1 Tipo de Carpeta "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    for (const char* sql : c.rows) db_->exec(sql);
    {
      CT268 screen(0);
      FormDriver d(screen);
      d.open();
      d.answer(Answer::Yes);
      d.run("click cCT268B5");
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
      EXPECT_EQ(screen.qv_mode, "UPD");
      d.esc();
    }
    for (const char* t : {"DOCUME", "SUBFAM", "DGIRLIN", "CDOCUM", "PRODPR", "CDOCUL", "CARPTI"})
      db_->exec(std::string("DELETE FROM ") + t);
    EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2"), "3");
  }
}

TEST_P(Tivas, ADeletedCodeTakesItsRatesAndLinesAlong) {
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  d.answer(Answer::No);
  d.run("click cCT268B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Ivas ?"}));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS WHERE Cod_iva = 2"), "1");
  d.answer(Answer::Yes);
  d.run("click cCT268B5");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2"), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2"), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS WHERE Cod_iva = 2"), "0");
  EXPECT_EQ(value(screen, "CT268A2020"), "3");
  EXPECT_EQ(screen.qv_mode, "UPD");
  // The highest code gone, a new code is offered.
  d.answer(Answer::Yes);
  d.run("click cCT268B5");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS"), "0");
  EXPECT_EQ(value(screen, "CT268A2020"), "0");
  EXPECT_EQ(screen.qv_mode, "INS");
}

// Another station changes the code while its delete is asked: nothing is
// written until the code is read again and found as shown, so given up,
// every rate and line stays; retried, the code goes with them as it is now.
// (With row locks the code is held from the delete's read: the change is
// made before it, and refuses the delete until it is committed.)
TEST_P(Tivas, ADeleteOfACodeChangedElsewhereKeepsEveryRowUntilRetried) {
  const bool row_locks = db_->backend() == Backend::PostgreSQL;
  RawConnection station(db_->connect_string(), db_->session_setup(), !row_locks);
  auto rows = [this] {
    return seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2") + " " +
           seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2") + " " +
           seen("SELECT COUNT(*) FROM IVAS WHERE Cod_iva = 2");
  };
  const std::string change = "UPDATE IVAS SET Des_res_iv = 'OTRO' WHERE Cod_iva = 2";
  {
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    if (row_locks) {
      ASSERT_TRUE(station.exec(change)) << station.last_error();
    }
    d.recorder().on_shown = [&](const Shown& s) {
      if (!row_locks && s.text == "Eliminar toda la información en Ivas ?") station.exec(change);
    };
    d.answer(Answer::Yes);
    d.answer(Answer::Cancel);
    d.run("click cCT268B5");
    const std::vector<std::string> told =
        row_locks ? std::vector<std::string>{"Registro reservado por otro"}
                  : std::vector<std::string>{"Eliminar toda la información en Ivas ?", "IVAS   modificado por otro"};
    EXPECT_EQ(d.boxes(), told);
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.esc();
  }
  if (row_locks) station.commit();
  EXPECT_EQ(rows(), "3 2 1");
  EXPECT_EQ(seen("SELECT Des_res_iv FROM IVAS WHERE Cod_iva = 2"), "OTRO");

  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  d.recorder().on_shown = [&](const Shown& s) {
    if (!row_locks && s.text == "Eliminar toda la información en Ivas ?")
      station.exec("UPDATE IVAS SET Des_res_iv = 'OTRA VEZ' WHERE Cod_iva = 2");
  };
  d.answer(Answer::Yes);
  d.answer(Answer::Retry);
  d.run("click cCT268B5");
  EXPECT_EQ(d.boxes().size(), row_locks ? 1u : 2u);
  EXPECT_EQ(rows(), "0 0 0");
  EXPECT_EQ(value(screen, "CT268A2020"), "3");
}

TEST_P(Tivas, ALineDeleteWaitsForTheNextCommit) {
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  into_lines(d);
  screen.KeyPress(qvkey::k_down);
  screen.KeyPress(qvkey::k_down);
  d.run("click cCT268B5");  // the insert row: nothing
  EXPECT_TRUE(d.boxes().empty());
  screen.KeyPress(qvkey::k_up);
  screen.KeyPress(qvkey::k_up);
  d.answer(Answer::Yes);
  d.run("click cCT268B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(shown(*screen.grids[0], "A2021Item"), "IV|");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2"), "2");
  d.esc();
  d.esc();
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2"), "1");
}

TEST_P(Tivas, HeldOnAnEntryCode) {
  struct Case {
    long entry;
    const char* mode;
    const char* description;
    const char* message;  // "" none; with a message the screen closes
  };
  const Case cases[] = {
      {3, "UPD", "BASICO", ""},
      {7, "INS", "", ""},
      {25, "INS", "", "Campo Código IVA fuera de rango"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    CT268 screen(c.entry);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(value(screen, "CT268A2020"), std::to_string(c.entry));
    EXPECT_EQ(value(screen, "CT268A2014"), c.description);
    if (*c.message) {
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
      EXPECT_TRUE(screen.released);
      continue;
    }
    EXPECT_EQ(screen.qv_mode, c.mode);
    EXPECT_EQ(d.focused(), "CT268A2014");  // the key is passed over
    d.esc();
    EXPECT_EQ(screen.av16cod, c.entry);
  }
}

TEST_P(Tivas, TheSelectListPutsItsCodeIntoTheKey) {
  // The operator confirms the second row of the list.
  set_modal_runner([](QVForm& form) {
    FormDriver d(form);
    d.open();
    form.KeyPress(qvkey::k_down);
    d.run("click ccw1366b4");
  });
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("click cCT268B9");
  EXPECT_EQ(value(screen, "CT268A2020"), "3");
  EXPECT_EQ(value(screen, "CT268A2014"), "BASICO");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(d.focused(), "CT268A2020");
  // Closed without a choice: the first code not below the key is shown.
  set_modal_runner([](QVForm& form) {
    FormDriver d(form);
    d.open();
    d.esc();
  });
  d.run("type 1; click cCT268B9");
  EXPECT_EQ(value(screen, "CT268A2020"), "2");
  set_modal_runner(nullptr);
  d.esc();
}

INSTANTIATE_TEST_SUITE_P(Backends, Tivas, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

class TivasLocks : public Tivas {};

TEST_P(TivasLocks, ACodeHeldElsewhereIsRefused) {
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Des_res_iv FROM IVAS WHERE Cod_iva = 3 FOR UPDATE")) << holder.last_error();
  {
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("type 3; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    EXPECT_EQ(d.focused(), "CT268A2020");
  }
  {
    CT268 screen(3);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    EXPECT_TRUE(screen.released);
  }
  holder.commit();
  // A rate row held elsewhere is neither taken up nor deleted.
  ASSERT_TRUE(holder.exec("SELECT IvaPor FROM IVAHIS WHERE Cod_iva = 2 AND IvaFchVig = '2026-01-01' FOR UPDATE"))
      << holder.last_error();
  {
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    into_lines(d);
    d.esc();
    ASSERT_EQ(d.focused(), "CT268S34");
    d.run("type 01/01/2026; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    d.recorder().shown.clear();
    ASSERT_EQ(screen.grids[1]->ActiveRow(), 2);  // the held row
    d.answer(Answer::Yes);
    d.run("click cCT268B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    d.esc();
    d.esc();
  }
  holder.commit();
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2"), "3");
}

// Every rate and line of a code is taken before any row goes: one held
// elsewhere is waited for, or the delete given up with nothing deleted.
TEST_P(TivasLocks, ADeleteWaitsForTheCodesRowsHeldElsewhere) {
  struct Case {
    const char* hold;
    const char* message;
  };
  const Case cases[] = {
      {"SELECT IvaPor FROM IVAHIS WHERE Cod_iva = 2 AND IvaFchVig = '2026-07-01' FOR UPDATE",
       "IVAHIS   reservado por otro"},
      {"SELECT IvaEqDGI FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'IC' FOR UPDATE", "IVAS2   reservado por otro"},
  };
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(holder.exec(c.hold)) << holder.last_error();
    CT268 screen(0);
    FormDriver d(screen);
    d.open();
    d.answer(Answer::Yes);
    d.answer(Answer::Cancel);
    d.run("click cCT268B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Ivas ?", c.message}));
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.esc();
    holder.commit();
    EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2"), "3");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2"), "2");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS WHERE Cod_iva = 2"), "1");
  }
  // Retried once the row is free, the code goes with its rows.
  ASSERT_TRUE(holder.exec(cases[0].hold)) << holder.last_error();
  CT268 screen(0);
  FormDriver d(screen);
  d.open();
  d.recorder().on_shown = [&holder](const Shown& s) {
    if (s.text == "IVAHIS   reservado por otro") holder.commit();
  };
  d.answer(Answer::Yes);
  d.answer(Answer::Retry);
  d.run("click cCT268B5");
  EXPECT_EQ(d.boxes().size(), 2u);
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2"), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2"), "0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM IVAS WHERE Cod_iva = 2"), "0");
  EXPECT_EQ(value(screen, "CT268A2020"), "3");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, TivasLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
