// The embedded-component field.
#include "runtime/forms/model/qvactivex.h"

namespace brevant {

CQVActiveX::CQVActiveX(std::string name, std::string kind) : QVField(std::move(name), "olecontrol"), oleclass(std::move(kind)) {}

// Goes through value_property(), null unless a subclass supplies one. changed() runs even when the
// new value equals the old.
bool CQVActiveX::SetValue(const QVValue& value) {
  QVValue* v = value_property();
  if (!v) return false;
  *v = value;
  changed();
  return true;
}

QVValue CQVActiveX::GetValue() {
  QVValue* v = value_property();
  return v ? *v : QVValue(false);
}

}  // namespace brevant
