// The signature's cleaning of the fiscal documents and the finding of their
// elements, over a scan of the text's markup.
#include "einvoice/pki/xmlclean.h"

#include <array>
#include <cctype>
#include <utility>

#include "runtime/support/text.h"
#include "runtime/support/xmlwriter.h"

namespace brevant::xml_clean {
namespace {

// Latin-1 code -> replacement; '\0' removes the character. Codes below 128
// stay unless listed.
std::array<char, 256> cleaning_table() {
  std::array<char, 256> t{};
  for (int c = 0; c < 128; ++c) t[c] = static_cast<char>(c);
  for (int c : {9, 13, 39, 94, 96, 38}) t[c] = '\0';
  auto map = [&](std::initializer_list<int> codes, char to) {
    for (int c : codes) t[c] = to;
  };
  map({209}, 'N');
  map({241}, 'n');
  map({224, 225}, 'a');
  map({192, 193}, 'A');
  map({232, 233, 234}, 'e');
  map({200, 201}, 'E');
  map({236, 237}, 'i');
  map({204, 205}, 'I');
  map({242, 243}, 'o');
  map({210, 211}, 'O');
  map({249, 250, 252}, 'u');
  map({217, 218}, 'U');
  return t;  // 180 and every other code from 128 on stay '\0': removed
}

char cleaned(unsigned cp) {
  static const std::array<char, 256> table = cleaning_table();
  return cp < 256 ? table[cp] : '\0';
}

// The character an escape at `at` stands for ("&amp;", "&lt;", "&gt;",
// "&quot;", "&apos;", "&#237;", "&#xED;") and the escape's length; length 0
// when no escape begins there.
unsigned unescape(const std::string& s, size_t at, size_t end, size_t& length) {
  length = 0;
  size_t semi = s.find(';', at);
  if (semi == std::string::npos || semi >= end || semi - at > 12) return 0;
  std::string name = s.substr(at + 1, semi - at - 1);
  static const std::pair<const char*, unsigned> named[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [n, c] : named) {
    if (name == n) {
      length = semi - at + 1;
      return c;
    }
  }
  if (name.size() < 2 || name[0] != '#') return 0;
  bool hex = name[1] == 'x';
  std::string digits = name.substr(hex ? 2 : 1);
  if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
    return 0;
  unsigned long cp = std::stoul(digits, nullptr, hex ? 16 : 10);
  if (cp > 0x10FFFF) return 0;
  length = semi - at + 1;
  return static_cast<unsigned>(cp);
}

enum class Context { text, attribute, literal };

// The characters of s[from, to) cleaned. In text and attribute values an
// escape is read as its character and, kept, escaped again as the writer
// escapes text or attributes; a literal character kept stays as it was,
// which its place already allowed. Elsewhere (comments, CDATA, processing
// instructions) nothing is an escape.
std::string clean_characters(const std::string& s, size_t from, size_t to, Context context) {
  std::string out;
  out.reserve(to - from);
  for (size_t at = from; at < to;) {
    size_t length = 0;
    unsigned cp = 0;
    if (s[at] == '&' && context != Context::literal) cp = unescape(s, at, to, length);
    if (length > 0) {
      at += length;
      char kept = cleaned(cp);
      if (kept == '\0') continue;
      std::string_view one(&kept, 1);
      out += context == Context::attribute ? QVXMLWriter::escape_attribute(one) : QVXMLWriter::escape_text(one);
      continue;
    }
    length = qv_utf8_char_at(std::string_view(s.data(), to), at, cp);
    if (length == 0) {  // not UTF-8 here: a Latin-1 byte
      cp = static_cast<unsigned char>(s[at]);
      length = 1;
    }
    at += length;
    if (char kept = cleaned(cp)) out += kept;
  }
  return out;
}

void replace_all(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

bool starts(const std::string& s, size_t at, const char* what) { return s.compare(at, std::char_traits<char>::length(what), what) == 0; }

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool name_start(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalpha(u) || c == '_' || c == ':' || u >= 0x80;
}

enum class Kind { text, start, end, empty, comment, pi, cdata, declaration };

struct Token {
  Kind kind;
  size_t begin, end;
};

// Where the markup at `at` ends: after its first ">" outside quotes and,
// for a "<!...>" declaration, outside its internal subset; npos when it has
// none, or when a tag meets a "<" first.
size_t markup_end(const std::string& s, size_t at, bool declaration) {
  int depth = 0;
  char quote = 0;
  for (size_t i = at + 1; i < s.size(); ++i) {
    char c = s[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (declaration && (c == '[' || c == ']')) {
      depth += c == '[' ? 1 : -1;
    } else if (c == '>' && depth <= 0) {
      return i + 1;
    } else if (c == '<' && !declaration) {
      return std::string::npos;
    }
  }
  return std::string::npos;
}

// The token at `at`. A "<" that begins no markup, or markup never closed,
// is a character of text.
Token next(const std::string& s, size_t at) {
  if (s[at] != '<') {
    size_t lt = s.find('<', at);
    return {Kind::text, at, lt == std::string::npos ? s.size() : lt};
  }
  auto closed = [&](Kind kind, const char* end, size_t from) -> Token {
    size_t e = s.find(end, from);
    if (e == std::string::npos) return {Kind::text, at, at + 1};
    return {kind, at, e + std::char_traits<char>::length(end)};
  };
  if (starts(s, at, "<!--")) return closed(Kind::comment, "-->", at + 4);
  if (starts(s, at, "<![CDATA[")) return closed(Kind::cdata, "]]>", at + 9);
  if (starts(s, at, "<?")) return closed(Kind::pi, "?>", at + 2);
  if (starts(s, at, "<!")) {
    size_t e = markup_end(s, at, true);
    return e == std::string::npos ? Token{Kind::text, at, at + 1} : Token{Kind::declaration, at, e};
  }
  if (starts(s, at, "</")) {
    if (at + 2 >= s.size() || !name_start(s[at + 2])) return {Kind::text, at, at + 1};
    size_t gt = s.find_first_of("<>", at + 2);
    if (gt == std::string::npos || s[gt] == '<') return {Kind::text, at, at + 1};
    return {Kind::end, at, gt + 1};
  }
  if (at + 1 >= s.size() || !name_start(s[at + 1])) return {Kind::text, at, at + 1};
  size_t e = tag_end(s, at);
  if (e == std::string::npos) return {Kind::text, at, at + 1};
  return {s[e - 2] == '/' ? Kind::empty : Kind::start, at, e};
}

// The name of the tag a token is ("<CFE ...", "</CFE >").
std::string tag_name(const std::string& s, const Token& t) {
  size_t from = t.begin + (t.kind == Kind::end ? 2 : 1);
  size_t to = from;
  while (to < t.end && !blank(s[to]) && s[to] != '/' && s[to] != '>') ++to;
  return s.substr(from, to - from);
}

// A start or empty tag with its attribute values cleaned; every other
// character of it stays.
std::string clean_tag(const std::string& s, const Token& t) {
  std::string out;
  out.reserve(t.end - t.begin);
  for (size_t i = t.begin; i < t.end; ++i) {
    char c = s[i];
    out += c;
    if (c != '"' && c != '\'') continue;
    size_t close = s.find(c, i + 1);
    if (close == std::string::npos || close >= t.end) continue;
    out += clean_characters(s, i + 1, close, Context::attribute);
    out += c;
    i = close;
  }
  return out;
}

std::string clean_token(const std::string& s, const Token& t) {
  switch (t.kind) {
    case Kind::text:
      return clean_characters(s, t.begin, t.end, Context::text);
    case Kind::start:
    case Kind::empty:
      return clean_tag(s, t);
    case Kind::comment: {
      // A removed character must not leave "--" inside, or "-" before the end.
      std::string inner;
      for (char c : clean_characters(s, t.begin + 4, t.end - 3, Context::literal))
        if (c != '-' || inner.empty() || inner.back() != '-') inner += c;
      while (!inner.empty() && inner.back() == '-') inner.pop_back();
      return "<!--" + inner + "-->";
    }
    case Kind::cdata: {
      std::string inner = clean_characters(s, t.begin + 9, t.end - 3, Context::literal);
      replace_all(inner, "]]>", "]]]]><![CDATA[>");
      return "<![CDATA[" + inner + "]]>";
    }
    case Kind::pi: {
      size_t target = t.begin + 2;
      while (target < t.end - 2 && !blank(s[target])) ++target;
      std::string name = s.substr(t.begin + 2, target - t.begin - 2);
      if (qv_ascii_upper(name) == "XML") return s.substr(t.begin, t.end - t.begin);  // the declaration
      std::string inner = clean_characters(s, target, t.end - 2, Context::literal);
      replace_all(inner, "?>", "?");
      return "<?" + name + inner + "?>";
    }
    case Kind::end:
    case Kind::declaration:
      break;
  }
  return s.substr(t.begin, t.end - t.begin);
}

}  // namespace

size_t tag_end(const std::string& text, size_t at) { return markup_end(text, at, false); }

std::string clean(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    Token t = next(text, at);
    out += clean_token(text, t);
    at = t.end;
  }
  return out;
}

Found elements(const std::string& text, const std::string& name) {
  Found found;
  int depth = 0;
  size_t start = 0;
  for (size_t at = 0; at < text.size();) {
    Token t = next(text, at);
    at = t.end;
    if (t.kind != Kind::start && t.kind != Kind::end && t.kind != Kind::empty) continue;
    if (tag_name(text, t) != name) continue;
    if (t.kind == Kind::start) {
      if (depth++ == 0) start = t.begin;
    } else if (t.kind == Kind::empty) {
      if (depth == 0) found.elements.push_back({t.begin, t.end, true});
    } else if (depth > 0 && --depth == 0) {
      found.elements.push_back({start, t.end, false});
    }
  }
  found.unclosed = depth > 0;
  return found;
}

size_t last_end_tag(const std::string& text, const std::string& name) {
  const std::string open = "</" + name;
  for (size_t at = text.rfind(open); at != std::string::npos; at = at == 0 ? std::string::npos : text.rfind(open, at - 1)) {
    size_t i = at + open.size();
    while (i < text.size() && blank(text[i])) ++i;
    if (i < text.size() && text[i] == '>') return at;
  }
  return std::string::npos;
}

}  // namespace brevant::xml_clean
