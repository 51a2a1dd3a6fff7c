// wselzona: the selection list of zones, from a lowest code and by a
// description prefix; "Agregar" opens the zones screen.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1505 : public QVWorkPanel {
 public:
  explicit CW1505(const std::string& code);
  std::string code() const;
};

// Afterwards `code` holds the confirmed zone (4 blanks from an empty list),
// or what it held before when closed without a choice.
void wselzona(std::string& code);

}  // namespace brevant
