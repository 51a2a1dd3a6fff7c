// wseliva: the selection list of tax codes. It lists IVAS by code from a
// lowest code and by a description prefix, hands back the code of the
// confirmed row (0 from an empty list), and opens the tax-code screen free
// from "Agregar".
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1366 : public QVWorkPanel {
 public:
  // `code` is the caller's tax code; it neither filters nor positions the list.
  explicit CW1366(long code);
  // The confirmed code, 0 after a confirmation on an empty list, or the code
  // passed in when the list closed without a choice.
  long code() const;
  // Opens the tax-code screen with code 0, then reloads.
  void AgregarEvent() override;
};

// Opens the list modal; afterwards `code` holds what code() answers.
void wseliva(long& code);

}  // namespace brevant
