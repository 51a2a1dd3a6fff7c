// wselprec: the selection list of price lists. It lists LISTA by code from a
// lowest code, by a name prefix and by kind (sales or supplier lists) with
// each list's currency symbol, hands back the code of the confirmed row (0
// from an empty list), and refuses "Agregar" while sales prices are forced.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

inline const char* k_wselprec_forced_text = "No Permite Igresar Precio si es Forzado";

class CW1435 : public QVWorkPanel {
 public:
  // `code` is the caller's list code; it neither filters nor positions the list.
  explicit CW1435(long code);
  // The confirmed code, 0 after a confirmation on an empty list, or the code
  // passed in when the list closed without a choice.
  long code() const;
  // The kind box: ticked lists the sales lists.
  QVFilterCheck& kind_box() const;
  void StartEvent() override;
  // Refused while prices are forced; otherwise the price-list screen opens
  // on the current row's list, and the list reloads afterwards.
  void AgregarEvent() override;
};

// Opens the list modal; afterwards `code` holds what code() answers.
void wselprec(long& code);

}  // namespace brevant
