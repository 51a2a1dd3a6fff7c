// The library's dialogs.
#include "qt/library/qtlibdialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPainter>
#include <QPrinter>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include "library/export.h"
#include "library/files.h"
#include "library/letterfmt.h"
#include "library/mail.h"
#include "library/text.h"
#include "qt/binding/qtform.h"

namespace brevant {

// ---- export dialog ----

QtExportDialog::QtExportDialog(xkernel::CW549& model, QWidget* parent) : QDialog(parent), model_(model) {
  // The dialog works on the caller's model by reference: the fields are filled from it here,
  // store() writes them back and the model's own methods decide. The model must therefore outlive
  // the dialog and be prepared before this constructor runs, since later changes in it are not
  // followed.
  setWindowTitle("Exportación a un archivo");
  setWindowIcon(qt_picture_icon(*this, model_.Icon));
  setProperty("HelpContextID", model_.help_context);
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* menu = new QMenuBar(this);
  layout->setMenuBar(menu);
  banner = new QLabel;
  banner->setTextFormat(Qt::PlainText);
  banner->setObjectName(QString::fromStdString(model_.banner));
  banner->setFixedHeight(36);
  qt_show_picture(*banner, model_.banner);
  layout->addWidget(banner);
  auto* grid = new QGridLayout;
  layout->addLayout(grid);
  grid->addWidget(new QLabel("Ingrese el nombre completo del archivo"), 0, 0);
  file = new QLineEdit(QString::fromStdString(model_.av23archiv));
  // Longer than the 40 characters of old: a Linux path from the file dialog
  // must not be cut.
  file->setMaxLength(255);
  file->setMinimumWidth(320);
  grid->addWidget(file, 1, 0);
  grid->addWidget(new QLabel("Formato de exportación"), 2, 0);
  format = new QComboBox;
  // The list shows the text, while the value travels as item data; findData() below and store()
  // work on the value only.
  for (const auto& f : model_.formats())
    format->addItem(QString::fromStdString(f.text), QString::fromStdString(f.value));
  // findData() gives -1 for a format that is not on offer, and the first entry is then chosen.
  int at = format->findData(QString::fromStdString(model_.av26fmt));
  format->setCurrentIndex(at < 0 ? 0 : at);
  if (!model_.format_enabled) {
    format->setEnabled(false);
    QPalette p = format->palette();
    p.setColor(QPalette::Disabled, QPalette::Button, palette().color(QPalette::Window));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, Qt::white);
    format->setPalette(p);
  }
  grid->addWidget(format, 3, 0);
  program_name = new QLabel(QString::fromStdString(model_.av32pgmnam));
  program_name->setTextFormat(Qt::PlainText);
  program_name->setVisible(model_.program_name_visible);
  grid->addWidget(program_name, 4, 0);
  auto* buttons = new QHBoxLayout;
  layout->addLayout(buttons);
  // The members stand in the order of CW549::buttons(): entry i supplies the caption and picture
  // of made[i]. Reordering one without the other would put captions on buttons that do something
  // else.
  QPushButton** made[] = {&select, &confirm, &close_button, &help};
  for (size_t i = 0; i < std::size(made); ++i) {
    const auto& b = xkernel::CW549::buttons()[i];
    auto* button = new QPushButton(QString::fromStdString(b.caption));
    button->setIcon(qt_picture_icon(*this, b.picture));
    button->setToolTip(button->text());
    // A click leaves the focus in the field being edited, so the user can go on typing there after
    // using a button.
    button->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(button);
    *made[i] = button;
  }
  connect(select, &QPushButton::clicked, this, [this] { do_select(); });
  connect(confirm, &QPushButton::clicked, this, [this] { do_confirm(); });
  connect(close_button, &QPushButton::clicked, this, [this] { reject(); });

  QMenu* actions = menu->addMenu("&Acciones");
  actions->addAction("Confirmar", this, [this] { do_confirm(); });
  actions->addAction("Cerrar", this, [this] { reject(); });
  actions->addAction("Renovar", this, [] {});
  actions->addAction("Panel Id On/Off", this, [this] { do_toggle_panel_id(); });
  actions->addAction("Seleccionar", this, [this] { do_select(); });
  QMenu* view = menu->addMenu("&Ver");
  for (const char* item : {"Primero", "Anterior", "Siguiente", "Ultimo"}) view->addAction(item)->setEnabled(false);
  menu->addMenu("A&yuda")->addAction("Contenido");

  // The shortcut belongs to the dialog and goes with it. Its default context is the whole window,
  // so the key works whichever field has the focus.
  auto key = [this](const QKeySequence& k, std::function<void()> f) {
    connect(new QShortcut(k, this), &QShortcut::activated, this, std::move(f));
  };
  key(Qt::Key_F2, [this] { do_toggle_panel_id(); });
  key(Qt::Key_F4, [this] { do_select(); });
  key(Qt::Key_F5, [] {});
  key(QKeySequence(Qt::ALT | Qt::Key_C), [this] { do_confirm(); });
  format->installEventFilter(this);
  file->installEventFilter(this);
  // The dialog is not shown yet, so no FocusIn has reached the filter; without this a first F4
  // could find last_field_ still null.
  last_field_ = file;
  file->setFocus();
  file->selectAll();
}

// Watches the two fields only: notes which one had the focus last, for do_select(), and gives Tab
// and Enter their own meaning. Returning true swallows the key, so QDialog does not also press its
// default button and the focus does not move on.
bool QtExportDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn && (watched == file || watched == format)) last_field_ = static_cast<QWidget*>(watched);
  // Leaving the format field with Tab or Enter confirms at once.
  if (watched == format && event->type() == QEvent::KeyPress) {
    // Shift+Tab arrives as Key_Backtab, not Key_Tab, so going back to the file name does not
    // confirm.
    int k = static_cast<QKeyEvent*>(event)->key();
    if (k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter) {
      do_confirm();
      return true;
    }
  }
  if (watched == file && event->type() == QEvent::KeyPress) {
    int k = static_cast<QKeyEvent*>(event)->key();
    // Enter goes on to the format field. When that is disabled, as with a given RTF format, it
    // cannot take the focus, so the file field keeps it and Enter confirms at once.
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
      (format->isEnabled() ? static_cast<QWidget*>(format) : file)->setFocus();
      if (!format->isEnabled()) do_confirm();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Must run before a model method that reads the name or the format, as the model does not see
// typing by itself. The format stored is the item's value, such as "XL5", not the text shown.
void QtExportDialog::store() {
  model_.av23archiv = file->text().toStdString();
  model_.av26fmt = format->currentData().toString().toStdString();
}

// The model decides whether the export can go ahead. The name is read back in either case, so the
// field shows what the model made of it; on false the dialog stays open for another try.
void QtExportDialog::do_confirm() {
  store();
  bool done = model_.U14xpXLS();
  file->setText(QString::fromStdString(model_.av23archiv));
  if (done) accept();
}

void QtExportDialog::do_select() {
  store();
  // The model is told whether the file field, rather than the format field, had the focus last.
  model_.U13xpXLS(last_field_ == file);
  file->setText(QString::fromStdString(model_.av23archiv));
}

void QtExportDialog::do_toggle_panel_id() {
  model_.U12xpXLS();
  program_name->setVisible(model_.program_name_visible);
}

// Esc, the close button and the window's own close all end here. The closed flag keeps the model
// from being closed a second time. accept() does not pass through here, so a confirmed dialog
// leaves close() uncalled.
void QtExportDialog::reject() {
  if (!model_.closed) model_.close();
  QDialog::reject();
}

// ---- credentials ----

QtCredentialsDialog::QtCredentialsDialog(const QString& server, const QString& given_user, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Inicio de sesión de correo");
  auto* form = new QFormLayout(this);
  auto* server_label = new QLabel(server);
  server_label->setTextFormat(Qt::PlainText);
  form->addRow("Servidor", server_label);
  // With a user already given, the focus set at the end goes straight to the password.
  user = new QLineEdit(given_user);
  password = new QLineEdit;
  password->setEchoMode(QLineEdit::Password);
  form->addRow("Usuario", user);
  form->addRow("Contraseña", password);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  form->addRow(box);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  (given_user.isEmpty() ? user : password)->setFocus();
}

// ---- letter formats ----

namespace {

// The browse of the items: Enter confirms the current row, Esc leaves.
std::optional<size_t> browse_items(const xkernel::ResultCursor& items) {
  // Returns the row's index from 0, the same in the table and in the cursor, because the rows are
  // filled in order and never sorted.
  QDialog d;
  d.setWindowTitle("Items");
  auto* layout = new QVBoxLayout(&d);
  auto* table = new QTableWidget(static_cast<int>(items.row_count()), static_cast<int>(items.columns().size()));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  QStringList heads;
  for (const auto& c : items.columns()) heads << QString::fromStdString(c.name);
  table->setHorizontalHeaderLabels(heads);
  for (size_t r = 0; r < items.row_count(); ++r)
    for (size_t c = 0; c < items.columns().size(); ++c)
      table->setItem(static_cast<int>(r), static_cast<int>(c),
                     new QTableWidgetItem(QString::fromStdString(xkernel::plain_text(items.row(r)[c]))));
  layout->addWidget(table);
  // On an empty table the current row stays -1, and the check after exec() turns even an accepted
  // dialog into nullopt.
  table->setCurrentCell(0, 0);
  QObject::connect(new QShortcut(Qt::Key_Return, &d), &QShortcut::activated, &d, &QDialog::accept);
  QObject::connect(table, &QTableWidget::cellDoubleClicked, &d, &QDialog::accept);
  d.resize(480, 320);
  if (d.exec() != QDialog::Accepted || table->currentRow() < 0) return std::nullopt;
  return static_cast<size_t>(table->currentRow());
}

// One key in answer to the question.
char ask_one_key() {
  // Takes the first key pressed as the answer. A key without text, such as an arrow, counts as a
  // blank, and closing the window without a key gives 0.
  QDialog d;
  d.setWindowTitle("xEditFmt");
  auto* layout = new QVBoxLayout(&d);
  layout->addWidget(new QLabel("Siempre o sólo papel Blanco (S|B) -> "));
  char answer = 0;
  struct KeyCatcher : QObject {
    char* answer;
    QDialog* dialog;
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() != QEvent::KeyPress) return false;
      QString t = static_cast<QKeyEvent*>(e)->text();
      *answer = t.isEmpty() ? ' ' : t[0].toLatin1();
      dialog->accept();
      // The key is used up here; otherwise Esc would also reach QDialog and reject it.
      return true;
    }
  } catcher;
  catcher.answer = &answer;
  catcher.dialog = &d;
  d.installEventFilter(&catcher);
  d.exec();
  return answer;
}

// fromUtf8() puts a replacement character for malformed bytes, so only well-formed text comes back
// unchanged. A lone byte F1, the ñ of code page 1252, returns as the three bytes EF BF BD and
// gives false.
bool valid_utf8(const QByteArray& bytes) {
  QString s = QString::fromUtf8(bytes);
  return s.toUtf8() == bytes;
}

}  // namespace

QtLetterFormatEditor::QtLetterFormatEditor(const QString& file, const xkernel::ResultCursor& items, QWidget* parent)
    : QDialog(parent), file_(file), items_(items) {
  setWindowTitle(file);
  auto* layout = new QVBoxLayout(this);
  text = new QPlainTextEdit;
  text->setFont(QFont("Courier New", 10));
  layout->addWidget(text);
  // The file may be in UTF-8 or in code page 1252, the one save() writes. Plain ASCII reads the
  // same both ways; other text is taken as 1252 only when it is not valid UTF-8.
  QByteArray bytes = QByteArray::fromStdString(xkernel::ReadStringfromFile(file.toStdString()));
  text->setPlainText(valid_utf8(bytes) ? QString::fromUtf8(bytes)
                                       : QString::fromStdString(xkernel::from_cp1252(bytes.toStdString())));
  if (!QFile::exists(file)) save();  // the file exists from the start
  // Set here as defaults, so a caller can replace either question once the editor is built. items_
  // is a reference and must outlive the editor.
  choose_item = browse_items;
  ask_always = ask_one_key;
  auto* f4 = new QShortcut(Qt::Key_F4, this);
  f4->setContext(Qt::WindowShortcut);
  connect(f4, &QShortcut::activated, this, [this, f4] {
    f4->setEnabled(false);  // no second F4 while the first is asking
    selitem();
    f4->setEnabled(true);
  });
  resize(640, 420);
}

// Asks for the item first; Esc there ends it without the second question. The marker goes in at
// the text cursor, and when the library returns none the text stays as it is.
void QtLetterFormatEditor::selitem() {
  std::optional<size_t> row = choose_item(items_);
  if (!row) return;
  char answer = ask_always();
  if (std::optional<std::string> marker = xkernel::selitem(items_, row, answer))
    text->insertPlainText(QString::fromStdString(*marker));
}

// True only when the whole text was written. For an empty text the expected count is 0, which
// proves little, so the file's existence is checked too.
bool QtLetterFormatEditor::save() {
  std::string bytes = xkernel::to_cp1252(text->toPlainText().toStdString());
  return xkernel::WriteFileFromString(file_.toStdString(), bytes) == static_cast<long>(bytes.size()) &&
         QFile::exists(file_);
}

// accept(), reject() and closing the window all come through done(), so leaving with Esc saves as
// well.
void QtLetterFormatEditor::done(int r) {
  save();
  QDialog::done(r);
}

// ---- installation ----

namespace {

// "Description:EXT;..." as a file dialog's filters.
QString filters(const std::string& types) {
  // "Excel:XLS;Texto:TXT" becomes "Excel (*.xls *.XLS);;Texto (*.txt *.TXT)". Both spellings are
  // listed because file names on Linux distinguish case.
  QStringList out;
  for (const QString& entry : QString::fromStdString(types).split(';', Qt::SkipEmptyParts)) {
    QString desc = entry.section(':', 0, 0), ext = entry.section(':', 1, 1);
    // The arguments are filled in together in one pass, so a % sign in the description is not
    // taken for a placeholder.
    out << QString("%1 (*.%2 *.%3)").arg(desc, ext.toLower(), ext.toUpper());
  }
  return out.join(";;");
}

}  // namespace

// The dialogs live on the stack and exec() blocks until they close, so the references handed in
// stay valid. Each takes the active window as its parent, or none when there is no active window.
void install_qt_library_dialogs() {
  xkernel::set_export_dialog_runner([](xkernel::CW549& model) {
    QtExportDialog d(model, QApplication::activeWindow());
    // The result of exec() is not needed: the outcome is already in the model.
    d.exec();
  });
  xkernel::set_file_chooser([](const std::string& types) {
    QFileDialog d(QApplication::activeWindow(), "Seleccionar archivo", QString(), filters(types));
    d.setLabelText(QFileDialog::FileName, "Archivo");
    d.setLabelText(QFileDialog::Accept, "Seleccionar");
    // An empty string tells the library that nothing was chosen.
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::string();
    return d.selectedFiles().front().toStdString();
  });
  xkernel::set_credentials_prompt([](const std::string& server, const std::string& user) {
    QtCredentialsDialog d(QString::fromStdString(server), QString::fromStdString(user), QApplication::activeWindow());
    std::optional<xkernel::Credentials> c;
    if (d.exec() == QDialog::Accepted) c = xkernel::Credentials{d.user->text().toStdString(), d.password->text().toStdString()};
    // Cleared on both ways out, and only after the accepted text has been copied into c.
    d.password->clear();
    return c;
  });
  xkernel::set_letter_format_editor([](const std::string& file, const xkernel::ResultCursor& items) {
    QtLetterFormatEditor editor(QString::fromStdString(file), items, QApplication::activeWindow());
    editor.exec();
  });
  xkernel::set_text_printer([](const std::string& text) {
    QPrinter printer;
    QPrintDialog d(&printer, QApplication::activeWindow());
    if (d.exec() != QDialog::Accepted) return false;
    return print_text(printer, QString::fromStdString(text));
  });
}

// Walks down the page by baselines: y is where the next line's letters stand, starting one ascent
// below the top.
bool print_text(QPrinter& printer, const QString& text) {
  QPainter g;
  if (!g.begin(&printer)) return false;
  QFont font("Courier New", 10);
  font.setStyleHint(QFont::TypeWriter);
  g.setFont(font);
  // Measured for the printer, whose resolution differs from the screen's; screen metrics would
  // space the lines wrongly.
  QFontMetrics m(font, &printer);
  const QRect page = g.viewport();
  int y = m.ascent();
  // Dropping the carriage returns lets CRLF text split cleanly. A final line break leaves an empty
  // last line, which takes up its space too.
  for (const QString& line : QString(text).remove('\r').split('\n')) {
    if (y + m.descent() > page.height()) {
      printer.newPage();
      y = m.ascent();
    }
    g.drawText(0, y, line);
    y += m.lineSpacing();
  }
  return g.end();
}

}  // namespace brevant
