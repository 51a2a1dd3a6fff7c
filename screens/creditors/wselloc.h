// wselloc: the selection list of localities, from a lowest code and by a
// description prefix, with each locality's MTSS code shown. "Agregar" asks
// pnewloca for the next free code and opens the localities screen on it.
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1371 : public QVWorkPanel {
 public:
  explicit CW1371(long code);
  long code() const;

 protected:
  void AgregarEvent() override;
};

// Afterwards `code` holds the confirmed locality (0 from an empty list), or
// what it held before when closed without a choice.
void wselloc(long& code);

// The next free locality code: one above the highest in LOCALI, 1 when
// there is none.
void pnewloca(long& code);

}  // namespace brevant
