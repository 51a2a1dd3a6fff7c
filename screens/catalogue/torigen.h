// torigen: the origins screen. It keeps the ORIGEN rows one at a time: a
// number, a code and a description, both in capitals; an origin that a product
// or a product master's origins name is not deleted.
#pragma once

#include "screens/catalogue/classification_screens.h"

namespace brevant {

class CT363 : public ClassificationScreen {
 public:
  CT363();
};

// Runs the screen modal.
void torigen();

// Registers the screen as "torigen" for its selection list's "Agregar".
void register_torigen();

}  // namespace brevant
