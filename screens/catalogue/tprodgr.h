// tprodgr: the product groups screen. It keeps the GRUPOS rows one at a time: a
// code and a description in capitals; a group that a product, a product master
// or a supplier family names is not deleted.
#pragma once

#include "screens/catalogue/classification_screens.h"

namespace brevant {

class CT423 : public ClassificationScreen {
 public:
  explicit CT423(long dummy);
  long av16dumy = 0;  // kept and handed back
};

// Runs the screen modal; `dummy` comes back as it was given.
void tprodgr(long& dummy);

// Registers the screen as "tprodgr" for its selection list's "Agregar".
void register_tprodgr();

}  // namespace brevant
