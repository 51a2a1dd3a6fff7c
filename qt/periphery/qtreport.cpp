// The report dialog and the report outputs over QPainter. The painter works
// in points (72 per inch) with y downwards from the top, so a report position
// only needs the scale; the PDF goes through QPdfWriter, the printer and the
// screen viewer through QPrinter and QPrintPreviewDialog.
#include "qt/periphery/qtreport.h"

#include "runtime/support/private_files.h"
#include "runtime/support/qvshell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QCloseEvent>
#include <QLabel>
#include <QValidator>
#include <QPushButton>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPrinterInfo>
#include <QImage>
#include <QPageSize>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <filesystem>
#include <utility>

namespace brevant {

namespace {

// The picture of a question's text box at work on what is typed: a
// character that does not fit its place is refused, capitals and literals
// are put in as the picture says.
class AskPicture : public QValidator {
 public:
  // The validator keeps its own copy of the question, so later changes to the report's asks do not
  // reach a box that is already built.
  AskPicture(const QVAsk& ask, QObject* parent) : QValidator(parent), ask_(ask) {}
  State validate(QString& input, int& pos) const override {
    std::optional<std::string> shown = CQVReport::TypedText(ask_, input.toStdString());
    // Invalid makes the line edit drop the keystroke and keep its former text. Intermediate is not
    // used, so text that is still short counts as acceptable.
    if (!shown) return Invalid;
    // The cursor stays after what was typed before it.
    std::optional<std::string> before = CQVReport::TypedText(ask_, input.left(pos).toStdString());
    // The text left of the cursor had to be worked out first, because this line overwrites the
    // input that pos still refers to.
    input = QString::fromStdString(*shown);
    if (before) pos = static_cast<int>(QString::fromStdString(*before).size());
    return Acceptable;
  }

 private:
  QVAsk ask_;
};

class AskTextBox : public QLineEdit {
 public:
  // A 'K' anywhere in the question's format makes the box select its whole content on getting the
  // focus.
  AskTextBox(const QVAsk& ask, QWidget* parent) : QLineEdit(parent), select_(ask.format.find('K') != std::string::npos) {
    setValidator(new AskPicture(ask, this));
  }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    // The selection is queued until the current event is done. Made at once, it would be lost when
    // a mouse click that gave the focus goes on to place the cursor.
    if (select_) QMetaObject::invokeMethod(this, &QLineEdit::selectAll, Qt::QueuedConnection);
  }

 private:
  bool select_;
};

}  // namespace

QtReportDialog::QtReportDialog(CQVReport& report, QWidget* parent) : QDialog(parent), report_(report) {
  setModal(true);
  QFontMetrics fm(font());
  int widest_label = 0, widest_input = 0;
  std::vector<QLabel*> labels;
  // One label and one input are made for each question in order, so inputs_[i] belongs to asks[i].
  // The text handler below and store() rely on that, so the asks must not be added to, removed or
  // reordered while the dialog lives.
  for (const QVAsk& a : report_.asks) {
    auto* l = new QLabel(QString::fromStdString(a.text), this);
    l->setTextFormat(Qt::PlainText);
    l->setObjectName(QString::fromStdString(a.label_name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    widest_label = std::max(widest_label, fm.horizontalAdvance(l->text()) + 4);
    labels.push_back(l);
    QWidget* input = nullptr;
    if (a.combo) {
      auto* cb = new QComboBox(this);
      for (size_t i = 0; i < a.items.size(); ++i) {
        cb->addItem(QString::fromStdString(a.items[i]));
        // The item whose data equals the variable is preselected. If several match, the last one
        // wins; if none does, the combo box stays on its first item. The size test covers a data
        // list shorter than the item list.
        if (a.variable && i < a.qv_data.size() && a.qv_data[i] == *a.variable) cb->setCurrentIndex(static_cast<int>(i));
      }
      input = cb;
    } else {
      auto* tb = new AskTextBox(a, this);
      if (a.variable) tb->setText(QString::fromStdString(CQVReport::ShownText(a, *a.variable)));
      int chars = std::max<int>(a.qvlength, a.variable ? static_cast<int>(a.variable->size()) : 0);
      // The width is counted in capital D's, at least four of them, plus 10 pixels for the frame.
      // A question of length 2 still gets room for four.
      tb->setFixedWidth(fm.horizontalAdvance('D') * std::max(chars, 4) + 10);
      if (a.qvlength > 0) tb->setMaxLength(a.qvlength);
      // Typed full with field exits not confirmed: on to the next input.
      size_t n = inputs_.size();
      // textEdited fires for the user's edits and not for setText, so filling in a value from code
      // does not move the focus. n is this box's index, taken before it joins inputs_.
      connect(tb, &QLineEdit::textEdited, this, [this, n](const QString& t) {
        if (report_.MovesOn(report_.asks[n], t.toStdString())) focusNextChild();
      });
      input = tb;
    }
    input->setObjectName(QString::fromStdString(a.input_name));
    input->adjustSize();
    widest_input = std::max(widest_input, input->width());
    inputs_.push_back(input);
  }
  ok_ = new QPushButton("Ok", this);
  cancel_ = new QPushButton("Cancel", this);
  ok_->setDefault(true);
  for (auto* b : {ok_, cancel_}) b->setFixedSize(89, 23);
  int row = 24;
  int questions = static_cast<int>(report_.asks.size());
  // The 40 pixels are 10 left of the labels, 10 between label and input and 20 at the right. The
  // row of two buttons sets the least width: 89 * 2 + 10 + 40 = 228.
  int width = std::max(widest_label + widest_input, 89 * 2 + 10) + 40;
  // With two questions the rows start at 14 and 38, the buttons at 68, and this gives 24 * 2 + 63
  // = 111, to which setFixedSize adds 10 more.
  int height = row * questions + 20 + 23 + 20;
  int middle = widest_label;
  for (int i = 0; i < questions; ++i) {
    int top = row * (i + 1) - 10;
    labels[i]->setGeometry(10, top, middle, 20);
    inputs_[i]->move(middle + 20, top);
  }
  int buttons_top = row * questions + 20;
  ok_->move(width / 2 - 10 - 89, buttons_top);
  cancel_->move(width / 2 + 10, buttons_top);
  setFixedSize(width, height + 10);
  // The answers are stored before OkClick, so the report finds them in its variables. The dialog
  // is hidden first, so it is off the screen while OkClick works.
  connect(ok_, &QPushButton::clicked, this, [this] {
    store();
    hide();
    report_.OkClick();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QtReportDialog::reject);
  if (!inputs_.empty()) inputs_.front()->setFocus();
}

void QtReportDialog::store() {
  for (size_t i = 0; i < inputs_.size(); ++i) {
    QVAsk& a = report_.asks[i];
    // choose() counts items from 1 while the combo box counts from 0, so the first item goes over
    // as 1 and no selection (-1) as 0.
    if (auto* cb = qobject_cast<QComboBox*>(inputs_[i])) report_.choose(static_cast<int>(i) + 1, cb->currentIndex() + 1);
    else if (auto* tb = qobject_cast<QLineEdit*>(inputs_[i]); tb && a.variable)
      *a.variable = CQVReport::KeptValue(a, tb->text().toStdString());
  }
}

void QtReportDialog::reject() {
  // Esc and the Cancel button alike: the report is cancelled.
  if (!report_.released) {
    hide();
    // The test of released keeps a report that is already released from being cancelled again, for
    // instance when the dialog is closed after OkClick.
    report_.CancelClick();
  }
  QDialog::reject();
}

void QtReportDialog::closeEvent(QCloseEvent* event) {
  // QueryUnload runs before the base class, because QDialog::closeEvent calls reject() on a
  // visible dialog. The released test there then decides whether CancelClick follows as well.
  if (!report_.released) report_.QueryUnload();
  QDialog::closeEvent(event);
}

void install_qt_report_dialog(CQVReport& report) {
  report.on_shown = [](CQVReport& r) {
    // The dialog lives on the stack and exec() blocks until it is answered, so the reference it
    // holds to the report does not outlast this call.
    QtReportDialog dialog(r);
    dialog.exec();
  };
}

namespace {

// What the desktop's font matching (fontconfig) makes of a family name: the
// family itself, or the one its configuration puts in its place ("Arial"
// drawn in a metric-compatible family such as Liberation Sans). A name that
// only falls back to the default family, as any unknown name does, is a
// font the host does not have.
bool host_has_font(const QString& family) {
  if (family.trimmed().isEmpty()) return false;
  // An installed family is accepted by name before the comparison below. Otherwise the default
  // family itself, asked for by its own name, would look like a fallback and be refused.
  if (QFontDatabase::families().contains(family, Qt::CaseInsensitive)) return true;
  // Looking up a made-up name reveals the default family. It is found once, on the first call that
  // gets this far, and kept for the life of the program.
  static const QString fallback = QFontInfo(QFont(QStringLiteral("Brevant No Such Family"))).family();
  QString matched = QFontInfo(QFont(family)).family();
  return !matched.isEmpty() && matched.compare(fallback, Qt::CaseInsensitive) != 0;
}

}  // namespace

// The page size in page is left alone, so the outputs may set up the page before they call this.
void QVRptOutput::start_document() {
  pages_.clear();
  texts_.clear();
  page_open_ = false;
}

int QVRptOutput::QvStartPg(long) {
  // pages_ and texts_ grow together, one entry each per page, so the same index means the same
  // page in both. Starting a page while another is open simply moves on to the new one.
  pages_.emplace_back();
  texts_.emplace_back();
  page_open_ = true;
  return 1;
}

int QVRptOutput::QvEndPg(long) {
  page_open_ = false;
  return 1;
}

QRectF QVRptOutput::box(long left, long top, long right, long bottom) const {
  // Report units times the scale give points. At 0.05 points per unit, a left of 1440 becomes 72
  // points, one inch from the paper's edge.
  return QRectF(QPointF(left * page.pt_scalex, top * page.pt_scaley),
                QPointF(right * page.pt_scalex, bottom * page.pt_scaley));
}

int QVRptOutput::QvDwLine(long, long left, long top, long right, long bottom, int pen, int, int, int) {
  if (!page_open_) return 0;
  QRectF b = box(left, top, right, bottom);
  // The step captures values and not references, since it runs after this call has returned and,
  // in the viewer, may run many times.
  pages_.back().push_back([b, pen](QPainter& p) {
    // All steps of a page share one painter. Each step that changes its pen, brush or font saves
    // and restores the state, so nothing leaks into the next one.
    p.save();
    p.setPen(QPen(Qt::black, pen));
    p.drawLine(b.topLeft(), b.bottomRight());
    p.restore();
  });
  return 1;
}

int QVRptOutput::QvDwRect(long, long left, long top, long right, long bottom, int pen, int red, int green,
                          int blue, int bg_mode, int bg_red, int bg_green, int bg_blue) {
  if (!page_open_) return 0;
  // The last unit at the right and bottom is counted in. At 0.05 points per unit, a right of 199
  // ends at 200 * 0.05 = 10 points.
  QRectF b = box(left, top, right + 1, bottom + 1);
  QColor front(red, green, blue), back(bg_red, bg_green, bg_blue);
  pages_.back().push_back([=](QPainter& p) {
    p.save();
    p.setPen(QPen(front, pen));
    p.setBrush(bg_mode > 0 ? QBrush(back) : Qt::NoBrush);
    p.drawRect(b);
    p.restore();
  });
  return 1;
}

int QVRptOutput::QvDwText(long hdc, const std::string& text, long left, long top, long right, long bottom,
                          const std::string& font, int size, int alignment, bool bold, bool italic,
                          bool underline, bool strikeout, int pen, int red, int green, int blue, int bg_mode,
                          int bg_red, int bg_green, int bg_blue) {
  if (!page_open_) return 0;
  // The font is checked before anything is recorded, so a refused text leaves no background behind
  // and the caller can try again with another family.
  if (!host_has_font(QString::fromStdString(font))) return 0;
  // The background is recorded as a step of its own ahead of the text, so on replay it lies
  // underneath. Its outline has the same colour as its fill.
  if (bg_mode == 1) QvDwRect(hdc, left, top, right, bottom, 1, bg_red, bg_green, bg_blue, 1, bg_red, bg_green, bg_blue);
  QFont f(QString::fromStdString(font));
  double points = size > 0 ? size : 10;
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strikeout);
  QPen text_pen(QColor(red, green, blue), pen > 0 ? pen : 1);
  int flags = Qt::AlignTop | (alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
  QRectF b = box(left, top, right, bottom);
  QString shown = QString::fromStdString(text);
  pages_.back().push_back([=](QPainter& p) mutable {
    p.save();
    // The painter draws in points: a font's size is in the device's points,
    // so it is given back the device's resolution.
    f.setPointSizeF(points * 72.0 / p.device()->logicalDpiY());
    p.setFont(f);
    p.setPen(text_pen);
    p.drawText(b, flags, shown);
    p.restore();
  });
  // The text is also kept with its position, which lets texts() give the reading order whatever
  // order the report drew in.
  texts_.back().push_back({b.top(), b.left(), text});
  return 1;
}

int QVRptOutput::QvDwBMap(long, const std::string& file, long left, long top, long right, long bottom) {
  if (!page_open_ || file.empty()) return 1;
  // The picture is loaded now and kept in the step, so the file may change or go away before the
  // document ends.
  QImage image(QString::fromStdString(file));
  if (image.isNull()) return 1;
  QRectF b = box(left, top, right, bottom);
  // The picture keeps its proportions and stands on the bottom left of its box. One of 200 by 100
  // in a box of 50 by 50 points is drawn 50 by 25, starting 25 points below the top.
  QSizeF fitted = QSizeF(image.size()).scaled(b.size(), Qt::KeepAspectRatio);
  QRectF target(QPointF(b.left(), b.bottom() - fitted.height()), fitted);
  pages_.back().push_back([image, target](QPainter& p) { p.drawImage(target, image); });
  return 1;
}

void QVRptOutput::render_page(QPainter& painter, int number) const {
  // Pages count from 1; a number outside the document draws nothing.
  if (number < 1 || number > pages()) return;
  for (const Step& step : pages_[number - 1]) step(painter);
}

void QVRptOutput::render(QPainter& painter, QPagedPaintDevice& device) const {
  // The device's own resolution; the page has no margins, so the painter's
  // origin is the paper's corner.
  painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
  for (int n = 1; n <= pages(); ++n) {
    // Beginning the painter already opened the first page, so a new one is asked for only from the
    // second page on. Otherwise the document would start with a blank sheet.
    if (n > 1) device.newPage();
    render_page(painter, n);
  }
}

std::vector<std::vector<std::string>> QVRptOutput::texts() const {
  std::vector<std::vector<std::string>> result;
  // Each page's list is copied, so the sort leaves the recorded order as it was. Texts at the very
  // same position keep the order they were drawn in.
  for (std::vector<PageText> page_texts : texts_) {
    std::stable_sort(page_texts.begin(), page_texts.end(), [](const PageText& a, const PageText& b) {
      return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::vector<std::string>& out = result.emplace_back();
    for (const PageText& t : page_texts) out.push_back(t.text);
  }
  return result;
}

int QVRptPDF::QvPrInit(long& hdc, long& xpage, long& ypage, int paper, long page_length_twips,
                       long page_width_twips) {
  hdc = 0;
  page.setup(paper, page_width_twips, page_length_twips, xpage, ypage);
  return 1;
}

int QVRptPDF::QvPrTextInit(long& /*hdc*/, long& xpage, long& ypage, long page_length_twips, long page_width_twips) {
  page.setup(256, page_width_twips, page_length_twips, xpage, ypage);
  return 1;
}

namespace {

// A PDF of the page's size in points, without margins.
void fit_page(QPagedPaintDevice& device, const QVRptPage& page) {
  device.setPageSize(QPageSize(QSizeF(page.pt_pagewidth, page.pt_pageheight), QPageSize::Point));
  device.setPageMargins(QMarginsF(0, 0, 0, 0));
}

}  // namespace

bool QVRptOutput::write_file(const std::string& file, const std::string& bytes) const {
  // file_error_ is mutable so that this const method can leave the reason there.
  return replace_file(file, bytes, 0666, file_error_);
}

bool QVRptOutput::write_pdf(const std::string& file) const {
  QByteArray bytes;
  {
    // The inner block ends the painter, the writer and the buffer before the bytes are used. A
    // failure inside it returns before write_file, so the file at the name is not touched.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return false;
    QPdfWriter writer(&buffer);
    // At 72 dots per inch a device unit is a point, so the scaling in render() and the font
    // correction both come to 1.
    writer.setResolution(72);
    fit_page(writer, page);
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    render(painter, writer);
    if (!painter.end()) return false;
  }
  return write_file(file, bytes.toStdString());
}

// Whether the file may be written at the name, whatever stands there left
// as it is.
int QVRptPDF::QvSetDocName(long, const std::string& file) {
  file_error_ = may_replace(file);
  if (!file_error_.empty()) return 0;
  file_ = file;
  // The pages are cleared here and not in QvPrInit, so the file has to be named before the first
  // page is started; pages drawn earlier are lost.
  start_document();
  return 1;
}

int QVRptPDF::QvEndDoc(long) {
  if (file_.empty()) return 0;
  // The name is taken out before writing, so it serves one document. A second call without a new
  // QvSetDocName returns 0, even if the first one failed.
  const std::string file = std::exchange(file_, std::string());
  return write_pdf(file) ? 1 : 0;
}

namespace {

QVRptDLL::RawSpooler& raw_spooler() {
  // The function is a static that is handed out by reference, which is how set_raw_spooler can
  // exchange it for later calls.
  static QVRptDLL::RawSpooler spooler = [](const std::string& printer, const std::string& characters) {
    QStringList args{"-s", "-o", "raw"};
    if (!printer.empty()) args << "-d" << QString::fromStdString(printer);
    QProcess lp;
    // The spooler, like every program the system starts, never sees a secret.
    QProcessEnvironment env;
    for (const std::string& entry : environment_without_secrets()) {
      // Entries are split at the first '=', so a value that itself holds one stays whole. An entry
      // without any is left out.
      const auto eq = entry.find('=');
      if (eq != std::string::npos)
        env.insert(QString::fromStdString(entry.substr(0, eq)), QString::fromStdString(entry.substr(eq + 1)));
    }
    lp.setProcessEnvironment(env);
    lp.start("lp", args);
    if (!lp.waitForStarted()) return false;
    lp.write(characters.data(), static_cast<qint64>(characters.size()));
    // lp reads its standard input up to the end, so the channel must be closed before waiting, or
    // lp would not finish.
    lp.closeWriteChannel();
    return lp.waitForFinished() && lp.exitStatus() == QProcess::NormalExit && lp.exitCode() == 0;
  };
  return spooler;
}

bool whole_in(const std::string& value, int low, int high, int& number) {
  // Six digits at most keep std::stoi from overflowing. Signs, spaces and empty values are
  // refused, and number keeps its old value on every refusal.
  if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return false;
  int n = std::stoi(value);
  if (n < low || n > high) return false;
  number = n;
  return true;
}

std::string rtf_escaped(const std::string& text) {
  std::string out;
  for (uint c : QString::fromStdString(text).toUcs4()) {
    if (c == '\\' || c == '{' || c == '}') out += '\\', out += static_cast<char>(c);
    else if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x10000) out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
    else out += "?";
  }
  return out;
}

}  // namespace

QVRptDLL::RawSpooler QVRptDLL::set_raw_spooler(RawSpooler spooler) {
  return std::exchange(raw_spooler(), std::move(spooler));
}

QVRptDLL::QVRptDLL() = default;

// The viewer paints through printer_ and replays this object's pages, so it goes first, before the
// members are destroyed.
QVRptDLL::~QVRptDLL() { delete viewer_; }

bool QVRptDLL::make_printer() {
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  bool there = true;
  if (settings_.file.empty()) {
    // A printer of the system: the one named, else the default one; with
    // neither there is nothing to print on.
    QPrinterInfo target = settings_.printer.empty()
                              ? QPrinterInfo::defaultPrinter()
                              : QPrinterInfo::printerInfo(QString::fromStdString(settings_.printer));
    // A printer that is not there only changes the result. The QPrinter is still set up in full,
    // because the viewer needs one to lay out its pages.
    there = !target.isNull() && !target.printerName().isEmpty();
    if (there) printer_->setPrinterName(target.printerName());
  } else {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(settings_.file));
  }
  // Full page puts the painter's origin at the paper's corner, where the report's coordinates
  // start, instead of at the printable area.
  printer_->setFullPage(true);
  fit_page(*printer_, page);
  printer_->setDocName(QString::fromStdString(doc_name_));
  printer_->setCopyCount(settings_.copies);
  if (settings_.colour) printer_->setColorMode(settings_.colour == 1 ? QPrinter::GrayScale : QPrinter::Color);
  static const QPrinter::DuplexMode modes[] = {QPrinter::DuplexNone, QPrinter::DuplexLongSide,
                                               QPrinter::DuplexShortSide};
  // Duplex runs from 1 to 3 and the table from 0, hence the minus one. Zero leaves the printer's
  // own setting.
  if (settings_.duplex) printer_->setDuplex(modes[settings_.duplex - 1]);
  return there;
}

int QVRptDLL::QvPrInit(long& hdc, int output, long& xpage, long& ypage, const std::string&, const std::string&,
                       const std::string&, const std::string& printer, int, int orientation, int paper,
                       long page_length_twips, long page_width_twips, int, int copies, int, int, int colour,
                       int duplex) {
  if (output != Screen && output != Printer) return 0;
  page.setup(paper, page_width_twips, page_length_twips, xpage, ypage);
  if (orientation == 2) {
    // Landscape swaps the sides after setup, so the page size handed back has to be worked out
    // again. With a scale of 0.05, a page 595 by 842 points gives an xpage of 842 / 0.05 = 16840.
    std::swap(page.pt_pagewidth, page.pt_pageheight);
    xpage = static_cast<long>(page.pt_pagewidth / page.pt_scalex);
    ypage = static_cast<long>(page.pt_pageheight / page.pt_scaley);
  }
  // The viewer shows the pages of the document before, through its printer.
  delete viewer_;
  viewer_ = nullptr;
  settings_ = PrinterSettings{};
  settings_.printer = printer;
  if (copies > 1) settings_.copies = copies;
  if (colour == 1 || colour == 2) settings_.colour = colour;
  if (duplex >= 1 && duplex <= 3) settings_.duplex = duplex;
  // The pairs gathered by QvPrnCfg are applied after the arguments and in the order they were
  // given. They therefore win over this call's printer, copies, colour and duplex, and a later
  // pair wins over an earlier one.
  for (const auto& [key, value] : configuration_) apply(key, value, settings_);
  output_ = output;
  format_ = 0;
  doc_name_.clear();
  start_document();
  drawing_ = true;
  // Handles start at 1 and go up with each document, so 0 stays free to mean that no document was
  // started.
  hdc = hdc_ = hdc_ + 1;
  return 1;
}

int QVRptDLL::QvPrTextInit(long& hdc, int output, long& xpage, long& ypage, const std::string& ini_file,
                           const std::string& form, const std::string& printer, int mode, long page_length_twips,
                           long page_width_twips, int, int, int) {
  // Orientation 1 keeps width and length as given, one copy is the default, and the zeros for
  // colour and duplex leave the printer's own settings.
  return QvPrInit(hdc, output, xpage, ypage, ini_file, "", form, printer, mode, 1, 256, page_length_twips,
                  page_width_twips, 0, 1, 0, 0, 0, 0);
}

bool QVRptDLL::apply(const std::string& key, const std::string& value, PrinterSettings& settings) {
  if (key == "printer") {
    settings.printer = value;
    return true;
  }
  if (key == "file") {
    // The value is stored even when it is refused, so callers that must keep their settings pass a
    // copy, as QvPrnCfg does.
    settings.file = value;
    return !value.empty();
  }
  if (key == "copies") return whole_in(value, 1, 999, settings.copies);
  if (key == "colour" || key == "color") return whole_in(value, 1, 2, settings.colour);
  if (key == "duplex") return whole_in(value, 1, 3, settings.duplex);
  return false;
}

int QVRptDLL::QvPrnCfg(const std::string& configuration) {
  std::vector<std::pair<std::string, std::string>> pairs;
  // All pairs are tried on a copy first. In "copies=2;paper=4" the unknown second key returns 0,
  // and the copies stay as they were.
  PrinterSettings tried = settings_;
  QString text = QString::fromStdString(configuration);
  for (const QString& item : text.split(';', Qt::SkipEmptyParts)) {
    // The split is at the first '=', so a value may contain one, but not a semicolon. Keys are
    // taken in either case, and spaces around key and value are dropped.
    qsizetype eq = item.indexOf('=');
    if (eq < 0) return 0;
    std::string key = item.left(eq).trimmed().toLower().toStdString();
    std::string value = item.mid(eq + 1).trimmed().toStdString();
    if (!apply(key, value, tried)) return 0;
    pairs.emplace_back(key, value);
  }
  // The settings hold at once for a document that has not ended yet, while configuration_ carries
  // them over to the next QvPrInit, which resets settings_.
  settings_ = tried;
  configuration_.insert(configuration_.end(), pairs.begin(), pairs.end());
  return 1;
}

int QVRptDLL::QvSetDocName(long, const std::string& name) {
  doc_name_ = name;
  if (viewer_) viewer_->setWindowTitle(viewer_title());
  return 1;
}

int QVRptDLL::QvSetDocFormat(long, int format) {
  if (format != 0 && format != 1) return 0;
  format_ = format;
  return 1;
}

QString QVRptDLL::viewer_title() const {
  QString title = language_ == "EN" ? "Print preview" : "Vista preliminar";
  return doc_name_.empty() ? title : title + " - " + QString::fromStdString(doc_name_);
}

bool QVRptDLL::write_rtf() const {
  // In this format the document's name is the path of the file written, so a document without a
  // name has nowhere to go.
  if (doc_name_.empty()) return false;
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\n";
  std::vector<std::vector<std::string>> all = texts();
  for (size_t p = 0; p < all.size(); ++p) {
    if (p > 0) rtf += "\\page\n";
    for (const std::string& t : all[p]) rtf += rtf_escaped(t) + "\\par\n";
  }
  rtf += "}\n";
  return write_file(doc_name_, rtf);
}

int QVRptDLL::QvEndDoc(long) {
  if (!drawing_) return 0;
  // Cleared before any output is tried, so a document ends once. After a failure, a second call
  // returns 0 until QvPrInit starts another document.
  drawing_ = false;
  if (format_ == 1) return write_rtf() ? 1 : 0;
  bool printer_there = make_printer();
  // Printed into a file: written whole, as the PDF output writes its file.
  if (output_ == Printer && !settings_.file.empty()) return write_pdf(settings_.file) ? 1 : 0;
  if (output_ == Printer) {
    if (!printer_there) return 0;
    QPainter painter;
    if (!painter.begin(printer_.get())) return 0;
    render(painter, *printer_);
    return painter.end() ? 1 : 0;
  }
  delete viewer_;
  viewer_ = new QPrintPreviewDialog(printer_.get());
  viewer_->setWindowTitle(viewer_title());
  // The viewer asks for the pages whenever it needs them, also after this call has returned. The
  // recorded pages must therefore stay until the viewer is deleted, which is why QvPrInit deletes
  // it before start_document().
  QObject::connect(viewer_, &QPrintPreviewDialog::paintRequested, viewer_, [this](QPrinter* p) {
    QPainter painter(p);
    render(painter, *p);
  });
  // open() returns at once, so the report goes on while the window is up.
  viewer_->open();
  return 1;
}

int QVRptDLL::QvEndPrn(long) { return 1; }

int QVRptDLL::QvRptMng() {
  if (!QvIsAlive()) return 0;
  viewer_->raise();
  viewer_->activateWindow();
  return 1;
}

int QVRptDLL::QvRptWndMaximize() {
  if (!QvIsAlive()) return 0;
  viewer_->showMaximized();
  return 1;
}

int QVRptDLL::QvRptWndNormal() {
  if (!QvIsAlive()) return 0;
  viewer_->showNormal();
  return 1;
}

int QVRptDLL::QvRptWndOnTop() {
  if (!QvIsAlive()) return 0;
  viewer_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Changing a window flag hides the window in Qt, so it has to be shown again.
  viewer_->show();
  return 1;
}

// Closing the window only hides it and viewer_ stays set, so visibility is what tells whether the
// user still has it open.
int QVRptDLL::QvIsAlive() const { return viewer_ && viewer_->isVisible() ? 1 : 0; }

int QVRptDLL::QvIsAliveDoc(long hdc) const {
  // An older document's handle no longer matches. The test for 0 keeps a handle of 0 from matching
  // before the first document.
  if (hdc != hdc_ || hdc_ == 0) return 0;
  return drawing_ || QvIsAlive() ? 1 : 0;
}

int QVRptDLL::QvPrnCmd(long, const std::string& characters) {
  // Screen is also the value before the first QvPrInit, so characters sent that early are dropped
  // and reported as taken.
  if (output_ == Screen) return 1;
  return raw_spooler()(settings_.printer, characters) ? 1 : 0;
}

int QVRptDLL::QvRVSetLanguage(const std::string& language) {
  // "English" and "en-GB" both give EN. Another language, such as "fr", returns 0 and keeps the
  // one in use.
  std::string code = QString::fromStdString(language).left(2).toUpper().toStdString();
  if (code != "ES" && code != "EN") return 0;
  language_ = code;
  if (viewer_) viewer_->setWindowTitle(viewer_title());
  return 1;
}

}  // namespace brevant
