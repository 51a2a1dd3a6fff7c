// Blank trimming and capitals of the texts the system keeps in fixed-width
// columns: one place for every layer, so no folder keeps its own copy.
#pragma once

#include <string>

namespace brevant {

// Trailing blanks removed.
std::string qv_rtrim(const std::string& s);
// Leading and trailing blanks removed.
std::string qv_trim(const std::string& s);
// Capitals, the accented Latin letters and ñ included (UTF-8).
std::string qv_upper(std::string s);

}  // namespace brevant
