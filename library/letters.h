// Amounts in Spanish words with their cents as a fraction of one hundred, as
// printed on cheques and receipts: 1234.56 is "un mil doscientos treinta y
// cuatro con 56/100.". The amount is rounded to cents first; an amount below
// 1 is written as "cero" and its cents. Negative amounts and amounts of
// 10^15 or more cannot be written and give the empty text.
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant::xkernel {

// Lower case, the singular million and billion as "millón, " and "billón, ".
void xLetter(const Decimal& amount, std::string& text);
// Capitals except the conjunction "y" and " con ".
void xUpperLetter(const Decimal& amount, std::string& text);
// Lower case, "millon, " and "billon, " without accent.
std::string xLetra(const Decimal& amount);

}  // namespace brevant::xkernel
