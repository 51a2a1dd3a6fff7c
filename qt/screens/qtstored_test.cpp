// What the clerk confirms is what is stored, through the real widgets under
// the offscreen platform: a click into a header field of the new record
// that follows an insert validates its key first (the map's and the
// profile's); a number input of the imputation dialog refuses letters; a
// write the database refuses keeps the screen open with its message, the
// record as typed for the next Confirmar, and commits nothing of the record
// (on both drivers), its lines staying typed through a move in the grid and
// the question on leaving it; a record another program deleted or changed
// meanwhile is said so at the write.
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "screens/accounts/wselimpu.h"
#include "screens/catalogue/tcolor.h"
#include "screens/catalogue/tmapa.h"
#include "screens/terms/tkplazo.h"
#include "testing/common/scripted_operator.h"
#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_stored_fixture.h"
#include "testing/qt/qt_test_environment.h"

namespace brevant {
namespace {

// After a new record with a grid line is stored, the header shows the next
// new record; a click into a header field other than the key, then typing
// there and going on with Tab, stores nothing under the blank key: the key's
// rule (the map's) or the first field whose rule refuses what a new record
// holds (the profile's payment mode 0) takes the focus with its message.
TEST_F(QtStored, AClickIntoTheNewRecordAfterAnInsertValidatesItsKeyFirst) {
  struct Case {
    const char* what;
    std::vector<const char*> setup;
    std::function<std::unique_ptr<QVTransaction>()> make;
    // Types the record's header and confirms it, then its grid line.
    std::function<void(QtStored&, QtFormView&)> store;
    const char* clicked;        // a header field that is not the key
    const char* refused_at;     // where the focus goes
    const char* message;        // what is said
    const char* rows;           // the rows stored, by key
  };
  const std::vector<Case> cases = {
      {"the map",
       {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
        "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')"},
       [] { return std::make_unique<CT311>(); },
       [](QtStored&, QtFormView& view) {
         field(view, "CT311A857", "5");
         field(view, "CT311A859", "CINCO");
         auto* type = static_cast<QComboBox*>(view.widget("CT311A2283"));
         QTest::keyClick(type, Qt::Key_Down);  // "Escala": the grids take entry
         click(view, "cCT311B3");
         auto* sizes = view.findChild<QtGridView*>("cCT311S33");
         ASSERT_NE(sizes, nullptr);
         ASSERT_EQ(QApplication::focusWidget(), sizes->editor());
         cells(sizes->editor(), {"1", "2", "100"});
       },
       "CT311A859", "CT311A857", "Debe ingresar un código mayor que cero", "5"},
      {"the profile",
       {"INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
        "VALUES (1, 'CUENTA CORRIENTE', 'A', 'C', 'S', 'N')"},
       [] { return std::make_unique<CT284>(0); },
       [](QtStored&, QtFormView& view) {
         field(view, "CT284A122", "8");
         field(view, "CT284A150", "plan ocho");
         QTest::keyClick(view.widget("CT284A1279"), Qt::Key_Tab);
         field(view, "CT284A2063", "1");
         click(view, "cCT284B3");
         auto* lines = view.findChild<QtGridView*>("CT284S39");
         ASSERT_NE(lines, nullptr);
         ASSERT_EQ(QApplication::focusWidget(), lines->editor());
         cells(lines->editor(), {"30", "100"});
       },
       "CT284A2076", "CT284A2063", "No existe \"kMPag\"..", "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    for (const char* sql : c.setup) db_->exec(sql);
    std::string table = std::string(c.what) == "the map" ? "MAPA" : "PERFIL";
    std::string key = table == "MAPA" ? "MapaCod" : "PlazCod";
    {
      std::unique_ptr<QVTransaction> screen = c.make();
      QtMainWindow window;
      QtFormView* view = show_screen(window, *screen, 830, 600);
      ASSERT_NE(view, nullptr);
      ASSERT_NO_FATAL_FAILURE(c.store(*this, *view));
      EXPECT_EQ(boxes(), std::vector<std::string>{});
      click(*view, c.clicked);
      EXPECT_EQ(screen->qv_mode, "INS");
      EXPECT_TRUE(shown(c.message)) << first_box();
      EXPECT_EQ(QApplication::focusWidget(), view->widget(c.refused_at));
      // Whatever is typed and passed from there stores no blank key.
      QWidget* at = QApplication::focusWidget();
      ASSERT_NE(at, nullptr);
      type(at, "OTRO");
      QTest::keyClick(at, Qt::Key_Tab);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      click(*view, table == "MAPA" ? "cCT311B4" : "cCT284B4");
      if (!screen->released) screen->ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM " + table + " WHERE " + key + " = 0"), "0");
    EXPECT_EQ(stored("SELECT " + key + " FROM " + table), c.rows);
  }
}

// "Rubro >=" of the imputation selection takes no letters: leaving it with
// Tab (which confirms the dialog) says so, opens no list and keeps the
// dialog open on the text; a number then confirms as ever.
TEST_F(QtStored, TheImputationDialogsAccountTakesNoLetters) {
  std::vector<long> opened;
  set_imputation_lists([&opened](long& account, Decimal&, std::string&) { opened.push_back(account); },
                       [&opened](long& account, Decimal&, std::string&) { opened.push_back(-account); });
  {
    CW1363 dialog(Decimal(0));
    QtMainWindow window;
    window.resize(600, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(dialog);
    ASSERT_NE(view, nullptr);
    QTest::qWait(50);
    click(*view, "ccw1363v17");
    type(view->widget("ccw1363v17"), "abc");
    QTest::keyClick(view->widget("ccw1363v17"), Qt::Key_Tab);
    EXPECT_EQ(boxes(), std::vector<std::string>{k_qv_not_a_number_text});
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(dialog.released);
    EXPECT_EQ(QApplication::focusWidget(), view->widget("ccw1363v17"));
    type(view->widget("ccw1363v17"), "120");
    QTest::keyClick(view->widget("ccw1363v17"), Qt::Key_Tab);
    EXPECT_EQ(opened, std::vector<long>{120});
    EXPECT_TRUE(dialog.released);
  }
  set_imputation_lists(nullptr, nullptr);
}

// A write the database refuses for a reason of its own (a trigger here):
// the insert, the update and the delete of a map each say so, store
// nothing, and leave the screen open on the record as typed; Salir then
// closes it (a record typed and not stored once its question is answered
// Yes).
TEST_F(QtStored, AWriteTheDatabaseRefusesKeepsTheScreen) {
  struct Case {
    const char* what;
    const char* trigger;
    const char* key;          // typed first
    const char* description;  // typed over; empty: the record is deleted
    const char* message;
    const char* after;        // the maps stored afterwards, code and description
  };
  const std::vector<Case> cases = {
      {"insert", "BEFORE INSERT ON MAPA", "6", "NUEVO", "No se pudo grabar el registro", "5 CINCO"},
      {"update", "BEFORE UPDATE ON MAPA", "5", "OTRO NOMBRE", "No se pudo grabar el registro", "5 CINCO"},
      {"delete", "BEFORE DELETE ON MAPA", "5", "", "No se pudo eliminar el registro", "5 CINCO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    db_->exec("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (5, 'CINCO', 'S')");
    db_->exec(std::string("CREATE TRIGGER MAPA_REFUSED ") + c.trigger +
              " BEGIN SELECT RAISE(ABORT, 'el mapa no se cambia'); END");
    {
      CT311 screen;
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      field(*view, "CT311A857", c.key);
      if (*c.description) {
        field(*view, "CT311A859", c.description);
        QTest::keyClick(view->widget("CT311A2283"), Qt::Key_Tab);  // over the write
      } else {
        static_cast<ScriptedOperator&>(*operator_).answer(Answer::Yes);
        click(*view, "cCT311B5");  // Eliminar, answered Yes
      }
      EXPECT_TRUE(shown(c.message)) << first_box();
      EXPECT_FALSE(screen.released);
      EXPECT_EQ(qv_trim(static_cast<QLineEdit*>(view->widget("CT311A857"))->text().toStdString()), c.key);
      if (*c.description) {
        EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT311A859"))->text().toStdString(), c.description);
        // The record typed is not stored: Salir asks first, answered Yes.
        static_cast<ScriptedOperator&>(*operator_).answer(Answer::Yes);
      }
      click(*view, "cCT311B4");
      EXPECT_TRUE(screen.released);
    }
    EXPECT_EQ(stored("SELECT MapaCod || ' ' || RTRIM(MapaDes) FROM MAPA"), c.after);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM MAPA"), "1");
  }
}

// On SQLite a record is read without a lock and checked at its write: one
// another program deleted meanwhile is said as gone, not as reserved, and
// not stored again; one it changed keeps the other's change.
TEST_F(QtStored, ARecordGoneOrChangedMeanwhileIsSaidSoAtTheWrite) {
  struct Case {
    const char* what;
    const char* other;  // what the other program does between the read and the store
    const char* message;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"deleted", "DELETE FROM MAPA WHERE MapaCod = 5", "No se encontró el registro", ""},
      {"changed", "UPDATE MAPA SET MapaDes = 'DEL OTRO' WHERE MapaCod = 5", "Registro reservado por otro",
       "5 DEL OTRO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    db_->exec("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (5, 'CINCO', 'S')");
    {
      CT311 screen;
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      field(*view, "CT311A857", "5");
      ASSERT_EQ(screen.qv_mode, "UPD") << first_box();
      {
        testing::RawConnection other(db_->connect_string(), db_->session_setup(), true);
        other.exec(c.other);
      }
      field(*view, "CT311A859", "MIO");
      QTest::keyClick(view->widget("CT311A2283"), Qt::Key_Tab);  // over the write
      EXPECT_EQ(boxes(), std::vector<std::string>{c.message});
      EXPECT_FALSE(screen.released);
      EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT311A859"))->text().toStdString(), "MIO");
      click(*view, "cCT311B4");
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT MapaCod || ' ' || RTRIM(MapaDes) FROM MAPA"), c.after);
  }
}



// How each case of a screen goes on after the record is typed and its write
// tried: stored at once, refused and then left with Salir (No keeping it,
// Yes dropping it), refused, then allowed and confirmed again, or refused,
// changed meanwhile by another station, then allowed and confirmed again.
enum class After { stored, dropped, allowed, changed };

// A new map (tmapa) and a new colour (tcolor) whose insert the database
// refuses: "No se pudo grabar el registro", nothing stored, every field as
// typed; Salir asks, and No keeps the record as it is; once the database
// allows it, the next Confirmar stores it exactly as typed (the map's
// description too, which a new key would drop, and the colour's every
// field, which its new record would blank). With no refusal the same keys
// store the same record.
TEST_P(QtRefusedWrite, ARefusedInsertKeepsTheRecordAsTypedForTheNextConfirmar) {
  struct Screen {
    const char* what;
    const char* table;
    const char* when;  // the rows refused
    std::function<std::unique_ptr<QVTransaction>()> make;
    std::function<void(QtFormView&)> type;  // types the record and passes its write
    std::vector<std::pair<const char*, const char*>> shows;  // field, text
    const char* confirm;
    const char* salir;
    const char* stored_sql;  // the record as another workstation reads it
    const char* stored;
  };
  const std::vector<Screen> screens = {
      {"the map", "MAPA", "NEW.MapaCod = 7", [] { return std::make_unique<CT311>(); },
       [](QtFormView& view) {
         field(view, "CT311A857", "7");
         field(view, "CT311A859", "SIETE");
         QTest::keyClick(view.widget("CT311A2283"), Qt::Key_Tab);  // over the write
       },
       {{"CT311A857", "7"}, {"CT311A859", "SIETE"}}, "cCT311B3", "cCT311B4",
       "SELECT RTRIM(MapaDes) || '|' || MapaTipo FROM MAPA WHERE MapaCod = 7", "SIETE|S"},
      {"the colour", "COLOR", "NEW.ColrCod = 12", [] { return std::make_unique<CT135>(12, "INS"); },
       [](QtFormView& view) {
         field(view, "CT135A264", "CELESTE");
         field(view, "CT135A263", "CEL");
         field(view, "CT135A1187", "10");
         field(view, "CT135A1189", "20");
         field(view, "CT135A1188", "30");  // the last field: its write follows
       },
       {{"CT135A264", "CELESTE"}, {"CT135A263", "CEL"}, {"CT135A1187", "10"}, {"CT135A1188", "30"}},
       "cCT135B3", "cCT135B4",
       "SELECT RTRIM(ColrAbrv) || '|' || RTRIM(ColrDes) || '|' || CAST(ColrRed AS VARCHAR(3)) || ',' || "
       "CAST(ColrGreen AS VARCHAR(3)) || ',' || CAST(ColrBlue AS VARCHAR(3)) FROM COLOR WHERE ColrCod = 12",
       "CEL|CELESTE|10,20,30"},
  };
  for (const Screen& sc : screens) {
    for (After after : {After::stored, After::dropped, After::allowed}) {
      SCOPED_TRACE(std::string(sc.what) + " " + std::to_string(static_cast<int>(after)));
      fresh();
      if (HasFatalFailure() || IsSkipped()) return;
      if (after != After::stored) refuse("INSERT", sc.table, sc.when);
      {
        std::unique_ptr<QVTransaction> screen = sc.make();
        QtMainWindow window;
        QtFormView* view = show_screen(window, *screen, 830, 600);
        ASSERT_NE(view, nullptr);
        sc.type(*view);
        if (after == After::stored) {
          EXPECT_EQ(boxes(), std::vector<std::string>{});
          if (!screen->released) click(*view, sc.confirm);
          if (!screen->released) click(*view, sc.salir);
        } else {
          EXPECT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
          EXPECT_EQ(stored(sc.stored_sql), "");
          // Salir asks; No keeps the screen on the record as typed.
          salir(*view, sc.salir, Answer::No);
          EXPECT_TRUE(shown("¿Descarta modificaciones? (S/N)")) << first_box();
          ASSERT_FALSE(screen->released);
          for (const auto& [name, text] : sc.shows)
            EXPECT_EQ(qv_trim(static_cast<QLineEdit*>(view->widget(name))->text().toStdString()), text) << name;
          EXPECT_EQ(screen->qv_mode, "INS");
          if (after == After::dropped) {
            salir(*view, sc.salir, Answer::Yes);
            EXPECT_TRUE(screen->released);
          } else {
            allow();
            click(*view, sc.confirm);
            EXPECT_EQ(boxes().back(), "¿Descarta modificaciones? (S/N)");  // nothing said after it
            if (!screen->released) click(*view, sc.salir);
          }
        }
        if (!screen->released) screen->ReleaseAll();
      }
      EXPECT_EQ(stored(sc.stored_sql), after == After::dropped ? "" : sc.stored);
      EXPECT_EQ(stored(std::string("SELECT COUNT(*) FROM ") + sc.table), after == After::dropped ? "0" : "1");
    }
  }
}

// A line the database refuses commits nothing of its record, header and
// lines being committed together: on profile 2 (30 days at 100 %) the line
// changed to 50 % and a new line of 60 days at 50 % refused leave the
// profile as stored while "No se pudo grabar el registro" is on screen, and
// after Salir; a new map (tmapa, "Escala") whose first size line is refused
// is not stored without it. Allowed, the next Confirmar stores the record
// with its lines as typed, unless another station changed what it wrote
// meanwhile (the profile's line, or a map stored under the same code): that
// is said, and the other's change kept. With no refusal the same keys store
// the record and its lines.
TEST_P(QtRefusedWrite, ARefusedLineCommitsNothingOfItsRecord) {
  struct Screen {
    const char* what;
    std::vector<const char*> setup;
    const char* table;
    const char* when;  // the lines refused
    std::function<std::unique_ptr<QVTransaction>()> make;
    // Types the header and its lines, the last one the line refused.
    std::function<void(QtFormView&)> type;
    const char* confirm;
    const char* salir;
    const char* stored_sql;  // the record and its lines as another workstation reads them
    const char* before;      // as stored before the screen
    const char* typed;       // as typed
    const char* meanwhile;   // another station's change after the refusal
    const char* said;        // at the next Confirmar after it
    const char* changed;     // as stored then
  };
  const std::vector<Screen> screens = {
      {"the profile",
       {"INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
        "VALUES (2, 'DOCUMENTADA', 'C', 'C', 'S', 'S')",
        "INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc, MPagCuot) VALUES (2, 'F', 2, 'DOS', 1)",
        "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (2, 30, 100)"},
       "PLAZOS", "NEW.PlazDias = 60", [] { return std::make_unique<CT284>(2); },
       [](QtFormView& view) {
         click(view, "cCT284B3");  // the header written: on to the lines
         auto* lines = view.findChild<QtGridView*>("CT284S39");
         ASSERT_NE(lines, nullptr);
         ASSERT_EQ(QApplication::focusWidget(), lines->editor());
         cells(lines->editor(), {"30", "50", "60", "50"});
       },
       "cCT284B3", "cCT284B4",
       "SELECT RTRIM(PlazDesc) || ':' || CAST(COUNT(*) AS VARCHAR(3)) || ':' || "
       "CAST(CAST(SUM(PlazDias * PlazPorcen) AS INTEGER) AS VARCHAR(20)) FROM PERFIL JOIN PLAZOS ON PLAZOS.PlazCod = PERFIL.PlazCod "
       "WHERE PERFIL.PlazCod = 2 GROUP BY PlazDesc",
       "DOS:1:3000", "DOS:2:4500", "UPDATE PLAZOS SET PlazPorcen = 70 WHERE PlazCod = 2 AND PlazDias = 30",
       "Registro reservado por otro", "DOS:1:2100"},
      {"the map",
       {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
        "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')"},
       "MAPTAL", "NEW.TalleNro1 = 1", [] { return std::make_unique<CT311>(); },
       [](QtFormView& view) {
         field(view, "CT311A857", "8");
         field(view, "CT311A859", "OCHO");
         QTest::keyClick(static_cast<QComboBox*>(view.widget("CT311A2283")), Qt::Key_Down);  // "Escala"
         click(view, "cCT311B3");
         auto* sizes = view.findChild<QtGridView*>("cCT311S33");
         ASSERT_NE(sizes, nullptr);
         ASSERT_EQ(QApplication::focusWidget(), sizes->editor());
         cells(sizes->editor(), {"1", "2", "100"});
       },
       "cCT311B3", "cCT311B4",
       "SELECT RTRIM(MapaDes) || ':' || MapaTipo || ':' || CAST(COUNT(TalleNro1) AS VARCHAR(3)) FROM MAPA "
       "LEFT JOIN MAPTAL ON MAPTAL.MapaCod = MAPA.MapaCod WHERE MAPA.MapaCod = 8 GROUP BY MapaDes, MapaTipo",
       "", "OCHO:E:1", "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (8, 'AJENO', 'S')",
       "Ya existe el registro", "AJENO:S:0"},
  };
  for (const Screen& sc : screens) {
    for (After after : {After::stored, After::dropped, After::allowed, After::changed}) {
      SCOPED_TRACE(std::string(sc.what) + " " + std::to_string(static_cast<int>(after)));
      fresh();
      if (HasFatalFailure() || IsSkipped()) return;
      for (const char* sql : sc.setup) db_->exec(sql);
      if (after != After::stored) refuse("INSERT", sc.table, sc.when);
      {
        std::unique_ptr<QVTransaction> screen = sc.make();
        QtMainWindow window;
        QtFormView* view = show_screen(window, *screen, 830, 600);
        ASSERT_NE(view, nullptr);
        ASSERT_NO_FATAL_FAILURE(sc.type(*view));
        if (after == After::stored) {
          EXPECT_EQ(boxes(), std::vector<std::string>{});
        } else {
          EXPECT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
          // As said: nothing happens between the message and this read.
          EXPECT_EQ(stored(sc.stored_sql), sc.before);
          EXPECT_FALSE(screen->released);
          if (after == After::changed) {
            testing::RawConnection other(db_->connect_string(), db_->session_setup(), true);
            EXPECT_TRUE(other.exec(sc.meanwhile)) << other.last_error();
          }
          if (after == After::allowed || after == After::changed) {
            allow();
            click(*view, sc.confirm);
            if (after == After::allowed) {
              EXPECT_EQ(boxes().size(), 1u) << boxes().back();
            } else {
              EXPECT_TRUE(shown(sc.said)) << boxes().back();
            }
          }
        }
        salir(*view, sc.salir, Answer::Yes);
        if (!screen->released) screen->ReleaseAll();
      }
      EXPECT_EQ(stored(sc.stored_sql), after == After::dropped   ? sc.before
                                       : after == After::changed ? sc.changed
                                                                 : sc.typed);
    }
  }
}


// A line the database refuses and the lines its rollback took back stay on
// screen, to be written, whatever the clerk does next: a new profile (9,
// lines 0/30, 30/30, 60/40 with the 60-day line refused) and a changed one
// (7, stored 0/30, 30/30, 60/40: its description changed, line 0 to 20 %,
// line 30 deleted, 45/20 added and 90/20 refused). The database allows it
// again; the clerk moves to another line (a click on its days cell, or the
// arrow key), or Tab over the refused line's last cell (which writes it
// with the lines that went back), or none, and may click into "Obs" (out of
// the grid: the question, answered No, keeps the lines and the focus in the
// grid), and Confirmar then Salir store the
// profile exactly as on screen, its percentages adding up to 100. Lines
// that add up to 90 (the new profile's last at 30 %) still hold the clerk
// in the grid at Salir with "Los Porcentajes Deben Sumar 100".
TEST_P(QtRefusedWrite, ALineThatWentBackStaysTypedThroughAMoveAndTheQuestion) {
  enum class Move { none, click, key, tab };
  struct Case {
    const char* what;
    int code;
    Move move;
    bool leave;           // a click into "Obs" after the move, answered No
    const char* shows;    // the grid after the move (and the No)
    const char* stored;   // description|lines after Confirmar and Salir; none: Salir holds the clerk
  };
  const std::vector<Case> cases = {
      {"new, click", 9, Move::click, false, "0/30,30/30,60/40", "nueve plazos|0/30,30/30,60/40"},
      {"new, 90 %, click", 9, Move::click, false, "0/30,30/30,60/30", nullptr},
      {"new, key, Obs", 9, Move::key, true, "0/30,30/30,60/40", "nueve plazos|0/30,30/30,60/40"},
      {"changed, click, Obs", 7, Move::click, true, "0/20,60/40,45/20,90/20", "SIETE NUEVO|0/20,45/20,60/40,90/20"},
      {"changed, key, Obs", 7, Move::key, true, "0/20,60/40,45/20,90/20", "SIETE NUEVO|0/20,45/20,60/40,90/20"},
      {"new, Obs", 9, Move::none, true, "0/30,30/30,60/40", "nueve plazos|0/30,30/30,60/40"},
      {"changed, Obs", 7, Move::none, true, "0/20,60/40,45/20,90/20", "SIETE NUEVO|0/20,45/20,60/40,90/20"},
      {"new, Tab", 9, Move::tab, false, "0/30,30/30,60/40", "nueve plazos|0/30,30/30,60/40"},
      {"new, 90 %, Tab", 9, Move::tab, false, "0/30,30/30,60/30", nullptr},
      {"changed, Tab", 7, Move::tab, false, "0/20,60/40,45/20,90/20", "SIETE NUEVO|0/20,45/20,60/40,90/20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool changed = c.code == 7;
    if (!profile_refused(changed)) return;
    {
      CT284 screen(0);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* lines = type_profile(*view, changed, c.stored ? "40" : "30");
      ASSERT_NE(lines, nullptr) << first_box();
      ASSERT_EQ(boxes(), (changed ? std::vector<std::string>{"Realmente desea eliminar estos datos?",
                                                             "No se pudo grabar el registro"}
                                  : std::vector<std::string>{"No se pudo grabar el registro"}));
      EXPECT_EQ(grid_lines(*lines), c.shows);
      allow();
      if (c.move == Move::click) {
        click_cell(*lines, changed ? 1 : 0, 0);
      } else if (c.move != Move::none) {
        QTest::keyClick(lines->editor(), c.move == Move::key ? Qt::Key_Up : Qt::Key_Tab);
        QTest::qWait(10);
      }
      EXPECT_EQ(grid_lines(*lines), c.shows);
      const size_t before = boxes().size();
      if (c.leave) {
        salir(*view, "CT284A2076", Answer::No);  // a click into "Obs", answered No
        EXPECT_EQ(boxes_since(before), std::vector<std::string>{k_trn_discard_text});
        EXPECT_EQ(QApplication::focusWidget(), lines->editor());
        EXPECT_EQ(grid_lines(*lines), c.shows);
      }
      const size_t asked = boxes().size();
      click(*view, "cCT284B3");
      click(*view, "cCT284B4");
      if (!c.stored) {
        EXPECT_EQ(boxes_since(asked), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
        EXPECT_FALSE(screen.released);
        EXPECT_EQ(QApplication::focusWidget(), lines->editor());
        EXPECT_EQ(grid_lines(*lines), c.shows);
        screen.ReleaseAll();
        continue;
      }
      EXPECT_TRUE(screen.released);
      EXPECT_EQ(boxes_since(asked), std::vector<std::string>{});
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(c.code), c.stored);
    EXPECT_EQ(stored("SELECT MPagCuot FROM PERFIL WHERE PlazCod = " + std::to_string(c.code)), changed ? "4" : "3");
  }
}

// The new line refused (profile 9's 60/40), changed since to 150 % and
// left by a click on line 0: it is checked and written as any line left,
// so the click says "Campo Porcentaje de Importe a Vencer fuera de rango"
// and keeps the focus on it; mended to 40 %, Confirmar and Salir store the
// profile as typed.
TEST_P(QtRefusedWrite, ARefusedNewLineChangedSinceIsCheckedAsItIsLeft) {
  store_profile_seven();  // the payment mode
  refuse("INSERT", "PLAZOS", "NEW.PlazDias = 60");
  {
    CT284 screen(0);
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    QtGridView* lines = type_profile(*view, false, "40");
    ASSERT_NE(lines, nullptr) << first_box();
    ASSERT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
    allow();
    type(lines->editor(), "150");
    click_cell(*lines, 0, 0);
    EXPECT_EQ(boxes_since(1), std::vector<std::string>{"Campo Porcentaje de Importe a Vencer fuera de rango"});
    EXPECT_EQ(grid_lines(*lines), "0/30,30/30,60/150");
    cells(lines->editor(), {"40"});
    click(*view, "cCT284B3");
    click(*view, "cCT284B4");
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(boxes().size(), 2u) << boxes().back();
    if (!screen.released) screen.ReleaseAll();
  }
  EXPECT_EQ(stored_profile(9), "nueve plazos|0/30,30/30,60/40");
}

// Eliminar, answered Yes, on a new line that went back at a refusal takes
// it off the screen, and the next Confirmar stores the profile without it,
// nothing else lost: the new profile's refused 60/40 still on its new line
// (then typed again), its 30/30 that went back (a click on line 0 first,
// then on it; 90/30 added after), or the changed profile's 45/20 that went
// back (line 0 then to 40 %).
TEST_P(QtRefusedWrite, ALineThatWentBackIsDeletedFromTheScreen) {
  struct Case {
    const char* what;
    int code;
    int row;  // the line deleted; -1: the refused one, where it is
    const char* shows;  // the grid after Eliminar
    std::function<void(QtGridView&)> then;
    const char* stored;
  };
  const std::vector<Case> cases = {
      {"new, the refused line", 9, -1, "0/30,30/30",
       [](QtGridView& lines) { cells(click_cell(lines, 2, 0), {"60", "40"}); }, "nueve plazos|0/30,30/30,60/40"},
      {"new, a line that went back", 9, 1, "0/30,60/40",
       [](QtGridView& lines) { cells(click_cell(lines, 2, 0), {"90", "30"}); }, "nueve plazos|0/30,60/40,90/30"},
      {"changed, a line that went back", 7, 2, "0/20,60/40,90/20",
       [](QtGridView& lines) { cells(click_cell(lines, 0, 1), {"40"}); }, "SIETE NUEVO|0/40,60/40,90/20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool changed = c.code == 7;
    if (!profile_refused(changed)) return;
    {
      CT284 screen(0);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* lines = type_profile(*view, changed, "40");
      ASSERT_NE(lines, nullptr) << first_box();
      allow();
      if (c.row >= 0) {
        click_cell(*lines, 0, 0);
        click_cell(*lines, c.row, 0);
      }
      const size_t before = boxes().size();
      static_cast<ScriptedOperator&>(*operator_).answer(Answer::Yes);
      click(*view, "cCT284B5");  // Eliminar, answered Yes
      EXPECT_EQ(boxes_since(before), std::vector<std::string>{"Realmente desea eliminar estos datos?"});
      EXPECT_EQ(grid_lines(*lines), c.shows);
      EXPECT_EQ(QApplication::focusWidget(), lines->editor());
      c.then(*lines);
      click(*view, "cCT284B3");
      click(*view, "cCT284B4");
      EXPECT_TRUE(screen.released);
      EXPECT_EQ(boxes_since(before).size(), 1u) << boxes().back();
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(c.code), c.stored);
  }
}

// A stored line deleted after a refusal joins what went back: on profile 7
// (description changed, line 0 to 20 %, a new line 90/40 refused), the
// database allowing it again, a click on line 30 and Eliminar there write
// the description, line 0 and line 90 with the delete, so that however the
// clerk goes on (Confirmar, a click into "Obs", Salir, any question
// answered Yes) the profile is stored whole as on screen, never the delete
// alone. Still refused, the delete is given up with the refusal's message,
// line 30 stays on screen, and Salir answered Yes stores nothing.
TEST_P(QtRefusedWrite, AStoredLineDeletedAfterARefusalGoesWithTheRest) {
  enum class End { confirmar, obs, salir };
  struct Case {
    const char* what;
    bool allowed;  // the database allows the line again before Eliminar
    End end;
    const char* shows;  // the grid after Eliminar
    const char* stored;
  };
  const std::vector<Case> cases = {
      {"Confirmar", true, End::confirmar, "0/20,60/40,90/40", "SIETE NUEVO|0/20,60/40,90/40"},
      {"Obs", true, End::obs, "0/20,60/40,90/40", "SIETE NUEVO|0/20,60/40,90/40"},
      {"Salir", true, End::salir, "0/20,60/40,90/40", "SIETE NUEVO|0/20,60/40,90/40"},
      {"still refused, Salir", false, End::salir, "0/20,30/30,60/40,90/40", "SIETE|0/30,30/30,60/40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!profile_refused(true)) return;
    {
      CT284 screen(7);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* lines = seven_renamed(*view);
      ASSERT_NE(lines, nullptr) << first_box();
      cells(click_cell(*lines, 0, 1), {"20"});
      cells(click_cell(*lines, 3, 0), {"90", "40"});
      ASSERT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
      if (c.allowed) allow();
      click_cell(*lines, 1, 0);
      static_cast<ScriptedOperator&>(*operator_).answer(Answer::Yes);
      click(*view, "cCT284B5");  // Eliminar, answered Yes
      std::vector<std::string> said = {"No se pudo grabar el registro", "Realmente desea eliminar estos datos?"};
      if (!c.allowed) said.push_back("No se pudo grabar el registro");
      EXPECT_EQ(boxes(), said);
      EXPECT_EQ(grid_lines(*lines), c.shows);
      EXPECT_EQ(stored_profile(7), "SIETE|0/30,30/30,60/40");  // nothing committed yet
      static_cast<ScriptedOperator&>(*operator_).answer(Answer::Yes);
      static_cast<ScriptedOperator&>(*operator_).answer(Answer::Yes);
      if (c.end == End::confirmar) click(*view, "cCT284B3");
      if (c.end == End::obs) click(*view, "CT284A2076");
      if (!screen.released) click(*view, "cCT284B4");
      EXPECT_TRUE(screen.released);
      // Allowed, nothing is asked after the delete: no line waits to be written.
      if (c.allowed) {
        EXPECT_EQ(boxes(), said);
      }
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(7), c.stored);
  }
}

// After a refused line of profile 7 (its description changed; a new line
// 90/20, or line 0 changed to 20 %, refused), leaving the grid for "Obs"
// asks "¿Descarta modificaciones? (S/N)" once: Yes shows the lines as
// stored, the focus goes on to "Obs" with the description as typed, and
// Confirmar stores that description over the lines as stored.
TEST_P(QtRefusedWrite, LeavingTheLinesAfterARefusalAsksOnce) {
  struct Case {
    const char* what;
    const char* event;
    const char* when;
    bool new_line;  // line 0 to 20 %, then a new line 90/20
  };
  const std::vector<Case> cases = {
      {"a new line refused", "INSERT", "NEW.PlazDias = 90", true},
      {"a changed line refused", "UPDATE", "NEW.PlazPorcen = 20", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!profile_refused(true, c.event, c.when)) return;
    {
      CT284 screen(7);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* lines = seven_renamed(*view);
      ASSERT_NE(lines, nullptr) << first_box();
      cells(click_cell(*lines, 0, 1), {"20"});
      if (c.new_line) cells(click_cell(*lines, 3, 0), {"90", "20"});
      ASSERT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
      allow();
      salir(*view, "CT284A2076", Answer::Yes);  // a click into "Obs", answered Yes
      EXPECT_EQ(boxes(), (std::vector<std::string>{"No se pudo grabar el registro", k_trn_discard_text}));
      EXPECT_EQ(grid_lines(*lines), "0/30,30/30,60/40");
      EXPECT_EQ(QApplication::focusWidget(), view->widget("CT284A2076"));
      EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT284A150"))->text().toStdString(), "SIETE NUEVO");
      click(*view, "cCT284B3");
      click(*view, "cCT284B4");
      EXPECT_TRUE(screen.released);
      EXPECT_EQ(boxes().size(), 2u) << boxes().back();
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(7), "SIETE NUEVO|0/30,30/30,60/40");
  }
}

// Profile 7 (0/30, 30/30, 60/40): line 30 changed to 20 % and a new line
// 90/10 refused; meanwhile another station deletes line 30, and Confirmar
// says so ("No se encontró el registro"), the other's delete kept, as Tab
// over the line's last cell then says again. Salir, Esc and the close box
// then ask once, and Sí closes the screen with nothing of the clerk's
// stored: the lines as they now stand (70 %) are no lines the clerk typed,
// and hold nobody. A click into "Obs" asks the same, and Sí leaves the
// grid on the stored lines; Confirmar and Salir then close the screen
// without a word.
TEST_P(QtRefusedWrite, SiLetsTheClerkGoAfterAnotherStationsDelete) {
  struct Case {
    const char* what;
    Leave leave;
    bool tab;  // Tab first
  };
  const std::vector<Case> cases = {{"Salir", Leave::salir, false},   {"Esc", Leave::esc, false},
                                   {"close box", Leave::close_box, false}, {"Obs", Leave::obs, false},
                                   {"Tab, Salir", Leave::salir, true},     {"Tab, Esc", Leave::esc, true}};
  for (const auto& [what, how, tab] : cases) {
    SCOPED_TRACE(what);
    if (!profile_refused(true)) return;
    {
      CT284 screen(7);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* lines = to_lines(*view);
      ASSERT_NE(lines, nullptr) << first_box();
      cells(click_cell(*lines, 1, 1), {"20"});
      cells(click_cell(*lines, 3, 0), {"90", "10"});
      ASSERT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
      {
        testing::RawConnection other(db_->connect_string(), db_->session_setup(), true);
        ASSERT_TRUE(other.exec("DELETE FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 30")) << other.last_error();
      }
      allow();
      click(*view, "cCT284B3");
      ASSERT_EQ(boxes_since(1), std::vector<std::string>{k_trn_not_found_text});
      if (tab) {
        QTest::keyClick(lines->editor(), Qt::Key_Tab);
        ASSERT_EQ(boxes_since(2), std::vector<std::string>{k_trn_not_found_text});
      }
      const size_t before = boxes().size();
      leave(window, *view, how, Answer::Yes);
      EXPECT_EQ(boxes_since(before), std::vector<std::string>{k_trn_discard_text});
      if (how == Leave::obs) {
        EXPECT_FALSE(screen.released);
        EXPECT_EQ(grid_lines(*lines), "0/30,60/40");
        EXPECT_EQ(QApplication::focusWidget(), view->widget("CT284A2076"));
        click(*view, "cCT284B3");
        click(*view, "cCT284B4");
        EXPECT_EQ(boxes_since(before + 1), std::vector<std::string>{});
      }
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(7), "SIETE|0/30,60/40");
  }
}

// A stored profile whose lines add up to 70 % (another program deleted
// line 30), with no refusal at all: a click into its lines, then Salir,
// the close box, Esc (back to the header, then out) or a click into "Obs"
// and Salir, closes the screen without a word and leaves the profile as
// stored. A line the clerk types (60 at 40 % again) is the clerk's: the
// lines must then add up to 100 before Salir lets go.
TEST_P(QtRefusedWrite, StoredLinesThatDoNotAddUpHoldNobody) {
  struct Case {
    const char* what;
    Leave leave;
    bool typed;  // line 60 typed again at 40 % first
  };
  const std::vector<Case> cases = {{"Salir", Leave::salir, false},
                                   {"close box", Leave::close_box, false},
                                   {"Esc", Leave::esc, false},
                                   {"Obs", Leave::obs, false},
                                   {"typed, Salir", Leave::salir, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    store_profile_seven();
    db_->exec("DELETE FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 30");
    {
      CT284 screen(7);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      auto* lines = view->findChild<QtGridView*>("CT284S39");
      ASSERT_NE(lines, nullptr);
      QLineEdit* editor = click_cell(*lines, 0, 1);
      ASSERT_EQ(QApplication::focusWidget(), editor) << first_box();
      if (c.typed) cells(click_cell(*lines, 1, 1), {"40"});
      // Nothing to drop: a question, were one asked, would keep the screen.
      leave(window, *view, c.leave, Answer::No);
      if (c.leave == Leave::esc && !screen.released) leave(window, *view, Leave::esc, Answer::No);
      if (c.leave == Leave::obs) {
        EXPECT_EQ(QApplication::focusWidget(), view->widget("CT284A2076"));
        click(*view, "cCT284B4");
      }
      if (c.typed) {
        EXPECT_EQ(boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
        EXPECT_FALSE(screen.released);
        EXPECT_EQ(QApplication::focusWidget(), lines->editor());
        screen.ReleaseAll();
        continue;
      }
      EXPECT_EQ(boxes(), std::vector<std::string>{});
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(7), "SIETE|0/30,60/40");
  }
}

// After a refused line (profile 9 typed new with 60/40 refused, or
// profile 7 changed with 90/20 refused), Esc asks the question Salir asks,
// once, wherever the focus is: Sí closes the screen with nothing stored;
// No keeps the lines as typed with the focus in the grid, and the screen
// goes on as after Salir's No (a second Esc asks again; allowed, Confirmar
// and Salir store the profile as typed).
TEST_P(QtRefusedWrite, EscAfterARefusalIsSalir) {
  struct Case {
    const char* what;
    int code;
    std::vector<Answer> answers;  // to each Esc
    bool confirm;                 // then allowed, Confirmar and Salir
    const char* stored;
  };
  const std::vector<Case> cases = {
      {"new, Sí", 9, {Answer::Yes}, false, "|"},
      {"changed, Sí", 7, {Answer::Yes}, false, "SIETE|0/30,30/30,60/40"},
      {"new, No, Sí", 9, {Answer::No, Answer::Yes}, false, "|"},
      {"new, No, Confirmar", 9, {Answer::No}, true, "nueve plazos|0/30,30/30,60/40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool changed = c.code == 7;
    if (!profile_refused(changed)) return;
    {
      CT284 screen(0);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* lines = type_profile(*view, changed, "40");
      ASSERT_NE(lines, nullptr) << first_box();
      const size_t before = boxes().size();
      ASSERT_EQ(boxes().back(), "No se pudo grabar el registro");
      const std::string shows = grid_lines(*lines);
      for (Answer answer : c.answers) {
        leave(window, *view, Leave::esc, answer);
        if (answer == Answer::No) {
          EXPECT_FALSE(screen.released);
          EXPECT_EQ(QApplication::focusWidget(), lines->editor());
          EXPECT_EQ(grid_lines(*lines), shows);
        }
      }
      EXPECT_EQ(boxes_since(before), std::vector<std::string>(c.answers.size(), k_trn_discard_text));
      if (c.confirm) {
        allow();
        click(*view, "cCT284B3");
        click(*view, "cCT284B4");
        EXPECT_EQ(boxes_since(before).size(), c.answers.size()) << boxes().back();
      }
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(c.code), c.stored);
  }
}

// Confirmar refused by the database, in the header (profile 7's
// description changed, opened on 7 or with 7 typed) or in the grid (line
// 0 to 20 %, Confirmar in its cell): "No se pudo grabar el registro" and
// nothing more, the record and the lines on screen as typed. Confirmar
// again, still refused, says only that again; allowed, it stores the
// profile as typed. Salir, Esc and the close box then ask, once, and Sí
// closes with nothing stored.
TEST_P(QtRefusedWrite, ARefusedConfirmarAsksNothing) {
  enum class Then { confirm_again, allowed, salir, esc, close_box };
  struct Case {
    const char* what;
    bool grid;
    bool held;  // opened on profile 7
    Then then;
    const char* stored;
  };
  const std::vector<Case> cases = {
      {"header, again", false, true, Then::confirm_again, "SIETE|0/30,30/30,60/40"},
      {"header, allowed", false, true, Then::allowed, "SIETE NUEVO|0/30,30/30,60/40"},
      {"header typed, allowed", false, false, Then::allowed, "SIETE NUEVO|0/30,30/30,60/40"},
      {"header typed, Salir", false, false, Then::salir, "SIETE|0/30,30/30,60/40"},
      {"header, Esc", false, true, Then::esc, "SIETE|0/30,30/30,60/40"},
      {"header, close box", false, true, Then::close_box, "SIETE|0/30,30/30,60/40"},
      {"grid, again", true, true, Then::confirm_again, "SIETE|0/30,30/30,60/40"},
      {"grid, Esc", true, true, Then::esc, "SIETE|0/30,30/30,60/40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (HasFatalFailure() || IsSkipped()) return;
    store_profile_seven();
    if (c.grid)
      refuse("UPDATE", "PLAZOS", "NEW.PlazPorcen = 20");
    else
      refuse("UPDATE", "PERFIL", "NEW.PlazCod = 7");
    {
      CT284 screen(c.held ? 7 : 0);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      if (!c.held) field(*view, "CT284A122", "7");
      QtGridView* lines = nullptr;
      if (c.grid) {
        lines = to_lines(*view);
        ASSERT_NE(lines, nullptr) << first_box();
        QLineEdit* editor = click_cell(*lines, 0, 1);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, "20");
      } else {
        field(*view, "CT284A150", "SIETE NUEVO");
      }
      click(*view, "cCT284B3");
      EXPECT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
      EXPECT_FALSE(screen.released);
      if (c.grid)
        EXPECT_EQ(grid_lines(*lines), "0/20,30/30,60/40");
      else
        EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT284A150"))->text().toStdString(), "SIETE NUEVO");
      switch (c.then) {
        case Then::confirm_again:
          click(*view, "cCT284B3");
          EXPECT_EQ(boxes(), std::vector<std::string>(2, "No se pudo grabar el registro"));
          leave(window, *view, Leave::salir, Answer::Yes);
          EXPECT_EQ(boxes_since(2), std::vector<std::string>{k_trn_discard_text});
          break;
        case Then::allowed:
          allow();
          click(*view, "cCT284B3");
          click(*view, "cCT284B4");
          EXPECT_EQ(boxes().size(), 1u) << boxes().back();
          break;
        case Then::salir:
        case Then::esc:
        case Then::close_box:
          leave(window, *view,
                c.then == Then::salir ? Leave::salir : c.then == Then::esc ? Leave::esc : Leave::close_box,
                Answer::Yes);
          EXPECT_EQ(boxes_since(1), std::vector<std::string>{k_trn_discard_text});
          break;
      }
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(7), c.stored);
  }
}

// Profile 7 (0/30, 30/30, 60/40): line 30 changed to 20 % and a new line
// 90/10 refused, then a click into a header field ("Obs" or the
// description) asks "¿Descarta modificaciones? (S/N)", answered Sí: the
// lines show as stored. A header the clerk left as read is then nothing to
// ask about: Salir, Esc and the close box close the screen without a word,
// and Confirmar then Salir store nothing but the profile as it was, with no
// "Registro reservado por otro". A description the clerk typed differently
// is still asked about, once: Sí closes with nothing stored, No keeps it on
// screen, and Confirmar then Salir store it over the lines as stored.
TEST_P(QtRefusedWrite, AfterSiOnTheLinesAHeaderLeftAsReadAsksNothing) {
  enum class Then { salir, esc, close_box, confirm };
  struct Case {
    const char* what;
    bool renamed;        // the description typed differently first
    const char* header;  // the header field clicked into
    Then then;
    Answer answer;  // to the question, when one is asked
    bool asked;
    const char* stored;
  };
  const char* obs = "CT284A2076";
  const char* desc = "CT284A150";
  const std::vector<Case> cases = {
      {"Obs, Salir", false, obs, Then::salir, Answer::No, false, "SIETE|0/30,30/30,60/40"},
      {"Obs, Esc", false, obs, Then::esc, Answer::No, false, "SIETE|0/30,30/30,60/40"},
      {"Obs, close box", false, obs, Then::close_box, Answer::No, false, "SIETE|0/30,30/30,60/40"},
      {"description, Salir", false, desc, Then::salir, Answer::No, false, "SIETE|0/30,30/30,60/40"},
      {"Obs, Confirmar", false, obs, Then::confirm, Answer::No, false, "SIETE|0/30,30/30,60/40"},
      {"renamed, Salir, Sí", true, obs, Then::salir, Answer::Yes, true, "SIETE|0/30,30/30,60/40"},
      {"renamed, Esc, Sí", true, obs, Then::esc, Answer::Yes, true, "SIETE|0/30,30/30,60/40"},
      {"renamed, close box, Sí", true, obs, Then::close_box, Answer::Yes, true, "SIETE|0/30,30/30,60/40"},
      {"renamed, Salir, No", true, obs, Then::salir, Answer::No, true, "SIETE NUEVO|0/30,30/30,60/40"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!profile_refused(true)) return;
    {
      SevenShown seven;
      auto& [screen, window, view] = seven;
      ASSERT_NE(view, nullptr);
      QtGridView* lines = c.renamed ? seven_renamed(*view) : to_lines(*view);
      ASSERT_NE(lines, nullptr) << first_box();
      cells(click_cell(*lines, 1, 1), {"20"});
      cells(click_cell(*lines, 3, 0), {"90", "10"});
      ASSERT_EQ(boxes(), std::vector<std::string>{"No se pudo grabar el registro"});
      salir(*view, c.header, Answer::Yes);  // a click into the header, answered Sí
      ASSERT_EQ(boxes_since(1), std::vector<std::string>{k_trn_discard_text});
      EXPECT_EQ(grid_lines(*lines), "0/30,30/30,60/40");
      EXPECT_EQ(QApplication::focusWidget(), view->widget(c.header));
      EXPECT_EQ(static_cast<QLineEdit*>(view->widget(desc))->text().toStdString(),
                c.renamed ? "SIETE NUEVO" : "SIETE");
      std::vector<std::string> said;
      if (c.asked) said.push_back(k_trn_discard_text);
      switch (c.then) {
        case Then::salir: leave(window, *view, Leave::salir, c.answer); break;
        case Then::esc: leave(window, *view, Leave::esc, c.answer); break;
        case Then::close_box: leave(window, *view, Leave::close_box, c.answer); break;
        case Then::confirm:
          click(*view, "cCT284B3");
          leave(window, *view, Leave::salir, c.answer);
          break;
      }
      EXPECT_EQ(boxes_since(2), said);
      if (c.answer == Answer::No && c.asked) {
        EXPECT_FALSE(screen.released);
        EXPECT_EQ(static_cast<QLineEdit*>(view->widget(desc))->text().toStdString(), "SIETE NUEVO");
        click(*view, "cCT284B3");
        click(*view, "cCT284B4");
        EXPECT_EQ(boxes_since(2), said);
      }
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored_profile(7), c.stored);
    EXPECT_EQ(stored("SELECT MPagCuot FROM PERFIL WHERE PlazCod = 7"), "3");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, QtRefusedWrite, ::testing::ValuesIn(testing::all_backends()),
                         [](const auto& info) { return std::string(testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
