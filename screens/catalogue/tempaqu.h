// tempaqu: the packaging screen. It keeps the packagings of EMPAQU, a code
// and a description, one at a time; every code the field admits is taken.
#pragma once

#include "screens/catalogue/measures_screens.h"

namespace brevant {

class CT184 : public CatalogueScreen {
 public:
  CT184();
};

// Runs the screen modal.
void tempaqu();

// Registers the screen as "tempaqu" for the packaging list's "Agregar".
void register_tempaqu();

}  // namespace brevant
