// The result's definitions and the procedures that fill micursor.
#include "library/resultdef.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "library/dbf.h"
#include "library/pivot.h"
#include "testing/common/unique_name.h"

namespace brevant::xkernel {
namespace {

class Result : public ::testing::Test {
 protected:
  void TearDown() override { xuse(); }
  // CODIGO N(6), NOMBRE C(10), PRECIO N(12,2)
  static void three_columns() {
    xbegin();
    xnewatt("codigo", 'N', 6, 0);
    xnewatt("nombre", 'C', 10);
    xnewatt("precio", 'N', 12, 2, "S");
    xend();
  }
  static void row(int code, const std::string& name, const char* price) {
    xappe();
    xreplace("codigo", Value(code));
    xreplace("nombre", Value(name));
    xreplace("precio", Value(*Decimal::parse(price)));
  }
  static std::vector<int> codes() {
    std::vector<int> out;
    for (xgoTop(); !xeof(); xskip()) out.push_back(static_cast<int>(xvalue("codigo").number().to_integer()));
    return out;
  }
};

TEST(NumberFormat, FollowsTheDecimalsGiven) {
  EXPECT_EQ(number_format_for(std::nullopt), "0");
  EXPECT_EQ(number_format_for(0), "#,##0");
  EXPECT_EQ(number_format_for(2), "#,##0.00");
  EXPECT_EQ(number_format_for(4), "#,##0.0000");
}

TEST_F(Result, DefinitionsKeepTextsColumnsAndTotalsUntilXuse) {
  xbegin(Value("S"), "Pie");
  xheader("Ventas");
  xtitle("Por mes");
  xcomment("a\nb");
  xfoot("fin");
  xcommentOnCell("nota", 2, 3);
  xnewatt("mes", 'c', 10, std::nullopt, "", Value("S"));
  xnewatt("importe", 'N', 12, 2, "P");
  xnewatt("cant", 'N', 12);
  const ResultDefinition* d = result_definition();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->magic);
  EXPECT_TRUE(d->totals_below());
  EXPECT_EQ(d->heading + d->title + d->comment + d->footer + d->cell_comment, "VentasPor mesa\nbfinnota");
  EXPECT_EQ(d->cell_row * 10 + d->cell_column, 23);
  ASSERT_EQ(d->columns.size(), 3u);
  EXPECT_EQ(d->columns[0].type, 'C');
  EXPECT_TRUE(d->columns[0].freeze);
  EXPECT_EQ(d->columns[0].number_format, "");
  EXPECT_EQ(d->columns[1].number_format, "#,##0.00");
  EXPECT_EQ(d->columns[2].number_format, "0");
  // A new definition clears the texts and columns.
  xbegin();
  EXPECT_TRUE(result_definition()->columns.empty());
  EXPECT_EQ(result_definition()->title, "");
  EXPECT_FALSE(result_definition()->magic);
  xuse();
  EXPECT_EQ(result_definition(), nullptr);
}

TEST_F(Result, XendWithoutColumnsLeavesTheOpenCursorAlone) {
  three_columns();
  row(1, "uno", "1.00");
  xbegin();
  xend();
  ASSERT_NE(micursor(), nullptr);
  EXPECT_EQ(micursor()->row_count(), 1u);
  EXPECT_EQ(micursor()->columns()[0].name, "CODIGO");
}

TEST_F(Result, RowsAreFilledConvertedAndAddedTo) {
  three_columns();
  row(1, "uno", "1.50");
  xaddrepl("precio", Value(*Decimal::parse("2.25")));
  xreplace("codigo", Value("42"));  // converted to the column's type
  EXPECT_EQ(xvalue("precio"), Value(*Decimal::parse("3.75")));
  EXPECT_EQ(xvalue("codigo"), Value(42));
  EXPECT_FALSE(xreplace("nada", Value(1)));
  xaddatt("alta", 'D', 8);
  EXPECT_EQ(xvalue("alta"), Value(Date()));
  EXPECT_TRUE(xreplace("alta", Value(Date(2024, 5, 1))));
  EXPECT_EQ(result_definition()->columns.size(), 4u);
  EXPECT_TRUE(assertAtt("ALTA", "D"));
}

TEST_F(Result, AppendFromTakesEveryStorageRow) {
  three_columns();
  ArrayRef a = xarray(10, 3);
  a->assign(1, {Value(1), Value("a"), Value(1)});
  a->assign(2, {Value(2), Value("b"), Value(2)});
  a->assign(3, {Value(3), Value("c"), Value(3)});
  ASSERT_EQ(a->tope, 3);
  EXPECT_TRUE(xAppendFrom(a));
  EXPECT_EQ(micursor()->row_count(), 10u);
  EXPECT_EQ(micursor()->row(9)[0], Value(Decimal(0)));  // empty rows take each column's empty value
  EXPECT_EQ(micursor()->row(9)[1], Value(""));
}

TEST_F(Result, IndexOrdersTheRowsAndSeekFindsByIt) {
  three_columns();
  row(2, "beta", "5");
  row(3, "alfa", "7");
  row(1, "gama", "5");
  EXPECT_FALSE(xseek(Value(1)));  // no index yet
  ASSERT_TRUE(xindexon({"codigo"}, true));
  EXPECT_EQ(codes(), (std::vector<int>{3, 2, 1}));
  ASSERT_TRUE(xindexon({"precio", "nombre"}));  // replaces the first
  EXPECT_EQ(codes(), (std::vector<int>{2, 1, 3}));
  row(4, "aaa", "5");  // takes its place in the order
  EXPECT_EQ(codes(), (std::vector<int>{4, 2, 1, 3}));
  EXPECT_TRUE(xseek(std::vector<Value>{Value(7)}));
  EXPECT_EQ(xvalue("codigo"), Value(3));
  EXPECT_TRUE(xseek(std::vector<Value>{Value(5), Value("g")}));  // a text matches by its beginning
  EXPECT_EQ(xvalue("codigo"), Value(1));
  EXPECT_FALSE(xseek(Value(6)));
  EXPECT_TRUE(xeof());
  EXPECT_FALSE(xindexon({"nada"}));
  EXPECT_EQ(codes(), (std::vector<int>{4, 2, 1, 3}));  // the order stays
}

class TableFile : public Result {
 protected:
  void SetUp() override {
    path_ = (std::filesystem::temp_directory_path() / ("brevant-t-" + brevant::testing::unique_suffix() + ".dbf")).string();
    ResultCursor t({{"CODIGO", 'N', 6, 0}, {"NOMBRE", 'C', 12, 0}, {"ALTA", 'D', 8, 0}, {"ACTIVO", 'L', 1, 0}});
    t.append({Value(1), Value("Peña"), Value(Date(2024, 2, 29)), Value(true)});
    t.append({Value(2), Value("Otro"), Value(Date()), Value(false)});
    std::string error;
    ASSERT_TRUE(write_dbf(path_, t, {0, 1, 2, 3}, error)) << error;
  }
  void TearDown() override {
    Result::TearDown();
    std::filesystem::remove(path_);
  }
  std::string path_;
};

TEST_F(TableFile, FillsTheCursorWithTheRowsTheConditionAccepts) {
  ASSERT_TRUE(xDBFtoCursor(path_, [](const RowView& r) { return r["activo"].logical(); }));
  ASSERT_EQ(micursor()->row_count(), 1u);
  EXPECT_EQ(xvalue("nombre"), Value("Peña        "));
  EXPECT_EQ(xvalue("alta"), Value(Date(2024, 2, 29)));
  ASSERT_TRUE(xDBFtoCursor(path_, {}, true));
  EXPECT_EQ(micursor()->row_count(), 0u);
  EXPECT_TRUE(assertAtt("ACTIVO", "L"));
  // A missing file leaves the cursor as it was.
  EXPECT_FALSE(xDBFtoCursor(path_ + ".none"));
  EXPECT_TRUE(assertAtt("ACTIVO", "L"));
}

TEST_F(TableFile, XuseOpensATableFileAndAlwaysEndsTheDefinitions) {
  three_columns();
  xBeginTable("T");
  ASSERT_TRUE(xuse(path_));
  EXPECT_EQ(micursor()->row_count(), 2u);
  EXPECT_EQ(result_definition(), nullptr);
  EXPECT_TRUE(pivot_tables().empty());
  EXPECT_FALSE(xuse(path_ + ".none"));
  xuse();
  EXPECT_EQ(micursor(), nullptr);
  EXPECT_EQ(xSelect(), 0);
}

}  // namespace
}  // namespace brevant::xkernel
