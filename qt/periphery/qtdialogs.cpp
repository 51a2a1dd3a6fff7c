// Qt's dialogs (not the desktop's native ones, so they look and behave the
// same everywhere and under the tests).
#include "qt/periphery/qtdialogs.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace brevant {
namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// The dialogs below finish through this function, so the returned status and `qverror` cannot
// differ.
int done(int& qverror, bool chosen) {
  qverror = chosen ? 1 : 0;
  return qverror;
}

// Text with a parenthesis is taken as a finished Qt filter. Otherwise the patterns are split at
// semicolons and empty ones dropped: "*.txt;;*.csv" becomes "(*.txt *.csv)". Blank text gives an
// empty string, and the caller then sets no filter.
QString filter_of(const std::string& extensions) {
  QString e = qs(extensions).trimmed();
  if (e.isEmpty()) return QString();
  if (e.contains('(')) return e;
  return "(" + e.split(';', Qt::SkipEmptyParts).join(' ') + ")";
}

// Shared by the open, save and picture dialogs, which differ in file mode, accept mode and default
// patterns. The status comes from whether `file` ended up filled, so an accepted dialog without a
// file counts as cancelled.
int file_dialog(std::string& file, const std::string& folder, const std::string& extensions,
                const std::string& caption, const std::string& button, QFileDialog::FileMode mode,
                QFileDialog::AcceptMode accept, int& qverror) {
  QFileDialog dialog(nullptr, qs(caption));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(mode);
  dialog.setAcceptMode(accept);
  QString start = qs(folder).trimmed();
  dialog.setDirectory(!start.isEmpty() && QDir(start).exists() ? start : QDir::currentPath());
  if (QString f = filter_of(extensions); !f.isEmpty()) dialog.setNameFilter(f);
  if (!button.empty()) dialog.setLabelText(QFileDialog::Accept, qs(button));
  // Cleared only after the folder, patterns and captions have been read, so a caller may pass the
  // same string as `file` and `folder`.
  file.clear();
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    file = QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
  return done(qverror, !file.empty());
}

}  // namespace

// Red is in the lowest byte, then green, then blue. A default of 16711680 (255 × 65536) therefore
// starts the dialog on pure blue, and choosing red 255, green 128, blue 0 returns 255 + 256 × 128
// = 33023.
int QVSELCOLOR(long& colour, long default_colour, int& qverror) {
  QColor start(static_cast<int>(default_colour & 0xFF), static_cast<int>((default_colour >> 8) & 0xFF),
               static_cast<int>((default_colour >> 16) & 0xFF));
  QColorDialog dialog(start);
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) {
    // No real colour is negative, so -1 can't be confused with black, which is 0.
    colour = -1;
    return done(qverror, false);
  }
  QColor c = dialog.selectedColor();
  colour = c.red() + 256L * c.green() + 65536L * c.blue();
  return done(qverror, true);
}

// A negative default, such as the -1 of an earlier cancel, starts at black. Passed on unchanged,
// -1 would have all its bits set and start at white.
int QVSELCOL(long& colour, long default_colour, int& qverror) {
  return QVSELCOLOR(colour, default_colour < 0 ? 0 : default_colour, qverror);
}

int QVSELFILE(std::string& file, const std::string& folder, const std::string& extensions,
              const std::string& caption, const std::string& button_caption, int /*button_type*/, int& qverror) {
  // ExistingFile makes Qt refuse a typed name that doesn't exist.
  return file_dialog(file, folder, extensions, caption, button_caption, QFileDialog::ExistingFile,
                     QFileDialog::AcceptOpen, qverror);
}

int QVSELFIL(std::string& file, const std::string& folder, const std::string& extensions,
             const std::string& caption, const std::string& button_caption, int button_type, int& qverror) {
  return QVSELFILE(file, folder, extensions, caption, button_caption, button_type, qverror);
}

int QVNEWFILE(std::string& file, const std::string& folder, const std::string& /*default_name*/,
              const std::string& extensions, const std::string& caption, int& qverror) {
  // AnyFile accepts a name that is not on disk yet, and in save mode Qt asks before an existing
  // file is chosen. The empty button text leaves Qt's own label.
  return file_dialog(file, folder, extensions, caption, "", QFileDialog::AnyFile, QFileDialog::AcceptSave, qverror);
}

int QVNEWFIL(std::string& file, const std::string& folder, const std::string& default_name,
             const std::string& extensions, const std::string& caption, int& qverror) {
  return QVNEWFILE(file, folder, default_name, extensions, caption, qverror);
}

int QVSELPICT(std::string& file, const std::string& folder, const std::string& extensions,
              const std::string& caption, const std::string& button_caption, int& qverror) {
  // Only a truly empty string brings in the picture patterns. A string of blanks passes this test,
  // is trimmed in filter_of() and leaves the dialog without a filter.
  std::string e = extensions.empty() ? "*.png;*.jpg;*.jpeg;*.gif;*.bmp;*.tif;*.tiff" : extensions;
  return file_dialog(file, folder, e, caption, button_caption, QFileDialog::ExistingFile, QFileDialog::AcceptOpen,
                     qverror);
}

int QVSELPIC(std::string& file, const std::string& folder, const std::string& extensions,
             const std::string& caption, const std::string& button_caption, int& qverror) {
  return QVSELPICT(file, folder, extensions, caption, button_caption, qverror);
}

// The default folder goes to Qt without the existence test that file_dialog() makes. It is read
// before `folder` is cleared, so both may be the same string.
int QVSELDIR(std::string& folder, const std::string& default_folder, const std::string& caption, int& qverror) {
  QFileDialog dialog(nullptr, qs(caption));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  if (!default_folder.empty()) dialog.setDirectory(qs(default_folder));
  folder.clear();
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    folder = QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString();
  return done(qverror, !folder.empty());
}

int QVSELFONT(std::string& name, std::string& size, std::string& style, int& qverror) {
  QFontDialog dialog;
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  // Emptied before the dialog runs, so that a cancel leaves no earlier font behind in the caller's
  // strings.
  name.clear();
  size.clear();
  style.clear();
  if (dialog.exec() != QDialog::Accepted) return done(qverror, false);
  QFont f = dialog.selectedFont();
  name = f.family().toStdString();
  size = std::to_string(f.pointSize());
  // The first index is bold and the second italic: bold without italic picks styles[1][0], "B",
  // and both together pick styles[1][1], "BI".
  const char* styles[2][2] = {{"N", "I"}, {"B", "BI"}};
  style.assign(styles[f.bold() ? 1 : 0][f.italic() ? 1 : 0]);
  return done(qverror, true);
}

int QVSELFON(std::string& name, std::string& size, std::string& style, int& qverror) {
  return QVSELFONT(name, size, style, qverror);
}

// The dialog writes the choice into `p`, which is declared first so that it outlives the dialog.
// An accepted choice whose printer has no name also returns 0.
int QVSELPRN(std::string& printer, int& qverror) {
  QPrinter p;
  QPrintDialog dialog(&p);
  printer.clear();
  if (dialog.exec() == QDialog::Accepted) printer = p.printerName().toStdString();
  return done(qverror, !printer.empty());
}

}  // namespace brevant
