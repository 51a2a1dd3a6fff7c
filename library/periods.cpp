// Periods: weeks, intersections and the day counter.
#include "library/periods.h"

namespace brevant::xkernel {

// Cuts periods into weeks, intersects them and counts their days, on pairs of dates that are both
// included. The counter passes an added period through the intersection with its window and then,
// unless it only sums, through one with each period stored so far, so the empty-date rules of that
// function decide what is counted. init must come before a non-summing addition, which reads and
// writes the table that init creates.
void semanasPeriodo(const Date& from, const Date& to, int first_day, ArrayRef& weeks, long& count) {
  weeks = xarray(10, 2);
  count = 0;
  // Without both limits there are no days to walk (an empty date would never
  // move on).
  if (from.empty() || to.empty() || from > to) return;
  if (first_day < 1 || first_day > 7) first_day = 1;
  for (Date d = from; d <= to;) {
    int day_of_week = d.weekday() + 1;  // 1 Sunday .. 7 Saturday
    // The day's place in its week, 1 to 7; + 7 keeps the remainder from going negative. With
    // Monday first (2), Friday is (6 - 2 + 7) % 7 + 1 = 5, so the week ends two days on.
    int n = (day_of_week - first_day + 7) % 7 + 1;
    Date e = d.add_days(7 - n);
    if (e > to) e = to;
    if (e.month != d.month || e.year != d.year) e = Date(d.year, d.month, days_in_month(d.year, d.month));
    ++count;
    xassign(weeks, count, d, e);
    d = e.add_days(1);
  }
}

void periodoEnPeriodo(const Date& from1, const Date& to1, const Date& from2, const Date& to2,
                      Date& from, Date& to) {
  // The empty date is year 0, below every date, as the rule wants.
  Date f = from1 > from2 ? from1 : from2;
  Date t = (!to1.empty() && to1 < to2) || to2.empty() ? to1 : to2;
  if (f <= t) {
    from = f;
    to = t;
  } else {
    from = Date();
    to = Date();
  }
}

void DiasEnPeriodo::init(const Date& from, const Date& to, bool sum) {
  if (!from.empty()) {
    dfch = from;
    hfch = to;
  }
  if (sum) sumar = true;
  periodos = xarray(1, 2);
}

void DiasEnPeriodo::addPeriodo(const Date& from, const Date& to) {
  Date pf, pt;
  periodoEnPeriodo(dfch, hfch, from, to, pf, pt);
  // Past this point pt is set too, as it is not before pf.
  if (pf.empty()) return;
  long days = pt.days() - pf.days() + 1;
  if (sumar) {
    dias += days;
    return;
  }
  for (long r = 1; r <= topep && days > 0; ++r) {
    Date of, ot;
    periodoEnPeriodo(xget(periodos, r, 1).date(), xget(periodos, r, 2).date(), pf, pt, of, ot);
    if (!of.empty()) days -= ot.days() - of.days() + 1;
  }
  // A period left with no days is not stored, so topep counts only periods that added some.
  if (days > 0) {
    dias += days;
    ++topep;
    xassign(periodos, topep, pf, pt);
  }
}

std::shared_ptr<DiasEnPeriodo> diasEnPeriodo(const Date& from, const Date& to, bool sum) {
  auto counter = std::make_shared<DiasEnPeriodo>();
  counter->init(from, to, sum);
  return counter;
}

void agregarPeriodo(DiasEnPeriodo& counter, const Date& from, const Date& to) {
  counter.addPeriodo(from, to);
}

long diasPeriodo(const DiasEnPeriodo& counter) { return counter.getDias(); }

}  // namespace brevant::xkernel
