// Calendar arithmetic (proleptic Gregorian, civil day numbers) and clocks.
#include "runtime/support/datetime.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include <sys/time.h>

#include "runtime/support/replaceable.h"

namespace brevant {

bool is_leap_year(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int days_in_month(int y, int m) {
  static const int k_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // An out-of-range month has 0 days; returning here also keeps the table index within bounds.
  if (m < 1 || m > 12) return 0;
  return m == 2 && is_leap_year(y) ? 29 : k_days[m - 1];
}

// The empty date is not valid, since its year is 0, but the minimum date is.
bool Date::valid() const {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= days_in_month(year, month);
}

// Howard Hinnant's days_from_civil / civil_from_days.
long Date::days() const {
  Date d = empty() ? min_date() : *this;
  // Years are counted from March, so January and February belong to the year before and a leap day
  // comes last.
  long y = d.year - (d.month <= 2);
  long era = (y >= 0 ? y : y - 399) / 400;
  long yoe = y - era * 400;
  long mp = (d.month + 9) % 12;
  // Days before month mp, where March is 0: for April, (153 + 2) / 5 = 31.
  long doy = (153 * mp + 2) / 5 + d.day - 1;
  long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, 146097 days; 719468 moves day 0 from 0000-03-01 to 1970-01-01.
  return era * 146097 + doe - 719468;
}

Date Date::from_days(long z) {
  z += 719468;
  // Division truncates toward zero, so a negative z is shifted first to round down and keep doe in
  // 0..146096.
  long era = (z >= 0 ? z : z - 146096) / 146097;
  long doe = z - era * 146097;
  // Takes out the leap days before dividing: the era's last day, 146096, gives 145999 / 365 = 399,
  // not 400.
  long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long y = yoe + era * 400;
  long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long mp = (5 * doy + 2) / 153;
  int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return Date(static_cast<int>(y + (m <= 2)), m, d);
}

int Date::weekday() const {
  long z = days();
  // Day 0 was a Thursday (4). Below -4 the remainder is zero or negative, so adding 6 keeps it in
  // 0..6: -5 gives 6, Saturday.
  return static_cast<int>(z >= -4 ? (z + 4) % 7 : (z + 5) % 7 + 6);
}

DateTime DateTime::from_epoch_seconds(long long s) {
  // Rounds down, so the time of day is never negative: -1 gives day -1 and 86399 seconds,
  // 23:59:59.
  long long days = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
  long rest = static_cast<long>(s - days * 86400);
  return DateTime(Date::from_days(static_cast<long>(days)), static_cast<int>(rest / 3600),
                  static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
}

// An empty date is counted from the minimum date, so the result is no longer empty, even for n =
// 0.
DateTime DateTime::add_seconds(long long n) const {
  DateTime r = from_epoch_seconds(epoch_seconds() + n);
  r.millisecond = millisecond;
  return r;
}

DateTime SystemClock::now() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  time_t secs = tv.tv_sec;
  localtime_r(&secs, &tm);
  return DateTime(Date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday), tm.tm_hour, tm.tm_min,
                  tm.tm_sec, static_cast<int>(tv.tv_usec / 1000));
}

void SystemClock::sleep(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void ManualClock::advance(double seconds) {
  long long total_ms = std::llround(seconds * 1000.0) + now_.millisecond;
  // Rounds down so ms stays in 0..999: going back 0.2 s from 100 ms gives -100, hence -1 second
  // and 900 ms.
  long long whole = total_ms >= 0 ? total_ms / 1000 : -((-total_ms + 999) / 1000);
  int ms = static_cast<int>(total_ms - whole * 1000);
  now_ = now_.add_seconds(whole);
  // Set last, because add_seconds carries over the old milliseconds.
  now_.millisecond = ms;
}

namespace {
using CurrentClock = Replaceable<Clock, SystemClock>;
}  // namespace

Clock& clock() { return CurrentClock::current(); }

std::shared_ptr<Clock> set_clock(std::shared_ptr<Clock> next) { return CurrentClock::replace(std::move(next)); }

}  // namespace brevant
