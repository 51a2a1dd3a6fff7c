// The spreadsheet files of the export (XLS, XL5, WK1, WKS), each opened by
// LibreOffice and read cell by cell.
#include <gtest/gtest.h>

#include "library/export.h"
#include "library/resultdef.h"
#include "library/test_runtime_dir.h"
#include "runtime/office/office_test_support.h"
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

}  // namespace
}  // namespace brevant::xkernel
