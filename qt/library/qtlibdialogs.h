// The general library's dialogs on Qt: the export dialog "Exportación a un
// archivo", the mail credentials dialog, the letter-format editor, and the
// file and printer choices. install_qt_library_dialogs() makes the library
// use them.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>

#include <functional>
#include <optional>

#include "library/cursor.h"
#include "library/wexpxls.h"

namespace brevant {

class QtExportDialog : public QDialog {
 public:
  explicit QtExportDialog(xkernel::CW549& model, QWidget* parent = nullptr);
  QLineEdit* file;
  QComboBox* format;
  QLabel* program_name;
  QLabel* banner;
  QPushButton *select, *confirm, *close_button, *help;
  void do_confirm();
  void do_select();
  void do_toggle_panel_id();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void store();
  xkernel::CW549& model_;
  QWidget* last_field_ = nullptr;  // the field that had the focus last
};

class QtCredentialsDialog : public QDialog {
 public:
  QtCredentialsDialog(const QString& server, const QString& user, QWidget* parent = nullptr);
  QLineEdit* user;
  QLineEdit* password;
};

class QtLetterFormatEditor : public QDialog {
 public:
  QtLetterFormatEditor(const QString& file, const xkernel::ResultCursor& items, QWidget* parent = nullptr);
  QPlainTextEdit* text;
  // F4's two questions: the item chosen in the browse (nullopt for Esc) and
  // the answer key to "Siempre o sólo papel Blanco (S|B) -> ". Replaceable
  // by tests; by default a browse window and a one-key question.
  std::function<std::optional<size_t>(const xkernel::ResultCursor&)> choose_item;
  std::function<char()> ask_always;
  void selitem();
  // Writes the text back to the format file (code page 1252).
  bool save();

 protected:
  void done(int r) override;

 private:
  QString file_;
  const xkernel::ResultCursor& items_;
};

// Prints plain text in Courier New 10 on the printer, a page per screenful
// of lines; false when the printer cannot be opened.
bool print_text(QPrinter& printer, const QString& text);

// Makes the library use these dialogs, the file dialog, Qt's printer dialog
// and printing.
void install_qt_library_dialogs();

}  // namespace brevant
