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

namespace {
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

size_t qv_char_count(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += continuation(c) ? 0 : 1;
  return n;
}

std::string qv_left_chars(const std::string& s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!continuation(static_cast<unsigned char>(s[i]))) {
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

std::string qv_fit_chars(const std::string& s, size_t width) {
  std::string out = qv_left_chars(s, width);
  size_t n = qv_char_count(out);
  if (n < width) out.append(width - n, ' ');
  return out;
}

bool qv_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len;
    unsigned cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      auto d = static_cast<unsigned char>(s[i + k]);
      if (!continuation(d)) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += len;
  }
  return true;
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
