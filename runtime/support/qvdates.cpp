// Date and time helpers over brevant::Date and brevant::DateTime.
#include "runtime/support/qvdates.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <vector>

#include "runtime/support/text.h"

namespace brevant {
namespace {

// The two-digit-year window shared by the whole process: qv_yrlmt writes both numbers and
// qv_window_year reads both.
std::atomic<int> g_century{19};
std::atomic<int> g_rollover{40};

// Rows follow language_column, columns follow Date::weekday() with Sunday at 0. No name here or in
// k_months is longer than 9 characters, so padding always brings them to exactly 9.
const char* const k_days[4][7] = {
    {"Domingo", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sabado"},
    {"Domingo", "Segunda", "Terca", "Quarta", "Quinta", "Sexta", "Sabado"},
    {"Domenica", "Lunedí", "Martedí", "Mercoledí", "Giovedí", "Venerdí", "Sabato"},
    {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}};

// Rows as in k_days; the column is the month less one.
const char* const k_months[4][12] = {
    {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Setiembre",
     "Octubre", "Noviembre", "Diciembre"},
    {"Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro",
     "Outubro", "Novembro", "Dezembro"},
    {"Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio", "Agosto",
     "Settembre", "Ottobre", "Novembre", "Dicembre"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September",
     "October", "November", "December"}};

// The years date_in_range and add_months accept; a result outside them becomes the empty date.
constexpr int k_min_year = 100;
constexpr int k_max_year = 9999;

// 0 Spanish, 1 Portuguese, 2 Italian, 3 English.
int language_column(std::string language, bool trim) {
  // Only leading blanks need to go, since just the first three letters are compared. A text of
  // blanks alone becomes empty and so ends as English.
  if (trim) {
    size_t b = language.find_first_not_of(' ');
    language = b == std::string::npos ? "" : language.substr(b);
  }
  // std::tolower is undefined for negative values, which a plain char may hold for UTF-8 bytes,
  // hence the cast.
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (language.rfind("spa", 0) == 0) return 0;
  if (language.rfind("por", 0) == 0) return 1;
  if (language.rfind("ita", 0) == 0) return 2;
  return 3;
}

// Blank-fills to `width` characters; the names carry UTF-8 letters, so bytes
// that continue a character do not count.
std::string pad_chars(const std::string& s, size_t width) {
  // "Miércoles" is 10 bytes but 9 characters and gets no blank; "Lunedí" is 7 bytes and 6
  // characters and gets three. A longer text comes back uncut.
  size_t chars = 0;
  for (unsigned char c : s) chars += (c & 0xC0) != 0x80;
  return chars >= width ? s : s + std::string(width - chars, ' ');
}

// Two is the least width, not a limit: 2024 would print whole, so callers reduce a year with % 100
// first.
std::string two(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string four(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}

bool is_blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Splits "12/03/2024" (any non-digit separators) into its numbers and the
// count of digits of each.
bool read_numbers(const std::string& text, std::vector<int>& values, std::vector<int>& digits) {
  // On false the vectors may hold the numbers read before the failure, so the result must be
  // tested before they are used.
  values.clear();
  digits.clear();
  size_t i = 0;
  while (i < text.size()) {
    if (std::isdigit(static_cast<unsigned char>(text[i]))) {
      long v = 0;
      int n = 0;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        // Digits past the ninth are counted but not added, which keeps v from overflowing on a
        // long run; the length test below then refuses the text.
        if (n < 9) v = v * 10 + (text[i] - '0');
        ++n;
        ++i;
      }
      if (n > 4) return false;
      values.push_back(static_cast<int>(v));
      // The length is kept because the value loses it: "24" and "0024" both give 24, yet qvctod
      // windows only the first.
      digits.push_back(n);
    } else if (text[i] == '/' || text[i] == '-' || text[i] == '.' || text[i] == ' ') {
      // Separators are skipped one at a time, so leading, repeated or mixed ones produce no
      // number. Only these four characters count; any other refuses the text.
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

Date date_in_range(int y, int m, int d) {
  Date r(y, m, d);
  if (y < k_min_year || y > k_max_year || !r.valid()) return Date();
  return r;
}

Date add_months(const Date& date, long months) {
  if (date.empty()) return date;
  // Months are counted from year 0 with January as 0. For 15 January 2024 less 13 months: 24288 -
  // 13 = 24275, year 2022, remainder 11, so December 2022.
  long total = static_cast<long>(date.year) * 12 + (date.month - 1) + months;
  // Division truncates toward zero, so a negative total is rounded down by hand to keep the month
  // within 1 to 12: -1 gives year -1, month 12.
  long y = total >= 0 ? total / 12 : -((-total + 11) / 12);
  int m = static_cast<int>(total - y * 12) + 1;
  // Tested while y is still a long, before it is narrowed to int for days_in_month.
  if (y < k_min_year || y > k_max_year) return Date();
  int d = date.day;
  int last = days_in_month(static_cast<int>(y), m);
  // The cut day is not remembered: 31 January 2024 plus one month is 29 February, and one month
  // back from there is 29 January.
  if (d > last) d = last;
  return Date(static_cast<int>(y), m, d);
}

DateTime with_date(const DateTime& t, const Date& d) {
  // A result out of range drops the time of day as well, so no time is left standing on an empty
  // date.
  if (d.empty()) return DateTime();
  DateTime r = t;
  r.date = d;
  return r;
}

}  // namespace

void qv_yrlmt(int century, int rollover) {
  // Setting the window already in force writes nothing. A change applies to every later two-digit
  // year read in the process, not just to the caller's.
  if (century != g_century.load() || rollover != g_rollover.load()) {
    g_century = century;
    g_rollover = rollover;
  }
}

int qv_window_year(int two_digit_year) {
  int century = g_century.load();
  // With 19 and 40, 85 gives 1985 and 39 gives 2039. The argument is not checked here; callers
  // pass only years below 100.
  return (two_digit_year >= g_rollover.load() ? century : century + 1) * 100 + two_digit_year;
}

Date qvymdtd5(int year, int month, int day) {
  // Zero must be refused before the window sees it: under 19 and 40 a missing year would otherwise
  // become 2000.
  if (year <= 0 || month <= 0 || day <= 0) return Date();
  return date_in_range(year < 100 ? qv_window_year(year) : year, month, day);
}

DateTime qvymdttt(int year, int month, int day, int hour, int minute, int second) {
  if (month > 12 || day > 31) return DateTime();
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return DateTime();
  Date d = qvymdtd5(year, month, day);
  // Without this test a valid time would be attached to an empty date.
  if (d.empty()) return DateTime();
  return DateTime(d, hour, minute, second);
}

Date qvfeom(const Date& date) {
  if (date.empty()) return date;
  return Date(date.year, date.month, days_in_month(date.year, date.month));
}

Date qvfeomvf(const Date& date) { return qvfeom(date); }

DateTime qvfeomvf(const DateTime& datetime) {
  if (datetime.empty()) return DateTime();
  return DateTime(qvfeom(datetime.date));
}

Date qvfaddmt(const Date& date, int months) { return add_months(date, months); }
// Years are added as twelve months each, so the same day cut applies: 29 February 2024 plus one
// year is 28 February 2025, plus four is 29 February 2028.
Date qvfaddyr(const Date& date, int years) { return add_months(date, 12L * years); }
Date qvfaddmw(const Date& date, int months) { return add_months(date, months); }
Date qvfaddyw(const Date& date, int years) { return add_months(date, 12L * years); }

DateTime qvfaddmw(const DateTime& datetime, int months) {
  if (datetime.empty()) return datetime;
  return with_date(datetime, add_months(datetime.date, months));
}

DateTime qvfaddyw(const DateTime& datetime, int years) {
  if (datetime.empty()) return datetime;
  return with_date(datetime, add_months(datetime.date, 12L * years));
}

std::string qvfcdow(const Date& date, const std::string& language) {
  if (date.empty()) return std::string(9, ' ');
  return pad_chars(k_days[language_column(language, true)][date.weekday()], 9);
}

std::string qvfcmnth(const Date& date, const std::string& language) {
  // A Date can be built with a month that does not exist (date_in_range asks valid() only
  // afterwards), so the month is checked before it indexes the table.
  if (date.empty() || date.month < 1 || date.month > 12) return std::string(9, ' ');
  return pad_chars(k_months[language_column(language, false)][date.month - 1], 9);
}

Date qvctod(const std::string& format, const std::string& text, const std::string&) {
  if (is_blank(text)) return Date();
  // Only the date token counts: a time after it is not read.
  size_t b = text.find_first_not_of(' ');
  // The blank test above guarantees that b is a real position. For "  /  /  " the token is a lone
  // "/", which holds no numbers and so gives the empty date.
  size_t e = text.find(' ', b);
  std::string token = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
  std::vector<int> v, n;
  if (!read_numbers(token, v, n) || v.size() != 3) return Date();
  char order = format.empty() ? 'D' : static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
  // Positions of year, month and day among the three numbers, day first unless the format's letter
  // says otherwise.
  int yi = 2, mi = 1, di = 0;
  if (order == 'M') {
    mi = 0;
    di = 1;
  } else if (order == 'Y') {
    yi = 0;
    mi = 1;
    di = 2;
  }
  // The digits written decide, not the value: "00" is windowed to 2000, while "024" stays year 24
  // and is refused as below the first year.
  int year = n[yi] <= 2 ? qv_window_year(v[yi]) : v[yi];
  if (v[mi] == 0 || v[di] == 0) return Date();
  return date_in_range(year, v[mi], v[di]);
}

DateTime qvdtctot(const std::string& text) {
  if (is_blank(text)) return DateTime();
  std::string t = qv_trim(text);
  Date date = Date::min_date();
  std::string time_part = t;
  if (t.find('/') != std::string::npos) {
    // Only "/" marks a date here. "05-03-2024" is taken as a time and fails at its first "-".
    size_t sp = t.find(' ');
    date = qvctod("DMY", t.substr(0, sp));
    if (date.empty()) return DateTime();
    time_part = sp == std::string::npos ? "" : t.substr(sp + 1);
  }
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t i = time_part.find_first_not_of(' ');
  // A date with no time skips the loop and keeps 00:00:00.
  if (i == std::string::npos) i = time_part.size();
  while (i < time_part.size()) {
    if (count == 3) return DateTime();
    size_t start = i;
    int v = 0;
    while (i < time_part.size() && std::isdigit(static_cast<unsigned char>(time_part[i]))) {
      v = v * 10 + (time_part[i] - '0');
      // Reached on the third digit of a part, which is refused before v can grow further.
      if (i - start >= 2) return DateTime();
      ++i;
    }
    if (i == start) return DateTime();
    // Parts not given stay 0, so "13:45" is 13:45:00.
    parts[count++] = v;
    if (i < time_part.size()) {
      if (time_part[i] != ':') return DateTime();
      ++i;
    }
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return DateTime();
  // The minimum date with no time read counts as nothing read, whereas "00:00:00" has a count of 3
  // and gives midnight on that date.
  if (date.is_min() && count == 0) return DateTime();
  return DateTime(date, parts[0], parts[1], parts[2]);
}

std::string qvdtoc(const Date& date, std::optional<int> type, std::optional<std::string> separator) {
  std::string s = separator.value_or("/");
  int y = date.year, m = date.month, d = date.day;
  if (type) {
    switch (*type) {
      case 0:
      case 6: return four(y) + s + two(m) + s + two(d);
      case 1: return two(m) + s + two(d) + s + two(y % 100);
      case 2: return two(d) + s + two(m) + s + two(y % 100);
      case 3: return two(m) + s + two(d) + s + four(y);
      case 4: return two(d) + s + two(m) + s + four(y);
      case 5: return two(y % 100) + s + two(m) + s + two(d);
      default: break;
    }
  }
  return date_text(date);
}

std::string qvdtttoc(const DateTime& datetime, std::optional<int> date_length,
                     std::optional<int> time_length, std::optional<int> ampm,
                     std::optional<int> date_format, std::optional<std::string> separator) {
  if (datetime.empty()) return "";
  int dl = date_length.value_or(10);
  int tl = time_length.value_or(8);
  if (dl == 0 && tl == 0) {
    dl = 10;
    tl = 8;
  }
  bool twelve = ampm && *ampm == 1;
  int hour = datetime.hour;
  std::string suffix;
  if (twelve) {
    // The suffix is taken from the 24-hour value, so it must be set before the hour is reduced: 0
    // becomes 12 AM, 12 stays 12 PM, 13 becomes 1 PM.
    suffix = hour < 12 ? "AM" : "PM";
    hour %= 12;
    if (hour == 0) hour = 12;
  }
  std::string time;
  if (tl == 2) time = two(hour);
  else if (tl == 5) time = two(hour) + ":" + two(datetime.minute);
  else if (tl == 8) time = two(hour) + ":" + two(datetime.minute) + ":" + two(datetime.second);
  // Added only to a time that exists, so a time length of 0 never leaves a lone "PM".
  if (!time.empty()) time += suffix;

  std::string s = separator.value_or("/");
  const Date& d = datetime.date;
  std::string date;
  if (!date_format) {
    if (dl == 8) date = two(d.day) + s + two(d.month) + s + two(d.year % 100);
    else if (dl == 10) date = two(d.day) + s + two(d.month) + s + four(d.year);
  } else if (dl != 0) {
    // With a format, length 6 still gives a date with a four-digit year; without one, only 8 and
    // 10 give a date.
    std::string y = dl == 8 ? two(d.year % 100) : four(d.year);
    switch (*date_format) {
      case 0:
      case 1: date = y + s + two(d.month) + s + two(d.day); break;
      case 2: date = two(d.month) + s + two(d.day) + s + y; break;
      case 3: date = two(d.day) + s + two(d.month) + s + y; break;
      default: break;
    }
  }
  // The blank follows the date even when there is no time, so lengths 10 and 0 give "05/03/2024 "
  // with a trailing blank.
  return date.empty() ? time : date + " " + time;
}

std::string qvdtttoc(const Date& date, std::optional<int> date_length, std::optional<int> time_length,
                     std::optional<int> ampm, std::optional<int> date_format,
                     std::optional<std::string> separator) {
  return qvdtttoc(DateTime(date), date_length, time_length, ampm, date_format, separator);
}

std::string date_text(const Date& date) {
  // Blanks in the width of a real date; qvctod reads this text back as the empty date.
  if (date.empty()) return "  /  /  ";
  // The century is lost here: 1924 and 2024 both end in "24".
  return two(date.day) + "/" + two(date.month) + "/" + two(date.year % 100);
}

std::string datetime_text(const DateTime& datetime) {
  if (datetime.empty()) return "";
  return date_text(datetime.date) + " " + two(datetime.hour) + ":" + two(datetime.minute) + ":" +
         two(datetime.second);
}

}  // namespace brevant
