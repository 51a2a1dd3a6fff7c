// wselorig: the selection list of product origins. It lists ORIGEN by number
// from a lowest number and by description and abbreviation prefixes and hands
// back the confirmed number. Its "Agregar" opens the screen that keeps the
// table.
#pragma once

#include "runtime/forms/qvworkpanel.h"

namespace brevant {

class CW1410 : public QVWorkPanel {
 public:
  // `code` is the caller's origin; it neither filters nor positions the list.
  explicit CW1410(long code);
  // The confirmed code, 0 from an empty list, or the code passed when the
  // list closed without a choice.
  long code() const;
};

// Opens the list modal; afterwards `code` holds the confirmed origin, or
// what it held before when the list was closed without a choice.
void wselorig(long& code);

}  // namespace brevant
