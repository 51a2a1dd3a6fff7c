// tmodelo: the vehicle models screen. It keeps the COMODE rows (code,
// description, brand) on the transaction pattern, with the user panel in its
// header, and the years of each model (ANIOS) in a grid level under it. A
// model with years is not deleted; a year that a vehicle, a folder or a
// product model names is not deleted.
#pragma once

#include <string>

#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

class CT330 : public QVTransaction {
 public:
  // A blank code leaves the screen free; another code holds it on that model.
  explicit CT330(const std::string& model);
  std::string av15model;  // the entry code, given back unchanged
};

// Runs the screen modal; `model` comes back as it was given.
void tmodelo(std::string& model);

// Registers the screen as "tmodelo" for the "Agregar" of the model lists.
void register_tmodelo();

}  // namespace brevant
