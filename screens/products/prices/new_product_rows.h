// The rows a newly inserted product needs beside its master record: a stock
// row in every depot and a row without a price in every sales price list.
// Both procedures commit their own work (and with it the caller's).
#pragma once

#include "runtime/support/decimal.h"

namespace brevant {

// A stock row in every depot the product has none in, with the product's
// minimum stock; a maximum stock of 0 becomes 100.
void pfildepo(Decimal& product);

// A row in every sales list but the one the sales preferences name, with no
// price. A tax code or sales imputation of 0 takes the product's
// subfamily's, a price unit divisor of 0 or less becomes 1; the three come
// back as the rows were written.
void pfillist(Decimal& product, int& tax, Decimal& price_unit, Decimal& imputation);

}  // namespace brevant
