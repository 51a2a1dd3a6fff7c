// Date and datetime values as the program holds them, and the clock they come
// from. The empty date (year 0) and the minimum date (1 January of year 100)
// both stand for "no date"; a datetime on the minimum date is a time of day
// alone.
#pragma once

#include <compare>
#include <memory>
#include <string>

namespace brevant {

struct Date {
  int year = 0;  // 0: the empty date
  int month = 0;
  int day = 0;

  constexpr Date() = default;
  constexpr Date(int y, int m, int d) : year(y), month(m), day(d) {}
  static constexpr Date min_date() { return Date(100, 1, 1); }

  bool empty() const { return year == 0; }
  // Empty or the minimum date: what the database stores as 0001-01-01.
  bool is_min() const { return empty() || (year == 100 && month == 1 && day == 1); }
  bool valid() const;

  // Day number counted from 1970-01-01 (negative before); the empty date has
  // no day number and gives the one of the minimum date.
  long days() const;
  static Date from_days(long days);
  Date add_days(long n) const { return empty() ? *this : from_days(days() + n); }
  // 0 Sunday .. 6 Saturday.
  int weekday() const;

  auto operator<=>(const Date&) const = default;
};

bool is_leap_year(int year);
int days_in_month(int year, int month);

struct DateTime {
  Date date;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;  // kept for audit time stamps; never sent to the database

  constexpr DateTime() = default;
  constexpr DateTime(Date d, int h = 0, int mi = 0, int s = 0, int ms = 0)
      : date(d), hour(h), minute(mi), second(s), millisecond(ms) {}

  bool empty() const { return date.empty(); }
  // Empty, or the minimum date at 00:00:00.
  bool is_min() const { return date.is_min() && hour == 0 && minute == 0 && second == 0; }
  long seconds_of_day() const { return hour * 3600L + minute * 60L + second; }
  // Seconds counted from 1970-01-01 00:00:00 (ignores milliseconds).
  long long epoch_seconds() const { return date.days() * 86400LL + seconds_of_day(); }
  static DateTime from_epoch_seconds(long long s);
  DateTime add_seconds(long long n) const;

  auto operator<=>(const DateTime&) const = default;
};

// Where "now" comes from; injected so tests can run days of cycles at once.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;  // local time, with milliseconds
  // Lets time pass: the system clock sleeps, a test clock just advances.
  virtual void sleep(double seconds) = 0;
};

class SystemClock : public Clock {
 public:
  DateTime now() override;
  void sleep(double seconds) override;
};

// A clock for tests: starts at a given moment and moves only when told.
class ManualClock : public Clock {
 public:
  explicit ManualClock(DateTime start) : now_(start) {}
  DateTime now() override { return now_; }
  void sleep(double seconds) override { advance(seconds); }
  void set(DateTime t) { now_ = t; }
  void advance(double seconds);

 private:
  DateTime now_;
};

// The program's clock (the system clock unless a test installed another).
Clock& clock();
std::shared_ptr<Clock> set_clock(std::shared_ptr<Clock> next);

}  // namespace brevant
