// A check box as a list filter: two values, unticked and ticked; leaving it
// after a change asks the list for a reload, as a typed filter does.
#pragma once

#include <string>

#include "runtime/forms/model/qvfields.h"

namespace brevant {

class QVFilterCheck : public CQvCheckBox {
 public:
  QVFilterCheck(std::string name, std::string caption, QVValue unticked, QVValue ticked, const QVValue& initial);
  bool LostFocus() override;
};

}  // namespace brevant
