// wselvari: the selection list of variants. It lists VARIAN by number from a
// lowest number and by abbreviation and description prefixes (the description
// as typed) and hands back the confirmed number. Its "Agregar" opens the screen
// that keeps the table.
#pragma once

#include "screens/catalogue/classification_lists.h"

namespace brevant {

class CW1501 : public NumberList {
 public:
  // `code` is the caller's variant; it neither filters nor positions the list.
  explicit CW1501(long code);
};

// Opens the list modal; afterwards `code` holds the confirmed variant, or
// what it held before when the list was closed without a choice.
void wselvari(long& code);

}  // namespace brevant
