// ptraimpc: the default imputation of one item of the automatic accounts,
// which the family screens give a new subfamily's consumption account.
#pragma once

#include "runtime/support/decimal.h"

namespace brevant {

// The imputation of item `item` at row set 0 of CONAUT; 0.000 when the item
// has no row. Reads only.
void ptraimpc(int item, Decimal& imputation);

}  // namespace brevant
