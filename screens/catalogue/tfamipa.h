// tfamipa: the single-family screen. It shows the family its caller hands
// over (the subfamily list's "Agregar"), lets the user change the family's
// shopping-centre commission, and keeps the family's subfamilies one at a
// time on a single page, with the same subfamily level as the families
// screen laid out on the form. A committed delete of the family closes it.
#pragma once

#include <memory>

#include "runtime/forms/trn/qvtransaction.h"
#include "screens/catalogue/subfamily_level.h"

namespace brevant {

struct SingleFamilyState {
  std::shared_ptr<SubfamilyState> subfamily = std::make_shared<SubfamilyState>();
};

class CT216 : private SingleFamilyState, public QVTransaction {
 public:
  // The screen is held on family `code`.
  explicit CT216(long code);
  long av16cod;  // the entry code, given back unchanged

  SubfamilyState& subfamily_state() { return *subfamily; }
  QVSubLevel& subfamilies() { return *sublevels.front(); }

 protected:
  void StartEvent() override;
};

// Runs the screen modal on the family; `code` comes back as it was given.
void tfamipa(long& code);

}  // namespace brevant
