// "Confirmar" clicked with the mouse in the middle of a new grid row,
// through real widgets under the offscreen platform: the map's sizes and a
// due-date profile's lines (a creditor's status history is the creditors'
// own Qt test). The click finishes the row as Tab from its last column
// would, so that row is stored once, and once only, when the screen
// commits.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "screens/catalogue/tmapa.h"
#include "screens/terms/tkplazo.h"
#include "testing/common/scripted_operator.h"
#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

namespace brevant {
namespace {

class QtConfirmRow : public QtScreenTest {
 protected:
  QtConfirmRow() : QtScreenTest(std::make_shared<ScriptedOperator>()) {}
  // Types each text into the cell editor, Tab between them, none after the last.
  static void cells(QLineEdit* editor, const std::vector<const char*>& texts) {
    for (size_t i = 0; i < texts.size(); ++i) {
      if (i > 0) QTest::keyClick(editor, Qt::Key_Tab);
      QTest::keyClicks(editor, texts[i]);
    }
  }
};

TEST_F(QtConfirmRow, TheMapsSizeRow) {
  for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                          "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
                          "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (10, 'ADULTOS', 'E')",
                          "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                          "VALUES (10, 1, 2, 90, 0)"})
    db_->exec(sql);
  {
    CT311 screen;
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    field(*view, "CT311A857", "10");
    auto* sizes = view->findChild<QtGridView*>("cCT311S33");
    ASSERT_NE(sizes, nullptr);
    QLineEdit* editor = click_cell(*sizes, 1, 0);  // the insert row
    ASSERT_EQ(QApplication::focusWidget(), editor) << first_box();
    cells(editor, {"2", "1", "10"});
    click(*view, "cCT311B3");
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(sizes->model()->rowCount(), 3);  // the row written, a new insert row after it
    EXPECT_EQ(screen.grids[0]->ActiveRow(), 3);
    click(*view, "cCT311B3");  // again, on the new insert row: nothing more
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    click(*view, "cCT311B4");
    EXPECT_TRUE(screen.released);
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10"), "2");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM MAPTAL WHERE MapaCod = 10 AND TalleNro1 = 2 AND TalleNro2 = 1 AND "
                   "TallePct = 10"),
            "1");
}

TEST_F(QtConfirmRow, TheProfilesLine) {
  db_->exec("INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
            "VALUES (1, 'CUENTA CORRIENTE', 'A', 'C', 'S', 'N')");
  {
    CT284 screen(0);
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    // A new profile's header, confirmed: on to its lines.
    field(*view, "CT284A122", "7");
    ASSERT_EQ(screen.qv_mode, "INS") << first_box();
    field(*view, "CT284A150", "plan siete");
    QTest::keyClick(view->widget("CT284A1279"), Qt::Key_Tab);
    field(*view, "CT284A2063", "1");
    click(*view, "cCT284B3");
    auto* lines = view->findChild<QtGridView*>("CT284S39");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), lines->editor()) << first_box();
    cells(lines->editor(), {"30", "100"});
    click(*view, "cCT284B3");
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    EXPECT_EQ(lines->model()->rowCount(), 2);
    // Back to the header: the lines add up to a hundred, all committed.
    QTest::keyClick(lines->editor(), Qt::Key_Escape);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    screen.ReleaseAll();
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 7"), "1");
  EXPECT_EQ(stored("SELECT PlazPorcen FROM PLAZOS WHERE PlazCod = 7 AND PlazDias = 30").substr(0, 3), "100");
}

}  // namespace
}  // namespace brevant
