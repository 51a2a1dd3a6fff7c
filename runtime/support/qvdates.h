// The runtime's date and time helpers: the two-digit-year window, month ends,
// adding months and years, building dates from parts, day and month names and
// the text forms of dates and datetimes. The program always reads and writes
// dates day first (dd/mm/yy) on a 24-hour clock.
#pragma once

#include <optional>
#include <string>

#include "runtime/support/datetime.h"

namespace brevant {

// The two-digit-year window: a two-digit year at or above `rollover` belongs
// to `century`, one below it to the next century. Starts as 19 / 40.
void qv_yrlmt(int century, int rollover);
// The year a one- or two-digit year stands for under the window in force.
int qv_window_year(int two_digit_year);

// A date from its parts; any part 0 (or a month or day that does not exist)
// gives the empty date; a year below 100 is placed by the window.
Date qvymdtd5(int year, int month, int day);
// A datetime from its parts; year, month or day 0, a month above 12, a day
// that does not exist or a time part out of range gives the empty datetime.
DateTime qvymdttt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// The last day of the month; empty stays empty. A datetime gives that day at
// 00:00:00.
Date qvfeom(const Date& date);
Date qvfeomvf(const Date& date);
DateTime qvfeomvf(const DateTime& datetime);

// Months or years added (negative: back in time). A day that does not exist
// in the new month is taken down to the month's last day; empty stays empty;
// a result outside the years 100 to 9999 is the empty value. Datetimes keep
// their time of day.
Date qvfaddmt(const Date& date, int months);
Date qvfaddyr(const Date& date, int years);
Date qvfaddmw(const Date& date, int months);
DateTime qvfaddmw(const DateTime& datetime, int months);
Date qvfaddyw(const Date& date, int years);
DateTime qvfaddyw(const DateTime& datetime, int years);

// Day and month names, 9 characters blank-filled; "spa", "por" and "ita"
// (by the language's first letters, case ignored) choose the language,
// anything else gives English. The empty date gives 9 blanks. The day name's
// language is trimmed first, the month name's is not.
std::string qvfcdow(const Date& date, const std::string& language);
std::string qvfcmnth(const Date& date, const std::string& language);

// Reads a date. The format's first letter gives the order ("D" day-month-year,
// "M" month-day-year, "Y" year-month-day, else day first); one- and two-digit
// years are placed by the window. A blank text, "  /  /  " or a text that is
// no existing date gives the empty date. The type is not used.
Date qvctod(const std::string& format, const std::string& text, const std::string& type = "");

// Reads "day/month/year hours:minutes:seconds" (the time is optional); a text
// without "/" is a time of day alone (on the minimum date). A blank or
// unreadable text gives the empty datetime.
DateTime qvdtctot(const std::string& text);

// A date as text. Types: 0 and 6 yyyy/mm/dd, 1 mm/dd/yy, 2 dd/mm/yy,
// 3 mm/dd/yyyy, 4 dd/mm/yyyy, 5 yy/mm/dd, each part zero-filled (the empty
// date gives zeros). Without a type, or with another number, dd/mm/yy with
// "/" whatever the separator ("  /  /  " for the empty date). The separator
// defaults to "/".
std::string qvdtoc(const Date& date, std::optional<int> type = std::nullopt,
                   std::optional<std::string> separator = std::nullopt);

// A datetime as text: date part, a blank and time part.
// - date_length (default 10) and time_length (default 8); both 0 means 10
//   and 8. Time length 2 gives hh, 5 hh:mm, 8 hh:mm:ss, any other no time.
// - ampm: 1 the 12-hour form with "AM"/"PM" appended to the time; any other
//   number or none the 24-hour form.
// - date_format: none gives dd/mm/yy for length 8 and dd/mm/yyyy for 10 and
//   no date otherwise; with a format, length 0 gives no date, 8 a two-digit
//   year, anything else four digits, ordered by the format (0 and 1 y-m-d,
//   2 m-d-y, 3 d-m-y, other no date).
// - separator between the date's numbers, default "/".
// Without a date part the result is the time part alone. Empty gives "".
std::string qvdtttoc(const DateTime& datetime, std::optional<int> date_length = std::nullopt,
                     std::optional<int> time_length = std::nullopt,
                     std::optional<int> ampm = std::nullopt,
                     std::optional<int> date_format = std::nullopt,
                     std::optional<std::string> separator = std::nullopt);
std::string qvdtttoc(const Date& date, std::optional<int> date_length = std::nullopt,
                     std::optional<int> time_length = std::nullopt,
                     std::optional<int> ampm = std::nullopt,
                     std::optional<int> date_format = std::nullopt,
                     std::optional<std::string> separator = std::nullopt);

// The program's own text forms, used by the message routines: a date as
// dd/mm/yy, a datetime as dd/mm/yy hh:mm:ss (24 hours); the empty datetime
// gives "".
std::string date_text(const Date& date);
std::string datetime_text(const DateTime& datetime);

}  // namespace brevant
