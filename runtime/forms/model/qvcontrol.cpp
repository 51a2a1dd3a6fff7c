// The default answers of the control protocol.
#include "runtime/forms/model/qvcontrol.h"

#include "runtime/forms/model/qvform.h"
#include "runtime/forms/model/qvhelpers.h"

namespace brevant {

// Supplies the behaviour of a field that has no value of its own. Loading, validating and the
// focus events lower the form's modified flag, record the focus and run the screen's rule where
// one is declared. Every use of the form is guarded, so a control also works outside one.
QVControl::QVControl(std::string name, std::string base_class)
    : Name(std::move(name)), BaseClass(std::move(base_class)) {}

QVControlState& QVControlState::operator=(bool value) {
  // Setting the same state again tells nobody, so a listener that writes it back cannot loop.
  if (value_ == value) return *this;
  value_ = value;
  // The new value is stored first, because listeners read it back from the control.
  owner_.changed();
  if (this == &owner_.Visible) owner_.Visible_ASSIGN();
  return *this;
}

void QVControl::changed() {
  if (on_changed) on_changed();
}

void QVControl::Init() {
  LoadObj(2);
  SetTabOrder();
}

bool QVControl::InitLevel(int) { return true; }

void QVControl::LoadObj(int) {
  LoadOld();
  if (form) form->qv_is_updated = false;
}

bool QVControl::ValidObj() {
  // The value is written before the rule runs, so the rule judges what was just entered.
  WriteObj(Mode::none);
  return rules.valid ? rules.valid() : true;
}

void QVControl::WriteObj(Mode) {}

void QVControl::UpdObj(Mode) {
  qv_ctrl_modif = false;
  if (form) form->qv_is_updated = false;
}

// A field whose When rule refuses is passed over like a disabled one.
bool QVControl::CanActivate() { return QVIsActive(*this) && (!rules.when || rules.when()); }
bool QVControl::IsActive() { return TabStop && CanActivate(); }

void QVControl::QVSetFocus() {
  if (form) IQVSetFocus(*this, *form);
}

void QVControl::QVGotFocus() {
  if (form) form->SaveFocus(TabIndex);
}

void QVControl::LoadLocalVar() {
  if (rules.load_local_var) rules.load_local_var();
}

void QVControl::SetFocus() {
  if (form) form->focus_control(*this);
}

int QVControl::ValidContainer(const std::string&, int, int, int) { return 0; }

bool QVControl::GotFocus() {
  QVGotFocus();
  if (rules.got_focus) rules.got_focus();
  return true;
}

bool QVControl::LostFocus() {
  LoadLocalVar();
  QVLostFocus();
  if (rules.lost_focus) rules.lost_focus();
  return true;
}

int QVControl::KeyPress(int key) {
  if (form) form->qv_ctrreadkey = key;
  return key;
}

void QVControl::Click() {
  if (rules.click) rules.click();
}

}  // namespace brevant
