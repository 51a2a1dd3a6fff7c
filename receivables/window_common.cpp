// The statement reference date and the instalment-type match of the
// credit-window procedures.
#include "receivables/window_common.h"

#include "runtime/support/qvdates.h"

namespace brevant::window_detail {

Date statement_reference(const Procedure& p, const StatementDef& calendar, long closing_code, long offset,
                         const Date& doc_date) {
  const Date month_end = qvfeomvf(doc_date);
  long closing_day = 0;
  Statement s = p.statement(calendar);
  s.set(1, closing_code).set(2, month_end);
  // A failed fetch leaves closing_day at 0, so a month without a calendar row closes on its last
  // day.
  if (s.fetch_first() == 0) closing_day = s.i(3);
  s.closable();
  const Date closing = closing_day <= 0 || closing_day >= 28
                           ? month_end
                           : Date(doc_date.year, doc_date.month, static_cast<int>(closing_day));
  // The closing day itself still counts as this month: with closing day 20 and offset 1, 20 March
  // gives 30 April and 21 March gives 31 May.
  const long months = doc_date <= closing ? offset : offset + 1;
  return qvfeomvf(qvfaddmw(month_end, static_cast<int>(months)));
}

bool pattern_matches(const std::string& pattern, const std::string& type) {
  for (size_t i = 0; i < 3; ++i) {
    // Both sides are padded with blanks to three positions and anything beyond is ignored, so "A?"
    // matches "AX" but not "AXY".
    const char want = i < pattern.size() ? pattern[i] : ' ';
    const char have = i < type.size() ? type[i] : ' ';
    if (want != '?' && want != have) return false;
  }
  return true;
}

}  // namespace brevant::window_detail
