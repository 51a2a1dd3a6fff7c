/*
 * Checks the day-number conversions, the two "no date" values and the carry from seconds into the
 * date, mostly at the edges of months, years and leap rules.
 */
#include "runtime/support/datetime.h"

#include <gtest/gtest.h>

using brevant::Date;
using brevant::DateTime;

TEST(Date, DayNumbersRoundTrip) {
  // Covers both sides of day 0, a leap day in a year divisible by 400, and the first and last
  // valid years.
  for (Date d : {Date(1970, 1, 1), Date(2000, 2, 29), Date(1, 1, 1), Date(100, 1, 1),
                 Date(2024, 12, 31), Date(1899, 12, 31), Date(9999, 12, 31)}) {
    EXPECT_EQ(Date::from_days(d.days()), d);
  }
  EXPECT_EQ(Date(1970, 1, 1).days(), 0);
  EXPECT_EQ(Date(2024, 2, 28).add_days(1), Date(2024, 2, 29));
  EXPECT_EQ(Date(2023, 2, 28).add_days(1), Date(2023, 3, 1));
  EXPECT_EQ(Date(2024, 12, 31).add_days(1), Date(2025, 1, 1));
  EXPECT_EQ(Date(2026, 12, 21).weekday(), 1);  // a Monday
  // Day -4, the lowest one that weekday() handles without its negative branch.
  EXPECT_EQ(Date(1969, 12, 28).weekday(), 0);  // a Sunday, before day 0
}

TEST(Date, EmptyAndMinimum) {
  EXPECT_TRUE(Date().empty());
  EXPECT_TRUE(Date().is_min());
  EXPECT_TRUE(Date::min_date().is_min());
  EXPECT_FALSE(Date(100, 1, 2).is_min());
  EXPECT_FALSE(Date(2023, 2, 29).valid());
  EXPECT_TRUE(Date(2000, 2, 29).valid());
  EXPECT_FALSE(Date(1900, 2, 29).valid());
}

TEST(DateTime, SecondsAndClock) {
  DateTime t(Date(2024, 12, 31), 23, 59, 59);
  EXPECT_EQ(t.add_seconds(1), DateTime(Date(2025, 1, 1), 0, 0, 0));
  EXPECT_EQ(DateTime::from_epoch_seconds(t.epoch_seconds()), t);
  brevant::ManualClock c(t);
  // 1500 ms splits into one whole second, which crosses midnight into the new year, and 500 ms.
  c.sleep(1.5);
  EXPECT_EQ(c.now().date, Date(2025, 1, 1));
  EXPECT_EQ(c.now().millisecond, 500);
}
