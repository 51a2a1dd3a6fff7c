// The row of command buttons that the dialogs and the lists' work panels
// carry (Confirmar, a close button, Ayuda, and a panel's own), made one way
// for all of them: a form says only where its row stands.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvform.h"

namespace brevant {

// Where the first button stands and how far each next one stands from the
// one before: across for a row, down for a column.
struct QVButtonPlace {
  int left = 0;
  int top = 0;
  int step_left = 0;
  int step_top = 0;
};

// One button of a row: where the form keeps it, its name after the form's
// prefix ("b4"), its caption and what a click does.
struct QVRowButton {
  CQVCommandButton** made;
  const char* suffix;
  const char* caption;
  std::function<void()> click;
};

// Adds the buttons in the order given, which is their order on the form,
// each 96 by 30 on level 2.
void qv_button_row(QVForm& form, const std::string& prefix, QVButtonPlace place,
                   std::initializer_list<QVRowButton> buttons);

// A dialog's row: Confirmar (b4), Cerrar (b5) and Ayuda (b6), which click the
// form's DoEnter, DoEscape and DoHelp.
void qv_dialog_buttons(QVForm& form, const std::string& prefix, QVButtonPlace place, CQVCommandButton*& confirm,
                       CQVCommandButton*& close, CQVCommandButton*& help);

}  // namespace brevant
