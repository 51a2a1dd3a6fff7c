// wseltalle: the selection list of sizes. It lists TALLES by number from a
// lowest number and by abbreviation and description prefixes and hands back the
// confirmed number. Its "Agregar" opens the screen that keeps the table.
#pragma once

#include "screens/catalogue/classification_lists.h"

namespace brevant {

class CW1489 : public NumberList {
 public:
  // `code` is the caller's size; it neither filters nor positions the list.
  explicit CW1489(long code);
};

// Opens the list modal; afterwards `code` holds the confirmed size, or
// what it held before when the list was closed without a choice.
void wseltalle(long& code);

}  // namespace brevant
