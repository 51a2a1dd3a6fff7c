// ttalles: the sizes screen. It keeps the TALLES rows one at a time: a number,
// an abbreviation and a description, both in capitals; a size that a map, a
// product or a product master's sizes name is not deleted.
#pragma once

#include "screens/catalogue/classification_screens.h"

namespace brevant {

class CT507 : public ClassificationScreen {
 public:
  CT507();
};

// Runs the screen modal.
void ttalles();

// Registers the screen as "ttalles" for its selection list's "Agregar".
void register_ttalles();

}  // namespace brevant
