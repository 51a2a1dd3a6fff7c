// The families and subfamilies screen through real widgets under the
// offscreen platform: a family typed, then a subfamily with its check boxes
// and an imputation on the second page, stored when the family's key takes
// the focus again; its screenshot goes to the documentation.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

#include "qt/binding/qtform.h"
#include "qt/binding/qtoperator.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttab.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "screens/catalogue/tfamili.h"
#include "screens/catalogue/tfamipa.h"
#include "screens/catalogue/tmapa.h"

namespace brevant {
namespace {

// Drives the catalogue's family, single-family and map screens through real widgets, then checks
// what the widgets show and what the database holds. Each test builds a screen, waits until its
// window is exposed, shows the form in it, binds the two with attach_transaction and lets the
// event loop run before it looks at the focus. From there keys and clicks go in by widget name,
// and the results are read from the widgets, from the screen object or with stored(). The fixture
// adds the lookup rows used by the family screens; the map tests insert their own sizes, variants,
// colours and maps.
class QtFamilies : public QtScreenTest {
 protected:
  void SetUp() override {
    QtScreenTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so without this return the
    // inserts below would go on with a fixture that is not ready.
    if (HasFatalFailure()) return;
    for (const char* sql : {"INSERT INTO MEDIDA VALUES (1, 'UNIDAD')", "INSERT INTO EMPAQU VALUES (0, 'SIN EMPAQUE')",
                            "INSERT INTO IVAS VALUES (0, 'EXENTO')",
                            "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (110101001, 'MERCADERIAS')",
                            "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 110101001)"})
      db_->exec(sql);
  }
};

TEST_F(QtFamilies, ASubfamilyTypedThroughTheWidgetsWithItsCheckBoxes) {
  {
    // The screen is declared before the window, so the window and its widgets are destroyed first,
    // while the screen they show still exists. Keep this order.
    CT215 screen(0);
    QtMainWindow window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(screen);
    attach_transaction(*view, screen);
    // Runs the event loop for a moment so that queued focus and layout events are handled before
    // the focus is checked.
    QTest::qWait(50);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT215A236"));
    // The subfamily row under its heading, each field under its column's title.
    auto* heading = qobject_cast<QLabel*>(view->widget("lblCT215SubFam"));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->text(), "Sub Familias:");
    EXPECT_TRUE(heading->isVisible());
    for (auto [label, field, title] : {std::tuple{"lblCT215A253", "CT215A253", "Código"},
                                       std::tuple{"lblCT215A254", "CT215A254", "Abrev"},
                                       std::tuple{"lblCT215A255", "CT215A255", "Descripción"},
                                       std::tuple{"lblCT215A764", "CT215A764", "Medida"}}) {
      SCOPED_TRACE(label);
      auto* l = qobject_cast<QLabel*>(view->widget(label));
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->text(), QString::fromUtf8(title));
      EXPECT_TRUE(l->isVisible());
      // x() and y() are relative to the parent widget, so these comparisons mean something only
      // while heading, title and field share one parent. A title that ends exactly at its field's
      // top edge still passes.
      EXPECT_EQ(l->x(), view->widget(field)->x());
      EXPECT_LT(heading->y(), l->y());
      EXPECT_LE(l->y() + l->height(), view->widget(field)->y());
    }
    // Code 5 is the Cod_famili that the queries at the end look for; the subfamily typed later
    // gets SFamCod 1.
    type(view->widget("CT215A236"), "5");
    QTest::keyClick(view->widget("CT215A236"), Qt::Key_Tab);
    type(view->widget("CT215A989"), "ferreteria");
    QTest::mouseClick(view->widget("cCT215B3"), Qt::LeftButton);  // the family written
    QTest::qWait(20);
    // Writing the family moves the focus on to the subfamily's code. This is an ASSERT because all
    // the typing that follows depends on being in that row.
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT215A253"));
    type(view->widget("CT215A253"), "1");
    QTest::keyClick(view->widget("CT215A253"), Qt::Key_Tab);
    type(view->widget("CT215A254"), "tor");
    QTest::keyClick(view->widget("CT215A254"), Qt::Key_Tab);
    // Typed in small letters on purpose: the stored description is expected in capitals,
    // TORNILLOS.
    type(view->widget("CT215A255"), "tornillos");
    QTest::keyClick(view->widget("CT215A255"), Qt::Key_Tab);
    type(view->widget("CT215A764"), "1");
    QTest::keyClick(view->widget("CT215A764"), Qt::Key_Tab);
    // Leaving the unit code fetches its name: 1 is the MEDIDA row inserted in SetUp, so UNIDAD
    // appears. trimmed() keeps any padding blanks out of the comparison.
    EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT215A765"))->text().trimmed(), "UNIDAD");
    // " Compras" and " Stock" ticked: the purchase account is then required.
    auto* purchases = static_cast<QCheckBox*>(view->widget("CT215A931"));
    QTest::mouseClick(purchases, Qt::LeftButton);
    QTest::mouseClick(view->widget("CT215A511"), Qt::LeftButton);
    EXPECT_TRUE(purchases->isChecked());
    auto* tabs = view->findChild<QtTabView*>("CT215Tb46");
    ASSERT_NE(tabs, nullptr);
    // The page is turned through the subfamily's own frame, not by a click on the tab. It has to
    // come before the click on CT215A997, which puts the focus in the account field before
    // anything is typed.
    screen.subfamilies().frame->Activate(2);
    QTest::qWait(10);
    QTest::mouseClick(view->widget("CT215A997"), Qt::LeftButton);
    type(view->widget("CT215A997"), "1.001");
    QTest::keyClick(view->widget("CT215A997"), Qt::Key_Tab);
    // The name comes in two steps from the rows of SetUp: account 1.001 in IMPUTA points to
    // Cod_rubro 110101001, and that row of RUBROS is MERCADERIAS. The code is shown grouped by
    // level, so 110101001 reads 1,1,01,01,001.
    EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT215A999"))->text().trimmed(), "MERCADERIAS");
    EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT215A998"))->text().trimmed(), "1,1,01,01,001");
    // Taken before the button is pressed, while the typed row and its imputation are still on the
    // screen.
    save_screenshot(window, "tfamili.png");
    QTest::mouseClick(view->widget("cCT215B3"), Qt::LeftButton);  // the subfamily written
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT215A253"));
    QTest::keyClick(view->widget("CT215A253"), Qt::Key_Escape);  // the family's key: committed
    EXPECT_EQ(QApplication::focusWidget(), view->widget("CT215A236"));
    // Read only after Esc has taken the focus back to the family's key, since that is the moment
    // the subfamily is committed.
    EXPECT_EQ(stored("SELECT SFamDesc FROM SUBFAM WHERE Cod_famili = 5 AND SFamCod = 1"), "TORNILLOS");
    EXPECT_EQ(stored("SELECT ComActua FROM SUBFAM WHERE Cod_famili = 5 AND SFamCod = 1"), "S");
    EXPECT_EQ(stored("SELECT StkActua FROM SUBFAM WHERE Cod_famili = 5 AND SFamCod = 1"), "S");
    // The counterpart of the two checks above: the ticked boxes are stored as S, and VenActua,
    // whose box was not clicked, as N. A flag written to the wrong column would show up here.
    EXPECT_EQ(stored("SELECT VenActua FROM SUBFAM WHERE Cod_famili = 5 AND SFamCod = 1"), "N");
    // Esc goes up one level at a time: the first moved from the subfamily to the family's key, and
    // this second one, pressed on the key, releases the screen.
    QTest::keyClick(view->widget("CT215A236"), Qt::Key_Escape);
    EXPECT_TRUE(screen.released);
  }
}

// Here the family is given to the constructor instead of being typed, so its row has to be in the
// table before the screen is built. The screen then starts with ALMACEN already shown and the
// focus in CT216A990.
TEST_F(QtFamilies, TheSingleFamilyScreenOnOnePage) {
  db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili, FamiPct, FamiLiFiTe, FamiMastPi, FamiMastTe, FamiPrdTes, "
            "FamiProdIn, FamiRango, FamiDecima) VALUES (1, 'ALMACEN', 1.00, ' ', 0, 0, 0, 0, ' ', 'N')");
  {
    CT216 screen(1);
    QtMainWindow window;
    window.resize(900, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(screen);
    attach_transaction(*view, screen);
    QTest::qWait(50);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT216A990"));
    EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT216A989"))->text().trimmed(), "ALMACEN");
    // The headings over the subfamily row, its flags and its imputations.
    for (auto [label, below, title] : {std::tuple{"lblCT216SubFam", "lblCT216A253", "Sub Familias:"},
                                       std::tuple{"lblCT216A253", "CT216A253", "Código"},
                                       std::tuple{"lblCT216Comp", "CT216A931", "Comportamiento"},
                                       std::tuple{"lblCT216Imput", "CT216A997", "Imputaciones"}}) {
      SCOPED_TRACE(label);
      auto* l = qobject_cast<QLabel*>(view->widget(label));
      ASSERT_NE(l, nullptr);
      EXPECT_EQ(l->text(), QString::fromUtf8(title));
      EXPECT_TRUE(l->isVisible());
      // What stands below may be a field or another label. The section heading is measured against
      // the title "Código", and that title against its field, so together the two cases prove the
      // order heading, title, field from top to bottom.
      EXPECT_LE(l->y() + l->height(), view->widget(below)->y());
    }
    type(view->widget("CT216A990"), "7.5");
    QTest::keyClick(view->widget("CT216A990"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT216A253"));
    type(view->widget("CT216A253"), "4");
    QTest::keyClick(view->widget("CT216A253"), Qt::Key_Tab);
    type(view->widget("CT216A254"), "vin");
    QTest::keyClick(view->widget("CT216A254"), Qt::Key_Tab);
    type(view->widget("CT216A255"), "vinos");
    QTest::keyClick(view->widget("CT216A255"), Qt::Key_Tab);
    type(view->widget("CT216A764"), "1");
    QTest::keyClick(view->widget("CT216A764"), Qt::Key_Tab);
    QTest::mouseClick(view->widget("CT216A513"), Qt::LeftButton);  // " Ubicación"
    EXPECT_TRUE(static_cast<QCheckBox*>(view->widget("CT216A513"))->isChecked());
    save_screenshot(window, "tfamipa.png");
    // The two buttons go in this order: cCT216B3 while the typed row is on the screen, then
    // cCT216B4, which releases the screen. The stored row is read only after both.
    QTest::mouseClick(view->widget("cCT216B3"), Qt::LeftButton);
    QTest::qWait(20);
    QTest::mouseClick(view->widget("cCT216B4"), Qt::LeftButton);
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(stored("SELECT SFamDesc FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 4"), "VINOS");
    // The box captioned " Ubicación" is stored in PiezActua; caption and column do not share a
    // name.
    EXPECT_EQ(stored("SELECT PiezActua FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 4"), "S");
  }
}

// The small button beside the subfamily code shows its arrow, never a cut
// piece of its menu caption.
TEST_F(QtFamilies, TheSubfamilyButtonShowsItsArrow) {
  // The second case opens on family 1, so the row must exist before that screen is made.
  db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (1, 'ALMACEN')");
  struct Case {
    const char* button;
    // A factory and not a ready screen: the two cases are different types held through their
    // common base, and each is built only when its turn comes, after the previous one has been
    // destroyed.
    std::function<std::unique_ptr<QVTransaction>()> make;
  };
  const Case cases[] = {{"CT215B39", [] { return std::make_unique<CT215>(0); }},
                        {"cCT216B54", [] { return std::make_unique<CT216>(1); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    std::unique_ptr<QVTransaction> screen = c.make();
    QtMainWindow window;
    window.resize(900, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(*screen);
    attach_transaction(*view, *screen);
    QTest::qWait(20);
    auto* button = qobject_cast<QPushButton*>(view->widget(c.button));
    ASSERT_NE(button, nullptr);
    // Icon and empty text are checked together, because a caption left beside the arrow would
    // still be cut off. The wording moves to the tooltip.
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(button->toolTip(), "Seleccionar SubFamilia");
    // No key or button closes the screen in this test, so it is released by hand while its window
    // and view still exist.
    screen->ReleaseAll();
  }
}

// The map screen's three pages, each grid under its heading with its
// explanation beside it; a screenshot of each goes to the documentation.
TEST_F(QtFamilies, TheMapGridsUnderTheirHeadings) {
  for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                          "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
                          "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (3, 'L', 'GRANDE')",
                          "INSERT INTO VARIAN (VariNro, VariCod, VariDes) VALUES (1, 'LIS', 'LISO')",
                          "INSERT INTO VARIAN (VariNro, VariCod, VariDes) VALUES (2, 'RAY', 'RAYADO')",
                          "INSERT INTO COLOR (ColrCod, ColrAbrv, ColrDes) VALUES (4, 'ROJO', 'ROJO')",
                          "INSERT INTO COLOR (ColrCod, ColrAbrv, ColrDes) VALUES (5, 'AZUL', 'AZUL')",
                          "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (10, 'ADULTOS', 'E')",
                          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 1, 2, 90, 0)",
                          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 2, 2, 100, 0)",
                          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (10, 3, 3, 115, 0)",
                          "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2, VariPct, VariSeq) VALUES (10, 1, 1, 100, 0)",
                          "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2, VariPct, VariSeq) VALUES (10, 2, 1, 104.5, 0)",
                          "INSERT INTO MAPCOL (MapaCod, ColrCod1, ColrCod2, ColrPct, ColrSeq) VALUES (10, 4, 5, 0, 0)",
                          "INSERT INTO MAPCOL (MapaCod, ColrCod1, ColrCod2, ColrPct, ColrSeq) VALUES (10, 5, 4, 0, 0)"})
    db_->exec(sql);
  struct Page {
    const char* grid;
    const char* heading;
    const char* starts;  // the explanation's start
    const char* picture;
  };
  // The order of the entries matters: the loop activates pages by position, counting from 1, and
  // builds the label names from the same number. The first entry is therefore page 1, with
  // lblCT311Pg1Head and lblCT311Pg1Text.
  const Page pages[] = {
      {"cCT311S33", "Correspondencias Talle a Talle :", "    Indicación de los talles del insumo", "tmapa-talles.png"},
      {"cCT311S41", "Correspondencias Variante a Variante :", "    Indicación de las variantes del insumo",
       "tmapa-variantes.png"},
      {"cCT311S50", "Correspondencias Color a Color :", "    Indicación de los colores del insumo",
       "tmapa-colores.png"},
  };
  CT311 screen;
  QtMainWindow window;
  window.resize(820, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  int n = 0;
  for (const Page& p : pages) {
    SCOPED_TRACE(p.grid);
    screen.frame->Activate(++n);
    QTest::qWait(20);
    std::string page = std::to_string(n);
    auto* heading = qobject_cast<QLabel*>(view->widget("lblCT311Pg" + page + "Head"));
    auto* text = qobject_cast<QLabel*>(view->widget("lblCT311Pg" + page + "Text"));
    // A grid on a page is found among the page's widgets.
    auto* grid = view->findChild<QWidget*>(QString::fromUtf8(p.grid));
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(grid, nullptr);
    // The heading must match in full, but the explanation only by its beginning, including the
    // four leading blanks, so its later wording can change without touching this test.
    EXPECT_EQ(heading->text(), QString::fromUtf8(p.heading));
    EXPECT_TRUE(text->text().startsWith(QString::fromUtf8(p.starts)));
    EXPECT_TRUE(heading->isVisible());
    EXPECT_TRUE(text->isVisible());
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(text->wordWrap());
    EXPECT_LE(heading->y() + heading->height(), grid->y());  // the heading over the grid
    EXPECT_GE(text->x(), grid->x() + grid->width());         // the explanation beside it
    save_screenshot(window, p.picture);
  }
  // Esc from a size cell goes to the variant grid on its page, then to the
  // colour grid, then to the map's code.
  auto* tabs = view->findChild<QtTabView*>();
  ASSERT_NE(tabs, nullptr);
  // The loop above ended on page 3, so the first page is brought back before its grid takes the
  // focus.
  screen.frame->Activate(1);
  screen.grids[0]->SetFocus();
  QTest::qWait(20);
  auto* sizes = view->findChild<QtGridView*>("cCT311S33");
  ASSERT_NE(sizes, nullptr);
  // In a grid the keyboard focus belongs to the cell editor, not to the grid widget, so the editor
  // is what gets compared here and in the steps below.
  ASSERT_EQ(QApplication::focusWidget(), sizes->editor());
  const std::tuple<const char*, int> steps[] = {{"cCT311S41", 2}, {"cCT311S50", 3}};
  for (const auto& [grid, page] : steps) {
    SCOPED_TRACE(grid);
    // The key goes to whatever has the focus, so each step starts where the one before ended. One
    // Esc has to do two things: move to the next grid's editor and turn to that grid's page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::qWait(20);
    auto* now = view->findChild<QtGridView*>(QString::fromUtf8(grid));
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), now->editor());
    EXPECT_EQ(tabs->shown_page(), page);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  QTest::qWait(20);
  EXPECT_EQ(QApplication::focusWidget(), view->widget("CT311A857"));
  // Leaving the last grid only returns to the map's code; the screen stays open until its button
  // is clicked.
  EXPECT_FALSE(screen.released);
  QTest::mouseClick(view->widget("cCT311B4"), Qt::LeftButton);
  EXPECT_TRUE(screen.released);
}

// A simple map's grids are drawn disabled: a real click and a double click
// on the stored size row open no cell and move no focus, and a click on the
// description after them stores no row.
TEST_F(QtFamilies, ASimpleMapsGridTakesNoClick) {
  // Map 100 is of type S, unlike the E map of the previous test whose grids take the focus. Its
  // single size pair, 5 to 6, is the row that must come through the clicks unchanged.
  for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (5, 'P', 'PEQUENO')",
                          "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (6, 'G', 'GRANDE')",
                          "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (100, 'SIMPLE', 'S')",
                          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (100, 5, 6, 0, 0)"})
    db_->exec(sql);
  CT311 screen;
  QtMainWindow window;
  window.resize(820, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  type(view->widget("CT311A857"), "100");
  QTest::keyClick(view->widget("CT311A857"), Qt::Key_Tab);
  QTest::qWait(20);
  // Proves that map 100 is the one loaded, so the disabled grid below is really a simple map's.
  ASSERT_EQ(static_cast<QLineEdit*>(view->widget("CT311A859"))->text().trimmed(), "SIMPLE");
  auto* sizes = view->findChild<QtGridView*>("cCT311S33");
  ASSERT_NE(sizes, nullptr);
  // Without a row, index(0, 0) would be invalid and its rectangle empty, and the clicks below
  // would not land on a cell.
  ASSERT_GE(sizes->model()->rowCount(), 1);
  EXPECT_TRUE(sizes->isVisible());
  EXPECT_FALSE(sizes->isEnabled());
  QWidget* before = QApplication::focusWidget();
  // visualRect() answers in viewport coordinates, which is why the clicks are sent to the viewport
  // and not to the grid itself.
  const QPoint origin = sizes->visualRect(sizes->model()->index(0, 0)).center();
  QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {}, origin);
  QTest::mouseDClick(sizes->viewport(), Qt::LeftButton, {}, origin);
  QTest::qWait(20);
  EXPECT_FALSE(sizes->editor()->isVisible());
  // Both sides are checked: the screen's own idea of its focused control and, on the next line,
  // Qt's focus widget. One could move without the other.
  EXPECT_NE(screen.focused(), screen.grids[0]);
  EXPECT_EQ(QApplication::focusWidget(), before);
  save_screenshot(window, "tmapa-simple.png");
  QTest::mouseClick(view->widget("CT311A859"), Qt::LeftButton);
  QTest::qWait(20);
  // A count of 1 shows that no row was added, and TalleNro1 still at 5 shows that the stored one
  // was not replaced.
  EXPECT_EQ(stored("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 100"), "1");
  EXPECT_EQ(stored("SELECT TalleNro1 FROM MAPTAL WHERE MapaCod = 100"), "5");
}

}  // namespace
}  // namespace brevant
