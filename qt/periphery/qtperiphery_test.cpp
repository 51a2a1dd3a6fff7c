// The calendar, calculator and main-menu windows driven by real clicks and
// keys under the offscreen platform (their screenshots go under the build folder),
// the right click of a date field in a form view, and the report outputs
// (PDF file, printer and screen viewer).
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QTimer>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMainWindow>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTest>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>

#include "testing/common/ci.h"
#include "testing/common/in_child.h"
#include "testing/qt/qt_test_environment.h"
#include <sys/stat.h>
#include <unistd.h>

#include "qt/periphery/qtcalendar.h"
#include "qt/periphery/qtdialogs.h"
#include "qt/periphery/qtfrmtoolbar.h"
#include "qt/binding/qtform.h"
#include "qt/periphery/qtmainmenu.h"
#include "qt/periphery/qtopenwith.h"
#include "qt/periphery/qtreport.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "testing/common/unique_name.h"

namespace brevant {
namespace {

// The calendar and calculator runners and the message language are process-wide, so the destructor
// puts them back after each case. A runner left installed would outlive the test locals it
// captured by reference, and a later case would call into a dead stack frame.
class Popups : public ::testing::Test {
 protected:
  Popups() { set_qv_msgl("spa"); }
  ~Popups() override {
    set_calendar_runner(nullptr);
    set_calculator_runner(nullptr);
    set_qv_msgl("");
  }
};

TEST_F(Popups, CalendarWindowClicksKeysAndHeader) {
  Date selected;
  int error = -1;
  qvCalendar cal;
  cal.qvselecteddate = &selected;
  cal.qvcalendarerror = &error;
  cal.Init(40, 40, Date(2024, 3, 15));
  QtCalendarDialog dialog(cal);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The grid begins on the Sunday on or before the 1st. 1 March 2024 is a Friday, so button 1 is
  // 25 February; buttons 1 to 5 carry 25 to 29 February, button 6 is 1 March, and the starting
  // day, the 15th, is button 20, which has the focus.
  EXPECT_EQ(dialog.day_button(1)->text(), "25");
  EXPECT_EQ(dialog.month_text()->text(), "Marzo");
  EXPECT_EQ(dialog.year_text()->text(), "2024");
  EXPECT_EQ(dialog.focusWidget(), dialog.day_button(20));
  save_screenshot(dialog, "calendar.png");

  // On the header the position of a right click chooses what moves: near the left edge the month,
  // further right the year. The two step buttons below undo both moves, so the window is back on
  // March 2024 before a day is clicked.
  QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(20, 10));   // month forward
  EXPECT_EQ(dialog.month_text()->text(), "Abril");
  QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(170, 10));  // year forward
  EXPECT_EQ(dialog.year_text()->text(), "2025");
  QTest::mouseClick(dialog.button("qvdyeardn"), Qt::LeftButton);
  QTest::mouseClick(dialog.button("qvdmonthdn"), Qt::LeftButton);
  EXPECT_EQ(dialog.month_text()->text(), "Marzo");
  // The status began as -1, so the 1 seen here was written by the window while stepping. Esc on a
  // step button then turns it to 0 without closing, which is why the focus is put on such a button
  // first.
  EXPECT_EQ(error, 1);
  dialog.button("qvdmonthup")->setFocus();
  QTest::keyClick(&dialog, Qt::Key_Escape);  // on a step button: stays open, status 0
  EXPECT_FALSE(cal.closed);
  EXPECT_EQ(error, 0);
  // Button 9 lies eight days after button 1: 25 February plus 8 is 4 March, across the leap day. A
  // click on a day stores the date through qvselecteddate, marks the model closed and hides the
  // window.
  QTest::mouseClick(dialog.day_button(9), Qt::LeftButton);
  EXPECT_TRUE(cal.closed);
  EXPECT_EQ(selected, Date(2024, 3, 4));
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Popups, CalculatorWindowWorksOutAndConfirms) {
  QVCalculator calc;
  calc.Init(Decimal(0));
  QtCalculatorDialog dialog(calc);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  // The display shows the operand being typed, so after the last key it reads "4" and not a
  // result. The pending product is worked out only by Return: 12.5 * 4 = 50, stored in result with
  // valid set, and the window goes.
  for (const char* k : {"1", "2", ".", "5", "*", "4"}) QTest::mouseClick(dialog.key(k), Qt::LeftButton);
  EXPECT_EQ(dialog.display()->text(), "4");
  save_screenshot(dialog, "calculator.png");
  QTest::keyClick(&dialog, Qt::Key_Return);
  EXPECT_TRUE(calc.valid);
  EXPECT_EQ(calc.result, Decimal(50));
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Popups, RightClickOnADateFieldOfAFormView) {
  QVApplication::get().reset();
  QVForm form("tfechas");
  auto& date = form.Add<CQVTextBox>("A1Fecha", QVValue(Date(2024, 3, 15)));
  date.Left = 10;
  date.Top = 10;
  date.Width = 80;
  date.Height = 22;
  QtFormView view(form);
  view.show();
  int opened = 0;
  // The runner stands in for the calendar window, so nothing modal blocks the test. ClickDay(1)
  // takes the first cell of the grid for March 2024, which is 25 February, and the field must
  // receive that date as its value.
  set_calendar_runner([&](qvCalendar& cal) {
    ++opened;
    cal.ClickDay(1);
  });
  QWidget* w = view.widget(date);
  ASSERT_NE(w, nullptr);
  // The context menu event is built and sent by hand to the widget of the field, so the case does
  // not depend on the platform turning a right button press into one.
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(w, &event);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(std::get<Date>(date.Value), Date(2024, 2, 25));
  QVApplication::get().reset();
}

TEST(MainMenuWindow, TreeShowsTheMenuAndRunsTheChosenScreen) {
  QVApplication::get().reset();
  set_qv_msgl("spa");
  int runs = 0;
  // The registry outlives the case: the runner, which refers to `runs`, goes with it.
  struct Unregister {
    // The object is declared after `runs`, so it is destroyed before it, and its destructor also
    // runs when an ASSERT leaves the test early. The registered lambda therefore never survives
    // the counter it refers to.
    ~Unregister() { qv_register_screen("TMONEDA", nullptr); }
  } unregister;
  qv_register_screen("TMONEDA", [&](const QVValue&) { ++runs; });
  QVMainForm menu;
  menu.Caption = "Brevant";
  // Each row gives the parent, a kind, the name and the caption, and the tree is built by
  // following parent names. PRINCIPAL has three children, so the window shows three top-level
  // items; PRINCIPAL itself gets no item above them. MMAESTROS holds two TR rows and one MN row,
  // hence its three children.
  menu.Load({
      {"_MAIN", "MN", "PRINCIPAL", "Sistema Brevant"},
      {"PRINCIPAL", "MN", "MMAESTROS", "Maestros"},
      {"MMAESTROS", "TR", "TMONEDA", "Monedas"},
      {"MMAESTROS", "TR", "TPRODUC", "Productos"},
      {"MMAESTROS", "MN", "MLISTAS", "Listas"},
      {"MLISTAS", "WK", "WSELMONE", "Selección de monedas"},
      {"PRINCIPAL", "MN", "MINFORMES", "Informes"},
      {"MINFORMES", "RP", "RVENTAS", "Ventas del día"},
      {"PRINCIPAL", "MN", "MMENU", "MENU MANAGER"},
  });
  QtMainMenu window(menu);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QTreeWidget* tree = window.tree();
  ASSERT_EQ(tree->topLevelItemCount(), 3);
  // The third top-level item reads "Menu Principal", a caption that no loaded row carries, so the
  // text comes from the menu or its window and not from the rows.
  EXPECT_EQ(tree->topLevelItem(2)->text(0), "Menu Principal");
  QTreeWidgetItem* masters = tree->topLevelItem(0);
  ASSERT_EQ(masters->childCount(), 3);
  tree->expandAll();
  save_screenshot(window, "main-menu.png");
  // Children keep the order of loading, so child 0 is TMONEDA, the one screen with a runner here.
  // Return on the current item must reach that runner exactly once.
  tree->setCurrentItem(masters->child(0));
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(runs, 1);
  // The shutdown has to be installed before Esc is pressed: closing the main window then releases
  // the menu and also marks the event loop as ended. That mark lives in the application singleton,
  // hence the reset that follows.
  qv_install_shutdown();
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(menu.released);
  EXPECT_TRUE(QVApplication::get().event_loop_ended);
  QVApplication::get().reset();
  set_qv_msgl("");
}

// Counts the page objects by their type entry. The lookahead skips "/Type /Pages", the node of the
// page tree, which would otherwise add one. Only dictionaries that stand uncompressed in the file
// are seen. A file that cannot be opened gives -1, so it is not taken for a document without
// pages.
int pdf_pages(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  // Latin-1 maps each byte to one character, so compressed streams in the file pass through the
  // conversion without being rejected or merged.
  QByteArray data = f.readAll();
  return static_cast<int>(QString::fromLatin1(data).count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

TEST(PdfOutput, PagesAreWrittenAndCounted) {
  QString file = QDir::temp().filePath(QString("brevant-report-%1.pdf").arg(QString::fromStdString(brevant::testing::unique_suffix())));
  QVRptPDF pdf;
  // The handle starts at -1 so that the 0 checked below must have been written by QvPrInit.
  long hdc = -1, x = 1440, y = 1440;
  ASSERT_EQ(pdf.QvPrInit(hdc, x, y, 9, 0, 0), 1);
  EXPECT_EQ(hdc, 0);
  // Sizes are in twentieths of a point, 1440 to the inch: a page 595 points wide measures 595 * 20
  // = 11900.
  EXPECT_EQ(pdf.QvGetPageSizeX(hdc), 11900);
  ASSERT_EQ(pdf.QvSetDocName(hdc, file.toStdString()), 1);
  // On a host without fonts value(0) gives an empty string instead of failing, and the text check
  // in the loop is then left out while lines, boxes and pages are still tested.
  QString family = QFontDatabase::families().value(0);
  for (int p = 1; p <= 3; ++p) {
    ASSERT_EQ(pdf.QvStartPg(hdc), 1);
    EXPECT_EQ(pdf.QvDwLine(hdc, 720, 720, 10000, 720, 1, 0, 0, 0), 1);
    EXPECT_EQ(pdf.QvDwRect(hdc, 720, 1000, 5000, 2000, 1, 0, 0, 0, 1, 200, 200, 200), 1);
    if (!family.isEmpty()) {
      EXPECT_EQ(pdf.QvDwText(hdc, "Página " + std::to_string(p), 720, 1440, 8000, 1800, family.toStdString(), 12,
                             0, true, false, false, false, 1, 0, 0, 0),
                1);
    }
    // A font that cannot be found and a picture that cannot be found are answered differently: the
    // text is refused with 0, while the missing image below still returns 1, so a report does not
    // take it for a failed drawing.
    EXPECT_EQ(pdf.QvDwText(hdc, "x", 0, 0, 100, 100, "No Such Font Brevant", 10, 0, false, false, false, false,
                           1, 0, 0, 0),
              0);
    EXPECT_EQ(pdf.QvDwBMap(hdc, "/no/such/image.png", 0, 0, 100, 100), 1);
    EXPECT_EQ(pdf.QvEndPg(hdc), 1);
  }
  EXPECT_EQ(pdf.QvEndDoc(hdc), 1);
  EXPECT_EQ(pdf_pages(file), 3);
  QFile::remove(file);
  // A folder that does not exist is noticed when the document is named, before any page is drawn.
  QVRptPDF bad;
  bad.QvPrInit(hdc, x, y, 1, 0, 0);
  EXPECT_EQ(bad.QvSetDocName(hdc, "/no/such/dir/report.pdf"), 0);
}

// The same report body for every output: two pages with a line, boxes,
// texts in the three alignments (one on a filled background) and a text
// without background.
template <class Output>
void draw_sales_report(Output& out, long hdc, const std::string& font) {
  for (int p = 1; p <= 2; ++p) {
    // ASSERT_* returns from the function it stands in, so this helper must return void. A failure
    // here leaves only the helper; the calling test goes on to its next line.
    ASSERT_EQ(out.QvStartPg(hdc), 1);
    EXPECT_EQ(out.QvDwLine(hdc, 720, 720, 10000, 720, 2, 0, 0, 0), 1);
    EXPECT_EQ(out.QvDwRect(hdc, 720, 1000, 5000, 2000, 1, 0, 0, 0, 1, 200, 200, 200), 1);
    EXPECT_EQ(out.QvDwRectNB(hdc, 6000, 1000, 10000, 2000, 3, 0, 0, 255), 1);
    EXPECT_EQ(out.QvDwText(hdc, "Ventas del mes", 720, 2400, 10000, 2800, font, 14, 0, true, false, false, false, 1,
                           0, 0, 0),
              1);
    // The number in the text tells the two pages apart when the file is read back. The argument
    // after the font size is the alignment, which takes 0, 2 and 1 over the three texts; the four
    // last arguments here switch on the filled background and give its colour.
    EXPECT_EQ(out.QvDwText(hdc, "Página " + std::to_string(p), 720, 3000, 10000, 3400, font, 10, 2, false, false,
                           true, false, 1, 0, 0, 0, 1, 230, 230, 0),
              1);
    EXPECT_EQ(out.QvDwTextNB(hdc, "Total 1.234,50", 720, 3600, 10000, 4000, font, 12, 1, false, true, false, true, 1,
                             200, 0, 0),
              1);
    // This text must be refused and leave no trace. The comparison of the outputs later looks for
    // a stray "x" at a line end to prove that.
    EXPECT_EQ(out.QvDwText(hdc, "x", 0, 0, 100, 100, "No Such Font Brevant", 10, 0, false, false, false, false, 1,
                           0, 0, 0),
              0);
    EXPECT_EQ(out.QvEndPg(hdc), 1);
  }
}

// Takes the first family whose name starts with "DejaVu Sans", which may be a variant such as a
// monospaced one, else the first family of the host. The result is empty when the host has no
// fonts at all.
std::string dejavu() {
  for (const QString& f : QFontDatabase::families())
    if (f.startsWith("DejaVu Sans")) return f.toStdString();
  return QFontDatabase::families().value(0).toStdString();
}

// Gives the standard output, or an empty string when the program cannot be started, runs for more
// than a minute or exits with an error. Callers cannot tell these apart from a tool that printed
// nothing. When the wait runs out, the destructor of QProcess kills the program.
QString run_tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// The first page of a PDF rendered in grey at 48 dots per inch.
QImage pdf_page_image(const QString& pdf) {
  // With -singlefile pdftoppm adds only the extension to the prefix, so the name of the picture is
  // known beforehand. The picture is loaded into memory before its file is removed. If the tool
  // failed, the load gives a null image, and so does the conversion; the caller has to check for
  // that.
  QString prefix = pdf + "-page";
  run_tool("pdftoppm", {"-r", "48", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
  QImage image(prefix + ".pgm");
  QFile::remove(prefix + ".pgm");
  return image.convertToFormat(QImage::Format_Grayscale8);
}

// The share of 4 by 4 pixel cells whose mean grey differs by more than an
// eighth of the range (a line drawn a pixel lighter by one rasteriser does
// not count); images of different sizes differ wholly.
double differing(const QImage& a, const QImage& b) {
  // Checking one image for null is enough: when the sizes agree, the other is null as well. The
  // answer 1 means wholly different, so a failed rendering cannot pass a test for likeness.
  if (a.size() != b.size() || a.isNull()) return 1;
  long count = 0, cells = 0;
  // Rows and columns left over when a side is not a multiple of 4 are not compared.
  for (int y = 0; y + 4 <= a.height(); y += 4)
    for (int x = 0; x + 4 <= a.width(); x += 4) {
      // The differences are summed with their sign, so a line shifted by a pixel inside one cell
      // cancels out. Example: one row of 4 pixels darker by 200 gives 800 / 16 = 50, which is over
      // 32 and counts; darker by 100 it gives 400 / 16 = 25 and does not.
      int sum = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) sum += qGray(a.pixel(x + dx, y + dy)) - qGray(b.pixel(x + dx, y + dy));
      ++cells;
      if (std::abs(sum) / 16 > 32) ++count;
    }
  return static_cast<double>(count) / cells;
}

// Holds a path and creates nothing; whatever the test writes there is removed at the end of the
// scope, also when an ASSERT returns early. The process id keeps parallel runs apart, but two
// objects with the same name in one process share one path.
struct TempFile {
  QString path;
  explicit TempFile(const QString& name) : path(QDir::temp().filePath(QString("brevant-%1-%2").arg(getpid()).arg(name))) {}
  ~TempFile() { QFile::remove(path); }
};

TEST(ReportOutputs, ThePdfThePrinterAndTheViewerShowTheSamePages) {
  std::string font = dejavu();
  ASSERT_FALSE(font.empty());
  TempFile pdf_file("report.pdf"), printed_file("printed.pdf");

  QVRptPDF pdf;
  long hdc = -1, x = 1440, y = 1440;
  ASSERT_EQ(pdf.QvPrInit(hdc, x, y, 9, 0, 0), 1);
  ASSERT_EQ(pdf.QvSetDocName(hdc, pdf_file.path.toStdString()), 1);
  draw_sales_report(pdf, hdc, font);
  ASSERT_EQ(pdf.QvEndDoc(hdc), 1);
  EXPECT_EQ(pdf.QvEndPrn(hdc), 1);

  // The printer prints into a file, as a print-to-file printer does.
  QVRptDLL printer;
  // The file is set by the configuration before QvPrInit, and the printer document gets no
  // QvSetDocName call: "file=" alone decides where the pages go.
  ASSERT_EQ(printer.QvPrnCfg("file=" + printed_file.path.toStdString()), 1);
  long phdc = 0, px = 1440, py = 1440;
  ASSERT_EQ(printer.QvPrInit(phdc, QVRptDLL::Printer, px, py, "", "", "", "", 0, 1, 9, 0, 0, 100, 1, 0, 0, 0, 0), 1);
  // Handles of this class start at 1, those of QVRptPDF at 0. The values handed back in px and py
  // must equal those of the PDF output, since the same coordinates are drawn on both.
  EXPECT_EQ(phdc, 1);
  EXPECT_EQ(px, x);
  EXPECT_EQ(py, y);
  draw_sales_report(printer, phdc, font);
  ASSERT_EQ(printer.QvEndDoc(phdc), 1);
  EXPECT_EQ(printer.QvEndPrn(phdc), 1);

  EXPECT_EQ(pdf_pages(pdf_file.path), 2);
  EXPECT_EQ(pdf_pages(printed_file.path), 2);
  QString pdf_text = run_tool("pdftotext", {"-layout", pdf_file.path, "-"});
  QString printed_text = run_tool("pdftotext", {"-layout", printed_file.path, "-"});
  // The literals hold UTF-8, so they are converted explicitly; the accent of "Página" then also
  // proves that the fonts in both files map their glyphs back to the right characters.
  for (const char* t : {"Ventas del mes", "Página 1", "Página 2", "Total 1.234,50"}) {
    EXPECT_TRUE(pdf_text.contains(QString::fromUtf8(t))) << t << "\n" << pdf_text.toStdString();
    EXPECT_TRUE(printed_text.contains(QString::fromUtf8(t))) << t << "\n" << printed_text.toStdString();
  }
  EXPECT_FALSE(pdf_text.contains("x\n"));
  // Runs of white space are collapsed first, so a difference in the column spacing of -layout does
  // not count, only the words and their order.
  EXPECT_EQ(pdf_text.simplified(), printed_text.simplified());

  // The pages as rendered: the two files alike, and alike to what the
  // viewer paints; a blank page is not.
  QImage from_pdf = pdf_page_image(pdf_file.path), from_printer = pdf_page_image(printed_file.path);
  ASSERT_FALSE(from_pdf.isNull());
  // The rendered size is rounded up to whole pixels. 595 * 48 / 72 is 396 in integers, plus 1 is
  // 397; 842 * 48 / 72 is 561, plus 1 is 562. The images compared below must have exactly this
  // size or they count as wholly different.
  EXPECT_EQ(from_pdf.size(), QSize(595 * 48 / 72 + 1, 842 * 48 / 72 + 1));
  QImage blank(from_pdf.size(), QImage::Format_Grayscale8);
  blank.fill(Qt::white);
  QImage painted(from_pdf.size(), QImage::Format_Grayscale8);
  painted.fill(Qt::white);
  {
    // The painter lives in its own block so that it has finished before the image is read.
    // render_page draws in points, so the painter is scaled by 48 / 72 to match the resolution of
    // the rendered files. The pages can still be drawn after the document and the printer have
    // been ended.
    QPainter p(&painted);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(48.0 / 72, 48.0 / 72);
    printer.render_page(p, 1);
  }
  // An image of 397 by 562 pixels has 99 * 140 = 13860 cells, so the files may differ in at most
  // 69 cells and the painted page in 138. The last check needs more than 554 cells to differ from
  // a blank page; without it, outputs that drew nothing would pass as alike.
  EXPECT_LT(differing(from_pdf, from_printer), 0.005);
  EXPECT_LT(differing(from_pdf, painted), 0.01);
  EXPECT_GT(differing(from_pdf, blank), 0.04);
}

// A family the desktop draws in a metric-compatible one ("Arial" in
// Liberation Sans) is drawn, and its text is in the file; a family the host
// has no font for is refused.
TEST(PdfOutput, AReportInArialHasItsText) {
  // QFontInfo reports the family really used after substitution. The case depends on that being
  // Liberation Sans, because the font list of the file is searched for that name.
  if (QFontInfo(QFont("Arial")).family() != "Liberation Sans")
    BREVANT_NEEDS("no metric-compatible family for Arial (fonts-liberation2)");
  // Declared before the output, so it is destroyed after it: the file is removed once the PDF
  // object has let go of it.
  TempFile file("arial.pdf");
  QVRptPDF pdf;
  long hdc = 0, x = 1440, y = 1440;
  ASSERT_EQ(pdf.QvPrInit(hdc, x, y, 9, 0, 0), 1);
  ASSERT_EQ(pdf.QvSetDocName(hdc, file.path.toStdString()), 1);
  draw_sales_report(pdf, hdc, "Arial");
  ASSERT_EQ(pdf.QvEndDoc(hdc), 1);
  QString text = run_tool("pdftotext", {"-layout", file.path, "-"});
  for (const char* t : {"Ventas del mes", "Página 1", "Página 2", "Total 1.234,50"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
  QString fonts = run_tool("pdffonts", {file.path});
  EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();

  // The first three families are drawn through substitutes or as installed, and the lower-case
  // name shows that case does not matter. An empty name is refused just as an unknown one is; it
  // does not fall back to a default font.
  struct Case {
    const char* family;
    int drawn;
  } cases[] = {{"Times New Roman", 1}, {"courier new", 1}, {"Helvetica", 1},
               {"No Such Font Brevant", 0}, {"", 0}};
  pdf.QvStartPg(hdc);
  for (const Case& c : cases)
    EXPECT_EQ(pdf.QvDwText(hdc, "x", 0, 0, 100, 100, c.family, 10, 0, false, false, false, false, 1, 0, 0, 0), c.drawn)
        << c.family;
}

// The printer output goes to a printer of the system: with no print server
// there is neither the printer named nor a default one, and the document
// is refused rather than reported printed.
TEST(ReportOutputs, WithoutAPrinterTheDocumentIsRefused) {
  // qgetenv gives an empty value both for an unset variable and for one set to nothing, so `set`
  // keeps the difference, and the loop at the end restores exactly the state found.
  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  } saved[] = {{"CUPS_SERVER", {}, false}, {"PRINTER", {}, false}, {"LPDEST", {}, false}};
  for (Saved& s : saved) {
    s.set = qEnvironmentVariableIsSet(s.name);
    s.value = qgetenv(s.name);
  }
  // CUPS takes a server name that starts with a slash as a local socket. Nothing listens at this
  // path, so no queue can be found, whatever the host has configured. PRINTER and LPDEST could
  // name a default destination and are taken away too.
  std::string none = QDir::temp().filePath(QString("brevant-%1-no-cups.sock").arg(getpid())).toStdString();
  qputenv("CUPS_SERVER", QByteArray::fromStdString(none));
  qunsetenv("PRINTER");
  qunsetenv("LPDEST");
  struct Case {
    const char* printer;
  } cases[] = {{""}, {"Caja sin impresora"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    QVRptDLL out;
    long hdc = 0, x = 1440, y = 1440;
    ASSERT_EQ(out.QvPrInit(hdc, QVRptDLL::Printer, x, y, "", "", "", c.printer, 0, 1, 9, 0, 0, 100, 1, 0, 0, 0, 0), 1);
    // Drawing succeeds even though there is no printer: the helper expects 1 from each accepted
    // operation. Only QvEndDoc, which has to hand the document over, reports the refusal.
    draw_sales_report(out, hdc, dejavu());
    EXPECT_EQ(out.QvEndDoc(hdc), 0);
  }
  for (const Saved& s : saved) {
    if (s.set) qputenv(s.name, s.value);
    else qunsetenv(s.name);
  }
}

TEST(ReportOutputs, TheViewerIsAWindowTheReportDrives) {
  QVRptDLL viewer;
  long hdc = 0, x = 1440, y = 1440;
  // No window before a document is shown.
  for (int (QVRptDLL::*op)() : {&QVRptDLL::QvRptMng, &QVRptDLL::QvRptWndMaximize, &QVRptDLL::QvRptWndNormal,
                                &QVRptDLL::QvRptWndOnTop})
    EXPECT_EQ((viewer.*op)(), 0);
  // An output kind that the class does not accept is refused at once with 0, before a document
  // exists.
  EXPECT_EQ(viewer.QvPrInit(hdc, 5, x, y, "", "", "", "", 0, 1, 9, 0, 0, 100, 1, 0, 0, 0, 0), 0);
  // Landscape turns the page.
  ASSERT_EQ(viewer.QvPrInit(hdc, QVRptDLL::Screen, x, y, "", "", "", "", 0, 2, 9, 0, 0, 100, 1, 0, 0, 0, 0), 1);
  // The upright page is 595 by 842 points. With the orientation argument at 2 instead of 1 the
  // sides swap, giving 16840 by 11900 units.
  EXPECT_EQ(viewer.QvGetPageSizeX(hdc), 842 * 20);
  EXPECT_EQ(viewer.QvGetPageSizeY(hdc), 595 * 20);
  // Two states are told apart here: the document is alive from QvPrInit on, while QvIsAlive speaks
  // of the window, which appears only once QvEndDoc has finished the document.
  EXPECT_EQ(viewer.QvIsAliveDoc(hdc), 1);
  EXPECT_EQ(viewer.QvIsAlive(), 0);
  ASSERT_EQ(viewer.QvSetDocName(hdc, "Ventas"), 1);
  EXPECT_EQ(viewer.QvPrnCmd(hdc, "\x1b@"), 1);  // nothing to send to a screen
  draw_sales_report(viewer, hdc, dejavu());
  ASSERT_EQ(viewer.QvEndDoc(hdc), 1);
  ASSERT_NE(viewer.viewer(), nullptr);
  QApplication::processEvents();
  EXPECT_EQ(viewer.QvIsAlive(), 1);
  EXPECT_EQ(viewer.QvIsAliveDoc(hdc), 1);
  // A handle that was never given out counts as not alive and is not mistaken for the current
  // document.
  EXPECT_EQ(viewer.QvIsAliveDoc(hdc + 1), 0);
  auto* preview = viewer.viewer()->findChild<QPrintPreviewWidget*>();
  ASSERT_NE(preview, nullptr);
  // The preview asks for its pages again and the events are processed before counting, so the 2
  // comes from a fresh painting of the stored pages.
  preview->updatePreview();
  QApplication::processEvents();
  EXPECT_EQ(preview->pageCount(), 2);
  EXPECT_EQ(viewer.viewer()->windowTitle(), "Vista preliminar - Ventas");

  struct Language {
    const char* code;
    int result;
    const char* title;
  } languages[] = {{"en", 1, "Print preview - Ventas"}, {"FR", 0, "Print preview - Ventas"},
                   {"ESP", 1, "Vista preliminar - Ventas"}, {"", 0, "Vista preliminar - Ventas"}};
  // The rows build on one another. "FR" is refused and leaves the English title set by "en"; "ESP"
  // brings Spanish back, and the empty code is refused and keeps it. An accepted language reaches
  // the title of the window already open.
  for (const Language& l : languages) {
    EXPECT_EQ(viewer.QvRVSetLanguage(l.code), l.result) << l.code;
    EXPECT_EQ(viewer.viewer()->windowTitle(), l.title) << l.code;
  }

  EXPECT_EQ(viewer.QvRptWndMaximize(), 1);
  EXPECT_TRUE(viewer.viewer()->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(viewer.QvRptWndNormal(), 1);
  EXPECT_FALSE(viewer.viewer()->windowState() & Qt::WindowMaximized);
  EXPECT_EQ(viewer.QvRptWndOnTop(), 1);
  EXPECT_TRUE(viewer.viewer()->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(viewer.QvRptMng(), 1);

  // Closing the window ends the document as well: its handle, alive a moment ago, is now dead, and
  // the window operations answer 0 again as they did before anything was shown.
  viewer.viewer()->close();
  QApplication::processEvents();
  EXPECT_EQ(viewer.QvIsAlive(), 0);
  EXPECT_EQ(viewer.QvIsAliveDoc(hdc), 0);
  EXPECT_EQ(viewer.QvRptMng(), 0);
  EXPECT_EQ(viewer.QvRptWndMaximize(), 0);
}

TEST(ReportOutputs, ConfigurationFormatsAndRawCharacters) {
  QVRptDLL out;
  long hdc = 0, x = 1440, y = 1440;
  ASSERT_EQ(out.QvPrInit(hdc, QVRptDLL::Printer, x, y, "", "", "", "", 0, 1, 9, 0, 0, 100, 3, 0, 0, 2, 2), 1);
  EXPECT_EQ(out.settings().copies, 3);
  EXPECT_EQ(out.settings().duplex, 2);
  EXPECT_EQ(out.settings().colour, 2);

  // Each row starts from the settings the rows before it left, beginning with 3, 2, 2. The first
  // three change them to 4, 3, 1; the others are refused and must leave that untouched. In
  // "copies=2;tray=1" the first entry is valid, yet copies stays 4: a text is applied whole or not
  // at all.
  struct Config {
    const char* text;
    int result, copies, duplex, colour;
  } configs[] = {
      {"copies=2", 1, 2, 2, 2},        {"duplex=3; colour=1", 1, 2, 3, 1}, {"COPIES=4;", 1, 4, 3, 1},
      {"copies=0", 0, 4, 3, 1},        {"copies=2;tray=1", 0, 4, 3, 1},    {"copies", 0, 4, 3, 1},
      {"duplex=4", 0, 4, 3, 1},        {"file=", 0, 4, 3, 1},              {"colour=x", 0, 4, 3, 1},
  };
  for (const Config& c : configs) {
    EXPECT_EQ(out.QvPrnCfg(c.text), c.result) << c.text;
    EXPECT_EQ(out.settings().copies, c.copies) << c.text;
    EXPECT_EQ(out.settings().duplex, c.duplex) << c.text;
    EXPECT_EQ(out.settings().colour, c.colour) << c.text;
  }

  struct Format {
    int format, result;
  } formats[] = {{0, 1}, {1, 1}, {2, 0}, {-1, 0}};
  for (const Format& f : formats) EXPECT_EQ(out.QvSetDocFormat(hdc, f.format), f.result) << f.format;

  // Raw characters go to the printer the configuration names.
  std::vector<std::pair<std::string, std::string>> spooled;
  bool accept = true;
  // set_raw_spooler returns the spooler it replaces. The lambda refers to `spooled` and `accept`
  // on this stack, so the old one is put back as soon as the commands are sent. `accept` is read
  // at each call, which lets the second command be refused by the same lambda.
  auto old = QVRptDLL::set_raw_spooler([&](const std::string& printer, const std::string& characters) {
    spooled.emplace_back(printer, characters);
    return accept;
  });
  ASSERT_EQ(out.QvPrnCfg("printer=Caja"), 1);
  EXPECT_EQ(out.QvPrnCmd(hdc, "\x1b@\x1bp"), 1);
  accept = false;
  // A refusal by the spooler comes back as 0, but the characters did reach it: both commands are
  // found in the list, each with the configured printer.
  EXPECT_EQ(out.QvPrnCmd(hdc, "\x1b@"), 0);
  QVRptDLL::set_raw_spooler(old);
  EXPECT_EQ(spooled, (std::vector<std::pair<std::string, std::string>>{{"Caja", "\x1b@\x1bp"}, {"Caja", "\x1b@"}}));

  // Format 1 writes the texts into a Rich Text file of the document's name,
  // each page's from the top down.
  TempFile rtf("report.rtf");
  ASSERT_EQ(out.QvPrInit(hdc, QVRptDLL::Printer, x, y, "", "", "", "", 0, 1, 9, 0, 0, 100, 1, 0, 0, 0, 0), 1);
  EXPECT_EQ(hdc, 2);
  // The configuration holds for the documents that follow.
  EXPECT_EQ(out.settings().printer, "Caja");
  // The configured 4 copies win over the 1 passed to QvPrInit just above. The first document took
  // its 3 copies from that same argument because nothing had been configured yet.
  EXPECT_EQ(out.settings().copies, 4);
  ASSERT_EQ(out.QvSetDocName(hdc, rtf.path.toStdString()), 1);
  ASSERT_EQ(out.QvSetDocFormat(hdc, 1), 1);
  ASSERT_EQ(out.QvStartPg(hdc), 1);
  std::string font = dejavu();
  // The lower text is drawn first on purpose of the check: at 5000 it must come after the one at
  // 720 in the file. Its braces are control characters in Rich Text and must be written escaped.
  out.QvDwText(hdc, "abajo {b}", 720, 5000, 9000, 5400, font, 10, 0, false, false, false, false, 1, 0, 0, 0);
  out.QvDwText(hdc, "Página 1", 720, 720, 9000, 1000, font, 10, 0, false, false, false, false, 1, 0, 0, 0);
  out.QvEndPg(hdc);
  ASSERT_EQ(out.QvStartPg(hdc), 1);
  out.QvDwTextNB(hdc, "segunda", 720, 720, 9000, 1000, font, 10, 0, false, false, false, false, 1, 0, 0, 0);
  out.QvEndPg(hdc);
  ASSERT_EQ(out.QvEndDoc(hdc), 1);
  QFile f(rtf.path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QString text = QString::fromLatin1(f.readAll());
  EXPECT_TRUE(text.startsWith("{\\rtf1"));
  EXPECT_TRUE(text.contains("P\\u225?gina 1\\par\nabajo \\{b\\}\\par\n\\page\nsegunda\\par\n")) << text.toStdString();
  EXPECT_EQ(out.QvEndDoc(hdc), 0);  // ended once

  // Drawing outside a page draws nothing.
  EXPECT_EQ(out.QvDwLine(hdc, 0, 0, 10, 10, 1, 0, 0, 0), 0);
}

// Every report file (the PDF output's, the printer's into a file, the Rich
// Text one) takes its name only once it is whole: a report abandoned before
// its end, or one whose file cannot be written, leaves the old file as it
// was, and a link planted at the name is replaced, never written through.
TEST(ReportFiles, AreReplacedWholeAndNeverWrittenThroughALink) {
  const std::string font = dejavu();
  // Starts a one-page report on the file; ends it when asked. The result of
  // the end (1 when not ended), or -1 when the output refused the name; the
  // output's reason for refusing its file in `why`.
  struct Output {
    const char* name;
    const char* header;
    std::function<int(const std::string& file, bool end, std::string& why)> run;
  };
  // Works on the common base class, so the same page is drawn through both output classes. The
  // page must be closed before the document ends or is abandoned.
  auto draw = [&](QVRptOutput& out, long hdc) {
    out.QvStartPg(hdc);
    out.QvDwText(hdc, "Ventas", 720, 720, 9000, 1000, font, 10, 0, false, false, false, false, 1, 0, 0, 0);
    out.QvEndPg(hdc);
  };
  const Output outputs[] = {
      {"the PDF output", "%PDF",
       [&](const std::string& file, bool end, std::string& why) {
         QVRptPDF pdf;
         long hdc = 0, x = 1440, y = 1440;
         pdf.QvPrInit(hdc, x, y, 9, 0, 0);
         // The outcome is carried in one variable: -1 when the name is refused, 1 when drawing may
         // go on, and the answer of QvEndDoc when the report is ended. The output is local to the
         // lambda, so its reason is copied out before it is destroyed; without an end, that
         // destruction is what abandons the report.
         int r = pdf.QvSetDocName(hdc, file) != 1 ? -1 : 1;
         if (r == 1) draw(pdf, hdc);
         if (r == 1 && end) r = pdf.QvEndDoc(hdc);
         why = pdf.file_error();
         return r;
       }},
      {"the printer into a file", "%PDF",
       [&](const std::string& file, bool end, std::string& why) {
         QVRptDLL out;
         long hdc = 0, x = 1440, y = 1440;
         // This output learns its file from the configuration instead of QvSetDocName, so the file
         // has to be given before the document is begun.
         if (out.QvPrnCfg("file=" + file) != 1) return -1;
         out.QvPrInit(hdc, QVRptDLL::Printer, x, y, "", "", "", "", 0, 1, 9, 0, 0, 100, 1, 0, 0, 0, 0);
         draw(out, hdc);
         int r = end ? out.QvEndDoc(hdc) : 1;
         why = out.file_error();
         return r;
       }},
      {"the Rich Text file", "{\\rtf1",
       [&](const std::string& file, bool end, std::string& why) {
         QVRptDLL out;
         long hdc = 0, x = 1440, y = 1440;
         out.QvPrInit(hdc, QVRptDLL::Printer, x, y, "", "", "", "", 0, 1, 9, 0, 0, 100, 1, 0, 0, 0, 0);
         // The Rich Text file needs the name of the document as its path and format 1, both set
         // before the first page is started.
         if (out.QvSetDocName(hdc, file) != 1 || out.QvSetDocFormat(hdc, 1) != 1) return -1;
         draw(out, hdc);
         int r = end ? out.QvEndDoc(hdc) : 1;
         why = out.file_error();
         return r;
       }},
  };
  auto read = [](const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<none>");
  };
  auto write = [](const QString& path, const char* text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  };
  // The reports get a folder of their own, so that any temporary file left beside them shows up
  // when the folder is listed.
  QDir dir(QDir::temp().filePath(QString("brevant-reportfiles-%1").arg(QString::fromStdString(brevant::testing::unique_suffix()))));
  ASSERT_TRUE(dir.mkpath("."));
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.name);
    std::string why;
    const QString report = dir.filePath("report"), victim = dir.filePath("victim.txt");
    // Abandoned before its end: the old report stays whole.
    write(report, "OLD REPORT");
    ASSERT_EQ(o.run(report.toStdString(), false, why), 1);
    EXPECT_EQ(read(report), "OLD REPORT");
    // Ended: the new report replaces it, keeping the old file's mode.
    QFile::setPermissions(report, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_EQ(o.run(report.toStdString(), true, why), 1);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // file begins with the header of its format. The mode below must be the 0600 given to the old
    // file, not one derived from the umask.
    EXPECT_EQ(read(report).rfind(o.header, 0), 0u);
    struct stat st {};
    ASSERT_EQ(::stat(report.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A link at the name is replaced by the report; its target is untouched.
    QFile::remove(report);
    write(victim, "victim");
    ASSERT_TRUE(QFile::link(victim, report));
    // Reading the report follows a link, so its content alone would not show what happened. Three
    // checks together do: the target keeps its text, the name is no longer a link, and the new
    // file starts with the header.
    ASSERT_EQ(o.run(report.toStdString(), true, why), 1);
    EXPECT_TRUE(read(victim) == "victim") << "the link was written through";
    EXPECT_FALSE(QFileInfo(report).isSymLink());
    EXPECT_EQ(read(report).rfind(o.header, 0), 0u);
    // A folder at the name can't be replaced: refused, nothing left beside it.
    QFile::remove(report);
    ASSERT_TRUE(dir.mkdir("report"));
    EXPECT_NE(o.run(report.toStdString(), true, why), 1);
    EXPECT_EQ(why, "a folder stands at its name");
    ASSERT_TRUE(dir.rmdir("report"));
    QFile::remove(victim);
    // By now the folder and the target are gone, so the listing must be empty. Hidden entries are
    // included because a temporary file could carry a dot name.
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList()) << o.name;
    // A report the user may not write (his own, mode 0444, which the shell's
    // `>` refuses; as another user, root writing any file) is refused with
    // the reason and kept.
    if (!brevant::testing::may_switch_users()) {
      // On a developer's machine without root the rest of this round is skipped, but in CI the
      // same lack is a failure, so the check cannot drop out unnoticed.
      if (brevant::testing::in_ci()) ADD_FAILURE() << "another user for the test (CI runs the tests as root)";
      continue;
    }
    brevant::testing::ReachableFolder top;
    // The folder belongs to the other user and he may write in it, so renaming a new file over the
    // old one would succeed as far as the system is concerned. Only the 0444 mode of the report
    // itself says it must stay, and the output has to look at it.
    const std::filesystem::path own = top.folder("own", 65534, 65534, 0755), kept = own / "report.pdf";
    brevant::testing::ReachableFolder::file(kept, 65534, 65534, 0444, "OLD REPORT");
    // The report runs as the unprivileged user, since root is not stopped by file modes. Result
    // and reason come back joined in one text, for example "0 " followed by the reason; the checks
    // below split it by the leading "1 " and by the space before the reason.
    brevant::testing::ChildEnd end = brevant::testing::in_child(brevant::testing::ChildUser{65534, 65534, {}}, [&] {
      std::string reason;
      int r = o.run(kept.string(), true, reason);
      return std::to_string(r) + " " + reason;
    });
    EXPECT_TRUE(end.ran()) << end.status;
    EXPECT_NE(end.text.rfind("1 ", 0), 0u) << end.text;
    EXPECT_NE(end.text.find(" the file is read-only to this user"), std::string::npos) << end.text;
    EXPECT_TRUE(read(QString::fromStdString(kept.string())) == "OLD REPORT") << "the read-only report was replaced";
    // Exactly one entry may remain, the old report: a refused output must not leave its temporary
    // file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(own), std::filesystem::directory_iterator()), 1);
  }
  if (!brevant::testing::may_switch_users()) std::fprintf(stderr, "skipped: a read-only report as another user needs root\n");
  dir.removeRecursively();
}

TEST(PdfOutput, OperationsWithoutAViewerOrPrinter) {
  QVRptPDF pdf;
  // QvPrTextInit leaves the handle at 5, where QvPrInit would set it to 0. Of the two sizes
  // passed, the first goes to y and the second to x: 15840 and 12240 come back as y = 15840 and x
  // = 12240.
  long hdc = 5, x = 1440, y = 1440;
  ASSERT_EQ(pdf.QvPrTextInit(hdc, x, y, 15840, 12240), 1);
  EXPECT_EQ(hdc, 5);
  EXPECT_EQ(x, 12240);
  EXPECT_EQ(y, 15840);
  EXPECT_EQ(pdf.QvEndDoc(hdc), 0);  // no file named
  // The operations run while the array is being filled, in the order written, and the loop only
  // compares. The window operations answer 1 here although there is no window, unlike QVRptDLL,
  // which gives 0 without one; the questions whether something is alive give 0.
  struct Case {
    const char* op;
    int result, expected;
  } cases[] = {{"QvPrnCfg", pdf.QvPrnCfg("copies=2"), 0},   {"QvRptMng", pdf.QvRptMng(), 1},
               {"QvRptWndMaximize", pdf.QvRptWndMaximize(), 1}, {"QvRptWndNormal", pdf.QvRptWndNormal(), 1},
               {"QvRptWndOnTop", pdf.QvRptWndOnTop(), 1},   {"QvIsAlive", pdf.QvIsAlive(), 0},
               {"QvIsAliveDoc", pdf.QvIsAliveDoc(hdc), 0},  {"QvPrnCmd", pdf.QvPrnCmd(hdc, "\x1b@"), 1},
               {"QvSetDocFormat", pdf.QvSetDocFormat(hdc, 1), 1}, {"QvRVSetLanguage", pdf.QvRVSetLanguage("EN"), 1}};
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.op;
}

class AskingReport : public CQVReport {
 public:
  int bodies = 0;
  // These starting values are what a cancelled dialog must leave in place. "N" is neither of the
  // two values the list offers, so a stored choice cannot be mistaken for it.
  std::string desde = "A", salida = "N";
  void Ask() override {
    AddAsk("Desde código", desde, "@! XXXX");
    // The list text alternates caption and value: two entries, "Pantalla" storing "P" and
    // "Impresora" storing "I". The questions are numbered from 1 in the order they are added,
    // which is how the tests reach their inputs.
    AddAskCombo("Salida", salida, "Pantalla;P;Impresora;I");
    EndAsk();
  }
  void Layout() override { ++bodies; }
};

TEST(ReportDialogWindow, OkStoresTheAnswersAndRunsTheBody) {
  struct Case { bool ok; int bodies; const char* desde; const char* salida; };
  for (const Case& c : {Case{true, 1, "B12", "I"}, Case{false, 0, "A", "N"}}) {
    AskingReport r;
    // Activate has to come first: it runs Ask, and the dialog is then built from the questions
    // gathered there.
    r.Activate();
    ASSERT_TRUE(r.shown);
    QtReportDialog dialog(r);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* edit = qobject_cast<QLineEdit*>(dialog.input(1));
    auto* combo = qobject_cast<QComboBox*>(dialog.input(2));
    ASSERT_TRUE(edit && combo);
    EXPECT_EQ(combo->count(), 2);
    // The box starts with the stored "A", so it is emptied before typing. Both rows of the table
    // make the same edits; only OK stores them and runs the body, and after Cancel the members
    // still hold "A" and "N".
    edit->clear();
    QTest::keyClicks(edit, "b12");
    EXPECT_EQ(edit->text(), "B12");  // the format @! upper-cases
    combo->setCurrentIndex(1);
    if (c.ok) save_screenshot(dialog, "report-dialog.png");
    QTest::mouseClick(c.ok ? dialog.ok() : dialog.cancel(), Qt::LeftButton);
    EXPECT_EQ(r.bodies, c.bodies);
    EXPECT_EQ(r.desde, c.desde);
    EXPECT_EQ(r.salida, c.salida);
    EXPECT_EQ(r.usercancel, !c.ok);
  }
}

// Esc and the window's close box cancel the report as its Cancel button
// does: no body, and the run's usercancel set for the caller that reads it.
TEST(ReportDialogWindow, EscAndTheCloseBoxAreCancel) {
  struct Case {
    const char* how;
    std::function<void(QtReportDialog&)> act;
  } cases[] = {
      {"Cancel", [](QtReportDialog& d) { QTest::mouseClick(d.cancel(), Qt::LeftButton); }},
      {"Esc on the text box", [](QtReportDialog& d) { QTest::keyClick(d.input(1), Qt::Key_Escape); }},
      {"Esc on the list", [](QtReportDialog& d) { QTest::keyClick(d.input(2), Qt::Key_Escape); }},
      {"close box", [](QtReportDialog& d) { d.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    AskingReport r;
    r.Activate();
    QtReportDialog dialog(r);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The focus is placed on the text box before each way of leaving, so all four start from the
    // same state.
    dialog.input(1)->setFocus();
    c.act(dialog);
    QApplication::processEvents();
    EXPECT_TRUE(r.released);
    EXPECT_FALSE(r.qvtoprint);
    EXPECT_TRUE(r.usercancel);
    EXPECT_EQ(r.bodies, 0);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
}

class PictureReport : public CQVReport {
 public:
  // The two pictures store differently. "@R 99-999" shows 12345 as "12-345" but keeps the dash out
  // of the value, while the slashes of "99/99/9999" become part of the stored date text.
  std::string fecha, codigo = "12345", nota;
  void Ask() override {
    AddAsk("Fecha", fecha, "99/99/9999");
    AddAsk("Código", codigo, "@R 99-999");
    AddAsk("Nota", nota, "@!");
    EndAsk();
  }
};

// Typed keys go through the picture: refused characters never show,
// literals come by themselves, and without confirmation of field exits a
// full box hands the focus to the next.
TEST(ReportDialogWindow, TheTextBoxesKeepToTheirPicturesAndMoveOnWhenFull) {
  // The flag goes to Init: with false a full box keeps the focus, with true it passes to the next
  // one. The lambdas capture nothing, so they convert to plain function pointers.
  struct Case {
    bool conf_mode;
    QWidget* (*focus_after)(QtReportDialog&);
  } cases[] = {{false, [](QtReportDialog& d) { return d.input(1); }},
               {true, [](QtReportDialog& d) { return d.input(2); }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.conf_mode);
    PictureReport r;
    r.Init(c.conf_mode);
    r.Activate();
    QtReportDialog dialog(r);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* fecha = qobject_cast<QLineEdit*>(dialog.input(1));
    auto* codigo = qobject_cast<QLineEdit*>(dialog.input(2));
    auto* nota = qobject_cast<QLineEdit*>(dialog.input(3));
    ASSERT_TRUE(fecha && codigo && nota);
    EXPECT_EQ(codigo->text(), "12-345");  // the value shown with the picture's literals
    fecha->setFocus();
    ASSERT_TRUE(fecha->hasFocus());
    // Ten keys are sent, but "a" and "x" are no digits and are dropped. The remaining eight fill
    // the picture, with the slashes put in by themselves, and the last one decides where the focus
    // goes.
    QTest::keyClicks(fecha, "01a02x2024");
    EXPECT_EQ(fecha->text(), "01/02/2024");
    EXPECT_EQ(QApplication::focusWidget(), c.focus_after(dialog));
    codigo->setFocus();
    codigo->selectAll();
    // Selecting all makes the first key replace the old value. Four digits of five leave the box
    // short of full, giving "98-76" on screen and "9876" in the member.
    QTest::keyClicks(codigo, "9876");
    EXPECT_EQ(codigo->text(), "98-76");
    nota->setFocus();
    // "@!" sets no length, so this box never becomes full and keeps the focus in both modes.
    QTest::keyClicks(nota, "sin limite de largo");
    EXPECT_EQ(nota->text(), "SIN LIMITE DE LARGO");
    EXPECT_EQ(QApplication::focusWidget(), nota);
    QTest::mouseClick(dialog.ok(), Qt::LeftButton);
    EXPECT_EQ(r.fecha, "01/02/2024");
    EXPECT_EQ(r.codigo, "9876");
    EXPECT_EQ(r.nota, "SIN LIMITE DE LARGO");
  }
}

TEST(FormToolbarWindow, ButtonsRunTheHandlerAndFollowTheMouse) {
  QMainWindow window;
  window.resize(300, 200);
  QVFrmToolBar model;
  std::vector<std::string> ran;
  qv_register_toolbar_handler("tproduc_tb", [&](const std::string& a) { ran.push_back(a); });
  model.Init("tproduc_tb", "tproduc");
  // The bar is created on a model that has no buttons yet and picks up those added afterwards. It
  // is declared after the window, so it is destroyed first; the other way round the window would
  // try to delete a child that lives on the stack.
  QtFrmToolBar bar(model, &window);
  model.AddStart("tproduc");
  model.Add("nuevo", "", "Nuevo", true, "NEW");
  model.AddSeparator("s1");
  model.Add("borrar", "", "Borrar", true, "DEL");
  model.AddEnd();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_NE(bar.button("borrar"), nullptr);
  QTest::mouseClick(bar.button("borrar"), Qt::LeftButton);
  // The handler receives the action text given last to Add, "DEL", not the name "borrar" under
  // which the button is looked up.
  EXPECT_EQ(ran, std::vector<std::string>{"DEL"});
  QEvent enter(QEvent::Enter);
  // Entering a button raises it, and entering another flattens the one before, so at most one of
  // the two stands out. The events are sent directly, without moving the pointer.
  QApplication::sendEvent(bar.button("nuevo"), &enter);
  EXPECT_EQ(model.member("nuevo")->SpecialEffect, qvtoolbutton::raised);
  QApplication::sendEvent(bar.button("borrar"), &enter);
  EXPECT_EQ(model.member("nuevo")->SpecialEffect, qvtoolbutton::flat);
  // The pointer moves off the buttons: the watch flattens the second at its next tick.
  QCursor::setPos(window.mapToGlobal(QPoint(250, 150)));
  // The wait must be longer than the interval at which the bar looks at the pointer. The chosen
  // point lies inside the window but away from the buttons.
  QTest::qWait(50);
  EXPECT_EQ(model.member("borrar")->SpecialEffect, qvtoolbutton::flat);
  model.Disable();
  EXPECT_FALSE(bar.isVisible());
}

// Works the next modal dialog once it is up.
template <class D>
void answer_next(std::function<void(D&)> work) {
  // Must be called before the call that opens the dialog, because that call blocks: the timer
  // ticks inside the dialog's own event loop. Until a modal window of type D is up it keeps
  // polling every 5 ms.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, work] {
    // dynamic_cast: the system's own dialogs carry no Q_OBJECT.
    if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget())) {
      // The timer is stopped before the work runs, since the work may process events and would
      // otherwise be started a second time. deleteLater is used because the timer is still inside
      // its own signal.
      timer->stop();
      timer->deleteLater();
      work(*d);
    }
  });
  timer->start();
}

TEST(CommonDialogs, AnswersAndCancels) {
  int status = -1;
  long colour = 0;
  answer_next<QColorDialog>([](QColorDialog& d) {
    d.setCurrentColor(QColor(10, 20, 30));
    d.accept();
  });
  EXPECT_EQ(QVSELCOLOR(colour, 0, status), 1);
  // Red is in the lowest byte, then green, then blue: 10 + 5120 + 1966080 = 1971210. A cancelled
  // choice does not keep the earlier colour but sets it to -1.
  EXPECT_EQ(colour, 10 + 256 * 20 + 65536 * 30);
  answer_next<QColorDialog>([](QColorDialog& d) { d.reject(); });
  EXPECT_EQ(QVSELCOL(colour, -5, status), 0);
  EXPECT_EQ(colour, -1);

  QString dir = QDir::temp().filePath(QString("brevant-dlg-%1").arg(QString::fromStdString(brevant::testing::unique_suffix())));
  QDir().mkpath(dir);
  QFile f(dir + "/lista precios.csv");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  std::string file;
  QString shown_in;
  answer_next<QFileDialog>([&](QFileDialog& d) {
    shown_in = d.directory().absolutePath();
    d.selectFile(dir + "/lista precios.csv");
    // accept is protected in QFileDialog but public in QDialog, so the call goes through the base
    // class; being virtual, it still runs the file dialog's own version.
    static_cast<QDialog&>(d).accept();
  });
  EXPECT_EQ(QVSELFILE(file, dir.toStdString(), "*.csv", "Elegir", "", 0, status), 1);
  EXPECT_EQ(file, (dir + "/lista precios.csv").toStdString());
  EXPECT_EQ(shown_in, QDir(dir).absolutePath());
  // A folder that does not exist: the dialog opens in the current folder.
  answer_next<QFileDialog>([&](QFileDialog& d) {
    shown_in = d.directory().absolutePath();
    d.reject();
  });
  EXPECT_EQ(QVNEWFILE(file, "/no/such/folder", "x", "", "", status), 0);
  // The variable still held the path chosen before; cancelling empties it.
  EXPECT_EQ(file, "");
  EXPECT_EQ(shown_in, QDir::current().absolutePath());

  std::string folder;
  answer_next<QFileDialog>([&](QFileDialog& d) {
    d.selectFile(dir);
    static_cast<QDialog&>(d).accept();
  });
  EXPECT_EQ(QVSELDIR(folder, dir.toStdString(), "Carpeta", status), 1);
  // Both sides are normalised, so a trailing slash in the answer makes no difference.
  EXPECT_EQ(QDir(QString::fromStdString(folder)).absolutePath(), QDir(dir).absolutePath());
  QDir(dir).removeRecursively();

  // The three strings start with a filler, so both the accepted values and the emptying after a
  // cancel are seen to be written.
  std::string name = "x", size = "x", style = "x";
  QString family;
  for (const QString& f : QFontDatabase::families())
    if (QFontDatabase::styles(f).contains("Bold")) {
      family = f;
      break;
    }
  if (family.isEmpty()) BREVANT_NEEDS("no font with a bold style (fonts-dejavu-core has one)");
  answer_next<QFontDialog>([family](QFontDialog& d) {
    QFont font(family);
    font.setPointSize(14);
    font.setBold(true);
    d.setCurrentFont(font);
    d.accept();
  });
  EXPECT_EQ(QVSELFONT(name, size, style, status), 1);
  EXPECT_EQ(name, family.toStdString());
  EXPECT_EQ(size, "14");
  EXPECT_EQ(style, "B");
  answer_next<QFontDialog>([](QFontDialog& d) { d.reject(); });
  EXPECT_EQ(QVSELFON(name, size, style, status), 0);
  EXPECT_TRUE(name.empty() && size.empty() && style.empty());
}

// The Open With dialog: a program clicked or a command typed is the answer,
// "Abrir" only with one of them, Cancelar and Esc answer nothing; the
// popups' installation makes ShellDoc use it.
TEST(OpenWithWindow, AProgramOrACommandOrNothing) {
  const std::vector<DesktopProgram> programs = {{"a.desktop", "Anotador", "anotar %U"},
                                                {"v.desktop", "Visor", "visor --ver %f"}};
  struct Case {
    const char* what;
    std::function<void(QtOpenWithDialog&)> work;
    std::optional<std::string> answer;
  };
  const Case cases[] = {
      {"a program clicked and Abrir",
       [&](QtOpenWithDialog& d) {
         save_screenshot(d, "open-with.png");
         QListWidgetItem* item = d.programs->item(1);
         // The rows are painted on the viewport of the list and visualItemRect gives viewport
         // coordinates, so the click is sent there and not to the list itself. The answer is the
         // program's command as it stands, with its % placeholders unexpanded.
         QTest::mouseClick(d.programs->viewport(), Qt::LeftButton, {}, d.programs->visualItemRect(item).center());
         QTest::mouseClick(d.open_button, Qt::LeftButton);
       },
       "visor --ver %f"},
      {"a double click",
       [](QtOpenWithDialog& d) {
         QListWidgetItem* item = d.programs->item(0);
         const QPoint at = d.programs->visualItemRect(item).center();
         // A real double click begins with a single one, so both are sent. No press of "Abrir"
         // follows: the double click alone ends the dialog.
         QTest::mouseClick(d.programs->viewport(), Qt::LeftButton, {}, at);
         QTest::mouseDClick(d.programs->viewport(), Qt::LeftButton, {}, at);
       },
       "anotar %U"},
      {"a command typed over a program",
       [](QtOpenWithDialog& d) {
         d.programs->setCurrentRow(0);
         // The row selected first would answer "anotar %U"; the typed command takes precedence and
         // loses its outer blanks.
         QTest::keyClicks(d.command, "  mi-visor --grande ");
         QTest::mouseClick(d.open_button, Qt::LeftButton);
       },
       "mi-visor --grande"},
      {"Esc", [](QtOpenWithDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, std::nullopt},
      {"Cancelar after a choice",
       [](QtOpenWithDialog& d) {
         d.programs->setCurrentRow(1);
         for (QPushButton* b : d.findChildren<QPushButton*>())
           if (b->text() == "Cancelar") QTest::mouseClick(b, Qt::LeftButton);
       },
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer is armed first, because run_qt_open_with returns only after the dialog has
    // closed.
    answer_next<QtOpenWithDialog>(c.work);
    EXPECT_EQ(run_qt_open_with("/tmp/nota.zzq", programs), c.answer);
  }
  // With no program to choose, "Abrir" waits for a command.
  QtOpenWithDialog empty("/tmp/nota.zzq", {});
  EXPECT_FALSE(empty.open_button->isEnabled());
  // A blank alone does not count as a command. The next keys are added after it, so the field
  // holds " visor" and the choice comes out trimmed.
  QTest::keyClicks(empty.command, " ");
  EXPECT_FALSE(empty.open_button->isEnabled());
  QTest::keyClicks(empty.command, "visor");
  EXPECT_TRUE(empty.open_button->isEnabled());
  EXPECT_EQ(empty.choice(), "visor");

  // Clearing the hook first makes sure that what is read back after install_qt_popups was put
  // there by it. Setting it to null again returns the installed function and removes it in one
  // step, and the other two runners are cleared before the ASSERT can leave the test.
  set_open_with_dialog(nullptr);
  install_qt_popups();
  const OpenWithDialog installed = set_open_with_dialog(nullptr);
  set_calendar_runner(nullptr);
  set_calculator_runner(nullptr);
  ASSERT_TRUE(installed);
  answer_next<QtOpenWithDialog>([](QtOpenWithDialog& d) {
    EXPECT_EQ(d.windowTitle(), "Abrir con");
    EXPECT_EQ(d.programs->count(), 2);
    d.reject();
  });
  EXPECT_EQ(installed("/tmp/nota.zzq", programs), std::nullopt);
}

}  // namespace
}  // namespace brevant
