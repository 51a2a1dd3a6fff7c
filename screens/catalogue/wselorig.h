// wselorig: the selection list of product origins. It lists ORIGEN by number
// from a lowest number and by description and abbreviation prefixes and hands
// back the confirmed number. Its "Agregar" opens the screen that keeps the
// table.
#pragma once

#include "screens/catalogue/classification_lists.h"

namespace brevant {

class CW1410 : public NumberList {
 public:
  // `code` is the caller's origin; it neither filters nor positions the list.
  explicit CW1410(long code);
};

// Opens the list modal; afterwards `code` holds the confirmed origin, or
// what it held before when the list was closed without a choice.
void wselorig(long& code);

}  // namespace brevant
