// wselmark: the selection list of vehicle brands. It lists MARCAS by code
// from a lowest code and by a name prefix, hands back the code of the
// confirmed brand, and opens the brands screen from "Agregar".
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1378 : public QVWorkPanel {
 public:
  // `code` is the caller's brand; it neither filters nor positions the list.
  explicit CW1378(const std::string& code);
  // The confirmed code, or the code passed when the list closed without one.
  std::string code() const;
};

// Opens the list modal; afterwards `code` holds the confirmed brand (10
// blanks from an empty list), or what it held before when the list was
// closed without a choice.
void wselmark(std::string& code);

}  // namespace brevant
