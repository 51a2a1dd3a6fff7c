// The price-list screen, the price-list selection list and the price
// lookup's dialogs in the Qt binding under the offscreen platform: a
// product and its dated price typed into the screen's real widgets and cell
// editor are stored; the kind check box, clicked for real, reloads the grid
// with the supplier lists; the lookup, run with the dialogs installed,
// opens the prompt and the one-off price modal and takes the price typed
// into the real line edit. Screenshots of the four go to the documentation.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

#include "pricing/pricing.h"
#include "pricing/screen/price_dialogs.h"
#include "pricing/screen/tnewpri.h"
#include "pricing/screen/wselprec.h"
#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"

namespace brevant {
namespace {

class QtPricing : public QtScreenTest {
 protected:
  void SetUp() override {
    QtScreenTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* row : {"1, 1, 'MAYORISTA', ' '", "2, 2, 'MINORISTA', ' '", "100001, 1, 'PROV000001', 'C'",
                            "200001, 2, 'PROV000001', 'C'"})
      db_->exec(std::string("INSERT INTO LISTA (Cod_lista, Cod_moneda, Des_lista, ListaTipo) VALUES (") + row +
                ")");
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Simbolo_mo, Nom_moneda) VALUES (1, '$', 'PESOS')");
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Simbolo_mo, Nom_moneda) VALUES (2, 'U$S', 'DOLARES')");
  }
  // The price-list screen shown in the window, as the suite shows it.
  static QtFormView* show_list_screen(QtMainWindow& window, CT344& screen) {
    window.resize(660, 540);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(screen);
    attach_transaction(*view, screen);
    QTest::qWait(50);
    return view;
  }
  // A product with what its row in a list names.
  void product_to_price() {
    for (const char* row : {
             "INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (123, 'YERBA 1KG')",
             "INSERT INTO IMESI (Cod_imesi, Des_imesi) VALUES (0, 'SIN IMESI')",
             "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410101001, 'VENTAS')",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 410101001)",
         })
      db_->exec(row);
  }
  void TearDown() override {
    set_modal_runner(nullptr);
    set_missing_price_prompt(nullptr);
    QtScreenTest::TearDown();
  }
};

QStringList column_texts(QTableView& table, int column) {
  QStringList out;
  for (int r = 0; r < table.model()->rowCount(); ++r)
    out << table.model()->index(r, column).data().toString().trimmed();
  return out;
}

TEST_F(QtPricing, APriceEnteredThroughTheScreensWidgets) {
  product_to_price();
  set_user_panel_source([](QVUserPanel& p) {
    p.user_name = "ANA";
    p.workstation = "CAJA1";
    p.branch_name = "CENTRO";
    p.company = "BREVANT DEMOSTRACION S.A.";
  });
  {
    CT344 screen(1, Decimal(0), Date(2026, 3, 15), -1, Decimal(0));
    QtMainWindow window;
    QtFormView* view = nullptr;
    ASSERT_NO_FATAL_FAILURE(view = show_list_screen(window, screen));
    auto line = [view](const char* name) { return qobject_cast<QLineEdit*>(view->widget(name)); };
    ASSERT_NE(line("CT344A535"), nullptr);
    EXPECT_EQ(line("CT344A535")->text().trimmed(), "MAYORISTA");
    EXPECT_EQ(line("CT344A70")->text().trimmed(), "$");
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT344A535"));
    auto type = [](QWidget* w, const char* text) {
      QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(w, text);
      QTest::keyClick(w, Qt::Key_Tab);
    };
    QTest::keyClick(view->widget("CT344A535"), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT344A333"));
    type(view->widget("CT344A333"), "123");
    EXPECT_EQ(line("CT344A347")->text().trimmed(), "YERBA 1KG");
    type(view->widget("CT344A2375"), "1.001");
    type(view->widget("CT344A926"), "2");
    type(view->widget("CT344A925"), "10");
    type(view->widget("CT344A1096"), "s");
    EXPECT_EQ(line("CT344A2377")->text().trimmed(), "VENTAS");
    auto* grid = view->findChild<QtGridView*>("CT344S45");
    ASSERT_NE(grid, nullptr);
    QLineEdit* editor = grid->editor();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClicks(editor, "15/03/2026");
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, "250");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "15/03/2026");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "250.0000");
    save_screenshot(window, "tnewpri.png");
    EXPECT_EQ(screen.av18precio, Decimal(25));
    QTest::keyClick(editor, Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(screen.released);
  }
  set_user_panel_source(nullptr);
  testing::RawConnection other(db_->connect_string(), db_->session_setup(), true);
  EXPECT_EQ(other.query("SELECT COUNT(*) FROM FECHAP WHERE Cod_lista = 1 AND Cod_prod = 123 AND "
                        "Fecha_prec = '2026-03-15' AND Precio_lis = 250"),
            "1");
  EXPECT_EQ(other.query("SELECT COUNT(*) FROM PRODPR WHERE Cod_lista = 1 AND Cod_prod = 123 AND Upre_venta = 10"),
            "1");
}

// The list's code, clicked for real once a product row is written, leaves
// the product for the list: the row is committed and the description has
// the focus.
TEST_F(QtPricing, AClickOnTheListsCodeCommitsTheProductRow) {
  product_to_price();
  testing::RawConnection other(db_->connect_string(), db_->session_setup(), true);
  const char* stored = "SELECT COUNT(*) FROM PRODPR WHERE Cod_lista = 1 AND Cod_prod = 123";
  CT344 screen(1, Decimal(0), Date(2026, 3, 15), -1, Decimal(0));
  QtMainWindow window;
  QtFormView* view = nullptr;
  ASSERT_NO_FATAL_FAILURE(view = show_list_screen(window, screen));
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT344A535"));
  QTest::keyClick(view->widget("CT344A535"), Qt::Key_Tab);
  for (auto [name, text] : {std::pair{"CT344A333", "123"}, {"CT344A2375", "1.001"}, {"CT344A926", "2"},
                            {"CT344A925", "10"}, {"CT344A1096", "s"}}) {
    ASSERT_EQ(QApplication::focusWidget(), view->widget(name)) << name;
    QTest::keyClick(view->widget(name), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view->widget(name), text);
    QTest::keyClick(view->widget(name), Qt::Key_Tab);
  }
  auto* grid = view->findChild<QtGridView*>("CT344S45");
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(QApplication::focusWidget(), grid->editor());
  EXPECT_EQ(other.query(stored), "0");
  QTest::mouseClick(view->widget("CT344A543"), Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_EQ(QApplication::focusWidget(), view->widget("CT344A535"));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(other.query(stored), "1");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(screen.released);
}

TEST_F(QtPricing, PriceListSelectionByKind) {
  CW1435 list(0);
  QtMainWindow window;
  window.resize(660, 420);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(list);
  std::vector<QtGridView*> grids = attach_grids(*view);
  ASSERT_EQ(grids.size(), 1u);
  QTest::qWait(120);
  EXPECT_EQ(column_texts(*grids[0], 0), (QStringList{"1", "2"}));
  auto* box = qobject_cast<QCheckBox*>(view->widget("ccw1435v23"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(box->text(), "Listas de Ventas");

  // Cleared and left: the supplier lists.
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());
  QTest::keyClick(box, Qt::Key_Tab);
  QTest::qWait(50);
  EXPECT_EQ(column_texts(*grids[0], 0), (QStringList{"100001", "200001"}));
  EXPECT_EQ(column_texts(*grids[0], 2), (QStringList{"$", "U$S"}));
  QTest::keyClick(grids[0], Qt::Key_Down);
  save_screenshot(window, "wselprec.png");
  QTest::keyClick(grids[0], Qt::Key_Return);
  EXPECT_TRUE(list.released);
  EXPECT_EQ(list.code(), 200001);
}

// The lookup of a product list 1 lacks: the prompt opens modal, Tab on its
// option takes the one-off price, which is typed and confirmed with Enter.
TEST_F(QtPricing, LookupTakesTheOneOffPriceTypedInTheDialogs) {
  db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (123, 'YERBA 1KG')");
  db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva) VALUES (1, 123, 1, 0)");
  QtMainWindow window;
  window.resize(660, 420);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  install_qt_modal_runner(window);
  install_price_dialogs();
  std::vector<std::string> seen;
  // The widget of the dialog in front; a missing one closes the dialog, so
  // that the test fails instead of waiting.
  auto in_front = [&window](const char* name) -> QWidget* {
    QVForm* form = QVApplication::get().active;
    QtFormView* view = form ? window.view(*form) : nullptr;
    QWidget* w = view ? view->widget(name) : nullptr;
    if (!w && form) ADD_FAILURE() << "no " << name << " on " << form->Name;
    if (!w && form) form->ReleaseAll();
    return w;
  };
  QTimer::singleShot(200, [&] {
    auto* combo = qobject_cast<QComboBox*>(in_front("ccw888v23"));
    if (!combo) return;
    seen.push_back(combo->currentText().toStdString());
    save_screenshot(window, "wnewpriz.png");
    QTimer::singleShot(200, [&] {
      auto* edit = qobject_cast<QLineEdit*>(in_front("ccw678v19"));
      if (!edit) return;
      edit->selectAll();
      QTest::keyClicks(edit, "12.5");
      save_screenshot(window, "wingpriz.png");
      seen.push_back(edit->text().trimmed().toStdString());
      QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(combo, Qt::Key_Tab);
  });
  Decimal price;
  pgetpriz(1, Decimal(123), 1, Date(2026, 3, 15), "FCDO", Date(), Decimal(), price);
  EXPECT_EQ(seen, (std::vector<std::string>{"Para Ingresarlo Sólo para esta vez", "12.5"}));
  EXPECT_EQ(price, Decimal::from_text("12.5"));
}

}  // namespace
}  // namespace brevant
