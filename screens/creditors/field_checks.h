// Checks behind the creditor's fields: the tax identifier (RUC), another
// creditor holding the same identifier, and the account name behind an
// imputation. None of them writes or commits.
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant {

// `message` becomes "OK" or the message of the first rule `ruc` breaks.
void pctrlruc(const std::string& ruc, std::string& message);

// `found` becomes 1 when a creditor other than `creditor` holds `ruc`.
void pcrucacr(long creditor, const std::string& ruc, long& found);

// `name` becomes the name of the account the imputation points to (blank
// when that account is missing); unchanged when there is no imputation.
void pgetder(const Decimal& imputation, std::string& name);

}  // namespace brevant
