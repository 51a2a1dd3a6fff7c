// What the clerk answers and does is what the screen does, through the real
// widgets under the offscreen platform: "¿Descarta modificaciones?" answered
// No on leaving the map's sizes grid keeps the row as it was typed, and a
// later "Confirmar" stores it, Sí drops it; a click on the profile's
// "Cuotas", passed over under a modality other than "T", takes neither the
// focus nor what is typed; letters typed into a field in capitals stay one
// letter each; Salir, Esc and the window's close box leave the creditor
// screen while its status grid holds a date that is none.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "qt/binding/qtform.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "screens/catalogue/tmapa.h"
#include "screens/creditors/tacreed.h"
#include "screens/terms/tkplazo.h"
#include "testing/common/scripted_operator.h"
#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_screen_test.h"
#include "testing/qt/qt_test_environment.h"

namespace brevant {
namespace {

const char* const k_discard = "¿Descarta modificaciones? (S/N)";

class QtAnswers : public QtScreenTest {
 protected:
  QtAnswers() : QtScreenTest(std::make_shared<ScriptedOperator>()) {}
  void answer(Answer a) { static_cast<ScriptedOperator&>(*operator_).answer(a); }
  static QLineEdit* line(QtFormView& view, const char* name) { return qobject_cast<QLineEdit*>(view.widget(name)); }
  // A real click on a grid's cell (0-based row and column).
  static void click_cell(QtGridView& grid, int row, int column) {
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(row, column)).center());
    QTest::qWait(20);
  }
  // The boxes shown after the first `shown`.
  std::vector<std::string> boxes_since(size_t shown) const {
    std::vector<std::string> all = boxes();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(shown, all.size())), all.end());
  }
  // Each character a key of its own, as a keyboard sends it.
  static void keys(QWidget* w, const QString& text) {
    for (QChar ch : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &press);
      QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(w, &release);
    }
  }
  static std::string cell(QtGridView& grid, int row, int column) {
    return grid.model()->index(row, column).data().toString().trimmed().toStdString();
  }
};

// Map 200, scale type: one size row, 1 -> 5 at 90 %.
class QtMapAnswers : public QtAnswers {
 protected:
  void SetUp() override {
    QtAnswers::SetUp();
    if (HasFatalFailure()) return;
    for (const char* sql : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'S', 'CHICO')",
                            "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (5, 'M', 'MEDIANO')",
                            "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (7, 'L', 'GRANDE')",
                            "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (200, 'ADULTOS', 'E')",
                            "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) "
                            "VALUES (200, 1, 5, 90, 0)"})
      db_->exec(sql);
  }
};

// The row's destination changed and left with Tab, or its percentage typed
// and not left; then a click on the header's "Descripción". No keeps the
// row as typed with the focus in its cell, and "Confirmar" stores it; Sí
// drops it and the focus goes on to the description.
TEST_F(QtMapAnswers, TheQuestionOnLeavingAGridRowKeepsItOnNoAndDropsItOnYes) {
  struct Case {
    const char* name;
    int column;          // 0-based: 2 the destination, 4 the percentage
    const char* typed;
    bool tab;
    Answer answer;
    const char* shown;   // the cell after the answer
    const char* stored;  // "destination percentage" once the screen is closed
  };
  const Case cases[] = {
      {"destination, No", 2, "7", true, Answer::No, "7", "7 90"},
      {"percentage not left, No", 4, "33", false, Answer::No, "33.00", "5 33"},
      {"destination, Sí", 2, "7", true, Answer::Yes, "5", "5 90"},
      {"percentage not left, Sí", 4, "33", false, Answer::Yes, "90.00", "5 90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db_->exec("UPDATE MAPTAL SET TalleNro2 = 5, TallePct = 90 WHERE MapaCod = 200");
    size_t before = boxes().size();
    {
      CT311 screen;
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      field(*view, "CT311A857", "200");
      auto* sizes = view->findChild<QtGridView*>("cCT311S33");
      ASSERT_NE(sizes, nullptr);
      click_cell(*sizes, 0, c.column);
      ASSERT_EQ(QApplication::focusWidget(), sizes->editor()) << first_box();
      QTest::keyClick(sizes->editor(), Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(sizes->editor(), c.typed);
      if (c.tab) QTest::keyClick(sizes->editor(), Qt::Key_Tab);
      const int active_column = sizes->grid().ActiveColumn;
      answer(c.answer);
      click(*view, "CT311A859");
      EXPECT_EQ(boxes_since(before), std::vector<std::string>{k_discard});
      EXPECT_EQ(cell(*sizes, 0, c.column), c.shown);
      if (c.answer == Answer::No) {
        // Where the change was: the grid, its row and cell.
        EXPECT_EQ(screen.qv_curr_level, 247);
        EXPECT_EQ(QApplication::focusWidget(), sizes->editor());
        EXPECT_EQ(sizes->grid().ActiveRow(), 1);
        EXPECT_EQ(sizes->grid().ActiveColumn, active_column);
        click(*view, "cCT311B3");  // Confirmar: the row is written
      } else {
        EXPECT_EQ(QApplication::focusWidget(), view->widget("CT311A859"));
      }
      click(*view, "cCT311B4");
      EXPECT_TRUE(screen.released);
      EXPECT_EQ(boxes_since(before), std::vector<std::string>{k_discard});
    }
    EXPECT_EQ(stored("SELECT CAST(TalleNro2 AS INTEGER) || ' ' || CAST(TallePct AS INTEGER) FROM MAPTAL "
                     "WHERE MapaCod = 200 AND TalleNro1 = 1"),
              c.stored);
  }
}

// Letters typed into the map's description, a field in capitals: each is
// one capital, or stays itself where its capital would be two letters, so
// nothing moves along and the caret stays where the next letter goes.
TEST_F(QtMapAnswers, CapitalsAsTypedAreOneLetterForEachLetter) {
  struct Case {
    int code;
    const char* typed;
    const char* shown;  // and stored
  };
  const Case cases[] = {
      {31, "straße norte", "STRAßE NORTE"},
      {32, "ßa", "ßA"},
      {33, "ﬁx", "ﬁX"},
      {34, "straße ﬁx", "STRAßE ﬁX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    {
      CT311 screen;
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      field(*view, "CT311A857", std::to_string(c.code).c_str());
      QLineEdit* description = line(*view, "CT311A859");
      ASSERT_EQ(QApplication::focusWidget(), description) << first_box();
      keys(description, QString::fromUtf8(c.typed));
      EXPECT_EQ(description->text().toStdString(), c.shown);
      EXPECT_EQ(description->cursorPosition(), description->text().size());
      click(*view, "cCT311B3");
      EXPECT_EQ(boxes(), std::vector<std::string>{});
      screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT RTRIM(MapaDes) FROM MAPA WHERE MapaCod = " + std::to_string(c.code)), c.shown);
  }
}

// Profile 7 with payment mode 2, modality "C": "Cuotas" is passed over,
// by the mouse too. The click leaves the focus where it was, keys that
// reach the field all the same change nothing, and the count stays 3.
TEST_F(QtAnswers, AClickOnAFieldPassedOverTakesNeitherTheFocusNorTyping) {
  for (const char* sql : {"INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
                          "VALUES (2, 'DOCUMENTADA', 'C', 'C', 'S', 'S')",
                          "INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc, MPagCuot) "
                          "VALUES (7, 'F', 2, 'SIETE', 3)",
                          "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 30, 40)",
                          "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 60, 30)",
                          "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 90, 30)"})
    db_->exec(sql);
  {
    CT284 screen(7);
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(screen.qv_mode, "UPD") << first_box();
    QLineEdit* count = line(*view, "CT284A2074");
    ASSERT_NE(count, nullptr);
    ASSERT_EQ(count->text().toStdString(), "3");
    click(*view, "CT284A2076");  // the note, a field that is entered
    ASSERT_EQ(QApplication::focusWidget(), view->widget("CT284A2076"));
    click(*view, "CT284A2074");
    EXPECT_EQ(QApplication::focusWidget(), view->widget("CT284A2076"));
    ASSERT_NE(screen.focused(), nullptr);
    EXPECT_EQ(screen.focused()->Name, "CT284A2076");
    // Keys sent to the field itself are no entry of the clerk's either.
    QTest::keyClick(count, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(count, "12");
    EXPECT_EQ(count->text().toStdString(), "3");
    click(*view, "cCT284B3");  // Confirmar: the header written, on to the lines
    EXPECT_EQ(count->text().toStdString(), "3");
    click(*view, "cCT284B4");
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
  }
  EXPECT_EQ(stored("SELECT MPagCuot FROM PERFIL WHERE PlazCod = 7"), "3");
}

// Creditor 58 on its status grid with "31/02/24 10:30" typed into a new
// row's date: Tab refuses it with the notice; Salir, Esc (back to the
// header, then out) and the window's close box leave the screen, the row
// dropped, whether the screen was opened on the creditor or it was typed.
TEST_F(QtAnswers, ABadDateInTheStatusGridDoesNotHoldTheScreenOpen) {
  add_creditor_lookups(true);
  enum class Leave { salir, esc, close_box };
  struct Case {
    const char* name;
    Leave leave;
    long opened_on;  // the screen opened on creditor 58, or on no code (58 typed)
  };
  const Case cases[] = {{"Salir", Leave::salir, 0},         {"Esc", Leave::esc, 0},
                        {"close box", Leave::close_box, 0}, {"Salir, opened on 58", Leave::salir, 58},
                        {"Esc, opened on 58", Leave::esc, 58}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CT5 screen(c.opened_on);
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    if (c.opened_on == 0) field(*view, "CT5A143", "58");
    click(*view, "cCT5B3");  // the creditor confirmed: on to its status grid
    auto* grid = view->findChild<QtGridView*>("CT5S110");
    ASSERT_NE(grid, nullptr);
    QLineEdit* editor = grid->editor();
    ASSERT_EQ(QApplication::focusWidget(), editor) << first_box();
    QTest::keyClicks(editor, "31/02/24 10:30");
    QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), editor);  // refused: the focus stays
    const auto& statuses = static_cast<ScriptedOperator&>(*operator_).statuses();
    ASSERT_FALSE(statuses.empty());
    EXPECT_EQ(statuses.back(), "Invalid DateTime");
    EXPECT_EQ(grid->grid().ActiveColumn, 1);
    switch (c.leave) {
      case Leave::salir: click(*view, "cCT5B4"); break;
      case Leave::esc:
        QTest::keyClick(editor, Qt::Key_Escape);
        ASSERT_FALSE(screen.released);
        ASSERT_NE(QApplication::focusWidget(), editor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
      case Leave::close_box: {
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
        EXPECT_FALSE(close.isAccepted());  // the screen goes, the window with it
        break;
      }
    }
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(boxes(), std::vector<std::string>{});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM ACRSTT WHERE Nro_acreed = 58"), "0");
}

}  // namespace
}  // namespace brevant
