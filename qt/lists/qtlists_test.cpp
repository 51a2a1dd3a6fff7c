// The currency lists in the Qt binding under the offscreen platform: the
// table shows the grid's rows, real keys and clicks move the model's row,
// sort by a header and confirm; a list called from a screen runs modal and
// hands the code back. Screenshots of both lists go to the documentation.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "testing/qt/qt_test_environment.h"

#include "currency/lists/wselmone.h"
#include "currency/lists/wsmonzrn.h"
#include "qt/binding/qtform.h"
#include "qt/binding/qtoperator.h"
#include "qt/lists/qtsubfile.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;


class QtLists : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    // The operator is shared by the whole process, so the one in place is kept for TearDown() to
    // put back.
    previous_ = set_operator(std::make_shared<QtOperator>());
    db_ = std::make_unique<TestDatabase>(Backend::SQLite, Tables::All);
    ASSERT_TRUE(db_->available());
    // Fourteen rows are more than the 11 the list loads at first, which gives the paging checks
    // something left to load. The highest code, 14, also decides the 15 expected from the modal
    // call.
    for (const char* row : {"1, 'PESO URUGUAYO'", "2, 'DOLAR AMERICANO'", "3, 'EURO'", "4, 'REAL'",
                            "5, 'PESO ARGENTINO'", "6, 'LIBRA ESTERLINA'", "7, 'FRANCO SUIZO'", "8, 'YEN'",
                            "9, 'YUAN'", "10, 'PESO CHILENO'", "11, 'GUARANI'", "12, 'SOL PERUANO'",
                            "13, 'PESO MEXICANO'", "14, 'CORONA SUECA'"})
      db_->exec(std::string("INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (") + row + ")");
    for (const char* row : {"'ARS', 'PESO ARGENTINO'", "'BRL', 'REAL BRASILENO'", "'EUR', 'EURO'",
                            "'USD', 'DOLAR ESTADOUNIDENSE'", "'UYU', 'PESO URUGUAYO'", "'UYI', 'UNIDAD INDEXADA'"})
      db_->exec(std::string("INSERT INTO YMONEDA (MonCod, Mondes) VALUES (") + row + ")");
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    // The installed runner holds a reference to the test's window, which is gone once the test
    // body ends, so it must not stay in place for a later test.
    set_modal_runner(nullptr);
    db_.reset();
    QVApplication::get().reset();
    set_operator(previous_);
  }
  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<Operator> previous_;
};

// Reads just the rows the table model holds at the moment; rows the grid has not loaded yet are
// not in the result.
QStringList column_texts(QTableView& table, int column) {
  QStringList out;
  for (int r = 0; r < table.model()->rowCount(); ++r) out << table.model()->index(r, column).data().toString();
  return out;
}

TEST_F(QtLists, CurrencyListFollowsKeysClicksAndTheHeader) {
  CW1386 list(0);
  QtMainWindow window;
  window.resize(660, 420);
  window.show();
  // The window has to be on screen before keys and clicks are sent, as focus and the cell
  // positions used below depend on it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(list);
  std::vector<QtGridView*> grids = attach_grids(*view);
  ASSERT_EQ(grids.size(), 1u);
  QtGridView& table = *grids[0];
  QTest::qWait(120);
  EXPECT_EQ(table.model()->rowCount(), 11);  // one page of the 14 currencies
  EXPECT_EQ(table.model()->headerData(1, Qt::Horizontal).toString(), "Nombre de Moneda");
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("ccw1386v18"))->text().trimmed(), "BREVANT DEMOSTRACION S.A.");
  EXPECT_EQ(view->widget("ccw1386b8")->toolTip(), "Ingresar Datos");
  EXPECT_TRUE(table.hasFocus());

  QTest::keyClick(&table, Qt::Key_Down);
  QTest::keyClick(&table, Qt::Key_Down);
  // The grid counts rows from 1 and Qt from 0: two Downs from the first row give ActiveRow 3 and
  // view row 2.
  EXPECT_EQ(list.grid->ActiveRow(), 3);
  EXPECT_EQ(table.currentIndex().row(), 2);
  // Ctrl+End has to load the rest before it can reach the end, so the count grows from 11 to 14
  // and the current row becomes 13, the last one counted from 0.
  QTest::keyClick(&table, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(table.model()->rowCount(), 14);
  EXPECT_EQ(table.currentIndex().row(), 13);

  // A click on the name header sorts by name; the first row is current.
  QTest::mouseClick(table.horizontalHeader()->viewport(), Qt::LeftButton, {},
                    QPoint(table.horizontalHeader()->sectionViewportPosition(1) + 20, 8));
  EXPECT_EQ(column_texts(table, 1).first(), "CORONA SUECA");
  EXPECT_EQ(list.grid->ActiveRow(), 1);
  // Row 1 in Qt's count is the second by name, after CORONA SUECA. The click must move the model's
  // row from 1 to 2, not just Qt's selection.
  QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(table.model()->index(1, 1)).center());
  EXPECT_EQ(list.grid->ActiveRow(), 2);
  save_screenshot(window, "wselmone.png");
  QTest::keyClick(&table, Qt::Key_Return);
  EXPECT_TRUE(list.released);
  EXPECT_EQ(list.code(), 2);  // DOLAR AMERICANO, second by name
}

TEST_F(QtLists, OutsideCurrencyListScreenshotAndModalCall) {
  QtMainWindow window;
  window.resize(660, 420);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  {
    CW1513 list(0);
    QtFormView* view = window.show_form(list);
    std::vector<QtGridView*> grids = attach_grids(*view);
    QTest::qWait(120);
    ASSERT_EQ(grids.size(), 1u);
    // The rows come in code order, not insertion order: UYU was inserted before UYI but is listed
    // after it.
    EXPECT_EQ(column_texts(*grids[0], 0), (QStringList{"ARS", "BRL", "EUR", "USD", "UYI", "UYU"}));
    EXPECT_FALSE(view->widget("ccw1513b8")->isVisible());
    QTest::keyClick(grids[0], Qt::Key_Down);
    QTest::keyClick(grids[0], Qt::Key_Down);
    save_screenshot(window, "wsmonzrn.png");
    // Escape releases the list without a choice, so the code stays 0 even though the cursor had
    // moved to the third row.
    QTest::keyClick(grids[0], Qt::Key_Escape);
    EXPECT_TRUE(list.released);
    EXPECT_EQ(list.code(), 0);
    // Delivers the view's deferred deletion while the list still exists. The grid view's
    // destructor clears callbacks on the list's grid, so it must run before the list goes out of
    // scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Called from a screen: the list runs modal; Down and Enter confirm USD,
  // which gets the next MONEDA code.
  install_qt_modal_runner(window);
  // Queued before the call because wsmonzrn() does not return until the list is released; the keys
  // have to arrive from inside its event loop. The 200 ms give the list time to open and take the
  // focus.
  QTimer::singleShot(200, [] {
    auto* table = qobject_cast<QTableView*>(QApplication::focusWidget());
    if (!table) return;
    // The cursor starts on ARS, so three Downs pass BRL and EUR and stop on USD.
    for (int i = 0; i < 3; ++i) QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_Return);
  });
  // The starting value differs from both 0 and the expected 15, so the check proves that the call
  // wrote its result.
  long code = 77;
  wsmonzrn(code);
  EXPECT_EQ(code, 15);
}

}  // namespace
}  // namespace brevant
