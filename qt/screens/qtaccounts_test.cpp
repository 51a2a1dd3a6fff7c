// The tax-code screen through real widgets under the offscreen platform: an
// account line typed into the grid's cell editor shows its account's name,
// its billing indicator is picked in the cell's drop-down, from its open
// list and by typing its first letters, and a rate's date is typed as day,
// month and year; both rows are stored when the focus reaches the code
// again. Its screenshot goes to the documentation.
#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "screens/accounts/tivas.h"

namespace brevant {
namespace {

class QtAccounts : public QtScreenTest {
 protected:
  void SetUp() override {
    QtScreenTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* sql : {
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (211010001, 'IVA VENTAS')",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2102, 211010001)",
             "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'MINIMO')",
             "INSERT INTO IVAS2 (Cod_iva, ItemIVA, IvaEqDGI, TipoZRN, CtaZRN, Cod_imputa) "
             "VALUES (2, 'IV', 2, '  ', '      ', 2102)",
             "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2026-01-01', 10, 0, 10)",
         })
      db_->exec(sql);
  }
};

TEST_F(QtAccounts, ALineAndARateTypedThroughTheGridsWidgets) {
  {
    CT268 screen(0);
    QtMainWindow window;
    window.resize(660, 540);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(screen);
    attach_transaction(*view, screen);
    QTest::qWait(50);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT268A2020"));
    QTest::keyClick(view->widget("CT268A2020"), Qt::Key_Tab);
    QTest::keyClick(view->widget("CT268A2014"), Qt::Key_Tab);
    auto* lines = view->findChild<QtGridView*>("CT268S29");
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->model()->index(0, 2).data().toString(), "IVA VENTAS");
    EXPECT_EQ(lines->model()->index(0, 3).data().toString(), "Gravado a Tasa Mínima");
    // The tax code and the imputation, the fields that open a list, are written in green.
    const QColor green(0, 128, 0);
    EXPECT_EQ(view->widget("CT268A2020")->palette().color(QPalette::Text), green);
    EXPECT_EQ(lines->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), green);
    EXPECT_FALSE(lines->model()->index(0, 2).data(Qt::ForegroundRole).isValid());
    QLineEdit* editor = lines->editor();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Down);  // the insert row
    QTest::keyClicks(editor, "cc");
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, "2102");
    QTest::keyClick(editor, Qt::Key_Tab);
    // The name is passed over; the indicator is a drop-down of its entries.
    EXPECT_EQ(lines->model()->index(1, 2).data().toString(), "IVA VENTAS");
    QComboBox* chooser = lines->chooser();
    ASSERT_EQ(QApplication::focusWidget(), chooser);
    EXPECT_EQ(chooser->count(), 13);
    EXPECT_EQ(chooser->currentText(), "Exento de IVA");
    // Picked from the open list with the mouse, then by typing.
    chooser->showPopup();
    QAbstractItemView* list = chooser->view();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(12, 0)).center());
    EXPECT_EQ(lines->model()->index(1, 3).data().toString(), "sin definir");
    ASSERT_EQ(QApplication::focusWidget(), chooser);
    QTest::keyClicks(chooser, "pr");
    EXPECT_EQ(chooser->currentText(), "Producto o servicio no Facturable");
    EXPECT_EQ(lines->model()->index(1, 3).data().toString(), "Producto o servicio no Facturable");
    QTest::keyClick(chooser, Qt::Key_Tab);
    EXPECT_FALSE(chooser->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Escape);  // on to the rates
    auto* rates = view->findChild<QtGridView*>("CT268S34");
    ASSERT_NE(rates, nullptr);
    QLineEdit* rate_editor = rates->editor();
    ASSERT_EQ(QApplication::focusWidget(), rate_editor);
    QTest::keyClick(rate_editor, Qt::Key_Down);
    QTest::keyClicks(rate_editor, "15/03/2026");
    QTest::keyClick(rate_editor, Qt::Key_Tab);
    QTest::keyClicks(rate_editor, "22");
    QTest::keyClick(rate_editor, Qt::Key_Tab);
    EXPECT_EQ(rates->model()->index(1, 0).data().toString(), "15/03/2026");
    EXPECT_EQ(rates->model()->index(1, 2).data().toString(), "22.00");
    save_screenshot(window, "tivas.png");
    QTest::keyClick(rate_editor, Qt::Key_Tab);
    QTest::keyClick(rate_editor, Qt::Key_Escape);  // back to the code: the commit
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT268A2020"));
    QTest::keyClick(view->widget("CT268A2020"), Qt::Key_Escape);
    EXPECT_TRUE(screen.released);
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM IVAS2 WHERE Cod_iva = 2 AND ItemIVA = 'CC' AND IvaEqDGI = 6 AND "
                   "Cod_imputa = 2102"),
            "1");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM IVAHIS WHERE Cod_iva = 2 AND IvaFchVig = '2026-03-15' AND IvaPct2 = 22 "
                   "AND IvaPor = 22"),
            "1");
}

}  // namespace
}  // namespace brevant
