// The table export into workbooks, read back through LibreOffice.
#include "runtime/forms/periphery/qvoffice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "library/dbf.h"
#include "library/export.h"
#include "testing/forms/formdriver.h"
#include "testing/office/office_test_support.h"

namespace brevant {
namespace {

namespace fs = std::filesystem;
using office_testing::read_file;
using office_testing::TempFolder;
using office_testing::two_sheet_workbook;

QVWorkTable sales() {
  QVWorkTable table({{"codigo", 'C', 4}, {"importe", 'N', 12, 2}, {"fecha", 'D', 8}});
  const std::tuple<const char*, const char*, Date> rows[] = {
      {"A1  ", "1500.25", Date(2024, 3, 15)}, {"B2  ", "-3", Date()}, {"<&>", "0", Date(2026, 1, 1)}};
  for (const auto& [code, amount, date] : rows) {
    table.append();
    table.set(0, std::string(code));
    table.set(1, Decimal::from_text(amount));
    table.set(2, date);
  }
  table.go_position(2);  // the export starts from the first row, wherever the pointer stands
  return table;
}

// Every cell of rows 1..7 and columns 1..5 of the workbook's active sheet.
std::map<std::pair<int, int>, OfficeValue> cells(const std::string& file, const std::string& sheet = "") {
  std::map<std::pair<int, int>, OfficeValue> out;
  long h = 0;
  EXPECT_EQ(qvXOpen(file, h), 0);
  if (!sheet.empty()) {
    EXPECT_EQ(qvXSelectSheet(h, sheet), 0);
  }
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 5; ++c) {
      OfficeValue v;
      qvXGet(h, r, c, v);
      if (!std::holds_alternative<std::monostate>(v)) out[{r, c}] = v;
    }
  qvXClose(h);
  return out;
}

TEST(Workbook, ExportWritesHeadingAndRowsFromTheGivenCell) {
  TempFolder dir;
  QVWorkTable table = sales();
  for (const char* name : {"ventas.XLS", "ventas.xlsx"}) {
    SCOPED_TRACE(name);
    std::string file = dir / name;
    ASSERT_TRUE(QVXlsCre(file, 3, 2, {"Código", "Importe"}, 0, table));
    auto got = cells(file);
    // Heading at B3.. with the titles and, past them, the field name; the
    // rows below; trailing blanks go; an empty date stays an empty cell.
    const std::map<std::pair<int, int>, OfficeValue> want = {
        {{3, 2}, std::string("Código")}, {{3, 3}, std::string("Importe")}, {{3, 4}, std::string("fecha")},
        {{4, 2}, std::string("A1")},     {{4, 3}, 1500.25},                {{4, 4}, 45366.0},
        {{5, 2}, std::string("B2")},     {{5, 3}, -3.0},
        {{6, 2}, std::string("<&>")},    {{6, 3}, 0.0},                    {{6, 4}, 46023.0},
    };
    EXPECT_EQ(got, want);
  }
  EXPECT_EQ(read_file(dir / "ventas.XLS").substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4));
}

TEST(Workbook, ExportingIntoAnExistingWorkbookKeepsItsOtherSheets) {
  TempFolder dir;
  std::string file = two_sheet_workbook(dir.path() / "libro.fods");
  QVWorkTable table = sales();
  ASSERT_TRUE(QVXlsCre(file, 2, 1, {}, 0, table));
  long h = 0;
  ASSERT_EQ(qvXOpen(file, h), 0);
  EXPECT_EQ(QvExcelApp().sheets(h), (std::vector<std::string>{"Ventas", "Notas"}));
  qvXClose(h);
  auto ventas = cells(file, "Ventas");
  EXPECT_EQ(ventas[std::make_pair(1, 1)], OfficeValue(std::string("total")));  // above the heading: kept
  EXPECT_EQ(ventas[std::make_pair(2, 1)], OfficeValue(std::string("codigo")));
  EXPECT_EQ(ventas[std::make_pair(3, 2)], OfficeValue(1500.25));
  EXPECT_EQ(cells(file, "Notas")[std::make_pair(1, 1)], OfficeValue(std::string("hola")));
}

TEST(Workbook, FailuresAreSaidInAMessageBox) {
  TempFolder dir;
  auto op = std::make_shared<RecordingOperator>();
  auto old = set_operator(op);
  QVWorkTable table = sales();
  EXPECT_FALSE(QVXlsCre(dir / "no/such/dir/x.xls", 1, 1, {}, 0, table));
  struct Grid : CQvSubFile {
    Grid() : CQvSubFile("grid1") {}
    void LoadRec(int, int& err) override { err = 1; }
  } grid;
  EXPECT_FALSE(QVXlsCre(dir / "g.xls", 1, 1, {}, 0, grid));
  ASSERT_EQ(op->boxes().size(), 2u);
  EXPECT_NE(op->boxes()[0].find("x.xls"), std::string::npos);
  EXPECT_EQ(op->boxes()[1], "Subfile does not exist");
  EXPECT_FALSE(fs::exists(dir / "g.xls"));
  set_operator(old);
}


using Cells = std::map<std::pair<int, int>, OfficeValue>;

// The heading and the rows of sales() from A1, from its row `first` on.
Cells sales_cells(int first = 1) {
  const OfficeValue rows[3][3] = {{std::string("A1"), 1500.25, 45366.0},
                                  {std::string("B2"), -3.0, OfficeValue()},
                                  {std::string("<&>"), 0.0, 46023.0}};
  Cells want = {{{1, 1}, std::string("codigo")}, {{1, 2}, std::string("importe")}, {{1, 3}, std::string("fecha")}};
  for (int r = first; r <= 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (!std::holds_alternative<std::monostate>(rows[r - 1][c])) want[{r - first + 2, c + 1}] = rows[r - 1][c];
  return want;
}

// Fills an open work table with the rows of sales().
void fill(QVWorkTable& into) {
  QVWorkTable from = sales();
  for (int p = 1; p <= from.live_count(); ++p) {
    into.append();
    for (int f = 0; f < 3; ++f) into.set(f, from.cell(p, f));
  }
}

// Puts the grid alias back as it was.
struct SubfileScope {
  std::string saved = CQvSubFile::qvsubf();
  ~SubfileScope() { CQvSubFile::qvsubf() = saved; }
};

TEST(Workbook, AnAliasExportsItsWorkTableElseTheCurrentOneFromItsRow) {
  TempFolder dir;
  auto op = std::make_shared<RecordingOperator>();
  auto old = set_operator(op);
  const std::vector<QVWorkTable::Field> fields = {{"codigo", 'C', 4}, {"importe", 'N', 12, 2}, {"fecha", 'D', 8}};
  int window = 0;  // the tables stand in a window of their own, as a grid's do
  auto ventas = qv_open_work_table("VENTASX", fields, &window);
  fill(*ventas);
  ventas->go_position(3);
  auto other = qv_open_work_table("OTRAX", fields, &window);
  fill(*other);
  other->go_position(2);
  // Open under the alias, in any case: every row, wherever its pointer stands.
  ASSERT_TRUE(QVXlsCre(dir / "a.xls", 1, 1, {}, 0, "", "ventasx"));
  EXPECT_EQ(cells(dir / "a.xls"), sales_cells());
  // No table under the alias: the one opened last, from its current row;
  // a given table name does not count while an alias is given.
  ASSERT_TRUE(QVXlsCre(dir / "b.xls", 1, 1, {}, 0, "ventasx", "NOSUCH"));
  EXPECT_EQ(cells(dir / "b.xls"), sales_cells(2));
  other.reset();
  ventas.reset();
  EXPECT_FALSE(QVXlsCre(dir / "c.xls", 1, 1, {}, 0, "", "NOSUCH"));
  EXPECT_EQ(op->boxes(), (std::vector<std::string>{"No hay una tabla abierta para exportar"}));
  EXPECT_FALSE(fs::exists(dir / "c.xls"));
  set_operator(old);
}

TEST(Workbook, WithoutATableNameTheGridTableTheSubfileNamesIsExported) {
  TempFolder dir;
  SubfileScope keep;
  auto op = std::make_shared<RecordingOperator>();
  auto old = set_operator(op);
  struct Grid : CQvSubFile {
    Grid() : CQvSubFile("grid87") { fields = {{"codigo", 'C', 4}, {"importe", 'N', 12, 2}, {"fecha", 'D', 8}}; }
    void LoadRec(int, int& err) override { err = 100; }
  };
  {
    Grid grid;
    grid.Init();  // its work table opens and the subfile names it
    ASSERT_EQ(CQvSubFile::qvsubf(), "Sgrid87");
    fill(*grid.table);
    ASSERT_TRUE(QVXlsCre(dir / "g.xls", 1, 1, {}, 0, "  ", ""));
    EXPECT_EQ(cells(dir / "g.xls"), sales_cells());
  }
  // The grid is gone, its table with it.
  EXPECT_FALSE(QVXlsCre(dir / "h.xls", 1, 1, {}, 0, "", ""));
  CQvSubFile::qvsubf().clear();  // no grid has named one yet
  EXPECT_FALSE(QVXlsCre(dir / "i.xls", 1, 1, {}, 0, "", ""));
  EXPECT_EQ(op->boxes(), (std::vector<std::string>{"Subfile does not exist", "Subfile variable does not exist"}));
  EXPECT_FALSE(fs::exists(dir / "h.xls"));
  EXPECT_FALSE(fs::exists(dir / "i.xls"));
  set_operator(old);
}

TEST(Workbook, ATableNameExportsItsDbaseFile) {
  TempFolder dir;
  auto op = std::make_shared<RecordingOperator>();
  auto old = set_operator(op);
  QVTableFileReader old_reader = qv_set_table_file_reader(nullptr);
  xkernel::install_table_file_reader();
  xkernel::ResultCursor rows({{"codigo", 'C', 4}, {"importe", 'N', 12, 2}, {"fecha", 'D', 8}, {"activo", 'L', 1}});
  rows.append({xkernel::Value("A1"), xkernel::Value(Decimal::from_text("1500.25")), xkernel::Value(Date(2024, 3, 15)),
               xkernel::Value(true)});
  rows.append({xkernel::Value("Año"), xkernel::Value(Decimal::from_text("-3")), xkernel::Value(Date()),
               xkernel::Value(false)});
  std::string error;
  ASSERT_TRUE(xkernel::write_dbf(dir / "ventas.dbf", rows, {0, 1, 2, 3}, error)) << error;
  fs::copy_file(dir / "ventas.dbf", dir / "ventas.tab");
  const Cells want = {{{2, 2}, std::string("CODIGO")}, {{2, 3}, std::string("IMPORTE")}, {{2, 4}, std::string("FECHA")},
                      {{2, 5}, std::string("ACTIVO")}, {{3, 2}, std::string("A1")},      {{3, 3}, 1500.25},
                      {{3, 4}, 45366.0},               {{3, 5}, 1.0},                    {{4, 2}, std::string("Año")},
                      {{4, 3}, -3.0},                  {{4, 5}, 0.0}};
  // ".dbf" follows a name without a dot; a name with one is the file itself.
  for (const std::string& name : {dir / "ventas", dir / "ventas.tab" + " "}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(QVXlsCre(dir / "d.xls", 2, 2, {}, 0, name, ""));
    EXPECT_EQ(cells(dir / "d.xls"), want);
    fs::remove(dir / "d.xls");
  }
  EXPECT_FALSE(QVXlsCre(dir / "e.xls", 1, 1, {}, 0, dir / "compras", ""));
  EXPECT_FALSE(QVXlsCre(dir / "e.xls", 1, 1, {}, 0, dir / "ventas.dbf.txt", ""));
  // A file that is no table.
  std::ofstream(dir / "notas.txt") << "hola";
  EXPECT_FALSE(QVXlsCre(dir / "e.xls", 1, 1, {}, 0, dir / "notas.txt", ""));
  EXPECT_EQ(op->boxes(), (std::vector<std::string>{"File does not exist", "File does not exist",
                                                   "No es una tabla dBASE: " + dir / "notas.txt"}));
  EXPECT_FALSE(fs::exists(dir / "e.xls"));
  qv_set_table_file_reader(old_reader);
  set_operator(old);
}

}  // namespace
}  // namespace brevant
