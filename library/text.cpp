// Text helpers of the library.
#include "library/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "runtime/support/qvdates.h"
#include "runtime/support/text.h"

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

size_t char_count(const std::string& s) { return qv_char_count(s); }

std::string left_chars(const std::string& s, size_t n) { return qv_left_chars(s, n); }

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

namespace brevant::xkernel {

namespace {

// Code points of the bytes 0x80 to 0x9F; 0 where the code page has none.
constexpr char32_t k_cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string to_cp1252(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    auto b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    size_t len = 1;
    if (b >= 0xF0) {
      len = 4;
      c = b & 0x07;
    } else if (b >= 0xE0) {
      len = 3;
      c = b & 0x0F;
    } else if (b >= 0xC0) {
      len = 2;
      c = b & 0x1F;
    } else if (b >= 0x80) {
      c = U'?';  // a stray continuation byte
    }
    bool whole = i + len <= utf8.size();
    for (size_t k = 1; whole && k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += whole ? len : utf8.size() - i;
    if (!whole) c = U'?';
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    char byte = '?';
    for (int k = 0; k < 32; ++k)
      if (k_cp1252_high[k] == c) byte = static_cast<char>(0x80 + k);
    out += byte;
  }
  return out;
}

std::string from_cp1252(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    char32_t c = b;
    if (b >= 0x80 && b < 0xA0 && k_cp1252_high[b - 0x80] != 0) c = k_cp1252_high[b - 0x80];
    put_utf8(out, c);
  }
  return out;
}

std::vector<std::string> trimmed_lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    out.push_back(trim_blanks(text.substr(start, end - start)));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return out;
}

bool convert_text(const std::string& text, const char* to, const char* from, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  std::string in_bytes = text;
  char* in = in_bytes.data();
  size_t left = in_bytes.size();
  char buf[1024];
  while (left > 0) {
    char* o = buf;
    size_t room = sizeof buf;
    size_t rc = iconv(cd, &in, &left, &o, &room);
    out.append(buf, static_cast<size_t>(o - buf));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out += '?';
      ++in;
      --left;
    }
  }
  iconv_close(cd);
  return true;
}

}  // namespace brevant::xkernel
