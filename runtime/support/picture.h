// Numbers shown through a display picture: "9" and "#" are digit places,
// "," the thousands separator, "." the decimal point, anything else stands
// as it is. The screens' pictures group account numbers ("9,9,99,99,999").
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant {

// n rounded to the picture's decimals and filled into its digit places from
// the point outwards; a "," shows only between digits, places before the
// first digit are blank, a minus takes the place before the first digit. A
// number the places cannot hold fills every place and separator with "*".
std::string qv_picture(const Decimal& n, const std::string& picture);
// The picture's digit places before its point, and after it.
int qv_picture_digits(const std::string& picture);
int qv_picture_decimals(const std::string& picture);

}  // namespace brevant
