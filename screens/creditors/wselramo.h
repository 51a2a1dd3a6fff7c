// wselramo: the selection list of lines of business. It lists RAMOS from a
// lowest code and by a name prefix, hands back the confirmed code, and
// opens the lines-of-business screen from "Agregar".
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1453 : public QVWorkPanel {
 public:
  // `code` is the caller's line of business; it neither filters nor
  // positions the list.
  explicit CW1453(long code);
  long code() const;
};

// Opens the list modal; afterwards `code` holds the confirmed code (0 from
// an empty list), or what it held before when closed without a choice.
void wselramo(long& code);

}  // namespace brevant
