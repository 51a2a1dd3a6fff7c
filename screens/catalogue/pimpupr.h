// pimpupr: carries a subfamily's changed sales imputation into the price
// lists of its products.
#pragma once

#include "runtime/support/decimal.h"

namespace brevant {

// Asks whether the price lists follow the change; on Yes every price row of
// a product of (family, subfamily) whose imputation is still `previous`
// takes `next`. Commits the connection whatever the answer, so whatever the
// caller wrote before is committed with it. A row another workstation keeps
// past the lock wait is left as it is.
void pimpupr(int family, long subfamily, const Decimal& previous, const Decimal& next);

inline const char* k_pimpupr_question = "Modifica Imputación en Listas de Precios";
inline const char* k_pimpupr_title = "Modifica Imputación";

}  // namespace brevant
