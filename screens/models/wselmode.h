// wselmode: the selection list of vehicle models. It lists COMODE by code
// from a lowest code and by a description prefix, hands back the code of the
// confirmed model, and opens the models screen free from "Agregar".
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1385 : public QVWorkPanel {
 public:
  // `code` is the caller's model; it neither filters nor positions the list.
  explicit CW1385(const std::string& code);
  // The confirmed code, or the code passed when the list closed without one.
  std::string code() const;
  // Opens the models screen with a blank model, then reloads.
  void AgregarEvent() override;
};

// Opens the list modal; afterwards `code` holds the confirmed model (15
// blanks from an empty list), or what it held before when the list was
// closed without a choice.
void wselmode(std::string& code);

}  // namespace brevant
