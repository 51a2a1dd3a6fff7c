// The exports of micursor: text, dBASE, listing, browse and workbooks.
#include "library/export.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "library/dbf.h"
#include "library/files.h"
#include "library/oldsheets.h"
#include "library/passthrough.h"
#include "library/pivot.h"
#include "library/resultdef.h"
#include "library/text.h"
#include "library/wexpxls.h"
#include "runtime/forms/periphery/qvoffice.h"
#include "runtime/office/qvexcel.h"
#include "runtime/support/operator.h"
#include "runtime/support/private_files.h"
#include "runtime/support/qvmsg.h"

namespace brevant::xkernel {

namespace {

// ---- field lists and text renderings ----

// Positions of the listed columns (all when the list is empty); false with
// the unknown name in `bad`.
bool field_columns(const ResultCursor& c, const std::string& fields, std::vector<size_t>& out, std::string& bad) {
  out.clear();
  if (trim_blanks(fields).empty()) {
    for (size_t i = 0; i < c.columns().size(); ++i) out.push_back(i);
    return true;
  }
  size_t start = 0;
  while (start <= fields.size()) {
    size_t comma = fields.find(',', start);
    if (comma == std::string::npos) comma = fields.size();
    std::string name = trim_blanks(fields.substr(start, comma - start));
    start = comma + 1;
    if (name.empty()) continue;
    int i = c.column_index(name);
    if (i < 0) {
      bad = name;
      return false;
    }
    out.push_back(static_cast<size_t>(i));
  }
  return true;
}

std::string ymd(const Date& d) {
  if (d.empty()) return "";
  char buf[12];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

// A value as the text files write it: numbers at the column's decimals,
// dates yyyymmdd, datetimes yyyymmddhhmmss, logicals T or F, texts without
// trailing blanks, a null as nothing (and, in a character column, without
// the quotes a text gets).
std::string file_text(const CursorColumn& col, const Value& v) {
  if (v.is_null()) return "";  // an empty field, whatever the column's type
  switch (col.type) {
    case 'N':
      return v.number().round(col.decimals).to_string(col.decimals);
    case 'D':
      return ymd(v.date());
    case 'T': {
      DateTime t = v.datetime();
      if (t.empty()) return "";
      char buf[8];
      std::snprintf(buf, sizeof buf, "%02d%02d%02d", t.hour, t.minute, t.second);
      return ymd(t.date) + buf;
    }
    case 'L':
      return v.logical() ? "T" : "F";
    default:
      return rtrim_blanks(v.is_text() ? v.text() : plain_text(v));
  }
}

std::string delimited(const ResultCursor& c, const std::vector<size_t>& cols, char separator) {
  std::string out;
  for (size_t r = 0; r < c.row_count(); ++r) {
    for (size_t k = 0; k < cols.size(); ++k) {
      const CursorColumn& col = c.columns()[cols[k]];
      if (k) out += separator;
      const Value& v = c.row(r)[cols[k]];
      std::string t = file_text(col, v);
      if (col.type == 'C' && !v.is_null()) {
        std::string q;
        for (char ch : t) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        out += "\"" + q + "\"";
      } else {
        out += t;
      }
    }
    out += "\r\n";
  }
  return to_cp1252(out);
}

// Column widths wide enough for the column's definition and every value.
std::vector<size_t> text_widths(const ResultCursor& c, const std::vector<size_t>& cols, bool names) {
  std::vector<size_t> w;
  for (size_t k : cols) {
    const CursorColumn& col = c.columns()[k];
    size_t width = col.type == 'D' ? 8 : col.type == 'L' ? 1 : static_cast<size_t>(std::max(col.width, 0));
    if (names) width = std::max(width, char_count(col.name));
    for (size_t r = 0; r < c.row_count(); ++r) width = std::max(width, char_count(file_text(col, c.row(r)[k])));
    w.push_back(width);
  }
  return w;
}

std::string padded(const std::string& t, size_t width, bool right) {
  size_t n = char_count(t);
  std::string pad(n < width ? width - n : 0, ' ');
  return right ? pad + t : t + pad;
}

// A text's line ends as blanks, one for each CR and each LF, so that a
// fixed-width row stays one line of its width.
std::string on_one_line(std::string t) {
  for (char& ch : t)
    if (ch == '\r' || ch == '\n') ch = ' ';
  return t;
}

// Fixed width: numbers to the right of their column, the rest to the left.
std::string fixed_width(const ResultCursor& c, const std::vector<size_t>& cols, bool names, const std::string& gap) {
  std::vector<size_t> w = text_widths(c, cols, names);
  std::string out;
  if (names) {
    for (size_t k = 0; k < cols.size(); ++k) out += (k ? gap : "") + padded(c.columns()[cols[k]].name, w[k], false);
    out += "\r\n";
  }
  for (size_t r = 0; r < c.row_count(); ++r) {
    for (size_t k = 0; k < cols.size(); ++k) {
      const CursorColumn& col = c.columns()[cols[k]];
      out += (k ? gap : "") + padded(on_one_line(file_text(col, c.row(r)[cols[k]])), w[k], col.type == 'N');
    }
    out += "\r\n";
  }
  return out;
}

ResultCursor only_columns(const ResultCursor& c, const std::vector<size_t>& cols) {
  std::vector<CursorColumn> defs;
  for (size_t k : cols) defs.push_back(c.columns()[k]);
  ResultCursor out(defs);
  for (size_t r = 0; r < c.row_count(); ++r) {
    std::vector<Value> row;
    for (size_t k : cols) row.push_back(c.row(r)[k]);
    out.append(std::move(row));
  }
  return out;
}

// The first number of the listed columns with more significant digits than
// the 15 a sheet keeps, as the reason the sheet is refused ("" when none).
// Rows are counted as the sheet's, the column names' row being row 1.
std::string longer_than_a_sheet_keeps(const ResultCursor& c, const std::vector<size_t>& cols) {
  for (size_t r = 0; r < c.row_count(); ++r) {
    for (size_t k = 0; k < cols.size(); ++k) {
      const Value& v = c.row(r)[cols[k]];
      if (!v.is_number()) continue;
      const std::string text = v.number().to_string();
      std::string digits;
      for (char ch : text)
        if (ch >= '0' && ch <= '9') digits += ch;
      const size_t first = digits.find_first_not_of('0');
      if (first == std::string::npos) continue;
      const size_t significant = digits.find_last_not_of('0') - first + 1;
      if (significant > 15)
        return "row " + std::to_string(r + 2) + ", column " + std::to_string(k + 1) + ": the number " + text + " has " +
               std::to_string(significant) + " significant digits, more than the 15 a sheet keeps";
    }
  }
  return "";
}

bool write_failed(const std::string& what) {
  qv_errmw(what);
  return false;
}

// Gives a file made in the private folder the export's name: it is written
// beside that name and renamed to it, so a link standing there is replaced,
// never followed. The made file is removed.
bool take_name(const std::string& made, const std::string& file, std::string& error) {
  std::string bytes = ReadStringfromFile(made);
  std::error_code ec;
  std::filesystem::remove(made, ec);
  if (bytes.empty()) {
    error = "the made file is empty";
    return false;
  }
  return replace_file(file, bytes, 0666, error);
}

DocumentOpener& workbook_opener() {
  static DocumentOpener o = [](const std::string& path) { xShellOpen(path); };
  return o;
}

ExportDialog& export_dialog() {
  static ExportDialog d = [](std::string& file, std::string& format) { wexpxls(file, format); };
  return d;
}

FileChooser& file_chooser() {
  static FileChooser c;
  return c;
}

// ---- workbooks ----

lxw_datetime lxw_date(const Date& d, int h = 0, int mi = 0, int s = 0) {
  return lxw_datetime{d.year, d.month, d.day, h, mi, static_cast<double>(s)};
}

std::string column_letters(int col) {  // from 0
  std::string s;
  for (int c = col + 1; c > 0; c = (c - 1) / 26) s.insert(s.begin(), static_cast<char>('A' + (c - 1) % 26));
  return s;
}

// A libxlsxwriter workbook that remembers its first failure, so a build that
// went wrong part-way says so instead of passing for complete.
class Book {
 public:
  explicit Book(const std::string& path) {
    lxw_workbook_options opt{};
    opt.constant_memory = LXW_TRUE;  // rows go to disk as they are written
    tmpdir_ = getTempDir();
    if (!tmpdir_.empty()) opt.tmpdir = tmpdir_.data();
    wb_ = workbook_new_opt(path.c_str(), &opt);
    if (!wb_) note(LXW_ERROR_CREATING_TMPFILE, "create " + path);
  }
  ~Book() {
    if (wb_) workbook_close(wb_);
  }
  Book(const Book&) = delete;
  Book& operator=(const Book&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  lxw_workbook* wb() { return wb_; }

  void note(lxw_error e, const std::string& what) {
    if (e != LXW_NO_ERROR && error_.empty()) error_ = what + ": " + lxw_strerror(e);
  }
  bool close() {
    if (!wb_) return false;
    lxw_error e = workbook_close(wb_);
    wb_ = nullptr;
    note(e, "close");
    return ok();
  }

  lxw_worksheet* sheet(const std::string& wanted, const std::string& fallback) {
    if (!wb_) return nullptr;
    std::string name = wanted;
    if (name.empty() || workbook_validate_sheet_name(wb_, name.c_str()) != LXW_NO_ERROR) name = fallback;
    if (workbook_validate_sheet_name(wb_, name.c_str()) != LXW_NO_ERROR) name.clear();
    lxw_worksheet* ws = workbook_add_worksheet(wb_, name.empty() ? nullptr : name.c_str());
    if (!ws) note(LXW_ERROR_MEMORY_MALLOC_FAILED, "add sheet " + name);
    return ws;
  }

  // A format from a short description, made once.
  struct Look {
    std::string font = "Arial";
    int size = 10;
    bool bold = false, italic = false;
    bool white_on_black = false;
    int align = 0;  // 0 none, 1 left, 2 right
    int top = 0, bottom = 0;
    std::string number_format;
    Look& sized(int s) { size = s; return *this; }
    Look& strong() { bold = true; return *this; }
    Look& inverse() { white_on_black = true; return *this; }
    Look& aligned(int a) { align = a; return *this; }
    Look& edges(int t, int b) { top = t; bottom = b; return *this; }
    bool operator<(const Look& o) const {
      return std::tie(font, size, bold, italic, white_on_black, align, top, bottom, number_format) <
             std::tie(o.font, o.size, o.bold, o.italic, o.white_on_black, o.align, o.top, o.bottom, o.number_format);
    }
  };
  lxw_format* format(const Look& look) {
    auto it = formats_.find(look);
    if (it != formats_.end()) return it->second;
    lxw_format* f = workbook_add_format(wb_);
    format_set_font_name(f, look.font.c_str());
    format_set_font_size(f, look.size);
    if (look.bold) format_set_bold(f);
    if (look.italic) format_set_italic(f);
    if (look.white_on_black) {
      format_set_font_color(f, LXW_COLOR_WHITE);
      format_set_pattern(f, LXW_PATTERN_SOLID);
      format_set_bg_color(f, LXW_COLOR_BLACK);
    }
    if (look.align == 1) format_set_align(f, LXW_ALIGN_LEFT);
    if (look.align == 2) format_set_align(f, LXW_ALIGN_RIGHT);
    if (look.top) format_set_top(f, static_cast<uint8_t>(look.top));
    if (look.bottom) format_set_bottom(f, static_cast<uint8_t>(look.bottom));
    if (!look.number_format.empty()) format_set_num_format(f, look.number_format.c_str());
    formats_[look] = f;
    return f;
  }

  // Writes a value of the cursor: texts without trailing blanks, an empty
  // date as an empty text, numbers as numbers.
  void write(lxw_worksheet* ws, int row, int col, const Value& v, lxw_format* f) {
    lxw_row_t r = static_cast<lxw_row_t>(row);
    lxw_col_t c = static_cast<lxw_col_t>(col);
    lxw_error e = LXW_NO_ERROR;
    if (v.is_number()) {
      e = worksheet_write_number(ws, r, c, v.number().to_double(), f);
    } else if (v.is_date()) {
      if (v.date().empty()) {
        e = worksheet_write_blank(ws, r, c, f);
      } else {
        lxw_datetime d = lxw_date(v.date());
        e = worksheet_write_datetime(ws, r, c, &d, with_number_format(f, "dd/mm/yyyy"));
      }
    } else if (v.is_datetime()) {
      DateTime t = v.datetime();
      if (t.empty()) {
        e = worksheet_write_blank(ws, r, c, f);
      } else {
        lxw_datetime d = lxw_date(t.date, t.hour, t.minute, t.second);
        e = worksheet_write_datetime(ws, r, c, &d, with_number_format(f, "dd/mm/yyyy hh:mm:ss"));
      }
    } else if (v.is_logical()) {
      e = worksheet_write_boolean(ws, r, c, v.logical(), f);
    } else if (v.is_null()) {
      e = worksheet_write_blank(ws, r, c, f);
    } else {
      std::string t = rtrim_blanks(v.is_text() ? v.text() : plain_text(v));
      e = t.empty() ? worksheet_write_blank(ws, r, c, f) : worksheet_write_string(ws, r, c, t.c_str(), f);
    }
    note(e, "cell " + column_letters(col) + std::to_string(row + 1));
  }

  void text(lxw_worksheet* ws, int row, int col, const std::string& t, lxw_format* f) {
    note(worksheet_write_string(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), t.c_str(), f),
         "cell " + column_letters(col) + std::to_string(row + 1));
  }

 private:
  // Dates need a date format; the cell's own look is kept otherwise.
  lxw_format* with_number_format(lxw_format* f, const char* fmt) {
    for (auto& [look, made] : formats_) {
      if (made == f) {
        Look l = look;
        l.number_format = fmt;
        return format(l);
      }
    }
    Look l;
    l.number_format = fmt;
    l.align = 1;
    return format(l);
  }

  lxw_workbook* wb_ = nullptr;
  std::string tmpdir_;
  std::string error_;
  std::map<Look, lxw_format*> formats_;
};

constexpr int k_medium = LXW_BORDER_MEDIUM;
constexpr int k_thin = LXW_BORDER_THIN;

// Widths of the columns from their headings and values, so the sheet opens
// readable without a pass of the spreadsheet program.
void fit_columns(Book& book, lxw_worksheet* ws, const std::vector<size_t>& widths) {
  for (size_t k = 0; k < widths.size(); ++k) {
    double w = std::clamp<double>(static_cast<double>(widths[k]) + 2, 6, 60);
    book.note(worksheet_set_column(ws, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k), w, nullptr),
              "column width");
  }
}

// A cell of the layout's blocks around the data.
struct Extra {
  int column;
  Value value;
  Book::Look look;
  std::string formula;
};

// Writes the cells of a pivot sheet in row order, as the streaming writer
// wants them.
void write_pivot_sheet(Book& book, lxw_worksheet* ws, PivotSheet sheet) {
  std::stable_sort(sheet.cells.begin(), sheet.cells.end(),
                   [](const SheetCell& a, const SheetCell& b) { return std::tie(a.row, a.column) < std::tie(b.row, b.column); });
  std::map<int, size_t> widths;
  for (const SheetCell& c : sheet.cells)
    if (c.row >= sheet.first_data_row - 2)
      widths[c.column] = std::max(widths[c.column], char_count(plain_text(c.value)));
  for (auto& [col, w] : widths)
    book.note(worksheet_set_column(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col),
                                   std::clamp<double>(static_cast<double>(w) + 2, 6, 60), nullptr),
              "column width");
  for (int col : sheet.hidden_columns) {
    lxw_row_col_options hide{};
    hide.hidden = 1;
    book.note(worksheet_set_column_opt(ws, static_cast<lxw_col_t>(col), static_cast<lxw_col_t>(col), 8, nullptr, &hide),
              "hide column");
  }
  using S = SheetCell::Style;
  int grouped = -1;
  for (const SheetCell& c : sheet.cells) {
    // Rows are streamed: a row's outline level is set before its cells.
    for (; grouped < c.row && grouped + 1 < sheet.group_rows; ++grouped) {
      lxw_row_col_options group{};
      group.level = 1;
      book.note(worksheet_set_row_opt(ws, static_cast<lxw_row_t>(grouped + 1), LXW_DEF_ROW_HEIGHT, nullptr, &group),
                "group");
    }
    Book::Look look;
    switch (c.style) {
      case S::Heading: break;
      case S::Title: look.size = 11; look.bold = true; break;
      case S::TableName: look.bold = true; look.italic = true; break;
      case S::Comment: look.size = 9; break;
      case S::CellComment: look.size = 9; look.bold = true; break;
      case S::Header: look.bold = true; look.align = 1; look.bottom = k_thin; break;
      case S::Label: look.align = 1; break;
      case S::Number: look.align = 2; look.number_format = c.number_format; break;
      case S::Total: look.bold = true; look.top = k_thin; look.number_format = c.number_format; break;
      case S::Plain: break;
    }
    book.write(ws, c.row, c.column, c.value, book.format(look));
  }
  if (sheet.freeze)
    worksheet_freeze_panes(ws, static_cast<lxw_row_t>(sheet.first_data_row), static_cast<lxw_col_t>(sheet.first_data_column));
}

// The full layout; see the header. Rows are counted from 1 as the layout
// describes them and written at row-1.
// What the pilot tables are built over, once the workbook is written.
struct PilotSheets {
  std::string source;  // the data sheet
  int first_row = 0, last_row = 0, last_column = 0;
  int freeze_row = 1, freeze_column = 1;  // the data sheet's first scrolling cell
  std::vector<QvExcel::Pilot> pilots;
};

void build_layout(Book& book, const ResultCursor& c, const ResultDefinition& def, const std::string& sheet_name,
                  PilotSheets* pilots = nullptr) {
  const bool magic = def.magic && c.columns().size() >= 2;
  const size_t ncols = c.columns().size();
  const size_t n = magic ? ncols - 2 + 1 : ncols;
  std::map<int, std::vector<Extra>> extras;  // by row (from 1)
  Book::Look plain;
  int r = 0;
  auto block = [&](const std::vector<std::string>& lines, Book::Look look) {
    for (const std::string& l : lines) extras[++r].push_back({0, Value(l), look, ""});
    ++r;  // one empty row after the block
  };
  if (!def.heading.empty()) block({def.heading}, plain);
  if (!def.title.empty()) block({def.title}, Book::Look().sized(11).strong());
  if (!def.comment.empty()) block(trimmed_lines(def.comment), Book::Look().sized(9));
  if (!def.cell_comment.empty() && def.cell_row > 0 && def.cell_column > 0) {
    std::vector<std::string> lines = trimmed_lines(def.cell_comment);
    for (size_t i = 0; i < lines.size(); ++i)
      extras[def.cell_row + static_cast<int>(i)].push_back(
          {def.cell_column - 1, Value(lines[i]), Book::Look().sized(9).strong(), ""});
    r = std::max(r, def.cell_row + static_cast<int>(lines.size()) - 1);
  }
  int t = 0;
  if (def.totals_above()) {
    t = r + 1;
    r += 2;
  }
  const int h = r + 1;
  const int rows = static_cast<int>(c.row_count());
  const int f = h + rows;
  if (def.totals_below()) {
    t = f + 1;
    r = f + 2;
  } else {
    r = f;
  }
  if (!def.footer.empty()) extras[r + 1].push_back({0, Value(def.footer), plain, ""});

  Book::Look head = Book::Look().strong().inverse().edges(k_medium, k_thin);
  for (size_t k = 0; k < n; ++k) {
    std::string name = magic && k == n - 1 ? std::string("Valor") : upper(c.columns()[k].name);
    extras[h].push_back({static_cast<int>(k), Value(name), head, ""});
  }
  auto def_of = [&](size_t k) -> const ColumnDef* { return k < def.columns.size() ? &def.columns[k] : nullptr; };
  auto number_format = [&](size_t k) {
    const ColumnDef* d = def_of(k);
    return d ? d->number_format : std::string();
  };
  if (!def.totals.empty() && !magic && rows > 0) {
    Book::Look total = Book::Look().strong().inverse();
    for (size_t k = 0; k < n; ++k) {
      const ColumnDef* d = def_of(k);
      Book::Look look = total;
      bool numeric = c.columns()[k].type == 'N';
      look.align = numeric ? 2 : 1;
      if (numeric) look.number_format = number_format(k);
      std::string formula;
      if (d && !d->operation.empty()) {
        int code = (d->operation == "P" || d->operation == "p") ? 1 : 9;
        std::string col = column_letters(static_cast<int>(k));
        formula = "=SUBTOTAL(" + std::to_string(code) + "," + col + std::to_string(h + 1) + ":" + col + std::to_string(f) + ")";
      }
      extras[t].push_back({static_cast<int>(k), Value(""), look, formula});
    }
  }

  // Data sheet: pivot sheets first, so they stand before it.
  std::vector<PivotSheet> pivots;
  if (rows > 0)
    for (const PivotTable& p : pivot_tables()) pivots.push_back(build_pivot_sheet(p, c, def));
  if (!pivots.empty()) qv_msgw("Creando tablas dinámicas...");
  std::vector<lxw_worksheet*> pivot_ws;
  for (size_t i = 0; i < pivots.size(); ++i) {
    char count[32];
    std::snprintf(count, sizeof count, "%2zu/%2zu", pivots.size() - i, pivots.size());
    qv_msgw("Creando tabla dinámica " + std::string(count));
    pivot_ws.push_back(book.sheet(pivots[i].name, "Tabla" + std::to_string(i + 1)));
  }
  lxw_worksheet* ws = book.sheet(sheet_name, "Hoja1");
  if (!ws) return;
  for (size_t i = 0; i < pivots.size(); ++i)
    if (pivot_ws[i]) write_pivot_sheet(book, pivot_ws[i], pivots[i]);
  if (!pivot_ws.empty() && pivot_ws.front()) worksheet_activate(pivot_ws.front());

  // Widths of rango_tabla's columns.
  std::vector<size_t> widths(n, 0);
  for (size_t k = 0; k < n; ++k) widths[k] = k < ncols && !(magic && k == n - 1) ? char_count(c.columns()[k].name) : 5;
  for (int i = 0; i < rows; ++i) {
    const auto& row = c.row(static_cast<size_t>(i));
    for (size_t k = 0; k < n; ++k) {
      const Value& v = magic && k == n - 1 ? (row[ncols - 2].empty() ? row[ncols - 1] : row[ncols - 2]) : row[k];
      widths[k] = std::max(widths[k], char_count(rtrim_blanks(plain_text(v))));
    }
  }
  fit_columns(book, ws, widths);

  // The streaming writer checks ranges against the rows still to come, so
  // the filter is set before any row is written.
  if (rows > 0) {
    std::string sheet = ws->name;
    std::string ref = "='" + sheet + "'!$A$" + std::to_string(h) + ":$" + column_letters(static_cast<int>(n) - 1) + "$" +
                      std::to_string(f);
    book.note(workbook_define_name(book.wb(), "rango_tabla", ref.c_str()), "name rango_tabla");
    book.note(worksheet_autofilter(ws, static_cast<lxw_row_t>(h - 1), 0, static_cast<lxw_row_t>(f - 1),
                                   static_cast<lxw_col_t>(n - 1)),
              "filter");
    if (pilots) {
      pilots->source = sheet;
      pilots->first_row = h;
      pilots->last_row = f;
      pilots->last_column = static_cast<int>(n);
      for (size_t i = 0; i < pivots.size(); ++i)
        if (pivot_ws[i])
          pilots->pilots.push_back(
              pilot_of(pivot_tables()[i], pivots[i], pivot_ws[i]->name, sheet, h, f, static_cast<int>(n)));
    }
  }
  auto write_extras = [&](int row) {
    auto it = extras.find(row);
    if (it == extras.end()) return;
    for (const Extra& e : it->second) {
      lxw_format* fmt = book.format(e.look);
      if (!e.formula.empty()) {
        book.note(worksheet_write_formula(ws, static_cast<lxw_row_t>(row - 1), static_cast<lxw_col_t>(e.column),
                                          e.formula.c_str(), fmt),
                  "totals formula");
      } else {
        book.write(ws, row - 1, e.column, e.value, fmt);
      }
    }
  };
  int last = extras.empty() ? f : std::max(f, extras.rbegin()->first);
  // One look per column for the data rows and one for the last of them.
  std::vector<lxw_format*> body(n), body_last(n);
  for (size_t k = 0; k < n; ++k) {
    bool numeric = !(magic && k == n - 1) && c.columns()[k].type == 'N';
    Book::Look look = Book::Look().aligned(numeric ? 2 : 1);
    if (numeric && !magic) look.number_format = number_format(k);
    body[k] = book.format(look);
    look.bottom = k_medium;
    body_last[k] = book.format(look);
  }
  Book::Look valor_look = Book::Look().aligned(1), valor_number = Book::Look().aligned(2);
  for (int row = 1; row <= last; ++row) {
    if (row > h && row <= f) {
      const auto& data = c.row(static_cast<size_t>(row - h - 1));
      bool is_last = row == f;
      for (size_t k = 0; k < n; ++k) {
        lxw_format* fmt = is_last ? body_last[k] : body[k];
        if (magic && k == n - 1) {
          const Value& a = data[ncols - 2];
          const Value& b = data[ncols - 1];
          Value v = !a.empty() ? a : !b.empty() ? b : Value("");
          Book::Look look = v.is_number() ? valor_number : valor_look;
          if (is_last) look.bottom = k_medium;
          book.write(ws, row - 1, static_cast<int>(k), v, book.format(look));
        } else {
          const Value& v = data[k];
          book.write(ws, row - 1, static_cast<int>(k), magic && v.is_text() ? Value(trim_blanks(v.text())) : v, fmt);
        }
      }
    }
    write_extras(row);
  }

  int freeze_col = 0;
  for (size_t k = 0; k < def.columns.size() && k < n; ++k) {
    if (def.columns[k].freeze) {
      freeze_col = static_cast<int>(k) + 1;
      break;
    }
  }
  worksheet_freeze_panes(ws, static_cast<lxw_row_t>(h), static_cast<lxw_col_t>(freeze_col));
  if (pilots) {
    pilots->freeze_row = h + 1;
    pilots->freeze_column = freeze_col + 1;
  }
}

// Plain workbook: a row of column names, then the rows.
void build_plain(Book& book, const ResultCursor& c, const std::vector<size_t>& cols) {
  lxw_worksheet* ws = book.sheet("Hoja1", "Hoja1");
  if (!ws) return;
  std::vector<size_t> widths;
  for (size_t k : cols) widths.push_back(char_count(c.columns()[k].name));
  for (size_t r = 0; r < c.row_count(); ++r)
    for (size_t i = 0; i < cols.size(); ++i)
      widths[i] = std::max(widths[i], char_count(rtrim_blanks(plain_text(c.row(r)[cols[i]]))));
  fit_columns(book, ws, widths);
  lxw_format* bold = book.format(Book::Look().strong());
  lxw_format* cell = book.format(Book::Look{});
  for (size_t i = 0; i < cols.size(); ++i) book.text(ws, 0, static_cast<int>(i), upper(c.columns()[cols[i]].name), bold);
  for (size_t r = 0; r < c.row_count(); ++r)
    for (size_t i = 0; i < cols.size(); ++i) book.write(ws, static_cast<int>(r) + 1, static_cast<int>(i), c.row(r)[cols[i]], cell);
}

// The plain sheet of the old file formats: a row of column names, then the
// rows, dates as day numbers and datetimes as day numbers with the time as
// the day's fraction.
FlatRows sheet_rows(const ResultCursor& c, const std::vector<size_t>& cols) {
  FlatRows rows(1);
  for (size_t k : cols) rows[0].push_back({.kind = FlatCell::Text, .text = upper(c.columns()[k].name)});
  // The formats count 1 January 1900 as day 1 and hold a 29 February 1900
  // (day 60): from 1 March 1900 on a day is its distance from 30 December
  // 1899, before it one less.
  auto day_number = [](const Date& d) {
    using namespace std::chrono;
    auto n = static_cast<double>((sys_days(year(d.year) / month(static_cast<unsigned>(d.month)) / day(static_cast<unsigned>(d.day))) -
                                  sys_days(year(1899) / December / 30)).count());
    return n < 61 ? n - 1 : n;
  };
  for (size_t r = 0; r < c.row_count(); ++r) {
    auto& out = rows.emplace_back();
    for (size_t k : cols) {
      const Value& v = c.row(r)[k];
      FlatCell cell;
      if (v.is_number()) cell = {.kind = FlatCell::Number, .number = v.number().to_double()};
      else if (v.is_date() && !v.date().empty()) cell = {.kind = FlatCell::Date, .number = day_number(v.date())};
      else if (v.is_datetime() && !v.datetime().empty()) {
        const DateTime& t = v.datetime();
        cell = {.kind = FlatCell::DateTime, .number = day_number(t.date) + static_cast<double>(t.seconds_of_day()) / 86'400};
      }
      else if (v.is_logical()) cell = {.kind = FlatCell::Number, .number = v.logical() ? 1.0 : 0.0};
      else if (v.is_text() && !rtrim_blanks(v.text()).empty()) cell = {.kind = FlatCell::Text, .text = rtrim_blanks(v.text())};
      out.push_back(cell);
    }
  }
  return rows;
}

// The cells of xcreate's workbook.
struct DirectBook {
  std::map<std::pair<int, int>, Value> cells;
};
std::unique_ptr<DirectBook>& oleapp() {
  static std::unique_ptr<DirectBook> b;
  return b;
}

}  // namespace

// Turns the pivot sheets into pilot tables through the office component:
// the workbook is opened, each table built below its heading block, and the
// workbook stored again with the tables' caches. Where no office can be
// started the sheets keep the table laid out as values; a step the office
// refuses is left without effect, as the build ignores its errors.
void build_pilots(const std::string& path, const PilotSheets& sheets) {
  QvExcel office;
  long handle = 0;
  if (office.open(path, handle) != 0) return;
  for (const QvExcel::Pilot& p : sheets.pilots) office.datapilot(handle, p);
  // The data sheet's panes as the workbook writer froze them: LibreOffice
  // does not carry them over from the file it read.
  office.freeze(handle, sheets.source, sheets.freeze_row, sheets.freeze_column);
  if (!sheets.pilots.empty()) office.selectsheet(handle, sheets.pilots.front().sheet);
  office.saveas(handle, path, "xlsx");
  office.close(handle);
}

bool write_result_workbook(const std::string& path, const std::string& sheet, std::string& error) {
  const ResultCursor* c = micursor();
  if (!c) {
    error = "no result to export";
    return false;
  }
  ResultDefinition none;
  const ResultDefinition* def = result_definition();
  Book book(path);
  PilotSheets pilots;
  build_layout(book, *c, def ? *def : none, sheet, &pilots);
  book.close();
  error = book.error();
  if (book.ok() && !pilots.pilots.empty()) build_pilots(path, pilots);
  return book.ok();
}

std::string toExcel(const std::string& sheet, const std::string&) {
  // No workbook to hand to Calc: the box, and the pivot tables, built for
  // one export only, forgotten all the same.
  auto refuse = [] {
    clear_pivot_tables();
    op().message_box("Imposible abrir aplicación LibreOffice Calc", "QOR", Icon::Information, Buttons::Ok,
                     Answer::Ok);
    return std::string();
  };
  qv_msgw("Intentando abrir LibreOffice Calc...");
  std::string path = create_private_file("libro", "xlsx");
  if (path.empty()) return refuse();  // the status line keeps its message
  qv_msgw("Enviando información a LibreOffice Calc...");
  std::string error;
  bool ok = write_result_workbook(path, sheet, error);
  qv_msgw("");
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return refuse();
  clear_pivot_tables();
  if (!ok) {
    op().message_box("El libro quedó incompleto: " + error, "QOR", Icon::Exclamation, Buttons::Ok, Answer::Ok);
  }
  if (workbook_opener()) workbook_opener()(path);
  return path;
}

DocumentOpener set_workbook_opener(DocumentOpener opener) {
  return std::exchange(workbook_opener(), std::move(opener));
}

bool xexport(const std::string& file, const std::string& format, const std::string& fields) {
  const ResultCursor* c = micursor();
  if (!c) return write_failed("No hay resultado para exportar.");
  std::string fmt = upper(trim_blanks(format));
  if (fmt.empty()) fmt = "XL5";
  if (fmt.rfind("MSE", 0) == 0) return !toExcel(file, fields).empty();
  std::vector<size_t> cols;
  std::string bad;
  if (!field_columns(*c, fields, cols, bad)) return write_failed("La columna " + bad + " no existe.");
  auto refused = [&](const std::string& why) { return write_failed("No se pudo escribir el archivo " + file + " (" + why + ")"); };
  auto to_file = [&](const std::string& bytes) {
    std::string why;
    return replace_file(file, bytes, 0666, why) || refused(why);
  };
  const bool listing = fmt.rfind("PRN", 0) == 0 || fmt.rfind("SCR", 0) == 0;
  // A file that may not be replaced (read-only to the user, a folder at the
  // name, a folder he can't write to) is refused before anything is made.
  if (!listing) {
    std::string why = may_replace(file);
    if (!why.empty()) return refused(why);
  }
  if (fmt.rfind("TXT", 0) == 0) return to_file(delimited(*c, cols, '\t'));
  if (fmt.rfind("TXB", 0) == 0) return to_file(delimited(*c, cols, ' '));
  if (fmt.rfind("DAT", 0) == 0) return to_file(to_cp1252(fixed_width(*c, cols, false, "")));
  if (fmt.rfind("DBF", 0) == 0) {
    std::string error;
    return write_dbf(file, *c, cols, error) || refused(error);
  }
  if (fmt.rfind("PRN", 0) == 0) return xxprint(fixed_width(*c, cols, true, " "));
  if (fmt.rfind("SCR", 0) == 0) {
    show_browse_window("Reporte", only_columns(*c, cols));
    return true;
  }
  // The sheets keep a number to 15 significant digits: a longer one is
  // refused, never rounded unsaid.
  std::string error = longer_than_a_sheet_keeps(*c, cols);
  if (!error.empty()) return refused(error);
  if (fmt.rfind("XL5", 0) == 0 || fmt.rfind("WK1", 0) == 0 || fmt.rfind("WKS", 0) == 0) {
    FlatRows rows = sheet_rows(*c, cols);
    bool ok = fmt.rfind("XL5", 0) == 0 ? write_excel5(file, rows, error) : write_lotus(file, rows, fmt[2] == '1', error);
    if (!ok) return write_failed("No se pudo escribir el archivo " + file + " (" + error + ")");
    return true;
  }
  // Every other type is written as an Office Open XML workbook first.
  if (c->row_count() + 1 > 1'048'576 || cols.size() > 16'384)
    return refused("the sheet is larger than an Office Open XML worksheet (1,048,576 rows, 16,384 columns)");
  // XLSX is the format the workbook writer writes itself (the exact code,
  // before "XLS" as a prefix would take it for an Excel 97 worksheet).
  if (fmt == "XLSX") {
    std::string made = create_private_file("libro", "xlsx");
    if (made.empty()) return write_failed("No se pudo escribir el archivo " + file);
    bool ok = false;
    {
      Book book(made);
      build_plain(book, *c, cols);
      ok = book.close();
      error = book.error();
    }
    if (ok) {
      ok = take_name(made, file, error);
    } else {
      std::error_code ec;
      std::filesystem::remove(made, ec);
    }
    if (!ok) return write_failed("No se pudo escribir el archivo " + file + " (" + error + ")");
    return true;
  }
  // XLS, and any other type: the workbook is written in Office Open XML and
  // LibreOffice's filter turns it into the type asked for (an Excel 97
  // worksheet for XLS).
  std::string type = "xls";
  if (fmt.rfind("XLS", 0) != 0) {
    type = fmt;
    for (char& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  if (type == "xls" && (c->row_count() + 1 > 65536 || cols.size() > 256))
    return refused("the sheet is larger than an Excel 97 worksheet (65,536 rows, 256 columns)");
  std::string path = create_private_file("libro", "xlsx");
  if (path.empty()) return write_failed("No se pudo escribir el archivo " + file);
  Book book(path);
  build_plain(book, *c, cols);
  bool ok = book.close();
  if (!ok) error = book.error();
  std::string saved = ok ? create_private_file("libro", type) : "";
  if (ok && saved.empty()) {
    ok = false;
    error = "no private file to save into";
  }
  if (ok) {
    QvExcel& x = QvExcelApp();
    long h = 0;
    ok = x.open(path, h) == 0 && x.saveas(h, saved, type) == 0;
    if (!ok) error = x.error_text;
    if (h) x.close(h);
    if (ok) ok = take_name(saved, file, error);
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  if (!saved.empty()) std::filesystem::remove(saved, ec);
  if (!ok) return write_failed("No se pudo escribir el archivo " + file + " (" + error + ")");
  return true;
}

ExportDialog set_export_dialog(ExportDialog dialog) { return std::exchange(export_dialog(), std::move(dialog)); }

bool xSubfile(const GridExport& grid, const std::string& format) {
  std::string file, fmt = format;
  if (trim_blanks(fmt).empty()) {
    if (!export_dialog()) return false;
    export_dialog()(file, fmt);
  }
  if (trim_blanks(fmt).empty()) return false;
  std::vector<CursorColumn> cols;
  for (size_t k = 0; k < grid.headings.size(); ++k) {
    CursorColumn col = k < grid.types.size() ? grid.types[k] : CursorColumn{};
    col.name = xvalatt(grid.headings[k]);
    cols.push_back(col);
  }
  ResultCursor rows(cols);
  for (const auto& r : grid.rows) rows.append(r);
  set_micursor(std::move(rows));
  xbegin();
  for (const CursorColumn& col : cols) xnewatt(col.name, col.type, col.width, col.decimals);
  bool ok = xexport(trim_blanks(file), fmt);
  xuse();
  return ok;
}

std::string xvalatt(const std::string& text) {
  std::string t = trim_blanks(text);
  std::string out;
  size_t i = 0;
  auto letter = [](unsigned char ch) { return std::toupper(ch) >= 'A' && std::toupper(ch) <= 'Z'; };
  if (!t.empty() && letter(static_cast<unsigned char>(t[0]))) {
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(t[0])));
    i = 1;
  } else {
    out = "X";
  }
  // A character is a letter, digit or "_", or it becomes one "_" (an
  // accented letter is one character however many bytes it takes).
  while (i < t.size()) {
    auto ch = static_cast<unsigned char>(t[i]);
    if (letter(ch) || std::isdigit(ch) || ch == '_') {
      out += static_cast<char>(std::toupper(ch));
      ++i;
      continue;
    }
    out += '_';
    size_t len = ch >= 0xF0 ? 4 : ch >= 0xE0 ? 3 : ch >= 0xC0 ? 2 : 1;
    i += len;
  }
  return out;
}

std::string xgetFullName(const std::string& name, const std::string& extension) {
  // Only the extension takes capitals: a Linux folder or file name keeps its
  // case, or the file would not be found again.
  std::string n = trim_blanks(name);
  std::string ext = "." + upper(trim_blanks(extension));
  if (n.size() > 3 && n.size() >= ext.size() && upper(n.substr(n.size() - ext.size())) == ext) return n;
  return n + ext;
}

FileChooser set_file_chooser(FileChooser chooser) { return std::exchange(file_chooser(), std::move(chooser)); }

std::string xgetFile(const std::string& types) {
  if (!file_chooser()) return "";
  return file_chooser()(trim_blanks(types).empty() ? std::string(k_default_file_types) : types);
}

void xcreate() { oleapp() = std::make_unique<DirectBook>(); }

bool xceldas(int row, int column, const Value& value) {
  if (!oleapp() || row < 1 || column < 1) return false;
  if (value.is_date() && value.date().empty()) return true;
  oleapp()->cells[{row, column}] = value;
  return true;
}

std::string xshow() {
  if (!oleapp()) return "";
  std::string path = create_private_file("libro", "xlsx");
  if (path.empty()) return "";
  Book book(path);
  lxw_worksheet* ws = book.sheet("Hoja1", "Hoja1");
  lxw_format* cell = book.format(Book::Look{});
  if (ws)
    for (const auto& [at, v] : oleapp()->cells) book.write(ws, at.first - 1, at.second - 1, v, cell);
  if (!book.close()) return "";
  if (workbook_opener()) workbook_opener()(path);
  return path;
}

void xquit() { oleapp().reset(); }

void install_table_file_reader() {
  qv_set_table_file_reader([](const std::string& path) -> std::optional<QVWorkTable> {
    std::optional<ResultCursor> rows = read_dbf(path);
    if (!rows) return std::nullopt;
    std::vector<QVWorkTable::Field> fields;
    for (const CursorColumn& c : rows->columns()) fields.push_back({c.name, c.type, c.width, c.decimals});
    QVWorkTable table(std::move(fields));
    for (size_t r = 0; r < rows->row_count(); ++r) {
      table.append();
      const std::vector<Value>& row = rows->row(r);
      for (size_t i = 0; i < row.size(); ++i) {
        const Value& v = row[i];
        QVValue cell = v.is_number()     ? QVValue(v.number())
                       : v.is_date()     ? QVValue(v.date())
                       : v.is_datetime() ? QVValue(v.datetime())
                       : v.is_logical()  ? QVValue(v.logical())
                                         : QVValue(v.text());
        table.set(static_cast<int>(i), cell);
      }
    }
    return table;
  });
}

}  // namespace brevant::xkernel
