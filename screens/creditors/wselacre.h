// wselacre: the creditors' selection list, from a lowest number and by the
// beginning of the name and of the tax identifier. "Agregar" opens the
// creditor screen of the installation (a variant the switches name, else
// tacreed) and reloads.
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1249 : public QVWorkPanel {
 public:
  // `code` is the caller's creditor: it neither filters nor positions.
  explicit CW1249(long code);
  long code() const;

  void StartEvent() override;
  void AgregarEvent() override;
  void BindQuery(Statement& query) override;

  long brulo = 0, tinex = 0;  // the installation switches' answers at the start
  // The screen "Agregar" opened last.
  std::string added_with;
};

// Afterwards `code` holds the confirmed creditor (0 from an empty list), or
// what it held before when closed without a choice.
void wselacre(long& code);

void register_wselacre();

}  // namespace brevant
