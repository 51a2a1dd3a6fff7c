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

// Trailing blanks removed (fixed-width columns come back padded).
inline std::string rtrim(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

inline std::string trim(const std::string& text) {
  size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return "";
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

// The opposite side of a journal line.
inline std::string other_side(const std::string& side) { return side == "D" ? "H" : "D"; }

}  // namespace brevant::accounting
