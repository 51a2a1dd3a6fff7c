// tmarcas: the brands screen. It keeps the MARCAS rows one at a time on the
// transaction pattern, a code and a name; a brand that a model names is not
// deleted.
#pragma once

#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

class CT315 : public QVTransaction {
 public:
  // `dummy` is kept and handed back; the screen always opens free.
  explicit CT315(long dummy);
  long av16dumy = 0;
  // The brand list's choice, or the code on screen when nothing was chosen:
  // the brand at or after it is shown at once, without asking about
  // unwritten changes.
  void DoSelect() override;
};

// Runs the screen modal; `dummy` comes back as it was given.
void tmarcas(long& dummy);

// Registers the screen as "tmarcas" for the brand list's "Agregar".
void register_tmarcas();

}  // namespace brevant
