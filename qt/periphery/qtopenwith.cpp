// The Open With dialog: Qt's list, field and buttons; ShellDoc decides what
// is run with its answer.
#include "qt/periphery/qtopenwith.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace brevant {

// List rows are added in the order of `programs_` and must stay so, since choice() uses the row
// number as an index into it; sorting the list would run the wrong program.
QtOpenWithDialog::QtOpenWithDialog(const std::string& file, const std::vector<DesktopProgram>& list, QWidget* parent)
    : QDialog(parent), programs_(list) {
  setWindowTitle("Abrir con");
  auto* layout = new QVBoxLayout(this);
  auto* about = new QLabel("Elija el programa con el que abrir " + QFileInfo(QString::fromStdString(file)).fileName() + ":");
  about->setToolTip(QString::fromStdString(file));
  layout->addWidget(about);
  programs = new QListWidget;
  for (const DesktopProgram& p : programs_) {
    auto* item = new QListWidgetItem(QString::fromStdString(p.name), programs);
    item->setToolTip(QString::fromStdString(p.exec));
  }
  layout->addWidget(programs);
  layout->addWidget(new QLabel("Otro programa:"));
  command = new QLineEdit;
  command->setPlaceholderText("orden y argumentos; %f es el archivo");
  layout->addWidget(command);
  auto* buttons = new QDialogButtonBox;
  open_button = buttons->addButton("Abrir", QDialogButtonBox::AcceptRole);
  buttons->addButton("Cancelar", QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(programs, &QListWidget::currentRowChanged, this, [this] { update_open(); });
  // A double click accepts directly, without passing through the Open button.
  connect(programs, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
  connect(command, &QLineEdit::textChanged, this, [this] { update_open(); });
  resize(420, 360);
  // Sets the button's first state, since the signals above fire only on later changes.
  update_open();
}

// Typed text wins over the selected row: with "gimp %f" in the field and row 2 selected, "gimp %f"
// is returned. A field holding only blanks counts as empty. The row is -1 when nothing is
// selected, so it is tested before the cast to an unsigned index.
std::optional<std::string> QtOpenWithDialog::choice() const {
  const QString typed = command->text().trimmed();
  if (!typed.isEmpty()) return typed.toStdString();
  const int row = programs->currentRow();
  if (row >= 0 && static_cast<size_t>(row) < programs_.size()) return programs_[static_cast<size_t>(row)].exec;
  return std::nullopt;
}

// Uses the same rule as the final answer, so the button is enabled exactly when choice() has
// something to return.
void QtOpenWithDialog::update_open() { open_button->setEnabled(choice().has_value()); }

// A cancel gives no value even if a program was selected or typed. The answer is read from the
// widgets after exec(), while the dialog still exists.
std::optional<std::string> run_qt_open_with(const std::string& file, const std::vector<DesktopProgram>& programs) {
  QtOpenWithDialog dialog(file, programs);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.choice();
}

}  // namespace brevant
