// The two folder procedures: a new folder of this system (FOLDER) and a
// folder registered in the outside accounting system's table (YCARPET).
// Both keep a duplicate to themselves (nothing is written, nothing shown)
// and commit the connection's whole open transaction when they end.
#pragma once

#include <string>

#include "runtime/support/decimal.h"

namespace brevant {

// Creates folder `number` of `type` with `description`, the user logged on
// at this workstation as its creator (0 without one) and the current date
// and time as its creation stamp; every other column empty.
void pgencarp(const std::string& type, long number, const std::string& description);

// Registers folder `number` of the outside `type` with `name` under the
// outside company `branch`. Numbers are written as whole numbers (12.6 as
// 13); a number too wide for its column is not written and the operator is
// told.
void pkreacar(const std::string& type, const Decimal& number, const std::string& name, const Decimal& branch);

// The text of a number too wide for the outside folder's columns.
inline const char* k_outside_number_too_wide = "Número de carpeta o empresa demasiado largo para el sistema externo";

}  // namespace brevant
