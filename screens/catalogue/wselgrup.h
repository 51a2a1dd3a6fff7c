// wselgrup: the selection list of product groups. It lists GRUPOS by code from
// a lowest code and by a description prefix and hands back the confirmed code.
// Its "Agregar" opens the screen that keeps the table.
#pragma once

#include "screens/catalogue/classification_lists.h"

namespace brevant {

class CW1355 : public NumberList {
 public:
  // `code` is the caller's group; it neither filters nor positions the list.
  explicit CW1355(long code);
};

// Opens the list modal; afterwards `code` holds the confirmed group, or
// what it held before when the list was closed without a choice.
void wselgrup(long& code);

}  // namespace brevant
