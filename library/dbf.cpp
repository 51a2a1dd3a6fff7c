// dBASE III: a 32-byte header, 32 bytes per field, 0x0D, then fixed-width
// records that begin with their deletion mark, and 0x1A at the end.
#include "library/dbf.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>

#include "library/files.h"
#include "library/text.h"

namespace brevant::xkernel {

namespace {

void put16(std::string& s, size_t at, unsigned v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, size_t at, unsigned long v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
unsigned long get(const std::string& s, size_t at, int bytes) {
  unsigned long v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<unsigned long>(static_cast<unsigned char>(s[at + i])) << (8 * i);
  return v;
}

struct Field {
  std::string name;
  char type;  // C N D L
  int width;
  int decimals;
};

std::string number_text(const Value& v, int decimals) { return v.number().round(decimals).to_string(decimals); }

std::string datetime_text(const DateTime& t) {
  if (t.empty()) return "";
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.date.year, t.date.month, t.date.day, t.hour,
                t.minute, t.second);
  return buf;
}

std::string cell_text(const Field& f, char source_type, const Value& v) {
  switch (f.type) {
    case 'N':
      return number_text(v, f.decimals);
    case 'D': {
      Date d = v.date();
      if (d.empty()) return "";
      char buf[12];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
      return buf;
    }
    case 'L':
      return v.logical() ? "T" : "F";
    default:
      return to_cp1252(source_type == 'T' ? datetime_text(v.datetime()) : rtrim_blanks(v.text()));
  }
}

std::string dbf_name(const std::string& name, size_t length = 10) {
  std::string n = upper(name).substr(0, length);
  for (char& c : n)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) c = '_';
  return n;
}

// A field name not yet in `taken`: cut to 10 characters, and one met before
// numbered at its end (DESCRIPCIO, DESCRIPCI2), as the spreadsheet import
// names its columns.
std::string unique_dbf_name(const std::string& name, std::set<std::string>& taken) {
  std::string n = dbf_name(name);
  for (int k = 2; taken.count(n); ++k) {
    std::string suffix = std::to_string(k);
    n = dbf_name(name, 10 - suffix.size()) + suffix;
  }
  taken.insert(n);
  return n;
}

}  // namespace

bool write_dbf(const std::string& path, const ResultCursor& rows, const std::vector<size_t>& columns,
               std::string& error) {
  std::vector<Field> fields;
  std::vector<char> sources;
  std::set<std::string> names;
  for (size_t k : columns) {
    const CursorColumn& c = rows.columns().at(k);
    Field f{unique_dbf_name(c.name, names), c.type == 'T' ? 'C' : c.type, c.width, 0};
    if (f.type != 'N' && f.type != 'D' && f.type != 'L') f.type = 'C';
    if (f.type == 'N') f.decimals = std::clamp(c.decimals, 0, 15);
    if (f.type == 'D') f.width = 8;
    if (f.type == 'L') f.width = 1;
    if (c.type == 'T') f.width = 19;
    fields.push_back(f);
    sources.push_back(c.type);
  }
  // Widths grow to the widest value; a value wider than the format's field
  // (a number of 20 characters, a text of 254) refuses the file.
  for (size_t i = 0; i < fields.size(); ++i) {
    Field& f = fields[i];
    if (f.type == 'N') f.width = std::max(f.width, f.decimals + (f.decimals ? 2 : 1));
    if (f.type == 'C') f.width = std::max(f.width, 1);
    if (f.type != 'N' && f.type != 'C') continue;
    const int limit = f.type == 'N' ? 20 : 254;
    f.width = std::min(f.width, limit);
    for (size_t r = 0; r < rows.row_count(); ++r) {
      std::string t = cell_text(f, sources[i], rows.row(r)[columns[i]]);
      if (t.size() > static_cast<size_t>(limit)) {
        std::string what =
            f.type == 'N' ? "the number " + t + " is wider than the 20 characters a dBASE number field holds"
                          : "a text of " + std::to_string(t.size()) +
                                " characters is longer than the 254 characters a dBASE character field holds";
        error = "column " + f.name + ", row " + std::to_string(r + 1) + ": " + what;
        return false;
      }
      f.width = std::max<int>(f.width, static_cast<int>(t.size()));
    }
  }
  unsigned long record = 1;
  for (const Field& f : fields) record += static_cast<unsigned>(f.width);
  unsigned long header_len = 32 + 32 * fields.size() + 1;
  if (record > 65535) {
    error = "a record of " + std::to_string(record) + " bytes is longer than the 65,535 a dBASE table holds";
    return false;
  }
  if (header_len > 65535) {
    error = std::to_string(fields.size()) + " fields are more than the 2,046 a dBASE table's header holds";
    return false;
  }

  std::string out(32, '\0');
  out[0] = 0x03;
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  out[1] = static_cast<char>(tm.tm_year % 100);
  out[2] = static_cast<char>(tm.tm_mon + 1);
  out[3] = static_cast<char>(tm.tm_mday);
  put32(out, 4, rows.row_count());
  put16(out, 8, static_cast<unsigned>(header_len));
  put16(out, 10, static_cast<unsigned>(record));
  out[29] = 0x03;  // language driver: Windows ANSI (code page 1252)
  for (const Field& f : fields) {
    std::string d(32, '\0');
    std::copy(f.name.begin(), f.name.end(), d.begin());
    d[11] = f.type;
    d[16] = static_cast<char>(f.width);
    d[17] = static_cast<char>(f.decimals);
    out += d;
  }
  out += '\x0D';
  out.reserve(out.size() + rows.row_count() * record + 1);
  for (size_t r = 0; r < rows.row_count(); ++r) {
    out += ' ';
    for (size_t i = 0; i < fields.size(); ++i) {
      const Field& f = fields[i];
      std::string t = cell_text(f, sources[i], rows.row(r)[columns[i]]);
      std::string pad(static_cast<size_t>(f.width) - t.size(), ' ');
      out += f.type == 'N' ? pad + t : t + pad;
    }
  }
  out += '\x1A';
  // Written beside the name and renamed to it: a link there is replaced.
  if (WriteFileFromString(path, out) != static_cast<long>(out.size())) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

std::optional<ResultCursor> read_dbf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  std::string b = s.str();
  if (b.size() < 33 || (b[0] & 0x07) != 0x03) return std::nullopt;
  unsigned long count = get(b, 4, 4);
  size_t header_len = get(b, 8, 2), record = get(b, 10, 2);
  if (header_len > b.size() || record == 0) return std::nullopt;
  std::vector<Field> fields;
  std::vector<CursorColumn> cols;
  for (size_t at = 32; at + 32 <= header_len && b[at] != '\x0D'; at += 32) {
    std::string name(b.data() + at, 11);
    name = name.substr(0, name.find('\0'));
    Field f{name, b[at + 11], static_cast<unsigned char>(b[at + 16]), static_cast<unsigned char>(b[at + 17])};
    fields.push_back(f);
    char type = (f.type == 'N' || f.type == 'F') ? 'N' : (f.type == 'D' || f.type == 'L') ? f.type : 'C';
    cols.push_back({name, type, f.width, type == 'N' ? f.decimals : 0});
  }
  ResultCursor c(cols);
  for (unsigned long r = 0; r < count; ++r) {
    size_t at = header_len + r * record;
    if (at + record > b.size()) break;
    if (b[at] == '*') continue;
    size_t pos = at + 1;
    std::vector<Value> row;
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string t = b.substr(pos, static_cast<size_t>(fields[i].width));
      pos += static_cast<size_t>(fields[i].width);
      switch (cols[i].type) {
        case 'N':
          row.emplace_back(Decimal::from_text(trim_blanks(t)));
          break;
        case 'D': {
          int y = 0, m = 0, d = 0;
          Date date;
          if (std::sscanf(t.c_str(), "%4d%2d%2d", &y, &m, &d) == 3) date = Date(y, m, d);
          row.emplace_back(date);
          break;
        }
        case 'L':
          row.emplace_back(t == "T" || t == "t" || t == "Y" || t == "y");
          break;
        default:
          row.emplace_back(from_cp1252(t));
      }
    }
    c.append(std::move(row));
  }
  c.go_top();
  return c;
}

}  // namespace brevant::xkernel
