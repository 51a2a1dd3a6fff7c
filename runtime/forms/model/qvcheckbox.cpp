// The check-box filter of the selection lists.
#include "runtime/forms/model/qvcheckbox.h"

#include "runtime/forms/model/qvform.h"

namespace brevant {

// Sets up the two values and the starting state, and on leaving tells the form whether the value
// differs from the old one.
QVFilterCheck::QVFilterCheck(std::string name, std::string caption, QVValue unticked, QVValue ticked,
                             const QVValue& initial)
    : CQvCheckBox(std::move(name)) {
  Caption = std::move(caption);
  AddData(std::move(unticked));
  AddData(std::move(ticked));
  SetValue(initial);
  LoadOld();
}

bool QVFilterCheck::LostFocus() {
  bool ok = CQvCheckBox::LostFocus();
  // The old value moves on only when filter_left answers true.
  if (form && form->filter_left(!qv_equal_trimmed(GetValue(), qv_oldvalue()))) LoadOld();
  return ok;
}

}  // namespace brevant
