// wsrubzrn: the list of the outside accounting system's accounts of type
// "D" (YRUBROS). Confirming one hands back the imputation that carries its
// code, which pkrearub creates first, with its account, when none does.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1522 : public QVWorkPanel {
 public:
  explicit CW1522(const Decimal& code);
  Decimal code() const;

  void StartEvent() override;
  void AgregarEvent() override;
  void EnterEvent() override;
  bool AcceptRow() override;

 private:
  // The imputation carrying an outside code, the last one read; 0 when none.
  Decimal lookup(const std::string& outside_code);
};

void wsrubzrn(Decimal& code);

}  // namespace brevant
