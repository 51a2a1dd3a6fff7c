// The models and factory codes screen in the Qt binding under the offscreen
// platform: rows typed through the grids' cell editors are written and
// committed as the screen closes, with a screenshot for the documentation.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/qt/qt_test_environment.h"

#include "qt/binding/qtform.h"
#include "qt/binding/qtoperator.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/operator.h"
#include "screens/products/models/tprdold.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

TEST(QtModels, RowsTypedInBothGridsAreCommittedAtTheClose) {
  QVApplication::get().reset();
  qvtb_release();
  // The row's question is answered Yes, its default.
  std::shared_ptr<Operator> previous = set_operator(std::make_shared<RecordingOperator>());
  TestDatabase db(Backend::SQLite, Tables::All);
  ASSERT_TRUE(db.available());
  set_user_panel_source([](QVUserPanel& p) {
    p.user_name = "ANA";
    p.workstation = "CAJA1";
    p.company = "BREVANT DEMOSTRACION S.A.";
  });
  set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
  for (const char* sql : {
           "INSERT INTO PRODUC (Cod_prod, Des_prod, ProdCodAlt) VALUES (1001, 'FILTRO DE ACEITE', 'FA-10')",
           "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('CIVIC', 'CIVIC SEDAN', 'HONDA')",
           "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('FIESTA', 'FIESTA KINETIC', 'FORD')",
           "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('FIESTA', 2021)",
           "INSERT INTO PROMOD (Cod_prod, Cod_modelo, ModeAnio) VALUES (1001, 'CIVIC', 2019)",
       })
    db.exec(sql);
  {
    CT404 screen(Decimal(1001), true);
    QtMainWindow window;
    window.resize(800, 560);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(screen);
    attach_transaction(*view, screen);
    QTest::qWait(50);
    auto* models = view->findChild<QtGridView*>("CT404S30");
    auto* codes = view->findChild<QtGridView*>("CT404S35");
    ASSERT_NE(models, nullptr);
    ASSERT_NE(codes, nullptr);
    QLineEdit* editor = models->editor();
    ASSERT_EQ(QApplication::focusWidget(), editor);
    EXPECT_EQ(models->model()->index(0, 1).data().toString(), "CIVIC SEDAN");
    QTest::keyClick(editor, Qt::Key_Down);
    QTest::keyClicks(editor, "fiesta");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(models->model()->index(1, 1).data().toString(), "FIESTA KINETIC");
    QTest::keyClicks(editor, "2021");
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_EQ(models->model()->rowCount(), 3);  // written; a new insert row follows

    QTest::keyClick(editor, Qt::Key_Escape);  // on to the factory codes
    QLineEdit* code_editor = codes->editor();
    ASSERT_EQ(QApplication::focusWidget(), code_editor);
    QTest::keyClicks(code_editor, "Mann-W7");
    QTest::keyClick(code_editor, Qt::Key_Tab);
    QTest::keyClicks(code_editor, "filtro mann");
    QTest::keyClick(code_editor, Qt::Key_Tab);
    QTest::keyClicks(code_editor, "02/05/2024");
    QTest::keyClick(code_editor, Qt::Key_Tab);
    EXPECT_EQ(codes->model()->rowCount(), 2);
    EXPECT_EQ(codes->model()->index(0, 1).data().toString(), "FILTRO MANN");
    EXPECT_EQ(codes->model()->index(0, 2).data().toString(), "02/05/2024");
    save_screenshot(window, "tprdold.png");
    RawConnection other(db.connect_string(), db.session_setup(), true);
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM PROMOD WHERE Cod_prod = 1001"), "1");  // not yet
    QTest::mouseClick(view->widget("cCT404B4"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM PROMOD WHERE Cod_prod = 1001"), "2");
    EXPECT_EQ(other.query("SELECT Fecha_fabr FROM CODFAB WHERE Cod_prod = 1001"), "2024-05-02");
  }
  set_company_name_source(nullptr);
  set_user_panel_source(nullptr);
  QVApplication::get().reset();
  set_operator(previous);
}

// Esc in the models grid always sends the keyboard on to the factory codes:
// on an empty grid, on the insert row after a model was written, and on a
// stored row; what is typed next goes into the factory codes.
TEST(QtModels, EscInTheModelsAlwaysGoesOnToTheFactoryCodes) {
  struct Case {
    const char* name;
    bool stored;     // the product has a model already
    bool write_one;  // a model is written before the Esc
    bool row_up;     // the Esc comes on the stored row above the insert row
  };
  const Case cases[] = {
      {"an empty grid", false, false, false},
      {"after a model was written", false, true, false},
      {"on a stored row", true, false, true},
      {"after a model was written, on the row above", false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVApplication::get().reset();
    qvtb_release();
    // The row's question in a real box, answered with Enter (its default
    // Yes), so that the box takes the keyboard and gives it back.
    std::shared_ptr<Operator> previous = set_operator(std::make_shared<QtOperator>());
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        QTest::keyClick(box, Qt::Key_Enter);
    });
    answering.start(30);
    TestDatabase db(Backend::SQLite, Tables::All);
    ASSERT_TRUE(db.available());
    for (const char* sql : {
             "INSERT INTO PRODUC (Cod_prod, Des_prod, ProdCodAlt) VALUES (1001, 'FILTRO DE ACEITE', 'FA-10')",
             "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('CIVIC', 'CIVIC SEDAN', 'HONDA')",
             "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES ('CIVIC', 2019)",
         })
      db.exec(sql);
    if (c.stored) db.exec("INSERT INTO PROMOD (Cod_prod, Cod_modelo, ModeAnio) VALUES (1001, 'CIVIC', 2019)");
    {
      CT404 screen(Decimal(1001), true);
      QtMainWindow window;
      window.resize(800, 560);
      window.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      QtFormView* view = window.show_form(screen);
      attach_transaction(*view, screen);
      QTest::qWait(20);
      auto* models = view->findChild<QtGridView*>("CT404S30");
      auto* codes = view->findChild<QtGridView*>("CT404S35");
      ASSERT_NE(models, nullptr);
      ASSERT_NE(codes, nullptr);
      QLineEdit* editor = models->editor();
      ASSERT_EQ(QApplication::focusWidget(), editor);
      if (c.write_one) {
        QTest::keyClicks(editor, "civic");
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::keyClicks(editor, "2019");
        QTest::keyClick(editor, Qt::Key_Tab);
        ASSERT_EQ(models->model()->rowCount(), 2);  // written; the insert row follows
      }
      QTest::qWait(10);
      // The keyboard is back in the models grid after the question.
      ASSERT_EQ(QApplication::focusWidget(), editor);
      if (c.row_up) QTest::keyClick(editor, Qt::Key_Up);
      QTest::keyClick(editor, Qt::Key_Escape);
      QTest::qWait(10);
      EXPECT_FALSE(screen.released);
      EXPECT_EQ(screen.current_grid(), screen.factory_codes);
      QLineEdit* code_editor = codes->editor();
      ASSERT_EQ(QApplication::focusWidget(), code_editor);
      QTest::keyClicks(code_editor, "Mann-W7");
      QTest::keyClick(code_editor, Qt::Key_Tab);
      EXPECT_EQ(codes->model()->index(0, 0).data().toString(), "Mann-W7");
      if (c.write_one && !c.row_up) save_screenshot(window, "tprdold_esc.png");
      screen.ReleaseAll();
    }
    QVApplication::get().reset();
    set_operator(previous);
  }
}

}  // namespace
}  // namespace brevant
