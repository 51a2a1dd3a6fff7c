// Blank trimming and capitals of the texts the system keeps in fixed-width
// columns.
#include "runtime/support/text.h"

#include <cctype>

namespace brevant {

std::string qv_rtrim(const std::string& s, std::string_view blanks) {
  size_t e = s.find_last_not_of(blanks);
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

std::string qv_trim(const std::string& s, std::string_view blanks) {
  size_t b = s.find_first_not_of(blanks);
  return b == std::string::npos ? std::string() : qv_rtrim(s.substr(b), blanks);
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

std::string qv_ascii_upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace brevant
