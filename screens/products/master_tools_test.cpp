// The product-master tools over a real database: the master's description,
// the alternative-code check, the weight replication with its map
// percentages and aperture filter (and a sibling held elsewhere), the
// aperture filter dialog and the list of a master's products.
#include "screens/products/master_tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testing/forms/formdriver.h"
#include "screens/products/wfiltro.h"
#include "screens/products/wselprdmast.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;

// Checks the master tools and the two dialogs around them against real tables, all built on master
// 7 in family 1 and group 3. Tests add their own products through product() and read the stored
// result back through weight(). The replication tests pass the source as a struct and look only at
// what reached PRODUC. The dialog tests drive CW573 and CW1434 through a form driver and check
// their public fields.
class MasterTools : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    // The aperture flags read S, S, N, blank, N, S, N in filter order. The dialog test expects
    // boxes 1, 2, 4 and 6 enabled, so the blank colour flag counts like S and only N disables a
    // box.
    db_->exec("INSERT INTO MASTER (MastCod, MastDes, Cod_famili, ProdGrupCo, MastApElab, MastApTall, MastApVari, "
              "MastApColo, MastApOrig, MastApPart, MastApFact) VALUES (7, 'REFRESCOS', 1, 3, 'S', 'S', 'N', "
              "' ', 'N', 'S', 'N')");
  }
  // The string must supply the fifteen columns after the code in the order listed here, from the
  // master to the alternative code, with text already quoted.
  void product(long code, const std::string& values) {
    db_->exec("INSERT INTO PRODUC (Cod_prod, ProdMastCo, Cod_famili, ProdGrupCo, SFamCod, TalleNro, VariNro, ColrCod, "
              "OrigNro, PartiCod, ProdFactor, ProdPeso, PesoMapa, Des_prod, DSTK_BAJA_, ProdCodAlt) VALUES (" +
              std::to_string(code) + ", " + values + ")");
  }
  // Gives weight and map as one text, such as "1.8000/5". Parsing and printing with four decimals
  // evens out how a backend writes the number; text that does not parse is shown as it came.
  std::string weight(long code) {
    std::string w = seen("SELECT ProdPeso FROM PRODUC WHERE Cod_prod = " + std::to_string(code));
    auto d = Decimal::parse(w);
    return (d ? d->to_string(4) : w) + "/" + seen("SELECT PesoMapa FROM PRODUC WHERE Cod_prod = " +
                                                  std::to_string(code));
  }
};

TEST_P(MasterTools, MasterDescriptionAndAlternativeCode) {
  db_->exec("INSERT INTO PRODUC (Cod_prod, ProdCodAlt) VALUES (10, 'ALT-A')");
  db_->exec("INSERT INTO PRODUC (Cod_prod, ProdCodAlt) VALUES (11, 'ALT-B')");
  db_->exec("INSERT INTO PRODUC (Cod_prod, ProdCodAlt) VALUES (12, 'ALT-B')");
  struct Desc {
    long master;
    std::string given, expected;
  };
  // The given text differs from case to case, so a master that is not found must leave exactly
  // that text behind.
  for (const Desc& c : std::vector<Desc>{{7, "", "REFRESCOS"}, {0, "  ", "  "}, {8, "ANTES", "ANTES"}}) {
    std::string d = c.given;
    pgetmdes(Decimal(c.master), d);
    // Trailing blanks are dropped on both sides, so padding of the description column does not
    // matter.
    EXPECT_EQ(qv_rtrim(d), qv_rtrim(c.expected)) << c.master;
  }
  struct Alt {
    long product;
    const char* code;
    int found;
  };
  for (const Alt& c : std::vector<Alt>{{10, "ALT-A", 0},     // only the product itself
                                       {11, "ALT-B", 1},     // and another product too
                                       {12, "ALT-B", 1},     // whatever the order
                                       {0, "ALT-A", 1},      // a product not stored yet
                                       {10, "NINGUNO", 0}}) {
    // Starting at 9 proves that the call sets the result itself, for 0 as well as for 1.
    int found = 9;
    pfndalte(Decimal(c.product), c.code, found);
    EXPECT_EQ(found, c.found) << c.product << " " << c.code;
  }
}

TEST_P(MasterTools, WeightReplication) {
  // Only subfamilies 10 and 20 belong to the master, which leaves out product 105 in subfamily 30.
  db_->exec("INSERT INTO MASTSF (MastCod, SFamCod) VALUES (7, 10)");
  db_->exec("INSERT INTO MASTSF (MastCod, SFamCod) VALUES (7, 20)");
  db_->exec("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (5, 'TALLES', 'E')");
  db_->exec("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (6, 'IGUAL', 'I')");
  // Map 8 holds a percentage of 0 for size 40, the source's size in its case, and so exercises the
  // division guard.
  db_->exec("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (8, 'CERO', 'E')");
  db_->exec("INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct) VALUES (5, 40, 1, 100)");
  db_->exec("INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct) VALUES (5, 38, 1, 90)");
  // If this row counted, size 36 would be scaled by 50 and product 102 would get 1 instead of 2.
  db_->exec("INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct) VALUES (5, 36, -8, 50)");
  db_->exec("INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct) VALUES (5, 42, 1, 200)");
  db_->exec("INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct) VALUES (8, 40, 1, 0)");
  // code: master, family, group, subfamily, size, variant, colour, origin, Partida, factor, weight, map
  product(100, "7, 1, 3, 10, 40, 1, 2, 3, 4, 1, 9, 0, 'FUENTE', ' ', ''");
  product(101, "7, 1, 3, 10, 38, 1, 2, 3, 4, 1, 0, 0, 'HERMANO 38', ' ', ''");
  product(102, "7, 1, 3, 10, 36, 2, 2, 3, 4, 1, 0, 0, 'HERMANO 36', ' ', ''");
  product(103, "7, 1, 3, 20, 40, 1, 2, 3, 4, 2, 0, 0, 'OTRA SUBFAMILIA', ' ', ''");
  product(104, "7, 2, 3, 10, 40, 1, 2, 3, 4, 1, 0, 0, 'OTRA FAMILIA', ' ', ''");
  product(105, "7, 1, 3, 30, 40, 1, 2, 3, 4, 1, 0, 0, 'SIN MASTSF', ' ', ''");
  product(106, "7, 1, 3, 10, 42, 1, 2, 3, 4, 1, 0, 0, 'HERMANO 42', ' ', ''");
  struct Case {
    const char* name;
    // The size passed for the source, which need not be the stored one: the rounding case passes
    // 42 although product 100 is stored with 40.
    long size;
    const char* weight;
    long map;
    std::string filter;  // seven flags
    std::vector<std::string> expected;  // 101, 102, 103, 106
  };
  // With map 5, size 40 and weight 2, product 101 gets 2 * 90 / 100 = 1.8 and product 106 gets 2 *
  // 200 / 100 = 4. In the last case 102 fails on its variant 2 and 103 on its factor 2, so both
  // keep the 0 they were reset to.
  const std::vector<Case> cases = {
      {"no map: the weight as it is, map 0", 40, "2", 0, "NNNNNNN",
       {"2.0000/0", "2.0000/0", "2.0000/0", "2.0000/0"}},
      {"a map of type I scales nothing", 40, "2", 6, "NNNNNNN",
       {"2.0000/6", "2.0000/6", "2.0000/6", "2.0000/6"}},
      {"sizes scale by the map; -8 counts as absent", 40, "2", 5, "NNNNNNN",
       {"1.8000/5", "2.0000/5", "2.0000/5", "4.0000/5"}},
      {"rounded half up to four decimals", 42, "0.0003", 5, "NNNNNNN",
       {"0.0001/5", "0.0002/5", "0.0002/5", "0.0003/5"}},
      {"a zero source percentage leaves the weight", 40, "2", 8, "NNNNNNN",
       {"2.0000/8", "2.0000/8", "2.0000/8", "2.0000/8"}},
      {"the source's subfamily only", 40, "3", 0, "SNNNNNN", {"3.0000/0", "3.0000/0", "0.0000/0", "3.0000/0"}},
      {"the source's variant and factor only", 40, "3", 0, "NNSNNNS",
       {"3.0000/0", "0.0000/0", "0.0000/0", "3.0000/0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the siblings back to 0 so that a result left by the previous case cannot pass for this
    // one. The source keeps its 9.
    db_->exec("UPDATE PRODUC SET ProdPeso = 0, PesoMapa = 0 WHERE Cod_prod <> 100");
    std::string filter[7];
    for (int i = 0; i < 7; ++i) filter[i] = c.filter.substr(i, 1);
    // The weight comes from this struct and not from the table: product 100 is stored with 9, yet
    // the siblings get values based on c.weight.
    preplpeso({.product = Decimal(100), .master = Decimal(7), .subfamily = 10, .size = c.size, .variant = 1,
               .colour = 2, .origin = 3, .batch = 4, .factor = Decimal(1), .weight = *Decimal::parse(c.weight),
               .weight_map = c.map},
              filter);
    // Same order as the expected lists; 104 and 105 are checked apart because they never change.
    std::vector<std::string> got = {weight(101), weight(102), weight(103), weight(106)};
    EXPECT_EQ(got, c.expected);
    // Never the source itself, nor a product outside the master's family or subfamilies.
    EXPECT_EQ(weight(100), "9.0000/0");
    EXPECT_EQ(weight(104), "0.0000/0");
    EXPECT_EQ(weight(105), "0.0000/0");
  }
}

TEST_P(MasterTools, ApertureFilterDialog) {
  struct Case {
    const char* name;
    long master;
    const char* click;  // a box to toggle, or ""
    bool confirm;
    std::string enabled, filter, cancel;
  };
  // Enabled, filter and cancel are what the dialog must hold at its close. A cancelled dialog
  // still carries the changed flags, so a caller has to look at av7cancel before using the filter.
  const std::vector<Case> cases = {
      {"the master's flags", 7, "", true, "1101010", "SNNNNNN", "N"},
      {"a box ticked, then confirmed", 7, "CW573Vx106", true, "1101010", "SSNNNNN", "N"},
      {"cancelled after a change", 7, "CW573Vx106", false, "1101010", "SSNNNNN", "S"},
      {"no MASTER row: every box offered", 99, "", true, "1111111", "NNNNNNN", "N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CW573 dialog{Decimal(c.master)};
    // With every flag starting at S, an N in the result can only have been set by the dialog.
    for (auto& f : dialog.av6filtro) f = "S";  // whatever the caller passed
    FormDriver d(dialog);
    d.open();
    if (*c.click) d.click(c.click);
    d.click(c.confirm ? "cCW573B4" : "cCW573B3");
    std::string enabled, filter;
    // Both strings are built in element order, so position 2 is the size box in each of them.
    for (int i = 0; i < 7; ++i) {
      enabled += dialog.boxes[i]->Enabled ? "1" : "0";
      filter += dialog.av6filtro[i];
    }
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_EQ(filter, c.filter);
    EXPECT_EQ(dialog.av7cancel, c.cancel);
    EXPECT_TRUE(dialog.released);
  }
}

TEST_P(MasterTools, ProductsOfAMasterWithTheirPrices) {
  db_->exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Simbolo_mo) VALUES (1, 'PESOS', '$')");
  db_->exec("INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda) VALUES (1, 'PUBLICO', 1)");
  // Only 101 has a price; 102 has none and must show 0.00.
  db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 101, '2026-01-01', 12.5)");
  product(101, "7, 1, 3, 10, 0, 0, 0, 0, 0, 1, 0, 0, 'CAMISA AZUL', ' ', ''");
  product(102, "7, 1, 3, 10, 0, 0, 0, 0, 0, 1, 0, 0, 'PANTALON', ' ', ''");
  // Same master, but marked S in the column DSTK_BAJA_, which must keep it out of the list.
  product(103, "7, 1, 3, 10, 0, 0, 0, 0, 0, 1, 0, 0, 'CAMISA DE BAJA', 'S', ''");
  product(104, "8, 1, 3, 10, 0, 0, 0, 0, 0, 1, 0, 0, 'OTRO MAESTRO', ' ', ''");
  db_->exec("UPDATE PRODUC SET ProdComent = 'ALGODON' WHERE Cod_prod = 101");
  {
    CW1434 panel(Decimal(7), 1);
    FormDriver d(panel);
    d.open();
    EXPECT_EQ(panel.Caption, "Seleccionar producto de maestro");
    EXPECT_EQ(panel.master_name->Value, QVValue(std::string("REFRESCOS")));
    EXPECT_FALSE(panel.add->Enabled);
    // In the order the data store gives them; a dropped product never shows.
    std::vector<std::string> codes = lists_testing::column(*panel.grid, "sA333Cod_p");
    // Sorted because the row order is not fixed; the comparison is only about which products are
    // listed.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(lists_testing::joined(codes), "101,102");
    // The comment box and the price follow the current row.
    bool first_is_101 = qv_number(panel.av["a333cod_pr"]) == Decimal(101);
    EXPECT_EQ(panel.comment->Value, first_is_101 ? "ALGODON" : "");
    EXPECT_EQ(qv_text(panel.av["av11precio"]).substr(0, 1), "$");
    // Whichever product came first is the current row, so the expected price is 12.50 or 0.00 to
    // match it.
    EXPECT_NE(qv_text(panel.av["av11precio"]).find(first_is_101 ? "12.50" : "0.00"), std::string::npos);
    // A selection in the description column filters the list.
    panel.grid->ActiveColumn = 2;
    // Of the two listed products only CAMISA AZUL contains CAM. CAMISA DE BAJA contains it too, so
    // its absence shows that the filter does not bring dropped products back.
    panel.grid->SelText = "CAM";
    panel.FilterBySelection();
    EXPECT_EQ(lists_testing::joined(lists_testing::column(*panel.grid, "sA333Cod_p")), "101");
    panel.DoEnter();
    EXPECT_EQ(panel.result(), QVValue(Decimal(101)));
  }
  CW1434 panel(Decimal(7), 1);
  FormDriver d(panel);
  d.open();
  d.esc();
  EXPECT_EQ(panel.result(), QVValue(Decimal(7)));  // closed without a choice: the master
}

// Enter moves from the code to the description and on to the price, and
// confirms only there; a double click confirms from any column.
TEST_P(MasterTools, EnterConfirmsOnlyInThePriceColumn) {
  product(101, "7, 1, 3, 10, 0, 0, 0, 0, 0, 1, 0, 0, 'CAMISA AZUL', ' ', ''");
  struct Case {
    const char* script;
    int column;  // where the focus stands afterwards; 0 the panel closed
    long chosen;
  };
  // A chosen value of 7 is the master's own code and means that no product was picked; 101 is the
  // product.
  const Case cases[] = {
      {"enter", 2, 7}, {"enter; enter", 3, 7}, {"enter; enter; enter", 0, 101}, {"dblclick 1", 0, 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A new panel for each script, so the focus starts in column 1 again.
    CW1434 panel(Decimal(7), 1);
    FormDriver d(panel);
    d.open();
    ASSERT_EQ(panel.grid->ActiveColumn, 1);
    lists_testing::run_steps(d, panel, c.script);
    EXPECT_EQ(panel.released, c.column == 0);
    if (c.column) {
      EXPECT_EQ(panel.grid->ActiveColumn, c.column);
    }
    // A panel left open is closed with Esc, which hands back the master and so shows that the
    // earlier Enter keys chose nothing.
    if (!panel.released) d.esc();
    EXPECT_EQ(panel.result(), QVValue(Decimal(c.chosen)));
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, MasterTools, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// A type of its own, so that the lock test can be given a different list of backends from the
// rest.
class MasterToolsLocks : public MasterTools {};

TEST_P(MasterToolsLocks, AHeldSiblingGivenUpWritesNoSibling) {
  db_->exec("INSERT INTO MASTSF (MastCod, SFamCod) VALUES (7, 10)");
  product(100, "7, 1, 3, 10, 40, 1, 2, 3, 4, 1, 9, 0, 'FUENTE', ' ', ''");
  product(101, "7, 1, 3, 10, 38, 1, 2, 3, 4, 1, 0, 0, 'LIBRE', ' ', ''");
  product(102, "7, 1, 3, 10, 36, 1, 2, 3, 4, 1, 0, 0, 'RESERVADO', ' ', ''");
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  // The row lock lasts as long as this connection's transaction, so product 102 stays held until
  // other.commit() below.
  ASSERT_TRUE(other.exec("SELECT Cod_prod FROM PRODUC WHERE Cod_prod = 102 FOR UPDATE")) << other.last_error();
  CW573 dialog{Decimal(7)};  // a form for the driver's operator
  FormDriver d(dialog);
  // Answers are used up in order: Retry makes the replication try the row again, which is still
  // held, and Cancel then ends it. That is why two boxes are expected.
  d.answer(Answer::Retry);
  d.answer(Answer::Cancel);
  std::string filter[7] = {"N", "N", "N", "N", "N", "N", "N"};
  preplpeso({.product = Decimal(100), .master = Decimal(7), .subfamily = 10, .size = 40, .variant = 1, .colour = 2,
             .origin = 3, .batch = 4, .factor = Decimal(1), .weight = Decimal(2), .weight_map = 0},
            filter);
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"PRODUC   reservado por otro", "PRODUC   reservado por otro"}));
  other.commit();
  // Product 101 is free and passes the filter, so a run that wrote as it went could have left
  // 2.0000 here.
  EXPECT_EQ(weight(101), "0.0000/0");
  EXPECT_EQ(weight(102), "0.0000/0");
}

// Limited to PostgreSQL, since the test depends on a second connection holding a single row with
// FOR UPDATE.
INSTANTIATE_TEST_SUITE_P(Backends, MasterToolsLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
