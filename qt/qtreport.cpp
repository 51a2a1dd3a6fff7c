// The PDF output over QPdfWriter and QPainter. The painter works in points
// (72 per inch) with y downwards from the top, so a report position only
// needs the scale.
#include "qt/qtreport.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QFontDatabase>
#include <QImage>
#include <QPageSize>

namespace brevant {

// Asks a report's questions in a modal dialog and draws report pages into a PDF file. The dialog
// reads the questions when it is built and keeps inputs_[i] for asks[i]; the answers go back
// through store() just before OkClick. For the PDF, QvPrInit or QvPrTextInit sets the page
// geometry, QvSetDocName creates the writer from it, QvStartPg opens a page and QvEndDoc finishes
// the file. Until the first page has been started there is no painter, and lines, rectangles and
// text return 0.
QtReportDialog::QtReportDialog(CQVReport& report, QWidget* parent) : QDialog(parent), report_(report) {
  setModal(true);
  QFontMetrics fm(font());
  int widest_label = 0, widest_input = 0;
  std::vector<QLabel*> labels;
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
        // Without a matching value the combo stays on its first entry. The size check covers a
        // question with fewer values than items.
        if (a.variable && i < a.qv_data.size() && a.qv_data[i] == *a.variable) cb->setCurrentIndex(static_cast<int>(i));
      }
      input = cb;
    } else {
      auto* tb = new QLineEdit(this);
      if (a.variable) tb->setText(QString::fromStdString(*a.variable));
      // Wide enough for the mask or the present value, whichever is longer, and at least four
      // characters: a 4-character mask with the value A gives four widths of D plus 10.
      int chars = std::max<int>(static_cast<int>(a.mask.size()), a.variable ? static_cast<int>(a.variable->size()) : 0);
      tb->setFixedWidth(fm.horizontalAdvance('D') * std::max(chars, 4) + 10);
      if (!a.mask.empty()) tb->setMaxLength(static_cast<int>(a.mask.size()));
      // textEdited comes from the user's typing and not from setText, so the handler does not call
      // itself.
      if (a.format.find('!') != std::string::npos)
        connect(tb, &QLineEdit::textEdited, tb, [tb](const QString& t) { tb->setText(t.toUpper()); });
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
  // With two questions, labels 100 wide and inputs 60, the width is max(160, 188) + 40 = 228. Ok
  // then starts at 15 and Cancel ends at 213, which leaves 15 on either side.
  int width = std::max(widest_label + widest_input, 89 * 2 + 10) + 40;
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
  // The answers are stored before OkClick, which runs the report with them, and the dialog is
  // hidden so that it is not on screen meanwhile. accept comes last and ends exec.
  connect(ok_, &QPushButton::clicked, this, [this] {
    store();
    hide();
    report_.OkClick();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, [this] {
    hide();
    report_.CancelClick();
    reject();
  });
  if (!inputs_.empty()) inputs_.front()->setFocus();
}

// choose() counts questions and entries from 1, hence both + 1. The questions must stay as they
// were when the inputs were built, because the two lists are matched by index.
void QtReportDialog::store() {
  for (size_t i = 0; i < inputs_.size(); ++i) {
    QVAsk& a = report_.asks[i];
    if (auto* cb = qobject_cast<QComboBox*>(inputs_[i])) report_.choose(static_cast<int>(i) + 1, cb->currentIndex() + 1);
    else if (auto* tb = qobject_cast<QLineEdit*>(inputs_[i]); tb && a.variable) *a.variable = tb->text().toStdString();
  }
}

void QtReportDialog::closeEvent(QCloseEvent* event) {
  if (!report_.released) report_.QueryUnload();
  QDialog::closeEvent(event);
}

void install_qt_report_dialog(CQVReport& report) {
  report.on_shown = [](CQVReport& r) {
    QtReportDialog dialog(r);
    dialog.exec();
  };
}

// Matters when QvEndDoc was not called: painting has to end while the writer still exists.
QVRptPDF::~QVRptPDF() {
  if (painter_) painter_->end();
}

int QVRptPDF::QvPrInit(long& hdc, long& xpage, long& ypage, int paper, long page_length_twips,
                       long page_width_twips) {
  hdc = 0;
  // setup takes the width before the length, the reverse of this method's own parameters.
  page.setup(paper, page_width_twips, page_length_twips, xpage, ypage);
  return 1;
}

int QVRptPDF::QvPrTextInit(long& /*hdc*/, long& xpage, long& ypage, long page_length_twips, long page_width_twips) {
  page.setup(256, page_width_twips, page_length_twips, xpage, ypage);
  return 1;
}

int QVRptPDF::QvSetDocName(long, const std::string& file) {
  // The trial open finds an unwritable path before the writer is made; it also empties an existing
  // file.
  QFile probe(QString::fromStdString(file));
  if (!probe.open(QIODevice::WriteOnly)) return 0;
  probe.close();
  writer_ = std::make_unique<QPdfWriter>(QString::fromStdString(file));
  writer_->setResolution(72);
  writer_->setPageSize(QPageSize(QSizeF(page.pt_pagewidth, page.pt_pageheight), QPageSize::Point));
  writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
  first_page_ = true;
  return 1;
}

int QVRptPDF::QvStartPg(long) {
  if (!writer_) return 0;
  // Starting a painter on the writer already opens page one, so newPage is for the later ones:
  // three calls give three pages and no blank one in front.
  if (first_page_) {
    painter_ = std::make_unique<QPainter>(writer_.get());
    first_page_ = false;
  } else {
    writer_->newPage();
  }
  page_open_ = true;
  return 1;
}

int QVRptPDF::QvEndPg(long) {
  page_open_ = false;
  return 1;
}

int QVRptPDF::QvEndDoc(long) {
  if (painter_) painter_->end();
  painter_.reset();
  writer_.reset();
  return 1;
}

QRectF QVRptPDF::box(long left, long top, long right, long bottom) const {
  return QRectF(QPointF(left * page.pt_scalex, top * page.pt_scaley),
                QPointF(right * page.pt_scalex, bottom * page.pt_scaley));
}

int QVRptPDF::QvDwLine(long, long left, long top, long right, long bottom, int pen, int, int, int) {
  if (!painter_) return 0;
  painter_->save();
  painter_->setPen(QPen(Qt::black, pen));
  QRectF b = box(left, top, right, bottom);
  painter_->drawLine(b.topLeft(), b.bottomRight());
  painter_->restore();
  return 1;
}

int QVRptPDF::QvDwRect(long, long left, long top, long right, long bottom, int pen, int red, int green, int blue,
                       int bg_mode, int bg_red, int bg_green, int bg_blue) {
  if (!painter_) return 0;
  painter_->save();
  painter_->setPen(QPen(QColor(red, green, blue), pen));
  painter_->setBrush(bg_mode > 0 ? QBrush(QColor(bg_red, bg_green, bg_blue)) : Qt::NoBrush);
  painter_->drawRect(box(left, top, right + 1, bottom + 1));
  painter_->restore();
  return 1;
}

int QVRptPDF::QvDwText(long hdc, const std::string& text, long left, long top, long right, long bottom,
                       const std::string& font, int size, int alignment, bool bold, bool italic, bool underline,
                       bool strikeout, int pen, int red, int green, int blue, int bg_mode, int bg_red,
                       int bg_green, int bg_blue) {
  if (!painter_) return 0;
  // Checked before the background is filled, so an unknown font draws nothing at all and Qt has no
  // chance to substitute another.
  if (!QFontDatabase::families().contains(QString::fromStdString(font), Qt::CaseInsensitive)) return 0;
  if (bg_mode == 1) QvDwRect(hdc, left, top, right, bottom, 1, bg_red, bg_green, bg_blue, 1, bg_red, bg_green, bg_blue);
  painter_->save();
  QFont f(QString::fromStdString(font));
  f.setPointSize(size > 0 ? size : 10);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strikeout);
  painter_->setFont(f);
  painter_->setPen(QPen(QColor(red, green, blue), pen > 0 ? pen : 1));
  int flags = Qt::AlignTop | (alignment == 1 ? Qt::AlignHCenter : alignment == 2 ? Qt::AlignRight : Qt::AlignLeft);
  painter_->drawText(box(left, top, right, bottom), flags, QString::fromStdString(text));
  painter_->restore();
  return 1;
}

int QVRptPDF::QvDwBMap(long, const std::string& file, long left, long top, long right, long bottom) {
  if (!painter_ || file.empty()) return 1;
  QImage image(QString::fromStdString(file));
  if (image.isNull()) return 1;
  QRectF b = box(left, top, right, bottom);
  // Keeps the proportions and sits in the lower left corner: a 200 x 100 image in a 100 x 100 box
  // becomes 100 x 50 and starts 50 below the box's top.
  QSizeF fitted = QSizeF(image.size()).scaled(b.size(), Qt::KeepAspectRatio);
  painter_->drawImage(QRectF(QPointF(b.left(), b.bottom() - fitted.height()), fitted), image);
  return 1;
}

}  // namespace brevant
