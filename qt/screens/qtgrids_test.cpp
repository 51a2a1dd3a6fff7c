// The grids' frame strip and the map screen's level buttons through real
// widgets under the offscreen platform: the strip beside a list's grid and
// beside the grids on the map screen's pages, shown and hidden with its
// grid; the navigation and selection buttons disabled while the focus is in
// a grid, clicked with the mouse. Screenshots go to the build folder.
#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "screens/catalogue/tmapa.h"
#include "screens/catalogue/wselmapa.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

namespace brevant {
namespace {

class QtGrids : public QtScreenTest {
 protected:
  void SetUp() override {
    QtScreenTest::SetUp();
    if (HasFatalFailure()) return;
    for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                            "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (2, 'M', 'MEDIANO')",
                            "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (10, 'ADULTOS', 'E')",
                            "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (20, 'NINOS', 'S')",
                            "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                            "VALUES (10, 1, 2, 90, 0)"})
      db_->exec(sql);
  }
  // The form shown in `window`, sized for the map screen or a list; null
  // when the window does not come up.
  static QtFormView* open(QtMainWindow& window, QVForm& form) {
    bool screen = dynamic_cast<QVTransaction*>(&form) != nullptr;
    window.resize(screen ? 820 : 660, screen ? 600 : 440);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
    return window.show_form(form);
  }
  // The strip's two widgets beside `grid`: the frame, then the bar in it.
  static std::vector<QFrame*> strip(QtFormView& view, const std::string& grid) {
    return {qobject_cast<QFrame*>(view.widget(grid + "QVSfRct")), qobject_cast<QFrame*>(view.widget(grid + "QVSfRct2"))};
  }
  // The grid and its strip shown, or all three hidden.
  static void expect_shown(const QWidget* grid, const std::vector<QFrame*>& s, bool shown) {
    EXPECT_EQ(grid->isVisible(), shown);
    EXPECT_EQ(s[0]->isVisible(), shown);
    EXPECT_EQ(s[1]->isVisible(), shown);
  }
  // The strip stands at the grid's left edge, beside it, as tall as it.
  static void expect_beside(const std::vector<QFrame*>& s, const QWidget* grid) {
    ASSERT_NE(s[0], nullptr);
    ASSERT_NE(s[1], nullptr);
    EXPECT_EQ(s[0]->parentWidget(), grid->parentWidget());
    EXPECT_EQ(s[0]->geometry(), QRect(grid->x() - 9, grid->y(), 9, grid->height()));
    EXPECT_TRUE(s[0]->geometry().contains(s[1]->geometry()));
    EXPECT_TRUE(s[1]->autoFillBackground());
    EXPECT_FALSE(s[0]->geometry().intersects(grid->geometry()));
  }
};

TEST_F(QtGrids, AListsGridHasItsFrameStrip) {
  CW1376 list(0);
  QtMainWindow window;
  QtFormView* view = open(window, list);
  ASSERT_NE(view, nullptr);
  std::vector<QtGridView*> grids = attach_grids(*view);
  ASSERT_EQ(grids.size(), 1u);
  QTest::qWait(50);
  std::vector<QFrame*> s = strip(*view, grids[0]->objectName().toStdString());
  expect_beside(s, grids[0]);
  expect_shown(grids[0], s, true);
  save_screenshot(window, "wselmapa.png");
  // Hidden and shown again with its grid.
  list.grid->Visible = false;
  QTest::qWait(10);
  expect_shown(grids[0], s, false);
  save_screenshot(window, "wselmapa-grid-hidden.png");
  list.grid->Visible = true;
  QTest::qWait(10);
  expect_shown(grids[0], s, true);
  list.ReleaseAll();
}

// The program scrolls a list until its active row is the last one shown.
TEST_F(QtGrids, DoScrollEndShowsTheActiveRowLast) {
  for (int code = 100; code < 130; ++code)
    db_->exec("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (" + std::to_string(code) + ", 'MAPA', 'S')");
  CW1376 list(0);
  QtMainWindow window;
  QtFormView* view = open(window, list);
  ASSERT_NE(view, nullptr);
  std::vector<QtGridView*> grids = attach_grids(*view);
  ASSERT_EQ(grids.size(), 1u);
  QTest::qWait(50);
  CQvSubFile& grid = *list.grid;
  for (int i = 0; i < 14; ++i) grid.KeyPress(qvkey::k_down);
  QTest::qWait(20);
  ASSERT_EQ(grid.ActiveRow(), 15);
  // The user scrolls back up to the first rows, the active row out of sight.
  for (int i = 0; i < 10; ++i) grids[0]->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  QTest::qWait(20);
  int top_before = grids[0]->rowAt(0);
  ASSERT_EQ(grid.TopRow, 1);
  ASSERT_EQ(top_before, 0);
  grid.DoScrollEnd();
  QTest::qWait(20);
  EXPECT_GT(grid.TopRow, 1);
  EXPECT_GT(grids[0]->rowAt(0), top_before);
  // Shown whole, and the last row that is.
  const QRect shown = grids[0]->viewport()->rect();
  EXPECT_TRUE(shown.contains(grids[0]->visualRect(grids[0]->model()->index(14, 0))));
  EXPECT_FALSE(shown.contains(grids[0]->visualRect(grids[0]->model()->index(15, 0))));
  list.ReleaseAll();
}

TEST_F(QtGrids, TheMapsGridsHaveTheirStripsOnTheirPages) {
  CT311 screen;
  QtMainWindow window;
  QtFormView* view = open(window, screen);
  ASSERT_NE(view, nullptr);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  int page = 0;
  for (const char* name : {"cCT311S33", "cCT311S41", "cCT311S50"}) {
    SCOPED_TRACE(name);
    screen.frame->Activate(++page);
    QTest::qWait(20);
    auto* grid = view->findChild<QtGridView*>(name);
    ASSERT_NE(grid, nullptr);
    std::vector<QFrame*> s = strip(*view, name);
    expect_beside(s, grid);
    expect_shown(grid, s, true);
    // On its page too the strip goes and comes back with its grid.
    CQvSubTrn& model = *screen.grids[static_cast<size_t>(page - 1)];
    model.Visible = false;
    QTest::qWait(10);
    expect_shown(grid, s, false);
    model.Visible = true;
    QTest::qWait(10);
    expect_shown(grid, s, true);
  }
  screen.ReleaseAll();
}

// The five buttons clicked as a clerk would: disabled, and deaf to the
// mouse, while the focus is in a grid; enabled again at the header.
TEST_F(QtGrids, TheMapsNavigationButtonsWorkAtItsHeaderOnly) {
  CT311 screen;
  QtMainWindow window;
  QtFormView* view = open(window, screen);
  ASSERT_NE(view, nullptr);
  attach_transaction(*view, screen);
  QTest::qWait(50);
  std::vector<QWidget*> buttons;
  for (CQVCommandButton* b : {screen.first_button, screen.previous_button, screen.next_button, screen.last_button,
                              screen.select_button}) {
    ASSERT_NE(b, nullptr);
    buttons.push_back(view->widget(b->Name));
    ASSERT_NE(buttons.back(), nullptr) << b->Name;
  }
  auto enabled = [&] {
    std::string out;
    for (QWidget* w : buttons) out += w->isEnabled() ? "1" : "0";
    return out;
  };
  EXPECT_EQ(enabled(), "11111");
  auto* sizes = view->findChild<QtGridView*>("cCT311S33");
  ASSERT_NE(sizes, nullptr);
  QTest::mouseClick(sizes->viewport(), Qt::LeftButton, {}, sizes->visualRect(sizes->model()->index(0, 0)).center());
  QTest::qWait(20);
  ASSERT_EQ(screen.qv_curr_level, 247);
  EXPECT_EQ(enabled(), "00000");
  save_screenshot(window, "tmapa-grid-level.png");
  QTest::mouseClick(buttons[2], Qt::LeftButton);  // ">" does nothing here
  QTest::qWait(20);
  EXPECT_EQ(screen.qv_curr_level, 247);
  EXPECT_EQ(std::get<Decimal>(screen.attr("A857MapaCo")), Decimal(10));
  QTest::mouseClick(view->widget("CT311A859"), Qt::LeftButton);
  QTest::qWait(20);
  EXPECT_EQ(screen.qv_curr_level, 246);
  EXPECT_EQ(enabled(), "11111");
  QTest::mouseClick(buttons[2], Qt::LeftButton);  // ">" moves on to the next map
  QTest::qWait(20);
  EXPECT_EQ(std::get<Decimal>(screen.attr("A857MapaCo")), Decimal(20));
  screen.ReleaseAll();
}

}  // namespace
}  // namespace brevant
