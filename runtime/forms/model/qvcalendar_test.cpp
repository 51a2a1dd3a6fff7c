// The calendar's day grid, navigation, choosing and closing; the calculator;
// the dialog procedures; and the right click of date and number fields.
#include "runtime/forms/model/qvcalendar.h"

#include <gtest/gtest.h>

#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvform.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// Drives the pop-ups without a toolkit, on a clock fixed at 21 December 2026. The grid tests work
// on a qvCalendar directly, while the dialog and field tests install a runner that plays the
// user's part, so the procedure or right click that opens the pop-up comes back with its answer at
// once. The fixture puts everything it replaced or installed out of the way afterwards, because
// runners, clock and message language are shared by the whole process.
class Runners : public ::testing::Test {
 protected:
  Runners() {
    old_clock_ = set_clock(std::make_shared<ManualClock>(DateTime(Date(2026, 12, 21), 10)));
    // The month and weekday captions are compared as Spanish text further down, so the language is
    // set before a calendar is built.
    set_qv_msgl("spa");
  }
  // A runner may hold references to a test's locals, so none is left installed for the next test
  // to call.
  ~Runners() override {
    set_calendar_runner(nullptr);
    set_calculator_runner(nullptr);
    set_clock(old_clock_);
    set_qv_msgl("");
  }
  std::shared_ptr<Clock> old_clock_;
};

using CalendarGrid = Runners;

TEST_F(CalendarGrid, FirstAndLastDayShownForAMonth) {
  struct Case { Date open; Date first; Date last; };
  // Each last day is the first plus 41. From 25 February 2024, 4 days reach the 29th, 31 more the
  // end of March and 6 more 6 April.
  const Case cases[] = {
      {Date(2024, 3, 15), Date(2024, 2, 25), Date(2024, 4, 6)},    // February ends on a Thursday
      {Date(2025, 6, 1), Date(2025, 5, 25), Date(2025, 7, 5)},     // May 2025 ends on a Saturday: 7 days shown
      {Date(2024, 7, 31), Date(2024, 6, 30), Date(2024, 8, 10)},   // June 2024 ends on a Sunday: 1 day shown
      {Date(2026, 1, 10), Date(2025, 12, 28), Date(2026, 2, 7)},   // across the year
      {Date(2021, 2, 1), Date(2021, 1, 31), Date(2021, 3, 13)},    // January ends on Sunday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.open.year) + "-" + std::to_string(c.open.month));
    qvCalendar cal;
    cal.Init(0, 0, c.open);
    EXPECT_EQ(cal.days[0].qvdate, c.first);
    EXPECT_EQ(cal.days[41].qvdate, c.last);
    EXPECT_EQ(cal.days[0].qvdate.weekday(), 0);
    int red = 0;
    for (int n = 0; n < 42; ++n) {
      EXPECT_EQ(cal.days[n].qvdate, c.first.add_days(n));
      EXPECT_EQ(cal.days[n].caption, std::to_string(cal.days[n].qvdate.day));
      if (cal.days[n].red) {
        ++red;
        EXPECT_EQ(cal.days[n].qvdate, c.open);
        EXPECT_EQ(cal.qvdatefocus, cal.days[n].name);
        EXPECT_EQ(cal.focus, cal.days[n].name);
      }
    }
    // The checks on the red button run only when there is one, so the count keeps them from
    // passing unnoticed with none.
    EXPECT_EQ(red, 1);
    // The whole month is in view.
    EXPECT_LE(cal.days[0].qvdate, Date(c.open.year, c.open.month, 1));
    // At most 7 days of the month before come first, and 7 + 31 = 38 fits in the 42 buttons.
    EXPECT_GE(cal.days[41].qvdate, Date(c.open.year, c.open.month, days_in_month(c.open.year, c.open.month)));
  }
}

TEST_F(CalendarGrid, LayoutHeaderAndWeekdayNames) {
  qvCalendar cal;
  cal.Init(100, 200, Date(2024, 3, 15));
  EXPECT_EQ(cal.Top, 100);
  EXPECT_EQ(cal.Left, 200);
  EXPECT_EQ(cal.Width, 210);
  EXPECT_EQ(cal.Height, 171);
  // Index 8 is the second column of the second row: left is 1 x 30 and top is 51 + 20. Six rows of
  // 20 from 51 end at the height of 171 checked above.
  EXPECT_EQ(cal.days[8].left, 30);
  EXPECT_EQ(cal.days[8].top, 71);
  EXPECT_EQ(cal.qvseldatec, "Marzo");
  EXPECT_EQ(cal.qvselyearc, "2024");
  EXPECT_EQ(cal.labels[0].caption, "Dom");
  EXPECT_EQ(cal.labels[3].caption, "Mié");  // three letters, not three bytes
  EXPECT_EQ(cal.labels[6].caption, "Sab");
}

TEST_F(CalendarGrid, NavigationByButtonsAndHeaderClicks) {
  qvCalendar cal;
  cal.Init(0, 0, Date(2024, 2, 29));
  std::string focus = cal.focus;
  cal.YearUp();
  // 29 February does not exist in 2025, so the day falls back to the 28th, and it stays the 28th
  // when the year steps back.
  EXPECT_EQ(cal.qvseldate, Date(2025, 2, 28));
  EXPECT_EQ(cal.qvselyearc, "2025");
  // Red belongs to the full date the calendar opened on, so 29 February 2024 shows red again only
  // once its own year is back in view.
  for (const auto& b : cal.days) EXPECT_FALSE(b.red);
  cal.YearDown();
  int red = 0;
  for (const auto& b : cal.days) red += b.red;
  EXPECT_EQ(red, 1);
  EXPECT_EQ(cal.focus, focus);  // the focus does not move

  struct Click { int button, x, y; Date expect; };
  // The clicks build on each other, starting from 28 February 2024. The band splits at x = 210 -
  // 75 = 135, so 10 steps by month and 140 and 200 by year.
  const Click clicks[] = {
      {qvCalendar::k_right_button, 10, 5, Date(2024, 3, 28)},   // month forward
      {qvCalendar::k_left_button, 10, 5, Date(2024, 2, 28)},    // month back
      {qvCalendar::k_right_button, 140, 5, Date(2025, 2, 28)},  // year forward
      {qvCalendar::k_left_button, 200, 5, Date(2024, 2, 28)},   // year back
      {qvCalendar::k_right_button, 10, 40, Date(2024, 2, 28)},  // below the header: nothing
  };
  for (const Click& c : clicks) {
    cal.MouseDown(c.button, c.x, c.y);
    EXPECT_EQ(cal.qvseldate, c.expect) << c.x << "," << c.y;
  }
}

TEST_F(CalendarGrid, ChoosingEscAndCloseBox) {
  Date selected;
  int error = -1;
  {
    qvCalendar cal;
    cal.qvselecteddate = &selected;
    cal.qvcalendarerror = &error;
    cal.Init(0, 0, Date(2024, 3, 15));
    // Opening already stores 1. A choice leaves the status alone and Esc lowers it to 0, which is
    // why the day chosen after Esc below still reports 0.
    EXPECT_EQ(error, 1);
    // The grid starts on 25 February, so button 10 is 9 days later, 5 March.
    cal.focus = "QVB10";
    cal.KeyPress(qvkey::k_enter);
    EXPECT_TRUE(cal.closed);
    EXPECT_EQ(selected, Date(2024, 3, 5));
    EXPECT_EQ(error, 1);
  }
  {
    // Esc on a "+" button: still open, status 0; a day chosen later is handed back.
    qvCalendar cal;
    cal.qvselecteddate = &selected;
    cal.qvcalendarerror = &error;
    cal.Init(0, 0, Date(2024, 3, 15));
    cal.focus = "qvdmonthup";
    cal.KeyPress(qvkey::k_esc);
    EXPECT_FALSE(cal.closed);
    EXPECT_EQ(error, 0);
    cal.ClickDay(1);
    EXPECT_EQ(selected, Date(2024, 2, 25));
    EXPECT_EQ(error, 0);
  }
  {
    // An empty date shows today's month and, closed with Esc, hands back the empty date.
    qvCalendar cal;
    cal.qvselecteddate = &selected;
    cal.qvcalendarerror = &error;
    cal.Init(0, 0, Date());
    EXPECT_EQ(cal.qvcurrdate, Date(2026, 12, 21));
    // Init left the focus on a day button, where Esc closes the calendar; on a stepping button it
    // only changes the status.
    cal.KeyPress(qvkey::k_esc);
    EXPECT_TRUE(cal.closed);
    // `selected` still held 25 February 2024 from the block above, so finding it empty proves that
    // it was written.
    EXPECT_TRUE(selected.empty());
    EXPECT_EQ(error, 0);
  }
}

using Dialogs = Runners;

TEST_F(Dialogs, CalendarProcedureGivesDateAndStatus) {
  // With the grid starting on 25 February, button 20 is 19 days later, 15 March, and button 42 is
  // 6 April.
  set_calendar_runner([](qvCalendar& cal) { cal.ClickDay(20); });
  Date d(2024, 3, 15);
  int status = -1;
  EXPECT_EQ(QVCALENDAR(d, 10, 10, status), 1);
  EXPECT_EQ(d, Date(2024, 3, 15));  // button 20 is the day already in the field
  set_calendar_runner([](qvCalendar& cal) { cal.ClickDay(42); });
  EXPECT_EQ(QVCALEND(d, 10, 10, status), 1);
  EXPECT_EQ(d, Date(2024, 4, 6));
  set_calendar_runner([](qvCalendar& cal) { cal.QueryUnload(); });
  EXPECT_EQ(QVCALENDAR(d, 10, 10, status), 0);
  EXPECT_EQ(d, Date(2024, 4, 6));
}

TEST_F(Dialogs, CalculatorArithmeticAndConfirmation) {
  struct Case { std::vector<std::string> keys; const char* shown; bool valid; };
  const Case cases[] = {
      {{"1", "2", "+", "3", "0", "=", "OK"}, "42", true},
      {{"1", "0", "/", "4", "OK"}, "2.5", true},
      {{"2", "*", "3", "-", "1", "=", "OK"}, "5", true},
      {{"0", ".", "1", "+", "0", ".", "2", "OK"}, "0.3", true},
      {{"5", "+/-", "*", "2", "OK"}, "-10", true},
      {{"9", "Esc"}, "9", false},
  };
  for (const Case& c : cases) {
    QVCalculator calc;
    // The starting 7 must not reach the results: the first digit typed begins a new entry in its
    // place.
    calc.Init(Decimal(7));
    // OK works out a pending operation by itself, so 10 / 4 gives 2.5 without "=". Esc leaves the
    // 9 on display but not valid.
    for (const auto& k : c.keys) calc.press(k);
    EXPECT_EQ(calc.display(), c.shown);
    EXPECT_EQ(calc.valid, c.valid);
  }
  set_calculator_runner([](QVCalculator& calc) { calc.press("OK"); });
  Decimal v(7);
  int status = -1;
  EXPECT_EQ(QVCALC(v, status), 1);  // the same value: untouched, status 1
  EXPECT_EQ(v, Decimal(7));
  set_calculator_runner([](QVCalculator& calc) { calc.press("Esc"); });
  EXPECT_EQ(QVCALCULATE(v, status), 0);
}

class Fields : public Runners {
 protected:
  Fields() : form("tfechas") {
    date = &form.Add<CQVTextBox>("A1Fecha", QVValue(Date(2024, 3, 15)));
    date->Top = 40;
    date->Left = 60;
    number = &form.Add<CQVTextBox>("A2Importe", QVValue(Decimal(100)));
    text = &form.Add<CQVTextBox>("A3Nombre", QVValue(std::string("x")));
    form.Top = 5;
    form.Left = 7;
  }
  QVForm form;
  CQVTextBox* date;
  CQVTextBox* number;
  CQVTextBox* text;
};

TEST_F(Fields, RightClickOpensCalendarOnDateFields) {
  int opened = 0;
  bool flag_during_change = false;
  set_calendar_runner([&](qvCalendar& cal) {
    ++opened;
    // The position is the form's plus the field's: 5 + 40 down and 7 + 60 across. The four numbers
    // differ, so a swap of top and left would show.
    EXPECT_EQ(cal.Top, 45);
    EXPECT_EQ(cal.Left, 67);
    cal.ClickDay(1);
  });
  // The flag is up only while the chosen date is being stored, so it is sampled at each change and
  // the hits are gathered.
  date->on_changed = [&] { flag_during_change = flag_during_change || date->qv_calendarvalue; };
  date->RightClick();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(std::get<Date>(date->Value), Date(2024, 2, 25));
  EXPECT_TRUE(flag_during_change);
  EXPECT_FALSE(date->qv_calendarvalue);

  struct Blocked { const char* why; std::function<void()> set, reset; };
  // Each condition is undone before the next is set, so one at a time has to keep the calendar
  // shut by itself.
  const Blocked blocked[] = {
      {"disabled", [&] { date->Enabled = false; }, [&] { date->Enabled = true; }},
      {"read-only", [&] { date->ReadOnly = true; }, [&] { date->ReadOnly = false; }},
      {"no access", [&] { date->qv_noacc_cond = true; }, [&] { date->qv_noacc_cond = false; }},
      {"not allowed", [&] { form.qv_allow_calendar = false; }, [&] { form.qv_allow_calendar = true; }},
  };
  for (const Blocked& b : blocked) {
    b.set();
    date->RightClick();
    EXPECT_EQ(opened, 1) << b.why;
    b.reset();
  }
  text->RightClick();
  EXPECT_EQ(opened, 1);
  // Closed without choosing: the field keeps its value.
  set_calendar_runner([](qvCalendar& cal) { cal.QueryUnload(); });
  date->RightClick();
  EXPECT_EQ(std::get<Date>(date->Value), Date(2024, 2, 25));
}

TEST_F(Fields, RightClickOpensCalculatorOnNumberFields) {
  set_calculator_runner([](QVCalculator& calc) {
    // The calculator starts from the field's 100, so adding 25 confirms 125.
    for (const char* k : {"+", "2", "5", "OK"}) calc.press(k);
  });
  number->RightClick();
  EXPECT_EQ(std::get<Decimal>(number->Value), Decimal(125));
  set_calculator_runner([](QVCalculator& calc) { calc.press("Esc"); });
  number->RightClick();
  EXPECT_EQ(std::get<Decimal>(number->Value), Decimal(125));
  form.qv_allow_calc = false;
  // This runner would confirm a cleared value; the field still holding 125 shows that the
  // calculator was not opened.
  set_calculator_runner([](QVCalculator& calc) { calc.press("C"); calc.press("OK"); });
  number->RightClick();
  EXPECT_EQ(std::get<Decimal>(number->Value), Decimal(125));
}

}  // namespace
}  // namespace brevant
