// dBASE III: a 32-byte header, 32 bytes per field, 0x0D, then fixed-width
// records that begin with their deletion mark, and 0x1A at the end.
#include "library/dbf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "library/export.h"
#include "library/files.h"
#include "library/text.h"
#include "runtime/support/private_files.h"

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

// A null is a field of blanks, as dBASE leaves a field never given.
std::string cell_text(const Field& f, char source_type, const Value& v) {
  if (v.is_null()) return "";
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

// A dBASE name: a letter first ("X" put before any other), then letters,
// digits and "_" in capitals (anything else "_"), as a heading becomes a
// column name; cut to `length`.
std::string dbf_name(const std::string& name, size_t length = 10) { return xvalatt(name).substr(0, length); }

// A field name not yet in `taken`: made a dBASE name cut to 10 characters,
// and one met before numbered at its end (DESCRIPCIO, DESCRIPCI2), as the
// spreadsheet import names its columns.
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
  return replace_file(path, out, 0666, error);
}

namespace {

// The code page of the header's language driver byte. 0 (none given) and
// the bytes not listed read as Windows Western, as the tables written here
// are.
int code_page(unsigned char driver) {
  static const struct {
    unsigned char driver;
    int page;
  } pages[] = {
      {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x08, 865},  {0x09, 437},  {0x0A, 850},  {0x0B, 437},
      {0x0D, 437},  {0x0E, 850},  {0x0F, 437},  {0x10, 850},  {0x11, 437},  {0x12, 850},  {0x13, 932},
      {0x14, 850},  {0x15, 437},  {0x16, 850},  {0x17, 865},  {0x18, 437},  {0x19, 437},  {0x1A, 850},
      {0x1B, 437},  {0x1C, 863},  {0x1D, 850},  {0x1F, 852},  {0x22, 852},  {0x23, 852},  {0x24, 860},
      {0x25, 850},  {0x26, 866},  {0x37, 850},  {0x40, 852},  {0x4D, 936},  {0x4E, 949},  {0x4F, 950},
      {0x50, 874},  {0x57, 1252}, {0x58, 1252}, {0x59, 1252}, {0x64, 852},  {0x65, 866},  {0x66, 865},
      {0x67, 861},  {0x6A, 737},  {0x6B, 857},  {0x6C, 863},  {0x78, 950},  {0x79, 949},  {0x7A, 936},
      {0x7B, 932},  {0x7C, 874},  {0x86, 737},  {0x87, 852},  {0x88, 857},  {0xC8, 1250}, {0xC9, 1251},
      {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257},
  };
  for (const auto& p : pages)
    if (p.driver == driver) return p.page;
  return 1252;
}

// The table's bytes as UTF-8; a byte the code page leaves undefined reads
// as "?".
std::string decode(const std::string& bytes, int page) {
  if (page == 1252) return from_cp1252(bytes);
  bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return bytes;
  std::string out;
  if (!convert_text(bytes, "UTF-8", ("CP" + std::to_string(page)).c_str(), out)) return from_cp1252(bytes);
  return out;
}

unsigned long get_be(const std::string& s, size_t at, int bytes) {
  unsigned long v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

std::optional<std::string> whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

// The memo file beside the table: the table's name with .dbt (dBASE) or
// .fpt (FoxPro), its extension in the table's capitals or the other ones.
std::optional<std::string> memo_file(const std::string& table, bool foxpro, std::string& name) {
  namespace fs = std::filesystem;
  fs::path p(table);
  std::string ext = p.extension().string();
  bool capitals = !ext.empty() && std::isupper(static_cast<unsigned char>(ext.back()));
  const std::string lower = foxpro ? ".fpt" : ".dbt", higher = foxpro ? ".FPT" : ".DBT";
  const std::string first = capitals ? higher : lower, second = capitals ? lower : higher;
  for (const std::string& e : {first, second}) {
    fs::path m = p;
    m.replace_extension(e);
    std::error_code ec;
    if (!fs::is_regular_file(m, ec)) continue;
    name = m.filename().string();
    return whole_file(m.string());
  }
  name = fs::path(p).replace_extension(first).filename().string();
  return std::nullopt;
}

// The text of memo block `block`: dBASE III ends it with 0x1A; dBASE IV
// opens it with FF FF 08 00 and its length (the eight bytes included);
// FoxPro opens it with its type and length, both big-endian, after a header
// that gives the block size. nullopt when the memo runs past the file.
std::optional<std::string> memo_text(const std::string& m, bool foxpro, size_t dbase_block, unsigned long block) {
  if (foxpro) {
    if (m.size() < 8) return std::nullopt;
    size_t size = get_be(m, 6, 2);
    size_t at = block * size;
    if (size == 0 || at > m.size() || m.size() - at < 8) return std::nullopt;
    size_t length = get_be(m, at + 4, 4);
    if (m.size() - at - 8 < length) return std::nullopt;
    return m.substr(at + 8, length);
  }
  size_t at = block * dbase_block;
  if (at >= m.size()) return std::nullopt;
  if (m.size() - at >= 8 && m.compare(at, 4, "\xFF\xFF\x08\x00", 4) == 0) {
    size_t length = get(m, at + 4, 4);
    if (length < 8 || m.size() - at < length) return std::nullopt;
    return m.substr(at + 8, length - 8);
  }
  size_t stop = m.find('\x1A', at);
  if (stop == std::string::npos) return std::nullopt;
  return m.substr(at, stop - at);
}

bool digits_only(const std::string& t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// yyyymmdd; anything else (blanks, 20240230, 2024-3-1) is the empty date.
Date dbf_date(const std::string& t) {
  if (t.size() != 8 || !digits_only(t)) return Date();
  Date d(std::stoi(t.substr(0, 4)), std::stoi(t.substr(4, 2)), std::stoi(t.substr(6, 2)));
  return d.valid() ? d : Date();
}

std::optional<ResultCursor> refused(std::string& reason, std::string why) {
  reason = std::move(why);
  return std::nullopt;
}

// The version bytes read: dBASE III and IV and FoxPro 2 without memo
// fields (0x03), dBASE III with them (0x83), dBASE IV with them (0x8B),
// FoxPro 2 with them (0xF5).
bool known_version(unsigned char version) {
  return version == 0x03 || version == 0x83 || version == 0x8B || version == 0xF5;
}

// A byte as 0x7B, or as 'I' (0x49) where it is a letter or a sign.
std::string byte_text(unsigned char c, bool as_char = true) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  if (as_char && c > 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "' (" + buf + ")";
  return buf;
}

// Why a field's description is none of those formats' ("" when it is one):
// the types they define (character, numeric, float, date, logical, memo)
// at widths a field of that type can have, none of them 0.
std::string field_fault(const Field& f) {
  const std::string what = "the field " + f.name + " ";
  switch (f.type) {
    case 'C':
      if (f.width == 0) return what + "is a character field of width 0";
      return "";
    case 'N':
    case 'F':
      if (f.width == 0 || f.width > 20)
        return what + "is a number field of width " + std::to_string(f.width) + " (1 to 20)";
      return "";
    case 'D':
      return f.width == 8 ? "" : what + "is a date field of width " + std::to_string(f.width) + " (8)";
    case 'L':
      return f.width == 1 ? "" : what + "is a logical field of width " + std::to_string(f.width) + " (1)";
    case 'M':
      return f.width == 10 ? "" : what + "is a memo field of width " + std::to_string(f.width) + " (10)";
    default:
      return what + "has the type " + byte_text(static_cast<unsigned char>(f.type)) +
             ", which no dBASE III, dBASE IV or FoxPro 2 table has (C, N, F, D, L, M)";
  }
}

// The memo texts a table may give together: as much as its memo file
// holds, or 64 MB when that is more. Each memo of a table has its own
// block, so only a table whose fields name blocks over and over (a file
// made to be read as gigabytes) passes it.
constexpr size_t k_memo_slack = size_t{64} << 20;

}  // namespace

std::optional<ResultCursor> read_dbf(const std::string& path) {
  std::string reason;
  return read_dbf(path, reason);
}

std::optional<ResultCursor> read_dbf(const std::string& path, std::string& reason) {
  reason.clear();
  std::optional<std::string> file = whole_file(path);
  if (!file) return refused(reason, "cannot read " + path);
  const std::string& b = *file;
  const unsigned char version = b.empty() ? 0 : static_cast<unsigned char>(b[0]);
  const bool foxpro = version == 0xF5;
  if (b.size() < 32) return refused(reason, path + " is not a dBASE table");
  if (!known_version(version))
    return refused(reason, path + " is not a dBASE table: its version byte " + byte_text(version, false) +
                               " is none of dBASE III's, dBASE IV's or FoxPro 2's (0x03, 0x83, 0x8B, 0xF5)");
  const unsigned long count = get(b, 4, 4);
  const size_t header_len = get(b, 8, 2), record = get(b, 10, 2);
  const int page = code_page(static_cast<unsigned char>(b[29]));
  if (header_len < 33 || header_len > b.size())
    return refused(reason, "the header's length " + std::to_string(header_len) + " does not fit the file's " +
                               std::to_string(b.size()) + " bytes");
  std::vector<Field> fields;
  std::vector<CursorColumn> cols;
  size_t at = 32, used = 1;
  for (; at < header_len && b[at] != '\x0D'; at += 32) {
    if (header_len - at < 32) return refused(reason, "a field's description runs past the header");
    std::string name(b.data() + at, 11);
    name = decode(name.substr(0, name.find('\0')), page);
    Field f{name, b[at + 11], static_cast<unsigned char>(b[at + 16]), static_cast<unsigned char>(b[at + 17])};
    if (f.type == 'B' || f.type == 'G' || f.type == 'P')
      return refused(reason, "the field " + name + " holds binary data of the memo file, which is not read");
    if (std::string fault = field_fault(f); !fault.empty()) return refused(reason, fault);
    fields.push_back(f);
    used += static_cast<size_t>(f.width);
    char type = (f.type == 'N' || f.type == 'F') ? 'N' : (f.type == 'D' || f.type == 'L') ? f.type : 'C';
    cols.push_back({name, type, f.width, type == 'N' ? f.decimals : 0});
  }
  if (at >= header_len) return refused(reason, "the header has no end of its fields");
  if (record < used)
    return refused(reason, "the record length " + std::to_string(record) + " is shorter than its fields' " +
                               std::to_string(used));
  const size_t held = (b.size() - header_len) / record;
  if (held < count)
    return refused(reason, "the header counts " + std::to_string(count) + " records and the file holds " +
                               std::to_string(held));

  std::optional<std::string> memos;
  std::string memo_name;
  size_t dbase_block = 512;
  for (const Field& f : fields) {
    if (f.type != 'M' || memos) continue;
    memos = memo_file(path, foxpro, memo_name);
    if (!memos) return refused(reason, "the memo field " + f.name + " has no memo file " + memo_name);
    // dBASE IV gives its block size in the memo file's header.
    if (version == 0x8B && memos->size() >= 22 && get(*memos, 20, 2) != 0) dbase_block = get(*memos, 20, 2);
  }

  // A memo block named again is read once; the texts given together stay
  // within the bound above, counted in the memo file's bytes.
  std::map<unsigned long, std::pair<size_t, std::string>> memo_texts;
  const size_t memo_bound = memos ? std::max(memos->size(), k_memo_slack) : 0;
  size_t memo_given = 0;
  std::vector<std::vector<Value>> rows;
  for (unsigned long r = 0; r < count; ++r) {
    size_t rec = header_len + r * record;
    if (b[rec] == '*') continue;
    if (b[rec] != ' ')
      return refused(reason, "record " + std::to_string(r + 1) + " is marked " +
                                 byte_text(static_cast<unsigned char>(b[rec])) +
                                 ", neither live (' ') nor deleted ('*')");
    size_t pos = rec + 1;
    std::vector<Value> row;
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string t = b.substr(pos, static_cast<size_t>(fields[i].width));
      pos += static_cast<size_t>(fields[i].width);
      if (fields[i].type == 'M') {
        std::string block = trim_blanks(t);
        if (block.empty()) {
          row.emplace_back(std::string());
          continue;
        }
        const std::pair<size_t, std::string>* text = nullptr;
        static const std::pair<size_t, std::string> none;
        if (digits_only(block) && block.size() <= 10) {
          unsigned long n = std::stoul(block);
          if (n == 0) {
            text = &none;
          } else if (auto known = memo_texts.find(n); known != memo_texts.end()) {
            text = &known->second;
          } else if (std::optional<std::string> read = memo_text(*memos, foxpro, dbase_block, n)) {
            text = &memo_texts.emplace(n, std::make_pair(read->size(), decode(*read, page))).first->second;
          }
        }
        if (!text)
          return refused(reason, "the memo field " + fields[i].name + " of record " + std::to_string(r + 1) +
                                     " is not in " + memo_name);
        memo_given += text->first;
        if (memo_given > memo_bound)
          return refused(reason, "the memo texts come to more than " + std::to_string(memo_bound) +
                                     " bytes by the memo field " + fields[i].name + " of record " +
                                     std::to_string(r + 1) + ": the table names the blocks of " + memo_name +
                                     " over and over, and a table's memo texts are read up to the size of its "
                                     "memo file or 64 MB");
        row.emplace_back(text->second);
        cols[i].width = std::max<int>(cols[i].width, static_cast<int>(char_count(row.back().text())));
        continue;
      }
      switch (cols[i].type) {
        case 'N':
          row.emplace_back(Decimal::from_text(trim_blanks(t)));
          break;
        case 'D':
          row.emplace_back(dbf_date(t));
          break;
        case 'L':
          row.emplace_back(t == "T" || t == "t" || t == "Y" || t == "y");
          break;
        default:
          row.emplace_back(decode(t, page));
      }
    }
    rows.push_back(std::move(row));
  }
  // A memo column is as wide as its longest text.
  ResultCursor c(std::move(cols));
  for (std::vector<Value>& row : rows) c.append(std::move(row));
  c.go_top();
  return c;
}

}  // namespace brevant::xkernel
