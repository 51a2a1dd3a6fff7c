// An embedded component as a field control: it takes part in the form's
// sequential validation and change tracking like any field. The component's
// own drawing belongs to the binding; its value, when it has one, is read
// and written through the control.
#pragma once

#include <string>

#include "runtime/forms/model/qvfields.h"

namespace brevant {

class CQVActiveX : public QVField {
 public:
  CQVActiveX(std::string name, std::string oleclass);
  // The kind of component the control holds.
  std::string oleclass;

  // Writes the component's value; false for a component without one.
  virtual bool SetValue(const QVValue& value);
  // The component's value; false for a component without one.
  QVValue GetValue() override;
  void LoadOld() override { old_ = GetValue(); }
  // The component's change event: the field is changed and unsaved.
  void Change() { mark_changed(); }
  const QVValue& qv_oldvalue() const { return old_; }

 protected:
  // The component's value property; null when it has none.
  virtual QVValue* value_property() { return nullptr; }
  QVValue old_;
};

}  // namespace brevant
