// telabor: the elaboration screen. It keeps ELABOR, the sections that a
// subfamily may name as its elaboration; an elaboration is named by its
// section, and only a section's code is accepted.
#pragma once

#include "screens/catalogue/measures_screens.h"

namespace brevant {

class CT183 : public CatalogueScreen {
 public:
  CT183();
};

// Runs the screen modal.
void telabor();

// Registers the screen as "telabor" for the elaboration list's "Agregar".
void register_telabor();

}  // namespace brevant
