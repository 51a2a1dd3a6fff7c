// Exports of micursor, checked by reading back what was written: text files
// byte for byte, dBASE files through the reader, workbooks by their sheet
// XML.
#include "library/export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "library/dbf.h"
#include "library/files.h"
#include "library/passthrough.h"
#include "library/pivot.h"
#include "library/resultdef.h"
#include "runtime/office/qvofficecomponent.h"
#include "testing/library/test_runtime_dir.h"
#include "testing/library/test_sales.h"
#include "testing/library/test_unzip.h"
#include "testing/common/ci.h"
#include "testing/common/in_child.h"
#include "testing/common/scripted_operator.h"
#include "testing/common/unique_name.h"

namespace brevant::xkernel {
namespace {

namespace fs = std::filesystem;

// The cells of a sheet: reference -> shown text (inline string, number or
// formula "=..."), from the sheet XML.
std::map<std::string, std::string> cells_of(const std::string& xml) {
  std::map<std::string, std::string> out;
  static const std::regex cell(R"re(<c r="([A-Z]+[0-9]+)"([^>]*?)(/>|>(.*?)</c>))re");
  static const std::regex text(R"(<t[^>]*>(.*?)</t>)"), value(R"(<v>(.*?)</v>)"), formula(R"(<f>(.*?)</f>)");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator(); ++it) {
    std::string body = (*it)[4];
    std::smatch m;
    if (std::regex_search(body, m, formula)) out[(*it)[1]] = "=" + m[1].str();
    else if (std::regex_search(body, m, text)) out[(*it)[1]] = m[1];
    else if (std::regex_search(body, m, value)) out[(*it)[1]] = m[1];
    else out[(*it)[1]] = "";
  }
  return out;
}

class Export : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brevant-export-" + brevant::testing::unique_suffix());
    fs::create_directories(dir_);
    old_opener_ = set_workbook_opener([this](const std::string& p) { opened_.push_back(p); });
  }
  void TearDown() override {
    xuse();
    set_workbook_opener(old_opener_);
    fs::remove_all(dir_);
  }
  std::string at(const std::string& name) const { return (dir_ / name).string(); }

  // CODIGO N(6), NOMBRE C(10), PRECIO N(12,2), ALTA D, ACTIVO L
  static void sample() {
    xbegin();
    xnewatt("codigo", 'N', 6, 0);
    xnewatt("nombre", 'C', 10);
    xnewatt("precio", 'N', 12, 2, "S");
    xnewatt("alta", 'D', 8);
    xnewatt("activo", 'L', 1);
    xend();
    add(1, "Año \"A\"  ", "10.5", Date(2024, 3, 1), true);
    add(22, "café", "-3", Date(), false);
  }
  static void add(int code, const std::string& name, const char* price, Date d, bool on) {
    xappe();
    xreplace("codigo", Value(code));
    xreplace("nombre", Value(name));
    xreplace("precio", Value(*Decimal::parse(price)));
    xreplace("alta", Value(d));
    xreplace("activo", Value(on));
  }
  // A live-workbook export of n rows of two columns, read back.
  std::map<std::string, std::string> live(const std::string& sheet = "VENTAS") {
    std::string path = toExcel(sheet);
    EXPECT_FALSE(path.empty());
    workbook_ = path;
    return cells_of(unzip(path, "xl/worksheets/sheet" + std::to_string(1 + pivots_) + ".xml"));
  }

  PrivateRuntimeDir runtime_;
  fs::path dir_;
  DocumentOpener old_opener_;
  std::vector<std::string> opened_;
  std::string workbook_;
  int pivots_ = 0;
};

TEST_F(Export, DelimitedAndFixedWidthTextIsWrittenInCodePage1252WithCrLf) {
  sample();
  struct Case {
    const char* format;
    const char* fields;
    std::string bytes;
  } cases[] = {
      {"txt", "", "1\t\"A\xf1o \"\"A\"\"\"\t10.50\t20240301\tT\r\n22\t\"caf\xe9\"\t-3.00\t\tF\r\n"},
      {"TXB", "", "1 \"A\xf1o \"\"A\"\"\" 10.50 20240301 T\r\n22 \"caf\xe9\" -3.00  F\r\n"},
      {"TXT", "nombre, codigo", "\"A\xf1o \"\"A\"\"\"\t1\r\n\"caf\xe9\"\t22\r\n"},
      {"DAT", "codigo,nombre,precio",
       "     1A\xf1o \"A\"          10.50\r\n    22caf\xe9             -3.00\r\n"},
  };
  for (const Case& c : cases) {
    std::string file = at("out.txt");
    ASSERT_TRUE(xexport(file, c.format, c.fields)) << c.format;
    EXPECT_EQ(ReadStringfromFile(file), c.bytes) << c.format << " " << c.fields;
  }
}

TEST_F(Export, AnUnknownFieldOrAnUnwritableFileIsReportedNotPassedOver) {
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  sample();
  EXPECT_FALSE(xexport(at("x.txt"), "TXT", "codigo,nada"));
  EXPECT_FALSE(fs::exists(at("x.txt")));
  EXPECT_FALSE(xexport(at("no/such/x.txt"), "TXT"));
  EXPECT_FALSE(xexport(at("no/such/x.dbf"), "DBF"));
  EXPECT_FALSE(xexport(at("no/such/x.xls"), "XLS"));
  EXPECT_EQ(op->boxes().size(), 4u);
}

TEST_F(Export, TableFileReadsBackWithItsTypesAndCodePage) {
  sample();
  ASSERT_TRUE(xexport(at("t.dbf"), "dbf", "codigo,nombre,precio,alta,activo"));
  std::string bytes = ReadStringfromFile(at("t.dbf"));
  ASSERT_GT(bytes.size(), 32u);
  EXPECT_EQ(bytes[0], '\x03');
  EXPECT_EQ(bytes[4], '\x02');  // two records
  EXPECT_EQ(bytes[29], '\x03');  // code page 1252
  EXPECT_NE(bytes.find("A\xf1o"), std::string::npos);
  EXPECT_EQ(bytes.back(), '\x1a');
  auto back = read_dbf(at("t.dbf"));
  ASSERT_TRUE(back);
  ASSERT_EQ(back->row_count(), 2u);
  std::vector<char> types;
  for (const auto& c : back->columns()) types.push_back(c.type);
  EXPECT_EQ(types, (std::vector<char>{'N', 'C', 'N', 'D', 'L'}));
  EXPECT_EQ(back->columns()[2].decimals, 2);
  EXPECT_EQ(back->row(0)[1], Value("Año \"A\"   "));  // trailing blanks cut, padded to the column
  EXPECT_EQ(back->row(0)[2], Value(*Decimal::parse("10.5")));
  EXPECT_EQ(back->row(1)[2], Value(Decimal(-3)));
  EXPECT_EQ(back->row(0)[3], Value(Date(2024, 3, 1)));
  EXPECT_EQ(back->row(1)[3], Value(Date()));
  EXPECT_EQ(back->row(0)[4], Value(true));
}

TEST_F(Export, WidthsGrowSoNoValueIsCut) {
  xbegin();
  xnewatt("n", 'N', 4, 2);
  xnewatt("t", 'C', 2);
  xend();
  xappe();
  xreplace("n", Value(*Decimal::parse("123456.78")));
  xreplace("t", Value("larger text"));
  ASSERT_TRUE(xexport(at("w.dbf"), "DBF"));
  auto back = read_dbf(at("w.dbf"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->row(0)[0], Value(*Decimal::parse("123456.78")));
  EXPECT_EQ(back->row(0)[1], Value("larger text"));
}

// What a dBASE table cannot hold refuses the file with the reason, leaving
// no file behind; a value at the format's limits reads back whole.
TEST_F(Export, TableFileRefusesWhatItCannotHoldAndKeepsWhatItCan) {
  struct Case {
    const char* what;
    std::vector<CursorColumn> columns;
    std::vector<Value> row;
    const char* reason;  // "" when it fits
  } cases[] = {
      {"a number of 20 digits", {{"n", 'N', 20, 0}}, {Value(*Decimal::parse("99999999999999999999"))}, ""},
      {"a number past 20 digits", {{"n", 'N', 20, 0}}, {Value(*Decimal::parse("100000000000000000000"))},
       "20 characters"},
      {"a negative number past 20 characters", {{"n", 'N', 12, 2}}, {Value(*Decimal::parse("-12345678901234567.5"))},
       "20 characters"},
      {"a text of 254 characters", {{"t", 'C', 10, 0}}, {Value(std::string(254, 'x'))}, ""},
      {"a text of 255 characters", {{"t", 'C', 10, 0}}, {Value(std::string(250, 'x') + "ñññññ")}, "254 characters"},
      {"a record past 65,535 bytes", std::vector<CursorColumn>(260, {"c", 'C', 254, 0}), {}, "65,535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string file = at("limits.dbf");
    fs::remove(file);
    auto op = std::make_shared<ScriptedOperator>();
    OperatorScope scope(op);
    std::vector<CursorColumn> cols = c.columns;
    for (size_t i = 0; i < cols.size(); ++i) cols[i].name = "c" + std::to_string(i);
    ResultCursor rows(cols);
    rows.append(c.row);
    rows.append({});
    set_micursor(std::move(rows));
    if (*c.reason == '\0') {
      ASSERT_TRUE(xexport(file, "DBF"));
      auto back = read_dbf(file);
      ASSERT_TRUE(back);
      ASSERT_EQ(back->row_count(), 2u);
      EXPECT_EQ(back->row(0)[0], c.row[0]);
      continue;
    }
    EXPECT_FALSE(xexport(file, "DBF"));
    EXPECT_FALSE(fs::exists(file));
    ASSERT_EQ(op->boxes().size(), 1u);
    EXPECT_NE(op->boxes()[0].text.find(c.reason), std::string::npos) << op->boxes()[0].text;
    if (!c.row.empty()) {
      EXPECT_NE(op->boxes()[0].text.find("C0"), std::string::npos) << op->boxes()[0].text;
    }
  }
}

// Field names are cut to 10 characters; one met twice gets a number at its
// end, as the spreadsheet import names its columns.
TEST_F(Export, TableFileFieldNamesStayUnique) {
  ResultCursor rows({{"descripcion1", 'C', 4, 0}, {"descripcion2", 'C', 4, 0}, {"descripcion3", 'N', 2, 0},
                     {"DESCRIPCI2", 'C', 4, 0}, {"codigo", 'N', 2, 0}});
  rows.append({Value("uno"), Value("dos"), Value(3), Value("cua"), Value(5)});
  set_micursor(std::move(rows));
  ASSERT_TRUE(xexport(at("n.dbf"), "DBF"));
  auto back = read_dbf(at("n.dbf"));
  ASSERT_TRUE(back);
  std::vector<std::string> names;
  for (const auto& c : back->columns()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"DESCRIPCIO", "DESCRIPCI2", "DESCRIPCI3", "DESCRIPCI4", "CODIGO"}));
  EXPECT_EQ(back->row(0)[1], Value("dos "));
  EXPECT_EQ(back->row(0)[2], Value(3));
  // A dBASE name begins with a letter: "X" before any other, as a heading
  // becomes a column name; an empty one is X, then X2.
  ResultCursor odd({{"", 'N', 2, 0}, {"", 'N', 2, 0}, {"1+1", 'N', 2, 0}, {"_x", 'N', 2, 0}, {"ñandú", 'N', 2, 0}});
  odd.append({Value(1), Value(2), Value(3), Value(4), Value(5)});
  set_micursor(std::move(odd));
  ASSERT_TRUE(xexport(at("o.dbf"), "DBF"));
  back = read_dbf(at("o.dbf"));
  ASSERT_TRUE(back);
  names.clear();
  for (const auto& c : back->columns()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"X", "X2", "X1_1", "X_X", "X_AND_"}));
  EXPECT_EQ(back->row(0)[4], Value(5));
}

// A link planted at the export's name is replaced by the file, and what it
// pointed to is left as it was.
TEST_F(Export, EveryFileFormatReplacesALinkAtItsName) {
  sample();
  const std::string ole2("\xD0\xCF\x11\xE0", 4);
  const struct {
    const char* format;
    std::string magic;
  } formats[] = {{"TXT", "1\t"},  {"TXB", "1 "},      {"DAT", "     1"},
                 {"DBF", "\x03"}, {"XL5", ole2},      {"WK1", std::string("\x00\x00\x02\x00\x06\x04", 6)},
                 {"WKS", std::string("\x00\x00\x02\x00\x04\x04", 6)},   {"XLSX", "PK"}};
  std::string victim = at("victim");
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    ASSERT_EQ(WriteFileFromString(victim, "keep"), 4);
    std::string link = at(std::string("out.") + f.format);
    fs::create_symlink(victim, link);
    ASSERT_TRUE(xexport(link, f.format));
    EXPECT_TRUE(ReadStringfromFile(victim) == "keep") << "written through the link";
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(ReadStringfromFile(link).substr(0, f.magic.size()), f.magic);
  }
}

// A null is an empty field or cell in every file format, whatever its
// column's type: no ".NULL.", no 0 or F in its place, no quotes.
TEST_F(Export, ANullIsAnEmptyFieldInEveryFormat) {
  ResultCursor rows({{"n", 'N', 6, 2}, {"c", 'C', 3, 0}, {"d", 'D', 8, 0}, {"l", 'L', 1, 0}, {"t", 'T', 14, 0}});
  rows.append({Value::null(), Value::null(), Value::null(), Value::null(), Value::null()});
  rows.append({Value(*Decimal::parse("1.5")), Value("ab"), Value(Date(2024, 3, 1)), Value(true),
               Value(DateTime(Date(2024, 3, 1), 12))});
  set_micursor(std::move(rows));
  const std::string given_txt = "1.50\t\"ab\"\t20240301\tT\t20240301120000\r\n";
  const struct {
    const char* format;
    std::string bytes;
  } texts[] = {{"TXT", "\t\t\t\t\r\n" + given_txt},
               {"TXB", "    \r\n1.50 \"ab\" 20240301 T 20240301120000\r\n"},
               {"DAT", std::string(6 + 3 + 8 + 1 + 14, ' ') + "\r\n  1.50ab 20240301T20240301120000\r\n"}};
  for (const auto& t : texts) {
    ASSERT_TRUE(xexport(at("n.txt"), t.format)) << t.format;
    EXPECT_EQ(ReadStringfromFile(at("n.txt")), t.bytes) << t.format;
  }
  // dBASE: the record of nulls is all blanks, as a field never given.
  ASSERT_TRUE(xexport(at("n.dbf"), "DBF"));
  const std::string dbf = ReadStringfromFile(at("n.dbf"));
  const size_t header = 32 + 32 * 5 + 1, record = 1 + 6 + 3 + 8 + 1 + 19;
  ASSERT_EQ(dbf.size(), header + 2 * record + 1);
  EXPECT_EQ(dbf.substr(header, record), std::string(record, ' '));
  auto back = read_dbf(at("n.dbf"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->row(1)[1], Value("ab "));
  // The workbook: the row of nulls has blank cells only.
  ASSERT_TRUE(xexport(at("n.xlsx"), "XLSX"));
  auto cells = cells_of(unzip(at("n.xlsx"), "xl/worksheets/sheet1.xml"));
  for (const char* ref : {"A2", "B2", "C2", "D2", "E2"}) EXPECT_EQ(cells[ref], "") << ref;
  EXPECT_EQ(cells["A3"], "1.5");
}

// As another user (the tests run as root, who may write any file): a file
// at the name that is read-only to him (his own, mode 0444, which the
// shell's `>` refuses) is refused by every file format with the reason, and
// kept; a colleague's file in a shared folder (set-group, group users) of
// mode 0664 is replaced, keeping its group and mode, and becomes his.
TEST_F(Export, AReadOnlyFileIsKeptAndASharedFolderFileIsReplacedByEveryFormat) {
  if (!brevant::testing::may_switch_users()) BREVANT_NEEDS("other users for the test (the tests run as root)");
  constexpr uid_t k_nobody = 65534, k_colleague = 65533;
  constexpr gid_t k_users = 100;
  brevant::testing::ReachableFolder top;
  const fs::path own = top.folder("own", k_nobody, k_nobody, 0755);
  const fs::path shared = top.folder("shared", k_colleague, k_users, 02775);
  const fs::path runtime = top.folder("runtime", k_nobody, k_nobody, 0700);
  sample();
  const brevant::testing::ChildUser user{k_nobody, k_nobody, {k_users}};
  // The export in a child as that user: "ok", or the box's text.
  auto export_as = [&](const fs::path& file, const char* format) {
    return brevant::testing::in_child(user, [&] {
      ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      ::umask(002);
      auto op = std::make_shared<ScriptedOperator>();
      OperatorScope scope(op);
      const bool ok = xexport(file.string(), format);
      std::string said;
      for (const auto& b : op->boxes()) said += b.text;
      return ok && said.empty() ? std::string("ok") : (ok ? "ok but " : "refused: ") + said;
    });
  };
  const std::string ole2("\xD0\xCF\x11\xE0", 4);
  const struct {
    const char* format;
    std::string magic;
    bool shared;  // also into the shared folder (XLS needs the office as that user)
  } formats[] = {{"TXT", "1\t", true},
                 {"TXB", "1 ", true},
                 {"DAT", "     1", true},
                 {"DBF", "\x03", true},
                 {"XL5", ole2, true},
                 {"WK1", std::string("\x00\x00\x02\x00\x06\x04", 6), true},
                 {"WKS", std::string("\x00\x00\x02\x00\x04\x04", 6), true},
                 {"XLSX", "PK", true},
                 {"XLS", ole2, false}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.format);
    const fs::path kept = own / (std::string("ventas.") + f.format);
    brevant::testing::ReachableFolder::file(kept, k_nobody, k_nobody, 0444, "keep");
    brevant::testing::ChildEnd end = export_as(kept, f.format);
    ASSERT_TRUE(end.ran()) << end.status;
    EXPECT_EQ(end.text, "refused: No se pudo escribir el archivo " + kept.string() + " (the file is read-only to this user)");
    EXPECT_TRUE(ReadStringfromFile(kept.string()) == "keep");
    if (!f.shared) continue;
    const fs::path theirs = shared / (std::string("ventas.") + f.format);
    brevant::testing::ReachableFolder::file(theirs, k_colleague, k_users, 0664, "theirs");
    end = export_as(theirs, f.format);
    EXPECT_EQ(end.text, "ok");
    struct stat st {};
    ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, k_nobody);
    EXPECT_EQ(st.st_gid, k_users);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    EXPECT_EQ(ReadStringfromFile(theirs.string()).substr(0, f.magic.size()), f.magic);
  }
  // Nothing beside the names in either folder.
  for (const fs::path& dir : {own, shared})
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// A text's line ends are blanks in a fixed-width row, so the row stays one
// line of its width and the columns after the text stay in place.
TEST_F(Export, AFixedWidthRowHoldsATextsLineEndsAsBlanks) {
  ResultCursor rows({{"t", 'C', 4, 0}, {"n", 'N', 3, 0}});
  rows.append({Value("a\r\nb"), Value(1)});
  rows.append({Value("c\nd\re"), Value(22)});
  set_micursor(std::move(rows));
  ASSERT_TRUE(xexport(at("f.dat"), "DAT"));
  EXPECT_EQ(ReadStringfromFile(at("f.dat")), "a  b   1\r\nc d e 22\r\n");
}

TEST_F(Export, BrowseWindowIsTitledReporteWithTheListedColumns) {
  sample();
  std::string title;
  size_t columns = 0;
  auto old = set_browse_window([&](const std::string& t, const ResultCursor& rows) {
    title = t;
    columns = rows.columns().size();
  });
  EXPECT_TRUE(xexport("", "SCR", "codigo,precio"));
  set_browse_window(old);
  EXPECT_EQ(title, "Reporte");
  EXPECT_EQ(columns, 2u);
}

TEST_F(Export, ListingGoesToThePrinterWithNamesAndRows) {
  sample();
  std::string printed;
  auto runner = set_print_runner([&](const std::vector<std::string>& argv) {
    printed = ReadStringfromFile(argv.back());
    return 0;
  });
  EXPECT_TRUE(xexport("", "PRN", "codigo,nombre"));
  set_print_runner(runner);
  EXPECT_EQ(printed, "\r\nCODIGO NOMBRE    \r\n     1 Año \"A\"   \r\n    22 café      \r\n");
}

// Heading, title and a three-line comment; totals below on a numeric column
// with ten rows; a footer; the second column frozen.
TEST_F(Export, LiveWorkbookLaysOutTextsHeadingsDataTotalsAndFooter) {
  xbegin(Value(), "P");
  xheader("Ventas del mes");
  xtitle("Resumen");
  xcomment("uno\n  dos  \ntres");
  xfoot("Fin del informe");
  xnewatt("codigo", 'N', 6, 0);
  xnewatt("nombre", 'C', 10, std::nullopt, "", Value("S"));
  xnewatt("importe", 'N', 12, 2, "S");
  xend();
  for (int i = 1; i <= 10; ++i) {
    xappe();
    xreplace("codigo", Value(i));
    xreplace("nombre", Value("n" + std::to_string(i) + "   "));
    xreplace("importe", Value(Decimal(i * 10)));
  }
  auto cells = live();
  EXPECT_EQ(cells["A1"], "Ventas del mes");
  EXPECT_EQ(cells["A3"], "Resumen");
  EXPECT_EQ(cells["A5"] + "|" + cells["A6"] + "|" + cells["A7"], "uno|dos|tres");
  EXPECT_EQ(cells["A9"] + cells["B9"] + cells["C9"], "CODIGONOMBREIMPORTE");
  EXPECT_EQ(cells["A10"], "1");
  EXPECT_EQ(cells["B10"], "n1");  // trailing blanks cut
  EXPECT_EQ(cells["C19"], "100");
  EXPECT_EQ(cells["C20"], "=SUBTOTAL(9,C10:C19)");
  EXPECT_EQ(cells.count("A20"), 1u);  // the totals row carries the heading style on every column
  EXPECT_EQ(cells["A22"], "Fin del informe");
  std::string sheet = unzip(workbook_, "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find(R"(<pane xSplit="2" ySplit="9" topLeftCell="C10" activePane="bottomRight" state="frozen"/>)"),
            std::string::npos);
  EXPECT_NE(sheet.find(R"(<autoFilter ref="A9:C19"/>)"), std::string::npos);
  std::string book = unzip(workbook_, "xl/workbook.xml");
  EXPECT_NE(book.find(R"(<sheet name="VENTAS")"), std::string::npos);
  EXPECT_NE(book.find(R"(<definedName name="rango_tabla">'VENTAS'!$A$9:$C$19</definedName>)"), std::string::npos) << book;
  EXPECT_EQ(opened_, std::vector<std::string>{workbook_});
  // A second export leaves the first workbook, which the user may have open.
  std::string first = workbook_;
  live();
  EXPECT_NE(workbook_, first);
  EXPECT_TRUE(fs::exists(first));
  cleanTempFiles();
  EXPECT_TRUE(fs::exists(first));
}

TEST_F(Export, TotalsAboveAndAverages) {
  xbegin(Value(), "C");
  xnewatt("codigo", 'N', 6, 0);
  xnewatt("importe", 'N', 12, 2, "P");
  xend();
  for (int i = 1; i <= 10; ++i) {
    xappe();
    xreplace("codigo", Value(i));
    xreplace("importe", Value(Decimal(i)));
  }
  auto cells = live("");
  EXPECT_EQ(cells["B1"], "=SUBTOTAL(1,B4:B13)");
  EXPECT_EQ(cells.count("A2"), 0u);
  EXPECT_EQ(cells["A3"], "CODIGO");
  EXPECT_EQ(cells["A4"], "1");
  EXPECT_EQ(cells["A13"], "10");
  // No column is frozen: the panes freeze below the headings only.
  EXPECT_NE(unzip(workbook_, "xl/worksheets/sheet1.xml").find(R"(<pane ySplit="3" topLeftCell="A4")"), std::string::npos);
  EXPECT_NE(unzip(workbook_, "xl/workbook.xml").find(R"(<sheet name="Hoja1")"), std::string::npos);
}

TEST_F(Export, AnEmptyCursorGetsHeadingsButNoTotalsNameOrFilter) {
  xbegin(Value(), "P");
  xtitle("Nada");
  xnewatt("codigo", 'N', 6, 0, "S");
  xend();
  auto cells = live();
  EXPECT_EQ(cells["A1"], "Nada");
  EXPECT_EQ(cells["A3"], "CODIGO");
  EXPECT_EQ(cells.size(), 2u);
  EXPECT_EQ(unzip(workbook_, "xl/workbook.xml").find("rango_tabla"), std::string::npos);
  EXPECT_EQ(unzip(workbook_, "xl/worksheets/sheet1.xml").find("autoFilter"), std::string::npos);
}

TEST_F(Export, MergedValueModeShowsOneValorColumnAndNoFormulas) {
  xbegin(Value(true), "P");
  xnewatt("codigo", 'N', 6, 0, "S");
  xnewatt("nombre", 'C', 10);
  xnewatt("valn", 'N', 10, 2);
  xnewatt("valc", 'C', 10);
  xend();
  struct Row {
    int code;
    int valn;
    const char* valc;
  } rows[] = {{1, 0, "abc"}, {2, 5, "x"}, {3, 0, ""}};
  for (const Row& r : rows) {
    xappe();
    xreplace("codigo", Value(r.code));
    xreplace("nombre", Value("  nom  "));
    xreplace("valn", Value(r.valn));
    xreplace("valc", Value(r.valc));
  }
  auto cells = live();
  EXPECT_EQ(cells["A1"] + "," + cells["B1"] + "," + cells["C1"], "CODIGO,NOMBRE,Valor");
  EXPECT_EQ(cells.count("D1"), 0u);
  EXPECT_EQ(cells["B2"], "nom");
  EXPECT_EQ(cells["C2"], "abc");
  EXPECT_EQ(cells["C3"], "5");
  EXPECT_EQ(cells["C4"], "");
  for (const auto& [ref, text] : cells) EXPECT_NE(text.rfind("=", 0), 0u) << ref;
}

TEST_F(Export, CommentOnACellGoesToItsRowsAndColumn) {
  xbegin();
  xheader("H");
  xcommentOnCell("uno\ndos", 4, 3);
  xnewatt("codigo", 'N', 6, 0);
  xend();
  xappe();
  auto cells = live();
  EXPECT_EQ(cells["A1"], "H");
  EXPECT_EQ(cells["C4"] + cells["C5"], "unodos");
  EXPECT_EQ(cells["A6"], "CODIGO");  // no empty row after the cell comment
}

TEST_F(Export, AWorkbookThatFailedPartWaySaysSo) {
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  xbegin();
  xnewatt("texto", 'C', 10);
  xend();
  xappe();
  xreplace("texto", Value(std::string(40000, 'x')));  // above the format's limit for a cell
  xappe();
  xreplace("texto", Value("ok"));
  std::string error;
  EXPECT_FALSE(write_result_workbook(at("p.xlsx"), "", error));
  EXPECT_NE(error.find("A2"), std::string::npos) << error;
  EXPECT_EQ(cells_of(unzip(at("p.xlsx"), "xl/worksheets/sheet1.xml"))["A3"], "ok");  // the rest is there
  EXPECT_FALSE(toExcel("").empty());
  ASSERT_EQ(op->boxes().size(), 1u);
  EXPECT_EQ(op->boxes()[0].text.rfind("El libro quedó incompleto", 0), 0u);
  EXPECT_FALSE(write_result_workbook(at("no/such/p.xlsx"), "", error));
}

// The status line says which program the workbook is for while it is
// made, and is cleared at the end; where no workbook can be made the box
// says so and the status line keeps its first message.
TEST_F(Export, TheLiveWorkbooksStatusLinesNameLibreOfficeCalc) {
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  sample();
  EXPECT_FALSE(toExcel("VENTAS").empty());
  EXPECT_EQ(op->statuses(), (std::vector<std::string>{"Intentando abrir LibreOffice Calc...",
                                                      "Enviando información a LibreOffice Calc...", ""}));
  EXPECT_TRUE(op->boxes().empty());
  // Every name the workbook could take is taken.
  const std::string dir = getTempDir();
  ASSERT_FALSE(dir.empty());
  for (int i = 1; i <= 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "-libro-%03d.xlsx", i);
    WriteFileFromString(dir + getprogramname() + name, "");
  }
  const size_t opened = opened_.size();
  EXPECT_EQ(toExcel("VENTAS"), "");
  EXPECT_EQ(op->statuses().back(), "Intentando abrir LibreOffice Calc...");
  ASSERT_EQ(op->boxes().size(), 1u);
  EXPECT_EQ(op->boxes()[0].text, "Imposible abrir aplicación LibreOffice Calc");
  EXPECT_EQ(op->boxes()[0].title, "QOR");
  EXPECT_EQ(opened_.size(), opened);  // nothing handed to the desktop
}

// Without an office to build the pilot tables (none on the path), the pivot
// sheets hold each table laid out as values. An office an earlier case of
// this process started would still build them: it is ended first, and none
// can start while the path has none.
TEST_F(Export, PivotTablesStandBeforeTheDataSheetOnceOnly) {
  auto live_without_office = [this] {
    OfficeProcess::instance().stop();
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", "/nonexistent", 1);
    live();
    ::setenv("PATH", path.c_str(), 1);
    OfficeProcess::instance().stop();
  };
  xbegin();
  xheader("Ventas");
  xtitle("Mes");
  xnewatt("zona", 'C', 5);
  xnewatt("mes", 'N', 2, 0);
  xnewatt("importe", 'N', 10, 2);
  xend();
  append_sales();
  xBeginTable("A", std::nullopt, 3);
  xRowField("zona");
  xColField("mes");
  xDataField("importe");
  xItemHidden("zona", "Este");
  xItemText("zona", "Sur", "Sur (todo)");
  xItemText("zona", "Oeste", "nada");  // an item the field lacks changes nothing
  xBeginTable("B");
  xRowField("mes");
  xDataField("importe", 2);
  xBeginTable("C");
  xRowField("zona");
  xDataField("importe", 3);
  pivots_ = 3;
  live_without_office();
  std::string book = unzip(workbook_, "xl/workbook.xml");
  std::regex sheet(R"re(<sheet name="([^"]+)")re");
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(book.begin(), book.end(), sheet); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "VENTAS"}));
  EXPECT_NE(book.find(R"(<definedName name="rango_tabla">'VENTAS'!$A$5:$C$10</definedName>)"), std::string::npos);

  // A: heading block (rows 1-5: heading, empty, title, name, empty), then the
  // table: data caption and column field, then the row field and months.
  auto a = cells_of(unzip(workbook_, "xl/worksheets/sheet1.xml"));
  EXPECT_EQ(a["A1"] + "|" + a["A3"] + "|" + a["A4"], "Ventas|Mes|A");
  EXPECT_EQ(a["A6"] + "|" + a["B6"], "Suma de IMPORTE|MES");
  EXPECT_EQ(a["A7"] + "|" + a["B7"] + "|" + a["C7"] + "|" + a["D7"], "ZONA|1|2|Total general");
  EXPECT_EQ(a["A8"] + "|" + a["B8"] + "|" + a["C8"] + "|" + a["D8"], "Norte|13|7|20");
  EXPECT_EQ(a["A9"] + "|" + a["B9"] + "|" + a["C9"] + "|" + a["D9"], "Sur (todo)|5||5");
  EXPECT_EQ(a["A10"] + "|" + a["B10"] + "|" + a["C10"] + "|" + a["D10"], "Total general|18|7|25");
  std::string a_xml = unzip(workbook_, "xl/worksheets/sheet1.xml");
  EXPECT_NE(a_xml.find(R"(<row r="1" )"), std::string::npos);
  EXPECT_NE(a_xml.find(R"(outlineLevel="1")"), std::string::npos);
  EXPECT_NE(a_xml.find(R"(topLeftCell="B8")"), std::string::npos);  // frozen at the data body
  auto b = cells_of(unzip(workbook_, "xl/worksheets/sheet2.xml"));
  // Without a column field the table has one heading row.
  EXPECT_EQ(b["B6"] + "|" + b["A7"] + "|" + b["B7"] + "|" + b["B8"], "Cuenta de IMPORTE|1|3|2");
  auto c = cells_of(unzip(workbook_, "xl/worksheets/sheet3.xml"));
  EXPECT_EQ(c["B6"] + "|" + c["A7"] + "|" + c["B7"], "Máx. de IMPORTE|Este|1");
  EXPECT_EQ(c["A8"] + "|" + c["B8"] + "|" + c["A9"] + "|" + c["B9"], "Norte|10|Sur|5");

  // The next export builds no pivot sheets again.
  EXPECT_TRUE(pivot_tables().empty());
  pivots_ = 0;
  live_without_office();
  EXPECT_EQ(unzip(workbook_, "xl/workbook.xml").find(R"(<sheet name="A")"), std::string::npos);
}

TEST_F(Export, ACursorWithoutRowsBuildsNoPivotTables) {
  xbegin();
  xnewatt("zona", 'C', 5);
  xend();
  xBeginTable("A");
  xRowField("zona");
  live();
  EXPECT_EQ(unzip(workbook_, "xl/workbook.xml").find(R"(<sheet name="A")"), std::string::npos);
}

TEST(PivotDefinitions, StoreFieldsWithTheirDefaults) {
  EXPECT_FALSE(xRowField("antes"));  // no table begun
  xBeginTable("T", std::nullopt, 0, "", 0, 0);
  xDataField("a");
  xDataField("b", 2);
  xDataField("c", 77);
  xColField("d", Value(), true);
  xFieldAlign("e", "r");
  const PivotTable& t = pivot_tables().back();
  EXPECT_EQ(t.format, 21);
  EXPECT_EQ(t.autofit, 2);
  EXPECT_EQ(t.heading_column, 1);
  EXPECT_EQ(t.fields[0].text, "-4157");
  EXPECT_EQ(t.fields[1].text, "-4112");
  EXPECT_EQ(t.fields[2].text, "77");
  EXPECT_EQ(t.fields[3].kind, 2);
  EXPECT_EQ(t.fields[4].text, "R");
  clear_pivot_tables();
}

TEST(PivotLayout, FreezesWithUpToThreeRowFields) {
  ResultCursor rows({{"A", 'C', 1, 0}, {"B", 'C', 1, 0}, {"C", 'C', 1, 0}, {"D", 'C', 1, 0}, {"V", 'N', 5, 0}});
  rows.append({Value("a"), Value("b"), Value("c"), Value("d"), Value(1)});
  ResultDefinition none;
  auto field = [](const char* name, int orientation) {
    PivotField f;
    f.field = name;
    f.orientation = orientation;
    f.text = orientation == 4 ? "-4157" : "";
    return f;
  };
  PivotTable t;
  t.fields = {field("a", 1), field("b", 1), field("c", 1), field("v", 4)};
  EXPECT_TRUE(build_pivot_sheet(t, rows, none).freeze);
  t.fields.insert(t.fields.begin(), field("d", 1));
  EXPECT_FALSE(build_pivot_sheet(t, rows, none).freeze);
  t.freeze = "S";
  EXPECT_TRUE(build_pivot_sheet(t, rows, none).freeze);

  // Heading, no title, the table's name and a two-line comment above it.
  ResultDefinition texts;
  texts.heading = "H";
  texts.comment = "uno\r\n  dos ";
  t.name = "T";
  PivotSheet sheet = build_pivot_sheet(t, rows, texts);
  std::vector<std::string> above;
  for (const SheetCell& c : sheet.cells)
    if (c.row < 6) above.push_back(std::to_string(c.row) + ":" + plain_text(c.value));
  EXPECT_EQ(above, (std::vector<std::string>{"0:H", "2:T", "4:uno", "5:dos"}));
  EXPECT_EQ(sheet.group_rows, 6);
  EXPECT_EQ(sheet.first_data_row, 8);  // one heading row after the empty row 6
}

TEST(FileNames, ColumnNamesFromHeadingsAndFullNames) {
  struct Valatt {
    const char *heading, *name;
  } names[] = {{"  Código ", "C_DIGO"}, {"1er pago", "X1ER_PAGO"}, {"", "X"}, {"a-b c", "A_B_C"}};
  for (const Valatt& v : names) EXPECT_EQ(xvalatt(v.heading), v.name) << v.heading;
  // Only the extension takes capitals: a Linux path keeps its case.
  struct Full {
    const char *name, *ext, *full;
  } full[] = {{"ventas", "XLS", "ventas.XLS"},
              {"ventas.xls", "XLS", "ventas.xls"},
              {"", "xls", ".XLS"},
              {" /home/ana/Datos ", "txt", "/home/ana/Datos.TXT"},
              {"VENTAS.XLS", "xls", "VENTAS.XLS"}};
  for (const Full& f : full) EXPECT_EQ(xgetFullName(f.name, f.ext), f.full) << f.name;
}

TEST(FileNames, FileDialogGetsTheDefaultTypesWhenNoneAreGiven) {
  EXPECT_EQ(xgetFile(), "");  // no dialog installed
  std::string asked;
  auto old = set_file_chooser([&](const std::string& types) {
    asked = types;
    return std::string("/tmp/x.txt");
  });
  EXPECT_EQ(xgetFile(""), "/tmp/x.txt");
  EXPECT_EQ(asked, k_default_file_types);
  xgetFile("Riched Text Format:RTF");
  EXPECT_EQ(asked, "Riched Text Format:RTF");
  set_file_chooser(old);
}

TEST_F(Export, GridExportAsksTheDialogAndEndsTheResult) {
  GridExport grid{{"Código", "Nombre"}, {{"", 'N', 4, 0}, {"", 'C', 8, 0}}, {{Value(1), Value("uno")}}};
  std::string file = at("grid.txt");
  std::string format_given = "TXT";
  auto old = set_export_dialog([&](std::string& f, std::string& fmt) {
    f = file;
    fmt = format_given;
  });
  EXPECT_TRUE(xSubfile(grid));
  EXPECT_EQ(ReadStringfromFile(file), "1\t\"uno\"\r\n");
  EXPECT_EQ(micursor(), nullptr);
  EXPECT_EQ(result_definition(), nullptr);
  format_given = "";  // closed without confirming
  fs::remove(file);
  EXPECT_FALSE(xSubfile(grid));
  EXPECT_FALSE(fs::exists(file));
  set_export_dialog(old);
}

TEST_F(Export, CellsWrittenOneByOne) {
  xcreate();
  xceldas(1, 1, Value("a"));
  xceldas(2, 2, Value(5));
  xceldas(3, 1, Value(Date()));  // not written
  std::string path = xshow();
  ASSERT_FALSE(path.empty());
  auto cells = cells_of(unzip(path, "xl/worksheets/sheet1.xml"));
  EXPECT_EQ(cells["A1"], "a");
  EXPECT_EQ(cells["B2"], "5");
  EXPECT_EQ(cells.count("A3"), 0u);
  xquit();
  EXPECT_EQ(xshow(), "");
}

}  // namespace
}  // namespace brevant::xkernel
