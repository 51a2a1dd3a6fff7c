// Text helpers of the library.
#include "library/text.h"

#include <cstdio>

#include "runtime/support/qvdates.h"

namespace brevant::xkernel {

std::string ltrim_blanks(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

std::string rtrim_blanks(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

std::string trim_blanks(const std::string& s) { return ltrim_blanks(rtrim_blanks(s)); }

namespace {
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

size_t char_count(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += continuation(c) ? 0 : 1;
  return n;
}

std::string left_chars(const std::string& s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!continuation(static_cast<unsigned char>(s[i]))) {
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

std::string upper(const std::string& s) {
  std::string out = s;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      // U+00E0..U+00FE (except the division sign) are the capitals U+00C0..U+00DE.
      unsigned char d = static_cast<unsigned char>(out[i + 1]);
      if (d >= 0xA0 && d <= 0xBE && d != 0xB7) out[i + 1] = static_cast<char>(d - 0x20);
      ++i;
    }
  }
  return out;
}

std::string two_digits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

std::string date_dmy(const Date& d) {
  if (d.empty()) return "  /  /    ";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

std::string datetime_dmy(const DateTime& t) {
  if (t.empty()) return "";
  char buf[16];
  std::snprintf(buf, sizeof buf, " %02d:%02d:%02d", t.hour, t.minute, t.second);
  return date_dmy(t.date) + buf;
}

Date read_date_dmy(const std::string& s) { return qvctod("DMY", s); }

DateTime read_datetime_dmy(const std::string& s) { return qvdtctot(s); }

Decimal leading_number(const std::string& s) {
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return Decimal();
  size_t start = i;
  if (s[i] == '-' || s[i] == '+') ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return Decimal();
  // Beyond what the decimal type holds the text is no number it can carry.
  if (digits > 27) return Decimal();
  std::string number = s.substr(start, i - start);
  if (number.back() == '.') number.pop_back();
  return Decimal::parse(number).value_or(Decimal());
}

}  // namespace brevant::xkernel
