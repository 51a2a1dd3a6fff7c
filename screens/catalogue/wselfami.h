// wselfami: the selection list of product families. It lists FAMILI by code
// from a lowest code and by a description prefix, with each family's range of
// masters and its end-of-season flag, and hands back the confirmed code. Its
// "Agregar" opens the screen that keeps the table.
#pragma once

#include "screens/catalogue/classification_lists.h"

namespace brevant {

class CW1342 : public NumberList {
 public:
  // `code` is the caller's family; it neither filters nor positions the list.
  explicit CW1342(long code);
};

// Opens the list modal; afterwards `code` holds the confirmed family, or
// what it held before when the list was closed without a choice.
void wselfami(long& code);

}  // namespace brevant
