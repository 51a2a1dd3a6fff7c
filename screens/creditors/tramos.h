// tramos: the lines-of-business screen. It keeps the RAMOS rows one at a
// time on the transaction pattern, a code and a name; a line of business
// that a customer or a creditor holds is not deleted.
#pragma once

#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

class CT447 : public QVTransaction {
 public:
  // A `code` other than 0 holds the screen on that line of business.
  explicit CT447(long code);
  long av15codram = 0;
  // The lines-of-business list's choice: the line of business at or after
  // it is shown for update, without asking about unwritten changes.
  void DoSelect() override;
};

// Runs the screen modal; `code` comes back as it was given.
void tramos(long& code);

// Registers the screen as the module "tramos", which the list's "Agregar" opens.
void register_tramos();

}  // namespace brevant
