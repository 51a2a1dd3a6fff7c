// What the clerk answers and does is what the screen does, through the real
// widgets under the offscreen platform: "¿Descarta modificaciones?" answered
// No on leaving the map's sizes grid keeps the row as it was typed, and a
// later "Confirmar" stores it, Sí drops it; a click on the profile's
// "Cuotas", passed over under a modality other than "T", hands the focus
// on to the next field, where what is typed goes; letters typed into a
// field in capitals stay one letter each; Salir, Esc and the window's close
// box leave the creditor screen while its status grid holds a date that is
// none, the map and profile screens while a header's number field holds
// letters, and the profile screen from a new profile's empty lines, while
// lines that don't add up to a hundred still hold it.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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
// by the mouse too. The click hands the focus on to the next field, keys
// that reach the field all the same change nothing, and the count stays 3.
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
    click(*view, "CT284A2074");  // handed on to "Anula Promoc. Generales"
    EXPECT_EQ(QApplication::focusWidget(), view->widget("CT284A2075"));
    ASSERT_NE(screen.focused(), nullptr);
    EXPECT_EQ(screen.focused()->Name, "CT284A2075");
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

// Profile 7 as the clerk's trial had it: payment mode 2, modality "C",
// three lines that add up to a hundred.
class QtProfileAnswers : public QtAnswers {
 protected:
  void SetUp() override {
    QtAnswers::SetUp();
    if (HasFatalFailure()) return;
    for (const char* sql : {"INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
                            "VALUES (0, 'CONTADO', 'A', 'C', 'S', 'S')",
                            "INSERT INTO KMPAG (MPagCod, MPagDesc, MPagTipo, MPagClase, MPagAbre, MPagVenc) "
                            "VALUES (2, 'DOCUMENTADA', 'C', 'C', 'S', 'S')",
                            "INSERT INTO PERFIL (PlazCod, PlazTip, MPagCod, PlazDesc, MPagCuot, PlazDesFvs, PlazBoniPc, "
                            "PlazObs) VALUES (7, 'F', 2, 'SIETE PLAZOS', 3, 'S', 0, 'NOTA')",
                            "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 30, 40)",
                            "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 60, 30)",
                            "INSERT INTO PLAZOS (PlazCod, PlazDias, PlazPorcen) VALUES (7, 90, 30)"})
      db_->exec(sql);
  }
  // A new profile 8 with `description`, confirmed, and one line of 30 days
  // at `percent` typed into its grid: the grid, or null when the focus did
  // not get there.
  static QtGridView* new_profile_line(QtFormView& view, const char* description, const char* percent) {
    field(view, "CT284A122", "8");
    field(view, "CT284A150", description);
    click(view, "cCT284B3");  // the header written: on to the lines
    auto* lines = view.findChild<QtGridView*>("CT284S39");
    if (!lines || QApplication::focusWidget() != lines->editor()) return nullptr;
    for (const char* typed : {"30", percent}) {
      QTest::keyClicks(lines->editor(), typed);
      QTest::keyClick(lines->editor(), Qt::Key_Tab);
    }
    return lines;
  }
  // The ways out of a screen: Salir, Esc (as often as it takes, at most
  // three times) and the window's close box.
  enum class Leave { salir, esc, close_box };
  static void leave(QtMainWindow& window, QtFormView& view, QVTransaction& screen, Leave how, const char* salir) {
    switch (how) {
      case Leave::salir: click(view, salir); break;
      case Leave::esc:
        for (int i = 0; i < 3 && !screen.released && QApplication::focusWidget(); ++i)
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
      case Leave::close_box: {
        QCloseEvent close;
        QApplication::sendEvent(&window, &close);
        break;
      }
    }
  }
};

// A click into "Cuotas", passed over under modality "C", from the
// description, from "Modo de Pago" and from "Obs": the focus goes on to
// "Anula Promoc. Generales", as Tab would take it there, and the key typed
// next chooses its "No"; the description keeps its text, and the profile
// confirmed and closed stores "No" and the description as they were.
TEST_F(QtProfileAnswers, AClickIntoAFieldPassedOverHandsTheFocusOnToTheNextField) {
  for (const char* from : {"CT284A150", "CT284A2063", "CT284A2076"}) {
    SCOPED_TRACE(from);
    db_->exec("UPDATE PERFIL SET PlazDesFvs = 'S' WHERE PlazCod = 7");
    {
      CT284 screen(7);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      ASSERT_EQ(screen.qv_mode, "UPD") << first_box();
      click(*view, from);
      ASSERT_EQ(QApplication::focusWidget(), view->widget(from)) << first_box();
      click(*view, "CT284A2074");
      EXPECT_EQ(boxes(), std::vector<std::string>{});
      ASSERT_NE(screen.focused(), nullptr);
      EXPECT_EQ(screen.focused()->Name, "CT284A2075");
      ASSERT_EQ(QApplication::focusWidget(), view->widget("CT284A2075"));
      QTest::keyClicks(QApplication::focusWidget(), "N");
      EXPECT_EQ(line(*view, "CT284A150")->text().toStdString(), "SIETE PLAZOS");
      EXPECT_EQ(line(*view, "CT284A2074")->text().toStdString(), "3");
      click(*view, "cCT284B3");  // Confirmar: the header written, on to the lines
      click(*view, "cCT284B4");  // Salir: the lines add up, all committed
      EXPECT_TRUE(screen.released);
      EXPECT_EQ(boxes(), std::vector<std::string>{});
    }
    EXPECT_EQ(stored("SELECT PlazDesc FROM PERFIL WHERE PlazCod = 7"), "SIETE PLAZOS");
    EXPECT_EQ(stored("SELECT PlazDesFvs FROM PERFIL WHERE PlazCod = 7"), "N");
    EXPECT_EQ(stored("SELECT MPagCuot FROM PERFIL WHERE PlazCod = 7"), "3");
  }
}

// Letters in a header's number field, the map's key "Mapa" or the
// profile's "% Bonif.": Tab refuses them with the notice; then Salir, Esc
// and the window's close box each close the screen, the letters let go and
// nothing stored.
TEST_F(QtProfileAnswers, LettersInAHeadersNumberFieldDoNotHoldTheScreenOpen) {
  db_->exec("INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (200, 'ADULTOS', 'E')");
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QVTransaction>()> screen;
    const char* field;
    const char* salir;
  };
  const Case cases[] = {
      {"the map's key", [] { return std::make_unique<CT311>(); }, "CT311A857", "cCT311B4"},
      {"the profile's bonus", [] { return std::make_unique<CT284>(7); }, "CT284A2077", "cCT284B4"},
  };
  for (Leave how : {Leave::salir, Leave::esc, Leave::close_box})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", way out " + std::to_string(static_cast<int>(how)));
      size_t shown = boxes().size();
      std::unique_ptr<QVTransaction> screen = c.screen();
      QtMainWindow window;
      QtFormView* view = show_screen(window, *screen, 830, 600);
      ASSERT_NE(view, nullptr);
      click(*view, c.field);
      ASSERT_EQ(QApplication::focusWidget(), view->widget(c.field)) << first_box();
      field(*view, c.field, "abc");
      ASSERT_EQ(boxes_since(shown), std::vector<std::string>{k_qv_not_a_number_text});
      ASSERT_EQ(QApplication::focusWidget(), view->widget(c.field));
      leave(window, *view, *screen, how, c.salir);
      EXPECT_TRUE(screen->released);
      EXPECT_EQ(boxes_since(shown), std::vector<std::string>{k_qv_not_a_number_text});
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM MAPA"), "1");
  EXPECT_EQ(stored("SELECT MapaDes FROM MAPA WHERE MapaCod = 200"), "ADULTOS");
  EXPECT_EQ(stored("SELECT COUNT(*) FROM PERFIL"), "1");
  EXPECT_EQ(stored("SELECT CAST(PlazBoniPc AS INTEGER) FROM PERFIL WHERE PlazCod = 7"), "0");
}

// A new profile 8 stored with its one line and its grid left: the header
// shows a new profile 0. Tab from "Obs" writes that header and puts the
// focus into its empty grid; Salir, Esc and the close box each close the
// screen without the percentages' check, for a profile with no lines has
// nothing to check. Profile 8 stays as stored.
TEST_F(QtProfileAnswers, AProfileWithNoLinesDoesNotHoldTheScreenOpen) {
  for (Leave how : {Leave::salir, Leave::esc, Leave::close_box}) {
    SCOPED_TRACE(static_cast<int>(how));
    db_->exec("DELETE FROM PLAZOS WHERE PlazCod IN (0, 8)");
    db_->exec("DELETE FROM PERFIL WHERE PlazCod IN (0, 8)");
    size_t shown = boxes().size();
    {
      CT284 screen(0);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      QtGridView* lines = new_profile_line(*view, "ocho", "100");
      ASSERT_NE(lines, nullptr) << first_box();
      QTest::keyClick(lines->editor(), Qt::Key_Escape);  // back to the header: committed
      ASSERT_EQ(boxes_since(shown), std::vector<std::string>{});
      ASSERT_EQ(screen.qv_mode, "INS");
      ASSERT_EQ(line(*view, "CT284A122")->text().toStdString(), "0");
      click(*view, "CT284A2076");
      ASSERT_EQ(QApplication::focusWidget(), view->widget("CT284A2076")) << first_box();
      QTest::keyClick(view->widget("CT284A2076"), Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), lines->editor()) << first_box();
      leave(window, *view, screen, how, "cCT284B4");
      EXPECT_TRUE(screen.released);
      EXPECT_EQ(boxes_since(shown), std::vector<std::string>{});
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(stored("SELECT PlazDesc FROM PERFIL WHERE PlazCod = 8"), "ocho");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 8"), "1");
    EXPECT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 0"), "0");
  }
}

// A new profile whose one line is 90 %: Salir still asks for a hundred and
// keeps the focus in the grid, the screen open. The line deleted, the
// profile has no lines and Salir closes.
TEST_F(QtProfileAnswers, LinesThatDoNotAddUpStillAskForAHundred) {
  {
    CT284 screen(0);
    QtMainWindow window;
    QtFormView* view = show_screen(window, screen, 830, 600);
    ASSERT_NE(view, nullptr);
    QtGridView* lines = new_profile_line(*view, "ocho", "90");
    ASSERT_NE(lines, nullptr) << first_box();
    ASSERT_EQ(boxes(), std::vector<std::string>{});
    click(*view, "cCT284B4");
    EXPECT_FALSE(screen.released);
    EXPECT_EQ(boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
    ASSERT_EQ(QApplication::focusWidget(), lines->editor());
    ASSERT_NO_FATAL_FAILURE(click_cell(*lines, 0, 0));
    answer(Answer::Yes);
    click(*view, "cCT284B5");  // Eliminar: the line goes
    ASSERT_FALSE(screen.released);
    click(*view, "cCT284B4");
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(boxes(), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text,
                                                 "Realmente desea eliminar estos datos?"}));
  }
  EXPECT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 8"), "0");
}

// Profile 7's line 90 deleted with Eliminar, Sí, the rest 70 %: Salir and
// the window's close box say the sum and ask to drop the change, No keeping
// the clerk in the lines; Sí there, and at Esc, leaves with the profile as
// stored, its three lines.
TEST_F(QtProfileAnswers, AClerkHeldByTheSumMayDropTheChangeAndLeave) {
  auto since = [this](size_t before) {
    const std::vector<std::string> all = boxes();
    return std::vector<std::string>(all.begin() + static_cast<long>(std::min(before, all.size())), all.end());
  };
  for (Leave how : {Leave::salir, Leave::close_box, Leave::esc}) {
    SCOPED_TRACE(static_cast<int>(how));
    {
      CT284 screen(7);
      QtMainWindow window;
      QtFormView* view = show_screen(window, screen, 830, 600);
      ASSERT_NE(view, nullptr);
      click(*view, "cCT284B3");
      auto* lines = view->findChild<QtGridView*>("CT284S39");
      ASSERT_TRUE(lines && QApplication::focusWidget() == lines->editor()) << first_box();
      ASSERT_NO_FATAL_FAILURE(click_cell(*lines, 2, 0));
      answer(Answer::Yes);
      click(*view, "cCT284B5");
      ASSERT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 7"), "3");
      size_t before = boxes().size();
      if (how != Leave::esc) {
        answer(Answer::Ok);  // the sum's words
        answer(Answer::No);
        leave(window, *view, screen, how, "cCT284B4");
        EXPECT_EQ(since(before), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
        ASSERT_FALSE(screen.released);
        EXPECT_EQ(QApplication::focusWidget(), lines->editor());
        before = boxes().size();
      }
      answer(Answer::Ok);
      answer(Answer::Yes);
      leave(window, *view, screen, how, "cCT284B4");
      EXPECT_EQ(since(before), (std::vector<std::string>{k_plazo_sum_text, k_trn_discard_text}));
      EXPECT_TRUE(screen.released);
      if (!screen.released) screen.ReleaseAll();
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM PLAZOS WHERE PlazCod = 7"), "3");
  }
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
