// The creditor screen and the creditors' list in the Qt binding under the
// offscreen platform: a creditor and one of its status rows typed through
// real widgets and keys are written and committed, a status row once when
// "Confirmar" is clicked in its middle; screenshots of the screen and of
// the list go to the documentation.
#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"
#include "testing/common/scripted_operator.h"

#include "qt/binding/qtform.h"
#include "qt/binding/qtoperator.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttab.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "screens/creditors/tacreed.h"
#include "screens/creditors/wselacre.h"

namespace brevant {
namespace {

class QtCreditors : public QtScreenTest {
 protected:
  explicit QtCreditors(std::shared_ptr<Operator> op = std::make_shared<QtOperator>()) : QtScreenTest(std::move(op)) {}
  void SetUp() override {
    QtScreenTest::SetUp();
    if (HasFatalFailure()) return;
    add_creditor_lookups();
    db_->exec("INSERT INTO CUESTT (CueSCod, CueSDet) VALUES (5, 'MOROSO')");
  }
};

TEST_F(QtCreditors, ACreditorAndAStatusRowTypedThroughWidgetsWithScreenshots) {
  CT5 screen(0);
  QtMainWindow window;
  window.resize(830, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT5A143"));
  type(view->widget("CT5A143"), "7");
  QTest::keyClick(view->widget("CT5A143"), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT5A108"));
  type(view->widget("CT5A108"), "ferreteria del puerto");
  QTest::keyClick(view->widget("CT5A108"), Qt::Key_Tab);
  type(view->widget("CT5A111"), "el puerto sa");
  QTest::keyClick(view->widget("CT5A111"), Qt::Key_Tab);
  type(view->widget("CT5A109"), "211234560019");
  QTest::keyClick(view->widget("CT5A109"), Qt::Key_Tab);
  type(view->widget("CT5A118"), "3");
  QTest::keyClick(view->widget("CT5A118"), Qt::Key_Tab);
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT5A146"))->text().trimmed(), "FERRETERIA");
  // On to the address page.
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT5A110"));
  type(view->widget("CT5A110"), "rambla 25 de agosto 100");
  QTest::keyClick(view->widget("CT5A110"), Qt::Key_Tab);
  type(view->widget("CT5A112"), "1");
  QTest::keyClick(view->widget("CT5A112"), Qt::Key_Tab);
  type(view->widget("CT5A75"), "10");
  QTest::keyClick(view->widget("CT5A75"), Qt::Key_Tab);
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT5A106"))->text().trimmed(), "MONTEVIDEO");
  save_screenshot(window, "tacreed.png");
  // The imputation on the treatment page, then Confirm: on to the status grid.
  QTest::mouseClick(view->widget("CT5A119"), Qt::LeftButton);
  type(view->widget("CT5A119"), "1");
  // The withholdings' row heading shows on the treatment page.
  ASSERT_NE(view->widget("lblCT5Retenc"), nullptr);
  EXPECT_TRUE(view->widget("lblCT5Retenc")->isVisible());
  save_screenshot(window, "tacreed-treatment.png");
  QTest::mouseClick(view->widget("cCT5B3"), Qt::LeftButton);
  QTest::qWait(20);
  auto* grid = view->findChild<QtGridView*>("CT5S110");
  ASSERT_NE(grid, nullptr);
  QLineEdit* editor = grid->editor();
  ASSERT_EQ(QApplication::focusWidget(), editor);
  EXPECT_EQ(screen.frame->ActivePage, 5);
  QTest::keyClicks(editor, "15/03/26 09:45");
  QTest::keyClick(editor, Qt::Key_Tab);
  QTest::keyClicks(editor, "5");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "15/03/26 09:45");
  EXPECT_EQ(grid->model()->index(0, 2).data().toString(), "MOROSO");
  save_screenshot(window, "tacreed-status.png");
  QTest::keyClick(editor, Qt::Key_Escape);  // back to the key: committed
  EXPECT_EQ(QApplication::focusWidget(), view->widget("CT5A143"));
  EXPECT_EQ(stored("SELECT Nom_acreed FROM ACREED WHERE Nro_acreed = 7"), "FERRETERIA DEL PUERTO");
  EXPECT_EQ(stored("SELECT CueSCod FROM ACRSTT WHERE Nro_acreed = 7 AND ProvFeStat = '2026-03-15 09:45:00'"), "5");
  QTest::keyClick(view->widget("CT5A143"), Qt::Key_Escape);
  EXPECT_TRUE(screen.released);
}

TEST_F(QtCreditors, ScreenshotOfTheCreditorsList) {
  for (const char* row : {"1, 'FERRETERIA CENTRAL', '211234560019'", "4, 'FARMACIA NORTE', '123456780012'",
                          "12, 'ALIMENTOS DEL SUR', '210000040010'"})
    db_->exec(std::string("INSERT INTO ACREED (Nro_acreed, Nom_acreed, Ruc_acreed) VALUES (") + row + ")");
  CW1249 list(0);
  QtMainWindow window;
  window.resize(640, 480);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(list);
  attach_grids(*view);
  QTest::qWait(50);
  auto* grid = view->findChild<QtGridView*>("ccw1249s14");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->model()->rowCount(), 3);
  save_screenshot(window, "wselacre.png");
}

// The creditor screen with its boxes recorded instead of shown.
class QtCreditorBoxes : public QtCreditors {
 protected:
  QtCreditorBoxes() : QtCreditors(std::make_shared<ScriptedOperator>()) {}
  // The boxes shown after the first `shown`.
  std::vector<std::string> boxes_since(size_t shown) const {
    std::vector<std::string> all = boxes();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(shown, all.size())), all.end());
  }
};

// Back on the first page by a real click on its tab, the focus is on the
// line of business it left; a code RAMOS lacks typed there is refused on
// Tab and by a click on "Confirmar", in update and insert mode, and nothing
// is stored.
TEST_F(QtCreditorBoxes, ALineOfBusinessChangedOnARevisitedPageIsLookedUpAgain) {
  db_->exec("INSERT INTO ACREED (Nro_acreed, Nom_acreed, Ruc_acreed, Cod_ramo) VALUES (58, 'CINCUENTA Y OCHO', "
            "'211234560019', 3)");
  struct Case {
    const char* mode;
    const char* key;
    std::vector<std::pair<const char*, const char*>> before;  // typed, field by field, before the line
  };
  const Case cases[] = {
      {"UPD", "58", {}},
      {"INS", "7", {{"CT5A108", "proveedor siete"}, {"CT5A111", "razon siete"}, {"CT5A109", "211234560019"}}},
  };
  const std::vector<std::string> refused{"No existe \"Ramo\".."};
  // The screens outlive the window that shows them.
  std::vector<std::unique_ptr<CT5>> screens;
  QtMainWindow window;
  window.resize(830, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CT5& screen = *screens.emplace_back(std::make_unique<CT5>(0));
    QtFormView* view = window.show_form(screen);
    attach_transaction(*view, screen);
    QTest::qWait(50);
    QWidget* line = view->widget("CT5A118");
    auto* tabs = view->findChild<QtTabView*>();
    ASSERT_NE(tabs, nullptr);
    type(view->widget("CT5A143"), c.key);
    QTest::keyClick(view->widget("CT5A143"), Qt::Key_Tab);
    for (const auto& [field, text] : c.before) {
      type(view->widget(field), text);
      QTest::keyClick(view->widget(field), Qt::Key_Tab);
    }
    QTest::mouseClick(line, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), line) << (boxes().empty() ? "" : boxes().front());
    EXPECT_EQ(screen.qv_mode, c.mode);
    type(line, "3");
    QTest::keyClick(line, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT5A110"))  // the address page
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "") << " "
        << (boxes().empty() ? "" : boxes().back());
    QTest::mouseClick(tabs->page_tabs(), Qt::LeftButton, {}, tabs->page_tabs()->tab_rect(0).center());
    QTest::qWait(20);
    ASSERT_EQ(tabs->shown_page(), 1);
    ASSERT_EQ(QApplication::focusWidget(), line);
    size_t shown = boxes().size();
    type(line, "99");
    QTest::keyClick(line, Qt::Key_Tab);
    EXPECT_EQ(boxes_since(shown), refused);
    EXPECT_EQ(QApplication::focusWidget(), line);
    EXPECT_EQ(tabs->shown_page(), 1);
    shown = boxes().size();
    QTest::mouseClick(view->widget("cCT5B3"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(boxes_since(shown), refused);
    EXPECT_EQ(QApplication::focusWidget(), line);
    screen.ReleaseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(stored("SELECT Cod_ramo FROM ACREED WHERE Nro_acreed = 58"), "3");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM ACREED WHERE Nro_acreed = 7"), "0");
}

// "Confirmar" clicked with the mouse in the middle of a new status row
// finishes it as Tab from its last column would: stored once, and a second
// click on the new insert row writes nothing more.
TEST_F(QtCreditorBoxes, ConfirmarClickedInTheMiddleOfAStatusRowStoresItOnce) {
  db_->exec("INSERT INTO ACREED (Nro_acreed, Nom_acreed, AcreRzSoc, Ruc_acreed, Cod_ramo, Cod_pais, Cod_dep, "
            "Cod_loc, ZonaCod, PlazCod, Cod_imputa) VALUES (5, 'CINCO', 'RAZON', '211234560019', 3, 1, 10, 0, "
            "'    ', 0, 1)");
  {
    CT5 screen(0);
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    type(view->widget("CT5A143"), "5");
    QTest::keyClick(view->widget("CT5A143"), Qt::Key_Tab);
    auto click_confirm = [&] {
      QTest::mouseClick(view->widget("cCT5B3"), Qt::LeftButton);
      QTest::qWait(20);
    };
    click_confirm();  // the creditor confirmed: on to its status grid
    auto* grid = view->findChild<QtGridView*>("CT5S110");
    ASSERT_NE(grid, nullptr);
    QLineEdit* editor = grid->editor();
    ASSERT_EQ(QApplication::focusWidget(), editor) << (boxes().empty() ? "" : boxes().front());
    QTest::keyClicks(editor, "01/03/24 10:30");
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, "5");
    click_confirm();
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(grid->model()->rowCount(), 2);
    click_confirm();  // again, on the new insert row: nothing more
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    QTest::keyClick(editor, Qt::Key_Escape);  // back to the key: committed
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    screen.ReleaseAll();
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM ACRSTT WHERE Nro_acreed = 5"), "1");
  EXPECT_EQ(stored("SELECT CueSCod FROM ACRSTT WHERE Nro_acreed = 5 AND ProvFeStat = '2024-03-01 10:30:00'"), "5");
}

}  // namespace
}  // namespace brevant
