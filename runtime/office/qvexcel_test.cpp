// The spreadsheet wrappers through the real component: LibreOffice runs
// headless for the whole test program.
#include "runtime/office/qvexcel.h"

#include <gtest/gtest.h>

#include "runtime/office/qvword.h"
#include "testing/office/office_test_support.h"

namespace brevant {
namespace {

using office_testing::EnvironmentScope;
using office_testing::macro_workbook;
using office_testing::read_file;
using office_testing::ShowingOperator;
using office_testing::TempFolder;
using office_testing::two_sheet_workbook;

std::string text_of(const OfficeValue& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : ""; }
double number_of(const OfficeValue& v) { return std::holds_alternative<double>(v) ? std::get<double>(v) : -999; }

TEST(Spreadsheet, CellsKeepTheirValuesAndTypesThroughEveryFormat) {
  TempFolder dir;
  struct Case {
    int row, column;
    OfficeValue value;
    int type;            // as qvXType gives it
    OfficeValue stored;  // what reading gives back
  };
  const Case cases[] = {
      {1, 1, 1500.25, 1, 1500.25},
      {1, 2, std::string("Código ñandú"), 2, std::string("Código ñandú")},
      {2, 1, std::string("=A1*2"), 3, 3000.5},
      {2, 2, -3.0, 1, -3.0},
      {3, 3, std::monostate{}, 0, std::monostate{}},
  };
  for (const char* ext : {"xls", "xlsx", "ods", "csv"}) {
    SCOPED_TRACE(ext);
    std::string file = dir / (std::string("libro.") + ext);
    long h = 0;
    ASSERT_EQ(qvXOpen(file, h), 0);
    ASSERT_GT(h, 0);
    for (const Case& c : cases) ASSERT_EQ(qvXPut(h, c.row, c.column, c.value), 0);
    ASSERT_EQ(qvXSave(h), 0);
    ASSERT_EQ(qvXClose(h), 0);
    ASSERT_TRUE(std::filesystem::exists(file));
    long again = 0;
    ASSERT_EQ(qvXOpen(file, again), 0);
    EXPECT_NE(again, h);  // handles are not reused
    for (const Case& c : cases) {
      OfficeValue v;
      EXPECT_EQ(qvXGet(again, c.row, c.column, v), 0);
      EXPECT_EQ(v, c.stored) << c.row << "," << c.column;
      int type = -1;
      EXPECT_EQ(qvXType(again, c.row, c.column, type), 0);
      // A text file keeps the formula's result only.
      EXPECT_EQ(type, std::string(ext) == "csv" && c.type == 3 ? 1 : c.type) << c.row << "," << c.column;
    }
    qvXClose(again);
  }
  // The xls file is the Excel 97 binary format (an OLE2 compound document).
  EXPECT_EQ(read_file(dir / "libro.xls").substr(0, 4), std::string("\xD0\xCF\x11\xE0", 4));
}

TEST(Spreadsheet, WritingIntoAnExistingWorkbookKeepsItsOtherSheets) {
  TempFolder dir;
  std::string file = two_sheet_workbook(dir.path() / "libro.fods");
  long h = 0;
  ASSERT_EQ(qvXOpen(file, h), 0);
  ASSERT_EQ(qvXSelectSheet(h, "  Notas "), 0);  // the name is trimmed
  ASSERT_EQ(qvXPut(h, 2, 1, std::string("nuevo")), 0);
  ASSERT_EQ(qvXRenameSheet(h, "Apuntes"), 0);
  ASSERT_EQ(qvXSave(h), 0);
  qvXClose(h);
  ASSERT_EQ(qvXOpen(file, h), 0);
  EXPECT_EQ(QvExcelApp().sheets(h), (std::vector<std::string>{"Ventas", "Apuntes"}));
  OfficeValue v;
  qvXGet(h, 1, 2, v);
  EXPECT_EQ(number_of(v), 42);  // the other sheet is untouched; it opens active
  ASSERT_EQ(qvXSelectSheet(h, "Apuntes"), 0);
  qvXGet(h, 1, 1, v);
  EXPECT_EQ(text_of(v), "hola");
  qvXGet(h, 2, 1, v);
  EXPECT_EQ(text_of(v), "nuevo");
  EXPECT_EQ(qvXGetWorkBook(h), file);
  qvXClose(h);
}

TEST(Spreadsheet, FormatsAreWrittenAndReadBack) {
  TempFolder dir;
  long h = 0;
  ASSERT_EQ(qvXOpen(dir / "f.ods", h), 0);
  // The font form of qvXPut writes the value, then its font on that cell.
  ASSERT_EQ(qvXPut(h, std::string("rojo"), 2, 3, "  DejaVu Sans ", 14, 0xFF0000), 0);
  OfficeValue v;
  std::string font;
  double size = 0;
  long colour = 0;
  ASSERT_EQ(qvXGet(h, v, 2, 3, font, size, colour), 0);
  EXPECT_EQ(text_of(v), "rojo");
  EXPECT_EQ(font, "DejaVu Sans");
  EXPECT_EQ(size, 14);
  EXPECT_EQ(colour, 0xFF0000);
  // A range of 2 by 2 cells; -1 and "" leave colour and font as they were.
  ASSERT_EQ(qvXPutFormat(h, 5, 1, 2, 2, 0x0000FF, "DejaVu Serif", 9), 0);
  ASSERT_EQ(qvXPutFormat(h, 6, 2, 1, 1, -1, "", 11), 0);
  struct Want {
    int row, column;
    const char* font;
    double size;
    long colour;
  };
  for (const Want& w : {Want{5, 1, "DejaVu Serif", 9, 0x0000FF}, Want{6, 2, "DejaVu Serif", 11, 0x0000FF}}) {
    ASSERT_EQ(qvXGetFormat(h, w.row, w.column, colour, font, size), 0);
    EXPECT_EQ(font, w.font);
    EXPECT_EQ(size, w.size);
    EXPECT_EQ(colour, w.colour);
  }
  ASSERT_EQ(qvXGetFormat(h, 7, 1, colour, font, size), 0);
  EXPECT_NE(font, "DejaVu Serif");  // outside the range
  qvXClose(h);
}

TEST(Spreadsheet, FailuresComeBackAsTheComponentsErrors) {
  TempFolder dir;
  auto op = std::make_shared<ShowingOperator>();
  OperatorScope scope(op);
  long h = 0;
  ASSERT_EQ(qvXOpen(two_sheet_workbook(dir.path() / "e.fods"), h), 0);
  struct Case {
    const char* what;
    std::function<int()> call;
    int error;
  };
  OfficeValue v;
  int type = 0;
  const Case cases[] = {
      {"unknown handle", [&] { return qvXGet(h + 1000, 1, 1, v); }, k_office_handle},
      {"closed handle", [&] { return qvXSave(0); }, k_office_handle},
      {"row 0", [&] { return qvXPut(h, 0, 1, 1.0); }, k_office_arg},
      {"column 0", [&] { return qvXType(h, 1, 0, type); }, k_office_arg},
      {"missing sheet", [&] { return qvXSelectSheet(h, "Otra"); }, k_office_sheet},
      {"name of another sheet", [&] { return qvXRenameSheet(h, "Notas"); }, k_office_sheet},
      {"missing folder", [&] { long x = 0; return qvXOpen(dir / "no/such/x.xls", x); }, k_office_open},
      {"saved into a missing folder", [&] { return QvExcelApp().saveas(h, dir / "no/such/x.xls"); }, k_office_save},
      {"not a spreadsheet", [&] {
         std::ofstream(dir / "t.odt") << "x";
         long x = 0;
         return qvXOpen(dir / "t.odt", x);
       }, k_office_open},
      {"too many macro arguments",
       [&] { return qvXRunMacro(h, "app:Tools.Strings.DeleteStr", std::vector<OfficeValue>(26, 1.0)); },
       k_office_arg},
      {"a text that is not UTF-8", [&] { return qvXPut(h, 1, 1, std::string("caf\xE9")); }, k_office_arg},
      {"a document's macro from an untrusted folder", [&] { return qvXRunMacro(h, "Standard.Module1.Nada"); },
       k_office_untrusted},
      {"a macro the office's libraries lack", [&] { return qvXRunMacro(h, "app:Tools.Nada.Nada"); }, k_office_macro},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(), c.error) << c.what;
    int e = -1;
    EXPECT_EQ(qvXError(e), c.error) << c.what;
    EXPECT_EQ(e, c.error) << c.what;
  }
  EXPECT_TRUE(op->boxes().empty());  // messages are off until qvXDspMsg(1)
  EXPECT_EQ(qvXDspMsg(1), k_office_macro);  // switching them on keeps the last error
  EXPECT_EQ(qvXSelectSheet(h, "Otra"), k_office_sheet);
  ASSERT_EQ(op->boxes().size(), 1u);
  EXPECT_NE(op->boxes()[0].text.find("Otra"), std::string::npos);
  qvXDspMsg(0);
  // A value that is not UTF-8 is refused in words, and the worker goes on.
  EXPECT_EQ(qvXSelectSheet(h, "Notas\xFF"), k_office_arg);
  EXPECT_NE(QvExcelApp().error_text.find("argument 2 is not UTF-8 text (byte 0xFF at position 6)"), std::string::npos)
      << QvExcelApp().error_text;
  EXPECT_EQ(qvXSelectSheet(h, "Notas"), 0);
  int e = -1;
  EXPECT_EQ(qvXError(e), 0);
  qvXClose(h);
}

TEST(Spreadsheet, ReadOnlyTemplateAndDelimiterApplyToLaterOpens) {
  TempFolder dir;
  std::string base = two_sheet_workbook(dir.path() / "plantilla.fods");
  // Read-only: the workbook opens and reads, but is not saved over.
  ASSERT_EQ(qvXReadOnly(1), 0);
  long h = 0;
  ASSERT_EQ(qvXOpen(base, h), 0);
  qvXPut(h, 1, 1, std::string("cambio"));
  EXPECT_EQ(qvXSave(h), k_office_readonly);
  qvXClose(h);
  ASSERT_EQ(qvXReadOnly(0), 0);
  EXPECT_NE(read_file(base).find("total"), std::string::npos);
  // A template: a new workbook starts as a copy of it.
  ASSERT_EQ(qvXTemplate("  " + base + "  "), 0);
  ASSERT_EQ(qvXOpen(dir / "nuevo.xlsx", h), 0);
  OfficeValue v;
  qvXGet(h, 1, 2, v);
  EXPECT_EQ(number_of(v), 42);
  ASSERT_EQ(qvXSave(h), 0);
  qvXClose(h);
  ASSERT_EQ(qvXTemplate(""), 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "nuevo.xlsx"));
  // A delimiter for text files, written and read.
  ASSERT_EQ(qvXDelimiter(";"), 0);
  ASSERT_EQ(qvXOpen(dir / "datos.csv", h), 0);
  qvXPut(h, 1, 1, 7.0);
  qvXPut(h, 1, 2, std::string("a,b"));
  ASSERT_EQ(qvXSave(h), 0);
  qvXClose(h);
  EXPECT_EQ(read_file(dir / "datos.csv"), "7;\"a,b\"\n");
  ASSERT_EQ(qvXOpen(dir / "datos.csv", h), 0);
  qvXGet(h, 1, 2, v);
  EXPECT_EQ(text_of(v), "a,b");
  qvXClose(h);
  qvXDelimiter(",");
  // Autofit widens a column as it is written: the same text in column 1
  // without it and in column 2 with it (widths read from the saved file).
  ASSERT_EQ(qvXOpen(dir / "ancho.fods", h), 0);
  const std::string wide = "un texto bastante más largo que la columna";
  qvXPut(h, 1, 1, wide);
  ASSERT_EQ(qvXAutoFit(1), 0);
  qvXPut(h, 1, 2, wide);
  qvXSave(h);
  qvXClose(h);
  qvXAutoFit(0);
  std::string saved = read_file(dir / "ancho.fods");
  std::vector<double> widths;
  for (size_t at = saved.find("style:column-width=\""); at != std::string::npos;
       at = saved.find("style:column-width=\"", at + 1))
    widths.push_back(std::stod(saved.substr(at + 20)));
  ASSERT_EQ(widths.size(), 2u);
  EXPECT_GT(widths[1], 2 * widths[0]);
}

TEST(Spreadsheet, ShowPreviewAndMacros) {
  TempFolder dir;
  auto op = std::make_shared<ShowingOperator>();
  OperatorScope scope(op);
  long h = 0;
  ASSERT_EQ(qvXOpen(dir / "vista.xlsx", h), 0);
  qvXPut(h, 1, 1, std::string("Resumen de ventas"));
  ASSERT_EQ(qvXShow(h), 0);
  ASSERT_EQ(op->urls.size(), 1u);
  std::string shown = op->urls[0].substr(7);
  EXPECT_EQ(std::filesystem::path(shown).extension(), ".xlsx");
  EXPECT_TRUE(std::filesystem::exists(shown));
  EXPECT_FALSE(std::filesystem::exists(dir / "vista.xlsx"));  // showing does not save
  ASSERT_EQ(qvXHide(h), 0);
  ASSERT_EQ(qvXPrint(h, 1), 0);  // the preview is a PDF of the sheet
  ASSERT_EQ(op->urls.size(), 2u);
  EXPECT_EQ(read_file(op->urls[1].substr(7)).substr(0, 4), "%PDF");
  // Macros of LibreOffice's own libraries run, with their arguments.
  ASSERT_EQ(qvXRunMacro(h, "app:Tools.Strings.DeleteStr", {std::string("banana"), std::string("an")}), 0);
  OfficeValue r;
  EXPECT_EQ(qvXMacroReturnValue(r), 0);
  EXPECT_EQ(text_of(r), "ba");
  qvXClose(h);
}

// A document's macro runs only when the document lies in a folder the
// setting trusts (none by default), links resolved; whatever is refused
// runs nothing. The office's own libraries' macros run anyway.
TEST(Spreadsheet, ADocumentsMacroRunsOnlyFromATrustedFolder) {
  TempFolder dir;
  namespace fs = std::filesystem;
  fs::create_directories(dir.path() / "confiable" / "sub");
  fs::create_directories(dir.path() / "conf");
  fs::create_directories(dir.path() / "otra");
  const std::string inside = macro_workbook(dir.path() / "confiable" / "libro.fods");
  const std::string below = macro_workbook(dir.path() / "confiable" / "sub" / "libro.fods");
  const std::string outside = macro_workbook(dir.path() / "conf" / "libro.fods");
  const std::string other = macro_workbook(dir.path() / "otra" / "libro.fods");
  fs::create_symlink(other, dir.path() / "confiable" / "enlace.fods");
  const std::string hard = macro_workbook(dir.path() / "otra" / "duro.fods");
  fs::create_hard_link(hard, dir.path() / "confiable" / "duro.fods");
  const std::string open_to_all = macro_workbook(dir.path() / "confiable" / "abierto.fods");
  fs::permissions(open_to_all, fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
  const std::string trusted = (dir.path() / "confiable").string();
  struct Case {
    const char* what;
    std::optional<std::string> setting;
    std::string file;
    int error;
  };
  const Case cases[] = {
      {"no folder trusted", std::nullopt, inside, k_office_untrusted},
      {"an empty list", std::string(""), inside, k_office_untrusted},
      {"a relative folder counts for nothing", std::string("confiable"), inside, k_office_untrusted},
      {"in the trusted folder", trusted, inside, 0},
      {"in a folder below it", trusted + "/", below, 0},
      {"one of several", std::string("/nonexistent:") + trusted, inside, 0},
      {"a folder whose name begins alike", trusted, outside, k_office_untrusted},
      {"another folder", trusted, other, k_office_untrusted},
      {"a link in the trusted folder to a document outside it", trusted, (dir.path() / "confiable" / "enlace.fods").string(),
       k_office_untrusted},
      {"a hard link in the trusted folder to a document outside it", trusted,
       (dir.path() / "confiable" / "duro.fods").string(), k_office_untrusted},
      {"a document in the trusted folder that others can write", trusted, open_to_all, k_office_untrusted},
      {"the root trusts nothing", std::string("/"), inside, k_office_untrusted},
      {"a sibling through ..", trusted + "/../otra", other, k_office_untrusted},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EnvironmentScope scope(k_office_trusted_setting, c.setting);
    const std::string marker = dir / ("marca" + std::to_string(++n));
    long h = 0;
    ASSERT_EQ(qvXOpen(c.file, h), 0);
    EXPECT_EQ(qvXRunMacro(h, "Standard.Module1.Pwn", {marker}), c.error);
    OfficeValue r;
    qvXMacroReturnValue(r);
    if (c.error == 0) {
      EXPECT_EQ(r, OfficeValue(42.0));
      EXPECT_EQ(read_file(marker), "ran\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists(marker));
      EXPECT_EQ(r, OfficeValue());
      EXPECT_NE(QvExcelApp().error_text.find(k_office_trusted_setting), std::string::npos) << QvExcelApp().error_text;
    }
    qvXClose(h);
  }
  // A new document from a template in an untrusted folder carries the
  // template's macros: it is judged by the template.
  EnvironmentScope scope(k_office_trusted_setting, trusted);
  const std::string marker = dir / "marca-plantilla";
  ASSERT_EQ(qvXTemplate(other), 0);
  long h = 0;
  ASSERT_EQ(qvXOpen((dir.path() / "confiable" / "nuevo.ods").string(), h), 0);
  qvXTemplate("");
  EXPECT_EQ(qvXRunMacro(h, "Standard.Module1.Pwn", {marker}), k_office_untrusted);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(qvXRunMacro(h, "app:Tools.Strings.DeleteStr", {std::string("banana"), std::string("an")}), 0);
  qvXClose(h);
  // The word processor's documents alike.
  long w = 0;
  ASSERT_EQ(qvWOpen((dir.path() / "otra" / "carta.odt").string(), w), 0);
  EXPECT_EQ(qvWRunMacro(w, "Standard.Module1.Pwn", {marker}), k_office_untrusted);
  qvWClose(w);
}

// Printing asks for a real printer: where there is none (the printing
// system can't be reached) the wrappers give the printing error rather than
// report a print that never happened.
TEST(Printing, WithoutAPrinterIsRefused) {
  TempFolder dir;
  // The office reads the printers at its start, so it starts anew without them.
  OfficeProcess::instance().stop();
  {
    EnvironmentScope no_printer("CUPS_SERVER", dir / "no-cups.sock");
    long x = 0, w = 0;
    ASSERT_EQ(qvXOpen(dir / "hoja.ods", x), 0);
    qvXPut(x, 1, 1, std::string("total"));
    ASSERT_EQ(qvWOpen(dir / "carta.odt", w), 0);
    qvWPut(w, "Estimado cliente");
    struct Case {
      const char* what;
      std::function<int()> print;
      std::function<std::string()> text;
    };
    const Case cases[] = {
        {"spreadsheet", [&] { return qvXPrint(x); }, [] { return QvExcelApp().error_text; }},
        {"spreadsheet, preview 0", [&] { return qvXPrint(x, 0); }, [] { return QvExcelApp().error_text; }},
        {"word processor", [&] { return qvWPrint(w); }, [] { return QvWordApp().error_text; }},
        {"word processor, waiting", [&] { return qvWPrint(w, 0, 0); }, [] { return QvWordApp().error_text; }},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(c.print(), k_office_print) << c.what;
      EXPECT_NE(c.text().find("no printer"), std::string::npos) << c.what << ": " << c.text();
    }
    int e = 0;
    EXPECT_EQ(qvXError(e), k_office_print);
    EXPECT_EQ(qvWError(e), k_office_print);
    qvXClose(x);
    qvWClose(w);
  }
  OfficeProcess::instance().stop();  // the next cases get the usual environment
}

TEST(Spreadsheet, OneValueIntoAnExistingWorkbook) {
  TempFolder dir;
  auto op = std::make_shared<ShowingOperator>();
  OperatorScope scope(op);
  std::string file = two_sheet_workbook(dir.path() / "val.fods");
  QVXlsVal(file, 99.5, 3, 2, 0);  // font and size by default
  QVXlsVal(dir / "none", 1.0);
  QVXlsVal(file, std::string("otro"), std::nullopt, std::nullopt, 1, std::string("DejaVu Serif"), 12.0, 0x00FF00);
  ASSERT_EQ(op->boxes().size(), 1u);
  EXPECT_EQ(op->boxes()[0].text, "Sheet does not exist");
  EXPECT_EQ(op->urls.size(), 1u);  // visible 1 shows it
  long h = 0;
  ASSERT_EQ(qvXOpen(file, h), 0);
  OfficeValue v;
  std::string font;
  double size = 0;
  long colour = 0;
  ASSERT_EQ(qvXGet(h, v, 3, 2, font, size, colour), 0);
  EXPECT_EQ(number_of(v), 99.5);
  EXPECT_EQ(font, "Arial");
  EXPECT_EQ(size, 10);
  ASSERT_EQ(qvXGet(h, v, 1, 1, font, size, colour), 0);  // row and column missing: 1
  EXPECT_EQ(text_of(v), "otro");
  EXPECT_EQ(font, "DejaVu Serif");
  EXPECT_EQ(colour, 0x00FF00);
  EXPECT_EQ(QvExcelApp().sheets(h).size(), 2u);
  qvXClose(h);

  QVXlsVie(dir / "none.xls");
  ASSERT_EQ(op->boxes().size(), 2u);
  EXPECT_EQ(op->boxes()[1].text, "Sheet does not exist");
  std::filesystem::create_directory(dir.path() / "carpeta.xls");  // exists, but opens as no workbook
  QVXlsVie(dir / "carpeta.xls");
  ASSERT_EQ(op->boxes().size(), 4u);  // the component's message, then the procedure's
  EXPECT_EQ(op->boxes()[3].text, "Could not open sheet");
  EXPECT_EQ(qv_workbook_name("  informe "), (std::filesystem::current_path() / "informe.XLS").string());
  EXPECT_EQ(qv_workbook_name("/tmp/x.xlsx"), "/tmp/x.xlsx");
  qvXDspMsg(0);
}

}  // namespace
}  // namespace brevant
