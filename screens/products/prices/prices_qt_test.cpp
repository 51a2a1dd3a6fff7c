// The prices screen and the price control's window in the Qt binding under
// the offscreen platform: a dated price typed through the grid's cell
// editor makes the price in force, and one whose commit the database
// refuses stays typed; screenshots for the documentation.
#include <sys/resource.h>

#include <csignal>

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

#include "pricing/screen/wctrpvpc.h"
#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "testing/forms/formdriver.h"
#include "screens/products/prices/tprecpa.h"

namespace brevant {
namespace {

using brevant::testing::RawConnection;

// Fixes the clock at 15 March 2026, so which dated price is in force does not depend on the day of
// the run, and gives the screens an operator that records messages and answers from a queue.
class QtPrices : public QtScreenTest {
 protected:
  QtPrices() : QtScreenTest(std::make_shared<RecordingOperator>()) {}
  void SetUp() override {
    QtScreenTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before going on.
    if (HasFatalFailure()) return;
    clock_ = std::make_shared<ManualClock>(DateTime(Date(2026, 3, 15), 10, 0, 0));
    previous_clock_ = set_clock(clock_);
  }
  void TearDown() override {
    // The clock set for the test is shared beyond this fixture, so the earlier one is put back for
    // the tests that follow.
    set_clock(previous_clock_);
    QtScreenTest::TearDown();
  }
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_clock_;
};

TEST_F(QtPrices, ADatedPriceTypedThroughTheGridWithAScreenshot) {
  // One row for each lookup the list key goes through: product, imputation 4.101 with account
  // 410100, tax code 2, list 1 and its currency. Leaving one out would make the key refused. The
  // price in force starts at 0, beside one dated price of 90.
  for (const char* sql : {
           "INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (1001, 'FILTRO DE ACEITE')",
           "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')",
           "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
           "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.101, 410100)",
           "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410100, 'VENTAS')",
           "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (1, 'GENERAL', 1, ' ')",
           "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Lista_impu, Pcod_iva, Precio_vig) "
           "VALUES (1, 1001, 1, 4.101, 2, 0)",
           "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-01-10', 90)",
       })
    db_->exec(sql);
  // Declared before the window so that it is destroyed after it; the window's view works on this
  // screen.
  CT408 screen(Decimal(1001));
  QtMainWindow window;
  window.resize(760, 540);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  // Lets the pending events run, so that the focus has settled before it is checked.
  QTest::qWait(50);
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT408A543"));
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT408A535"))->text().trimmed(), "GENERAL");
  QTest::keyClick(view->widget("CT408A543"), Qt::Key_Tab);
  auto* grid = view->findChild<QtGridView*>("CT408S36");
  ASSERT_NE(grid, nullptr);
  QLineEdit* editor = grid->editor();
  ASSERT_EQ(QApplication::focusWidget(), editor);
  EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "10/01/2026");
  // Moves below the stored January price to the row where a new one is typed.
  QTest::keyClick(editor, Qt::Key_Down);
  QTest::keyClicks(editor, "01/03/2026");
  QTest::keyClick(editor, Qt::Key_Tab);
  QTest::keyClicks(editor, "120");
  // Leaving the price, the last column, writes the row; the grid then activates prices and
  // commits.
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(grid->model()->rowCount(), 3);
  EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "120.0000");
  save_screenshot(window, "tprecpa.png");
  // A separate connection sees only committed data. 1 March is later than 10 January and not after
  // the clock's 15 March, so 120 is the price in force. Only the first three characters are
  // compared, which leaves the decimals out of it.
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  EXPECT_EQ(other.query("SELECT Precio_vig FROM PRODPR WHERE Cod_prod = 1001").substr(0, 3), "120");
  QTest::keyClick(editor, Qt::Key_Escape);  // back to the list
  EXPECT_EQ(QApplication::focusWidget(), view->widget("CT408A543"));
  QTest::keyClick(view->widget("CT408A543"), Qt::Key_Escape);
  EXPECT_TRUE(screen.released);
}

// A new dated price whose commit the database refuses (a full disk: a
// file-size limit of one byte on this process while Tab runs): said once,
// the window stays with the price as typed; the close box asks, No keeping
// it, and once there is room Tab stores it with its price in force.
TEST_F(QtPrices, APriceWhoseCommitIsRefusedStaysTypedInTheGrid) {
  for (const char* sql : {
           "INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (1001, 'FILTRO DE ACEITE')",
           "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')",
           "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'BASICO')",
           "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.101, 410100)",
           "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410100, 'VENTAS')",
           "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (1, 'GENERAL', 1, ' ')",
           "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Lista_impu, Pcod_iva, Precio_vig) "
           "VALUES (1, 1001, 1, 4.101, 2, 0)",
           "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (1, 1001, '2026-01-10', 90)",
       })
    db_->exec(sql);
  // The same object the fixture's constructor handed over, here used for its recorded messages and
  // queued answers.
  auto& recorder = static_cast<RecordingOperator&>(*operator_);
  // Opened before the file-size limit is lowered, so connecting is not affected by it.
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  {
    CT408 screen(Decimal(1001));
    QtMainWindow window;
    window.resize(760, 540);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(screen);
    attach_transaction(*view, screen);
    QTest::qWait(50);
    QTest::keyClick(view->widget("CT408A543"), Qt::Key_Tab);
    auto* grid = view->findChild<QtGridView*>("CT408S36");
    ASSERT_NE(grid, nullptr);
    QLineEdit* editor = grid->editor();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClicks(editor, "01/03/2026");
    QTest::keyClick(editor, Qt::Key_Tab);
    QTest::keyClicks(editor, "120");
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error the database can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit was{};
    getrlimit(RLIMIT_FSIZE, &was);
    rlimit full = was;
    // Only the soft limit is lowered. The hard one stays as it was, so the old value can be set
    // again without privileges.
    full.rlim_cur = 1;
    setrlimit(RLIMIT_FSIZE, &full);
    QTest::keyClick(editor, Qt::Key_Tab);
    // Restored straight after the one key press, since the limit holds for every file this process
    // writes.
    setrlimit(RLIMIT_FSIZE, &was);
    ASSERT_EQ(recorder.shown.size(), 1u);
    EXPECT_NE(recorder.shown.front().text.find("disk I/O error"), std::string::npos) << recorder.shown.front().text;
    ASSERT_FALSE(screen.released);
    EXPECT_EQ(grid->model()->index(1, 1).data().toString(), "120.0000");
    // The refused price is on the screen only: the committed table still has just the January row.
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM FECHAP"), "1");
    // Queued before the close event because sendEvent is synchronous and the question is answered
    // while it runs.
    recorder.answers.push_back(Answer::No);
    QCloseEvent close;
    QApplication::sendEvent(&window, &close);
    QTest::qWait(10);
    ASSERT_EQ(recorder.shown.size(), 2u);
    EXPECT_EQ(recorder.shown.back().text, k_trn_discard_text);
    ASSERT_FALSE(screen.released);
    // Answering No puts the user back in the cell with the price still typed, so the next Tab can
    // try the same row again.
    ASSERT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    // Still two messages, the refusal and the question: the second attempt stored the price
    // without a word.
    EXPECT_EQ(recorder.shown.size(), 2u) << recorder.shown.back().text;
    EXPECT_EQ(other.query("SELECT Precio_vig FROM PRODPR WHERE Cod_prod = 1001").substr(0, 3), "120");
    // Nothing has left the screen by now, so it is released here before it and the window go out
    // of scope.
    if (!screen.released) screen.ReleaseAll();
  }
}

TEST_F(QtPrices, ThePriceControlWindowShowsAndClosesWithAScreenshot) {
  // The figures agree with each other: 80.5 plus 30 percent is 104.65, and 150 less 104.65 is
  // 45.35. All of them are passed in, so this test inserts no rows.
  CW380 dialog(Decimal(1001), "Filtro de aceite", Decimal(150), Decimal::from_text("80.5"),
               Decimal::from_text("45.35"), Decimal(30), Decimal::from_text("104.65"), "GENERAL - Para Ventas");
  QtMainWindow window;
  window.resize(560, 330);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(dialog);
  QTest::qWait(50);
  // Both texts were passed in mixed case and are shown in capitals.
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("ccw380a347"))->text().trimmed(), "FILTRO DE ACEITE");
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("ccw380v22"))->text().trimmed(), "GENERAL - PARA VENTAS");
  save_screenshot(window, "wctrpvpc.png");
  QTest::mouseClick(view->widget("ccw380b5"), Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_TRUE(dialog.released);
  EXPECT_EQ(dialog.price, Decimal(150));  // handed back as it came
}

}  // namespace
}  // namespace brevant
