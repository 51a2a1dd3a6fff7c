// tmedida: the measures screen. It keeps the units of measure of MEDIDA, a
// code and a description, one at a time.
#pragma once

#include "screens/catalogue/measures_screens.h"

namespace brevant {

class CT321 : public CatalogueScreen {
 public:
  CT321();
};

// Runs the screen modal.
void tmedida();

// Registers the screen as "tmedida" for the measure list's "Agregar".
void register_tmedida();

}  // namespace brevant
