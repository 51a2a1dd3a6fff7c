// The calendar's day grid and navigation, the calculator's arithmetic, the
// dialog procedures and the right click of date and number fields.
#include "runtime/forms/model/qvcalendar.h"

#include "runtime/forms/model/qvcontrol.h"
#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvform.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// The first n characters of a UTF-8 text (a weekday name may begin with an
// accented letter's two bytes).
std::string first_chars(const std::string& s, size_t n) {
  // i counts bytes and count characters; the inner loop skips UTF-8 continuation bytes, which have
  // the form 10xxxxxx. Three characters of "sábado" are thus four bytes, "sáb".
  size_t i = 0;
  for (size_t count = 0; i < s.size() && count < n; ++count) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  }
  return s.substr(0, i);
}

QVCalendarRunner& calendar_runner() {
  static QVCalendarRunner r;
  return r;
}
QVCalculatorRunner& calculator_runner() {
  static QVCalculatorRunner r;
  return r;
}

void run_calendar(qvCalendar& cal) {
  if (calendar_runner()) calendar_runner()(cal);
  // Whatever the runner did, the calendar ends closed and its result is written. Without a runner
  // it closes at once, as if dismissed.
  if (!cal.closed) cal.QueryUnload();
}

}  // namespace

// Hands back the runner it replaces, so that a caller can put it back later.
QVCalendarRunner set_calendar_runner(QVCalendarRunner runner) {
  QVCalendarRunner old = std::move(calendar_runner());
  calendar_runner() = std::move(runner);
  return old;
}

QVCalculatorRunner set_calculator_runner(QVCalculatorRunner runner) {
  QVCalculatorRunner old = std::move(calculator_runner());
  calculator_runner() = std::move(runner);
  return old;
}

// Steps back from the last day of the previous month, so the first row holds at least one day of
// that month. The Sunday-first captions need weekday() to count from 0 on Sunday: for January
// 2079, Saturday 31 December goes back 6 days to Sunday the 25th.
Date qvCalendar::first_shown(const Date& date) {
  Date last_before = Date(date.year, date.month, 1).add_days(-1);
  return last_before.add_days(-last_before.weekday());
}

std::string qvCalendar::DateToM(const Date& date) const { return qv_rtrim(qvfcmnth(date, qvidiom)); }
std::string qvCalendar::DateToY(const Date& date) const { return std::to_string(date.year); }
std::string qvCalendar::DateToMY(const Date& date) const {
  return qv_rtrim(qvfcdow(date, qvidiom)) + ", " + DateToM(date) + " " + std::to_string(date.day) + ", " +
         DateToY(date);
}

// The caller sets qvselecteddate and qvcalendarerror beforehand, as Init already writes through
// the latter.
void qvCalendar::Init(int top, int left, const Date& value) {
  qvidiom = qv_msgl();
  Date today = clock().now().date;
  Date shown = value.empty() ? today : value;
  qvretdate = value;  // the empty date stays empty unless a day is chosen
  Top = top;
  Left = left;
  qvcurrdate = shown;
  qvseldate = shown;
  // Despite the name, 1 stands for a chosen day: it is set in advance, left alone by ClickDay()
  // and turned to 0 by Esc or QueryUnload().
  if (qvcalendarerror) *qvcalendarerror = 1;
  closed = false;
  // Weekday captions from 1..7 January 2079, a Sunday to a Saturday.
  for (int i = 0; i < 7; ++i) {
    labels[i].name = "QVL" + std::to_string(i + 1);
    labels[i].caption = first_chars(qvfcdow(Date(2079, 1, i + 1), qvidiom), 3);
    labels[i].left = i * 30;
    labels[i].top = qvbuttonstop;
  }
  for (int n = 1; n <= 42; ++n) {
    DayButton& b = days[n - 1];
    b.name = "QVB" + std::to_string(n);
    b.width = Width / qvdaysperrow;
    // Seven buttons to a row over six rows: button 9 stands in the second column of the second
    // row, 40 below qvbuttonstop. Height ends up at the lower edge of the last row.
    b.left = ((n - 1) % 7) * b.width;
    b.top = qvbuttonstop + 20 + 20 * ((n - 1) / 7);
    Height = b.top + b.height;
  }
  fill_days();
  focus = qvdatefocus;
  set_header();
}

void qvCalendar::fill_days() {
  Date d = first_shown(qvseldate);
  qvdatefocus.clear();
  for (DayButton& b : days) {
    b.qvdate = d;
    b.caption = std::to_string(d.day);
    // Red marks the date the calendar opened on, which is today only when it was given an empty
    // date. Once the grid no longer shows that date, qvdatefocus stays empty.
    b.red = d == qvcurrdate;
    if (b.red) qvdatefocus = b.name;
    d = d.add_days(1);
  }
}

void qvCalendar::set_header() {
  qvseldatec = DateToM(qvseldate);
  qvselyearc = DateToY(qvseldate);
}

void qvCalendar::RebuildCalendar() {
  fill_days();  // the focus stays where it is
  set_header();
}

// Moves the shown date only. qvretdate is untouched, so paging to another month and then
// dismissing the calendar returns the date it was opened with.
void qvCalendar::step(int months, int years) {
  if (months) qvseldate = qvfaddmt(qvseldate, months);
  if (years) qvseldate = qvfaddyr(qvseldate, years);
  RebuildCalendar();
}

void qvCalendar::MouseDown(int button, int x, int y) {
  if (y >= qvbuttonstop) return;
  // In the header the right button goes forward and the left one back; the horizontal position
  // decides between month and year.
  int dir = button == k_right_button ? 1 : button == k_left_button ? -1 : 0;
  if (!dir) return;
  if (x < Width - qvyearrightpos) step(dir, 0);
  else step(0, dir);
}

void qvCalendar::ClickDay(int n) {
  if (n < 1 || n > 42 || closed) return;
  qvseldate = days[n - 1].qvdate;
  // Must be set before Unload(), which copies qvretdate to the caller.
  qvretdate = qvseldate;
  set_header();
  Unload();
}

int qvCalendar::clicked_day(const std::string& name) const {
  for (int n = 1; n <= 42; ++n)
    if (days[n - 1].name == name) return n;
  return 0;
}

void qvCalendar::KeyPress(int key) {
  // 0 when the focus is not on a day button; Enter and Space then choose nothing.
  int day = clicked_day(focus);
  if (key == qvkey::k_esc) {
    if (qvcalendarerror) *qvcalendarerror = 0;
    if (day) Unload();
    return;
  }
  if ((key == qvkey::k_enter || key == ' ') && day) ClickDay(day);
}

void qvCalendar::QueryUnload() {
  if (closed) return;
  if (qvcalendarerror) *qvcalendarerror = 0;
  Unload();
}

void qvCalendar::Unload() {
  if (closed) return;
  closed = true;
  // Also written when the calendar is dismissed, with the date given to Init. The closed flag
  // keeps a second call from writing again.
  if (qvselecteddate) *qvselecteddate = qvretdate;
}

void QVCalculator::Init(const Decimal& value) {
  result = value;
  valid = false;
  closed = false;
  entry_.clear();
  acc_ = Decimal();
  pending_ = 0;
}

void QVCalculator::work_out() {
  // With nothing typed, the result so far is the operand, so 5 + = gives 10.
  Decimal x = entry_.empty() ? result : Decimal::from_text(entry_);
  switch (pending_) {
    case '+': result = acc_ + x; break;
    case '-': result = acc_ - x; break;
    case '*': result = acc_ * x; break;
    case '/': result = acc_ / x; break;
    default: result = x;
  }
  entry_.clear();
  pending_ = 0;
}

void QVCalculator::press(const std::string& key) {
  if (closed) return;
  if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
    entry_ += key;
  } else if (key == ".") {
    // A second point in the same number is ignored, and a leading one becomes "0.".
    if (entry_.find('.') == std::string::npos) entry_ += entry_.empty() ? "0." : ".";
  } else if (key == "+" || key == "-" || key == "*" || key == "/") {
    // Work is done strictly from left to right: 2 + 3 * 4 = gives 20. An operator pressed straight
    // after another only replaces it, so 5 + - 3 = gives 2.
    if (!entry_.empty() || !pending_) work_out();
    acc_ = result;
    pending_ = key[0];
  } else if (key == "=") {
    work_out();
  } else if (key == "C") {
    entry_.clear();
    result = Decimal();
    pending_ = 0;
  } else if (key == "+/-") {
    if (entry_.empty()) result = -result;
    else entry_ = entry_[0] == '-' ? entry_.substr(1) : "-" + entry_;
  } else if (key == "OK") {
    // Finishes a pending operation first, so 2 + 3 OK returns 5 without "=".
    work_out();
    valid = true;
    closed = true;
  } else if (key == "Esc") {
    valid = false;
    closed = true;
  }
}

void QVCalculator::ShowCalc() {
  if (calculator_runner()) calculator_runner()(*this);
  // Closes even if no runner is set. valid is then still false from Init, which callers read as a
  // cancel.
  closed = true;
}

int QVCALENDAR(Date& date, int top, int left, int& qverror) {
  Date selected = date;
  int error = 0;
  qvCalendar cal;
  cal.qvselecteddate = &selected;
  cal.qvcalendarerror = &error;
  cal.Init(top, left, date);
  run_calendar(cal);
  // On a cancel this is the date passed in; qverror tells the cases apart, 1 for a chosen day and
  // 0 for none.
  date = selected;
  qverror = error;
  return qverror;
}

int QVCALEND(Date& date, int top, int left, int& qverror) { return QVCALENDAR(date, top, left, qverror); }

int QVCALC(Decimal& value, int& qverror) {
  QVCalculator calc;
  calc.Init(value);
  calc.ShowCalc();
  if (calc.valid) {
    if (calc.result != value) value = calc.result;
    // 1 reports that OK was pressed, even if the value stayed the same.
    qverror = 1;
  } else {
    qverror = 0;
  }
  return qverror;
}

int QVCALCULATE(Decimal& value, int& qverror) { return QVCALC(value, qverror); }

// A right click on an editable date field opens the calendar on its value; on
// an editable number field, the calculator.
void CQVTextBox::RightClick() {
  if (!Enabled || qv_noacc_cond || ReadOnly || !form) return;
  if (std::holds_alternative<Date>(Value) && form->qv_allow_calendar) {
    Date before = std::get<Date>(Value);
    Date selected = before;
    InteractiveChange();
    {
      qvCalendar cal;
      // This call passes no error pointer: a cancel shows only as selected still equal to before,
      // just like choosing the same day again.
      cal.qvselecteddate = &selected;
      cal.Init(form->Top + Top, form->Left + Left, before);
      run_calendar(cal);
    }
    if (selected != before) {
      // Stays set through changed() and the closing InteractiveChange(), so code run from them can
      // tell that the value came from the calendar. It is cleared only after both.
      qv_calendarvalue = true;
      Value = selected;
      changed();
    }
    InteractiveChange();
    qv_calendarvalue = false;
  } else if (std::holds_alternative<Decimal>(Value) && form->qv_allow_calc) {
    Decimal before = std::get<Decimal>(Value);
    InteractiveChange();
    {
      QVCalculator calc;
      calc.Init(before);
      calc.ShowCalc();
      if (calc.valid && calc.result != before) {
        Value = calc.result;
        changed();
      }
    }
    // Runs after a cancel too, so each opening of the calculator has one InteractiveChange()
    // before it and one after.
    InteractiveChange();
  }
}

}  // namespace brevant
