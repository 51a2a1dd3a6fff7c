// The map screen driven headless over a real database: the lowest map
// shown with its correspondences, a new map and its rows committed, the
// key and origin rules, the delete with its checks and its
// correspondences and a scale map turned simple.
#include "screens/catalogue/tmapa.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/text.h"
#include "testing/forms/mode_codes.h"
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
             "INSERT INTO VARIAN (VariNro, VariCod, VariDes) VALUES (1, 'LIS', 'LISO')",
             "INSERT INTO VARIAN (VariNro, VariCod, VariDes) VALUES (2, 'RAY', 'RAYADO')",
             "INSERT INTO COLOR (ColrCod, ColrAbrv, ColrDes) VALUES (4, 'ROJO', 'ROJO')",
             "INSERT INTO COLOR (ColrCod, ColrAbrv, ColrDes) VALUES (5, 'AZUL', 'AZUL')",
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

// The map's fields carry their tooltips, and the header says what the
// screen defines.
TEST_P(Tmapa, TheHeaderCarriesItsTooltipsAndCaptions) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.tooltips["CT311A857"], "Código del mapa");
  EXPECT_EQ(screen.tooltips["CT311A859"], "Descripción del mapa");
  EXPECT_EQ(screen.tooltips["CT311A2283"], "Tipo de mapa");
  const std::pair<const char*, const char*> captions[] = {
      {"lblCT311Def", "Definición del Mapa :"},
      {"lblCT311DefText",
       "    Selección de código, descripción y tipo ( simple, escala o personalizado) para el mismo. Definición de "
       "las correspondecias entre talles, variantes y colores. Como aumenta o disminuye la cantidad de insumo en "
       "relación a los valores de cada apertura."}};
  for (const auto& [name, caption] : captions) {
    auto* label = dynamic_cast<CQVLabel*>(screen.find(name));
    ASSERT_NE(label, nullptr) << name;
    EXPECT_EQ(label->Caption, caption);
    EXPECT_TRUE(label->Visible);
  }
}

// "Confirmar" in the middle of a new size row finishes it as Tab from its
// last column does: the row is written once, a new insert row follows, and
// Salir commits it. Confirmar after Tab has written the row writes nothing
// more.
TEST_P(Tmapa, ConfirmarFinishesTheSizeRowBeingTyped) {
  struct Case {
    const char* what;
    const char* typed;  // on the insert row of map 10's sizes
  };
  const Case cases[] = {
      {"the percentage typed, not left", "type 3; tab; type 1; tab; type 30"},
      {"the row already written by Tab", "type 3; tab; type 1; tab; type 30; tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("DELETE FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 3");
    {
      CT311 screen;
      FormDriver d(screen);
      d.open();
      d.run("type 10; tab");
      d.click("cCT311S33");
      CQvSubTrn& sizes = *screen.grids[0];
      sizes.DoLast();
      d.run(c.typed);
      d.click("cCT311B3");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      EXPECT_EQ(d.focused(), "cCT311S33");
      EXPECT_EQ(shown(sizes, "A2295Talle"), "1 2 3 0");
      EXPECT_EQ(shown(sizes, "A2287Talle", 2), "50.00 25.50 30.00 0.00");
      EXPECT_EQ(sizes.ActiveRow(), 4);
      EXPECT_EQ(screen.qv_mode, "INS");  // the new insert row's
      d.click("cCT311B4");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    }
    EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "3");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 3 AND TalleNro2 = 1 AND "
                   "TallePct = 30"),
              "1");
  }
}

// Each grid's row is a new or a stored one as its existence read finds it
// now: a row another station removed or stored again while the grids are
// open, came back to or entered on from another grid.
TEST_P(Tmapa, EachGridsRowModeFollowsWhatIsStored) {
  for (const char* sql : {
           "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2, VariPct, VariSeq) VALUES (10, 2, 1, 10, 0)",
           "INSERT INTO MAPCOL (MapaCod, ColrCod1, ColrCod2, ColrPct, ColrSeq) VALUES (10, 5, 4, 0, 0)",
       })
    db_->exec(sql);
  struct Case {
    const char* grid;
    const char* remove;  // the grid's first row
    const char* restore;
  };
  const Case cases[] = {
      {"cCT311S33", "DELETE FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 1",
       "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 1, 2, 50, 0)"},
      {"cCT311S41", "DELETE FROM MAPVAR WHERE MapaCod = 10 AND VariNro1 = 1",
       "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2, VariPct, VariSeq) VALUES (10, 1, 2, 0, 0)"},
      {"cCT311S50", "DELETE FROM MAPCOL WHERE MapaCod = 10 AND ColrCod1 = 4",
       "INSERT INTO MAPCOL (MapaCod, ColrCod1, ColrCod2, ColrPct, ColrSeq) VALUES (10, 4, 5, 0, 0)"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grid);
    CT311 screen;
    FormDriver d(screen);
    d.open();
    d.run("type 10; tab");
    d.click(c.grid);
    ASSERT_EQ(d.focused(), c.grid) << (d.boxes().empty() ? "" : d.boxes().front());
    CQvSubTrn& grid = *screen.grids[static_cast<size_t>(index++)];
    // Left for the next grid and entered again (back at the header the
    // map is read again, and its grids with it).
    const char* next = index < 3 ? cases[index].grid : cases[0].grid;
    expect_row_modes_follow_the_store(screen, grid, c.remove, c.restore, [&] {
      d.click(next);
      d.click(c.grid);
    });
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    // Closed as a clerk closes it, so that the next case finds the record free.
    d.click(screen.close_button->Name);
    EXPECT_TRUE(screen.released);
  }
}

TEST_P(Tmapa, ASimpleMapTakesNoCorrespondences) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.run("type 20; tab; tab; tab");
  EXPECT_NE(d.focused(), "cCT311S33");
  for (CQvSubTrn* g : screen.grids) EXPECT_FALSE(g->Enabled);
}

// A simple map's grids are shown but take nothing: a click or a double
// click on a stored row opens no cell, and what is typed after it changes
// no row.
TEST_P(Tmapa, ASimpleMapsGridTakesNoClick) {
  for (const char* sql : {"INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (100, 'SIMPLE', 'S')",
                          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (100, 2, 3, 0, 0)"})
    db_->exec(sql);
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.run("type 100; tab");
  ASSERT_EQ(value(screen, "CT311A859"), "SIMPLE");
  const std::string before = d.focused();
  for (CQvSubTrn* g : screen.grids) {
    SCOPED_TRACE(g->Name);
    g->ClickRow(1);
    EXPECT_EQ(d.focused(), before);
    g->DblClickRow(1);
    EXPECT_EQ(d.focused(), before);
    EXPECT_FALSE(g->takes_text());
  }
  screen.grids[0]->type_text("3");
  EXPECT_EQ(shown(*screen.grids[0], "A2295Talle"), "2 0");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 100"), "1");
  EXPECT_EQ(seen("SELECT TalleNro1 FROM MAPTAL WHERE MapaCod = 100"), "2");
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
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"MapaTalle\".."}));
  d.recorder().shown.clear();
  d.run("type 1; tab");
  EXPECT_EQ(qv_rtrim(screen.grids[0]->text("a2284talle")), "S");
  d.run("type 3; tab");
  EXPECT_EQ(qv_rtrim(screen.grids[0]->text("a2286talle")), "L");
  d.run("type 12.5; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // A destination that is no size is refused; 0 is none. A scale map's
  // percentage can't be 0.
  d.run("type 2; tab; type 7; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"MapaTalle2\".."}));
  EXPECT_EQ(d.focused(), "cCT311S33");
  EXPECT_EQ(screen.grids[0]->ActiveColumn, 3);
  d.recorder().shown.clear();
  d.run("type 0; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(qv_rtrim(screen.grids[0]->text("a2286talle")), "");
  d.run("type 0; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No puede dejar en cero el procentaje"}));
  EXPECT_EQ(screen.grids[0]->ActiveColumn, 5);
  d.recorder().shown.clear();
  d.run("type 40; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(seen("SELECT MapaDes FROM MAPA WHERE MapaCod = 30"), "");  // not yet
  // Esc goes on through the variant and colour grids, committing nothing,
  // and then back to the header: the commit point.
  d.run("esc; esc");
  EXPECT_EQ(d.focused(), "cCT311S50");
  EXPECT_EQ(seen("SELECT MapaDes FROM MAPA WHERE MapaCod = 30"), "");
  d.esc();
  EXPECT_EQ(d.focused(), "CT311A857");
  EXPECT_EQ(seen("SELECT MapaDes FROM MAPA WHERE MapaCod = 30"), "JUVENILES");
  EXPECT_EQ(seen("SELECT TalleNro2 FROM MAPTAL WHERE MapaCod = 30 AND TalleNro1 = 1"), "3");
  EXPECT_EQ(seen("SELECT TalleSeq FROM MAPTAL WHERE MapaCod = 30 AND TalleNro1 = 1"), "0");
  EXPECT_EQ(seen("SELECT TalleNro2 FROM MAPTAL WHERE MapaCod = 30 AND TalleNro1 = 2"), "0");
}

// Each grid's cells on a scale map: an origin or destination that names no
// stored size, variant or colour is refused with the grid's own text (a
// destination of 0 is none, but for colours, where colour 0 must be stored
// too), and a size's or variant's percentage can't be 0.
TEST_P(Tmapa, CorrespondenceCellsRefuseWhatIsNotStored) {
  struct Case {
    const char* what;
    const char* grid;
    const char* before;  // rows the case needs; "" none
    const char* script;
    const char* box;     // "" none: the row is written
    const char* stored;  // destination and hundredths of a percent once the screen closed; "" none
  };
  const Case cases[] = {
      {"an origin that is no size", "cCT311S33", "", "type 9; tab", "No existe \"MapaTalle\"..", ""},
      {"a destination that is no size", "cCT311S33", "", "type 3; tab; type 5; tab", "No existe \"MapaTalle2\"..",
       ""},
      {"a size destination of 0 is none", "cCT311S33", "", "type 3; tab; type 0; tab; type 10; tab", "", "0 1000"},
      {"a size percentage of 0", "cCT311S33", "", "type 3; tab; type 1; tab; type 0; tab",
       "No puede dejar en cero el procentaje", ""},
      {"the least size percentage", "cCT311S33", "", "type 3; tab; type 1; tab; type 0.01; tab", "", "1 1"},
      {"the greatest size percentage", "cCT311S33", "", "type 3; tab; type 1; tab; type 9999.99; tab", "",
       "1 999999"},
      {"a negative size percentage", "cCT311S33", "", "type 3; tab; type 1; tab; type -5; tab", "", "1 -500"},
      {"an origin that is no variant", "cCT311S41", "", "type 7; tab", "No existe \"MapaVariante\"..", ""},
      {"a destination that is no variant", "cCT311S41", "", "type 2; tab; type 7; tab",
       "No existe \"MapaVariante2\"..", ""},
      {"a variant destination of 0 is none", "cCT311S41", "", "type 2; tab; type 0; tab; type 80; tab", "",
       "0 8000"},
      {"a variant percentage of 0", "cCT311S41", "", "type 2; tab; type 1; tab; type 0; tab",
       "No puede dejar en cero el procentaje", ""},
      {"a stored variant row kept at 0 %", "cCT311S41", "", "type 1; tab; type 1; tab; type 0; tab",
       "No puede dejar en cero el procentaje", ""},
      {"an origin that is no colour", "cCT311S50", "", "type 7; tab", "No existe \"MapaColor\"..", ""},
      {"a colour destination of 0 with no colour 0", "cCT311S50", "", "type 5; tab; type 0; tab",
       "No existe \"MapaColor2\"..", ""},
      {"a colour destination of 0 when colour 0 is stored", "cCT311S50",
       "INSERT INTO COLOR (ColrCod, ColrAbrv, ColrDes) VALUES (0, 'NADA', 'NINGUNO')", "type 5; tab; type 0; tab",
       "", "0 0"},
      {"a colour destination of -8 with no colour -8", "cCT311S50", "", "type 5; tab; type -8; tab",
       "No existe \"MapaColor2\"..", ""},
      {"a colour destination of -8 when colour -8 is stored", "cCT311S50",
       "INSERT INTO COLOR (ColrCod, ColrAbrv, ColrDes) VALUES (-8, 'SALT', 'SALTEAR')", "type 5; tab; type -8; tab",
       "", "-8 0"},
  };
  // The row each grid's cases write, its percentage in hundredths.
  const std::map<std::string, std::pair<std::string, std::string>> row_of = {
      {"cCT311S33", {"SELECT TalleNro2 FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 3",
                     "SELECT CAST(TallePct * 100 AS INTEGER) FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 3"}},
      {"cCT311S41", {"SELECT VariNro2 FROM MAPVAR WHERE MapaCod = 10 AND VariNro1 = 2",
                     "SELECT CAST(VariPct * 100 AS INTEGER) FROM MAPVAR WHERE MapaCod = 10 AND VariNro1 = 2"}},
      {"cCT311S50", {"SELECT ColrCod2 FROM MAPCOL WHERE MapaCod = 10 AND ColrCod1 = 5",
                     "SELECT CAST(ColrPct * 100 AS INTEGER) FROM MAPCOL WHERE MapaCod = 10 AND ColrCod1 = 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (*c.before) db_->exec(c.before);
    {
      CT311 screen;
      FormDriver d(screen);
      d.open();
      d.click(c.grid);
      ASSERT_EQ(d.focused(), c.grid);
      d.run(c.script);
      EXPECT_EQ(d.boxes(), *c.box ? std::vector<std::string>{c.box} : std::vector<std::string>{});
      EXPECT_EQ(d.focused(), c.grid);  // a refused cell keeps the focus
      d.recorder().shown.clear();
      d.answer(Answer::Yes);  // a refused row typed and not written is asked about
      d.click("cCT311B4");
      EXPECT_TRUE(screen.released);
    }
    const auto& [destination, percentage] = row_of.at(c.grid);
    std::string row = seen(destination);
    if (!row.empty()) row += " " + seen(percentage);
    EXPECT_EQ(row, c.stored);
    // The stored variant row left at 0 % was not written again.
    EXPECT_EQ(seen("SELECT VariNro2 FROM MAPVAR WHERE MapaCod = 10 AND VariNro1 = 1"), "2");
    for (const char* undo : {"DELETE FROM MAPTAL WHERE TalleNro1 = 3", "DELETE FROM MAPVAR WHERE VariNro1 = 2",
                             "DELETE FROM MAPCOL WHERE ColrCod1 = 5", "DELETE FROM COLOR WHERE ColrCod IN (0, -8)"})
      db_->exec(undo);
  }
}

// Esc in a grid moves on to the next grid's page (sizes, variants,
// colours) and from the colours back to the map's code; on the header it
// closes the screen. A row whose percentage was not validated is left
// unwritten on the way, and what was written is committed only when the
// code takes the focus.
TEST_P(Tmapa, EscGoesFromGridToGridAndThenToTheCode) {
  struct Case {
    const char* what;
    const char* from;    // the control the focus starts in
    const char* script;  // typed there before the Escs
    int escs;
    const char* lands;  // "" the screen closed
    int page;           // the grid's page shown afterwards; 0 not looked at
    const char* sizes;  // another session's count of map 10's sizes and the destination of size 3
    bool asks = false;  // leaving the grid asks first ("Sí": the row is dropped)
  };
  const Case cases[] = {
      {"the size grid to the variants", "cCT311S33", "", 1, "cCT311S41", 2, "2/"},
      {"the variant grid to the colours", "cCT311S41", "", 1, "cCT311S50", 3, "2/"},
      {"the colour grid to the code", "cCT311S50", "", 1, "CT311A857", 0, "2/"},
      {"a size row written, not yet committed at the colours", "cCT311S33",
       "type 3; tab; type 1; tab; type 20; tab", 2, "cCT311S50", 3, "2/"},
      {"a size row written, committed at the code", "cCT311S33", "type 3; tab; type 1; tab; type 20; tab", 3,
       "CT311A857", 0, "3/1"},
      {"a size row left before its percentage is not written", "cCT311S33", "type 3; tab; type 1; tab", 3,
       "CT311A857", 0, "2/", true},
      {"the header closes", "CT311A857", "", 1, "", 0, "2/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CT311 screen;
      FormDriver d(screen);
      d.open();
      if (std::string(c.from) != "CT311A857") d.click(c.from);
      ASSERT_EQ(d.focused(), c.from);
      if (*c.script) d.run(c.script);
      if (c.asks) d.answer(Answer::Yes);
      for (int i = 0; i < c.escs; ++i) d.esc();
      EXPECT_EQ(d.boxes(), c.asks ? std::vector<std::string>{"¿Descarta modificaciones? (S/N)"}
                                  : std::vector<std::string>{});
      EXPECT_EQ(screen.released, !*c.lands);
      if (*c.lands) {
        EXPECT_EQ(d.focused(), c.lands);
      }
      if (c.page) {
        EXPECT_EQ(screen.frame->ActivePage, c.page);
      }
      EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10") + "/" +
                    seen("SELECT TalleNro2 FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 3"),
                c.sizes);
      d.click("cCT311B4");
    }
    db_->exec("DELETE FROM MAPTAL WHERE TalleNro1 = 3");
  }
}

// The navigation and selection buttons work on the map: enabled at its
// header, disabled in each of its three grids, enabled again back at the
// header.
TEST_P(Tmapa, TheSelectionButtonsAreEnabledAtTheHeaderOnly) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  const std::vector<CQVCommandButton*> buttons = {screen.first_button, screen.previous_button, screen.next_button,
                                                  screen.last_button, screen.select_button};
  auto enabled = [&] {
    std::string out;
    for (CQVCommandButton* b : buttons) out += b && b->Enabled ? "1" : "0";
    return out;
  };
  EXPECT_EQ(enabled(), "11111");
  for (const char* grid : {"cCT311S33", "cCT311S41", "cCT311S50"}) {
    SCOPED_TRACE(grid);
    d.click(grid);
    ASSERT_EQ(d.focused(), grid);
    EXPECT_EQ(enabled(), "00000");
    d.click("CT311A859");  // back at the header
    EXPECT_EQ(screen.qv_curr_level, 246);
    EXPECT_EQ(enabled(), "11111");
  }
  d.click("cCT311S33");
  d.click(screen.next_button->Name);  // a disabled button takes no click
  EXPECT_EQ(d.focused(), "cCT311S33");
  EXPECT_EQ(value(screen, "CT311A857"), "10");
  // The map's existence read is its own statement, not a grid's.
  const StatementDef* existence = nullptr;
  for (const auto& [role, def] : screen.definition().statements())
    if (role == "existence") existence = def;
  ASSERT_NE(existence, nullptr);
  EXPECT_EQ(std::string(existence->id), "T031138");
  EXPECT_NE(std::string(existence->sql).find(" FROM MAPA "), std::string::npos) << existence->sql;
}

// A code that no map has is a new map at once, without asking: the
// description and type typed for the map on screen are dropped. A stored
// code still asks before they are dropped.
TEST_P(Tmapa, ACodeNoMapHasAsksNothing) {
  struct Case {
    const char* what;
    const char* code;  // the map opened first
    int pick;          // the type chosen on it; -1 none
    const char* then;  // the code typed next
    std::vector<Answer> answers;
    std::vector<std::string> boxes;
    const char* mode;
    const char* shows;  // code, description and type afterwards
  };
  const std::string discard = "¿Descarta modificaciones? (S/N)";
  const Case cases[] = {
      {"a stored map changed, then a new code", "10", 2, "30", {}, {}, "INS", "30||S"},
      {"a stored map turned simple, then a new code", "10", 0, "30", {}, {}, "INS", "30||S"},
      {"a simple map turned custom, then a new code", "20", 2, "30", {}, {}, "INS", "30||S"},
      {"a new map's description, then another new code", "30", 1, "31", {}, {}, "INS", "31||S"},
      {"a stored map changed, then a stored code, Yes", "10", 2, "20", {Answer::Yes}, {discard}, "UPD",
       "20|NINOS|S"},
      {"a stored map changed, then a stored code, No", "10", 2, "20", {Answer::No}, {discard}, "UPD",
       "10|OTRO|P"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      CT311 screen;
      FormDriver d(screen);
      d.open();
      d.run(std::string("type ") + c.code + "; tab; type otro; tab");
      ASSERT_EQ(d.focused(), "CT311A2283");
      if (c.pick >= 0) dynamic_cast<CQvComboBox&>(*screen.control("CT311A2283")).pick(c.pick + 1);
      for (Answer a : c.answers) d.answer(a);
      d.run(std::string("backtab; backtab; type ") + c.then + "; tab");
      EXPECT_EQ(d.boxes(), c.boxes);
      EXPECT_EQ(screen.qv_mode, c.mode);
      EXPECT_EQ(qv_rtrim(value(screen, "CT311A857")) + "|" + qv_rtrim(value(screen, "CT311A859")) + "|" +
                    screen.text("A2283MapaT"),
                c.shows);
      d.recorder().shown.clear();
      d.click("cCT311B4");
      EXPECT_TRUE(screen.released);
    }
    // Nothing dropped was written.
    EXPECT_EQ(seen("SELECT MapaDes FROM MAPA WHERE MapaCod = 10"), "ADULTOS");
    EXPECT_EQ(seen("SELECT MapaTipo FROM MAPA WHERE MapaCod = 10"), "E");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPA"), "2");
  }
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

// The map's delete asks for the whole map and takes its correspondences
// row by row, colours, variants and sizes, by their own row lists.
TEST_P(Tmapa, DeleteAsksForTheWholeMapAndListsItsRowsOneTableAfterTheOther) {
  CT311 screen;
  std::vector<std::string> lists, tables;
  for (const QVTrnCascade& c : screen.definition().cascades) {
    lists.push_back(c.rows->id);
    tables.push_back(c.table + " " + c.lock_read->id + " " + c.remove->id);
  }
  EXPECT_EQ(lists, (std::vector<std::string>{"T031132", "T031133", "T031134"}));
  EXPECT_EQ(tables, (std::vector<std::string>{"MAPCOL T03112 T031126", "MAPVAR T03115 T031122",
                                              "MAPTAL T03118 T031118"}));
  FormDriver d(screen);
  d.open();
  d.answer(Answer::No);
  d.run("click cCT311B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Mapa ?"}));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "2");
}

// A stored scale map turned simple and left asks nothing: it is stored
// simple and keeps its correspondences.
TEST_P(Tmapa, TurningAMapSimpleKeepsItsCorrespondences) {
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.run("tab; tab");
  auto* type = dynamic_cast<CQvComboBox*>(screen.control("CT311A2283"));
  ASSERT_NE(type, nullptr);
  type->pick(1);
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(shown(*screen.grids[0], "A2295Talle"), "1 2 0");
  for (CQvSubTrn* g : screen.grids) EXPECT_FALSE(g->Enabled);
  d.run("click cCT311B4");
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(seen("SELECT MapaTipo FROM MAPA WHERE MapaCod = 10"), "S");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "2");
}

// The warning comes when the key of a stored map turned simple is read
// again and the change is kept; the type field then acts on its answer:
// OK empties the map's correspondences and commits at once, Cancel puts
// the stored type back.
TEST_P(Tmapa, TheKeyReadAgainWarnsBeforeAMapLosesItsBreakdown) {
  struct Case {
    Answer answer;
    const char* type;
    const char* sizes;
    const char* stored_sizes;  // before the screen closes
  };
  for (const Case& c : {Case{Answer::Cancel, "E", "1 2 0", "2"}, Case{Answer::Ok, "S", "0", "0"}}) {
    SCOPED_TRACE(c.type);
    CT311 screen;
    FormDriver d(screen);
    d.open();
    d.run("tab; tab");
    auto* type = dynamic_cast<CQvComboBox*>(screen.control("CT311A2283"));
    ASSERT_NE(type, nullptr);
    type->pick(1);
    d.run("backtab; backtab");
    ASSERT_EQ(d.focused(), "CT311A857");
    d.answer(Answer::No);  // the change is kept
    d.answer(c.answer);
    d.run("tab");
    ASSERT_EQ(d.boxes().size(), 2u);
    EXPECT_EQ(d.boxes()[0], "¿Descarta modificaciones? (S/N)");
    EXPECT_EQ(d.boxes()[1], screen.av14mensaj);
    EXPECT_EQ(screen.text("A2283MapaT"), "S");  // nothing done yet
    EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "2");
    d.run("tab; tab");
    EXPECT_EQ(d.boxes().size(), 2u);
    EXPECT_EQ(screen.text("A2283MapaT"), c.type);
    EXPECT_EQ(shown(*screen.grids[0], "A2295Talle"), c.sizes);
    EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), c.stored_sizes);
    for (const char* table : {"MAPVAR", "MAPCOL"})
      EXPECT_EQ(seen(std::string("SELECT COUNT(*) FROM ") + table + " WHERE MapaCod = 10"),
                c.answer == Answer::Ok ? "0" : "1")
          << table;
    d.run("click cCT311B4");
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(seen("SELECT MapaTipo FROM MAPA WHERE MapaCod = 10"), c.type);
    EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), c.stored_sizes);
  }
}

// The map turned simple, the warning answered OK, and the database
// refusing by a rule of its own (an immediate trigger) the delete of the
// map's colour correspondences, the last of the three: said once in its
// words, nothing of the map emptied (the sizes and variants deleted before
// it go back with it), the stored type back on screen and the window open;
// Salir then closes it with the map as stored.
TEST_P(Tmapa, CorrespondencesTheDatabaseRefusesToEmptyStayWithTheirType) {
  if (GetParam() == brevant::testing::Backend::SQLite) {
    db_->exec("CREATE TRIGGER t_no BEFORE DELETE ON MAPCOL BEGIN SELECT RAISE(ABORT, 'regla'); END");
  } else {
    db_->exec("CREATE FUNCTION f_no() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'regla'; END $$");
    db_->exec("CREATE TRIGGER t_no BEFORE DELETE ON MAPCOL FOR EACH ROW EXECUTE FUNCTION f_no()");
  }
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.run("tab; tab");
  auto* type = dynamic_cast<CQvComboBox*>(screen.control("CT311A2283"));
  ASSERT_NE(type, nullptr);
  type->pick(1);
  d.run("backtab; backtab");
  ASSERT_EQ(d.focused(), "CT311A857");
  d.answer(Answer::No);  // the change is kept
  d.answer(Answer::Ok);
  d.run("tab");
  ASSERT_EQ(d.boxes().size(), 2u);
  d.run("tab; tab");
  ASSERT_EQ(d.boxes().size(), 3u);
  EXPECT_NE(d.boxes().back().find("regla"), std::string::npos) << d.boxes().back();
  ASSERT_FALSE(screen.released);
  EXPECT_EQ(screen.text("A2283MapaT"), "E");
  for (const char* table : {"MAPTAL", "MAPVAR", "MAPCOL"})
    EXPECT_NE(seen(std::string("SELECT COUNT(*) FROM ") + table + " WHERE MapaCod = 10"), "0") << table;
  d.answer(Answer::Yes);
  d.run("click cCT311B4");
  EXPECT_TRUE(screen.released);
  if (!screen.released) screen.ReleaseAll();
  EXPECT_EQ(seen("SELECT MapaTipo FROM MAPA WHERE MapaCod = 10"), "E");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "2");
}

INSTANTIATE_TEST_SUITE_P(Backends, Tmapa, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Rows another workstation holds (PostgreSQL answers a held row at once).
class TmapaLocks : public Tmapa {};

// A size row held elsewhere is named and waited for: given up, nothing of
// the map goes; retried once it is free, the map goes whole.
TEST_P(TmapaLocks, AHeldSizeIsWaitedForOrTheDeleteGivenUpWhole) {
  testing::RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  const char* hold = "SELECT TallePct FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 2 FOR UPDATE";
  ASSERT_TRUE(holder.exec(hold)) << holder.last_error();
  {
    CT311 screen;
    FormDriver d(screen);
    d.open();
    d.answer(Answer::Yes);
    d.answer(Answer::Cancel);
    d.run("click cCT311B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Mapa ?", "MAPTAL   reservado por otro"}));
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.esc();
  }
  holder.commit();
  for (const char* table : {"MAPA", "MAPCOL", "MAPVAR"})
    EXPECT_EQ(seen(std::string("SELECT COUNT(*) FROM ") + table + " WHERE MapaCod = 10"), "1") << table;
  EXPECT_EQ(seen("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "2");

  ASSERT_TRUE(holder.exec(hold)) << holder.last_error();
  CT311 screen;
  FormDriver d(screen);
  d.open();
  d.recorder().on_shown = [&holder](const Shown& s) {
    if (s.text == "MAPTAL   reservado por otro") holder.commit();
  };
  d.answer(Answer::Yes);
  d.answer(Answer::Retry);
  d.run("click cCT311B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminar toda la información en Mapa ?", "MAPTAL   reservado por otro"}));
  for (const char* table : {"MAPA", "MAPCOL", "MAPVAR", "MAPTAL"})
    EXPECT_EQ(seen(std::string("SELECT COUNT(*) FROM ") + table + " WHERE MapaCod = 10"), "0") << table;
  EXPECT_EQ(value(screen, "CT311A857"), "20");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, TmapaLocks, ::testing::Values(brevant::testing::Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
