// The values a column of each of the model's types takes: a text's width in
// characters, a number's digits and places. A value typed into a field,
// cell or filter, or given as a program's argument, is checked here where it
// enters, so that nothing reaches the server that it would refuse as data.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/forms/model/qvvalue.h"

namespace brevant {

// The values a number field or column takes. Outside them the user reads
// "Campo <name> fuera de rango" and the focus stays.
struct QVRange {
  std::optional<Decimal> min, max;
  // The texts a code field takes (a rule checks them with qv_check_range;
  // the pattern checks only the numbers). Compared as given: the rule
  // trims the value as its field reads it.
  std::vector<std::string> texts;
  // The field as the message names it; empty: its label or caption
  // without the blanks around it.
  std::string name;
  // The message is "<name> fuera de rango", without "Campo ".
  bool name_alone = false;
  bool declared() const { return min || max; }
  bool holds(const Decimal& value) const { return (!min || value >= *min) && (!max || value <= *max); }
  bool holds(const std::string& text) const;
};

// A number of `width` digits, `decimals` of them after the point (the
// model's Nn and Np.s): from minus to plus the largest such number. Whole
// numbers of up to 4 digits go to short integers, up to 9 to long ones, so
// the digits keep every value inside its server type.
QVRange qv_column_range(int width, int decimals = 0);

// Whether the value can go to a column of the model's type: 'N' a number
// inside its range once rounded to its places (the server rounds the
// rest), 'C' and 'M' well-formed UTF-8 of at most `width` characters (0 any
// length), 'D' and 'T' a date or datetime. A value of another type fits no
// column.
bool qv_column_takes(char type, int width, int decimals, const QVValue& value);

// "Campo " + name + " fuera de rango".
std::string qv_range_text(const std::string& name);
// The range's message: its name, or else the label without the blanks
// around it.
std::string qv_range_text(const QVRange& range, const std::string& label = {});
// True when the value lies in the range; else its message is shown.
bool qv_check_range(const QVRange& range, const Decimal& value, const std::string& label = {});
bool qv_check_range(const QVRange& range, const std::string& value, const std::string& label = {});
// A label as a range message names its field: without the blanks, colons
// and comparison signs around it ("Código >=" is "Código").
std::string qv_range_name(const std::string& label);

}  // namespace brevant
