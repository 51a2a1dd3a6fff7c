// The Open With dialog of ShellDoc on Qt: the programs the desktop knows in
// a list, a field for a command of one's own, "Abrir" and "Cancelar".
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <optional>
#include <string>
#include <vector>

#include "runtime/support/qvshell.h"

namespace brevant {

class QtOpenWithDialog : public QDialog {
 public:
  QtOpenWithDialog(const std::string& file, const std::vector<DesktopProgram>& programs, QWidget* parent = nullptr);
  QListWidget* programs;
  QLineEdit* command;
  QPushButton* open_button;
  // The command typed when there is one, else the chosen program's; nothing
  // when neither.
  std::optional<std::string> choice() const;

 private:
  void update_open();
  std::vector<DesktopProgram> programs_;
};

// Runs the dialog modally: its choice when "Abrir" is pressed (or a program
// double-clicked), nothing when cancelled.
std::optional<std::string> run_qt_open_with(const std::string& file, const std::vector<DesktopProgram>& programs);

}  // namespace brevant
