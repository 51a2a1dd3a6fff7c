// What a user types and presses, through real widgets under the offscreen
// platform: a number field refuses letters and keeps the focus, a text field
// stops at its column's width, arriving by Tab selects the text so that
// typing replaces it, a list's filter holds only what was typed wherever it
// is clicked into, the boxes speak Spanish, the list's title comes back
// after "Agregar", and a screen opened from the main menu has the keyboard
// and closes alone on Esc.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

#include "testing/forms/mode_codes.h"
#include "testing/qt/qt_test_environment.h"

#include "currency/screen/tpmoned.h"
#include "currency/lists/wselmone.h"
#include "qt/binding/qtform.h"
#include "qt/periphery/qtmainmenu.h"
#include "qt/binding/qtoperator.h"
#include "qt/lists/qtsubfile.h"
#include "qt/screens/qttransaction.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/periphery/qvmainmenu.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/common/scripted_operator.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

const char* const k_not_a_number = "El valor ingresado no es un número";
const StatementDef k_read = {"QTINPUT1", "SELECT Redondeo_m, Nom_moneda FROM MONEDA WHERE Cod_moneda = ?",
                             {b_dec(6, 3), b_char(15)}, {b_short(2)}};

class QtInput : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    db_ = std::make_unique<TestDatabase>(Backend::SQLite, Tables::All);
    ASSERT_TRUE(db_->available());
    db_->exec("INSERT INTO MONEDA VALUES (1, 'PESO URUGUAYO', '$', 'UYU', 1.000, 0.010, 0.000, 'C', 'UYU')");
    db_->exec("INSERT INTO MONEDA VALUES (2, 'DOLAR AMERICANO', 'U$S', 'USD', 0.010, 0.010, 0.000, 'C', 'USD')");
    db_->exec("INSERT INTO MONEDA VALUES (3, 'PESO ARGENTINO', '$A', 'ARS', 1.000, 0.010, 0.000, 'C', 'ARS')");
    ops_ = std::make_shared<ScriptedOperator>();
    scope_ = std::make_unique<OperatorScope>(ops_);
  }
  void TearDown() override {
    set_modal_runner(nullptr);
    QVApplication::get().reset();
    scope_.reset();
  }
  QtFormView* show(QtMainWindow& window, QVForm& form) {
    window.resize(700, 480);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return nullptr;
    QtFormView* view = window.show_form(form);
    if (auto* screen = dynamic_cast<QVTransaction*>(&form))
      attach_transaction(*view, *screen);
    else
      attach_grids(*view);
    QTest::qWait(50);
    return view;
  }
  size_t boxes_saying(const std::string& text) const {
    size_t n = 0;
    for (const auto& b : ops_->boxes()) n += b.text == text;
    return n;
  }
  static QLineEdit* edit(QtFormView* view, const char* name) {
    return qobject_cast<QLineEdit*>(view->widget(name));
  }
  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<ScriptedOperator> ops_;
  std::unique_ptr<OperatorScope> scope_;
};

// Letters in a number field: a message, the focus stays, the value and the
// record on screen stay; the mended text is then taken.
TEST_F(QtInput, NumberFieldRefusesLettersAndKeepsTheFocus) {
  struct Case {
    const char* field;
    const char* letters;
    const char* mended;
    const char* var;
    Decimal kept;
    Decimal taken;
  };
  const Case cases[] = {
      {"CT395A65", "AB", "2", "A65Cod_mon", Decimal(1), Decimal(2)},       // the key: no other currency loaded
      {"CT395A2334", "x", "0.5", "A2334Redon", Decimal(1), *Decimal::parse("0.5")},  // stored as 0 before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    CT395 screen(0);
    QtMainWindow window;
    QtFormView* view = show(window, screen);
    ASSERT_NE(view, nullptr);
    QLineEdit* field = edit(view, c.field);
    if (QApplication::focusWidget() != field) QTest::mouseClick(field, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), field);
    size_t before = boxes_saying(k_not_a_number);

    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, c.letters);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_EQ(boxes_saying(k_not_a_number), before + 1);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text(), c.letters);
    EXPECT_EQ(screen.number(c.var), c.kept);
    EXPECT_EQ(edit(view, "CT395A496")->text(), "PESO URUGUAYO");
    EXPECT_EQ(screen.qv_mode, "UPD");

    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, c.mended);
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), field);
    EXPECT_EQ(screen.number(c.var), c.taken);
    EXPECT_EQ(boxes_saying(k_not_a_number), before + 1);
  }
}

// Arriving by Tab selects the field's text: 0.05 typed over 1.000 is stored
// as 0.05. A name longer than its column stops at the width as it is typed.
TEST_F(QtInput, TabSelectsTheTextAndTextStopsAtTheColumnWidth) {
  {
    CT395 screen(0);
    QtMainWindow window;
    QtFormView* view = show(window, screen);
    ASSERT_NE(view, nullptr);
    QLineEdit* key = edit(view, "CT395A65");
    ASSERT_EQ(QApplication::focusWidget(), key);
    QTest::keyClick(key, Qt::Key_Tab);
    QLineEdit* name = edit(view, "CT395A496");
    ASSERT_EQ(QApplication::focusWidget(), name);
    EXPECT_EQ(name->selectedText(), "PESO URUGUAYO");
    QTest::keyClicks(name, "peso uruguayo nuevo");  // 19 characters for 15
    EXPECT_EQ(name->text(), "PESO URUGUAYO N");
    for (const char* f : {"CT395A496", "CT395A70", "CT395A2333"}) QTest::keyClick(edit(view, f), Qt::Key_Tab);
    QLineEdit* rounding = edit(view, "CT395A2334");
    ASSERT_EQ(QApplication::focusWidget(), rounding);
    EXPECT_EQ(rounding->selectedText(), "1.000");
    QTest::keyClicks(rounding, "0.05");
    EXPECT_EQ(rounding->text(), "0.05");
    // On to the write: Diferencia, the quotation list, the list's rounding.
    for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), key);
    QTest::keyClick(key, Qt::Key_Escape);
    EXPECT_TRUE(screen.released);
  }
  Statement read(k_read, "TEST");
  ASSERT_EQ(read.set(1, 1L).fetch_first(), 0);
  EXPECT_EQ(read.d(1), *Decimal::parse("0.05"));
  EXPECT_EQ(qv_rtrim(read.s(2)), "PESO URUGUAYO N");
}

// The list's name filter: clicked into anywhere, the caret stands after
// what was typed (no hidden blanks of its width); typed in small letters it
// shows and filters in capitals, stops at its width, and is selected when Tab
// arrives in it; the code filter refuses letters.
TEST_F(QtInput, ListFilterHoldsOnlyWhatWasTyped) {
  CW1386 list(0);
  QtMainWindow window;
  QtFormView* view = show(window, list);
  ASSERT_NE(view, nullptr);
  QLineEdit* name = edit(view, "ccw1386v17");
  EXPECT_EQ(name->text(), "");
  QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(name->width() - 4, name->height() / 2));
  ASSERT_EQ(QApplication::focusWidget(), name);
  EXPECT_EQ(name->cursorPosition(), 0);
  QTest::keyClicks(name, "peso");
  EXPECT_EQ(name->text(), "PESO");
  QTest::keyClick(name, Qt::Key_Tab);  // into the grid, which reloads
  ASSERT_EQ(list.grid->live_rows(), 2);
  EXPECT_EQ(qv_rtrim(std::get<std::string>(list.grid->table->get(list.grid->table->field_index("sA496Nom_m")))),
            "PESO URUGUAYO");

  QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(name->width() - 4, name->height() / 2));
  ASSERT_EQ(QApplication::focusWidget(), name);
  EXPECT_EQ(name->cursorPosition(), 4);
  QTest::keyClicks(name, " uruguayo nuevo");
  EXPECT_EQ(name->text(), "PESO URUGUAYO N");

  QLineEdit* code = edit(view, "ccw1386v16");
  QTest::mouseClick(code, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), code);
  QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(code, "x");
  QTest::keyClick(code, Qt::Key_Tab);
  EXPECT_EQ(boxes_saying(k_not_a_number), 1u);
  EXPECT_EQ(QApplication::focusWidget(), code);
  // Mended, Tab goes on to the name filter and selects what it holds.
  QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(code, "1");
  QTest::keyClick(code, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), name);
  EXPECT_EQ(name->selectedText(), "PESO URUGUAYO N");
  QTest::keyClick(name, Qt::Key_Escape);
  EXPECT_TRUE(list.released);
}

// "Agregar" opens the currency screen in the same window; Esc closes it
// and the list is shown again under its own title.
TEST_F(QtInput, ListTitleComesBackAfterAgregar) {
  CW1386 list(0);
  QtMainWindow window;
  install_qt_modal_runner(window, [](QtFormView& view, QVForm& form) {
    if (auto* screen = dynamic_cast<QVTransaction*>(&form)) attach_transaction(view, *screen);
  });
  QtFormView* view = show(window, list);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(window.windowTitle(), "Seleccionar Monedas");
  QString title_inside;
  QTimer::singleShot(150, [&] {
    title_inside = window.windowTitle();
    if (QWidget* w = QApplication::focusWidget()) QTest::keyClick(w, Qt::Key_Escape);
  });
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
  EXPECT_EQ(title_inside, "Moneda Parametrizada");
  EXPECT_EQ(window.windowTitle(), "Seleccionar Monedas");
  EXPECT_FALSE(list.released);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "ccw1386s14");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(list.released);
}

// A screen chosen in the main menu comes up with the keyboard on its key;
// Esc closes that screen only, its window goes with it, and the menu takes
// the keyboard back and opens the next choice.
TEST_F(QtInput, ScreenFromTheMainMenuHasTheKeyboardAndEscClosesItAlone) {
  QtMainWindow window;
  install_qt_modal_runner(window, [](QtFormView& view, QVForm& form) {
    if (auto* screen = dynamic_cast<QVTransaction*>(&form)) attach_transaction(view, *screen);
  });
  QVMainForm menu;
  menu.Load({{"_MAIN", "MN", "BREVANT", "Brevant"}, {"BREVANT", "", "tpmoned", "Monedas"}});
  QtMainMenu menu_view(menu);
  menu_view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu_view));
  menu_view.activateWindow();
  menu_view.tree()->setFocus();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // What had the focus, kept by its name: the screen's widgets are gone
    // once Esc has closed it.
    std::unique_ptr<QObject> focused;
    bool window_shown = false;
    // The screen runs modal inside the key press: looked at once its window
    // has been up for 150 ms (however long a loaded machine takes to open
    // it; 10 s at the most). The timer is the round's own, so nothing is
    // left to fire into a later round or test.
    QElapsedTimer waited, shown_for;
    waited.start();
    QTimer look;
    look.setInterval(25);
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (window.isVisible() && !shown_for.isValid()) shown_for.start();
      const bool settled = shown_for.isValid() && shown_for.elapsed() >= 150;
      if (!settled && waited.elapsed() < 10000) return;
      look.stop();
      window_shown = window.isVisible();
      if (QWidget* has_focus = QApplication::focusWidget()) {
        focused = std::make_unique<QObject>();
        focused->setObjectName(has_focus->objectName());
        QTest::keyClick(has_focus, Qt::Key_Escape);
      }
    });
    look.start();
    QTest::keyClick(menu_view.tree(), Qt::Key_Return);
    look.stop();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), "CT395A65");
    EXPECT_TRUE(window_shown);
    EXPECT_FALSE(window.isVisible());  // no empty window stays behind
    EXPECT_FALSE(menu.released);
    EXPECT_TRUE(menu_view.isVisible());
    EXPECT_TRUE(menu_view.tree()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == menu_view.tree(); }));
  }
  QTest::keyClick(menu_view.tree(), Qt::Key_Escape);
  EXPECT_TRUE(menu.released);
}

// The boxes' buttons in the system's language, as the operator shows them.
TEST(QtBoxes, ButtonsSpeakSpanish) {
  struct Case {
    Buttons buttons;
    Answer pressed;
    QStringList captions;
  };
  const Case cases[] = {
      {Buttons::YesNo, Answer::No, {"Sí", "No"}},
      {Buttons::OkCancel, Answer::Cancel, {"Aceptar", "Cancelar"}},
      {Buttons::RetryCancel, Answer::Retry, {"Reintentar", "Cancelar"}},
      {Buttons::Ok, Answer::Ok, {"Aceptar"}},
  };
  QtOperator op;
  for (const Case& c : cases) {
    QStringList shown;
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      for (QAbstractButton* b : box->buttons()) shown << b->text();
      box->button(qt_button(c.pressed))->click();
    });
    Answer a = op.message_box("¿Continuar?", "Brevant", Icon::Question, c.buttons, Answer::Ok);
    shown.sort();
    QStringList expected = c.captions;
    expected.sort();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(a, c.pressed);
  }
}

}  // namespace
}  // namespace brevant
