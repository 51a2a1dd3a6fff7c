// wsmonzrn: the list of the outside accounting system's currencies
// (YMONEDA). Confirming one hands back the code of the MONEDA currency that
// points to it, which pkreamon creates first when there is none.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1513 : public QVWorkPanel {
 public:
  explicit CW1513(long code);
  long code() const;

  void StartEvent() override;
  void AgregarEvent() override;
  void EnterEvent() override;
  bool AcceptRow() override;

 private:
  // The MONEDA currency pointing to an outside code; 0 when none does.
  long lookup(const std::string& outside_code);
};

void wsmonzrn(long& code);

}  // namespace brevant
