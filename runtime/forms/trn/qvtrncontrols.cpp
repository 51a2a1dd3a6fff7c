// The fields bound to the screen's attributes: text, key, drop-down list,
// check box, long text, the level's hidden write field and the Confirm
// button.
#include "runtime/forms/trn/qvtransaction.h"

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvmenubar.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/model/qvsubfile.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

// Fields.

template <class Base>
bool QVTrnBound<Base>::GotFocus() {
  return trn_.FieldGotFocus(*this, var, [this] { return Base::GotFocus(); });
}

template <class Base>
int QVTrnBound<Base>::KeyPress(int key) {
  switch (key) {
    case qvkey::k_ctrl_home: trn_.DoFirst(); return 0;
    case qvkey::k_ctrl_pgup: trn_.DoPrevious(); return 0;
    case qvkey::k_ctrl_pgdn: trn_.DoNext(); return 0;
    case qvkey::k_ctrl_end: trn_.DoLast(); return 0;
    default: return Base::KeyPress(key);
  }
}

template <class Base>
bool QVTrnBound<Base>::ValidObj() {
  return trn_.FieldValid(*this);
}

template class QVTrnBound<CQVTextBox>;
template class QVTrnBound<CQvComboBox>;
template class QVTrnBound<CQvCheckBox>;
template class QVTrnBound<CQVEditBox>;

QVTrnText::QVTrnText(std::string name, QVTransaction& trn, std::string v, QVValue initial, bool up)
    : QVTrnBound(std::move(name), trn, std::move(v), std::move(initial)), upper(up) {}

bool QVTransaction::FieldGotFocus(QVControl& field, const std::string& var, const std::function<bool()>& base) {
  if (!EnterHeader(field)) return false;
  if (fixed_mode() && !released) SetMode();
  // Named before the arrival, which may pass the focus on to a field that
  // names itself; a refused arrival names the one before again.
  std::string before = qv_cursor;
  qv_cursor = var;
  if (!base()) {
    if (qv_cursor == var) qv_cursor = before;
    return false;
  }
  return CommitPoint(field);
}

bool QVTransaction::FieldValid(QVControl& field) {
  field.WriteObj(qv_mode);
  if (qv_mode == Mode::display || !entered(field.qv_level)) return true;
  return field.rules.valid ? field.rules.valid() : true;
}

void QVTrnText::Show(const QVValue& value) {
  const auto* t = std::get_if<std::string>(&value);
  Value = t && output && upper ? QVValue(qv_upper(*t)) : value;
}

void QVTrnText::LoadLocalVar() {
  if (!(output && upper)) trn_.a[var] = Value;
}

void QVTrnText::type_text(const std::string& t) {
  if (qv_type_code(Value) == 'N' && !accepts(t)) {
    changed();
    return;
  }
  if (refuses_entry()) return;
  CQVTextBox::type_text(upper ? qv_upper(t) : t);
  trn_.mark_entered(qv_level);
}

bool QVTrnText::ValidObj() {
  if (trn_.qv_mode != Mode::display && !number_typed_ok()) return false;
  return QVTrnBound::ValidObj();
}

// Looking only, leaving the key shows the record at or after it.
bool QVTrnKey::LostFocus() {
  bool left = QVTrnText::LostFocus();
  if (left && trn_.qv_mode == Mode::display && !trn_.released) trn_.ValidKey();
  return left;
}

bool QVTrnKey::ValidObj() {
  if (!number_typed_ok()) return false;
  WriteObj(trn_.qv_mode);
  return trn_.ValidKey();
}

void QVTrnCombo::Show(const QVValue& value) { shows_stored_ = SetValue(value); }

void QVTrnCombo::LoadLocalVar() {
  if (taken()) trn_.a[var] = GetValue();
}

void QVTrnCombo::InteractiveChange() {
  shows_stored_ = true;
  CQvComboBox::InteractiveChange();
}

QVTrnCheckBox::QVTrnCheckBox(std::string name, QVTransaction& trn, std::string v,
                             const std::vector<std::string>& values)
    : QVTrnBound(std::move(name), trn, std::move(v)) {
  for (const std::string& value : values) AddData(value);
  InitControl();
}

void QVTrnCheckBox::Show(const QVValue& value) {
  // A value of neither state leaves the box as it was.
  if (ValToText(value) < 2) SetValue(value);
}

// A stored value of neither state stays until the box is clicked or left,
// so that the field's rule sees it.
void QVTrnCheckBox::WriteObj(Mode) {
  if (ValToText(trn_.a[var]) < 2) trn_.a[var] = GetValue();
}
void QVTrnCheckBox::LoadLocalVar() { trn_.a[var] = GetValue(); }

std::string qv_long_text(const std::string& text, int limit) {
  std::string t = text.substr(0, text.find('\0'));
  if (limit > 0 && static_cast<int>(t.size()) > limit) {
    // Cut on a character's first byte, so that no half of a UTF-8
    // character stays behind.
    size_t cut = static_cast<size_t>(limit);
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
    t.resize(cut);
  }
  return t;
}

void QVTrnEdit::Show(const QVValue& value) { Value = qv_text(value); }

void QVTrnEdit::LoadLocalVar() { trn_.a[var] = Value; }

void QVTrnEdit::type_text(const std::string& t) {
  if (refuses_entry()) return;
  CQVEditBox::type_text(qv_long_text(t, MaxLength));
  trn_.mark_entered(qv_level);
}

QVTrnWrite::QVTrnWrite(std::string name, QVTransaction& trn)
    : CQVTextBox(std::move(name), std::string()), trn_(trn) {}

bool QVTrnWrite::ValidObj() { return trn_.WriteLevel(); }

QVTrnConfirm::QVTrnConfirm(std::string name, QVTransaction& trn)
    : CQVCommandButton(std::move(name)), trn_(trn) {}

bool QVTrnConfirm::GotFocus() {
  // At a grid level the click confirms the row being typed, as Tab from its
  // last column does: the header before the grid is not validated again on
  // the way (it was written when the grid was entered, and the grid row's
  // mode is no mode of the header's).
  if (form && trn_.current_grid()) return QVControl::GotFocus();
  // The mouse only gives the button the focus; its click confirms.
  if (!form || (form->qv_frmreadkey != qvkey::k_tab && form->qv_frmreadkey != qvkey::k_enter))
    return CQVCommandButton::GotFocus();
  form->qv_frmreadkey = 0;
  trn_.ConfirmAll();
  return false;
}

}  // namespace brevant
