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
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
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
