// The calendar and calculator pop-ups that help fill date and number fields:
// the calendar shows one month as six weeks of day buttons, steps by month
// and by year and hands the chosen day back; the calculator hands back a
// confirmed result. Toolkit-neutral: a binding installs the runners that show
// them modally (qt/qtcalendar.h); headless, a test installs its own.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

class qvCalendar {
 public:
  struct DayButton {
    std::string name;  // "QVB1" .. "QVB42"
    Date qvdate;
    std::string caption;  // day of the month
    bool red = false;     // the date the calendar opened on
    int left = 0, top = 0, width = 30, height = 20;
  };
  struct Label {
    std::string name;  // "QVL1" .. "QVL7"
    std::string caption;
    int left = 0, top = 0, width = 30;
  };

  std::string Caption;
  int Top = 0, Left = 0, Width = 210, Height = 0;
  Date qvcurrdate, qvseldate, qvretdate;
  std::string qvseldatec, qvselyearc, qvdatefocus, qvidiom;
  int qvyearrightpos = 75;
  int qvbuttonstop = 31;
  int qvdaysperrow = 7;
  int qvbwidth = 12;
  int qvtbheight = 30;
  std::array<Label, 7> labels;
  std::array<DayButton, 42> days;
  // The control with the focus: a day button's name, or "qvdmonthdn",
  // "qvdmonthup", "qvdyeardn", "qvdyearup".
  std::string focus;
  bool closed = false;

  // The two values the opener shares with the calendar; each written only
  // when the opener provides it.
  Date* qvselecteddate = nullptr;
  int* qvcalendarerror = nullptr;

  void Init(int top, int left, const Date& value);
  void MonthDown() { step(-1, 0); }
  void MonthUp() { step(1, 0); }
  void YearDown() { step(0, -1); }
  void YearUp() { step(0, 1); }
  void RebuildCalendar();
  // A press on the window; in the header band (y below 31) the right button
  // steps forward and the left back, by month left of x = Width - 75 and by
  // year from there rightwards.
  void MouseDown(int button, int x, int y);
  // A day button clicked (1..42): chosen, and the calendar closes.
  void ClickDay(int n);
  // A key on the control with the focus: Esc, Enter, Space.
  void KeyPress(int key);
  // The window's close box: closed without choosing.
  void QueryUnload();
  void Unload();

  std::string DateToM(const Date& date) const;
  std::string DateToY(const Date& date) const;
  std::string DateToMY(const Date& date) const;
  // The Sunday on or before the last day of the month before `date`'s month.
  static Date first_shown(const Date& date);

  static constexpr int k_left_button = 1;
  static constexpr int k_right_button = 2;

 private:
  void step(int months, int years);
  void fill_days();
  void set_header();
  int clicked_day(const std::string& name) const;
};

// The calculator: digits, a decimal point and the four operations on exact
// decimals, "=" to work out, "C" to clear; "OK" confirms the value shown.
class QVCalculator {
 public:
  std::string Caption = "Calculadora";
  Decimal result;
  bool valid = false;
  bool closed = false;
  std::string display() const { return entry_.empty() ? result.to_string() : entry_; }

  void Init(const Decimal& value);
  // A key of the calculator: "0".."9", ".", "+", "-", "*", "/", "=", "C",
  // "+/-", "OK", "Esc".
  void press(const std::string& key);
  // Shows the calculator and returns when the user leaves it.
  void ShowCalc();

 private:
  void work_out();
  std::string entry_;
  Decimal acc_;
  char pending_ = 0;
};

// How the pop-ups are shown and waited for; each returns the previous one.
// Without a runner the calendar closes at once with its close box and the
// calculator without a result.
using QVCalendarRunner = std::function<void(qvCalendar&)>;
using QVCalculatorRunner = std::function<void(QVCalculator&)>;
QVCalendarRunner set_calendar_runner(QVCalendarRunner runner);
QVCalculatorRunner set_calculator_runner(QVCalculatorRunner runner);

// The dialog procedures: the status (1 a choice made, 0 closed with Esc or
// the close box; for the calculator 1 when the result was confirmed) is both
// stored in `qverror` and returned.
int QVCALENDAR(Date& date, int top, int left, int& qverror);
int QVCALEND(Date& date, int top, int left, int& qverror);
int QVCALC(Decimal& value, int& qverror);
int QVCALCULATE(Decimal& value, int& qverror);

}  // namespace brevant
