// The report dialog and the report outputs: the report's drawing operations
// in report units turned into points (y downwards on the report, counted
// from the top of the page), written into a PDF file, printed or shown in the
// screen viewer.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/periphery/qvreport.h"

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
  // The window's close box cancels the report as its close does.
  void closeEvent(QCloseEvent* event) override;

 public:
  // Esc, as Cancel.
  void reject() override;

 private:
  void store();
  CQVReport& report_;
  std::vector<QWidget*> inputs_;
  QPushButton* ok_;
  QPushButton* cancel_;
};

// Makes the report's dialog open as a QtReportDialog, modally.
void install_qt_report_dialog(CQVReport& report);

// The drawing both report outputs share: each page is recorded as painter
// steps in points (y downwards from the top of the page) and replayed on the
// output's device when the document ends, so the PDF file, the printer and
// the screen viewer show the same pages.
class QVRptOutput : public QVPrintObject {
 public:
  QVRptPage page;

  int QvStartPg(long hdc);
  int QvEndPg(long hdc);
  int QvDwLine(long hdc, long left, long top, long right, long bottom, int pen, int red, int green, int blue);
  int QvDwRect(long hdc, long left, long top, long right, long bottom, int pen, int red, int green, int blue,
               int bg_mode, int bg_red, int bg_green, int bg_blue);
  int QvDwRectNB(long hdc, long left, long top, long right, long bottom, int pen, int red, int green, int blue) {
    return QvDwRect(hdc, left, top, right, bottom, pen, red, green, blue, 0, 0, 0, 0);
  }
  // 0 for a font the host does not have, or outside a page. A family is
  // matched as the desktop matches it: a name the font configuration puts
  // another family in place of (a metric-compatible one) is drawn in that
  // family; a name that only falls back to the default is not the host's.
  int QvDwText(long hdc, const std::string& text, long left, long top, long right, long bottom,
               const std::string& font, int size, int alignment, bool bold, bool italic, bool underline,
               bool strikeout, int pen, int red, int green, int blue, int bg_mode = 0, int bg_red = 0,
               int bg_green = 0, int bg_blue = 0);
  int QvDwTextNB(long hdc, const std::string& text, long left, long top, long right, long bottom,
                 const std::string& font, int size, int alignment, bool bold, bool italic, bool underline,
                 bool strikeout, int pen, int red, int green, int blue) {
    return QvDwText(hdc, text, left, top, right, bottom, font, size, alignment, bold, italic, underline, strikeout,
                    pen, red, green, blue);
  }
  // An empty name or a missing or unreadable file draws nothing; 1.
  int QvDwBMap(long hdc, const std::string& file, long left, long top, long right, long bottom);
  long QvGetPageSizeX(long) const { return static_cast<long>(page.pt_pagewidth / page.pt_scalex); }
  long QvGetPageSizeY(long) const { return static_cast<long>(page.pt_pageheight / page.pt_scaley); }

  // The pages drawn so far (a page counts once started).
  int pages() const { return static_cast<int>(pages_.size()); }
  // Replays every page on a painter open on a paged device, a new page
  // between pages; the painter is scaled from points to the device.
  void render(QPainter& painter, QPagedPaintDevice& device) const;
  // One page (from 1) replayed on a painter already scaled to points.
  void render_page(QPainter& painter, int number) const;
  // The texts drawn, page by page, each page's texts from the top down and
  // left to right.
  std::vector<std::vector<std::string>> texts() const;
  // Why the last file of the output was refused ("" when none was): a file
  // at the name that is read-only to the user is kept and refused, as is a
  // folder there or a folder where no file can be made.
  const std::string& file_error() const { return file_error_; }

 protected:
  mutable std::string file_error_;
  // Forgets the pages of an earlier document.
  void start_document();
  // Writes the pages as a PDF of the page's size into a new file that then
  // takes the name, as every report file is written: what stood there (a
  // file, a link) stays as it was until the document is whole, and a link
  // is replaced, never followed. False when it could not be written.
  bool write_pdf(const std::string& file) const;
  // Writes the bytes at the file's name as write_pdf does; false with the
  // reason in file_error().
  bool write_file(const std::string& file, const std::string& bytes) const;

 private:
  using Step = std::function<void(QPainter&)>;
  struct PageText {
    double top, left;
    std::string text;
  };
  QRectF box(long left, long top, long right, long bottom) const;
  std::vector<std::vector<Step>> pages_;
  std::vector<std::vector<PageText>> texts_;
  bool page_open_ = false;
};

// The report output to a PDF file.
class QVRptPDF : public QVRptOutput {
 public:
  // Sets up the page; xpage and ypage come in as report units per inch and
  // go back as the page size in report units. 1.
  int QvPrInit(long& hdc, long& xpage, long& ypage, int paper, long page_length_twips, long page_width_twips);
  int QvPrTextInit(long& hdc, long& xpage, long& ypage, long page_length_twips, long page_width_twips);
  // A PDF file has no printer to configure: nothing is applied, 0.
  int QvPrnCfg(const std::string&) { return 0; }
  // Names the PDF file: 1, or 0 when no file can be made there. A file
  // already at the name is left as it is until QvEndDoc replaces it whole,
  // so a report that fails or is abandoned leaves it unchanged.
  int QvSetDocName(long hdc, const std::string& file) override;
  // The file is a PDF whatever the format asked; 1.
  int QvSetDocFormat(long, int) override { return 1; }
  // Writes the pages into the file named by QvSetDocName; 0 without one,
  // or when it could not be written (the file there then as it was).
  int QvEndDoc(long hdc);
  int QvEndPrn(long) { return 1; }
  int QvRptMng() { return 1; }
  int QvRptWndMaximize() { return 1; }
  int QvRptWndNormal() { return 1; }
  int QvRptWndOnTop() { return 1; }
  int QvIsAlive() const { return 0; }
  int QvIsAliveDoc(long) const { return 0; }
  int QvPrnCmd(long, const std::string&) { return 1; }
  int QvRVSetLanguage(const std::string&) { return 1; }

 private:
  std::string file_;
};

// The report output to the screen viewer or a printer, over Qt's printing.
// Output codes: 0 the screen viewer (a preview window that stays open after
// the document ends, until the user closes it), 1 the printer. Document
// handles count from 1 per output object. Document formats: 0 the output
// chosen at the start, 1 a Rich Text file under the document's name holding
// the texts of the pages in reading order. One viewer window per output: the
// next document's start closes it.
class QVRptDLL : public QVRptOutput {
 public:
  enum Output { Screen = 0, Printer = 1 };
  QVRptDLL();
  ~QVRptDLL() override;

  // Orientation 2 is landscape; copies above 1, colour 1 (monochrome) or 2,
  // duplex 1 (none), 2 (long edge) or 3 (short edge) go to the printer; an
  // empty printer name is the system's default printer. Gives the document
  // its handle. 1, or 0 for an unknown output code.
  int QvPrInit(long& hdc, int output, long& xpage, long& ypage, const std::string& ini_file, const std::string& d,
               const std::string& form, const std::string& printer, int mode, int orientation, int paper,
               long page_length_twips, long page_width_twips, int scale, int copies, int default_source,
               int quality, int colour, int duplex);
  // As QvPrInit on the user-defined paper of the page's length and width.
  int QvPrTextInit(long& hdc, int output, long& xpage, long& ypage, const std::string& ini_file,
                   const std::string& form, const std::string& printer, int mode, long page_length_twips,
                   long page_width_twips, int grid_x, int grid_y, int page_lines);
  // Printer settings for the documents that follow, as "key=value" pairs
  // separated by semicolons: printer (a name, empty for the default), copies
  // (from 1), colour (1, 2), duplex (1 to 3) and file (print into that PDF
  // file instead of the printer).
  // 1, or 0 with nothing applied when a key or a value is not one of these.
  int QvPrnCfg(const std::string& configuration);
  // The document's name: the print job's name and the viewer's title.
  int QvSetDocName(long hdc, const std::string& name) override;
  // 1, or 0 for a format not listed above.
  int QvSetDocFormat(long hdc, int format) override;
  // Prints the pages, opens them in the viewer or writes the Rich Text
  // file: 1, or 0 when the printer or the file refuses them, and when the
  // printer named (or, with none named, the system's default printer) is
  // not there.
  int QvEndDoc(long hdc);
  int QvEndPrn(long hdc);
  // The viewer window: brought to the front, maximised, shown normal, kept
  // on top of the other windows. 1, or 0 when no viewer is open.
  int QvRptMng();
  int QvRptWndMaximize();
  int QvRptWndNormal();
  int QvRptWndOnTop();
  // 1 while the viewer is open.
  int QvIsAlive() const;
  // 1 while the document is being drawn or shown in the viewer.
  int QvIsAliveDoc(long hdc) const;
  // Sends the characters to the printer as they are, past its driver: 1
  // when the spooler took them (nothing to send on the screen viewer).
  int QvPrnCmd(long hdc, const std::string& characters);
  // The viewer's language: "ES" (Spanish) or "EN" (English), by the first
  // two letters in either case. 1, or 0 for another language.
  int QvRVSetLanguage(const std::string& language);

  // Hands raw printer characters to the spooler (printer name, characters;
  // true when it took them). The default runs lp raw; tests install one
  // that records. Gives back the previous one.
  using RawSpooler = std::function<bool(const std::string& printer, const std::string& characters)>;
  static RawSpooler set_raw_spooler(RawSpooler spooler);

  // What the printer of the document is given when the document ends.
  struct PrinterSettings {
    std::string printer, file;
    int copies = 1, colour = 0, duplex = 0;  // 0: the printer's own
  };
  const PrinterSettings& settings() const { return settings_; }
  // The printer of the last document ended (the viewer's).
  QPrinter* printer() const { return printer_.get(); }
  QPrintPreviewDialog* viewer() const { return viewer_; }

 private:
  static bool apply(const std::string& key, const std::string& value, PrinterSettings& settings);
  // The document's printer; false when it is to go to a printer of the
  // system and none is there (the viewer still has one to paint on).
  bool make_printer();
  bool write_rtf() const;
  QString viewer_title() const;
  std::unique_ptr<QPrinter> printer_;
  QPrintPreviewDialog* viewer_ = nullptr;
  int output_ = Screen;
  int format_ = 0;
  long hdc_ = 0;
  bool drawing_ = false;
  std::string doc_name_;
  std::string language_ = "ES";
  PrinterSettings settings_;
  std::vector<std::pair<std::string, std::string>> configuration_;
};

}  // namespace brevant
