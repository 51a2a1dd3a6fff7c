// The table export into workbooks, read back through LibreOffice.
#include "runtime/forms/periphery/qvoffice.h"

#include <gtest/gtest.h>

#include <map>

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

}  // namespace
}  // namespace brevant
