// The operator of the windowed programs: status messages in the status
// toolbar's message panel, message boxes as QMessageBox, and a keyboard poll
// that keeps the window responsive while it waits.
#pragma once

#include <QMessageBox>

#include "runtime/support/operator.h"

namespace brevant {

// The operator interface's buttons, icons and answers in Qt's terms.
QMessageBox::StandardButtons qt_buttons(Buttons b);
QMessageBox::StandardButton qt_button(Answer a);
QMessageBox::Icon qt_icon(Icon i);
Answer qt_answer(int button, Answer fallback);
// The box's standard buttons captioned in the system's language (Sí, No,
// Aceptar, Cancelar, Reintentar, ...), not the toolkit's English.
void qt_spanish_buttons(QMessageBox& box);

class QtOperator : public Operator {
 public:
  void status(const std::string& text) override;
  Answer message_box(const std::string& text, const std::string& title, Icon icon,
                     Buttons buttons, Answer default_answer) override;
  int poll_key(double seconds) override;
  // Hands a file:, http: or https: URL to the desktop's viewer; any other
  // is refused, so no program is ever started from here.
  bool open_url(const std::string& url) override;
};

}  // namespace brevant
