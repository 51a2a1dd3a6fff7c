// Small text helpers of the accounting procedures: fixed-width fields of
// vouchers and audit texts, and prefix tests on document and folder types.
#pragma once

#include <cstdio>
#include <string>

#include "runtime/support/decimal.h"

namespace brevant::accounting {

// `n` right-aligned in `width` characters (wider numbers keep all digits).
inline std::string right(long n, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*ld", width, n);
  return buf;
}

// `n` as digits without blanks.
inline std::string digits(long n) { return std::to_string(n); }

inline bool begins(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The opposite side of a journal line.
inline std::string other_side(const std::string& side) { return side == "D" ? "H" : "D"; }

}  // namespace brevant::accounting
