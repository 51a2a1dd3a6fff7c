// The spreadsheet import and the PDF conversion.
#include "library/import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "library/files.h"
#include "library/resultdef.h"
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
