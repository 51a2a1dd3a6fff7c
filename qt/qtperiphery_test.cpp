// The calendar, calculator and main-menu windows driven by real clicks and
// keys under the offscreen platform (their screenshots go under the build folder),
// the right click of a date field in a form view, and the PDF output.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QTimer>
#include <QFontDatabase>
#include <QMainWindow>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "qt/qt_test_environment.h"
#include <unistd.h>

#include "qt/qtcalendar.h"
#include "qt/qtdialogs.h"
#include "qt/qtfrmtoolbar.h"
#include "qt/qtform.h"
#include "qt/qtmainmenu.h"
#include "qt/qtreport.h"
#include "runtime/forms/qvapp.h"
#include "runtime/forms/qvfields.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "testing/unique_name.h"

namespace brevant {
namespace {

// Sends synthetic clicks, keys and context-menu events to the Qt windows and checks the result on
// the runtime objects behind them, such as qvCalendar, QVCalculator and QVMainForm. The tests
// share process-wide state: the message language, the calendar and calculator runners,
// QVApplication and the registered handlers. This fixture sets the language the expected month
// names rely on, and its destructor removes the runners and the language again. Modal dialogs
// block their caller, so answer_next has to be armed before the call that opens one.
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
  // The grid starts on the Sunday before the month: 1 March 2024 is a Friday, so buttons 1 to 5
  // hold 25 to 29 February, button 6 holds day 1 and button 20 holds the 15th, which has the
  // focus.
  EXPECT_EQ(dialog.day_button(1)->text(), "25");
  EXPECT_EQ(dialog.month_text()->text(), "Marzo");
  EXPECT_EQ(dialog.year_text()->text(), "2024");
  EXPECT_EQ(dialog.focusWidget(), dialog.day_button(20));
  save_screenshot(dialog, "calendar.png");

  QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(20, 10));   // month forward
  EXPECT_EQ(dialog.month_text()->text(), "Abril");
  QTest::mouseClick(&dialog, Qt::RightButton, {}, QPoint(170, 10));  // year forward
  EXPECT_EQ(dialog.year_text()->text(), "2025");
  QTest::mouseClick(dialog.button("qvdyeardn"), Qt::LeftButton);
  QTest::mouseClick(dialog.button("qvdmonthdn"), Qt::LeftButton);
  EXPECT_EQ(dialog.month_text()->text(), "Marzo");
  EXPECT_EQ(error, 1);
  dialog.button("qvdmonthup")->setFocus();
  QTest::keyClick(&dialog, Qt::Key_Escape);  // on a step button: stays open, status 0
  EXPECT_FALSE(cal.closed);
  EXPECT_EQ(error, 0);
  // Button 9 is three after button 6, the first of March, hence 4 March. The choice arrives
  // through the qvselecteddate pointer, so selected has to outlive the calendar's use.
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
  // After these keys the display holds the last operand, 4; Return then completes 12.5 * 4 and
  // leaves 50 in calc.result. The screenshot comes before Return because that key hides the
  // window.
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
  // The runner stands in for the calendar window, so the test has no dialog to answer. It picks
  // cell 1, which for 15 March 2024 is 25 February. It refers to a local of this test; the
  // fixture's destructor removes it.
  set_calendar_runner([&](qvCalendar& cal) {
    ++opened;
    cal.ClickDay(1);
  });
  QWidget* w = view.widget(date);
  ASSERT_NE(w, nullptr);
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
  qv_register_screen("TMONEDA", [&](const QVValue&) { ++runs; });
  QVMainForm menu;
  menu.Caption = "Brevant";
  // Each row gives parent, type, name and title. _MAIN leads to PRINCIPAL, whose three rows become
  // the top-level nodes, and the nested MLISTAS menu counts as the third child of MMAESTROS.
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
  EXPECT_EQ(tree->topLevelItem(2)->text(0), "Menu Principal");
  QTreeWidgetItem* masters = tree->topLevelItem(0);
  ASSERT_EQ(masters->childCount(), 3);
  tree->expandAll();
  save_screenshot(window, "main-menu.png");
  tree->setCurrentItem(masters->child(0));
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(runs, 1);
  // Installed before Escape, because closing the menu is expected to end the event loop as well as
  // release the menu.
  qv_install_shutdown();
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(menu.released);
  EXPECT_TRUE(QVApplication::get().event_loop_ended);
  QVApplication::get().reset();
  set_qv_msgl("");
}

// Counts the page objects in the raw bytes of the file, or gives -1 when it cannot be opened.
// Latin-1 maps each byte to one character, so binary streams do not upset the search. The
// lookahead leaves out the /Pages tree node: three /Page objects plus one /Pages give 3.
int pdf_pages(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return -1;
  QByteArray data = f.readAll();
  return static_cast<int>(QString::fromLatin1(data).count(QRegularExpression("/Type\\s*/Page(?!s)")));
}

TEST(PdfOutput, PagesAreWrittenAndCounted) {
  QString file = QDir::temp().filePath(QString("brevant-report-%1.pdf").arg(QString::fromStdString(brevant::testing::unique_suffix())));
  QVRptPDF pdf;
  long hdc = -1, x = 1440, y = 1440;
  ASSERT_EQ(pdf.QvPrInit(hdc, x, y, 9, 0, 0), 1);
  EXPECT_EQ(hdc, 0);
  EXPECT_EQ(pdf.QvGetPageSizeX(hdc), 11900);
  ASSERT_EQ(pdf.QvSetDocName(hdc, file.toStdString()), 1);
  QString family = QFontDatabase::families().value(0);
  for (int p = 1; p <= 3; ++p) {
    ASSERT_EQ(pdf.QvStartPg(hdc), 1);
    EXPECT_EQ(pdf.QvDwLine(hdc, 720, 720, 10000, 720, 1, 0, 0, 0), 1);
    EXPECT_EQ(pdf.QvDwRect(hdc, 720, 1000, 5000, 2000, 1, 0, 0, 0, 1, 200, 200, 200), 1);
    // Without an installed font there is no family to draw with, so only this text check is left
    // out.
    if (!family.isEmpty()) {
      EXPECT_EQ(pdf.QvDwText(hdc, "Página " + std::to_string(p), 720, 1440, 8000, 1800, family.toStdString(), 12,
                             0, true, false, false, false, 1, 0, 0, 0),
                1);
    }
    // An unknown family is refused with 0, while the missing image below still counts as done and
    // gives 1.
    EXPECT_EQ(pdf.QvDwText(hdc, "x", 0, 0, 100, 100, "No Such Font Brevant", 10, 0, false, false, false, false,
                           1, 0, 0, 0),
              0);
    EXPECT_EQ(pdf.QvDwBMap(hdc, "/no/such/image.png", 0, 0, 100, 100), 1);
    EXPECT_EQ(pdf.QvEndPg(hdc), 1);
  }
  // QvEndDoc has to come before the count, since it ends the painter and releases the writer that
  // completes the file.
  EXPECT_EQ(pdf.QvEndDoc(hdc), 1);
  EXPECT_EQ(pdf_pages(file), 3);
  QFile::remove(file);
  QVRptPDF bad;
  bad.QvPrInit(hdc, x, y, 1, 0, 0);
  EXPECT_EQ(bad.QvSetDocName(hdc, "/no/such/dir/report.pdf"), 0);
}

class AskingReport : public CQVReport {
 public:
  int bodies = 0;
  std::string desde = "A", salida = "N";
  // The order of the calls numbers the inputs: the text field is 1 and the combo 2. The combo's
  // list alternates shown text and stored value, so its second entry, Impresora, stores I.
  void Ask() override {
    AddAsk("Desde código", desde, "@! XXXX");
    AddAskCombo("Salida", salida, "Pantalla;P;Impresora;I");
    EndAsk();
  }
  void Layout() override { ++bodies; }
};

TEST(ReportDialogWindow, OkStoresTheAnswersAndRunsTheBody) {
  struct Case { bool ok; int bodies; const char* desde; const char* salida; };
  // Both rounds make the same edits and differ only in the button, so the Cancel round shows that
  // edits alone do not reach the report: salida stays N, a value that matches neither P nor I.
  for (const Case& c : {Case{true, 1, "B12", "I"}, Case{false, 0, "A", "N"}}) {
    AskingReport r;
    r.Activate();
    ASSERT_TRUE(r.shown);
    QtReportDialog dialog(r);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* edit = qobject_cast<QLineEdit*>(dialog.input(1));
    auto* combo = qobject_cast<QComboBox*>(dialog.input(2));
    ASSERT_TRUE(edit && combo);
    EXPECT_EQ(combo->count(), 2);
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

TEST(FormToolbarWindow, ButtonsRunTheHandlerAndFollowTheMouse) {
  QMainWindow window;
  window.resize(300, 200);
  QVFrmToolBar model;
  std::vector<std::string> ran;
  qv_register_toolbar_handler("tproduc_tb", [&](const std::string& a) { ran.push_back(a); });
  model.Init("tproduc_tb", "tproduc");
  // The bar is bound to the model while that is still empty, so the buttons added below also show
  // that it follows later changes.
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
  EXPECT_EQ(ran, std::vector<std::string>{"DEL"});
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(bar.button("nuevo"), &enter);
  EXPECT_EQ(model.member("nuevo")->SpecialEffect, qvtoolbutton::raised);
  QApplication::sendEvent(bar.button("borrar"), &enter);
  EXPECT_EQ(model.member("nuevo")->SpecialEffect, qvtoolbutton::flat);
  // The pointer moves off the buttons: the watch flattens the second at its next tick.
  QCursor::setPos(window.mapToGlobal(QPoint(250, 150)));
  // The wait lets the event loop run, without which the watch could not tick.
  QTest::qWait(50);
  EXPECT_EQ(model.member("borrar")->SpecialEffect, qvtoolbutton::flat);
  model.Disable();
  EXPECT_FALSE(bar.isVisible());
}

// Works the next modal dialog once it is up.
template <class D>
void answer_next(std::function<void(D&)> work) {
  // The timer is started before the dialog exists and fires inside the dialog's own event loop. It
  // has no parent, so it deletes itself once it has found a D; a modal widget of another type
  // leaves it polling.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, work] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      // Stopping first keeps a later tick from working the same dialog twice, should work run an
      // event loop. deleteLater is needed because this lambda, with its copy of work, belongs to
      // the timer's connection and is still running.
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
  // Red takes the lowest byte: 10 + 5120 + 1966080 = 1971210.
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
    // QFileDialog::accept is protected; through the QDialog reference the call compiles and, being
    // virtual, still runs the file dialog's version.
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
  // Cancelling also empties file, which still held the path chosen before.
  EXPECT_EQ(QVNEWFILE(file, "/no/such/folder", "x", "", "", status), 0);
  EXPECT_EQ(file, "");
  EXPECT_EQ(shown_in, QDir::current().absolutePath());

  std::string folder;
  answer_next<QFileDialog>([&](QFileDialog& d) {
    d.selectFile(dir);
    static_cast<QDialog&>(d).accept();
  });
  EXPECT_EQ(QVSELDIR(folder, dir.toStdString(), "Carpeta", status), 1);
  EXPECT_EQ(QDir(QString::fromStdString(folder)).absolutePath(), QDir(dir).absolutePath());
  // The folder is removed before the font part, because GTEST_SKIP below returns from the test.
  QDir(dir).removeRecursively();

  std::string name = "x", size = "x", style = "x";
  QString family;
  // Takes the first family with a style called Bold, so that the bold flag has a face to select
  // and can come back as B.
  for (const QString& f : QFontDatabase::families())
    if (QFontDatabase::styles(f).contains("Bold")) {
      family = f;
      break;
    }
  if (family.isEmpty()) GTEST_SKIP() << "no font with a bold style";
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

}  // namespace
}  // namespace brevant
