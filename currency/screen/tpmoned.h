// tpmoned: the currency screen. It keeps the MONEDA rows one at a time on
// the transaction pattern: code, name, symbol, tax-authority code, the
// rounding steps and the quotation kind; a currency that any of 23 tables
// names is not deleted.
#pragma once

#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

class CT395 : public QVTransaction {
 public:
  // `code` 0 opens on the lowest currency; another code holds the key on it.
  explicit CT395(long code);
  long AV15Mon = 0;
};

// Runs the screen modal; `code` comes back as it was given.
void tpmoned(long& code);

// Registers the screen as "tpmoned" for the currency list's "Agregar".
void register_tpmoned();

}  // namespace brevant
