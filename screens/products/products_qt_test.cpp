// The product screen in the Qt binding under the offscreen platform: a
// product typed through real widgets and keys is inserted and committed;
// screenshots of the screen, the list of a master's products and the
// aperture filter go to the documentation.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/statement.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "testing/products/zero_code_rows.h"
#include "screens/products/tprdnew.h"
#include "screens/products/wfiltro.h"
#include "screens/products/wselprdmast.h"

namespace brevant {
namespace {

// Parameters and result columns count from 1: set(1, ...) binds Cod_prod, s(1) reads Des_prod and
// d(2) reads ProdFactor, so the two type lists must keep the order of the SQL text.
const StatementDef k_read = {"QTPRD1", "SELECT Des_prod, ProdFactor FROM PRODUC WHERE Cod_prod = ?",
                             {b_char(40), b_dec(9, 3)}, {b_dec(15, 0)}};

// Seeds one family, one subfamily and one master. The tests type or store the codes 1, 10 and 7
// literally, so changing a code here means changing it there too.
class QtProducts : public QtScreenTest {
 protected:
  void SetUp() override {
    QtScreenTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone; without this check the
    // inserts below would still run.
    if (HasFatalFailure()) return;
    db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (1, 'BEBIDAS')");
    db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, StkActua, VenActua, PdxActua) "
              "VALUES (1, 10, 'GASEOSAS', 'S', 'N', 'N')");
    db_->exec("INSERT INTO MASTER (MastCod, MastDes, MastApElab, MastApTall, MastApVari, MastApColo, MastApOrig, "
              "MastApPart, MastApFact) VALUES (7, 'REFRESCOS', 'S', 'S', 'N', 'S', 'N', 'N', 'N')");
  }
};

// The steps form one chain: keys go to whichever widget has the focus, so each step depends on
// where the one before left it. The focus checks are ASSERTs because, after a miss, the remaining
// text would land in the wrong fields.
TEST_F(QtProducts, AProductTypedAcrossThePagesThroughWidgetsWithScreenshots) {
  // Imputation 0 maps to an account whose name is stored in small letters.
  for (const char* row : product_testing::with_zero_code_rows(
           {"INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (110101001, 'Mercaderias')"}))
    db_->exec(row);
  // Runs after the inserts because it changes the IMPUTA row of code 0, which must already exist.
  // Account 110101001 and its name are looked for on page 5.
  db_->exec("UPDATE IMPUTA SET Cod_rubro = 110101001 WHERE Cod_imputa = 0");
  // Declared before the window, so it is destroyed after it: the window shows this form and must
  // not outlive it.
  CT403 screen(Decimal(0));
  QtMainWindow window;
  window.resize(760, 580);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  // Runs the event loop for a moment so that pending events are handled before the focus is read.
  QTest::qWait(50);
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT403A333"));
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(view->widget("CT403A526")->toolTip(), "Código alternativo del producto");
  EXPECT_EQ(view->widget("cCT403B42")->toolTip(), "Sigue");
  // The page buttons show their pictures as icons, with no text.
  for (const char* name : {"cCT403B42", "cCT403B118"}) {
    auto* button = qobject_cast<QPushButton*>(view->widget(name));
    // The cast gives null for a missing widget or one of another class, so the test stops here
    // before the pointer is used.
    ASSERT_NE(button, nullptr) << name;
    EXPECT_FALSE(button->icon().isNull()) << name;
    EXPECT_TRUE(button->text().isEmpty()) << name;
  }
  // The company name in a larger type than the user panel's.
  EXPECT_GT(view->widget("CT403V16")->font().pointSizeF(), view->widget("CT403V22")->font().pointSizeF());
  // Ctrl+A selects what the field holds, so the typed text replaces it instead of being added to
  // it. The focus must already be on the target field.
  auto type = [](const char* text) {
    QWidget* w = QApplication::focusWidget();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
  };
  auto tab = [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); };
  // The cast is unchecked, so the name must belong to a line edit. Trimming keeps padding out of
  // the comparisons.
  auto line = [view](const char* name) { return static_cast<QLineEdit*>(view->widget(name))->text().trimmed(); };
  type("5010001");
  tab();
  // Leaving the field formats the code in groups of three: 5010001 becomes 5 010 001.
  EXPECT_EQ(line("CT403A333"), "5 010 001");
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT403A526"));
  tab();
  type("agua mineral");
  // Read before the field is left, so the capitals are already there while typing.
  EXPECT_EQ(line("CT403A347"), "AGUA MINERAL");
  tab();
  tab();
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT403A236"));
  type("1");
  tab();
  type("10");
  tab();
  // The name comes from the database: family 1 with subfamily 10 is the row SetUp stored.
  EXPECT_EQ(line("CT403A255"), "GASEOSAS");
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT403A1105"));
  save_screenshot(window, "tprdnew.png");
  tab();  // past the page's last field: "Atributos"
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT403A1112"));
  EXPECT_EQ(screen.frame->ActivePage, 2);
  type("1.25");
  for (int i = 0; i < 8; ++i) tab();  // volume to the batch; no master, no weight map
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT403A1128"));
  save_screenshot(window, "tprdnew_atributos.png");
  // Four more tabs run past the end of page 2, and the frame turns to page 3 by itself.
  for (int i = 0; i < 4; ++i) tab();
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT403A1106"));
  EXPECT_EQ(screen.frame->ActivePage, 3);
  tab();
  tab();
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT403A1117"));
  type("1500");
  tab();
  // Amounts are grouped with commas and get two decimals, unlike the product code above, which is
  // grouped with blanks.
  EXPECT_EQ(line("CT403A1117"), "1,500.00");
  tab();
  type("2500");  // the maximum, above the minimum
  tab();
  save_screenshot(window, "tprdnew_stock.png");
  tab();
  auto* comment = view->widget("CT403A1109");
  ASSERT_EQ(QApplication::focusWidget(), comment);
  EXPECT_EQ(screen.frame->ActivePage, 4);
  QTest::keyClicks(comment, "Envase de vidrio");
  save_screenshot(window, "tprdnew_observaciones.png");
  // This page is left with its button, while the earlier pages were left with Tab.
  QTest::mouseClick(view->widget("cCT403B102"), Qt::LeftButton);  // "Sigue"
  EXPECT_EQ(screen.frame->ActivePage, 5);
  auto* stock = qobject_cast<QCheckBox*>(view->widget("CT403A511"));
  ASSERT_NE(stock, nullptr);
  EXPECT_TRUE(stock->isChecked());
  EXPECT_FALSE(stock->isEnabled());
  // The nine digits of 110101001 are split as 1, 1, 01, 01 and 001. The name, stored as
  // Mercaderias, is shown in capitals.
  EXPECT_EQ(line("CT403A998"), "1,1,01,01,001");
  EXPECT_EQ(line("CT403A999"), "MERCADERIAS");
  save_screenshot(window, "tprdnew_herencia.png");
  QTest::mouseClick(view->widget("cCT403B118"), Qt::LeftButton);  // "Inicio"
  EXPECT_EQ(screen.frame->ActivePage, 1);
  // This click stores the product; the SELECT further down finds the row it wrote.
  QTest::mouseClick(view->widget("cCT403B3"), Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_EQ(QApplication::focusWidget(), view->widget("CT403A333"));
  EXPECT_EQ(screen.qv_mode, "INS");  // a new empty product follows
  Statement read(k_read, "TEST");
  // A result of 0 means a row was found. The check is an ASSERT because the columns read next need
  // that row.
  ASSERT_EQ(read.set(1, Decimal(5010001)).fetch_first(), 0);
  EXPECT_EQ(qv_rtrim(read.s(1)), "AGUA MINERAL");
  // No step above typed a factor, so this 1 was filled in by the screen.
  EXPECT_EQ(read.d(2), Decimal(1));
  read.closable();
  QTest::keyClick(view->widget("CT403A333"), Qt::Key_Escape);
  EXPECT_TRUE(screen.released);
}

// A click on a bottom button takes the widget focus; once its event ran the
// focus is back in the field that had it. "Maestro" from the key lists the
// master's products, from another field nothing.
TEST_F(QtProducts, TheBottomButtonsGiveTheFocusBackToTheField) {
  db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod, ProdMastCo, Cod_famili, SFamCod, DSTK_BAJA_) VALUES "
            "(40, 'NARANJA', 7, 1, 10, ' ')");
  // The screen opens on a product of no master.
  db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod, ProdMastCo, Cod_famili, SFamCod, DSTK_BAJA_) VALUES "
            "(12, 'AGUA', 0, 1, 10, ' ')");
  std::vector<std::string> opened;
  // Stands in for the user of a modal form: it opens the form, notes its name and confirms it at
  // once. The lambda holds a reference to the local vector, which is why the runner is cleared at
  // the end of the test.
  set_modal_runner([&](QVForm& form) {
    opened.push_back(form.Name);
    QVApplication::get().open(form);
    QVApplication::get().activate(form);
    if (auto* panel = dynamic_cast<QVWorkPanel*>(&form)) panel->EnterKey();
  });
  CT403 screen(Decimal(0));
  QtMainWindow window;
  window.resize(760, 580);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  struct Case {
    const char* button;
    const char* field;
    std::vector<std::string> opened;
  };
  // The key case comes last because it changes the product on the screen, and the check after the
  // loop reads the key it leaves.
  const Case cases[] = {{"cCT403B141", "CT403A347", {}},
                        {"cCT403B142", "CT403A347", {}},
                        {"cCT403B142", "CT403A333", {"CW1434"}}};
  // Products 12 and 40 are both stored, and the screen opens on the lower code.
  ASSERT_EQ(static_cast<QLineEdit*>(view->widget("CT403A333"))->text().trimmed(), "12");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " from " + c.field);
    opened.clear();
    QTest::mouseClick(view->widget(c.field), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), view->widget(c.field));
    // On the key field the typed number is taken as a master's code. Here 7 replaces 12, CW1434
    // opens for master 7, the runner confirms its one product, and the key becomes 40.
    if (std::string(c.field) == "CT403A333") {
      QTest::keyClick(view->widget(c.field), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(view->widget(c.field), "7");
    }
    QTest::mouseClick(view->widget(c.button), Qt::LeftButton);
    // The focus goes back after the click event has finished, so the event loop must run before
    // the focus is checked.
    QTest::qWait(20);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(QApplication::focusWidget(), view->widget(c.field));
  }
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT403A333"))->text().trimmed(), "40");
  set_modal_runner(nullptr);
}

TEST_F(QtProducts, ScreenshotsOfTheMasterTools) {
  db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod, ProdMastCo, ProdComent, DSTK_BAJA_) VALUES "
            "(101, 'NARANJA 500 ML', 7, 'ENVASE RETORNABLE', ' ')");
  db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod, ProdMastCo, ProdComent, DSTK_BAJA_) VALUES "
            "(102, 'NARANJA 1.5 L', 7, '', ' ')");
  {
    // The enclosing block destroys this panel and its window before the dialog opens a window of
    // its own.
    CW1434 panel(Decimal(7), 1);
    QtMainWindow window;
    window.resize(640, 480);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(panel);
    // Needs the view that show_form returns, so it has to come after that call.
    attach_grids(*view);
    QTest::qWait(50);
    // Titled as its START titles it, the window and the boxes it shows.
    EXPECT_EQ(window.windowTitle().toStdString(), "Seleccionar producto de maestro");
    EXPECT_EQ(active_window_title(), "Seleccionar producto de maestro");
    save_screenshot(window, "wselprdmast.png");
  }
  // The dialog is given the seeded master 7. Nothing about its content is checked here; the
  // screenshot is the result.
  CW573 dialog{Decimal(7)};
  QtMainWindow window;
  window.resize(440, 220);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.show_form(dialog);
  QTest::qWait(50);
  save_screenshot(window, "wfiltro.png");
}

}  // namespace
}  // namespace brevant
