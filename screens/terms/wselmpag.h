// wselmpag: the selection list of payment modes (KMPAG), narrowed by a
// lowest code and a description prefix, with each mode's modality. It only
// selects: nothing in the system writes KMPAG, so there is no "Agregar".
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1396 : public QVWorkPanel {
 public:
  // `code` is the caller's payment mode; it neither filters nor positions the list.
  explicit CW1396(int code);
  // The confirmed code, or the code passed when the list closed without one.
  int code() const;

  void LoadEvent() override;
};

// The text the list shows for a payment modality; empty for one it does not name.
std::string modality_text(const std::string& modality);

// Opens the list modal; afterwards `code` holds the confirmed payment mode
// (0 from an empty list), or what it held before when the list was closed
// without a choice.
void wselmpag(int& code);

}  // namespace brevant
