// The PDF report output: the report's drawing operations on a QPdfWriter
// page, in report units turned into points (y downwards on the report,
// counted from the top of the page).
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/qvreport.h"

namespace brevant {

// The report dialog: one row per question, the labels right-aligned on the
// middle line and the inputs left-aligned on it, Ok and Cancel below.
class QtReportDialog : public QDialog {
 public:
  explicit QtReportDialog(CQVReport& report, QWidget* parent = nullptr);
  QWidget* input(int ask) const { return inputs_[ask - 1]; }
  QPushButton* ok() const { return ok_; }
  QPushButton* cancel() const { return cancel_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void store();
  CQVReport& report_;
  std::vector<QWidget*> inputs_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Makes the report's dialog open as a QtReportDialog, modally.
void install_qt_report_dialog(CQVReport& report);

class QVRptPDF {
 public:
  ~QVRptPDF();
  QVRptPage page;

  // Sets up the page; xpage and ypage come in as report units per inch and
  // go back as the page size in report units. 1.
  int QvPrInit(long& hdc, long& xpage, long& ypage, int paper, long page_length_twips, long page_width_twips);
  int QvPrTextInit(long& hdc, long& xpage, long& ypage, long page_length_twips, long page_width_twips);
  // Opens the PDF file: 1, or 0 when it cannot be written.
  int QvSetDocName(long hdc, const std::string& file);
  int QvStartPg(long hdc);
  int QvEndPg(long hdc);
  int QvEndDoc(long hdc);
  int QvEndPrn(long) { return 1; }
  int QvDwLine(long hdc, long left, long top, long right, long bottom, int pen, int red, int green, int blue);
  int QvDwRect(long hdc, long left, long top, long right, long bottom, int pen, int red, int green, int blue,
               int bg_mode, int bg_red, int bg_green, int bg_blue);
  int QvDwRectNB(long hdc, long left, long top, long right, long bottom, int pen, int red, int green, int blue) {
    return QvDwRect(hdc, left, top, right, bottom, pen, red, green, blue, 0, 0, 0, 0);
  }
  // 0 for a font the host does not have.
  int QvDwText(long hdc, const std::string& text, long left, long top, long right, long bottom,
               const std::string& font, int size, int alignment, bool bold, bool italic, bool underline,
               bool strikeout, int pen, int red, int green, int blue, int bg_mode = 0, int bg_red = 0,
               int bg_green = 0, int bg_blue = 0);
  // An empty name or a missing or unreadable file draws nothing; 1.
  int QvDwBMap(long hdc, const std::string& file, long left, long top, long right, long bottom);
  long QvGetPageSizeX(long) const { return static_cast<long>(page.pt_pagewidth / page.pt_scalex); }
  long QvGetPageSizeY(long) const { return static_cast<long>(page.pt_pageheight / page.pt_scaley); }
  int QvIsAlive() const { return 0; }

 private:
  QRectF box(long left, long top, long right, long bottom) const;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  bool page_open_ = false;
  bool first_page_ = true;
};

}  // namespace brevant
