// wselcpre: the selection list of supplier price lists (LISTA rows of type
// "C"), from a lowest code and by a description prefix. It adds nothing:
// "Agregar" only reloads.
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1298 : public QVWorkPanel {
 public:
  explicit CW1298(long code);
  long code() const;
};

// Afterwards `code` holds the confirmed list code (0 from an empty list),
// or what it held before when closed without a choice.
void wselcpre(long& code);

}  // namespace brevant
