// Periods: week tables, intersections and the day counter.
#include "library/periods.h"

#include <gtest/gtest.h>

namespace brevant::xkernel {
namespace {

// Checks week tables, intersections and the day counter with tables of cases, nearly all of them
// in or around March 2024, where the leap day and a 1 March that falls on a Friday give short
// weeks at the month's edge. The expected days of the counter follow from the intersection rules,
// so a change in how empty dates compare shows up in both of their tables.
Date mar(int d) { return Date(2024, 3, d); }

// In the first case 28 February is a Wednesday, so its week would run to Sunday 3 March; the
// month's end splits it into 28-29 February and 1-3 March.
TEST(Periods, WeeksNeverCrossAMonth) {
  struct Case {
    Date from, to;
    int first_day;
    std::vector<std::pair<Date, Date>> rows;
  } cases[] = {
      {{2024, 2, 28}, mar(7), 2, {{{2024, 2, 28}, {2024, 2, 29}}, {mar(1), mar(3)}, {mar(4), mar(7)}}},
      // Sunday as first day: Friday 1 March to Saturday 2 March, then a week.
      {mar(1), mar(10), 1, {{mar(1), mar(2)}, {mar(3), mar(9)}, {mar(10), mar(10)}}},
      {mar(5), mar(5), 2, {{mar(5), mar(5)}}},
      {{2023, 12, 30}, {2024, 1, 2}, 2, {{{2023, 12, 30}, {2023, 12, 31}}, {{2024, 1, 1}, {2024, 1, 2}}}},
  };
  for (const Case& c : cases) {
    ArrayRef weeks;
    // Starts at a value that no call gives, so a count left unset fails the check.
    long count = -1;
    semanasPeriodo(c.from, c.to, c.first_day, weeks, count);
    ASSERT_EQ(count, static_cast<long>(c.rows.size()));
    for (long r = 1; r <= count; ++r) {
      EXPECT_EQ(xget(weeks, r, 1), Value(c.rows[r - 1].first)) << "row " << r;
      EXPECT_EQ(xget(weeks, r, 2), Value(c.rows[r - 1].second)) << "row " << r;
    }
  }
}

// A reversed period and a missing limit on either side must still give a table, with no rows in
// use.
TEST(Periods, NoWeeksWithoutAPeriod) {
  for (auto [from, to] : {std::pair{mar(8), mar(7)}, {Date(), mar(7)}, {mar(1), Date()}}) {
    ArrayRef weeks;
    long count = -1;
    semanasPeriodo(from, to, 2, weeks, count);
    EXPECT_EQ(count, 0);
    ASSERT_NE(weeks, nullptr);
    EXPECT_EQ(weeks->tope, 0);
    EXPECT_EQ(xget(weeks, 1, 1), Value(false));
  }
}

TEST(Periods, IntersectionTable) {
  Date none;
  struct Case {
    Date f1, t1, f2, t2, from, to;
  } cases[] = {
      {mar(1), mar(10), mar(5), mar(20), mar(5), mar(10)},
      {mar(1), mar(10), mar(11), mar(20), none, none},
      {mar(1), mar(10), {2024, 2, 15}, none, mar(1), mar(10)},
      {none, none, mar(3), mar(4), mar(3), mar(4)},
      {mar(1), mar(10), mar(10), mar(10), mar(10), mar(10)},
      {mar(1), none, mar(5), none, none, none},  // two open ends: no overlap
  };
  for (const Case& c : cases) {
    // Both results start as a real date, so the cases without overlap prove that the function
    // empties them.
    Date from = mar(31), to = mar(31);
    periodoEnPeriodo(c.f1, c.t1, c.f2, c.t2, from, to);
    EXPECT_EQ(from, c.from) << c.f1.day << "-" << c.t1.day << " " << c.f2.day << "-" << c.t2.day;
    EXPECT_EQ(to, c.to) << c.f1.day << "-" << c.t1.day << " " << c.f2.day << "-" << c.t2.day;
  }
}

// The case of 17 days adds 10, then 11 - 6 = 5, then 13 - 3 - 8 = 2: days 8 to 10 lie in both
// stored periods and are taken away twice.
TEST(Periods, CounterTable) {
  struct Case {
    Date from, to;
    bool sum;
    std::vector<std::pair<Date, Date>> periods;
    long days;
  } cases[] = {
      {mar(1), mar(31), false, {{{2024, 2, 25}, mar(5)}}, 5},
      {mar(1), mar(31), false, {{{2024, 2, 25}, mar(5)}, {{2024, 2, 25}, mar(5)}}, 5},
      {mar(1), mar(31), true, {{{2024, 2, 25}, mar(5)}, {{2024, 2, 25}, mar(5)}}, 10},
      {mar(1), mar(31), false, {{{2024, 4, 1}, {2024, 4, 9}}}, 0},
      // Each stored period's overlap is taken away on its own.
      {Date(), Date(), false, {{mar(1), mar(10)}, {mar(5), mar(15)}, {mar(8), mar(20)}}, 17},
      // A period without a start counts only inside a window with one.
      {Date(), Date(), false, {{Date(), mar(10)}}, 0},
      {mar(5), mar(31), false, {{Date(), mar(10)}}, 6},
  };
  for (const Case& c : cases) {
    auto counter = diasEnPeriodo(c.from, c.to, c.sum);
    for (auto [f, t] : c.periods) agregarPeriodo(*counter, f, t);
    EXPECT_EQ(diasPeriodo(*counter), c.days) << c.periods.size() << " periods, sum " << c.sum;
  }
}

TEST(Periods, CounterStoresOnlyPeriodsThatAddedDays) {
  auto counter = diasEnPeriodo(mar(1), mar(31), false);
  counter->addPeriodo(mar(1), mar(10));
  counter->addPeriodo(mar(2), mar(3));
  counter->addPeriodo(mar(20), mar(25));
  // The period of 2 to 3 March lies inside the first one and adds nothing, so 20 to 25 March takes
  // row 2 and the total is 10 + 6.
  EXPECT_EQ(counter->topep, 2);
  EXPECT_EQ(xget(counter->periodos, 2, 1), Value(mar(20)));
  EXPECT_EQ(counter->getDias(), 16);
}

}  // namespace
}  // namespace brevant::xkernel
