// The map screen driven headless over a real database: the lowest map
// shown with its correspondences, a new map and its rows committed, the
// key and origin rules, the delete with its checks and its
// correspondences and a scale map turned simple.
#include "screens/catalogue/tmapa.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/text.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::TestDatabase;

class Tmapa : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    for (const char* sql : {
             "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
             "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
             "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (3, 'L', 'GRANDE')",
             "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (10, 'ADULTOS', 'E')",
             "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (20, 'NINOS', 'S')",
             "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 1, 2, 50, 0)",
             "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 2, 3, 25.5, 0)",
             "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2, VariPct, VariSeq) VALUES (10, 1, 2, 0, 0)",
             "INSERT INTO MAPCOL (MapaCod, ColrCod1, ColrCod2, ColrPct, ColrSeq) VALUES (10, 4, 5, 0, 0)",
         })
      db_->exec(sql);
  }
  void TearDown() override {
    ScreenTest::TearDown();
  }
  // One text column down a grid's rows, insert row included, trimmed.
  static std::string codes(CQvSubTrn& g, const std::string& field) {
    std::string out;
    int f = g.table->field_index(field);
    for (int p = 1; p <= g.live_rows(); ++p)
      out += (p > 1 ? "," : "") + qv_rtrim(std::get<std::string>(g.table->cell(p, f)));
    return out;
  }
  // One numeric column down a grid's rows, insert row included.
  static std::string shown(CQvSubTrn& g, const std::string& field, int decimals = 0) {
    std::string out;
    int f = g.table->field_index(field);
    for (int p = 1; p <= g.live_rows(); ++p)
      out += (p > 1 ? " " : "") + std::get<Decimal>(g.table->cell(p, f)).to_string(decimals);
    return out;
  }
};

TEST_P(Tmapa, OpensOnTheLowestMapWithItsCorrespondences) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT311A857"), "10");
  EXPECT_EQ(value(screen, "CT311A859"), "ADULTOS");
  ASSERT_EQ(screen.grids.size(), 3u);
  EXPECT_EQ(shown(*screen.grids[0], "A2295Talle"), "1 2 0");
  EXPECT_EQ(shown(*screen.grids[0], "A2287Talle", 2), "50.00 25.50 0.00");
  // Each origin and destination shows its size's code beside it.
  EXPECT_EQ(codes(*screen.grids[0], "a2284talle"), "S,M,");
  EXPECT_EQ(codes(*screen.grids[0], "a2286talle"), "M,L,");
  EXPECT_EQ(shown(*screen.grids[1], "A2296VariN"), "1 0");
  EXPECT_EQ(shown(*screen.grids[2], "A2297ColrC"), "4 0");
  d.run("click cCT311B11");
  EXPECT_EQ(value(screen, "CT311A857"), "20");
  EXPECT_EQ(shown(*screen.grids[0], "A2295Talle"), "0");
}

TEST_P(Tmapa, ASimpleMapTakesNoCorrespondences) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.run("type 20; tab; tab; tab");
  EXPECT_NE(d.focused(), "cCT311S33");
  for (CQvSubTrn* g : screen.grids) EXPECT_FALSE(g->Enabled);
}

TEST_P(Tmapa, TheCodeMustBeAboveZero) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.run("type 0; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Debe ingresar un código mayor que cero"}));
  EXPECT_EQ(d.focused(), "CT311A857");
}

TEST_P(Tmapa, ANewMapAndItsSizesAreCommittedTogether) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.run("type 30; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  d.run("type juveniles; tab");
  auto* type = dynamic_cast<CQvComboBox*>(screen.control("CT311A2283"));
  ASSERT_NE(type, nullptr);
  type->pick(2);  // a scale map: its grids take entry
  d.run("tab");
  ASSERT_EQ(d.focused(), "cCT311S33") << (d.boxes().empty() ? "" : d.boxes().front());
  // An origin that is no size is refused.
  d.run("type 9; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe Talle"}));
  d.recorder().shown.clear();
  d.run("type 1; tab");
  EXPECT_EQ(qv_rtrim(screen.grids[0]->text("a2284talle")), "S");
  d.run("type 3; tab");
  EXPECT_EQ(qv_rtrim(screen.grids[0]->text("a2286talle")), "L");
  d.run("type 12.5; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // A destination that is no size is only looked up: its code stays blank.
  d.run("type 2; tab; type 7; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(qv_rtrim(screen.grids[0]->text("a2286talle")), "");
  d.run("type 0; tab");
  EXPECT_EQ(seen("SELECT MapaDes FROM MAPA WHERE MapaCod = 30"), "");  // not yet
  d.esc();  // back to the header: the commit point
  EXPECT_EQ(seen("SELECT MapaDes FROM MAPA WHERE MapaCod = 30"), "JUVENILES");
  EXPECT_EQ(seen("SELECT TalleNro2 FROM MAPTAL WHERE MapaCod = 30 AND TalleNro1 = 1"), "3");
  EXPECT_EQ(seen("SELECT TalleSeq FROM MAPTAL WHERE MapaCod = 30 AND TalleNro1 = 1"), "0");
}

// Each table that names the map refuses its delete with its own text, in
// the order price lists, products, raw materials, classes.
TEST_P(Tmapa, DeleteIsRefusedWhileAnotherTableNamesTheMap) {
  struct Case {
    const char* row;
    const char* display;
  };
  const Case cases[] = {
      {"INSERT INTO PRODPR (Cod_lista, Cod_prod, PrecioMapa) VALUES (1, 100, 10)", " Producto en Lista "},
      {"INSERT INTO PRODUC (Cod_prod, PesoMapa) VALUES (100, 10)", " Producto "},
      {"INSERT INTO PRMP (PrPrProd, PrPrTipo, PrPrInicio, PrPrMatP, MapaCod) "
       "VALUES (100, 'RECE', '2026-01-01', 200, 10)",
       " Materia Prima "},
      {"INSERT INTO CLASES (CarpClase, MapaCod) VALUES (3, 10)", " Clases "},
  };
  // Rows of the later tables stay while an earlier one is checked: the
  // earlier table's text is the one shown.
  for (const Case& c : cases) db_->exec(c.row);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    CT311 screen;
    FormDriver d(screen);
    d.open();
    d.answer(Answer::Yes);
    d.run("click cCT311B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{std::string("Eliminación no válida, hay información en %1") +
                                                   c.display}));
    EXPECT_EQ(seen("SELECT MapaTipo FROM MAPA WHERE MapaCod = 10"), "E");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "2");
    std::string table = std::string(c.row).substr(12, std::string(c.row).find(' ', 12) - 12);
    db_->exec("DELETE FROM " + table);
  }
}

TEST_P(Tmapa, DeleteTakesTheCorrespondences) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.answer(Answer::Yes);
  d.run("click cCT311B5");
  EXPECT_EQ(seen("SELECT MapaCod FROM MAPA WHERE MapaCod = 10"), "");
  for (const char* table : {"MAPTAL", "MAPVAR", "MAPCOL"})
    EXPECT_EQ(seen(std::string("SELECT MapaCod FROM ") + table + " WHERE MapaCod = 10"), "") << table;
  EXPECT_EQ(value(screen, "CT311A857"), "20");
}

// A scale map turned simple: Cancel keeps the type and the rows, OK empties
// the map's correspondences.
TEST_P(Tmapa, TurningAMapSimpleAsksBeforeEmptyingIt) {
  struct Case {
    Answer answer;
    const char* type;
    const char* sizes;
    const char* stored_sizes;  // once the screen has closed
  };
  for (const Case& c : {Case{Answer::Cancel, "E", "1 2 0", "2"}, Case{Answer::Ok, "S", "0", "0"}}) {
    SCOPED_TRACE(c.type);
    CT311 screen;
    FormDriver d(screen);
    d.open();
    d.answer(c.answer);
    d.run("tab; tab");
    auto* type = dynamic_cast<CQvComboBox*>(screen.control("CT311A2283"));
    ASSERT_NE(type, nullptr);
    type->pick(1);
    d.run("tab");
    ASSERT_EQ(d.recorder().shown.size() > 0, true);
    EXPECT_EQ(d.boxes().front().substr(0, 30), std::string(screen.av14mensaj).substr(0, 30));
    EXPECT_EQ(screen.text("A2283MapaT"), c.type);
    EXPECT_EQ(shown(*screen.grids[0], "A2295Talle"), c.sizes);
    d.run("click cCT311B4");
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(seen("SELECT MapaTipo FROM MAPA WHERE MapaCod = 10"), c.type);
    EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), c.stored_sizes);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, Tmapa, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
