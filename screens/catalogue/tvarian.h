// tvarian: the variants screen. It keeps the VARIAN rows one at a time: a
// number from 1 to 9, an abbreviation in capitals and a description as typed; a
// variant that a map, a product or a product master's variants name is not
// deleted.
#pragma once

#include "screens/catalogue/classification_screens.h"

namespace brevant {

class CT522 : public ClassificationScreen {
 public:
  CT522();
};

// Runs the screen modal.
void tvarian();

// Registers the screen as "tvarian" for its selection list's "Agregar".
void register_tvarian();

}  // namespace brevant
