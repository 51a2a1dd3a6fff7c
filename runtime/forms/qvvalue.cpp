// Type tests and comparisons of field values.
#include "runtime/forms/qvvalue.h"

#include <cctype>

namespace brevant {

char qv_type_code(const QVValue& v) {
  switch (v.index()) {
    case 0: return 'C';
    case 1: return 'N';
    case 2: return 'D';
    case 3: return 'T';
    default: return 'L';
  }
}

bool qv_same_type(const QVValue& a, const QVValue& b) { return a.index() == b.index(); }

std::string qv_rtrim(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

std::string qv_trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : qv_rtrim(s.substr(b));
}

std::string qv_upper(std::string s) {
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      s[i] = static_cast<char>(std::toupper(c));
    } else if (c == 0xC3 && i + 1 < s.size()) {
      // UTF-8 letters of the Latin-1 range (á, é, ñ, ü ...): their capitals
      // are 0x20 below them; the division sign and ÿ have none there.
      auto next = static_cast<unsigned char>(s[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) s[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return s;
}

QVValue qv_trim_text(const QVValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return qv_rtrim(*s);
  return v;
}

bool qv_equal_trimmed(const QVValue& a, const QVValue& b) {
  if (!qv_same_type(a, b)) return false;
  return qv_trim_text(a) == qv_trim_text(b);
}

bool qv_equal_exact(const QVValue& a, const QVValue& b) { return qv_same_type(a, b) && a == b; }

}  // namespace brevant
