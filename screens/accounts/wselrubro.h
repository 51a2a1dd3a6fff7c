// wselrubro: the selection list of accounts. It lists RUBROS in code order
// from a lowest code and by a name prefix, hands back the code of the
// confirmed account, and runs the chart-of-accounts screen from "Agregar".
// Unlike most lists it opens empty, with the focus in the code filter: the
// first load follows the first refresh (leaving a filter, Renovar, F2,
// "Agregar").
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {


class CW1465 : public QVWorkPanel {
 public:
  // `code` is the caller's account; it neither filters nor positions the list.
  explicit CW1465(long code);
  // The confirmed code (0 from an empty grid), or the code passed when the
  // list closed without one.
  long code() const;
  void Activate() override;
  // Until the first load the focus stays in the code filter.
  void SetFocus() override;
};

void wselrubro(long& code);

}  // namespace brevant
