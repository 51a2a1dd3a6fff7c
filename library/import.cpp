// The text import of a spreadsheet's tab-delimited file, and the PDF
// conversion through LibreOffice.
#include "library/import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <vector>

#include "library/export.h"
#include "library/files.h"
#include "library/resultdef.h"
#include "library/text.h"
#include "runtime/support/qvdocument.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant::xkernel {

namespace {

std::vector<UnreadCell>& unread() {
  static std::vector<UnreadCell> cells;
  return cells;
}

using Sheet = std::vector<std::vector<std::string>>;

// Tab-separated cells, a double quote opening a quoted cell in which "" is
// one quote; CR LF, LF or CR end a row.
Sheet parse(const std::string& text) {
  Sheet rows(1);
  std::string cell;
  bool quoted = false, was_quoted = false;
  auto end_cell = [&] {
    rows.back().push_back(cell);
    cell.clear();
    was_quoted = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        cell += c;
      }
    } else if (c == '"' && cell.empty() && !was_quoted) {
      quoted = was_quoted = true;
    } else if (c == '\t') {
      end_cell();
    } else if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      end_cell();
      rows.emplace_back();
    } else {
      cell += c;
    }
  }
  if (!cell.empty() || was_quoted || !rows.back().empty()) end_cell();
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

std::optional<Decimal> number_of(const std::string& cell) {
  std::string t = trim_blanks(cell);
  if (t.empty()) return std::nullopt;
  return Decimal::parse(t);
}

// The whole number of 1 to `most` digits, or -1.
int digits_of(const std::string& t, size_t most) {
  if (t.empty() || t.size() > most || t.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::stoi(t);
}

// dd/mm/yyyy, dd/mm/yy or yyyy-mm-dd (day and month of one or two digits),
// with an optional time after a blank. A year of two digits is read as a
// spreadsheet reads it: 30 to 99 are 1930 to 1999, 00 to 29 are 2000 to
// 2029. A year of any other length (1, 3, 5 digits) is no date.
Date date_of(const std::string& cell) {
  std::string t = trim_blanks(cell);
  t = t.substr(0, t.find(' '));
  const char sep = t.find('/') != std::string::npos ? '/' : '-';
  const size_t first = t.find(sep);
  const size_t second = first == std::string::npos ? first : t.find(sep, first + 1);
  if (second == std::string::npos || t.find(sep, second + 1) != std::string::npos) return Date();
  const std::string a = t.substr(0, first), b = t.substr(first + 1, second - first - 1), c = t.substr(second + 1);
  int year = -1, month = digits_of(b, 2), day = -1;
  if (sep == '-') {
    if (a.size() == 4) year = digits_of(a, 4);
    day = digits_of(c, 2);
  } else {
    day = digits_of(a, 2);
    if (c.size() == 4) year = digits_of(c, 4);
    if (c.size() == 2) year = digits_of(c, 2) + (digits_of(c, 2) < 30 ? 2000 : 1900);
  }
  if (year < 0 || month < 0 || day < 0) return Date();
  Date d(year, month, day);
  return d.valid() ? d : Date();
}

const std::string& at(const Sheet& s, size_t r, size_t c) {
  static const std::string none;
  return r < s.size() && c < s[r].size() ? s[r][c] : none;
}

}  // namespace

const std::vector<UnreadCell>& fromexcel_unread() { return unread(); }

bool fromexcel(const std::string& file) {
  unread().clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    qv_errmw("No existe el archivo " + file);
    return false;
  }
  std::string bytes = ReadStringfromFile(file);
  if (bytes.empty() && std::filesystem::file_size(file, ec) != 0) {
    qv_errmw("No se pudo leer el archivo " + file);
    return false;
  }
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
  Sheet sheet = parse(qv_valid_utf8(bytes) ? bytes : from_cp1252(bytes));

  struct Column {
    size_t source;
    char type;
    std::string name;
  };
  std::vector<Column> columns;
  std::set<std::string> names;
  xbegin();
  for (size_t c = 0; c < 256 && !sheet.empty() && c < sheet[0].size(); ++c) {
    const std::string& heading = sheet[0][c];
    if (trim_blanks(heading).empty()) continue;
    std::string name = left_chars(xvalatt(heading), 10);
    for (int n = 2; names.count(name); ++n) {
      std::string suffix = std::to_string(n);
      name = left_chars(xvalatt(heading), 10 - suffix.size()) + suffix;
    }
    names.insert(name);
    const std::string& sample = at(sheet, 1, c);
    if (number_of(sample)) {
      xnewatt(name, 'N', 14, 4);
      columns.push_back({c, 'N', name});
    } else if (!date_of(sample).empty()) {
      xnewatt(name, 'D', 8);
      columns.push_back({c, 'D', name});
    } else {
      xnewatt(name, 'C', std::max<int>(30, static_cast<int>(char_count(sample))));
      columns.push_back({c, 'C', name});
    }
  }
  xend();
  if (columns.empty()) {
    // Nothing to read: an empty cursor all the same, so the caller sees no rows.
    set_micursor(ResultCursor());
    return true;
  }
  ResultCursor* cursor = micursor_for_update();
  // Rows from the second on, up to the first whose cells are all empty,
  // zero or blank once read into their columns: that row ends the import,
  // even when rows with values follow it. A sheet has no last row: every
  // row before that one is read.
  for (size_t r = 1; r < sheet.size(); ++r) {
    std::vector<Value> row;
    bool any = false;
    for (const Column& col : columns) {
      const std::string& cell = at(sheet, r, col.source);
      // A cell that is no number (no date) is taken as its column's empty
      // value, and said.
      const bool written = !trim_blanks(cell).empty();
      if (col.type == 'N') {
        const std::optional<Decimal> n = number_of(cell);
        if (!n && written) unread().push_back({r + 1, col.name, cell});
        any = any || (n && !n->is_zero());
        row.push_back(Value(n.value_or(Decimal(0))));
      } else if (col.type == 'D') {
        const Date d = date_of(cell);
        if (d.empty() && written) unread().push_back({r + 1, col.name, cell});
        any = any || !d.empty();
        row.push_back(Value(d));
      } else {
        any = any || !trim_blanks(cell).empty();
        row.push_back(Value(cell));
      }
    }
    if (!any) break;
    cursor->append(std::move(row));
  }
  cursor->go_top();
  if (!unread().empty()) {
    const UnreadCell& first = unread().front();
    const size_t n = unread().size();
    const std::string what = n == 1 ? " celda que no es número ni fecha se tomó vacía"
                                    : " celdas que no son número ni fecha se tomaron vacías";
    qv_msgw("fromexcel: " + std::to_string(n) + what + " (fila " + std::to_string(first.row) + ", columna " +
            first.column + ": \"" + first.text + "\")");
  }
  return true;
}

std::string xrtf2pdf(const std::string& file) {
  namespace fs = std::filesystem;
  std::string name = trim_blanks(file);
  if (name.size() < 4 || upper(name.substr(name.size() - 4)) != ".RTF") return "";
  // The path keeps its case; only the extension's case is free.
  std::error_code ec;
  if (!fs::is_regular_file(name, ec)) return "";
  if (name.find('/') == std::string::npos) name = (fs::current_path(ec) / name).string();
  std::string dir = getTempDir();
  if (dir.empty()) return "";
  std::string base = fs::path(name).filename().string();
  std::string pdf = dir;
  for (char c : base.substr(0, base.size() - 4)) pdf += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  pdf += ".pdf";
  fs::remove(pdf, ec);
  std::string written;
  if (qv_convert_document(name, "pdf", dir, written) != k_qv_doc_ok) return "";
  if (written != pdf) {
    fs::rename(written, pdf, ec);
    if (ec) return "";
  }
  return fs::exists(pdf, ec) ? pdf : "";
}

}  // namespace brevant::xkernel
