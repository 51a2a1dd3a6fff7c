// torigen: the origins screen. It keeps the ORIGEN rows one at a time: a
// number, a code and a description, both in capitals; an origin that a product
// or a product master's origins name is not deleted.
#pragma once

#include "runtime/forms/qvtransaction.h"

namespace brevant {

class CT363 : public QVTransaction {
 public:
  CT363();
};

// Runs the screen modal.
void torigen();

// Registers the screen as "torigen" for its selection list's "Agregar".
void register_torigen();

}  // namespace brevant
