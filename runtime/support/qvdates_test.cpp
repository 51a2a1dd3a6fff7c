/*
 * Runs the date helpers over tables of inputs and expected values, from building and shifting
 * dates to reading and writing them as text. Two-digit years are expected under the starting
 * window of 19 and 40, so the results depend on no other window being left in force. One test
 * moves that window, with WindowGuard to restore it. Texts are compared exactly, trailing blanks
 * included, and the loops add the inputs to many of the failure messages to show which row broke.
 */
#include "runtime/support/qvdates.h"

#include <gtest/gtest.h>

using namespace brevant;

namespace {

// The window is program-wide; a test that moves it puts it back.
struct WindowGuard {
  // Runs on every way out of the test's scope. It sets the starting values, not those found on
  // entry, so these numbers must follow the defaults in qvdates.cpp.
  ~WindowGuard() { qv_yrlmt(19, 40); }
};

}  // namespace

// Years below 100 go through the window and others are taken as they are. The last row, year 100,
// is therefore the first literal year and also the lowest date accepted.
TEST(QvDates, BuildDateFromParts) {
  struct Case {
    int y, m, d;
    Date want;
  } cases[] = {
      {39, 12, 31, Date(2039, 12, 31)},  // just below the rollover: next century
      {40, 1, 1, Date(1940, 1, 1)},      // the rollover year itself
      {0, 1, 1, Date()},                 // year 0 is a missing part
      {99, 6, 15, Date(1999, 6, 15)},
      {2024, 0, 5, Date()},
      {2024, 5, 0, Date()},
      {2024, 2, 29, Date(2024, 2, 29)},
      {2023, 2, 29, Date()},  // no such day
      {2024, 4, 31, Date()},
      {2024, 13, 1, Date()},
      {100, 1, 1, Date::min_date()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvymdtd5(c.y, c.m, c.d), c.want) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(QvDates, BuildDateTimeFromParts) {
  // The year 24 is windowed here too: below 40, it becomes 2024.
  EXPECT_EQ(qvymdttt(24, 3, 5, 8, 7, 6), DateTime(Date(2024, 3, 5), 8, 7, 6));
  EXPECT_EQ(qvymdttt(2024, 3, 5), DateTime(Date(2024, 3, 5)));  // missing time is 00:00:00
  EXPECT_TRUE(qvymdttt(2024, 13, 5).empty());
  EXPECT_TRUE(qvymdttt(2024, 3, 32).empty());
  // The valid hour 10 must not survive the missing day: the whole value is empty.
  EXPECT_TRUE(qvymdttt(2024, 3, 0, 10).empty());
  EXPECT_TRUE(qvymdttt(2024, 3, 5, 24).empty());
}

TEST(QvDates, WindowCanBeMoved) {
  // Declared before the first move, so the window is restored however the test ends.
  WindowGuard guard;
  qv_yrlmt(20, 50);
  // 49 is below the rollover of 50 and goes to the next century: (20 + 1) * 100 + 49 = 2149. The
  // next line's 50 stays in century 20.
  EXPECT_EQ(qvymdtd5(49, 1, 1), Date(2149, 1, 1));
  EXPECT_EQ(qvymdtd5(50, 1, 1), Date(2050, 1, 1));
  qv_yrlmt(19, 40);
  // The same year 49 now lies above the rollover of 40, which shows that a change holds from the
  // very next call.
  EXPECT_EQ(qvymdtd5(49, 1, 1), Date(1949, 1, 1));
}

// 1900 and 2000 check the century rule: a year divisible by 100 is a leap year only if 400 divides
// it too.
TEST(QvDates, EndOfMonth) {
  struct Case {
    Date in, want;
  } cases[] = {
      {Date(2024, 2, 15), Date(2024, 2, 29)}, {Date(2023, 2, 1), Date(2023, 2, 28)},
      {Date(1900, 2, 10), Date(1900, 2, 28)}, {Date(2000, 2, 10), Date(2000, 2, 29)},
      {Date(2024, 12, 31), Date(2024, 12, 31)}, {Date(2024, 4, 1), Date(2024, 4, 30)},
      {Date(), Date()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvfeom(c.in), c.want);
    EXPECT_EQ(qvfeomvf(c.in), c.want);
  }
  // The time of day, 10:30, is dropped along with the old day.
  EXPECT_EQ(qvfeomvf(DateTime(Date(2024, 2, 15), 10, 30)), DateTime(Date(2024, 2, 29)));
  EXPECT_TRUE(qvfeomvf(DateTime()).empty());
}

// The rows cross year ends both ways and land on shorter months. For 31 March 2024 less 25 months:
// 24290 - 25 = 24265, year 2022, remainder 1, so February, and day 31 is cut to 28.
TEST(QvDates, AddMonthsAndYears) {
  struct Case {
    Date in;
    int months;
    Date want;
  } months[] = {
      {Date(2023, 3, 31), -1, Date(2023, 2, 28)},
      {Date(2023, 11, 30), 3, Date(2024, 2, 29)},
      {Date(2024, 1, 31), 1, Date(2024, 2, 29)},
      {Date(2024, 1, 15), -1, Date(2023, 12, 15)},
      {Date(2024, 1, 15), -13, Date(2022, 12, 15)},
      {Date(2024, 12, 15), 1, Date(2025, 1, 15)},
      {Date(2024, 5, 31), 12, Date(2025, 5, 31)},
      {Date(2024, 5, 31), 0, Date(2024, 5, 31)},
      {Date(2024, 3, 31), -25, Date(2022, 2, 28)},
      {Date(), 5, Date()},
      {Date(9999, 12, 1), 1, Date()},  // beyond the last year
  };
  for (const Case& c : months) {
    EXPECT_EQ(qvfaddmt(c.in, c.months), c.want) << qvdtoc(c.in, 4) << " + " << c.months;
    // Both names go through the same month arithmetic and must agree on every row.
    EXPECT_EQ(qvfaddmw(c.in, c.months), c.want);
  }
  // From 29 February, one year on has no such day and gives the 28th, while 4 years on and 100
  // back (1924) are leap years and keep it.
  struct YCase {
    Date in;
    int years;
    Date want;
  } years[] = {
      {Date(2024, 2, 29), 1, Date(2025, 2, 28)},
      {Date(2024, 2, 29), 4, Date(2028, 2, 29)},
      {Date(2024, 2, 29), -100, Date(1924, 2, 29)},
      {Date(2023, 6, 30), -1, Date(2022, 6, 30)},
      {Date(), 1, Date()},
  };
  for (const YCase& c : years) {
    EXPECT_EQ(qvfaddyr(c.in, c.years), c.want);
    EXPECT_EQ(qvfaddyw(c.in, c.years), c.want);
  }
  // The day is cut from 31 to 29 but the time of day passes through untouched.
  EXPECT_EQ(qvfaddmw(DateTime(Date(2024, 1, 31), 14, 5, 9), 1),
            DateTime(Date(2024, 2, 29), 14, 5, 9));
  EXPECT_EQ(qvfaddyw(DateTime(Date(2024, 2, 29), 23, 59, 59), 1),
            DateTime(Date(2025, 2, 28), 23, 59, 59));
  EXPECT_TRUE(qvfaddmw(DateTime(), 1).empty());
}

// Expected names are 9 characters, not 9 bytes: "Miércoles" carries no blank although it is 10
// bytes long. "SPA " and "spanish" both match on their first three letters, and the empty language
// falls to English.
TEST(QvDates, DayAndMonthNames) {
  struct Case {
    Date date;
    const char* language;
    const char* day;
    const char* month;
  } cases[] = {
      // 7 January 2079 is a Saturday, 1 January 2079 a Sunday.
      {Date(2079, 1, 1), "spa", "Domingo  ", "Enero    "},
      {Date(2079, 1, 7), "SPA ", "Sabado   ", "Enero    "},
      {Date(2024, 3, 6), "spa", "Miércoles", "Marzo    "},
      {Date(2024, 9, 3), "por", "Terca    ", "Setembro "},
      {Date(2024, 3, 4), "ITA", "Lunedí   ", "Marzo    "},
      {Date(2024, 8, 9), "eng", "Friday   ", "August   "},
      {Date(2024, 9, 5), "", "Thursday ", "September"},
      {Date(2024, 9, 5), "spanish", "Jueves   ", "Setiembre"},
      // The day name's language is trimmed, the month name's is not.
      {Date(2024, 1, 1), " spa", "Lunes    ", "January  "},
      {Date(), "spa", "         ", "         "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvfcdow(c.date, c.language), c.day) << c.language;
    EXPECT_EQ(qvfcmnth(c.date, c.language), c.month) << c.language;
  }
}

// The empty results come by different routes: "hoy" has letters, "05/03" only two numbers,
// "00/03/2024" a zero day, and 31 April does not exist. "DMY4" reads like "DMY", as only the first
// letter counts.
TEST(QvDates, ReadDates) {
  struct Case {
    const char* format;
    const char* text;
    Date want;
  } cases[] = {
      {"DMY", "01/01/90", Date(1990, 1, 1)},
      {"DMY", "31/12/39", Date(2039, 12, 31)},
      {"DMY", "1/1/40", Date(1940, 1, 1)},
      {"DMY", "05/03/2024", Date(2024, 3, 5)},
      {"DMY4", "05/03/24", Date(2024, 3, 5)},
      {"MDY", "03/05/2024", Date(2024, 3, 5)},
      {"YMD", "2024/03/05", Date(2024, 3, 5)},
      {"YMD", "24-03-05", Date(2024, 3, 5)},
      {"DMY", "05/03/2024 10:11:12", Date(2024, 3, 5)},
      {"DMY", "29/02/2023", Date()},
      {"DMY", "31/04/2024", Date()},
      {"DMY", "  /  /  ", Date()},
      {"DMY", "", Date()},
      {"DMY", "   ", Date()},
      {"DMY", "hoy", Date()},
      {"DMY", "05/03", Date()},
      {"DMY", "00/03/2024", Date()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvctod(c.format, c.text), c.want) << c.format << " '" << c.text << "'";
  }
}

// A time alone lands on the minimum date. "25:00:00" parses but fails the range test, "31/02/2024
// 10:00:00" is empty despite its good time, and "a las diez" stops at its first letter.
TEST(QvDates, ReadDateTimes) {
  struct Case {
    const char* text;
    DateTime want;
  } cases[] = {
      {"13:45:00", DateTime(Date::min_date(), 13, 45, 0)},
      {"13:45", DateTime(Date::min_date(), 13, 45, 0)},
      {"05/03/2024 08:07:06", DateTime(Date(2024, 3, 5), 8, 7, 6)},
      {"5/3/24 8:07:06", DateTime(Date(2024, 3, 5), 8, 7, 6)},
      {"05/03/2024", DateTime(Date(2024, 3, 5))},
      {"  05/03/2024 23:59:59  ", DateTime(Date(2024, 3, 5), 23, 59, 59)},
      {"", DateTime()},
      {"   ", DateTime()},
      {"25:00:00", DateTime()},
      {"05/03/2024 12:60:00", DateTime()},
      {"31/02/2024 10:00:00", DateTime()},
      {"a las diez", DateTime()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qvdtctot(c.text), c.want) << "'" << c.text << "'";
  }
}

// Type 9 is unknown and falls back to the default form. An empty separator runs the numbers
// together, and the year 2000 must print as "00", not "0".
TEST(QvDates, DateTexts) {
  Date d(2024, 3, 5);
  struct Case {
    Date date;
    std::optional<int> type;
    std::optional<std::string> sep;
    const char* want;
  } cases[] = {
      {d, 2, "-", "05-03-24"},
      {d, std::nullopt, std::nullopt, "05/03/24"},
      {d, std::nullopt, "-", "05/03/24"},  // the default form keeps "/"
      {d, 0, std::nullopt, "2024/03/05"},
      {d, 1, std::nullopt, "03/05/24"},
      {d, 3, ".", "03.05.2024"},
      {d, 4, std::nullopt, "05/03/2024"},
      {d, 5, std::nullopt, "24/03/05"},
      {d, 6, "", "20240305"},
      {d, 9, std::nullopt, "05/03/24"},
      {Date(2000, 12, 31), 2, std::nullopt, "31/12/00"},
      {Date(), 0, std::nullopt, "0000/00/00"},
      {Date(), std::nullopt, std::nullopt, "  /  /  "},
  };
  for (const Case& c : cases) {
    // The -1 stands for a missing type in the failure message only.
    EXPECT_EQ(qvdtoc(c.date, c.type, c.sep), c.want) << (c.type ? *c.type : -1);
  }
}

// Noon and half past midnight both show hour 12 and differ only in the suffix. Length 9 gives no
// date without a format, while length 6 gives one with format 3; format 7 is unknown and leaves
// the time alone.
TEST(QvDates, DateTimeTexts) {
  DateTime t(Date(2024, 3, 5), 8, 7, 6);
  DateTime noon(Date(2024, 3, 5), 12, 30, 0);
  DateTime midnight(Date(2024, 3, 5), 0, 30, 0);
  DateTime evening(Date(2024, 3, 5), 13, 0, 0);
  using O = std::optional<int>;
  // An option not given, so the helper's own default applies.
  const O none;
  struct Case {
    DateTime value;
    O dl, tl, ampm, format;
    std::optional<std::string> sep;
    const char* want;
  } cases[] = {
      {t, 8, 5, none, none, std::nullopt, "05/03/24 08:07"},
      {t, 10, 0, none, none, std::nullopt, "05/03/2024 "},
      {t, 0, 8, none, none, std::nullopt, "08:07:06"},
      {t, none, none, none, none, std::nullopt, "05/03/2024 08:07:06"},
      {t, 0, 0, none, none, std::nullopt, "05/03/2024 08:07:06"},
      {t, 10, 2, none, none, "-", "05-03-2024 08"},
      {noon, 0, 8, 1, none, std::nullopt, "12:30:00PM"},
      {midnight, 0, 8, 1, none, std::nullopt, "12:30:00AM"},
      {evening, 0, 5, 1, none, std::nullopt, "01:00PM"},
      {evening, 0, 5, 0, none, std::nullopt, "13:00"},
      {t, 8, 8, none, 0, std::nullopt, "24/03/05 08:07:06"},
      {t, 10, 8, none, 1, "-", "2024-03-05 08:07:06"},
      {t, 10, 0, none, 2, std::nullopt, "03/05/2024 "},
      {t, 6, 5, none, 3, std::nullopt, "05/03/2024 08:07"},
      {t, 10, 5, none, 7, std::nullopt, "08:07"},
      {t, 0, 5, none, 3, std::nullopt, "08:07"},
      {t, 9, 5, none, none, std::nullopt, "08:07"},
      {DateTime(), 10, 8, none, none, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    // In the message, -1 marks a length that was not given.
    EXPECT_EQ(qvdtttoc(c.value, c.dl, c.tl, c.ampm, c.format, c.sep), c.want)
        << datetime_text(c.value) << " " << c.dl.value_or(-1) << "/" << c.tl.value_or(-1);
  }
  // The overload for a plain date writes its time as midnight.
  EXPECT_EQ(qvdtttoc(Date(2024, 3, 5), 10, 5), "05/03/2024 00:00");
}
