// wverpadr: the list of group accounts (codes ending in 000), from a lowest
// code and by a name prefix; it hands back the confirmed group code. It
// opens nothing: its "Agregar" only reloads.
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1836 : public QVWorkPanel {
 public:
  explicit CW1836(long code);
  long code() const;
  void StartEvent() override;
  void AgregarEvent() override;
  // Only group accounts whose name matches the name filter.
  bool AcceptRow() override;
  // The query takes only the code: the name is compared row by row.
  void BindQuery(Statement& query) override;
};

void wverpadr(long& code);

}  // namespace brevant
