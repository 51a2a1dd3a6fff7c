// The command-button row of the dialogs and the lists' work panels.
#include "runtime/forms/panels/qvbuttonrow.h"

namespace brevant {

void qv_button_row(QVForm& form, const std::string& prefix, QVButtonPlace place,
                   std::initializer_list<QVRowButton> buttons) {
  int left = place.left, top = place.top;
  for (const QVRowButton& row : buttons) {
    CQVCommandButton& b = form.Add<CQVCommandButton>(prefix + row.suffix, row.caption);
    b.qv_level = 2;
    b.Left = left;
    b.Top = top;
    b.Width = 96;
    b.Height = 30;
    b.rules.click = row.click;
    *row.made = &b;
    left += place.step_left;
    top += place.step_top;
  }
}

void qv_dialog_buttons(QVForm& form, const std::string& prefix, QVButtonPlace place, CQVCommandButton*& confirm,
                       CQVCommandButton*& close, CQVCommandButton*& help) {
  qv_button_row(form, prefix, place,
                {{&confirm, "b4", "Confirmar", [&form] { form.DoEnter(); }},
                 {&close, "b5", "Cerrar", [&form] { form.DoEscape(); }},
                 {&help, "b6", "Ayuda", [&form] { form.DoHelp(); }}});
  // "Cerrar" closes as Esc does: a field's refused text never holds it open.
  close->closes_form = true;
}

}  // namespace brevant
