// A drop-down list as a list filter: (value, text) items in order, one of
// them chosen; leaving it after a change asks the list for a reload, as a
// typed filter does.
#pragma once

#include <string>
#include <vector>

#include "runtime/forms/model/qvfields.h"

namespace brevant {

struct QVChoice {
  QVValue value;
  std::string text;
};

class QVFilterCombo : public CQvComboBox {
 public:
  // Starts on the item holding `initial`, or on the first when none does.
  QVFilterCombo(std::string name, const std::vector<QVChoice>& choices, const QVValue& initial);
  // Chooses the item holding the value (trailing blanks aside) as the one
  // the list started from; false, and the choice unchanged, when none does.
  bool preset(const QVValue& value);
  // Typing picks the first item whose text begins with what was typed,
  // capitals or not, as a closed drop-down does; nothing else changes it.
  void type_text(const std::string& text) override;
  bool LostFocus() override;
};

}  // namespace brevant
