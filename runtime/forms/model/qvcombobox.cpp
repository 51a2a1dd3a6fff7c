// The drop-down filter of the selection lists.
#include "runtime/forms/model/qvcombobox.h"

#include "runtime/forms/model/qvform.h"

namespace brevant {

// Fills the list, settles the starting choice as the old value and on leaving tells the form
// whether it differs.
QVFilterCombo::QVFilterCombo(std::string name, const std::vector<QVChoice>& choices, const QVValue& initial)
    : CQvComboBox(std::move(name)) {
  for (const QVChoice& c : choices) AddData(c.value, c.text);
  if (!preset(initial)) {
    InitControl();
    LoadOld();
  }
}

bool QVFilterCombo::preset(const QVValue& value) {
  if (!SetValue(value)) return false;
  // ListIndex counts from 1, the items from 0.
  Text = items[static_cast<size_t>(ListIndex - 1)];
  LoadOld();
  return true;
}

void QVFilterCombo::type_text(const std::string& text) {
  // Blank text is a prefix of every item and would pick the first.
  if (qv_trim(text).empty() || !SearchData(text)) return;
  Text = items[static_cast<size_t>(ListIndex - 1)];
  InteractiveChange();
}

bool QVFilterCombo::LostFocus() {
  bool ok = CQvComboBox::LostFocus();
  if (form && form->filter_left(!qv_equal_trimmed(GetValue(), qv_oldvalue()))) LoadOld();
  return ok;
}

}  // namespace brevant
