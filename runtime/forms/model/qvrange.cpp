// The values each column type takes.
#include "runtime/forms/model/qvrange.h"

#include <algorithm>

#include "runtime/support/qvmsg.h"

namespace brevant {

// Works in exact Decimal steps: width 6 with 3 decimals gives top 1000 and step 0.001, so the
// range is -999.999 to 999.999. With more decimals than width the whole part counts as no digits,
// and the largest value stays below 1.
QVRange qv_column_range(int width, int decimals) {
  int whole = width - decimals;
  if (whole < 0) whole = 0;
  Decimal top(1);
  for (int i = 0; i < whole; ++i) top *= Decimal(10);
  Decimal step(1);
  for (int i = 0; i < decimals; ++i) step /= Decimal(10);
  Decimal max = top - step;
  return {.min = -max, .max = max};
}

bool qv_column_takes(char type, int width, int decimals, const QVValue& value) {
  switch (type) {
    case 'N': {
      const auto* d = std::get_if<Decimal>(&value);
      // Rounding comes before the test because it can carry a value out: at 6 digits with 3
      // decimals, 999.9996 becomes 1000.000 and is refused.
      return d && qv_column_range(width, decimals).holds(d->round(decimals));
    }
    case 'D': return std::holds_alternative<Date>(value);
    case 'T': return std::holds_alternative<DateTime>(value);
    // Every other type letter is checked as text. Trailing blanks do not count towards the width.
    default: {
      const auto* s = std::get_if<std::string>(&value);
      return s && qv_valid_utf8(*s) && (width <= 0 || qv_char_count(qv_rtrim(*s)) <= static_cast<size_t>(width));
    }
  }
}

bool QVRange::holds(const std::string& text) const {
  // An empty list holds no text, not even the empty one.
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string qv_range_text(const std::string& name) { return "Campo " + name + " fuera de rango"; }

std::string qv_range_text(const QVRange& range, const std::string& label) {
  const std::string name = range.name.empty() ? qv_trim(label) : range.name;
  return range.name_alone ? name + " fuera de rango" : qv_range_text(name);
}

bool qv_check_range(const QVRange& range, const Decimal& value, const std::string& label) {
  if (range.holds(value)) return true;
  qv_errmw(qv_range_text(range, label));
  return false;
}

bool qv_check_range(const QVRange& range, const std::string& value, const std::string& label) {
  if (range.holds(value)) return true;
  qv_errmw(qv_range_text(range, label));
  return false;
}

std::string qv_range_name(const std::string& label) {
  // Only the ends are stripped; blanks inside a label stay.
  return qv_trim(label, " :<>=");
}

}  // namespace brevant
