// palimpu: adds the imputation `code` for `account` unless the code exists
// already; `ok` becomes "S" when it did (nothing inserted), "N" otherwise.
// Commits.
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant {

void palimpu(const Decimal& code, long account, std::string& ok);

}  // namespace brevant
