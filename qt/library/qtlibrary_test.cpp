// The general library's widgets on the offscreen platform: tree view, chart,
// progress window, key timer, export dialog, credentials dialog and the
// letter-format editor. Screenshots go to the build folder.
#include <QApplication>
#include <QDir>
#include <QLineSeries>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "library/files.h"
#include "library/letterfmt.h"
#include "testing/qt/qt_test_environment.h"
#include "qt/library/qtchart.h"
#include "qt/binding/qtform.h"
#include "qt/library/qtlibdialogs.h"
#include "qt/library/qtprogress.h"
#include "qt/library/qttreeview.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvlistbox.h"
#include "testing/common/scripted_operator.h"
#include "testing/common/unique_name.h"

namespace brevant {
namespace {

using namespace xkernel;

TEST(QtTree, DrawsTheNodesAndReportsClicksAndCheckMarks) {
  // The image list is shared by the whole program. It is filled and attached before the nodes are
  // added, because they name their pictures by these keys.
  iniciarIconos();
  qvimagelist()->add("carpeta");
  qvimagelist()->add("doc");
  qvimagelist()->add("none");
  QtImageList::get().attach(*qvimagelist());
  treeview model;
  model.set_checkboxes(1);
  model.autocheck = 1;
  QtTreeView view(model);
  // The first argument is the parent's number, 0 for the top, and nodes are numbered from 1 as
  // they are added: 1 Productos, 2 Bebidas, 3 Agua, 4 Limpieza, 5 Proveedores. Only node 1 gets
  // the last two values, and its bold font is checked below.
  model.add(0, "", "Productos", "carpeta", Value("p"), Value(true));
  model.add(1, "", "Bebidas", "carpeta");
  model.add(2, "", "Agua 1 l", "doc.carpeta");
  model.add(1, "", "Limpieza", "carpeta");
  model.add(0, "", "Proveedores", "nada");
  // Opened so that nodes 2 and 4 are on show; an item in a closed branch has no rectangle to click
  // on.
  model.expand(1);
  model.expand(2);
  std::vector<std::string> events;
  // The handlers log model.selected, so the expected list proves both the order of the events and
  // that the selection is already set when they run.
  model.nodeclick = [&] { events.push_back("click " + std::to_string(model.selected)); };
  model.noderightclick = [&] { events.push_back("right " + std::to_string(model.selected)); };
  view.resize(260, 200);
  view.show();
  ASSERT_EQ(view.topLevelItemCount(), 2);
  EXPECT_EQ(view.item(3)->parent(), view.item(2));
  EXPECT_TRUE(view.item(1)->font(0).bold());
  EXPECT_FALSE(view.item(3)->icon(0).isNull());  // the composed image

  QRect r = view.visualItemRect(view.item(4));
  // visualItemRect() counts from the viewport's corner, so the clicks go to the viewport and not
  // to the view.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
  QTest::mouseClick(view.viewport(), Qt::RightButton, {}, view.visualItemRect(view.item(2)).center());
  EXPECT_EQ(events, (std::vector<std::string>{"click 4", "right 2"}));

  // Checking node 1 must reach the grandchild 3 as well as the children 2 and 4. Pending events
  // are run before the states are read.
  view.item(1)->setCheckState(0, Qt::Checked);  // the user's check, carried down
  QApplication::processEvents();
  for (int i : {1, 2, 3, 4}) EXPECT_EQ(view.item(i)->checkState(0), Qt::Checked) << i;
  // Clearing node 3 clears its ancestor 1, while node 4 in the other branch keeps its mark.
  view.item(3)->setCheckState(0, Qt::Unchecked);  // and a cleared one up
  QApplication::processEvents();
  EXPECT_EQ(view.item(1)->checkState(0), Qt::Unchecked);
  EXPECT_EQ(view.item(4)->checkState(0), Qt::Checked);
  save_screenshot(view, "tree-view.png");
}

TEST(QtTree, GotoOpensTheAncestorsAndScrollsTheNodeIntoView) {
  treeview model;
  QtTreeView view(model);
  // Forty top nodes are far more than fit in 120 pixels, so node 40 starts out of view.
  for (int i = 1; i <= 40; ++i) model.add(0, "", "Rubro " + std::to_string(i), "");
  int family = model.add(40, "", "Familia", "");
  int product = model.add(family, "", "Producto buscado", "");
  view.resize(200, 120);
  view.show();
  // Both conditions must hold beforehand, or the checks after goto_() would pass without it having
  // done anything.
  ASSERT_FALSE(view.item(40)->isExpanded());
  ASSERT_FALSE(view.viewport()->rect().intersects(view.visualItemRect(view.item(40))));
  model.goto_(product);
  QApplication::processEvents();
  EXPECT_TRUE(view.item(40)->isExpanded());
  EXPECT_TRUE(view.item(family)->isExpanded());
  // The rectangle is valid only if every ancestor is open, and contains() asks for the whole row,
  // not just part of it, to be in view.
  QRect r = view.visualItemRect(view.item(product));
  EXPECT_TRUE(r.isValid());
  EXPECT_TRUE(view.viewport()->rect().contains(r)) << r.y();
  save_screenshot(view, "tree-view-goto.png");
}

TEST(QtChartView, DrawsSeriesWithGapsColoursAndASecondAxis) {
  CQVGraph model;
  // The view is built on an empty model, so everything checked below got there by following later
  // changes.
  QtChart view(model);
  // One row per month: the label, the value of series 1, that of series 2, and the gap mark for
  // series 1.
  ArrayRef data = xarray(6, 4);
  double sales[] = {10, 14, 9, 0, 16, 18}, margin[] = {30, 32, 28, 31, 35, 33};
  long gaps[] = {0, 0, 0, 1, 0, 0};  // April's sales are missing
  const char* months[] = {"Ene", "Feb", "Mar", "Abr", "May", "Jun"};
  // Rows count from 1, the C arrays from 0.
  for (long i = 1; i <= 6; ++i)
    data->assign(i, {Value(months[i - 1]), Value(Decimal::from_double(sales[i - 1])),
                     Value(Decimal::from_double(margin[i - 1])), Value(gaps[i - 1])});
  model.setChartData(data, 6, std::nullopt, std::nullopt, Value(true));
  // The colour 255 comes out as pure red below, so red is in the low byte. Only this series gets
  // true as its third argument, and only its line shows its points.
  model.setSeriesAttributes(1, "Ventas", Value(true), Value(true), Value(255));
  model.setSeriesAttributes(2, "Margen %", Value(), Value(true), Value(16711680), Value(), Value(true));
  model.setAxisTitle(1, "Miles");
  model.setAxisTitle(2, "%");
  model.setLegendVisible(Value(true));
  model.setTitle(Value("Ventas del semestre"));
  // The gap at point 4 leaves the runs 1 to 3 and 5 to 6, hence two pieces, the first with three
  // points. The sizes are asserted because the pieces are indexed right after.
  ASSERT_EQ(view.pieces(1).size(), 2);  // the gap splits the line
  ASSERT_EQ(view.pieces(2).size(), 1);
  auto* first = static_cast<QLineSeries*>(view.pieces(1)[0]);
  EXPECT_EQ(first->count(), 3);
  EXPECT_EQ(first->pen().color(), QColor(255, 0, 0));
  EXPECT_TRUE(first->pointsVisible());
  auto* margin_line = static_cast<QLineSeries*>(view.pieces(2)[0]);
  EXPECT_FALSE(margin_line->pointsVisible());
  EXPECT_EQ(margin_line->attachedAxes().back()->alignment(), Qt::AlignRight);
  EXPECT_EQ(view.chart()->title(), "Ventas del semestre");
  int selected = 0;
  // Packs both numbers into one: series 1, point 2 gives 12.
  model.pointSelectedEvent = [&] { selected = model.series * 10 + model.point; };
  // Stands in for a mouse click on February. Its x is 1 because the drawn points count from 0,
  // while the model reports point 2.
  emit first->clicked(QPointF(1, 14));
  EXPECT_EQ(selected, 12);
  view.resize(520, 320);
  view.show();
  save_screenshot(view, "chart.png");
}

// A form holding a list view and a chart among its fields: the list view's
// items show the image list's pictures, named by key or by position, only
// while it shows icons; the chart is drawn where the form places it and
// follows the model's changes.
TEST(QtFormFields, AListViewShowsTheImageListAndAChartStandsAmongTheFields) {
  // Must come before the form view is built, since that is when the chart field gets its widget.
  bind_qt_chart_fields();
  iniciarIconos();
  qvimagelist()->add("carpeta");
  qvimagelist()->add("doc");
  QtImageList::get().attach(*qvimagelist());
  QVApplication& app = QVApplication::get();
  // The application object is shared between tests, so it is reset here and again at the end.
  app.reset();
  QVForm form("CTPANEL", "Panel");
  form.Width = 600;
  form.Height = 300;
  auto place = [](QVControl& c, int left, int top, int width, int height) {
    c.Left = left;
    c.Top = top;
    c.Width = width;
    c.Height = height;
  };
  place(form.Add<CQVTextBox>("importe", Decimal(0)), 8, 8, 100, 22);
  auto& list = form.Add<CQvListBox>("lista");
  place(list, 8, 40, 260, 200);
  auto& chart = form.Add<CQVGraph>("grafico");
  place(chart, 280, 8, 310, 280);
  list.addColumn(1, "Nombre", 150, 0);
  list.addColumn(2, "Saldo", 80, 1);
  // The last argument names the picture: by key here, by position for the second item, where 2 is
  // "doc" counted from 1, and by a key the list does not hold for the third.
  list.AddData(std::string("1"), "Caja", std::string("carpeta"));
  list.subItem(1, 2, "100");
  list.AddData(std::string("2"), "Banco", Decimal(2));
  list.AddData(std::string("3"), "Otros", std::string("nube"));
  app.open(form);
  app.activate(form);
  QtFormView view(form);
  auto* shown = qobject_cast<QTreeWidget*>(view.widget("lista"));
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->topLevelItemCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown->topLevelItem(i)->icon(0).isNull()) << i;  // none asked for
  EXPECT_EQ(shown->topLevelItem(0)->text(1), "100");
  list.showicons_assign(1);
  // Icons cannot be compared directly, so they are drawn at 16 by 16 and the pixels compared.
  auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
  ASSERT_FALSE(shown->topLevelItem(0)->icon(0).isNull());
  EXPECT_EQ(picture(shown->topLevelItem(0)->icon(0)), picture(QtImageList::get().icon("carpeta")));
  EXPECT_EQ(picture(shown->topLevelItem(1)->icon(0)), picture(QtImageList::get().icon("doc")));
  // Guards against both items showing one and the same picture, which the two checks above could
  // not tell apart if the list itself mixed them up.
  EXPECT_NE(picture(shown->topLevelItem(0)->icon(0)), picture(shown->topLevelItem(1)->icon(0)));
  EXPECT_TRUE(shown->topLevelItem(2)->icon(0).isNull());  // no such image
  EXPECT_FALSE(shown->isHeaderHidden());
  view.show();
  QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, shown->visualItemRect(shown->topLevelItem(1)).center());
  // The value is the key given to AddData(), not the text shown.
  EXPECT_EQ(list.GetValue(), QVValue(std::string("2")));
  EXPECT_TRUE(shown->topLevelItem(1)->isSelected());

  // QtChart declares no Q_OBJECT, so qobject_cast cannot be used for it.
  auto* drawn = dynamic_cast<QtChart*>(view.widget("grafico"));
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->geometry(), QRect(280, 8, 310, 280));
  ArrayRef data = xarray(3, 2);
  for (long i = 1; i <= 3; ++i) data->assign(i, {Value("M" + std::to_string(i)), Value(i * 10)});
  chart.setChartData(data, 3);
  chart.setTitle(Value("Saldos"));
  ASSERT_EQ(drawn->pieces(1).size(), 1);
  EXPECT_EQ(drawn->chart()->title(), "Saldos");
  save_screenshot(view, "form-fields.png");
  // A drop lands on the item under the pointer once the list takes drops.
  auto drop_at = [&](QPoint at, const QString& text) {
    QMimeData data;
    data.setText(text);
    // A drop is preceded by a drag enter, as in a real drag, and both go to the viewport, which
    // receives them for an item view.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown->viewport(), &enter);
    QDropEvent e(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(shown->viewport(), &e);
  };
  int drops = 0;
  list.drop = [&] { ++drops; };
  // The same drop is tried before and after setDragDrop(), so the count shows that the setting is
  // what lets it through.
  drop_at(shown->visualItemRect(shown->topLevelItem(2)).center(), "9\n");
  EXPECT_EQ(drops, 0);
  list.setDragDrop(std::string("S"), std::string("S"));
  EXPECT_TRUE(shown->acceptDrops());
  EXPECT_TRUE(shown->dragEnabled());
  drop_at(shown->visualItemRect(shown->topLevelItem(2)).center(), "9\n");
  EXPECT_EQ(drops, 1);
  // Items count from 1 in the model, so topLevelItem(2) is item 3. A drop on the empty space below
  // gives 0.
  EXPECT_EQ(list.dropitem, 3);
  EXPECT_EQ(list.dropdata, "9\n");
  drop_at(QPoint(5, shown->viewport()->height() - 5), "8\n");  // below every item
  EXPECT_EQ(list.dropitem, 0);
  list.showicons_assign(0);
  EXPECT_TRUE(shown->topLevelItem(0)->icon(0).isNull());
  list.hideheaders_assign(1);
  EXPECT_TRUE(shown->isHeaderHidden());
  // Visible is a plain field; changed() is what makes the view take it up.
  chart.Visible = false;
  chart.changed();
  EXPECT_FALSE(drawn->isVisible());
  app.reset();
}

TEST(QtProgress, ShowsOneForZeroAndTakesItsTitleAndMaximum) {
  barra_de_progreso bar;
  EXPECT_EQ(bar.windowTitle(), "Form1");
  EXPECT_FALSE(bar.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(bar.windowFlags() & Qt::WindowSystemMenuHint);
  bar.set_max(40);
  // Zero is shown as 1, other values as they are.
  bar.set_progress(0);
  EXPECT_EQ(bar.barra->value(), 1);
  bar.set_progress(15);
  EXPECT_EQ(bar.barra->value(), 15);
  bar.set_title("Exportando ventas");
  EXPECT_EQ(bar.windowTitle(), "Exportando ventas");
  bar.show();
  save_screenshot(bar, "progress.png");
}

TEST(QtKeyTimerTest, TypesItsTextOnceIntoTheFocusedFieldAndStopCancels) {
  QWidget window;
  auto* line = new QLineEdit(&window);
  window.show();
  window.activateWindow();
  // The timer types into the field with the focus, so the window must be active first; going on
  // without that would fail for the wrong reason.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  line->setFocus();
  QtKeyTimer timer;
  timer.start("ab", 10);
  EXPECT_TRUE(QTest::qWaitFor([&] { return line->text() == "ab"; }));
  // Five times the interval: a timer that repeated would have typed "ab" again by now.
  QTest::qWait(50);
  EXPECT_EQ(line->text(), "ab");  // once only
  EXPECT_EQ(timer.model().estado, 0);
  timer.start("cd", 30);
  timer.stop();
  // Well past the 30 ms, so the text would have arrived had stop() not cancelled it.
  QTest::qWait(80);
  EXPECT_EQ(line->text(), "ab");
}

TEST(QtExport, ConfirmHandsBackTheCompletedNameAndTheFormat) {
  CW549 model("ventas", "");
  // Called before the dialog is built, because the constructor copies the formats and switches out
  // of the model just once.
  model.U11xpXLS();
  QtExportDialog dialog(model);
  dialog.show();
  EXPECT_EQ(dialog.format->count(), 7);
  EXPECT_TRUE(dialog.format->isEnabled());
  EXPECT_FALSE(dialog.program_name->isVisible());
  EXPECT_EQ(dialog.windowTitle(), "Exportación a un archivo");
  // The banner across the top, above the fields; the window's and buttons'
  // pictures; the help topic.
  EXPECT_EQ(dialog.banner->objectName(), "confgra.bmp");
  EXPECT_EQ(dialog.banner->height(), 36);
  // Both rectangles are in the dialog's coordinates and are settled by the layout once the dialog
  // is shown.
  EXPECT_LT(dialog.banner->geometry().bottom(), dialog.file->geometry().top());
  EXPECT_GE(dialog.banner->width(), dialog.file->width());
  EXPECT_FALSE(dialog.windowIcon().isNull());
  for (QPushButton* b : {dialog.select, dialog.confirm, dialog.close_button, dialog.help}) {
    EXPECT_FALSE(b->icon().isNull()) << b->text().toStdString();
    EXPECT_EQ(b->toolTip(), b->text());
  }
  EXPECT_EQ(dialog.property("HelpContextID").toInt(), 262693);
  save_screenshot(dialog, "export-dialog.png");
  dialog.format->setCurrentIndex(dialog.format->findData("XL5"));
  dialog.format->setFocus();
  // The key reaches the dialog's event filter, which confirms. The model then holds "ventas.XLS",
  // the typed name completed with the extension.
  QTest::keyClick(dialog.format, Qt::Key_Tab);  // leaving the format field confirms
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(model.av22arc, "ventas.XLS");
  EXPECT_EQ(model.av27format, "XL5");
}

TEST(QtExport, AGivenRtfFormatIsShownDisabledAndClosingHandsBackNothing) {
  // With RTF given the list has eight formats instead of seven, and the field is locked on it.
  CW549 model("", "RTF");
  model.U11xpXLS();
  QtExportDialog dialog(model);
  dialog.show();
  EXPECT_EQ(dialog.format->count(), 8);
  EXPECT_FALSE(dialog.format->isEnabled());
  EXPECT_EQ(dialog.format->currentData().toString(), "RTF");
  dialog.do_toggle_panel_id();
  EXPECT_TRUE(dialog.program_name->isVisible());
  // Esc goes through the dialog's reject(), which closes the model. The name handed back is 40
  // blanks, not an empty string, while the format stays as given.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(model.av22arc, std::string(40, ' '));
  EXPECT_EQ(model.av27format, "RTF");
}

TEST(QtCredentials, HidesThePassword) {
  QtCredentialsDialog d("smtp.example.com:587", "ana");
  d.show();
  EXPECT_EQ(d.password->echoMode(), QLineEdit::Password);
  EXPECT_EQ(d.user->text(), "ana");
  save_screenshot(d, "mail-credentials.png");
}

TEST(QtLetterFormat, F4InsertsTheItemsMarkerAndTheFileIsSavedInCodePage1252) {
  std::string file = (std::filesystem::temp_directory_path() / ("brevant-carta-" + brevant::testing::unique_suffix() + ".fmt")).string();
  // Written in UTF-8, so the editor has to recognise that when it reads the file; the check at the
  // end expects code page 1252.
  WriteFileFromString(file, "Señor ");
  ResultCursor items({{"codigo", 'C', 10, 0}, {"nombre", 'C', 20, 0}, {"tipo", 'C', 1, 0}, {"largo", 'N', 3, 0}});
  items.append({Value("NOMBRE"), Value("Nombre del cliente"), Value("C"), Value(10)});
  items.append({Value(7), Value("Código"), Value("N"), Value(2)});
  QtLetterFormatEditor editor(QString::fromStdString(file), items);
  // Fixed answers replace the two windows, whose exec() would otherwise wait for a user.
  editor.choose_item = [](const ResultCursor&) { return std::optional<size_t>(0); };
  editor.ask_always = [] { return 'B'; };
  editor.show();
  // Markers go in at the cursor, which starts at the beginning of the text.
  editor.text->moveCursor(QTextCursor::End);
  editor.selitem();
  editor.choose_item = [](const ResultCursor&) { return std::optional<size_t>(); };  // Esc in the browse
  editor.selitem();
  editor.choose_item = [](const ResultCursor&) { return std::optional<size_t>(1); };
  editor.ask_always = [] { return 's'; };
  editor.text->insertPlainText(", código ");
  editor.selitem();
  // Row 0 with 'B' gave (NOMBRE  ), the Esc gave nothing, and row 1 with a small 's' gave [7].
  EXPECT_EQ(editor.text->toPlainText(), "Señor (NOMBRE  ), código [7]");
  save_screenshot(editor, "letter-format.png");
  // Saves by way of done(); the test never calls save() itself.
  editor.accept();
  // The literal is split after \xf3 because the d of "digo" would otherwise be read as one more
  // hex digit.
  EXPECT_EQ(ReadStringfromFile(file), "Se\xf1or (NOMBRE  ), c\xf3" "digo [7]");
  std::filesystem::remove(file);
}

TEST(QtPrinting, ATextListingPrintsPageAfterPage) {
  std::string pdf = (std::filesystem::temp_directory_path() / ("brevant-listado-" + brevant::testing::unique_suffix() + ".pdf")).string();
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf));
  QString text;
  // Both places of %1 get the number, padded to six characters. The CRLF endings exercise the
  // removal of carriage returns.
  for (int i = 1; i <= 150; ++i) text += QString("%1 Artículo número %1\r\n").arg(i, 6);
  ASSERT_TRUE(print_text(printer, text));
  // The page count is read from the PDF's page tree, whose /Count entry gives the number of pages.
  std::string bytes = ReadStringfromFile(pdf);
  EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
  EXPECT_NE(bytes.find("/Count 3"), std::string::npos);  // 150 lines take three pages
  std::filesystem::remove(pdf);
}

}  // namespace
}  // namespace brevant
