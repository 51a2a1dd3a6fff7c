// The commercial policies through real widgets under the offscreen platform:
// the policy list filtered by a description typed in lower case and a
// policy confirmed from it, and a policy typed into the policies screen and
// stored; screenshots of both go to the documentation.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "qt/qt_test_environment.h"

#include "qt/qtform.h"
#include "qt/qtoperator.h"
#include "qt/qtsubfile.h"
#include "qt/qttransaction.h"
#include "runtime/data/schema.h"
#include "runtime/data/test_db.h"
#include "runtime/forms/qvapp.h"
#include "runtime/forms/qvtoolbar.h"
#include "runtime/forms/qvtransaction.h"
#include "runtime/forms/qvworkpanel.h"
#include "screens/policies/tpoliti.h"
#include "screens/policies/wselpoco.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

// Types and clicks through the policy list and the policy screen in a real QtMainWindow, over a
// test SQLite database holding four policies. SetUp puts the Qt operator and fixed company and
// user names into process-wide hooks; TearDown clears the names and puts the previous operator
// back. Each test attaches the grids or the transaction after show_form and gives the event loop
// time to run before it looks at the widgets. What the policy screen has written is checked over a
// second connection, not over its own.
class QtPolicies : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    previous_ = set_operator(std::make_shared<QtOperator>());
    db_ = std::make_unique<TestDatabase>(Backend::SQLite);
    ASSERT_TRUE(db_->available());
    create_schema(schema_files());
    // Each string is code, description and status. Codes 3 and 5 begin with ABC, so the filter
    // test expects two of four, and code 6 is left free for the insert test.
    for (const char* row : {"1, 'CONTADO', 0", "3, 'ABC MAYORISTA', 1", "5, 'ABC MINORISTA', 0", "8, 'DISTRIBUIDOR', 0"})
      db_->exec(std::string("INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (") + row + ")");
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
    set_user_panel_source([](QVUserPanel& p) {
      p.user_name = "ANA";
      p.workstation = "CAJA1";
      p.branch_name = "CENTRO";
      p.company = "BREVANT DEMOSTRACION S.A.";
    });
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    set_user_panel_source(nullptr);
    db_.reset();
    QVApplication::get().reset();
    set_operator(previous_);
  }
  // Ctrl+A selects the present text, so the typed text replaces it instead of being added to it.
  static void type(QWidget* w, const char* text) {
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
  }
  std::string stored(const std::string& sql) {
    // A separate connection does not see an open transaction of the screen, so a value read here
    // shows that the commit took place.
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    return other.query(sql);
  }
  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<Operator> previous_;
};

TEST_F(QtPolicies, ThePolicyListFilteredByADescriptionTypedInLowerCase) {
  CW1423 list(0);
  QtMainWindow window;
  window.resize(660, 440);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(list);
  std::vector<QtGridView*> grids = attach_grids(*view);
  ASSERT_EQ(grids.size(), 1u);
  QTest::qWait(100);
  EXPECT_EQ(grids[0]->model()->rowCount(), 4);
  EXPECT_EQ(grids[0]->model()->headerData(1, Qt::Horizontal).toString().trimmed(), "Descripción de Politica");
  EXPECT_TRUE(view->widget("ccw1423b8")->isVisible());
  QWidget* detail = view->widget("ccw1423v17");
  QTest::mouseClick(detail, Qt::LeftButton);
  type(detail, "abc");
  EXPECT_EQ(static_cast<QLineEdit*>(detail)->text().trimmed(), "ABC");
  // Leaving the field applies the filter. ABC MAYORISTA (3) and ABC MINORISTA (5) remain; Down
  // moves from the first to the second, so Return picks code 5.
  QTest::keyClick(detail, Qt::Key_Tab);
  QTest::qWait(50);
  EXPECT_EQ(grids[0]->model()->rowCount(), 2);
  QTest::keyClick(grids[0], Qt::Key_Down);
  save_screenshot(window, "wselpoco.png");
  QTest::keyClick(grids[0], Qt::Key_Return);
  EXPECT_TRUE(list.released);
  EXPECT_EQ(list.code(), 5);
}

TEST_F(QtPolicies, APolicyTypedThroughTheWidgetsIsStored) {
  CT396 screen(0);
  QtMainWindow window;
  window.resize(820, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT396A151"))->text().trimmed(), "CONTADO");
  EXPECT_EQ(view->widget("cCT396B49")->toolTip(), "Genera Política por Defecto");
  // An ASSERT, since typing into a field without the focus would make the later steps meaningless.
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT396A126"));
  type(view->widget("CT396A126"), "6");
  QTest::keyClick(view->widget("CT396A126"), Qt::Key_Tab);
  // 6 is not among the stored codes 1, 3, 5 and 8, so leaving the key field switches the screen to
  // insert.
  EXPECT_EQ(screen.qv_mode, "INS");
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT396A151"));
  type(view->widget("CT396A151"), "mayorista norte");
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT396A151"))->text(), "MAYORISTA NORTE");
  QTest::keyClick(view->widget("CT396A151"), Qt::Key_Tab);
  type(view->widget("CT396A1274"), "2");
  save_screenshot(window, "tpoliti.png");
  QTest::keyClick(view->widget("CT396A1274"), Qt::Key_Tab);
  QTest::qWait(20);
  // Written, not yet committed: on to the policy's keys; Esc goes back to
  // the header, which commits.
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT396A1278"));
  QTest::keyClick(view->widget("CT396A1278"), Qt::Key_Escape);
  QTest::qWait(20);
  EXPECT_EQ(QApplication::focusWidget(), view->widget("CT396A126"));
  EXPECT_EQ(stored("SELECT PoliDes FROM POLITI WHERE PoliCod = 6"), "MAYORISTA NORTE");
  EXPECT_EQ(stored("SELECT PoliStatus FROM POLITI WHERE PoliCod = 6"), "2");
  // From the header, Escape leaves the screen; the one before only went back from the keys to the
  // header.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(screen.released);
}

}  // namespace
}  // namespace brevant
