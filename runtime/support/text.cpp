// Blank trimming and capitals of the texts the system keeps in fixed-width
// columns.
#include "runtime/support/text.h"

#include <cctype>

namespace brevant {

std::string qv_rtrim(const std::string& s, std::string_view blanks) {
  size_t e = s.find_last_not_of(blanks);
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The front is cut first and qv_rtrim does the end. A text of blanks alone, or an empty one, must
// return before the cut, since substr(npos) would throw.
std::string qv_trim(const std::string& s, std::string_view blanks) {
  size_t b = s.find_first_not_of(blanks);
  return b == std::string::npos ? std::string() : qv_rtrim(s.substr(b), blanks);
}

namespace {
// Bytes 0x80 to 0xBF, the second and later ones of a UTF-8 character. In "Ñ" (C3 91) 0x91 is one
// and 0xC3 is not.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }
}  // namespace

// Counts the bytes that start a character and validates nothing: a stray continuation byte adds 0,
// a lead byte cut from its tail adds 1.
size_t qv_char_count(std::string_view s) {
  size_t n = 0;
  for (unsigned char c : s) n += continuation(c) ? 0 : 1;
  return n;
}

std::string qv_left_chars(const std::string& s, size_t n) {
  size_t count = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (!continuation(static_cast<unsigned char>(s[i]))) {
      // The cut waits for the start of character n + 1, so the whole tail of character n is kept:
      // "Ñ1" with n = 1 is cut at byte 2, not at byte 1.
      if (count == n) return s.substr(0, i);
      ++count;
    }
  }
  return s;
}

std::string qv_fit_chars(const std::string& s, size_t width) {
  std::string out = qv_left_chars(s, width);
  size_t n = qv_char_count(out);
  // The test also protects the subtraction, which is unsigned and would wrap to a huge count if n
  // were larger than width.
  if (n < width) out.append(width - n, ' ');
  return out;
}

// The caller must pass i below s.size(). cp means something only when the result isn't 0, as a
// rejected sequence may already have written part of a value there.
size_t qv_utf8_char_at(std::string_view s, size_t i, unsigned& cp) {
  auto c = static_cast<unsigned char>(s[i]);
  size_t len;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    len = 2, cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3, cp = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4, cp = c & 0x07;
  } else {
    return 0;
  }
  // The length promised by the lead byte is checked before the tail is read, so a letter cut at
  // the end of the text gives 0 instead of a read past it.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    auto d = static_cast<unsigned char>(s[i + k]);
    if (!continuation(d)) return 0;
    // Each tail byte adds six bits: for "€" (E2 82 AC) cp goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (d & 0x3F);
  }
  // The lead byte alone can't exclude these: E0 80 AF has the right shape but yields 0x2F, which
  // fits in one byte, so it is refused as overlong.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

namespace {
bool control(unsigned cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }
}  // namespace

bool qv_valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned cp = 0;
    const size_t len = qv_utf8_char_at(s, i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool qv_plain_text(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    unsigned cp = 0;
    const size_t len = qv_utf8_char_at(s, i, cp);
    if (len == 0 || control(cp)) return false;
    i += len;
  }
  return true;
}

std::string qv_visible(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned cp = 0;
    const size_t len = qv_utf8_char_at(s, i, cp);
    if (len == 0 || control(cp)) {
      out += '?';
      // A malformed sequence advances one byte, so the loop always moves on and reading resumes at
      // the very next byte; a well-formed control character is skipped whole, giving one mark even
      // for two bytes.
      i += len == 0 ? 1 : len;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

std::string qv_field_escaped(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      // The backslash has to be escaped too, or a text holding a backslash and a "t" would come
      // back as a tab.
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  return out;
}

std::string qv_field_unescaped(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    switch (s[++i]) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      // Turns a doubled backslash into one; an unknown escape likewise loses its backslash and
      // keeps the character.
      default: out += s[i];
    }
  }
  return out;
}

std::vector<std::string> qv_fields_of(const std::string& line) {
  std::vector<std::string> out;
  size_t from = 0;
  while (true) {
    size_t tab = line.find('\t', from);
    // Splitting comes before unescaping, so a tab inside a field, still written as backslash and
    // "t", can't divide it. An empty line gives one empty field.
    out.push_back(qv_field_unescaped(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from)));
    if (tab == std::string::npos) return out;
    from = tab + 1;
  }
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
      // "ñ" is C3 B1 and becomes C3 91, "Ñ"; only the second byte changes, so the length stays the
      // same.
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

std::string qv_hex(const unsigned char* bytes, size_t n, bool lower) {
  const char* digits = lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

namespace {
constexpr char k_base64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string qv_base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Three bytes form one 24-bit number, read as four 6-bit digits; missing bytes count as zero
    // and their digits become "=". "f" (0x66) gives 0x660000, digits 25 and 32, hence "Zg==".
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += k_base64_alphabet[(v >> 18) & 63];
    out += k_base64_alphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? k_base64_alphabet[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? k_base64_alphabet[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> qv_unbase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    unsigned v = 0;
    for (size_t j = 0; j < 4; ++j) {
      const char c = text[i + j];
      int d = base64_value(c);
      // "=" passes only in the last two places of the last group, and in the third place only if
      // the fourth is "=" too: "Zg==" passes, "Zm=v" doesn't.
      if (c == '=' && last && j >= 2 && (j == 3 || text[i + 3] == '=')) {
        ++pad;
        d = 0;
      } else if (d < 0 || pad > 0) {
        return std::nullopt;
      }
      v = v << 6 | static_cast<unsigned>(d);
    }
    out += static_cast<char>((v >> 16) & 255);
    // One "=" leaves two bytes in the group, two leave a single one.
    if (pad < 2) out += static_cast<char>((v >> 8) & 255);
    if (pad < 1) out += static_cast<char>(v & 255);
  }
  return out;
}

std::string qv_file_url(const std::string& path) {
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Escapes byte by byte, so "Ñ" becomes "%C3%91".
      out += qv_hex(&c, 1);
    }
  }
  return out;
}

std::string qv_hex_unescaped(const std::string& text, char escape) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == escape && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Steps past both digits, so a decoded byte is never read again as an escape: with "%",
      // "%2541" gives "%41", not "A".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace brevant
