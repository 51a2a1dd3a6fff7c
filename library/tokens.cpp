// The tokenizer and the range.
#include "library/tokens.h"

#include "library/text.h"

namespace brevant::xkernel {

// Cuts a text into tokens by moving one position, `i`, through it; nextToken and hasMoreTokens
// share that position, and nextToken leaves its result in svalue and nvalue. The options for
// numbers and returned separators are read on each call, so they belong before the first token is
// taken. xtoken walks such a tokenizer to the n-th token. The range code drives one with "," and
// "-" handed back, turns the tokens into pairs of bounds with a small state machine, and tests
// values against those pairs.
void StringTokenizer::init(const std::string& text, std::optional<std::string> separators) {
  texto = text;
  if (separators) sep = *separators;
}

void StringTokenizer::skip() {
  long n = static_cast<long>(texto.size());
  while (i <= n) {
    char c = texto[i - 1];
    if (!(blank(static_cast<unsigned char>(c)) || (separator(c) && !retsep))) break;
    ++i;
  }
}

int StringTokenizer::nextToken() {
  svalue.clear();
  nvalue = Decimal();
  long n = static_cast<long>(texto.size());
  if (i > n) return -1;
  skip();
  bool all_digits = true;
  // Beyond this many digits the number is no longer counted, so it cannot
  // overflow; the token still counts as a number.
  const Decimal limit(100000000000000000LL);
  while (i <= n) {
    char c = texto[i - 1];
    unsigned char code = static_cast<unsigned char>(c);
    // A control character ends a token even when it is no separator, while a space stays inside:
    // "a b\nc" gives "a b" and "c".
    if (separator(c) || (code < 32 && code != 0)) break;
    svalue += c;
    if (parsen && all_digits) {
      if (c >= '0' && c <= '9') {
        if (nvalue < limit) nvalue = nvalue * Decimal(10) + Decimal(c - '0');
      } else {
        all_digits = false;
      }
    }
    ++i;
  }
  // A returned separator that ends a token stays in place for the next call, which finds svalue
  // empty and makes it the token: "a,b" gives "a", ",", "b".
  if (i <= n && separator(texto[i - 1]) && retsep) {
    if (svalue.empty()) {
      svalue = texto[i - 1];
      ++i;
    }
  } else {
    ++i;
  }
  if (svalue.empty()) return -1;
  int result = parsen && all_digits ? 2 : 1;
  // Quotes are taken off after the cut, so a separator between them still splits. A lone quote is
  // kept, and '' gives result 1 with an empty svalue.
  if (result == 1 && svalue.size() >= 2 && (svalue.front() == '\'' || svalue.front() == '"') &&
      svalue.back() == svalue.front()) {
    svalue = svalue.substr(1, svalue.size() - 2);
  }
  return result;
}

bool StringTokenizer::hasMoreTokens() {
  // This moves the position, but only over what nextToken would skip too, so asking twice loses
  // nothing.
  skip();
  return i <= static_cast<long>(texto.size());
}

std::shared_ptr<StringTokenizer> tokenizer(const std::string& text,
                                           std::optional<std::string> separators) {
  auto t = std::make_shared<StringTokenizer>();
  t->init(text, std::move(separators));
  return t;
}

bool hasMoreTokens(StringTokenizer& t) { return t.hasMoreTokens(); }
int nextToken(StringTokenizer& t) { return t.nextToken(); }
std::string sToken(const StringTokenizer& t) { return t.svalue; }
Decimal nToken(const StringTokenizer& t) { return t.nvalue; }

std::string xtoken(const std::string& text, std::optional<std::string> separators, long n) {
  if (n < 1) return "";
  auto t = tokenizer(text, std::move(separators));
  for (long k = 1; k < n; ++k) {
    if (!t->hasMoreTokens()) return "";
    t->nextToken();
  }
  if (!t->hasMoreTokens()) return "";
  t->nextToken();
  return t->svalue;
}

// ---- ranges ----

void qorRange::init(const std::string& code, const std::string& type, const std::string& text) {
  tipo = type;
  codigo = code;
  if (code.empty()) {
    tope = -2;
    return;
  }
  if (!parse(text)) tope = -1;
}

Value qorRange::value_of(const std::string& token) const {
  if (tipo == "N") return leading_number(token);
  return token;
}

bool qorRange::parse(const std::string& text) {
  StringTokenizer t;
  t.init(text, ",-");
  t.returnSeparators();
  tope = 0;
  _array.clear();
  // State 1 awaits a low bound, 2 follows it, 3 awaits the high bound after a dash, and 4 accepts
  // only a comma. "1,3-5" becomes the pairs (1,1) and (3,5).
  int state = 1;
  while (t.nextToken() != -1) {
    const std::string& token = t.svalue;
    bool comma = token == ",", dash = token == "-";
    switch (state) {
      case 1:
        if (comma || dash) return false;
        ++tope;
        _array.emplace_back(value_of(token), value_of(token));
        state = 2;
        break;
      case 2:
        if (comma) {
          state = 1;
        } else if (dash) {
          state = 3;
        } else {
          return false;
        }
        break;
      case 3:
        if (comma || dash) return false;
        _array.back().second = value_of(token);
        state = 4;
        break;
      default:
        if (!comma) return false;
        state = 1;
        break;
    }
  }
  // Only a dash without its high bound is an invalid ending; an empty text or a last comma is
  // accepted.
  return state != 3;
}

namespace {
// Texts compare as the platform compares them, trailing blanks aside.
int range_compare(const Value& a, const Value& b) {
  if (a.is_text() && b.is_text()) return compare_values(rtrim_blanks(a.text()), rtrim_blanks(b.text()));
  return compare_values(a, b);
}
}  // namespace

bool qorRange::isElement(const Value& value) const {
  // The type is tested before the -2 case, so even the range of every value refuses another type.
  if (std::string(1, value.type()) != tipo) return false;
  if (tope == -2) return true;
  if (tope <= 0) return false;
  for (const auto& [low, high] : _array) {
    // Both bounds belong to the range; a reversed pair such as 5-3 holds nothing.
    if (range_compare(low, value) <= 0 && range_compare(value, high) <= 0) return true;
  }
  return false;
}

std::shared_ptr<qorRange> parseRange(const std::string& code, const std::string& type,
                                     const std::string& text) {
  auto r = std::make_shared<qorRange>();
  r->init(code, type, text);
  return r;
}

bool rangeValid(const qorRange& range) { return range.isValid(); }
bool rangeElement(const qorRange& range, const Value& value) { return range.isElement(value); }

}  // namespace brevant::xkernel
