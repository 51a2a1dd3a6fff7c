// tfamili: the families and subfamilies screen. It keeps the FAMILI rows
// (name, clearance sales, decimals, the range of masters, the preferred
// range and two products) on the transaction pattern with the user panel in
// its header, and under the family one subfamily at a time (SUBFAM) with its
// flags, tax, kind, related products and accounts on the pages
// "Comportamiento" and "Imputaciones". A family that masters, purchase
// budgets or subfamilies name is not deleted; nor is a subfamily that
// products, sector imputations, segments or policies name.
#pragma once

#include <memory>

#include "runtime/forms/trn/qvtransaction.h"
#include "screens/catalogue/subfamily_level.h"

namespace brevant {

// What the screen keeps beside its records.
struct FamiliesState {
  std::shared_ptr<SubfamilyState> subfamily = std::make_shared<SubfamilyState>();
  long interest_switch = 0;  // 1: the financial-interest product is hidden
};

class CT215 : private FamiliesState, public QVTransaction {
 public:
  // 0 leaves the family free; another code holds the screen on that family.
  explicit CT215(long code);
  long av16cod;  // the entry code, given back unchanged

  SubfamilyState& subfamily_state() { return *subfamily; }
  QVSubLevel& subfamilies() { return *sublevels.front(); }

 protected:
  void StartEvent() override;
};

// Runs the screen modal; `code` comes back as it was given. While the screen
// is open a second call shows no second one.
void tfamili(long& code);

}  // namespace brevant
