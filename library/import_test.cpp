// The spreadsheet import and the PDF conversion.
#include "library/import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "library/files.h"
#include "library/resultdef.h"
#include "library/text.h"
#include "testing/library/test_runtime_dir.h"
#include "runtime/support/qvdocument.h"
#include "testing/common/scripted_operator.h"
#include "testing/common/ci.h"
#include "testing/common/unique_name.h"

namespace brevant::xkernel {
namespace {

namespace fs = std::filesystem;

class Import : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brevant-import-" + brevant::testing::unique_suffix());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    xuse();
    fs::remove_all(dir_);
  }
  std::string file(const std::string& text) {
    std::string p = (dir_ / "hoja.txt").string();
    WriteFileFromString(p, text);
    return p;
  }
  static std::vector<std::string> column_names() {
    std::vector<std::string> out;
    for (const auto& c : micursor()->columns()) out.push_back(c.name + ":" + c.type + std::to_string(c.width));
    return out;
  }
  fs::path dir_;
};

TEST_F(Import, HeadingsNameTheColumnsAndTheSecondRowTypesThem) {
  ASSERT_TRUE(fromexcel(file("Código\tDescripción larga del artículo\t\tPrecio\tAlta\tNota\r\n"
                             "A1\tuno\tx\t12.5\t01/02/2024\t\r\n")));
  EXPECT_EQ(column_names(), (std::vector<std::string>{"C_DIGO:C30", "DESCRIPCI_:C30", "PRECIO:N14", "ALTA:D8",
                                                      "NOTA:C30"}));
  EXPECT_EQ(micursor()->columns()[2].decimals, 4);
  xgoTop();
  EXPECT_EQ(xvalue("precio"), Value(*Decimal::parse("12.5")));
  EXPECT_EQ(xvalue("alta"), Value(Date(2024, 2, 1)));
  EXPECT_EQ(xvalue("descripci_"), Value("uno"));  // column 3 has no heading and is skipped
}

TEST_F(Import, RowsUpToTheFirstEmptyOneAreImportedAndTextColumnsKeepTheNumbersText) {
  ASSERT_TRUE(fromexcel(file("Nota\tCant\n"
                             "\t1\n"
                             "12.5\t0\n"
                             "0\t0\n"  // a text "0" is a value: the row is data
                             "\"con\ttab\"\t3\n"
                             "\n\n")));  // trailing empty lines are no rows
  ASSERT_EQ(micursor()->row_count(), 4u);
  std::vector<std::string> notes;
  for (xgoTop(); !xeof(); xskip()) notes.push_back(xvalue("nota").text() + "/" + plain_text(xvalue("cant")));
  EXPECT_EQ(notes, (std::vector<std::string>{"/1", "12.5/0", "0/0", "con\ttab/3"}));
}

// The first row whose cells are all empty, zero or blank once read into
// their columns ends the import, even when rows with values follow.
TEST_F(Import, TheFirstRowWithoutAValueEndsTheImport) {
  const std::string heading = "Nota\tCant\tAlta\n" "a\t1\t01/02/2024\n";
  const struct {
    const char* what;
    const char* row;
  } cases[] = {
      {"empty cells", "\t\t\n"},
      {"a zero, blanks and no date", "   \t0\t\n"},
      {"a number that is no number, a date that is no date", "\tabc\t31/02/2024\n"},
      {"a line with no cells", "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fromexcel(file(heading + "b\t2\t\n" + c.row + "c\t3\t03/02/2024\n")));
    std::vector<std::string> notes;
    for (xgoTop(); !xeof(); xskip()) notes.push_back(xvalue("nota").text());
    EXPECT_EQ(notes, (std::vector<std::string>{"a", "b"}));
  }
}

// A number column's cell that is no number, and a date column's that is no
// date, is taken as the column's empty value and said: the status line
// counts them and names the first, fromexcel_unread gives each. Its row
// stays in the cursor when another of its cells holds a value.
TEST_F(Import, ACellThatIsNoNumberOrNoDateIsTakenEmptyAndSaid) {
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  ASSERT_TRUE(fromexcel(file("Nota\tCant\tAlta\n"
                             "a\t10\t01/02/2024\n"
                             "b\tN/A\t31/02/2024\n"
                             "c\t1.234,56\t\n"
                             "d\t1,5\t2024-02-29\n"
                             "e\t-2.5\t\n")));
  std::vector<std::string> rows;
  for (xgoTop(); !xeof(); xskip())
    rows.push_back(xvalue("nota").text() + "/" + plain_text(xvalue("cant")) + "/" + date_dmy(xvalue("alta").date()));
  EXPECT_EQ(rows, (std::vector<std::string>{"a/10/01/02/2024", "b/0/  /  /    ", "c/0/  /  /    ", "d/0/29/02/2024",
                                            "e/-2.5/  /  /    "}));
  std::vector<std::string> said;
  for (const UnreadCell& c : fromexcel_unread()) said.push_back(std::to_string(c.row) + " " + c.column + " " + c.text);
  EXPECT_EQ(said, (std::vector<std::string>{"3 CANT N/A", "3 ALTA 31/02/2024", "4 CANT 1.234,56", "5 CANT 1,5"}));
  ASSERT_FALSE(op->statuses().empty());
  EXPECT_EQ(op->statuses().back(),
            "fromexcel: 4 celdas que no son número ni fecha se tomaron vacías (fila 3, columna CANT: \"N/A\")");

  // A sheet whose cells all read leaves nothing said.
  const size_t lines = op->statuses().size();
  ASSERT_TRUE(fromexcel(file("Cant\n1.5\n")));
  EXPECT_TRUE(fromexcel_unread().empty());
  EXPECT_EQ(op->statuses().size(), lines);
}

// A two-digit year is read as a spreadsheet reads it, 30 to 99 in the
// 1900s and 00 to 29 in the 2000s, day first: LibreOffice's tab-delimited
// text of short dates ("02/01/24", the Spanish "01/02/24") is never the
// year 24. A year of another length, or a part that is no whole number, is
// no date: counted and named among the cells taken empty.
TEST_F(Import, ATwoDigitYearIsReadAsASpreadsheetReadsIt) {
  const struct {
    const char* text;
    Date date;  // empty: no date, said
  } cases[] = {
      {"02/01/24", Date(2024, 1, 2)},     {"01/02/24", Date(2024, 2, 1)},   {"31/12/29", Date(2029, 12, 31)},
      {"01/01/30", Date(1930, 1, 1)},     {"1/2/99", Date(1999, 2, 1)},     {"29/02/00", Date(2000, 2, 29)},
      {"01/02/2024 10:30", Date(2024, 2, 1)}, {"2024-02-01", Date(2024, 2, 1)}, {"01/02/0024", Date(24, 2, 1)},
      {"01/02/124", Date()},              {"01/02/4", Date()},              {"29/02/01", Date()},
      {"24-02-01", Date()},               {"01/+2/24", Date()},             {"01/02/24/5", Date()},
      {"01-02/24", Date()},
  };
  std::string text = "Nota\tAlta\n";
  for (const auto& c : cases) text += std::string("n\t") + c.text + "\n";
  ASSERT_TRUE(fromexcel(file(text)));
  ASSERT_EQ(micursor()->columns()[1].type, 'D');
  ASSERT_EQ(micursor()->row_count(), std::size(cases));
  std::vector<std::string> unread;
  for (const UnreadCell& c : fromexcel_unread()) unread.push_back(c.text);
  std::vector<std::string> want_unread;
  for (size_t r = 0; r < std::size(cases); ++r) {
    SCOPED_TRACE(cases[r].text);
    EXPECT_EQ(micursor()->row(r)[1], Value(cases[r].date));
    if (cases[r].date.empty()) want_unread.push_back(cases[r].text);
  }
  EXPECT_EQ(unread, want_unread);
}

// A sheet longer than the old format's 65,536 rows is read whole.
TEST_F(Import, ASheetOf70000RowsIsReadWhole) {
  std::string text = "Codigo\tNombre\n";
  for (int r = 1; r <= 70000; ++r) text += std::to_string(r) + "\tfila " + std::to_string(r) + "\n";
  ASSERT_TRUE(fromexcel(file(text)));
  ASSERT_EQ(micursor()->row_count(), 70000u);
  EXPECT_EQ(micursor()->row(65535)[1], Value("fila 65536"));
  EXPECT_EQ(micursor()->row(69999)[0], Value(Decimal(70000)));
  EXPECT_EQ(micursor()->row(69999)[1], Value("fila 70000"));
}

TEST_F(Import, DuplicateNamesAreNumberedAndCodePage1252IsRead) {
  ASSERT_TRUE(fromexcel(file("Descripci\xf3n\tDescripci\xf3n larga\n" "a\tb\n")));
  EXPECT_EQ(column_names(), (std::vector<std::string>{"DESCRIPCI_:C30", "DESCRIPCI2:C30"}));
}

TEST_F(Import, AMissingFileIsReportedAndLeavesTheCursorAlone) {
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  ASSERT_TRUE(fromexcel(file("A\n1\n")));
  EXPECT_FALSE(fromexcel((dir_ / "none.txt").string()));
  ASSERT_EQ(op->boxes().size(), 1u);
  EXPECT_NE(op->boxes()[0].text.find("none.txt"), std::string::npos);
  EXPECT_EQ(micursor()->row_count(), 1u);
}

TEST_F(Import, ConversionRefusesWhatIsNotAnExistingRichTextDocument) {
  PrivateRuntimeDir runtime;
  EXPECT_EQ(xrtf2pdf(file("plain")), "");  // .txt
  EXPECT_EQ(xrtf2pdf((dir_ / "none.rtf").string()), "");
}

TEST_F(Import, ARichTextDocumentBecomesAPdfNamedInLowerCase) {
  PrivateRuntimeDir runtime;
  std::string doc = (dir_ / "Carta.RTF").string();
  WriteFileFromString(doc, "{\\rtf1\\ansi{\\fonttbl\\f0 Arial;}\\f0\\fs24 Hola mundo.\\par}");
  std::string target;
  if (qv_convert_document(doc, "pdf", dir_.string(), target) == k_qv_doc_no_office)
    BREVANT_NEEDS("LibreOffice (soffice) is not installed: the conversion to PDF is not tested");
  // An earlier PDF of the same name is replaced.
  WriteFileFromString(runtime.temp_dir() + "carta.pdf", "old");
  std::string pdf = xrtf2pdf(doc);
  EXPECT_EQ(pdf, runtime.temp_dir() + "carta.pdf");
  EXPECT_EQ(ReadStringfromFile(pdf).rfind("%PDF", 0), 0u);
}

}  // namespace
}  // namespace brevant::xkernel
