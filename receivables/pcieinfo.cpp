// The closing rules of a card's closing code as date windows: each rule's
// start and end are a date mode and a number of days worked out against a
// statement's reference date and the calendar's closing days.
#include <cstdlib>

#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"

namespace brevant {

namespace {
const StatementDef k_code = {"P04952",
                             "SELECT FIRST 1 CierCod, CierDay FROM CIERRES WHERE CierCod = ? ORDER BY CierCod",
                             {b_int(3), b_short()},
                             {b_int(3)}};
const StatementDef k_rules = {
    "P04953",
    "SELECT CierCod, CiePCod, CiePMone, CiePTipo, CiePVTip, CiePDMod, CiePDNro, CiePHMod, CiePHNro FROM CIEPAU "
    "WHERE CierCod = ? AND CiePCod BETWEEN ? AND ? ORDER BY CierCod, CiePCod",
    {b_int(3), b_int(3), b_short(), b_char(1), b_char(3), b_char(1), b_short(), b_char(1), b_short()},
    {b_int(3), b_int(3), b_int(3)},
    10};
const StatementDef k_this_month = {"P04954",
                                   "SELECT FIRST 1 CierCod, CierFch, CierFDay FROM CIEFCH "
                                   "WHERE CierCod = ? AND CierFch = ? ORDER BY CierCod, CierFch",
                                   {b_int(3), b_date(), b_short()},
                                   {b_int(3), b_date()}};
const StatementDef k_month_before = {"P04955",
                                     "SELECT FIRST 1 CierCod, CierFch, CierFDay FROM CIEFCH "
                                     "WHERE CierCod = ? AND CierFch = ? ORDER BY CierCod, CierFch",
                                     {b_int(3), b_date(), b_short()},
                                     {b_int(3), b_date()}};

// A date moved by a rule's number: whole months of 30 days, then the days
// left, forward or back by the number's sign. The empty date stays empty.
Date shifted(const Date& base, long n) {
  if (base.empty()) return base;
  const long months = n / 30;
  const long days = std::labs(n) % 30;
  const Date moved = qvfaddmw(base, static_cast<int>(months));
  return n >= 0 ? moved.add_days(days) : moved.add_days(-days);
}

// A closing day in a month; 0 gives the empty date and a day the month does
// not have gives the month's last day.
Date closing_in(const Date& month_end, long day) {
  if (day <= 0 || month_end.empty()) return Date();
  return day >= month_end.day ? month_end : Date(month_end.year, month_end.month, static_cast<int>(day));
}

Date month_end_before(const Date& reference) { return Date(reference.year, reference.month, 1).add_days(-1); }
Date month_end_after(const Date& reference, int months) {
  return qvfeomvf(qvfaddmw(Date(reference.year, reference.month, 1), months));
}
}  // namespace

void pcieinfo(long closing_code, const Date& reference, const std::string& rule_set, std::vector<ClosingRule>& rules,
              long& count) {
  Procedure p("PCIEINFO", {.commits = false, .cancellable = true});
  const bool alternative = rule_set == "A";
  rules.clear();
  count = 0;

  Statement code = p.statement(k_code);
  code.set(1, closing_code);
  if (!p.first_row(code, [](Statement&) {})) return;

  Statement read = p.statement(k_rules);
  read.set(1, closing_code).set(2, alternative ? 101L : 1L).set(3, alternative ? 200L : 100L);
  p.for_each(read, [&](Statement& row) {
    ClosingRule r;
    r.currency = row.i(3);
    r.kind = row.s(4);
    r.pattern = row.s(5);
    r.start_mode = row.s(6);
    r.start_number = row.i(7);
    r.end_mode = row.s(8);
    r.end_number = row.i(9);
    rules.push_back(r);
    return Row::Next;
  });
  count = static_cast<long>(rules.size());
  if (reference.empty()) return;

  long reference_day = 0;
  Statement month = p.statement(k_this_month);
  month.set(1, closing_code).set(2, qvfeomvf(reference));
  p.first_row(month, [&](Statement& row) { reference_day = row.i(3); });
  // The rows are dated on month ends: a reference date that is none finds no
  // closing day.
  if (qvfeomvf(reference) != reference) reference_day = 0;

  auto date_of = [&](const std::string& mode, long n) -> Date {
    const char m = mode.empty() ? ' ' : mode[0];
    switch (m) {
      case 'C':
        return shifted(closing_in(reference, reference_day), n);
      case 'H': {
        const Date before = month_end_before(reference);
        long day = 0;
        Statement prior = p.statement(k_month_before);
        prior.set(1, closing_code).set(2, before);
        p.first_row(prior, [&](Statement& row) { day = row.i(3); });
        return shifted(closing_in(before, day), n);
      }
      case 'R':
        return shifted(reference, n);
      case 'A':
        return shifted(month_end_before(reference), n);
      case 'S':
        return shifted(month_end_after(reference, 1), n);
      case 'U':
        return shifted(month_end_after(reference, 2), n);
      case 'F': {
        const Date back = qvfaddmw(reference, -1);
        return qvfeomvf(qvfaddmw(back, static_cast<int>(n / 30))).add_days(std::labs(n) % 30);
      }
      default:  // "0" and anything else
        return Date(2000, 1, 1);
    }
  };
  // Every rule read gets both dates, also after a cancel, so that the callers
  // never compare a rule without its window.
  for (ClosingRule& r : rules) {
    r.start = date_of(r.start_mode, r.start_number);
    r.end = date_of(r.end_mode, r.end_number);
  }
}

}  // namespace brevant
