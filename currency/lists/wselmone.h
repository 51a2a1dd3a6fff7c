// wselmone: the selection list of currencies. It lists MONEDA by code from
// a lowest code and by a name prefix, hands back the code of the confirmed
// currency, and opens the currency screen from "Agregar".
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1386 : public QVWorkPanel {
 public:
  // `code` is the caller's currency; it neither filters nor positions the list.
  explicit CW1386(long code);
  // The confirmed code, or the code passed when the list closed without one.
  long code() const;
};

// Opens the list modal; afterwards `code` holds the confirmed currency, or
// what it held before when the list was closed without a choice.
void wselmone(long& code);

}  // namespace brevant
