// The library's value, number, text, date, type, message and byte functions.
#include "library/values.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "library/text.h"
#include "runtime/support/operator.h"
#include "runtime/support/picture.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"

namespace brevant::xkernel {

// ---- numbers and number texts ----

Decimal xround(const Decimal& n) { return n.round_price(); }

Decimal xtrunc(const Decimal& n) { return n.trunc(2); }

Value xmin(const Value& a, const Value& b) {
  if (a.type() != b.type() || a.is_null()) return Value();
  return compare_values(b, a) < 0 ? b : a;
}

std::string strx(const Decimal& n, int width, std::optional<int> decimals) {
  int places = std::max(decimals.value_or(0), 0);
  if (width < 1) return "";
  std::string text;
  for (int d = places; d >= 0 && text.empty(); --d) {
    std::string s = n.to_string(d);
    if (static_cast<int>(s.size()) <= width) text = s;
  }
  if (text.empty()) return std::string(width, '*');
  if (places != 0 && text.find_first_of(".,") != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && (text.back() == '.' || text.back() == ',')) text.pop_back();
  }
  return text;
}

std::string xtransform(const Decimal& n, const std::string& picture) {
  // An overflow has no separators left to exchange.
  std::string out = qv_picture(n, picture);
  for (char& c : out) {
    if (c == ',') {
      c = '.';
    } else if (c == '.') {
      c = ',';
    }
  }
  return out;
}

// ---- texts ----

std::string truncx(const std::string& text, int length) {
  std::string t = trim_blanks(text);
  if (length < 0) length = 0;
  if (char_count(t) <= static_cast<size_t>(length)) return t;
  if (length > 5) return left_chars(t, length - 3) + "...";
  return left_chars(t, length);
}

namespace {

bool empty_char(const std::string& s, size_t byte) {
  char c = s[byte];
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

int applyWordWrap(const std::string& text, int width, std::vector<std::string>& lines) {
  if (width < 1) width = 1;
  std::string rest = trim_blanks(text);
  int count = 0;
  while (!rest.empty()) {
    std::string line = left_chars(rest, width);
    size_t next = line.size();  // byte of the character right after the line
    if (next < rest.size() && !empty_char(rest, next)) {
      size_t blank = line.rfind(' ');
      if (blank != std::string::npos) {
        rest = rest.substr(blank + 1);
        line = line.substr(0, blank);
      } else {
        rest = rest.substr(next);
      }
    } else {
      rest = next < rest.size() ? rest.substr(next + 1) : std::string();
    }
    rest = ltrim_blanks(rest);
    ++count;
    if (lines.size() < static_cast<size_t>(count)) lines.resize(count);
    lines[count - 1] = line;
  }
  return count;
}

std::string xPadL(const Value& value, int length, const std::string& fill) {
  std::string text = plain_text(value);
  std::string pad = fill.empty() ? std::string(" ") : left_chars(fill, 1);
  size_t have = char_count(text);
  std::string out;
  for (size_t i = have; i < static_cast<size_t>(std::max(length, 0)); ++i) out += pad;
  return out + text;
}

// ---- dates and datetimes ----

std::string dtosx(const Date& date) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4d-%02d-%02d", date.year, date.month, date.day);
  return buf;
}

std::string xdtoc(const Date& date, int flag) {
  if (flag != 1) return date_dmy(date);
  if (date.empty()) return std::string(8, ' ');
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", date.year, date.month, date.day);
  return buf;
}

std::string xttoc(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%02d%02d%02d", t.date.year % 100, t.date.month,
                t.date.day, t.hour, t.minute, t.second);
  return buf;
}

std::string ttocx(const DateTime& t) {
  if (t.empty()) return "";
  return date_dmy(t.date) + " " + two_digits(t.hour) + ":" + two_digits(t.minute);
}

void xaammdd(const Date& start, const Date& end, int& years, int& months, int& days) {
  if (start > end) return;
  int ys = start.year, ms = start.month, ds = start.day;
  int ye = end.year, me = end.month, de = end.day;
  int last = me == 1 ? days_in_month(ye - 1, 12) : days_in_month(ye, me - 1);
  // A start day the month before the end's month does not have counts as
  // that month's last day, so the days never come out negative (31 January
  // to 1 March is one month and one day).
  int ds_in_last = std::min(ds, last);
  if (ms <= me) {
    if (ds <= de) {
      years = ye - ys;
      months = me - ms;
      days = de - ds;
    } else {
      years = ye - ys - (ms == me ? 1 : 0);
      months = (me - ms - 1 + 12) % 12;
      days = last - ds_in_last + de;
    }
  } else {
    years = ye - ys - 1;
    if (ds > de) {
      months = me - ms + 11;
      days = last - ds_in_last + de;
    } else {
      months = me - ms + 12;
      days = de - ds;
    }
  }
}

int xdifanios(const Date& start, const Date& end) {
  int y = 0, m = 0, d = 0;
  xaammdd(start, end, y, m, d);
  return y;
}

int xdifmeses(const Date& start, const Date& end) {
  int y = 0, m = 0, d = 0;
  xaammdd(start, end, y, m, d);
  return m;
}

int xdifdias(const Date& start, const Date& end) {
  int y = 0, m = 0, d = 0;
  xaammdd(start, end, y, m, d);
  return d;
}

// ---- types ----

std::string xtype(const Value& value) { return std::string(1, value.type()); }

bool xisNull(const Value& value) { return value.is_null(); }

Value xcast(const Value& value, const std::string& type) {
  char to = type.size() == 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(type[0]))) : '?';
  char from = value.type();
  if (from == to) return value;
  switch (from * 256 + to) {
    case 'D' * 256 + 'C': return date_dmy(value.date());
    case 'C' * 256 + 'D': return read_date_dmy(value.text());
    case 'N' * 256 + 'C': return value.number().to_string(0);
    case 'C' * 256 + 'N': return leading_number(value.text());
    case 'D' * 256 + 'T': return DateTime(value.date());
    case 'T' * 256 + 'D': return value.datetime().date;
    case 'C' * 256 + 'T': return read_datetime_dmy(value.text());
    case 'T' * 256 + 'C': return datetime_dmy(value.datetime());
    default: break;
  }
  switch (to) {
    case 'C': return "";
    case 'N': return 0;
    case 'D': return Date();
    case 'T': return DateTime();
    case 'L': return false;
    default: return Value::null();
  }
}

// ---- messages ----

int msgnw(const std::string& text) {
  qv_msgw(text);
  return 0;
}

int askYN(const std::string& message) {
  Answer a = op().message_box(message, "Confirmación de usuario", Icon::Question, Buttons::YesNo,
                              Answer::No);
  return a == Answer::Yes ? 6 : 7;
}

int askYNC(const std::string& message) {
  Answer a = op().message_box(message, "Confirmación de usuario", Icon::Question,
                              Buttons::YesNoCancel, Answer::No);
  return a == Answer::Yes ? 6 : a == Answer::No ? 7 : 2;
}

void nop(const Value&) {}

// ---- codes and bytes ----

int xEAN13B(const std::string& digits) {
  int sum = 0;
  int k = 0;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    ++k;
    int d = *it >= '0' && *it <= '9' ? *it - '0' : 0;
    sum += k % 2 == 1 ? d * 3 : d;
  }
  return (10 - sum % 10) % 10;
}

namespace {
unsigned byte_at(const std::string& s, size_t i) {
  return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u;
}

// The 256 substitute bytes of the installation's table, or nullopt when the
// file cannot be read or does not hold exactly 256 two-digit hex values.
std::optional<std::string> substitution_table(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string table;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line.substr(0, line.find('#')));
    std::string word;
    while (words >> word) {
      if (word.size() != 2 || !std::isxdigit(static_cast<unsigned char>(word[0])) ||
          !std::isxdigit(static_cast<unsigned char>(word[1]))) {
        return std::nullopt;
      }
      table += static_cast<char>(std::stoi(word, nullptr, 16));
    }
  }
  if (table.size() != 256) return std::nullopt;
  return table;
}
}  // namespace

long buf2word(const std::string& bytes) { return byte_at(bytes, 0) + 256L * byte_at(bytes, 1); }

std::uint32_t buf2dword(const std::string& bytes) {
  return byte_at(bytes, 0) | byte_at(bytes, 1) << 8 | byte_at(bytes, 2) << 16 |
         static_cast<std::uint32_t>(byte_at(bytes, 3)) << 24;
}

std::string xencripta(const std::string& text) {
  std::string path = setting("BREVANT_PASSWORD_TABLE", "");
  if (path.empty()) return text;
  std::optional<std::string> table = substitution_table(path);
  if (!table) return "";
  std::string out = text;
  for (char& c : out) c = (*table)[static_cast<unsigned char>(c)];
  return out;
}

std::string encripta(const std::string& text) {
  std::string ten = text.substr(0, 10);
  ten.resize(10, ' ');
  return xencripta(ten);
}

}  // namespace brevant::xkernel
