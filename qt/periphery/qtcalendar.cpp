// Calendar and calculator windows at the model's positions and sizes.
#include "qt/periphery/qtcalendar.h"

#include <functional>

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include "qt/periphery/qtopenwith.h"
#include "runtime/forms/model/qvcontrol.h"

namespace brevant {
namespace {
QString qs(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// Creates each widget once, at the model's pixel positions; later changes go through sync(), which
// alters only texts and colours. The dialog keeps a reference to the calendar, so the calendar
// must outlive it. Clicks, keys and mouse presses follow one path: hand the input to the model,
// then call after_model() to redraw and perhaps close.
QtCalendarDialog::QtCalendarDialog(qvCalendar& calendar, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint), cal_(calendar) {
  setModal(true);
  setWindowTitle(qs(cal_.Caption));
  setFixedSize(cal_.Width, cal_.Height);
  move(cal_.Left, cal_.Top);
  QFont header("Arial", 16);
  // The month and year texts let mouse events through, so a press on them reaches the dialog's
  // mousePressEvent() and the model can judge it by its position.
  auto text = [&](int left, int width) {
    auto* l = new QLabel(this);
    l->setGeometry(left, 0, width, cal_.qvtbheight);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(header);
    l->setAutoFillBackground(true);
    l->setStyleSheet("QLabel { color: rgb(192,0,0); background: rgb(192,192,192); }");
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
  };
  month_ = text(12, 111);
  year_ = text(147, 51);
  // The click handler keeps `name` as a bare pointer and runs long after this call, so callers
  // must pass string literals. `op` is the model method that the button triggers.
  auto step = [&](const char* name, const char* caption, int left, void (qvCalendar::*op)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setGeometry(left, 1, cal_.qvbwidth, 28);
    connect(b, &QPushButton::clicked, this, [this, name, op] {
      // The model's focus is set before the operation runs, so that the model already has the
      // clicked button as the focused one.
      cal_.focus = name;
      std::invoke(op, cal_);
      after_model();
    });
    steps_[name] = b;
  };
  step("qvdmonthdn", "-", 0, &qvCalendar::MonthDown);
  step("qvdmonthup", "+", 123, &qvCalendar::MonthUp);
  step("qvdyeardn", "-", 135, &qvCalendar::YearDown);
  step("qvdyearup", "+", 198, &qvCalendar::YearUp);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setGeometry(0, 29, cal_.Width, 2);
  QFont small;
  small.setItalic(true);
  small.setBold(true);
  for (int i = 0; i < 7; ++i) {
    const auto& m = cal_.labels[i];
    labels_[i] = new QLabel(qs(m.caption), this);
    // Plain text keeps Qt from reading a caption as markup.
    labels_[i]->setTextFormat(Qt::PlainText);
    labels_[i]->setObjectName(qs(m.name));
    labels_[i]->setGeometry(m.left, m.top, m.width, 20);
    labels_[i]->setAlignment(Qt::AlignCenter);
    labels_[i]->setFont(small);
  }
  QFont italic;
  italic.setItalic(true);
  // Days count from 1 to 42, six rows of seven, while both arrays count from 0: button 1 shows
  // cal_.days[0], and its click calls ClickDay(1). `n` is captured by value because the loop
  // variable is gone when the click comes.
  for (int n = 1; n <= 42; ++n) {
    const auto& m = cal_.days[n - 1];
    auto* b = new QPushButton(this);
    b->setObjectName(qs(m.name));
    b->setGeometry(m.left, m.top, m.width, m.height);
    b->setFont(italic);
    connect(b, &QPushButton::clicked, this, [this, n] {
      cal_.focus = cal_.days[n - 1].name;
      cal_.ClickDay(n);
      after_model();
    });
    days_[n - 1] = b;
  }
  // Has to follow the loops above, since sync() writes to both header texts and all 42 day
  // buttons.
  sync();
  // When the model's focus names no button here, button() gives null and Qt picks the first focus
  // itself.
  if (QPushButton* f = button(cal_.focus)) f->setFocus();
}

// Looks among the four step buttons first, then goes through the days by object name; an unknown
// or empty name normally ends in null, so callers must test the result.
QPushButton* QtCalendarDialog::button(const std::string& name) const {
  auto it = steps_.find(name);
  if (it != steps_.end()) return it->second;
  for (auto* b : days_)
    if (b->objectName().toStdString() == name) return b;
  return nullptr;
}

// Copies one way, from model to widgets. The colour is set in both cases, because a button that
// was red for one month may have to be black for the next.
void QtCalendarDialog::sync() {
  month_->setText(qs(cal_.qvseldatec));
  year_->setText(qs(cal_.qvselyearc));
  for (int n = 1; n <= 42; ++n) {
    const auto& m = cal_.days[n - 1];
    days_[n - 1]->setText(qs(m.caption));
    days_[n - 1]->setStyleSheet(m.red ? "QPushButton { color: red; }" : "QPushButton { color: black; }");
  }
  update();
}

// To be called after each input given to the model. The model alone decides to close, by setting
// `closed`; accept() then ends the exec() that the runner waits in.
void QtCalendarDialog::after_model() {
  sync();
  if (cal_.closed) accept();
}

// Gets the keys that the focused button did not use itself. KeyPress() takes only the key, so the
// name of the focused widget is stored in the model first, empty when nothing has the focus.
// Escape is not passed to QDialog, which would reject the dialog at once; here it closes only if
// the model sets `closed`.
void QtCalendarDialog::keyPressEvent(QKeyEvent* event) {
  QWidget* f = focusWidget();
  cal_.focus = f ? f->objectName().toStdString() : std::string();
  int key = 0;
  switch (event->key()) {
    case Qt::Key_Escape: key = qvkey::k_esc; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: key = qvkey::k_enter; break;
    case Qt::Key_Space: key = ' '; break;
    default: QDialog::keyPressEvent(event); return;
  }
  cal_.KeyPress(key);
  after_model();
}

// A push button ignores presses other than the left one, so a right press on a day also arrives
// here, with its position already in dialog coordinates, the same ones the widgets were placed by.
// Other mouse buttons are reported as 0.
void QtCalendarDialog::mousePressEvent(QMouseEvent* event) {
  int button = event->button() == Qt::RightButton  ? qvCalendar::k_right_button
               : event->button() == Qt::LeftButton ? qvCalendar::k_left_button
                                                   : 0;
  QPoint p = event->position().toPoint();
  cal_.MouseDown(button, p.x(), p.y());
  after_model();
}

// Closing by the window frame bypasses after_model(), so the model is told here, before QDialog
// ends the modal run.
void QtCalendarDialog::closeEvent(QCloseEvent* event) {
  cal_.QueryUnload();
  QDialog::closeEvent(event);
}

// Neither the display nor the keys take the focus, so typed characters arrive at the dialog's
// keyPressEvent() instead of working whichever button was clicked last.
QtCalculatorDialog::QtCalculatorDialog(QVCalculator& calculator, QWidget* parent)
    : QDialog(parent), calc_(calculator) {
  setModal(true);
  setWindowTitle(qs(calc_.Caption));
  auto* grid = new QGridLayout(this);
  display_ = new QLineEdit(this);
  display_->setReadOnly(true);
  display_->setAlignment(Qt::AlignRight);
  display_->setFocusPolicy(Qt::NoFocus);
  grid->addWidget(display_, 0, 0, 1, 4);
  const char* rows[5][4] = {{"7", "8", "9", "/"},
                            {"4", "5", "6", "*"},
                            {"1", "2", "3", "-"},
                            {"0", ".", "+/-", "+"},
                            {"C", "Esc", "=", "OK"}};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 4; ++c) {
      // The caption serves three ends: the button's text, the command sent to the model and the
      // key of the lookup map. Changing one here changes what the model receives.
      std::string k = rows[r][c];
      auto* b = new QPushButton(qs(k), this);
      b->setFocusPolicy(Qt::NoFocus);
      connect(b, &QPushButton::clicked, this, [this, k] { press(k); });
      grid->addWidget(b, r + 1, c);
      keys_[k] = b;
    }
  display_->setText(qs(calc_.display()));
}

QPushButton* QtCalculatorDialog::key(const std::string& k) const {
  auto it = keys_.find(k);
  return it == keys_.end() ? nullptr : it->second;
}

// Mouse and keyboard both end here. The display is refreshed before the closing test, so it shows
// the final value even on the press that closes the window.
void QtCalculatorDialog::press(const std::string& k) {
  calc_.press(k);
  display_->setText(qs(calc_.display()));
  if (calc_.closed) accept();
}

// Enter stands for OK and not for "="; a running sum is worked out by typing "=" itself. Delete
// clears.
void QtCalculatorDialog::keyPressEvent(QKeyEvent* event) {
  QString t = event->text();
  switch (event->key()) {
    case Qt::Key_Escape: press("Esc"); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: press("OK"); return;
    case Qt::Key_Delete: press("C"); return;
    default: break;
  }
  // The length test matters because contains() is true for an empty string, which is the text of
  // keys such as Shift, and would also accept a run like "+-". "+/-" can be reached only by its
  // button.
  if (t.size() == 1 && QString("0123456789.+-*/=").contains(t)) {
    press(t.toStdString());
    return;
  }
  QDialog::keyPressEvent(event);
}

void QtCalculatorDialog::closeEvent(QCloseEvent* event) {
  // A model that is already closed gets no second Esc. The model is called directly, since press()
  // would call accept() in the middle of closing.
  if (!calc_.closed) calc_.press("Esc");
  QDialog::closeEvent(event);
}

// Each runner builds its dialog on the stack and blocks in exec(), so when it returns the window
// is gone and the outcome stands in the model that was passed in.
void install_qt_popups() {
  set_calendar_runner([](qvCalendar& cal) {
    QtCalendarDialog dialog(cal);
    dialog.exec();
  });
  set_calculator_runner([](QVCalculator& calc) {
    QtCalculatorDialog dialog(calc);
    dialog.exec();
  });
  set_open_with_dialog(run_qt_open_with);
}

}  // namespace brevant
