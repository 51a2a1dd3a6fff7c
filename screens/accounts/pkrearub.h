// pkrearub: the account and the imputation of an outside account that no
// imputation carries yet. The account number is the outside code read as a
// number; the imputation takes the first free code from the number divided
// by 100 (the first six digits of a longer code), in steps of 0.01. Both
// rows are committed and the new code comes back in `code`; 0 when no
// imputation could be made for the outside account.
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant {

void pkrearub(Decimal& code, const std::string& outside_code, const std::string& outside_name);

// The account number of an outside code: its leading digits after the
// blanks, 0 when it starts with none.
long outside_account_number(const std::string& outside_code);
// Where the search for a free imputation code starts for an outside code.
Decimal first_candidate(const std::string& outside_code);

}  // namespace brevant
