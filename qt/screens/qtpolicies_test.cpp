// The commercial policies through real widgets under the offscreen platform:
// the policy list filtered by a description typed in lower case and a
// policy confirmed from it, and a policy, one of its keys and a profile row
// typed into the policies screen and stored; screenshots of both go to the
// documentation.
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "testing/common/scripted_operator.h"
#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

#include "qt/binding/qtform.h"
#include "qt/binding/qtoperator.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "screens/policies/tpoliti.h"
#include "screens/policies/wselpoco.h"

namespace brevant {
namespace {

// Seeds the rows both suites of tests count on: four policies, and the currency, family, subfamily
// and profile that a policy's key and profile row refer to. The expected row counts, texts and
// codes below are read straight off these values, so a row added or changed here shifts them.
class QtPolicies : public QtScreenTest {
 protected:
  void SetUp() override {
    QtScreenTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the inserts would go on after a failed set-up.
    if (HasFatalFailure()) return;
    // Two of the four descriptions contain ABC, which is what the filter test counts. Code 6 is
    // left free, so that typing it in the policies screen starts an insert.
    for (const char* row : {"1, 'CONTADO', 0", "3, 'ABC MAYORISTA', 1", "5, 'ABC MINORISTA', 0", "8, 'DISTRIBUIDOR', 0"})
      db_->exec(std::string("INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (") + row + ")");
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (1, 'PESOS')");
    db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (3, 'BEBIDAS')");
    db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc) VALUES (3, 10, 'GASEOSAS')");
    // Type 'C' is what the profile grid shows as "Comercial" once code 2 is typed.
    db_->exec("INSERT INTO PERFIL (PlazCod, PlazTip, PlazDesc) VALUES (2, 'C', 'TREINTA DIAS')");
  }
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
  // The field turns the text to capitals as it is typed, before it is left; the list is checked
  // only after the Tab, when it drops from four rows to two.
  type(detail, "abc");
  EXPECT_EQ(static_cast<QLineEdit*>(detail)->text().trimmed(), "ABC");
  QTest::keyClick(detail, Qt::Key_Tab);
  QTest::qWait(50);
  EXPECT_EQ(grids[0]->model()->rowCount(), 2);
  // Down goes from policy 3 to policy 5, the second of the two rows left, so the code 5 returned
  // below proves that the selected row was confirmed and not just the first.
  QTest::keyClick(grids[0], Qt::Key_Down);
  save_screenshot(window, "wselpoco.png");
  QTest::keyClick(grids[0], Qt::Key_Return);
  EXPECT_TRUE(list.released);
  EXPECT_EQ(list.code(), 5);
}

TEST_F(QtPolicies, APolicyItsKeyAndAProfileRowTypedThroughTheWidgetsAreStored) {
  CT396 screen(0);
  QtMainWindow window;
  window.resize(820, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QtFormView* view = window.show_form(screen);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  // Opened with code 0, the screen already shows the first policy, 1 CONTADO, before anything is
  // typed.
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT396A151"))->text().trimmed(), "CONTADO");
  EXPECT_EQ(view->widget("cCT396B49")->toolTip(), "Genera Política por Defecto");
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT396A126"));
  // No policy 6 exists, so leaving the code with Tab puts the screen in insert mode.
  type(view->widget("CT396A126"), "6");
  QTest::keyClick(view->widget("CT396A126"), Qt::Key_Tab);
  EXPECT_EQ(screen.qv_mode, "INS");
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT396A151"));
  type(view->widget("CT396A151"), "mayorista norte");
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT396A151"))->text(), "MAYORISTA NORTE");
  QTest::keyClick(view->widget("CT396A151"), Qt::Key_Tab);
  // This 2 is the value read back from PoliStatus at the end.
  type(view->widget("CT396A1274"), "2");
  QTest::keyClick(view->widget("CT396A1274"), Qt::Key_Tab);
  QTest::qWait(20);
  // Written, not yet committed: on to the policy's keys.
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT396A1278"));
  // The key is typed field by field as 1, 3, 10: currency, family, subfamily. Leaving the last one
  // brings up the subfamily's description, GASEOSAS.
  type(view->widget("CT396A1278"), "1");
  QTest::keyClick(view->widget("CT396A1278"), Qt::Key_Tab);
  type(view->widget("CT396A236"), "3");
  QTest::keyClick(view->widget("CT396A236"), Qt::Key_Tab);
  type(view->widget("CT396A253"), "10");
  QTest::keyClick(view->widget("CT396A253"), Qt::Key_Tab);
  EXPECT_EQ(static_cast<QLineEdit*>(view->widget("CT396A255"))->text().trimmed(), "GASEOSAS");
  auto* grid = view->findChild<QtGridView*>("CT396S38");
  ASSERT_NE(grid, nullptr);
  // One line edit serves the cells of the whole row, so this pointer stays in use while Tab moves
  // from cell to cell.
  QLineEdit* editor = grid->editor();
  ASSERT_EQ(QApplication::focusWidget(), editor);
  // Leaving the profile code fills in the type and description beside it from the PERFIL row.
  QTest::keyClicks(editor, "2");
  QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(grid->model()->index(0, 1).data().toString(), "Comercial");
  EXPECT_EQ(grid->model()->index(0, 2).data().toString().trimmed(), "TREINTA DIAS");
  QTest::keyClicks(editor, "s");
  EXPECT_EQ(editor->text(), "S");
  QTest::keyClick(editor, Qt::Key_Tab);
  QTest::keyClicks(editor, "2.5");
  // Tabs through the rest of the row; leaving its last cell writes it, and the grid grows from one
  // row to two.
  for (int i = 0; i < 4; ++i) QTest::keyClick(editor, Qt::Key_Tab);
  EXPECT_EQ(grid->model()->rowCount(), 2);  // written; a new insert row follows
  save_screenshot(window, "tpoliti.png");
  // Esc to the keys, Esc to the header: committed.
  QTest::keyClick(editor, Qt::Key_Escape);
  QTest::qWait(20);
  ASSERT_EQ(QApplication::focusWidget(), view->widget("CT396A1278"));
  QTest::keyClick(view->widget("CT396A1278"), Qt::Key_Escape);
  QTest::qWait(20);
  EXPECT_EQ(QApplication::focusWidget(), view->widget("CT396A126"));
  EXPECT_EQ(stored("SELECT PoliDes FROM POLITI WHERE PoliCod = 6"), "MAYORISTA NORTE");
  EXPECT_EQ(stored("SELECT PoliStatus FROM POLITI WHERE PoliCod = 6"), "2");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM POLMSF WHERE PoliCod = 6 AND PoliMoneda = 1 AND Cod_famili = 3 AND SFamCod = 10"),
            "1");
  EXPECT_EQ(stored("SELECT PlazSug FROM POLITE WHERE PoliCod = 6 AND PlazCod = 2"), "S");
  // With the policy committed and the focus back on its code, one more Escape closes the screen.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(screen.released);
}

// The policies screen with the clerk's answers scripted and the boxes
// recorded.
class QtPolicyAnswers : public QtPolicies {
 protected:
  // GoogleTest constructs the fixture before it calls SetUp, so the scripted operator is already
  // in place when the base set-up runs.
  QtPolicyAnswers() { operator_ = std::make_shared<ScriptedOperator>(); }
  // The cast holds only while operator_ is the object made in the constructor; a test that puts
  // another kind of operator there must not call this.
  ScriptedOperator& scripted() { return static_cast<ScriptedOperator&>(*operator_); }
};

// Policy 5 opened on its key 1/3/10 and that key's profile 2, the key
// passed as read; another station deletes the key with its rows. The clerk
// clicks back on the key and types 1/3/10 again: "No se encontró el registro" once, nothing made under it. Salir
// and the close box then ask "¿Descarta modificaciones? (S/N)": No keeps
// the screen, Sí closes it with the key still gone.
TEST_F(QtPolicyAnswers, AKeyShownThenDeletedElsewhereIsSaidGoneOnceAndAskedAbout) {
  for (const char* sql : {"INSERT INTO POLMSF (PoliCod, PoliMoneda, Cod_famili, SFamCod) VALUES (5, 1, 3, 10)",
                          "INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazSug, PlazRecF, PlazDesF, "
                          "SFamVPct, SFamCPct, PlazCod) VALUES (5, 1, 3, 10, 'N', 0, 0, 0, 0, 2)"})
    db_->exec(sql);
  {
    // The screen and window live in this inner block, so they are destroyed before the final
    // counts are read.
    CT396 screen(0);
    QtMainWindow window;
    window.resize(820, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QtFormView* view = window.show_form(screen);
    attach_transaction(*view, screen);
    QTest::qWait(50);
    type(view->widget("CT396A126"), "5");
    QTest::keyClick(view->widget("CT396A126"), Qt::Key_Tab);
    QTest::mouseClick(view->widget("CT396A1278"), Qt::LeftButton);
    QTest::qWait(20);
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT396A1278")) << first_box();
    ASSERT_EQ(static_cast<QLineEdit*>(view->widget("CT396A255"))->text().trimmed(), "GASEOSAS");
    // The list of boxes accumulates, so each later comparison repeats the earlier entries and
    // starts from this empty one.
    ASSERT_EQ(boxes(), std::vector<std::string>{});
    auto type_key = [&] {
      for (const char* f : {"CT396A1278", "CT396A236", "CT396A253"}) {
        // Comparing with a std::string compares the text; two plain literals would compare
        // addresses.
        const char* typed = f == std::string("CT396A1278") ? "1" : f == std::string("CT396A236") ? "3" : "10";
        type(view->widget(f), typed);
        QTest::keyClick(view->widget(f), Qt::Key_Tab);
        QTest::qWait(10);
      }
    };
    type_key();  // passed as read: on to its profiles
    // Focus in the profile grid's editor shows that the key was accepted as an existing one.
    ASSERT_EQ(QApplication::focusWidget(), view->findChild<QtGridView*>("CT396S38")->editor()) << first_box();
    {
      // The second connection plays the other station. Profiles go before their key, and the
      // connection ends with this block, before the clerk carries on.
      testing::RawConnection other(db_->connect_string(), db_->session_setup(), true);
      ASSERT_TRUE(other.exec("DELETE FROM POLITE WHERE PoliCod = 5")) << other.last_error();
      ASSERT_TRUE(other.exec("DELETE FROM POLMSF WHERE PoliCod = 5")) << other.last_error();
    }
    QTest::mouseClick(view->widget("CT396A1278"), Qt::LeftButton);
    QTest::qWait(20);
    type_key();
    // Comparing the whole list, not just its last entry, also catches the message being repeated
    // as the three fields are left.
    EXPECT_EQ(boxes(), std::vector<std::string>{k_trn_not_found_text});
    // The answer has to be queued before the click, because the question is raised while the click
    // is handled.
    scripted().answer(Answer::No);
    QTest::mouseClick(view->widget("cCT396B4"), Qt::LeftButton);
    QTest::qWait(20);
    EXPECT_EQ(boxes(), (std::vector<std::string>{k_trn_not_found_text, k_trn_discard_text}));
    ASSERT_FALSE(screen.released);
    scripted().answer(Answer::Yes);
    QCloseEvent close;
    // sendEvent delivers the event at once and does not take ownership, so an event on the stack
    // will do.
    QApplication::sendEvent(&window, &close);
    QTest::qWait(20);
    EXPECT_EQ(boxes(), (std::vector<std::string>{k_trn_not_found_text, k_trn_discard_text, k_trn_discard_text}));
    EXPECT_TRUE(screen.released);
    // A failed EXPECT lets the test run on, so a screen still open is released here before the
    // block destroys it.
    if (!screen.released) screen.ReleaseAll();
  }
  // Zero rows in both tables shows that typing 1/3/10 again did not insert the key anew.
  EXPECT_EQ(stored("SELECT COUNT(*) FROM POLMSF WHERE PoliCod = 5"), "0");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM POLITE WHERE PoliCod = 5"), "0");
}

}  // namespace
}  // namespace brevant
