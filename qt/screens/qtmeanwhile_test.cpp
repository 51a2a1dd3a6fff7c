// Another station's work meets the clerk's, through the real widgets under
// the offscreen platform: a record another station changed while the clerk
// typed is said reserved once, taken as it now is with what the clerk typed
// over it, and stored by the next Confirmar with the other's change kept; a
// record another station deleted is said gone once, the clerk's values left
// on screen, nothing stored again; and Esc in a grid after a refused line is
// Salir, its Sí closing the screen.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "screens/accounts/tivas.h"
#include "screens/catalogue/tfamili.h"
#include "screens/catalogue/tmapa.h"
#include "screens/models/tmodelo.h"
#include "screens/products/prices/tprecpa.h"
#include "screens/terms/tkplazo.h"
#include "testing/common/scripted_operator.h"
#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_stored_fixture.h"

namespace brevant {
namespace {

class QtMeanwhile : public QtRefusedWrite {
 protected:
  // What another station commits.
  void other(const std::vector<std::string>& sqls) {
    testing::RawConnection station(db_->connect_string(), db_->session_setup(), true);
    // A row the screen holds fails the test rather than waiting for ever.
    if (!sqlite()) {
      ASSERT_TRUE(station.exec("SET lock_timeout = '5s'")) << station.last_error();
    }
    for (const std::string& sql : sqls) ASSERT_TRUE(station.exec(sql)) << station.last_error() << " " << sql;
  }
  std::string text(QtFormView& view, const char* name) {
    return qv_trim(static_cast<QLineEdit*>(view.widget(name))->text().toStdString());
  }
  // Profile 7 as another workstation reads it: description|Obs|lines.
  std::string profile_with_obs() {
    return stored_profile(7) + "|" + stored("SELECT RTRIM(PlazObs) FROM PERFIL WHERE PlazCod = 7");
  }
};

// Profile 7 (0/30, 30/30, 60/40) open; another station changes what the
// clerk did not type: its Obs before the header's write, its description
// after it while the clerk is in the lines, or, after the database refused
// the clerk's line 0 at 20 % (on both drivers: the refusal let the rows
// go), the Obs. The write that meets it says "Registro reservado por otro"
// once; the screen then holds the row as it now is with what the clerk
// typed over it, and the next Confirmar stores what the clerk typed with
// the other's change kept. Nothing is asked at Salir.
TEST_P(QtMeanwhile, AChangedRecordIsMetOnceAndStoredOverTheOthersChange) {
  enum class When { before_header, in_lines, at_commit, after_refusal };
  struct Case {
    const char* what;
    When when;
    const char* change;
    const char* obs_shown;   // the Obs on screen after the message
    const char* desc_shown;  // the description on screen after it
    const char* stored;      // description|lines|Obs
  };
  const std::vector<Case> cases = {
      {"Obs, before the header's write", When::before_header,
       "UPDATE PERFIL SET PlazObs = 'obs de otro' WHERE PlazCod = 7", "obs de otro", "SIETE NUEVO",
       "SIETE NUEVO|0/30,30/30,60/40|obs de otro"},
      {"description, in the lines", When::in_lines, "UPDATE PERFIL SET PlazDesc = 'DE OTRO' WHERE PlazCod = 7", "",
       "DE OTRO", "DE OTRO|0/20,30/30,60/50|"},
      {"description, at the commit", When::at_commit, "UPDATE PERFIL SET PlazDesc = 'DE OTRO' WHERE PlazCod = 7",
       "", "DE OTRO", "DE OTRO|0/20,30/30,60/50|"},
      {"Obs, after a refusal", When::after_refusal, "UPDATE PERFIL SET PlazObs = 'obs de otro' WHERE PlazCod = 7",
       "obs de otro", "SIETE NUEVO", "SIETE NUEVO|0/20,30/30,60/50|obs de otro"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.when != When::after_refusal && !sqlite()) continue;  // a row read for update is held there
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    store_profile_seven();
    if (c.when == When::after_refusal) refuse("UPDATE", "PLAZOS", "NEW.PlazPorcen = 20");
    {
      SevenShown seven;
      auto& [screen, window, view] = seven;
      ASSERT_NE(view, nullptr);
      if (c.when == When::in_lines) {
        QtGridView* lines = to_lines(*view);
        ASSERT_NE(lines, nullptr) << first_box();
        other({c.change});
        cells(click_cell(*lines, 0, 1), {"20"});
        cells(click_cell(*lines, 2, 1), {"50"});
        click(*view, "cCT284B3");
        EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/50");
      } else if (c.when == When::at_commit) {
        // The lines written, then the header changed before their commit,
        // which a click into "Obs" makes.
        QtGridView* lines = to_lines(*view);
        ASSERT_NE(lines, nullptr) << first_box();
        cells(click_cell(*lines, 0, 1), {"20"});
        cells(click_cell(*lines, 2, 1), {"50"});
        ASSERT_EQ(boxes(), std::vector<std::string>{});
        other({c.change});
        click(*view, "CT284A2076");
        EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/50");
      } else if (c.when == When::after_refusal) {
        QtGridView* lines = seven_renamed(*view);
        ASSERT_NE(lines, nullptr) << first_box();
        cells(click_cell(*lines, 0, 1), {"20"});
        ASSERT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
        other({c.change});
        allow();
        // Leaving line 0 writes it again, the header first: met there, the
        // move given up with the message; the next click moves.
        click_cell(*lines, 2, 1);
        EXPECT_EQ(boxes_since(1), std::vector<std::string>{k_trn_locked_text});
        cells(click_cell(*lines, 2, 1), {"50"});
        EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/50");
      } else {
        field(*view, "CT284A150", "SIETE NUEVO");
        other({c.change});
        click(*view, "cCT284B3");
      }
      const size_t refusals = c.when == When::after_refusal ? 1 : 0;
      EXPECT_EQ(boxes_since(refusals), std::vector<std::string>{k_trn_locked_text});
      EXPECT_EQ(text(*view, "CT284A150"), c.desc_shown);
      EXPECT_EQ(text(*view, "CT284A2076"), c.obs_shown);
      ASSERT_FALSE(screen.released);
      click(*view, "cCT284B3");
      if (!screen.released) click(*view, "cCT284B4");
      EXPECT_EQ(boxes_since(refusals + 1), std::vector<std::string>{});
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(profile_with_obs(), c.stored);
  }
}

// Profile 7 open, the clerk in its lines; another station deletes it with
// its lines. Line 60 changed to 50 % and Tab: "No se encontró el registro"
// once, and nothing else (no payment mode said missing); the key, the
// description and every line stay as typed, the screen in Modificar.
// Confirmar stores nothing and says nothing more; Salir asks once, No keeps
// the screen, Sí closes it. Nothing of the profile is stored again.
TEST_P(QtMeanwhile, ADeletedProfileIsToldOnceWithTheClerksValuesOnScreen) {
  if (!sqlite()) GTEST_SKIP() << "a row read for update is held there";
  store_profile_seven();
  {
    SevenShown seven;
    auto& [screen, window, view] = seven;
    ASSERT_NE(view, nullptr);
    field(*view, "CT284A150", "SIETE NUEVO");
    QtGridView* lines = to_lines(*view);
    ASSERT_NE(lines, nullptr) << first_box();
    other({"DELETE FROM PLAZOS WHERE PlazCod = 7", "DELETE FROM PERFIL WHERE PlazCod = 7"});
    cells(click_cell(*lines, 2, 1), {"50"});
    EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_not_found_text});
    EXPECT_EQ(text(*view, "CT284A122"), "7");
    EXPECT_EQ(text(*view, "CT284A150"), "SIETE NUEVO");
    EXPECT_EQ(text(*view, "CT284A2063"), "2");
    EXPECT_EQ(grid_lines(*lines), "0/30,30/30,60/50");
    EXPECT_NE(screen.qv_mode, "INS");
    ASSERT_FALSE(screen.released);
    click(*view, "cCT284B3");
    EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_not_found_text});
    EXPECT_EQ(grid_lines(*lines), "0/30,30/30,60/50");
    ASSERT_FALSE(screen.released);
    leave(window, *view, Leave::salir, Answer::No);
    ASSERT_FALSE(screen.released);
    EXPECT_EQ(text(*view, "CT284A150"), "SIETE NUEVO");
    leave(window, *view, Leave::salir, Answer::Yes);
    EXPECT_EQ(boxes_since(1), std::vector<std::string>(2, k_trn_discard_text));
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM PERFIL WHERE PlazCod = 7"), "0");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 7"), "0");
}

// The models screen (tmodelo): model FIESTA of FORD open, its years grid
// entered; another station deletes the model. The clerk adds variant 2016:
// "No se encontró el registro" once, no brand said missing; the model's
// description, brand and the new variant stay on screen; Salir asks once
// and Sí closes with nothing stored again.
TEST_P(QtMeanwhile, ADeletedModelIsToldOnceWithTheClerksValuesOnScreen) {
  if (!sqlite()) GTEST_SKIP() << "a row read for update is held there";
  for (const char* sql : {"INSERT INTO MARCAS (MarkCod, MarkDes) VALUES ('FORD', 'FORD MOTOR')",
                          "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('FIESTA', 'FIESTA 1.6', 'FORD')",
                          "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2015)"})
    db_->exec(sql);
  {
    CT330 screen(" ");
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    field(*view, "CT330A532", "FIESTA");
    ASSERT_EQ(screen.qv_mode, "UPD") << first_box();
    click(*view, "cCT330B3");  // the header written: on to the years
    auto* years = view->findChild<QtGridView*>("CT330S32");
    ASSERT_NE(years, nullptr);
    other({"DELETE FROM ANIOS WHERE Cod_modelo = 'FIESTA'", "DELETE FROM COMODE WHERE Cod_modelo = 'FIESTA'"});
    cells(click_cell(*years, 1, 0), {"2016"});
    EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_not_found_text});
    EXPECT_EQ(text(*view, "CT330A532"), "FIESTA");
    EXPECT_EQ(text(*view, "CT330A533"), "FIESTA 1.6");
    EXPECT_EQ(text(*view, "CT330A534"), "FORD");
    EXPECT_EQ(years->model()->index(1, 0).data().toString().trimmed().toStdString(), "2016");
    ASSERT_FALSE(screen.released);
    salir(*view, "cCT330B4", Answer::Yes);
    EXPECT_EQ(boxes_since(1), std::vector<std::string>{k_trn_discard_text});
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM COMODE"), "0");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM ANIOS"), "0");
}

// Esc with the focus in a grid after the database refused its line, on
// the screens whose Esc otherwise goes from one grid to the next: the map
// screen (tmapa: a new map 500 "mapa nuevo" of sizes, its line 1 → 5 at
// 10 % refused) and the tax codes (tivas: code 2's new line "CC" on
// account 2102 refused). Esc asks once; Sí closes the window with nothing
// of the record stored.
TEST_P(QtMeanwhile, EscInAGridAfterARefusalClosesOnSi) {
  struct Screen {
    const char* what;
    std::vector<const char*> setup;
    const char* table;
    const char* when;  // the line refused
    std::function<std::unique_ptr<QVTransaction>()> make;
    // Types the record and its line, up to the refusal.
    std::function<void(QtFormView&)> type;
    const char* stored_sql;  // what must stay as before
    const char* stored;
  };
  const std::vector<Screen> screens = {
      {"the map",
       {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
        "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (5, 'XL', 'EXTRA')"},
       "MAPTAL", "NEW.TalleNro1 = 1", [] { return std::make_unique<CT311>(); },
       [](QtFormView& view) {
         field(view, "CT311A857", "500");
         field(view, "CT311A859", "mapa nuevo");
         QTest::keyClick(static_cast<QComboBox*>(view.widget("CT311A2283")), Qt::Key_Down);  // "Escala"
         click(view, "cCT311B3");
         auto* sizes = view.findChild<QtGridView*>("cCT311S33");
         ASSERT_NE(sizes, nullptr);
         ASSERT_EQ(QApplication::focusWidget(), sizes->editor());
         cells(sizes->editor(), {"1", "5", "10"});
       },
       "SELECT CAST(COUNT(*) AS VARCHAR(5)) || '|' || (SELECT CAST(COUNT(*) AS VARCHAR(5)) FROM MAPTAL) FROM MAPA",
       "0|0"},
      {"the tax codes",
       {"INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211010001, 'IVA VENTAS')",
        "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2102, 211010001)",
        "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'MINIMO')",
        "INSERT INTO IVAS2 (Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa) "
        "VALUES (2, 'IV', 2, '  ', '      ', 2102)"},
       "IVAS2", "NEW.ItemIVA = 'CC'", [] { return std::make_unique<CT268>(0); },
       [](QtFormView& view) {
         QTest::keyClick(view.widget("CT268A2020"), Qt::Key_Tab);
         QTest::keyClick(view.widget("CT268A2014"), Qt::Key_Tab);
         auto* lines = view.findChild<QtGridView*>("CT268S29");
         ASSERT_NE(lines, nullptr);
         QLineEdit* editor = lines->editor();
         ASSERT_EQ(QApplication::focusWidget(), editor);
         QTest::keyClick(editor, Qt::Key_Down);  // the insert row
         QTest::keyClicks(editor, "cc");
         QTest::keyClick(editor, Qt::Key_Tab);
         QTest::keyClicks(editor, "2102");
         QTest::keyClick(editor, Qt::Key_Tab);
         QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // over the indicator: the write
         QTest::qWait(10);
       },
       "SELECT CAST(COUNT(*) AS VARCHAR(5)) FROM IVAS2", "1"},
  };
  for (const Screen& sc : screens) {
    SCOPED_TRACE(sc.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : sc.setup) db_->exec(sql);
    refuse("INSERT", sc.table, sc.when);
    {
      std::unique_ptr<QVTransaction> screen = sc.make();
      QtMainWindow window;
      QtFormView* view = show_screen(window, *screen, 830, 600);
      ASSERT_NE(view, nullptr);
      ASSERT_NO_FATAL_FAILURE(sc.type(*view));
      ASSERT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
      bool in_grid = false;
      for (QWidget* w = QApplication::focusWidget(); w && !in_grid; w = w->parentWidget())
        in_grid = dynamic_cast<QtGridView*>(w) != nullptr;
      ASSERT_TRUE(in_grid) << "the focus in the grid";
      static_cast<ScriptedOperator&>(*operator_).answer(Answer::Yes);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      QTest::qWait(10);
      EXPECT_EQ(boxes_since(1), std::vector<std::string>{k_trn_discard_text});
      EXPECT_TRUE(screen->released);
      if (!screen->released) screen->ReleaseAll();
    }
    EXPECT_EQ(stored(sc.stored_sql), sc.stored);
  }
}

// Salir and the close box on profile 7 after lines 0 and 60 were changed
// and written (a silent Confirmar in the grid: they reach the database only
// with the unit's commit); another station then changes the profile's Obs,
// or deletes it, or deletes line 60 or 30 alone (said gone, as the profile,
// line 30 though the clerk left it alone). The commit at the way out meets it: its message once, the
// window open with every line as typed. The next way out asks once, No
// keeps the screen. The change is taken as at any write: Confirmar then
// stores the clerk's lines with the other's Obs; the profile deleted is
// stored again by nothing, Sí closing the window.
TEST_P(QtMeanwhile, AWayOutMetAtTheCommitKeepsTheLinesAsTyped) {
  if (!sqlite()) GTEST_SKIP() << "a row read for update is held there";
  struct Case {
    const char* what;
    Leave how;
    std::vector<std::string> change;
    const char* said;
    const char* stored;  // description|lines|Obs
    int lines_left = 0;  // of profile 7 when it is said gone
  };
  const std::vector<Case> cases = {
      {"Salir, the Obs changed", Leave::salir, {"UPDATE PERFIL SET PlazObs = 'obs de otro' WHERE PlazCod = 7"},
       k_trn_locked_text, "SIETE|0/20,30/30,60/50|obs de otro"},
      {"the close box, the Obs changed", Leave::close_box,
       {"UPDATE PERFIL SET PlazObs = 'obs de otro' WHERE PlazCod = 7"}, k_trn_locked_text,
       "SIETE|0/20,30/30,60/50|obs de otro"},
      {"Salir, the profile deleted", Leave::salir,
       {"DELETE FROM PLAZOS WHERE PlazCod = 7", "DELETE FROM PERFIL WHERE PlazCod = 7"}, k_trn_not_found_text, "||"},
      {"the close box, the profile deleted", Leave::close_box,
       {"DELETE FROM PLAZOS WHERE PlazCod = 7", "DELETE FROM PERFIL WHERE PlazCod = 7"}, k_trn_not_found_text, "||"},
      // A line the clerk wrote, deleted alone: said gone, never reserved.
      {"Salir, line 60 deleted", Leave::salir, {"DELETE FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 60"},
       k_trn_not_found_text, "SIETE|0/30,30/30|", 2},
      // One the clerk left alone: said gone too.
      {"Salir, line 30 deleted", Leave::salir, {"DELETE FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 30"},
       k_trn_not_found_text, "SIETE|0/30,60/40|", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    store_profile_seven();
    const bool gone = c.said == k_trn_not_found_text;
    {
      SevenShown seven;
      auto& [screen, window, view] = seven;
      ASSERT_NE(view, nullptr);
      QtGridView* lines = to_lines(*view);
      ASSERT_NE(lines, nullptr) << first_box();
      cells(click_cell(*lines, 0, 1), {"20"});
      cells(click_cell(*lines, 2, 1), {"50"});
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      other(c.change);
      leave(window, *view, c.how, Answer::Yes);
      EXPECT_EQ(boxes(), std::vector<std::string>{c.said});
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/50");
      leave(window, *view, c.how, Answer::No);
      EXPECT_EQ(boxes_since(1), std::vector<std::string>{k_trn_discard_text});
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/50");
      if (gone) {
        leave(window, *view, c.how, Answer::Yes);
        EXPECT_EQ(boxes_since(2), std::vector<std::string>{k_trn_discard_text});
      } else {
        click(*view, "cCT284B3");
        EXPECT_EQ(boxes_since(2), std::vector<std::string>{});
        leave(window, *view, c.how, Answer::Yes);
      }
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(profile_with_obs(), c.stored);
    if (gone) {
      EXPECT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 7"), std::to_string(c.lines_left));
    }
  }
}

// The same on the models screen (tmodelo), whose years grid stands under a
// header of another shape: variant 2016 added to model FIESTA and written,
// then another station renames the model. Salir or the close box: "Registro
// reservado por otro" once, the window open with 2016 on screen; Confirmar
// then stores the variant under the model as the other named it.
TEST_P(QtMeanwhile, AModelsWayOutMetAtTheCommitKeepsItsYears) {
  if (!sqlite()) GTEST_SKIP() << "a row read for update is held there";
  for (Leave how : {Leave::salir, Leave::close_box}) {
    SCOPED_TRACE(how == Leave::salir ? "Salir" : "the close box");
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : {"INSERT INTO MARCAS (MarkCod, MarkDes) VALUES ('FORD', 'FORD MOTOR')",
                            "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('FIESTA', 'FIESTA 1.6', 'FORD')",
                            "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2015)"})
      db_->exec(sql);
    {
      CT330 screen(" ");
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      field(*view, "CT330A532", "FIESTA");
      ASSERT_EQ(screen.qv_mode, "UPD") << first_box();
      click(*view, "cCT330B3");
      auto* years = view->findChild<QtGridView*>("CT330S32");
      ASSERT_NE(years, nullptr);
      cells(click_cell(*years, 1, 0), {"2016"});
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      other({"UPDATE COMODE SET Des_modelo = 'FIESTA DE OTRO' WHERE Cod_modelo = 'FIESTA'"});
      auto out = [&](Answer answer) {
        static_cast<ScriptedOperator&>(*operator_).answer(answer);
        if (how == Leave::salir) {
          click(*view, "cCT330B4");
        } else {
          QCloseEvent close;
          QApplication::sendEvent(&window, &close);
        }
        QTest::qWait(10);
      };
      out(Answer::Yes);
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_locked_text});
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(text(*view, "CT330A533"), "FIESTA DE OTRO");
      EXPECT_EQ(years->model()->index(1, 0).data().toString().trimmed().toStdString(), "2016");
      click(*view, "cCT330B3");
      out(Answer::Yes);
      EXPECT_EQ(boxes_since(1), std::vector<std::string>{});
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT RTRIM(Des_modelo) FROM COMODE WHERE Cod_modelo = 'FIESTA'"), "FIESTA DE OTRO");
    EXPECT_EQ(stored("SELECT CAST(COUNT(*) AS VARCHAR(5)) || '/' || CAST(MAX(ModeAnio) AS VARCHAR(5)) FROM ANIOS"),
              "2/2016");
  }
}

// A line another station deleted alone, typed over by the clerk: the map
// screen's (tmapa) line 5 → 7 at 20 % of map 600, its % typed 25; the
// prices screen's (tprecpa) price of product 1002 dated 01/01/2030, typed
// 130. The write says "No se encontró el registro", the typed value stays
// on screen, and no line is made again with what the clerk never typed
// blank (a size 0, a price dated 0001-01-01), at the write nor at Salir.
TEST_P(QtMeanwhile, ALineAnotherStationDeletedIsSaidGoneAndNotMadeAgain) {
  struct Screen {
    const char* what;
    std::vector<const char*> setup;
    std::vector<std::string> deleted;
    std::function<std::unique_ptr<QVTransaction>()> make;
    // Up to the grid: the grid shown.
    std::function<QtGridView*(QtFormView&)> open;
    int row, column;
    const char* typed;
    const char* close;  // Salir
    const char* stored_sql;
    const char* stored;
  };
  const std::vector<Screen> screens = {
      {"the map",
       {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (5, 'XL', 'EXTRA')",
        "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (7, 'XXL', 'DOBLE EXTRA')",
        "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (600, 'GRANDES', 'E')",
        "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (600, 5, 7, 20, 0)"},
       {"DELETE FROM MAPTAL WHERE MapaCod = 600"},
       [] { return std::make_unique<CT311>(); },
       [](QtFormView& view) {
         field(view, "CT311A857", "600");
         return view.findChild<QtGridView*>("cCT311S33");
       },
       0, 4, "25", "cCT311B4", "SELECT COUNT(*) FROM MAPTAL", "0"},
      {"the prices",
       {"INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (1002, 'FILTRO DE AIRE')",
        "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')",
        "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
        "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.101, 410100)",
        "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410100, 'VENTAS')",
        "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (1, 'GENERAL', 1, ' ')",
        "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Lista_impu, Pcod_iva, Precio_vig) "
        "VALUES (1, 1002, 1, 4.101, 2, 90)",
        "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1002, '2026-01-10', 90)",
        "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1002, '2030-01-01', 120)"},
       {"DELETE FROM FECHAP WHERE Cod_prod = 1002 AND Fecha_prec = '2030-01-01'"},
       [] { return std::make_unique<CT408>(Decimal(1002)); },
       [](QtFormView& view) {
         QTest::keyClick(view.widget("CT408A543"), Qt::Key_Tab);
         return view.findChild<QtGridView*>("CT408S36");
       },
       1, 1, "130", "cCT408B4",
       "SELECT CAST(COUNT(*) AS VARCHAR(5)) || '/' || CAST(CAST(MAX(Precio_lis) AS INTEGER) AS VARCHAR(5)) "
       "FROM FECHAP",
       "1/90"},
  };
  for (const Screen& sc : screens) {
    SCOPED_TRACE(sc.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : sc.setup) db_->exec(sql);
    {
      std::unique_ptr<QVTransaction> screen = sc.make();
      QtMainWindow window;
      QtFormView* view = show_screen(window, *screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* grid = sc.open(*view);
      ASSERT_NE(grid, nullptr) << first_box();
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      other(sc.deleted);
      cells(click_cell(*grid, sc.row, sc.column), {sc.typed});
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_not_found_text});
      EXPECT_EQ(grid->model()->index(sc.row, sc.column).data().toString().trimmed().toDouble(),
                QString(sc.typed).toDouble());
      EXPECT_EQ(stored(sc.stored_sql), sc.stored);
      salir(*view, sc.close, Answer::Yes);
      EXPECT_TRUE(screen->released);
      if (!screen->released) screen->ReleaseAll();
    }
    EXPECT_EQ(stored(sc.stored_sql), sc.stored);
  }
}

// Eliminar over another station's change: profile 7's Obs changed, or its
// line 30 taken to 35 %, while the clerk looked at it. The delete names the
// table ("PERFIL   modificado por otro", "PLAZOS   modificado por otro")
// and shows the row as it now is; Cancel deletes nothing, Retry goes on to
// the question over the row as it now is.
TEST_P(QtMeanwhile, ADeleteMeetsAnotherStationsChange) {
  if (!sqlite()) GTEST_SKIP() << "a row read for update is held there";
  struct Case {
    const char* what;
    bool line;
    const char* change;
    const char* said;
    const char* kept;  // description|lines|Obs after Cancel
    const char* gone;  // after Retry and Sí
  };
  const std::vector<Case> cases = {
      {"the profile", false, "UPDATE PERFIL SET PlazObs = 'obs de otro' WHERE PlazCod = 7",
       "PERFIL   modificado por otro", "SIETE|0/30,30/30,60/40|obs de otro", "||"},
      {"a line", true, "UPDATE PLAZOS SET PlazPorcen = 35 WHERE PlazCod = 7 AND PlazDias = 30",
       "PLAZOS   modificado por otro", "SIETE|0/30,30/35,60/40|", "SIETE|0/30,60/40|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (Answer retry : {Answer::Cancel, Answer::Retry}) {
      SCOPED_TRACE(retry == Answer::Cancel ? "Cancel" : "Retry");
      fresh();
      if (HasFatalFailure() || IsSkipped()) return;
      store_profile_seven();
      {
        SevenShown seven;
        auto& [screen, window, view] = seven;
        ASSERT_NE(view, nullptr);
        QtGridView* lines = nullptr;
        if (c.line) {
          lines = to_lines(*view);
          ASSERT_NE(lines, nullptr) << first_box();
          click_cell(*lines, 1, 1);
        }
        other({c.change});
        auto& answers = static_cast<ScriptedOperator&>(*operator_);
        answers.answer(retry);
        if (retry == Answer::Retry) answers.answer(Answer::Yes);
        click(*view, "cCT284B5");
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().front(), c.said);
        if (retry == Answer::Retry && c.line) {
          // The lines' unit, which holds the header's write, met the change
          // too: it goes back, said once, and the delete with it. The next
          // Eliminar deletes the line as it now is, without naming it again.
          EXPECT_EQ(boxes_since(1), (std::vector<std::string>{k_trn_delete_question, k_trn_locked_text}));
          answers.answer(Answer::Yes);
          click(*view, "cCT284B5");
          EXPECT_EQ(boxes_since(3), std::vector<std::string>{k_trn_delete_question});
        }
        if (retry == Answer::Cancel) {
          EXPECT_EQ(boxes().size(), 1u);
          if (c.line) {
            EXPECT_EQ(grid_lines(*lines), "0/30,30/35,60/40");
          } else {
            EXPECT_EQ(text(*view, "CT284A2076"), "obs de otro");
          }
        }
        if (!screen.released) screen.ReleaseAll();
      }
      EXPECT_EQ(profile_with_obs(), retry == Answer::Cancel ? c.kept : c.gone);
    }
  }
}

// Profile 7 deleted by another station while the clerk types its new
// description: every Confirmar says "No se encontró el registro", the
// second as the first, and none leaves the screen as after a store (the
// lines never take the focus); nothing is stored again.
TEST_P(QtMeanwhile, EachConfirmarOnADeletedRecordSaysItIsGone) {
  if (!sqlite()) GTEST_SKIP() << "a row read for update is held there";
  store_profile_seven();
  {
    SevenShown seven;
    auto& [screen, window, view] = seven;
    ASSERT_NE(view, nullptr);
    other({"DELETE FROM PLAZOS WHERE PlazCod = 7", "DELETE FROM PERFIL WHERE PlazCod = 7"});
    field(*view, "CT284A150", "SIETE NUEVO");
    auto* lines = view->findChild<QtGridView*>("CT284S39");
    ASSERT_NE(lines, nullptr);
    for (size_t n = 1; n <= 2; ++n) {
      SCOPED_TRACE(n);
      click(*view, "cCT284B3");
      EXPECT_EQ(boxes(), std::vector<std::string>(n, k_trn_not_found_text));
      EXPECT_NE(QApplication::focusWidget(), lines->editor());
      EXPECT_EQ(text(*view, "CT284A150"), "SIETE NUEVO");
      EXPECT_NE(screen.qv_mode, "INS");
    }
    salir(*view, "cCT284B4", Answer::Yes);
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM PERFIL WHERE PlazCod = 7"), "0");
}

// The families screen (tfamili), family 5 with its subfamily 1 stored: a
// description typed and not stored, the subfamily's ("tuercas", left by
// Salir or Esc) or the family's ("bulones", left by Esc), is asked about
// once ("¿Descarta modificaciones? (S/N)"): No keeps the screen with what
// was typed, Sí drops it, the records staying as stored.
TEST_P(QtMeanwhile, TheFamiliesScreenAsksBeforeDroppingATypedDescription) {
  enum class How { subfamily_salir, subfamily_esc, family_esc };
  struct Case {
    const char* what;
    How how;
    const char* field;
    const char* typed;
  };
  const std::vector<Case> cases = {
      {"the subfamily, Salir", How::subfamily_salir, "CT215A255", "tuercas"},
      {"the subfamily, Esc", How::subfamily_esc, "CT215A255", "tuercas"},
      {"the family, Esc", How::family_esc, "CT215A989", "bulones"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : {"INSERT INTO MEDIDA VALUES (1, 'UNIDAD')", "INSERT INTO EMPAQU VALUES (0, 'SIN EMPAQUE')",
                            "INSERT INTO IVAS VALUES (0, 'EXENTO')",
                            "INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (5, 'FERRETERIA')",
                            "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamAbrv, SFamDesc, Cod_medida, EmpaCod) "
                            "VALUES (5, 1, 'TOR', 'TORNILLOS', 1, 0)"})
      db_->exec(sql);
    {
      CT215 screen(0);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 900, 700);
      ASSERT_NE(view, nullptr);
      field(*view, "CT215A236", "5");
      ASSERT_EQ(text(*view, "CT215A989"), "FERRETERIA") << first_box();
      if (c.how != How::family_esc) {
        click(*view, "cCT215B3");  // on to the subfamily
        ASSERT_EQ(QApplication::focusWidget(), view->widget("CT215A253")) << first_box();
        field(*view, "CT215A253", "1");
        ASSERT_EQ(text(*view, "CT215A255"), "TORNILLOS") << first_box();
      }
      QLineEdit* edit = static_cast<QLineEdit*>(view->widget(c.field));
      QTest::mouseClick(edit, Qt::LeftButton);
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, c.typed);
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      auto out = [&](Answer answer) {
        static_cast<ScriptedOperator&>(*operator_).answer(answer);
        if (c.how == How::subfamily_salir)
          click(*view, "cCT215B4");
        else
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::qWait(10);
      };
      out(Answer::No);
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_discard_text});
      ASSERT_FALSE(screen.released);
      EXPECT_EQ(qv_upper(text(*view, c.field)), qv_upper(c.typed));
      out(Answer::Yes);
      // Esc from the subfamily goes back to the family's key, Esc there closes.
      if (!screen.released) out(Answer::Yes);
      EXPECT_EQ(boxes_since(1), std::vector<std::string>{k_trn_discard_text});
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT RTRIM(Des_famili) FROM FAMILI WHERE Cod_famili = 5"), "FERRETERIA");
    EXPECT_EQ(stored("SELECT RTRIM(SFamDesc) FROM SUBFAM WHERE Cod_famili = 5 AND SFamCod = 1"), "TORNILLOS");
  }
}

// Profile 7's line 0 taken to 20 %, which the database refuses; a click on
// line 60's % then tries the line again (refused again, said so) and lands
// where the clerk clicked, line 0 kept as typed: the 50 typed next is line
// 60's, on either driver. Nothing is stored while the database refuses.
TEST_P(QtMeanwhile, AClickAfterARefusedLineLandsWhereTheClerkClicked) {
  store_profile_seven();
  refuse("UPDATE", "PLAZOS", "NEW.PlazPorcen = 20");
  {
    SevenShown seven;
    auto& [screen, window, view] = seven;
    ASSERT_NE(view, nullptr);
    QtGridView* lines = to_lines(*view);
    ASSERT_NE(lines, nullptr) << first_box();
    cells(click_cell(*lines, 0, 1), {"20"});
    ASSERT_EQ(boxes(), std::vector<std::string>{k_trn_update_failed_text});
    cells(click_cell(*lines, 2, 1), {"50"});
    EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/50");
    leave(window, *view, Leave::salir, Answer::Yes);
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
  }
  EXPECT_EQ(stored_profile(7), "SIETE|0/30,30/30,60/40");
}

// The prices of product 1002 in list 1 open, the focus on the list; another
// station deletes or adds a dated price; the clerk clicks a price straight
// from the header, and entering the grid reads its rows again. The click
// lands on the price clicked, wherever it now stands, or, that price gone,
// on no line with the word that it is gone: what is typed next is stored on
// the price the clerk chose, or nowhere.
TEST_P(QtMeanwhile, AClickIntoTheGridLandsOnThePriceClicked) {
  struct Case {
    const char* what;
    std::vector<const char*> prices;  // dated prices of product 1002 in list 1
    std::string other;                // another station's change
    int row;                          // the row clicked, its price column
    bool gone;                        // the price clicked is no longer there
    const char* stored;               // date/price of each, oldest first
  };
  const std::vector<Case> cases = {
      {"the price clicked deleted",
       {"'2026-01-10', 90", "'2030-01-01', 120"},
       "DELETE FROM FECHAP WHERE Cod_prod = 1002 AND Fecha_prec = '2030-01-01'",
       1, true, "2026-01-10/90"},
      {"a price added before it",
       {"'2030-01-01', 120"},
       "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1002, '2025-06-01', 99)",
       0, false, "2025-06-01/99,2030-01-01/130"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : {"INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (1002, 'FILTRO DE AIRE')",
                            "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')",
                            "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
                            "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.101, 410100)",
                            "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410100, 'VENTAS')",
                            "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (1, 'GENERAL', 1, ' ')",
                            "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Lista_impu, Pcod_iva, Precio_vig) "
                            "VALUES (1, 1002, 1, 4.101, 2, 90)"})
      db_->exec(sql);
    for (const char* price : c.prices)
      db_->exec(std::string("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1002, ") +
                price + ")");
    {
      CT408 screen(Decimal(1002));
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      auto* grid = view->findChild<QtGridView*>("CT408S36");
      ASSERT_NE(grid, nullptr);
      other({c.other});
      click_cell(*grid, c.row, 1);
      // Gone: said once, and the focus back on the list, in no line.
      EXPECT_EQ(boxes(), c.gone ? std::vector<std::string>{k_trn_not_found_text} : std::vector<std::string>{});
      auto* focus = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      ASSERT_NE(focus, nullptr);
      EXPECT_EQ(focus, c.gone ? view->widget("CT408A543") : grid->editor());
      cells(focus, {"130"});
      salir(*view, "cCT408B4", Answer::Yes);
      if (!screen.released) screen.ReleaseAll();
    }
    std::string prices;
    const int count = std::stoi(stored("SELECT COUNT(*) FROM FECHAP"));
    for (int i = 0; i < count; ++i)
      prices += (i ? "," : "") +
                stored("SELECT CAST(Fecha_prec AS VARCHAR(10)) || '/' || CAST(CAST(Precio_lis AS INTEGER) AS "
                       "VARCHAR(9)) FROM FECHAP ORDER BY Fecha_prec LIMIT 1 OFFSET " +
                       std::to_string(i));
    EXPECT_EQ(prices, c.stored);
  }
}

// Profile 7 (0/30, 30/30, 60/40) open, in its lines; another station
// deletes line 60. The clerk takes line 0 to 20 and line 60 to 50: line 60
// is said gone, once, however the clerk then moves off it and back (a
// click on line 30, the arrow back, Tab over it again, or Tab at once), the
// move landing where he moved, and stays on screen as typed; Eliminar on it
// asks as any Eliminar does and, on Sí, takes line 60 alone off the screen,
// line 0 kept at 20 as typed.
TEST_P(QtMeanwhile, ALineAnotherStationDeletedIsSaidGoneOnceAndEliminarTakesItAlone) {
  enum class Then { eliminar, move_about, tab_again };
  struct Case {
    const char* what;
    Then then;
    std::vector<std::string> said;
    const char* shows;
    int lands;  // the row current at the end
  };
  const std::vector<Case> cases = {
      {"Eliminar", Then::eliminar, {k_trn_not_found_text, k_trn_delete_question}, "0/20,30/30", 1},
      {"moves off it and back", Then::move_about, {k_trn_not_found_text}, "0/20,30/30,60/50", 2},
      {"Tab on it again", Then::tab_again, {k_trn_not_found_text}, "0/20,30/30,60/50", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    store_profile_seven();
    {
      SevenShown seven;
      auto& [screen, window, view] = seven;
      ASSERT_NE(view, nullptr);
      QtGridView* lines = to_lines(*view);
      ASSERT_NE(lines, nullptr) << first_box();
      other({"DELETE FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 60"});
      cells(click_cell(*lines, 0, 1), {"20"});
      cells(click_cell(*lines, 2, 1), {"50"});
      ASSERT_EQ(boxes(), std::vector<std::string>{k_trn_not_found_text});
      if (c.then == Then::eliminar) {
        salir(*view, "cCT284B5", Answer::Yes);
      } else if (c.then == Then::tab_again) {
        QTest::keyClick(lines->editor(), Qt::Key_Tab);
        QTest::qWait(10);
      } else {
        click_cell(*lines, 1, 1);
        EXPECT_EQ(lines->editor()->text().trimmed().toDouble(), 30);
        QTest::keyClick(lines->editor(), Qt::Key_Down);
        QTest::qWait(10);
        QTest::keyClick(lines->editor(), Qt::Key_Tab);
        QTest::qWait(10);
        QTest::keyClick(lines->editor(), Qt::Key_Up);
        QTest::qWait(10);
      }
      EXPECT_EQ(boxes(), c.said);
      EXPECT_EQ(grid_lines(*lines), c.shows);
      EXPECT_EQ(lines->currentIndex().row(), c.lands);
      screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(7), "SIETE|0/30,30/30");
  }
}

// Another station deletes a line the clerk then clicks: profile 7's line
// 60, or map 600's line from size 1; the clerk types over it or not, then
// Eliminar, Si. The line leaves the screen alone, said gone, the others as
// they stand, and nothing of it is stored again.
TEST_P(QtMeanwhile, EliminarOnALineAnotherStationDeletedTakesItOffTheScreen) {
  struct Case {
    const char* what;
    bool map;
    bool typed;
  };
  const std::vector<Case> cases = {
      {"the profile's line, untouched", false, false},
      {"the profile's line, typed over", false, true},
      {"the map's line, untouched", true, false},
      {"the map's line, typed over", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    std::unique_ptr<QVTransaction> screen;
    if (c.map) {
      for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                              "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
                              "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (5, 'XL', 'EXTRA')",
                              "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (7, 'XXL', 'DOBLE EXTRA')",
                              "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (600, 'GRANDES', 'E')",
                              "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                              "VALUES (600, 1, 2, 30, 0)",
                              "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                              "VALUES (600, 5, 7, 20, 0)"})
        db_->exec(sql);
      screen = std::make_unique<CT311>();
    } else {
      store_profile_seven();
      screen = std::make_unique<CT284>(7);
    }
    const char* lines_sql = c.map ? "SELECT COUNT(*) FROM MAPTAL" : "SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 7";
    {
      QtMainWindow window;
      QtFormView* view = show_screen(window, *screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* grid = nullptr;
      if (c.map) {
        field(*view, "CT311A857", "600");
        grid = view->findChild<QtGridView*>("cCT311S33");
      } else {
        grid = to_lines(*view);
      }
      ASSERT_NE(grid, nullptr) << first_box();
      const int row = c.map ? 0 : 2, column = c.map ? 4 : 1;
      const int rows = grid->model()->rowCount();
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      other({c.map ? "DELETE FROM MAPTAL WHERE MapaCod = 600 AND TalleNro1 = 1"
                   : "DELETE FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 60"});
      QLineEdit* cell = click_cell(*grid, row, column);
      if (c.typed) {
        QTest::keyClick(cell, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cell, "25");
      }
      salir(*view, c.map ? "cCT311B5" : "cCT284B5", Answer::Yes);
      QTest::qWait(10);
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_not_found_text});
      EXPECT_EQ(grid->model()->rowCount(), rows - 1);
      for (int r = 0; r < grid->model()->rowCount(); ++r)
        EXPECT_NE(grid->model()->index(r, 0).data().toString().trimmed().toInt(), c.map ? 1 : 60);
      EXPECT_EQ(stored(lines_sql), c.map ? "1" : "2");
      screen->ReleaseAll();
    }
    EXPECT_EQ(stored(lines_sql), c.map ? "1" : "2");
    if (!c.map) {
      EXPECT_EQ(stored_profile(7), "SIETE|0/30,30/30");
    }
  }
}

// The clerk in the lines has written one (map 600's line 5 at 28 %, profile
// 7's line 0 at 34 %) when another station renames the map or the profile;
// a click on a line's % then types over it ("18", "26") and Tab. The word
// the other's work calls for ("Registro reservado por otro", once) comes at
// the click, before the clerk types, and what is stored is what he typed.
TEST_P(QtMeanwhile, TheWordAnotherStationsWorkCallsForComesBeforeTheClerkTypes) {
  if (!sqlite()) GTEST_SKIP() << "the header read for update is held there";
  struct Case {
    const char* what;
    bool map;
  };
  const std::vector<Case> cases = {{"the map", true}, {"the profile", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    std::unique_ptr<QVTransaction> screen;
    if (c.map) {
      for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                              "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
                              "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (5, 'XL', 'EXTRA')",
                              "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (7, 'XXL', 'DOBLE EXTRA')",
                              "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (600, 'GRANDES', 'E')",
                              "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                              "VALUES (600, 1, 2, 30, 0)",
                              "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                              "VALUES (600, 5, 7, 20, 0)"})
        db_->exec(sql);
      screen = std::make_unique<CT311>();
    } else {
      store_profile_seven();
      screen = std::make_unique<CT284>(7);
    }
    {
      QtMainWindow window;
      QtFormView* view = show_screen(window, *screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* grid = nullptr;
      if (c.map) {
        field(*view, "CT311A857", "600");
        grid = view->findChild<QtGridView*>("cCT311S33");
      } else {
        grid = to_lines(*view);
      }
      ASSERT_NE(grid, nullptr) << first_box();
      const int column = c.map ? 4 : 1;
      cells(click_cell(*grid, c.map ? 1 : 0, column), {c.map ? "28" : "34"});
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      other({c.map ? "UPDATE MAPA SET MapaDes = 'MX1' WHERE MapaCod = 600"
                   : "UPDATE PERFIL SET PlazDesc = 'OTRO' WHERE PlazCod = 7"});
      QLineEdit* cell = click_cell(*grid, 1, column);
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_locked_text});
      ASSERT_NE(cell, nullptr);
      cells(cell, {c.map ? "18" : "26"});
      EXPECT_EQ(grid->model()->index(1, column).data().toString().trimmed().toDouble(), c.map ? 18 : 26);
      static_cast<ScriptedOperator&>(*operator_).answer(Answer::No);
      if (c.map) {
        click(*view, "cCT311B3");  // Confirmar
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
      } else {
        click(*view, "cCT284B4");
      }
      QTest::qWait(10);
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_locked_text});
      EXPECT_TRUE(screen->released);
      if (!screen->released) screen->ReleaseAll();
    }
    if (c.map) {
      EXPECT_EQ(stored("SELECT RTRIM(MapaDes) || '|' || (SELECT GROUP_CONCAT(CAST(CAST(TallePct AS INTEGER) AS "
                       "VARCHAR(5)), ',') FROM (SELECT TallePct FROM MAPTAL WHERE MapaCod = 600 ORDER BY "
                       "TalleNro1)) FROM MAPA WHERE MapaCod = 600"),
                "MX1|30,18");
    } else {
      EXPECT_EQ(stored_profile(7), "OTRO|0/34,30/26,60/40");
    }
  }
}

// Map 600 renamed by another station; the clerk, who typed nothing, clicks
// into line 1's cell (the header's write meets the change and says so),
// presses a key that types nothing, then leaves: no question, the screen
// closes, the map as the other left it.
TEST_P(QtMeanwhile, AKeyThatTypesNothingLeavesNothingToAskAbout) {
  if (!sqlite()) GTEST_SKIP() << "the map read for update is held there";
  enum class Out { esc, close_box, salir };
  struct Case {
    const char* what;
    int column;
    Qt::Key key;
    Out out;
  };
  const std::vector<Case> cases = {
      {"the code, Home, Esc", 0, Qt::Key_Home, Out::esc},
      {"the code, Home, the close box", 0, Qt::Key_Home, Out::close_box},
      {"the code, Home, Salir", 0, Qt::Key_Home, Out::salir},
      {"the code, Right, Esc", 0, Qt::Key_Right, Out::esc},
      {"the %, Left, Salir", 4, Qt::Key_Left, Out::salir},
      {"the code, End, the close box", 0, Qt::Key_End, Out::close_box},
      {"the code, Tab, Esc", 0, Qt::Key_Tab, Out::esc},
      {"the code, Down, Esc", 0, Qt::Key_Down, Out::esc},
      {"the code, Up, Salir", 0, Qt::Key_Up, Out::salir},
      {"the size's code, Home, Esc", 1, Qt::Key_Home, Out::esc},
      {"the destination, Home, Esc", 2, Qt::Key_Home, Out::esc},
      {"the %, Tab, Esc", 4, Qt::Key_Tab, Out::esc},
      {"the %, Home, Esc", 4, Qt::Key_Home, Out::esc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                            "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
                            "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (600, 'GRANDES', 'E')",
                            "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                            "VALUES (600, 1, 2, 30, 0)"})
      db_->exec(sql);
    {
      CT311 screen;
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      field(*view, "CT311A857", "600");
      auto* grid = view->findChild<QtGridView*>("cCT311S33");
      ASSERT_NE(grid, nullptr);
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      other({"UPDATE MAPA SET MapaDes = 'MX1' WHERE MapaCod = 600"});
      click_cell(*grid, 0, c.column);
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_locked_text});
      QTest::keyClick(QApplication::focusWidget(), c.key);
      QTest::qWait(10);
      static_cast<ScriptedOperator&>(*operator_).answer(Answer::No);
      if (c.out == Out::esc) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      if (c.out == Out::salir) click(*view, "cCT311B4");
      if (c.out == Out::close_box) {
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
      }
      QTest::qWait(10);
      EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_locked_text});
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT RTRIM(MapaDes) FROM MAPA WHERE MapaCod = 600"), "MX1");
    EXPECT_EQ(stored("SELECT CAST(CAST(TallePct AS INTEGER) AS VARCHAR(5)) FROM MAPTAL WHERE MapaCod = 600"), "30");
  }
}

// On PostgreSQL, where a row is locked only as the unit writes it: profile
// 7's lines 0 to 20 and 60 to 50 written (100 on screen), another station
// takes line 30, which the clerk left alone, to 35. Salir's sum counts 105:
// the grid shows line 30 as it now is with the words, never 100 beside
// them; the clerk's 30 typed over it again lets him leave, stored as shown.
TEST_P(QtMeanwhile, TheSumRuleSaysWhatTheGridShows) {
  if (sqlite()) GTEST_SKIP() << "the unit meets the other station's change as a whole there";
  store_profile_seven();
  {
    SevenShown seven;
    auto& [screen, window, view] = seven;
    ASSERT_NE(view, nullptr);
    QtGridView* lines = to_lines(*view);
    ASSERT_NE(lines, nullptr) << first_box();
    cells(click_cell(*lines, 0, 1), {"20"});
    cells(click_cell(*lines, 2, 1), {"50"});
    ASSERT_EQ(boxes(), std::vector<std::string>{});
    other({"UPDATE PLAZOS SET PlazPorcen = 35 WHERE PlazCod = 7 AND PlazDias = 30"});
    leave(window, *view, Leave::salir, Answer::Yes);
    EXPECT_EQ(boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
    EXPECT_FALSE(screen.released);
    EXPECT_EQ(grid_lines(*lines), "0/20,30/35,60/50");
    cells(click_cell(*lines, 1, 1), {"30"});
    leave(window, *view, Leave::salir, Answer::Yes);
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
  }
  EXPECT_EQ(stored_profile(7), "SIETE|0/20,30/30,60/50");
}

// Families 5 (subfamily 1, TORNILLOS) and 6 stored: another station
// renames what the clerk looks at, the family 6 or the subfamily 5/1, and
// the clerk presses Eliminar. The delete names the table with the row as
// it now is; Reintentar goes on to the question, and Sí deletes it as it
// now is, said in no other words.
TEST_P(QtMeanwhile, TheFamiliesDeleteOverAChangeDeletesOnRetryAndSi) {
  if (!sqlite()) GTEST_SKIP() << "a row read for update is held there";
  struct Case {
    const char* what;
    bool subfamily;
    const char* change;
    const char* said;
    const char* left;  // families|subfamilies after the delete
  };
  const std::vector<Case> cases = {
      {"the family", false, "UPDATE FAMILI SET Des_famili = 'OTRA' WHERE Cod_famili = 6", "FAMILI   modificado por otro",
       "1|1"},
      {"the subfamily", true, "UPDATE SUBFAM SET SFamDesc = 'OTRA' WHERE Cod_famili = 5 AND SFamCod = 1",
       "SUBFAM   modificado por otro", "2|0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* sql : {"INSERT INTO MEDIDA VALUES (1, 'UNIDAD')", "INSERT INTO EMPAQU VALUES (0, 'SIN EMPAQUE')",
                            "INSERT INTO IVAS VALUES (0, 'EXENTO')",
                            "INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (5, 'FERRETERIA')",
                            "INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (6, 'PINTURERIA')",
                            "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamAbrv, SFamDesc, Cod_medida, EmpaCod) "
                            "VALUES (5, 1, 'TOR', 'TORNILLOS', 1, 0)"})
      db_->exec(sql);
    {
      CT215 screen(0);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 900, 700);
      ASSERT_NE(view, nullptr);
      field(*view, "CT215A236", c.subfamily ? "5" : "6");
      if (c.subfamily) {
        click(*view, "cCT215B3");  // on to the subfamily
        field(*view, "CT215A253", "1");
        ASSERT_EQ(text(*view, "CT215A255"), "TORNILLOS") << first_box();
      }
      ASSERT_EQ(boxes(), std::vector<std::string>{});
      other({c.change});
      auto& answers = static_cast<ScriptedOperator&>(*operator_);
      answers.answer(Answer::Retry);
      answers.answer(Answer::Yes);
      click(*view, "cCT215B5");
      EXPECT_EQ(boxes(), (std::vector<std::string>{c.said, k_trn_delete_question}));
      answers.answer(Answer::Yes);
      click(*view, "cCT215B4");
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM FAMILI") + "|" + stored("SELECT COUNT(*) FROM SUBFAM"), c.left);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, QtMeanwhile, ::testing::ValuesIn(testing::all_backends()),
                         [](const auto& info) { return std::string(testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
