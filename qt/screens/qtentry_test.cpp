// What the clerk clicks and types through the real widgets under the
// offscreen platform: a click into a cell of a stored grid row (the
// profile's lines, the map's sizes, a creditor's status history, a
// product's dated prices) lands in that cell and what is typed is stored
// there; a number field refuses a digit past its mask as it is typed, a
// text field counts its width in characters (an emoji is one, stored as
// typed); a screen opened on a code it can't work on closes with its
// message and leaves no view; picture buttons are named, drop-downs wide.
#include <QApplication>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pricing/screen/tnewpri.h"
#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "screens/catalogue/tfamili.h"
#include "screens/catalogue/tmapa.h"
#include "screens/creditors/tacreed.h"
#include "screens/models/tcarpti.h"
#include "screens/terms/tkplazo.h"
#include "testing/common/scripted_operator.h"
#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

namespace brevant {
namespace {

class QtEntry : public QtScreenTest {
 protected:
  QtEntry() : QtScreenTest(std::make_shared<ScriptedOperator>()) {}
  static QLineEdit* line(QtFormView& view, const char* name) { return qobject_cast<QLineEdit*>(view.widget(name)); }
  // A real click on a grid's cell (0-based row and column): the cell's
  // editor then has the keyboard and stands over that cell.
  void click_cell(QtGridView& grid, int row, int column) {
    QModelIndex index = grid.model()->index(row, column);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), grid.editor()) << first_box();
    EXPECT_EQ(grid.grid().ActiveRow(), row + 1);
    EXPECT_EQ(grid.grid().ActiveColumn, column + 1);
    EXPECT_EQ(grid.editor()->geometry(), grid.visualRect(index));
  }
  // The cell typed over, left with Tab.
  static void retype(QtGridView& grid, const char* text) {
    QTest::keyClick(grid.editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(grid.editor(), text);
    QTest::keyClick(grid.editor(), Qt::Key_Tab);
    QTest::qWait(10);
  }
  // Each character a key of its own, as a keyboard sends it (an emoji whole).
  static void keys(QWidget* w, const QString& text) {
    for (uint code : text.toUcs4()) {
      QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, one);
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, one);
      QApplication::sendEvent(w, &release);
    }
  }
};

TEST_F(QtEntry, AClickInAStoredRowEditsTheMapsPercentage) {
  for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                          "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
                          "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (10, 'ADULTOS', 'E')",
                          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                          "VALUES (10, 1, 2, 90, 0)"})
    db_->exec(sql);
  {
    CT311 screen;
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    field(*view, "CT311A857", "10");
    auto* sizes = view->findChild<QtGridView*>("cCT311S33");
    ASSERT_NE(sizes, nullptr);
    ASSERT_NO_FATAL_FAILURE(click_cell(*sizes, 0, 4));
    retype(*sizes, "11");
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    click(*view, "cCT311B4");
    EXPECT_TRUE(screen.released);
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "1");
  EXPECT_EQ(stored("SELECT CAST(TallePct AS INTEGER) FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 1"), "11");
}

// The lines' percentages changed by clicks, in any order: the 0-day line's
// first of all is taken too (its 0 days are its own, not the insert row's
// blank), and the total is checked as the grid is left.
TEST_F(QtEntry, AClickInAStoredRowEditsTheProfilesPercentages) {
  struct Edit {
    int row;  // 0-based
    const char* percentage;
  };
  struct Case {
    const char* what;
    std::vector<const char*> lines;  // days, percentage
    std::vector<Edit> edits;
    const char* count;       // the lines stored afterwards
    const char* where;       // the lines that must hold what was typed
    const char* matching;
  };
  const std::vector<Case> cases = {
      // The second line's percentage, then the first's: they add up again.
      {"the second line, then the first", {"30, 60", "60, 40"}, {{1, "50"}, {0, "50"}}, "2", "PlazPorcen = 50", "2"},
      {"the 0-day line first", {"0, 30", "30, 30", "60, 40"}, {{0, "40"}, {2, "30"}}, "3",
       "(PlazDias = 0 AND PlazPorcen = 40) OR (PlazDias = 30 AND PlazPorcen = 30) OR "
       "(PlazDias = 60 AND PlazPorcen = 30)",
       "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    for (const char* sql : {"INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
                            "VALUES (1, 'CUENTA CORRIENTE', 'A', 'C', 'S', 'N')",
                            "INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc) VALUES (7, 'F', 1, 'SIETE')"})
      db_->exec(sql);
    for (const char* line : c.lines)
      db_->exec(std::string("INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, ") + line + ")");
    {
      CT284 screen(0);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      field(*view, "CT284A122", "7");
      ASSERT_EQ(screen.qv_mode, "UPD") << first_box();
      auto* lines = view->findChild<QtGridView*>("CT284S39");
      ASSERT_NE(lines, nullptr);
      for (const Edit& e : c.edits) {
        ASSERT_NO_FATAL_FAILURE(click_cell(*lines, e.row, 1));
        retype(*lines, e.percentage);
      }
      EXPECT_EQ(boxes(), std::vector<std::string>{});
      QTest::keyClick(lines->editor(), Qt::Key_Escape);  // back to the header: committed
      EXPECT_EQ(boxes(), std::vector<std::string>{});
      screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 7"), c.count);
    EXPECT_EQ(stored(std::string("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 7 AND (") + c.where + ")"), c.matching);
  }
}

TEST_F(QtEntry, AClickInAStoredRowEditsACreditorsStatus) {
  add_creditor_lookups(true);
  for (const char* sql : {
           "INSERT INTO CUESTT (CueSCod, CueSDet) VALUES (1, 'AL DIA')",
           "INSERT INTO CUESTT (CueSCod, CueSDet) VALUES (2, 'MOROSO')",
           "INSERT INTO ACRSTT (Nro_acreed, ProvFeStat, CueSCod) VALUES (58, '2024-03-01 10:30:00', 1)",
       })
    db_->exec(sql);
  {
    CT5 screen(0);
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    field(*view, "CT5A143", "58");
    click(*view, "cCT5B3");  // the creditor confirmed: on to its status grid
    auto* grid = view->findChild<QtGridView*>("CT5S110");
    ASSERT_NE(grid, nullptr);
    ASSERT_NO_FATAL_FAILURE(click_cell(*grid, 0, 1));
    QTest::keyClick(grid->editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(grid->editor(), "2");
    click(*view, "cCT5B3");
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    QTest::keyClick(grid->editor(), Qt::Key_Escape);  // back to the key: committed
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    screen.ReleaseAll();
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM ACRSTT WHERE Nro_acreed = 58"), "1");
  EXPECT_EQ(stored("SELECT CueSCod FROM ACRSTT WHERE Nro_acreed = 58"), "2");
}

TEST_F(QtEntry, AClickInAStoredRowEditsAProductsDatedPrice) {
  for (const char* sql : {
           "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo, Nom_moneda) VALUES (1, '$', 'PESOS')",
           "INSERT INTO LISTA (Cod_lista, Cod_moneda, Des_lista, ListaTipo) VALUES (1, 1, 'MAYORISTA', ' ')",
           "INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (1001, 'YERBA 1KG')",
           "INSERT INTO IMESI (Cod_imesi, Des_imesi) VALUES (0, 'SIN IMESI')",
           "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
           "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410101001, 'VENTAS')",
           "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 410101001)",
           "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig, VigFecha, "
           "PromAble, VigPromo, PromoPct, CodCaPro, Cod_imesi, Upre_imesi, PrecioMapa) VALUES (1, 1001, 1, 2, "
           "1.001, 100, '2026-03-15', 'N', 0, 0, 0, 0, 1, 0)",
           "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis, VigHFMai) VALUES (1, 1001, "
           "'2026-03-15', 100, '0001-01-01')",
       })
    db_->exec(sql);
  {
    CT344 screen(1, Decimal(1001), Date(2026, 3, 15), -1, Decimal(0));
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 660, 540);
    ASSERT_NE(view, nullptr);
    auto* grid = view->findChild<QtGridView*>("CT344S45");
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 2) << first_box();
    // From the list's description on to the product's first setting.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT344A2375")) << first_box();
    ASSERT_NO_FATAL_FAILURE(click_cell(*grid, 0, 1));
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    retype(*grid, "150");
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    QTest::keyClick(grid->editor(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    screen.ReleaseAll();
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM FECHAP WHERE Cod_lista = 1 AND Cod_prod = 1001"), "1");
  EXPECT_EQ(stored("SELECT CAST(Precio_lis AS INTEGER) FROM FECHAP WHERE Cod_lista = 1 AND Cod_prod = 1001"), "150");
}

// The profile's key (999), "% Mora mn" (999.99) and "Gracia" (999): the
// digits past the mask never show, and what shows is stored.
TEST_F(QtEntry, TheProfilesNumbersHoldToTheirMasks) {
  for (const char* sql : {"INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
                          "VALUES (1, 'CUENTA CORRIENTE', 'A', 'C', 'S', 'N')",
                          "INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc, PlazMoraPc, PlazGracia) "
                          "VALUES (7, 'F', 1, 'SIETE', 0, 0)",
                          "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 30, 100)"})
    db_->exec(sql);
  {
    CT284 screen(0);
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    QLineEdit* key = line(*view, "CT284A122");
    ASSERT_NE(key, nullptr);
    type(key, "12345");
    EXPECT_EQ(key->text(), "123");
    type(key, "7");
    QTest::keyClick(key, Qt::Key_Tab);
    ASSERT_EQ(screen.qv_mode, "UPD") << first_box();
    struct Case {
      const char* field;
      const char* typed;
      const char* shown;
    };
    for (const Case& c : {Case{"CT284A2078", "99999", "999"}, Case{"CT284A2078", "1.234", "1.23"},
                          Case{"CT284A2078", "12.5", "12.5"}, Case{"CT284A2080", "999999", "999"}}) {
      SCOPED_TRACE(std::string(c.field) + " " + c.typed);
      click(*view, c.field);
      ASSERT_EQ(QApplication::focusWidget(), view->widget(c.field)) << first_box();
      type(line(*view, c.field), c.typed);
      EXPECT_EQ(line(*view, c.field)->text(), c.shown);
    }
    type(line(*view, "CT284A2078"), "99999");
    click(*view, "cCT284B3");  // the header written: on to the lines
    auto* lines = view->findChild<QtGridView*>("CT284S39");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), lines->editor()) << first_box();
    QTest::keyClick(lines->editor(), Qt::Key_Escape);  // back to the header: committed
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    screen.ReleaseAll();
  }
  EXPECT_EQ(stored("SELECT CAST(PlazMoraPc AS INTEGER) FROM PERFIL WHERE PlazCod = 7"), "999");
  EXPECT_EQ(stored("SELECT PlazGracia FROM PERFIL WHERE PlazCod = 7"), "999");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM PERFIL"), "1");
}

// The map's description (CHAR(30)) holds thirty characters, an emoji one
// of them, wherever it stands; the thirty-first is refused as it is typed.
TEST_F(QtEntry, AnEmojiCountsAsOneCharacterAndIsStoredAsTyped) {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const std::string stored_emoji = "\xF0\x9F\x98\x80";
  struct Case {
    int code;
    QString typed;
    std::string shown;  // and stored
  };
  const Case cases[] = {
      {30, QString(29, 'a') + emoji, std::string(29, 'A') + stored_emoji},
      {31, emoji + QString(30, 'a'), stored_emoji + std::string(29, 'A')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    {
      CT311 screen;
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      type(view->widget("CT311A857"), std::to_string(c.code).c_str());
      QTest::keyClick(view->widget("CT311A857"), Qt::Key_Tab);
      QLineEdit* description = line(*view, "CT311A859");
      ASSERT_EQ(QApplication::focusWidget(), description) << first_box();
      keys(description, c.typed);
      EXPECT_EQ(description->text().toStdString(), c.shown);
      click(*view, "cCT311B3");
      EXPECT_EQ(boxes(), std::vector<std::string>{});
      screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT RTRIM(MapaDes) FROM MAPA WHERE MapaCod = " + std::to_string(c.code)), c.shown);
  }
}

// A folder type not stored, given to update: the message, then the screen
// closes; its view is gone as the call returns, before the screen is.
TEST_F(QtEntry, AFolderTypeNotStoredClosesTheScreenAndItsView) {
  QtMainWindow window;
  window.resize(660, 440);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QList<QPointer<QtFormView>> shown;
  install_qt_modal_runner(window, [&shown](QtFormView& view, QVForm& form) {
    shown.append(&view);
    attach_transaction(view, dynamic_cast<QVTransaction&>(form));
  });
  std::string type = "77", mode = "UPD";
  tcarpti(type, mode);
  set_modal_runner(nullptr);
  EXPECT_EQ(boxes(), std::vector<std::string>{"No se encontró el registro"});
  ASSERT_FALSE(shown.isEmpty());
  EXPECT_TRUE(shown.front().isNull());
}

// Every button that shows only its picture has a name a screen reader
// reads and a tooltip, in Spanish; a drop-down shows its longest entry whole.
TEST_F(QtEntry, PictureButtonsAreNamedAndDropDownsShowTheirEntriesWhole) {
  struct Case {
    std::function<std::unique_ptr<QVTransaction>()> screen;
    const char* button;
    const char* name;
  };
  const Case cases[] = {
      {[] { return std::make_unique<CT5>(0); }, "cCT5B32", "Sigue"},
      {[] { return std::make_unique<CT5>(0); }, "cCT5B114", "Inicio"},
      {[] { return std::make_unique<CT215>(0); }, "CT215B39", "Seleccionar SubFamilia"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::unique_ptr<QVTransaction> screen = c.screen();
    {
      QtMainWindow window;
      QtFormView* view = show_screen(window, *screen, 830, 600);
      ASSERT_NE(view, nullptr);
      auto* button = qobject_cast<QPushButton*>(view->widget(c.button));
      ASSERT_NE(button, nullptr);
      EXPECT_TRUE(button->text().isEmpty());
      EXPECT_EQ(button->accessibleName().toStdString(), c.name);
      EXPECT_EQ(button->toolTip().toStdString(), c.name);
      for (QPushButton* b : view->findChildren<QPushButton*>())
        if (b->text().isEmpty()) {
          SCOPED_TRACE(b->objectName().toStdString());
          EXPECT_FALSE(b->accessibleName().isEmpty());
          EXPECT_FALSE(b->toolTip().isEmpty());
        }
      screen->ReleaseAll();
    }
  }
  CT284 profiles(0);
  QtMainWindow window;
  QtFormView* view = show_screen(window, profiles, 830, 600);
  ASSERT_NE(view, nullptr);
  auto* modality = qobject_cast<QComboBox*>(view->widget("CT284A2058"));
  ASSERT_NE(modality, nullptr);
  int longest = 0;
  for (int i = 0; i < modality->count(); ++i)
    longest = std::max(longest, modality->fontMetrics().horizontalAdvance(modality->itemText(i)));
  EXPECT_GE(modality->view()->minimumWidth(), longest);
  EXPECT_GE(modality->width() - 30, longest);  // the field, its arrow beside the text
  profiles.ReleaseAll();
}

}  // namespace
}  // namespace brevant
