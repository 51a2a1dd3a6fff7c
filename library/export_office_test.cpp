// The spreadsheet files of the export (XLS, XLSX, XL5, WK1, WKS), each
// opened by LibreOffice and read cell by cell, and the live workbook's pilot
// tables.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>

#include "library/cursor.h"
#include "library/dbf.h"
#include "library/export.h"
#include "library/pivot.h"
#include "library/resultdef.h"
#include "testing/common/ci.h"
#include "testing/common/in_child.h"
#include "testing/library/test_runtime_dir.h"
#include "testing/library/test_sales.h"
#include "testing/library/test_unzip.h"
#include "testing/office/office_test_support.h"
#include "runtime/office/qvexcel.h"

namespace brevant::xkernel {
namespace {

using office_testing::read_file;
using office_testing::TempFolder;

// CODIGO N(6), NOMBRE C(10), PRECIO N(12,2), ALTA D
void sample() {
  xbegin();
  xnewatt("codigo", 'N', 6, 0);
  xnewatt("nombre", 'C', 10);
  xnewatt("precio", 'N', 12, 2, "S");
  xnewatt("alta", 'D', 8);
  xend();
  struct Row {
    int code;
    const char* name;
    const char* price;
    Date date;
  };
  for (const Row& r : {Row{1, "Año \"A\"  ", "10.5", Date(2024, 3, 1)}, Row{22, "café", "-3", Date()},
                       Row{333, "", "1234.25", Date(1999, 12, 31)}}) {
    xappe();
    xreplace("codigo", Value(r.code));
    xreplace("nombre", Value(std::string(r.name)));
    xreplace("precio", Value(*Decimal::parse(r.price)));
    xreplace("alta", Value(r.date));
  }
}

TEST(SpreadsheetFiles, EveryFormatOpensInLibreOfficeWithItsCellsTypesAndTotals) {
  PrivateRuntimeDir runtime;
  TempFolder dir;
  sample();
  struct Format {
    const char* code;
    const char* file;
    std::string magic;  // the first bytes of the file
  };
  const std::string ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  const Format formats[] = {
      {"XLS", "a.xls", ole2},
      {"XLSX", "x.xlsx", std::string("PK\x03\x04", 4)},  // Office Open XML, a zip; not taken for XLS
      {"xlsx", "y.xlsx", std::string("PK\x03\x04", 4)},
      {"XL5", "b.xls", ole2},
      {"", "c.xls", ole2},  // no format: XL5
      {"wk1", "d.wk1", std::string("\x00\x00\x02\x00\x06\x04", 6)},
      {"WKS", "e.wks", std::string("\x00\x00\x02\x00\x04\x04", 6)},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.code);
    std::string file = dir / f.file;
    ASSERT_TRUE(xexport(file, f.code));
    EXPECT_EQ(read_file(file).substr(0, f.magic.size()), f.magic);
    long h = 0;
    ASSERT_EQ(qvXOpen(file, h), 0);
    struct Cell {
      int row, column;
      OfficeValue value;
      int type;
    };
    const Cell cells[] = {
        {1, 1, std::string("CODIGO"), 2}, {1, 2, std::string("NOMBRE"), 2}, {1, 3, std::string("PRECIO"), 2},
        {1, 4, std::string("ALTA"), 2},   {2, 1, 1.0, 1},                   {2, 2, std::string("Año \"A\""), 2},
        {2, 3, 10.5, 1},                  {2, 4, 45352.0, 1},               {3, 1, 22.0, 1},
        {3, 2, std::string("café"), 2},   {3, 3, -3.0, 1},                  {3, 4, std::monostate{}, 0},
        {4, 1, 333.0, 1},                 {4, 2, std::monostate{}, 0},      {4, 4, 36525.0, 1},
        {1, 5, std::monostate{}, 0},      {5, 1, std::monostate{}, 0},
    };
    for (const Cell& c : cells) {
      OfficeValue v;
      int type = -1;
      EXPECT_EQ(qvXGet(h, c.row, c.column, v), 0);
      EXPECT_EQ(v, c.value) << c.row << "," << c.column;
      qvXType(h, c.row, c.column, type);
      EXPECT_EQ(type, c.type) << c.row << "," << c.column;
    }
    // The spreadsheet adds the prices up as numbers.
    ASSERT_EQ(qvXPut(h, 6, 3, std::string("=SUM(C2:C4)")), 0);
    OfficeValue total;
    qvXGet(h, 6, 3, total);
    EXPECT_EQ(total, OfficeValue(1241.75));
    qvXClose(h);
  }
  // A field list restricts the columns.
  ASSERT_TRUE(xexport(dir / "f.wk1", "WK1", "nombre,codigo"));
  long h = 0;
  ASSERT_EQ(qvXOpen(dir / "f.wk1", h), 0);
  OfficeValue v;
  qvXGet(h, 1, 1, v);
  EXPECT_EQ(v, OfficeValue(std::string("NOMBRE")));
  qvXGet(h, 3, 2, v);
  EXPECT_EQ(v, OfficeValue(22.0));
  qvXGet(h, 1, 3, v);
  EXPECT_EQ(v, OfficeValue());
  qvXClose(h);
  xuse();
}

TEST(SpreadsheetFiles, AWorksheetLargerThanTheFormatIsRefused) {
  PrivateRuntimeDir runtime;
  TempFolder dir;
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  xbegin();
  xnewatt("n", 'N', 6, 0);
  xend();
  for (int i = 0; i < 2048; ++i) {  // with the names row: 2,049 rows
    xappe();
    xreplace("n", Value(i));
  }
  EXPECT_FALSE(xexport(dir / "g.wks", "WKS"));
  EXPECT_TRUE(xexport(dir / "g.wk1", "WK1"));
  ASSERT_EQ(op->boxes().size(), 1u);
  EXPECT_NE(op->boxes()[0].text.find("2,048"), std::string::npos);
  long h = 0;
  ASSERT_EQ(qvXOpen(dir / "g.wk1", h), 0);
  OfficeValue v;
  qvXGet(h, 2049, 1, v);
  EXPECT_EQ(v, OfficeValue(2047.0));
  qvXClose(h);
  xuse();
}

// 16,000 rows of 30 numbers: a workbook stream longer than the 109
// allocation sectors the compound file's header lists can reach.
TEST(SpreadsheetFiles, AnExcel5WorkbookOfSeveralMegabytesReadsBackWhole) {
  PrivateRuntimeDir runtime;
  TempFolder dir;
  std::vector<CursorColumn> cols;
  for (int k = 0; k < 30; ++k) cols.push_back({"c" + std::to_string(k), 'N', 8, 0});
  ResultCursor rows(cols);
  for (int r = 0; r < 16000; ++r) {
    std::vector<Value> row;
    for (int k = 0; k < 30; ++k) row.emplace_back(r * 30 + k);
    rows.append(std::move(row));
  }
  set_micursor(std::move(rows));
  std::string file = dir / "big.xls";
  ASSERT_TRUE(xexport(file, "XL5"));
  EXPECT_GT(std::filesystem::file_size(file), 109u * 128 * 512);
  long h = 0;
  ASSERT_EQ(qvXOpen(file, h), 0);
  const struct {
    int row, column;
    OfficeValue value;
  } cells[] = {{1, 30, std::string("C29")}, {2, 1, 0.0}, {8001, 15, 7999.0 * 30 + 14}, {16001, 30, 15999.0 * 30 + 29},
               {16002, 1, std::monostate{}}};
  for (const auto& c : cells) {
    OfficeValue v;
    EXPECT_EQ(qvXGet(h, c.row, c.column, v), 0);
    EXPECT_EQ(v, c.value) << c.row << "," << c.column;
  }
  qvXClose(h);
  xuse();
}

// Dates as the formats count them (1 is 1 January 1900, and they hold a 29
// February 1900), a datetime as a day and its fraction, and texts as long as
// a cell holds; a longer text or an earlier date refuses the file with the
// reason. LibreOffice reads the day numbers as they stand (a Lotus number
// to eight digits).
TEST(SpreadsheetFiles, DatesTimesAndTextsAreWrittenWholeOrRefused) {
  PrivateRuntimeDir runtime;
  TempFolder dir;
  const struct {
    const char* code;
    const char* file;
    size_t longest;    // characters of a cell's text
    double precision;  // of a number read back
  } formats[] = {{"XL5", "a.xls", 255, 1e-9}, {"WK1", "b.wk1", 239, 1e-3}, {"WKS", "c.wks", 239, 1e-3},
                 {"XLSX", "d.xlsx", 255, 1e-9}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.code);
    ResultCursor rows({{"d", 'D', 8, 0}, {"t", 'T', 8, 0}, {"c", 'C', 10, 0}});
    std::string longest = std::string(f.longest - 1, 'x') + "é";
    rows.append({Value(Date(1900, 1, 2)), Value(DateTime(Date(2024, 3, 1), 12)), Value(longest)});
    rows.append({Value(Date(1900, 2, 28)), Value(DateTime(Date(1900, 1, 1), 6)), Value("b")});
    rows.append({Value(Date(1900, 3, 1)), Value(DateTime(Date(1999, 12, 31), 18, 0, 36)), Value("c")});
    set_micursor(std::move(rows));
    std::string file = dir / f.file;
    ASSERT_TRUE(xexport(file, f.code));
    long h = 0;
    ASSERT_EQ(qvXOpen(file, h), 0);
    const struct {
      int row, column;
      OfficeValue value;
    } cells[] = {{2, 1, 2.0},
                 {3, 1, 59.0},
                 {4, 1, 61.0},
                 {2, 2, 45352.5},
                 {3, 2, 1.25},
                 {4, 2, 36525.0 + (18 * 3600 + 36) / 86400.0},
                 {2, 3, longest}};
    for (const auto& c : cells) {
      OfficeValue v;
      EXPECT_EQ(qvXGet(h, c.row, c.column, v), 0);
      if (const double* d = std::get_if<double>(&c.value)) {
        ASSERT_TRUE(std::holds_alternative<double>(v)) << c.row << "," << c.column;
        EXPECT_NEAR(std::get<double>(v), *d, f.precision) << c.row << "," << c.column;
      } else {
        EXPECT_EQ(v, c.value) << c.row << "," << c.column;
      }
    }
    qvXClose(h);
    if (std::string(f.code) == "XLSX") continue;  // its own limits are its writer's
    const struct {
      Value value;
      std::string reason;
    } refused[] = {{Value(longest + "y"), std::to_string(f.longest)}, {Value(Date(1899, 12, 31)), "1900"}};
    for (const auto& r : refused) {
      auto op = std::make_shared<ScriptedOperator>();
      OperatorScope scope(op);
      ResultCursor one({{"v", r.value.is_date() ? 'D' : 'C', 10, 0}});
      one.append({Value(r.value)});
      set_micursor(std::move(one));
      std::string refused_file = dir / (std::string("refused-") + f.file);
      EXPECT_FALSE(xexport(refused_file, f.code));
      EXPECT_FALSE(std::filesystem::exists(refused_file));
      ASSERT_EQ(op->boxes().size(), 1u);
      EXPECT_NE(op->boxes()[0].text.find(r.reason), std::string::npos) << op->boxes()[0].text;
      EXPECT_NE(op->boxes()[0].text.find("row 2, column 1"), std::string::npos) << op->boxes()[0].text;
    }
  }
  xuse();
}

std::string digits(double v, int significant) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", significant, v);
  return buf;
}

// The number a Lotus file holds at a cell (from 1), read from its records
// (a type and a length of two bytes each; a number: its format byte, column,
// row and an IEEE double, little-endian).
std::optional<double> lotus_number(const std::string& file, int row, int column) {
  const std::string b = read_file(file);
  auto u16 = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8); };
  for (size_t at = 0; at + 4 <= b.size();) {
    const unsigned type = u16(at), length = u16(at + 2);
    if (at + 4 + length > b.size()) break;
    if (type == 0x0E && length == 13 && static_cast<int>(u16(at + 5)) == column - 1 &&
        static_cast<int>(u16(at + 7)) == row - 1) {
      double v;
      std::memcpy(&v, b.data() + at + 9, 8);
      return v;
    }
    at += 4 + length;
  }
  return std::nullopt;
}

// One table of every sheet format against every limit: at the limit the
// file reads back in LibreOffice cell for cell; past it the export answers
// false with the reason in its box and leaves no file. A number keeps 15
// significant digits in a sheet (16 are refused), a null is an empty cell;
// the dBASE and text files keep a number of 19 digits exactly.
TEST(SpreadsheetFiles, EveryFormatHoldsWhatItCanAndRefusesWhatItCannotWithTheReason) {
  PrivateRuntimeDir runtime;
  TempFolder dir;
  // One numeric column of n rows, 1 to n.
  auto rows_of = [](int n) {
    ResultCursor c({{"n", 'N', 8, 0}});
    for (int i = 1; i <= n; ++i) c.append({Value(i)});
    return c;
  };
  // One row of n numeric columns, 1 to n.
  auto columns_of = [](int n) {
    std::vector<CursorColumn> cols;
    std::vector<Value> row;
    for (int k = 1; k <= n; ++k) {
      cols.push_back({"c" + std::to_string(k), 'N', 6, 0});
      row.emplace_back(k);
    }
    ResultCursor c(cols);
    c.append(std::move(row));
    return c;
  };
  auto number = [](const char* text) {
    ResultCursor c({{"v", 'N', 20, 4}});
    c.append({Value(*Decimal::parse(text))});
    return c;
  };
  auto text_of_length = [](size_t n) {
    ResultCursor c({{"t", 'C', 10, 0}});
    c.append({Value(std::string(n, 'x'))});
    return c;
  };
  auto nulls = [] {
    ResultCursor c({{"n", 'N', 6, 2}, {"c", 'C', 3, 0}, {"d", 'D', 8, 0}, {"l", 'L', 1, 0}});
    c.append({Value::null(), Value::null(), Value::null(), Value::null()});
    c.append({Value(1), Value("a"), Value(Date(2024, 3, 1)), Value(true)});
    return c;
  };
  struct Probe {
    int row, column;
    OfficeValue value;
  };
  struct Case {
    const char* format;
    const char* what;
    std::function<ResultCursor()> cursor;
    std::string reason;  // in the box; "" when it fits
    std::vector<Probe> probes;
  };
  const std::monostate empty;
  const std::string x32767(32767, 'x');
  std::vector<Case> cases;
  const struct {
    const char* format;
    int rows, columns;  // of the sheet, the names' row included
    size_t longest;     // text
    std::string too_large;
  } formats[] = {
      {"XLS", 65536, 256, 32767, "65,536 rows, 256 columns"},
      {"XL5", 16384, 256, 255, "16,384 rows, 256 columns"},
      {"WK1", 8192, 256, 239, "8,192 rows, 256 columns"},
      {"WKS", 2048, 256, 239, "2,048 rows, 256 columns"},
      {"XLSX", 0, 16384, 32767, "1,048,576 rows, 16,384 columns"},
  };
  for (const auto& f : formats) {
    const int data_rows = f.rows - 1;
    if (f.rows > 0) {
      cases.push_back({f.format, "as many rows as the sheet holds", [=] { return rows_of(data_rows); }, "",
                       {{f.rows, 1, static_cast<double>(data_rows)}, {f.rows - 1, 1, static_cast<double>(data_rows - 1)}}});
      cases.push_back({f.format, "a row more", [=] { return rows_of(data_rows + 1); }, f.too_large, {}});
    } else {
      cases.push_back({f.format, "a row more than 1,048,576", [=] { return rows_of(1'048'576); }, f.too_large, {}});
    }
    cases.push_back({f.format, "as many columns as the sheet holds", [=] { return columns_of(f.columns); }, "",
                     {{2, f.columns, static_cast<double>(f.columns)}, {1, f.columns, "C" + std::to_string(f.columns)}}});
    cases.push_back({f.format, "a column more", [=] { return columns_of(f.columns + 1); }, f.too_large, {}});
    for (const char* v : {"123456789012345", "-12345.6789012345", "0.0000000001", "1000000000000000000"})
      cases.push_back({f.format, v, [=] { return number(v); }, "", {{2, 1, std::stod(v)}}});
    cases.push_back({f.format, "16 significant digits", [=] { return number("1234567890123456"); },
                     "row 2, column 1: the number 1234567890123456 has 16 significant digits, more than the 15 a sheet keeps", {}});
    cases.push_back({f.format, "19 significant digits", [=] { return number("12345678901234567.89"); },
                     "the number 12345678901234567.89 has 19 significant digits", {}});
    cases.push_back({f.format, "the longest text", [=] { return text_of_length(f.longest); }, "",
                     {{2, 1, std::string(f.longest, 'x')}}});
    cases.push_back({f.format, "a text longer", [=] { return text_of_length(f.longest + 1); },
                     f.longest == 32767 ? "32,767" : std::to_string(f.longest), {}});
    cases.push_back({f.format, "nulls", nulls, "",
                     {{2, 1, empty}, {2, 2, empty}, {2, 3, empty}, {2, 4, empty}, {3, 1, 1.0}, {3, 2, std::string("a")}}});
  }
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.format) + ": " + c.what);
    auto op = std::make_shared<ScriptedOperator>();
    OperatorScope scope(op);
    set_micursor(c.cursor());
    const std::string file = dir / ("f" + std::to_string(++n) + "." + c.format);
    if (!c.reason.empty()) {
      EXPECT_FALSE(xexport(file, c.format));
      EXPECT_FALSE(std::filesystem::exists(file));
      std::filesystem::remove(file);
      EXPECT_EQ(op->boxes().size(), 1u);
      if (!op->boxes().empty()) {
        EXPECT_NE(op->boxes()[0].text.find(c.reason), std::string::npos) << op->boxes()[0].text;
      }
      continue;
    }
    if (!xexport(file, c.format)) {
      ADD_FAILURE() << (op->boxes().empty() ? "" : op->boxes()[0].text);
      continue;
    }
    long h = 0;
    ASSERT_EQ(qvXOpen(file, h), 0);
    for (const Probe& p : c.probes) {
      OfficeValue v;
      EXPECT_EQ(qvXGet(h, p.row, p.column, v), 0);
      // A number to the 15 significant digits a sheet keeps; LibreOffice
      // reads a Lotus number to 8, so the file's own number is read too.
      const double* want = std::get_if<double>(&p.value);
      const double* got = std::get_if<double>(&v);
      const bool lotus = c.format[0] == 'W';
      if (want && got && lotus) {
        EXPECT_EQ(digits(*got, 8), digits(*want, 8)) << p.row << "," << p.column;
        std::optional<double> stored = lotus_number(file, p.row, p.column);
        ASSERT_TRUE(stored) << p.row << "," << p.column;
        EXPECT_EQ(digits(*stored, 15), digits(*want, 15)) << p.row << "," << p.column;
      } else if (want && got) {
        EXPECT_EQ(digits(*got, 15), digits(*want, 15)) << p.row << "," << p.column;
      } else {
        EXPECT_EQ(v, p.value) << p.row << "," << p.column;
      }
    }
    qvXClose(h);
    std::filesystem::remove(file);
  }
  // The dBASE table and the text file keep what no sheet keeps.
  ResultCursor wide({{"v", 'N', 20, 2}});
  wide.append({Value(*Decimal::parse("12345678901234567.89"))});
  set_micursor(std::move(wide));
  ASSERT_TRUE(xexport(dir / "n.dbf", "DBF"));
  auto back = read_dbf(dir / "n.dbf");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->row(0)[0], Value(*Decimal::parse("12345678901234567.89")));
  ASSERT_TRUE(xexport(dir / "n.txt", "TXT"));
  EXPECT_EQ(read_file(dir / "n.txt"), "12345678901234567.89\r\n");
  xuse();
}

// An XLS file, which LibreOffice writes, replaces a link at its name as the
// export's own formats do.
TEST(SpreadsheetFiles, AnXlsFileReplacesALinkAtItsName) {
  PrivateRuntimeDir runtime;
  TempFolder dir;
  sample();
  std::string victim = dir / "victim", link = dir / "out.xls";
  { std::ofstream(victim) << "keep"; }
  std::filesystem::create_symlink(victim, link);
  ASSERT_TRUE(xexport(link, "XLS"));
  EXPECT_TRUE(read_file(victim) == "keep") << "written through the link";
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(link).substr(0, 4), "\xD0\xCF\x11\xE0");
  xuse();
}

// An office save onto a file the user may not write (read-only to him, as
// a file of mode 0444 is to its owner) is refused with the reason and the
// file kept, as the shell keeps it; the save as another name works.
TEST(OfficeSaves, OfAReadOnlyFileAreRefusedWithTheReasonAndKeepIt) {
  PrivateRuntimeDir runtime;
  TempFolder dir;
  sample();
  const std::string file = dir / "libro.xlsx", other = dir / "otro.xlsx";
  ASSERT_TRUE(xexport(file, "XLSX"));
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  const std::string before = read_file(file);
  long h = 0;
  ASSERT_EQ(qvXOpen(file, h), 0);
  ASSERT_EQ(qvXPut(h, 2, 2, std::string("cambiado")), 0);
  {
    brevant::testing::OwnerRightsOnly owner;
    if (!owner.dropped()) BREVANT_NEEDS("root's rights to drop for the test (the tests run as root)");
    EXPECT_EQ(qvXSave(h), 5);
    EXPECT_EQ(QvExcelApp().error_text, "cannot save " + file + ": the file is read-only to this user");
    EXPECT_EQ(QvExcelApp().saveas(h, file, "xlsx"), 5);
    EXPECT_EQ(QvExcelApp().saveas(h, other, "xlsx"), 0);
  }
  qvXClose(h);
  EXPECT_TRUE(read_file(file) == before) << "the read-only file was replaced";
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  ASSERT_EQ(qvXOpen(other, h), 0);
  OfficeValue v;
  qvXGet(h, 2, 2, v);
  EXPECT_EQ(v, OfficeValue(std::string("cambiado")));
  qvXClose(h);
  xuse();
}

// zona, mes, importe: Norte 1 10, Sur 1 5, Norte 2 7, Norte 1 3, Este 2 1.
void sales() {
  xbegin();
  xnewatt("zona", 'C', 5);
  xnewatt("mes", 'N', 2, 0);
  xnewatt("importe", 'N', 6, 0);
  xend();
  append_sales();
}

std::string text_of(const OfficeValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* d = std::get_if<double>(&v)) return std::to_string(static_cast<long>(*d));
  return "";
}

// A row of cells from (row, column), as texts joined by "|".
std::string row_of(long h, int row, int column, int width) {
  std::string out;
  for (int c = column; c < column + width; ++c) {
    OfficeValue v;
    qvXGet(h, row, c, v);
    out += (c > column ? "|" : "") + text_of(v);
  }
  return out;
}

TEST(LivePivotTables, AreWorkbookPivotTablesWithTheirCacheThatRefreshFromTheSourceSheet) {
  PrivateRuntimeDir runtime;
  TempFolder dir;
  sales();
  xBeginTable("A", std::nullopt, 3);  // both grand totals
  xRowField("zona");
  xColField("mes", Value(), true);  // descending
  xDataField("importe");
  xItemHidden("zona", "Este");
  xItemText("zona", "Sur", "Sur (todo)");
  xItemText("zona", "Oeste", "nada");  // an item the field lacks changes nothing
  xBeginTable("B");
  xRowField("mes", Value(), Value("S"));  // a page break after each month
  xDataField("importe", 2);               // count
  xFieldText("importe", "Ventas");
  xBeginTable("C", 1);  // an autoformat
  xPageField("zona");
  xRowField("mes", Value("S"));
  xDataField("importe", 3);  // maximum
  xFieldBlankLine("mes", Value("S"));
  std::string path = toExcel("VENTAS");
  ASSERT_FALSE(path.empty());

  // The workbook carries one cache and a pivot table per sheet.
  EXPECT_NE(unzip(path, "xl/pivotCache/pivotCacheDefinition1.xml").find("VENTAS"), std::string::npos);
  EXPECT_NE(unzip(path, "xl/pivotCache/pivotCacheDefinition1.xml").find("Norte"), std::string::npos);
  EXPECT_NE(unzip(path, "xl/pivotCache/pivotCacheRecords1.xml").find("<r>"), std::string::npos);
  // Captions stand in the stored table's cells (a refresh shows the
  // source's own names again).
  const std::string strings = unzip(path, "xl/sharedStrings.xml");
  for (const char* caption : {"Sur (todo)", "Ventas"}) EXPECT_NE(strings.find(caption), std::string::npos) << caption;
  for (int i = 1; i <= 3; ++i)
    EXPECT_NE(unzip(path, "xl/pivotTables/pivotTable" + std::to_string(i) + ".xml").find("<pivotTableDefinition"),
              std::string::npos)
        << i;
  // Page breaks after each month of B: before month 2.
  EXPECT_NE(unzip(path, "xl/worksheets/sheet2.xml").find("<rowBreaks"), std::string::npos);

  // Read back by a fresh load of the file.
  long h = 0;
  ASSERT_EQ(qvXOpen(path, h), 0);
  EXPECT_EQ(QvExcelApp().sheets(h), (std::vector<std::string>{"A", "B", "C", "VENTAS"}));
  struct Table {
    const char* sheet;
    std::vector<std::string> fields;
  } tables[] = {
      {"A", {"ZONA=1", "MES=2", "IMPORTE=4"}},
      {"B", {"ZONA=0", "MES=1", "IMPORTE=4"}},
      {"C", {"ZONA=3", "MES=1", "IMPORTE=4"}},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.sheet);
    ASSERT_EQ(qvXSelectSheet(h, t.sheet), 0);
    ASSERT_EQ(QvExcelApp().datapilots(h), std::vector<std::string>{t.sheet});
    std::vector<std::string> fields = QvExcelApp().datapilotfields(h, t.sheet);
    std::string all;
    for (const std::string& f : fields) all += f + " ";
    // A data field goes by its caption ("Sum - IMPORTE").
    auto has = [&](const std::string& f) {
      const std::string captioned = " - " + f;
      for (const std::string& g : fields)
        if (g == f || (g.size() > captioned.size() && g.compare(g.size() - captioned.size(), captioned.size(), captioned) == 0))
          return true;
      return false;
    };
    for (const std::string& f : t.fields) EXPECT_TRUE(has(f)) << f << " in " << all;
  }
  // A: the table name in row 1, then the table from row 3: months
  // descending, Este hidden, no subtotals, both totals.
  qvXSelectSheet(h, "A");
  OfficeValue v;
  qvXGet(h, 1, 1, v);
  EXPECT_EQ(v, OfficeValue(std::string("A")));
  EXPECT_EQ(row_of(h, 4, 2, 2), "2|1");
  EXPECT_EQ(row_of(h, 5, 1, 4), "Norte|7|13|20");
  EXPECT_EQ(row_of(h, 6, 1, 4), "Sur||5|5");
  EXPECT_EQ(row_of(h, 7, 2, 3), "7|18|25");
  // B: counts by month.
  qvXSelectSheet(h, "B");
  EXPECT_EQ(row_of(h, 3, 1, 1), "MES");
  EXPECT_EQ(row_of(h, 4, 1, 2), "1|3");
  EXPECT_EQ(row_of(h, 5, 1, 2), "2|2");

  // The source sheet changes and the tables follow on refresh.
  qvXSelectSheet(h, "VENTAS");
  int norte_feb = 0;
  for (int r = 1; r <= 12 && !norte_feb; ++r) {
    if (row_of(h, r, 1, 3) == "Norte|2|7") norte_feb = r;
  }
  ASSERT_GT(norte_feb, 0);
  qvXPut(h, norte_feb, 3, 70.0);
  ASSERT_EQ(QvExcelApp().refresh(h), 0);
  qvXSelectSheet(h, "A");
  EXPECT_EQ(row_of(h, 5, 1, 4), "Norte|70|13|83");
  EXPECT_EQ(row_of(h, 7, 2, 3), "70|18|88");
  qvXSelectSheet(h, "C");
  std::string c_rows;
  for (int r = 1; r <= 12; ++r) c_rows += row_of(h, r, 1, 2) + ";";
  EXPECT_NE(c_rows.find("2|70;"), std::string::npos) << c_rows;
  qvXClose(h);
  xuse();
}

// The width of a column of a sheet as LibreOffice stored it (0: none).
double column_width(const std::string& sheet_xml, int column) {
  static const std::regex col(R"re(<col\b[^>]*>)re");
  for (auto it = std::sregex_iterator(sheet_xml.begin(), sheet_xml.end(), col); it != std::sregex_iterator(); ++it) {
    const std::string tag = (*it)[0];
    std::smatch min, max, width;
    if (std::regex_search(tag, min, std::regex(R"re(min="(\d+)")re")) && std::regex_search(tag, max, std::regex(R"re(max="(\d+)")re")) &&
        std::regex_search(tag, width, std::regex(R"re(width="([0-9.]+)")re")) && std::stoi(min[1]) <= column &&
        column <= std::stoi(max[1]))
      return std::stod(width[1]);
  }
  return 0;
}

// The sheet's frozen pane as "topLeftCell" ("" when it has none).
std::string frozen_at(const std::string& sheet_xml) {
  std::smatch m;
  static const std::regex pane(R"re(<pane\b[^>]*topLeftCell="([A-Z]+[0-9]+)"[^>]*state="frozen")re");
  return std::regex_search(sheet_xml, m, pane) ? m[1].str() : "";
}

// The live workbook with pilot tables keeps what its sheets were given: the
// data sheet's and the pilot sheet's frozen panes, column widths fitted
// below the heading lines (a long title does not widen them), and the
// totals labelled in Spanish.
TEST(LivePivotTables, KeepTheirFrozenPanesTheirWidthsAndSpanishTotals) {
  PrivateRuntimeDir runtime;
  auto workbook = [](const std::string& title) {
    xbegin();
    if (!title.empty()) xtitle(title);
    xnewatt("zona", 'C', 5, std::nullopt, "", Value("S"));  // frozen: the panes stop after it
    xnewatt("mes", 'N', 2, 0);
    xnewatt("importe", 'N', 6, 0);
    xend();
    append_sales();
    xBeginTable("A", std::nullopt, 3);
    xRowField("zona", Value("S"));  // with its subtotals
    xRowField("mes");
    xDataField("importe");
    std::string path = toExcel("VENTAS");
    xuse();
    return path;
  };
  const std::string plain = workbook("");
  const std::string titled = workbook("Ventas por zona y mes de todas las sucursales del país, con sus totales");
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(titled.empty());
  EXPECT_NE(unzip(titled, "xl/pivotTables/pivotTable1.xml").find("<pivotTableDefinition"), std::string::npos);
  const std::string pivot = unzip(titled, "xl/worksheets/sheet1.xml");
  const std::string data = unzip(titled, "xl/worksheets/sheet2.xml");
  // The data sheet: title row 1, empty row 2, headings row 3; frozen below
  // the headings and after the marked column.
  EXPECT_EQ(frozen_at(data), "B4");
  // The pilot sheet (title, table name, an empty row, then the table: the
  // field names, then the rows): frozen at its data body, after the two row
  // fields; without the title the table stands a row higher.
  EXPECT_EQ(frozen_at(pivot), "C5");
  EXPECT_EQ(frozen_at(unzip(plain, "xl/worksheets/sheet1.xml")), "C4");
  // The long title above the table leaves its columns as wide as without it.
  const std::string plain_pivot = unzip(plain, "xl/worksheets/sheet1.xml");
  for (int column = 1; column <= 3; ++column) {
    EXPECT_GT(column_width(pivot, column), 0) << column;
    EXPECT_EQ(column_width(pivot, column), column_width(plain_pivot, column)) << column;
  }
  // The stored table's totals in Spanish: the grand total and each zone's
  // subtotal (LibreOffice loading the file again lays the table out anew in
  // its own words, as it does with captions).
  const std::string strings = unzip(titled, "xl/sharedStrings.xml");
  for (const char* label : {"Total general", "Total Norte", "Total Sur"})
    EXPECT_NE(strings.find(label), std::string::npos) << label;
  EXPECT_EQ(strings.find("Result"), std::string::npos);
}

}  // namespace
}  // namespace brevant::xkernel
