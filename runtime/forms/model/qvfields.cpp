// The field controls.
#include "runtime/forms/model/qvfields.h"

#include <algorithm>
#include <cctype>

#include "runtime/forms/model/qvform.h"
#include "runtime/forms/model/qvhelpers.h"
#include "runtime/support/picture.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

// Turns what the user types or picks into typed values and back. In text boxes, combos and option
// groups an entry first passes refuses_entry, then sets the value or choice, calls changed() for
// the binding and InteractiveChange() to compare with old_ and mark the form modified. LoadOld
// makes the present value the old one, so it follows any setting that is not the user's. List
// controls keep their values in qv_data in display order; combos and option groups count choices
// from 1, with 0 for none. The clipboard is one string shared by all fields.
std::string& qv_clipboard() {
  static std::string clipboard;
  return clipboard;
}

// Shared field behaviour.

bool QVField::GotFocus() {
  if (!form) return true;
  // Validation has already sent the focus here: take it without a second check.
  if (form->qv_exit_gotfocus) {
    form->qv_exit_gotfocus = false;
    QVGotFocus();
    return true;
  }
  // True means that the check did not let the focus stay here, so the field takes nothing and runs
  // no rule.
  if (GotFocusControl(*this, *form)) return false;
  // The check can raise the flag itself; the focus is then recorded, but the got_focus rule is not
  // run.
  if (form->qv_exit_gotfocus) {
    form->qv_exit_gotfocus = false;
    QVGotFocus();
    return true;
  }
  QVGotFocus();
  if (rules.got_focus) rules.got_focus();
  return true;
}

bool QVField::LostFocus() { return QVControl::LostFocus(); }

int QVField::KeyPress(int key) {
  if (form) form->qv_ctrreadkey = key;
  switch (key) {
    // The three clipboard keys are used up here: 0 tells the form that nothing is left to act on.
    case qvkey::k_ctrl_x: CutSelected(); return 0;
    case qvkey::k_ctrl_c: GetSelected(); return 0;
    case qvkey::k_ctrl_v: PutSelected(); return 0;
    default: break;
  }
  // The form's own exit key is turned into Tab, so the form needs to know only one key for moving
  // on. An exit key of 0 means there is none.
  if (form && form->qv_ctrlkeyexit > 0 && key == form->qv_ctrlkeyexit) return qvkey::k_tab;
  return key;
}

void QVField::mark_changed() {
  // These marks are only raised here. Typing the old value back does not lower them; that is left
  // to loading and updating.
  qv_field_saved = false;
  qv_ctrl_modif = true;
  if (form) form->qv_is_updated = true;
}

bool QVField::refuses_entry() {
  if (!form || !passed_over()) return false;
  // The widget may already show the typed text, so the binding is told to show the field's own
  // value again.
  changed();
  return true;
}

// Text box.

CQVTextBox::CQVTextBox(std::string name, QVValue value)
    : QVField(std::move(name), "textbox"), Value(std::move(value)) {
  has_readonly = true;
  old_ = Value;
}

void CQVTextBox::LoadOld() {
  old_ = Value;
  // Held text takes precedence in text(), so it has to go or it would hide the value just loaded.
  no_number_.reset();
}

void CQVTextBox::LoadObj(int) {
  LoadOld();
  if (form) form->qv_is_updated = false;
}

void CQVTextBox::InteractiveChange() {
  if (!qv_equal_trimmed(Value, old_)) mark_changed();
}

std::string CQVTextBox::text() const {
  // Text refused as a value is shown as typed, so the user can correct it instead of losing it.
  if (no_number_) return *no_number_;
  if (const auto* s = std::get_if<std::string>(&Value)) return *s;
  if (const auto* n = std::get_if<Decimal>(&Value))
    return picture.empty() ? n->to_string(decimals) : qv_trim(qv_picture(*n, picture));
  // A date through "99/99/9999" shows its century.
  if (const auto* d = std::get_if<Date>(&Value)) return picture.size() == 10 && !d->empty() ? qvdtoc(*d, 4) : qvdtoc(*d);
  if (const auto* t = std::get_if<DateTime>(&Value)) return datetime_text(*t);
  return std::get<bool>(Value) ? "S" : "N";
}

std::string CQVTextBox::number_text(const std::string& t) const {
  if (picture.empty()) return t;
  // The picture's separators, and the grouping commas and blanks whatever
  // the picture, are dropped; its point and the sign stay.
  std::string out;
  for (char c : t) {
    bool separator = c == ',' || c == ' ' || picture.find(c) != std::string::npos;
    // Digits are tested by themselves because a picture such as "999,999.99" contains the 9.
    // "1,234.50" becomes "1234.50", while a letter outside the picture stays, so that parsing
    // rejects the text.
    bool kept = c == '.' || c == '-' || (c >= '0' && c <= '9') || !separator;
    if (kept) out += c;
  }
  return out;
}

QVValue CQVTextBox::parse(const std::string& t) const {
  switch (qv_type_code(Value)) {
    case 'C':
      // Cut at the field's length in characters, never inside one.
      return MaxLength > 0 ? qv_left_chars(t, static_cast<size_t>(MaxLength)) : t;
    case 'N': {
      // An emptied number field means zero, not a text that is no number.
      if (qv_trim(number_text(t)).empty()) return Decimal(0);
      auto n = Decimal::parse(qv_trim(number_text(t)));
      // A number field keeps its value when the text is no number.
      return n ? QVValue(*n) : Value;
    }
    case 'D': return qvctod("D", t);
    case 'T': return qvdtctot(t);
    default: {
      std::string u = qv_upper(qv_trim(t));
      return u == "S" || u == "T" || u == ".T.";
    }
  }
}

// Value stays as it was and InteractiveChange is not called, so held text does not mark the field
// modified. The message waits until the user tries to leave.
void CQVTextBox::hold_typed(const std::string& t, const std::string& message) {
  no_number_ = t;
  held_message_ = message;
  changed();
}

bool CQVTextBox::accepts(const std::string& t) const {
  switch (qv_type_code(Value)) {
    case 'C': return MaxLength <= 0 || qv_char_count(t) <= static_cast<size_t>(MaxLength);
    case 'N': {
      // Counted on the digits typed, so that a text on its way to a number
      // ("12.", "-") is not refused; one that is no number is held as typed.
      // Leading zeros hold no place of the mask.
      std::string n = qv_trim(number_text(t));
      // Without a point the position becomes the length, so all digits count as whole ones.
      size_t point = std::min(n.find('.'), n.size());
      size_t whole = 0, places = 0;
      bool leading = true;
      for (size_t i = 0; i < n.size(); ++i) {
        if (n[i] < '0' || n[i] > '9') continue;
        if (i > point) {
          // Zeros count only after another digit: "007" takes one place and "100" takes three.
          ++places;
        } else if (!leading || n[i] != '0') {
          leading = false;
          ++whole;
        }
      }
      if (int_digits >= 0 && whole > static_cast<size_t>(int_digits)) return false;
      // The places are limited only with a picture and a decimals count that is not negative;
      // "12." has none yet and passes.
      return picture.empty() || decimals < 0 || places <= static_cast<size_t>(decimals);
    }
    default: return true;
  }
}

void CQVTextBox::type_text(const std::string& t) {
  if (refuses_entry()) return;
  // The order matters: the mask is checked first and puts the old value back, while text that is
  // no number or lies outside the range is held for correction.
  if (qv_type_code(Value) == 'N' && !accepts(t)) {
    // A digit past the mask: the field keeps and shows what it held. (A
    // text given whole is cut at the width, below.)
    changed();
    return;
  }
  if (qv_type_code(Value) == 'N' && !qv_trim(number_text(t)).empty()) {
    std::optional<Decimal> n = Decimal::parse(qv_trim(number_text(t)));
    if (!n) {
      hold_typed(t, k_qv_not_a_number_text);
      return;
    }
    // The range is checked on a number that was typed; an emptied field becomes zero without
    // passing here.
    if (typed_range.declared() && !typed_range.holds(*n)) {
      hold_typed(t, qv_range_text(typed_range.name));
      return;
    }
  }
  if (qv_type_code(Value) == 'C' && !qv_valid_utf8(t)) {
    // Bytes no UTF-8 database takes: held, never sent.
    hold_typed(t, qv_range_text(typed_range.name));
    return;
  }
  // The held text is dropped before changed(), otherwise the binding would read it again in place
  // of the new value.
  no_number_.reset();
  Value = parse(t);
  changed();
  InteractiveChange();
}

bool CQVTextBox::number_typed_ok() {
  if (!no_number_) return true;
  qv_errmw(held_message_.empty() ? std::string(k_qv_not_a_number_text) : held_message_);
  return false;
}

bool CQVTextBox::LostFocus() {
  // While the form is being closed (Salir, "Cerrar", Esc, the close box) a
  // text held because the field refused it is let go, the field's value
  // as it was, so that it never holds the form open.
  if (no_number_ && form && form->qv_usercancel) {
    no_number_.reset();
    changed();
  }
  if (!number_typed_ok()) return false;
  if (!QVField::LostFocus()) return false;
  // A number left shows through its picture, grouped as typed or not.
  if (!picture.empty()) changed();
  return true;
}

void CQVTextBox::GetSelected() {
  std::string t = text();
  // The start is limited to the text's size because substr throws beyond it. A length that is too
  // long needs no limit here, since substr stops at the end.
  size_t start = std::min(static_cast<size_t>(std::max(SelStart, 0)), t.size());
  qv_clipboard() = t.substr(start, static_cast<size_t>(std::max(SelLength, 0)));
}

void CQVTextBox::DelSelected() {
  std::string t = text();
  size_t start = std::min(static_cast<size_t>(std::max(SelStart, 0)), t.size());
  size_t len = std::min(static_cast<size_t>(std::max(SelLength, 0)), t.size() - start);
  // With nothing selected the text is not typed again, so a field is not parsed or marked for no
  // reason.
  if (len == 0) return;
  t.erase(start, len);
  SelLength = 0;
  type_text(t);
}

void CQVTextBox::CutSelected() {
  // Copying comes first, as deleting removes the text and resets the selection.
  GetSelected();
  DelSelected();
}

void CQVTextBox::PutSelected() {
  std::string t = text();
  size_t start = std::min(static_cast<size_t>(std::max(SelStart, 0)), t.size());
  size_t len = std::min(static_cast<size_t>(std::max(SelLength, 0)), t.size() - start);
  // The clipboard replaces the selection, or is inserted at the cursor when the length is 0. The
  // result goes through type_text, so pasted text meets the same checks as typed text.
  t.replace(start, len, qv_clipboard());
  SelStart = static_cast<int>(start + qv_clipboard().size());
  SelLength = 0;
  type_text(t);
}

void CQVTextBox::SelectAll() {
  SelStart = 0;
  SelLength = static_cast<int>(text().size());
}

// Datetime text box.

CQVTextBoxDT::CQVTextBoxDT(std::string name, int dw, int tw)
    : CQVTextBox(std::move(name), DateTime()), date_width(dw), time_width(tw) {
  // The widths choose the mask: 10 and 5 give "99/99/9999 99:99", while 0 and 8 give "99:99:99"
  // without a leading blank.
  std::string date_mask = dw == 10 ? "99/99/9999" : dw == 8 ? "99/99/99" : "";
  std::string time_mask = tw >= 8 ? "99:99:99" : tw >= 5 ? "99:99" : tw >= 2 ? "99" : "";
  InputMask = date_mask + (date_mask.empty() || time_mask.empty() ? "" : " ") + time_mask;
  Text = QV_nullMask();
}

void CQVTextBoxDT::SetValue(const DateTime& value, int dw, int tw) {
  Text = qvdtttoc(value, dw, tw);
  Value = value;
  changed();
}

DateTime CQVTextBoxDT::DT_CTOT(const std::string& text, const DateTime& current, int dw, int) {
  // The caller decides what blank text means by what it passes as `current`.
  if (qv_trim(text).empty()) return current;
  std::string date_part;
  std::string time_part;
  // A field with no date part puts a fixed day before the time, so that one conversion serves both
  // kinds.
  if (dw == 0) {
    date_part = "01/01/0100";
    time_part = text;
  } else if (dw == 8) {
    date_part = text.substr(0, 8);
    // The time starts at 9, after 8 characters of date and one blank. Shorter text has no time,
    // and the size test keeps substr within the text.
    time_part = text.size() > 9 ? text.substr(9) : "";
  } else {
    date_part = text.substr(0, 10);
    time_part = text.size() > 11 ? text.substr(11) : "";
  }
  return qvdtctot(qv_trim(date_part) + " " + qv_trim(time_part));
}

std::string CQVTextBoxDT::QV_nullMask() const {
  std::string m = InputMask;
  // The separators stay, so an untouched field with a mask holds slashes and colons and is not an
  // empty string.
  for (char& c : m)
    if (c == '9' || c == 'X') c = ' ';
  return m;
}

DateTime CQVTextBoxDT::old_datetime() const {
  const auto* t = std::get_if<DateTime>(&old_);
  return t ? *t : DateTime();
}

// The old value is worked out from the text exactly as InteractiveChange does it, so an untouched
// text compares equal whatever the conversion drops.
void CQVTextBoxDT::LoadOld() { old_ = DT_CTOT(Text, DateTime(), date_width, time_width); }

void CQVTextBoxDT::InteractiveChange() {
  DateTime now = DT_CTOT(Text, DateTime(), date_width, time_width);
  if (!(now == old_datetime())) mark_changed();
}

void CQVTextBoxDT::type_text(const std::string& t) {
  if (refuses_entry()) return;
  Text = t;
  Value = DT_CTOT(Text, std::get<DateTime>(Value), date_width, time_width);
  changed();
  InteractiveChange();
}

std::string CQVTextBoxDT::text() const { return Text; }

bool CQVTextBoxDT::datetime_typed_ok() {
  // The local variable is filled first, because GetGlobalValue may read it.
  LoadLocalVar();
  DateTime value = GetGlobalValue ? GetGlobalValue()
                                  : DT_CTOT(Text, DateTime(), date_width, time_width);
  // An empty datetime is an error only if something was typed, and an untouched field may hold
  // either the blank mask or blanks.
  if (Text != QV_nullMask() && !qv_trim(Text).empty() && value.empty()) {
    qv_msgw(k_qv_invalid_datetime_text);
    return false;
  }
  return true;
}

bool CQVTextBoxDT::LostFocus() {
  // LoadLocalVar has already run inside datetime_typed_ok.
  if (!datetime_typed_ok()) return false;
  QVLostFocus();
  changed();
  return true;
}

bool CQVTextBoxDTSf::LostFocus() {
  // A form being cancelled lets the focus go without the check, so an invalid text cannot hold it
  // open.
  if (form && form->qv_usercancel) {
    QVLostFocus();
    return true;
  }
  if (!datetime_typed_ok()) {
    const bool exit_gotfocus = form && form->qv_exit_gotfocus;
    // While the focus is sent back the flag is up, so a field's GotFocus takes it without a second
    // check. The former state is put back afterwards, whether or not the flag was used up.
    if (form) form->qv_exit_gotfocus = true;
    if (RestoreFocus) RestoreFocus();
    if (form) form->qv_exit_gotfocus = exit_gotfocus;
    return false;
  }
  QVLostFocus();
  return true;
}

// Edit box.

CQVEditBox::CQVEditBox(std::string name) : QVField(std::move(name), "editbox") {
  has_readonly = true;
}

void CQVEditBox::LoadObj(int) {
  LoadOld();
  if (form) form->qv_is_updated = false;
}

void CQVEditBox::type_text(const std::string& t) {
  if (refuses_entry()) return;
  // The value is in place before changed(), since the binding reads it from there.
  Value = t;
  changed();
  InteractiveChange();
}

// Combo box.

CQvComboBox::CQvComboBox(std::string name) : QVField(std::move(name), "combobox") {}

std::string CQvComboBox::ValAndDesc(const QVValue& value, const std::string& t) const {
  return IValAndDesc(qv_val_desc, value, t);
}

std::string CQvComboBox::ValAndDescToText(const QVValue& value, const std::string& t) const {
  return IValAndDescToText(qv_val_desc, value, t);
}

void CQvComboBox::AddItem1(const QVValue& value, const std::string& t, int position) {
  std::string shown = ValAndDesc(value, t);
  if (position > 0) {
    // Positions count from 1. Both lists are changed at the same place, because an item's text and
    // value are matched by index alone.
    size_t at = static_cast<size_t>(position - 1);
    items.insert(items.begin() + static_cast<long>(at), shown);
    qv_data.insert(qv_data.begin() + static_cast<long>(at), value);
    // The choice stays on the same item: with item 2 chosen, an insertion at 1 makes it item 3.
    if (ListIndex >= position) ++ListIndex;
  } else {
    items.push_back(shown);
    qv_data.push_back(value);
  }
  qv_data_items = static_cast<int>(qv_data.size());
  changed();
}

void CQvComboBox::AddData(const QVValue& value, const std::string& t, int index) {
  if (index < 0) {
    AddItem1(value, t, -1);
    return;
  }
  // Index 0 adds nothing, a negative one appends, and one past the end is cut to the end: 9 in a
  // list of 3 becomes 4.
  if (index == 0) return;
  if (index > ListCount()) index = ListCount() + 1;
  AddItem1(value, t, index);
}

void CQvComboBox::RemoveData(const QVValue& value) {
  for (size_t i = 0; i < qv_data.size(); ++i) {
    // Removal needs an exact match, unlike the lookups, which compare trimmed values. Only the
    // first match goes.
    if (!qv_equal_exact(qv_data[i], value)) continue;
    qv_data.erase(qv_data.begin() + static_cast<long>(i));
    items.erase(items.begin() + static_cast<long>(i));
    int removed = static_cast<int>(i) + 1;
    // Removing the chosen item leaves no choice. One removed before it moves the index down: with
    // 4 chosen, removing 2 leaves 3.
    if (ListIndex == removed) ListIndex = 0;
    else if (ListIndex > removed) --ListIndex;
    qv_data_items = static_cast<int>(qv_data.size());
    changed();
    return;
  }
}

void CQvComboBox::Clear() {
  items.clear();
  qv_data.clear();
  qv_data_items = 0;
  ListIndex = 0;
  changed();
}

void CQvComboBox::Reload() {
  Clear();
  Init();
}

void CQvComboBox::InitControl() {
  if (!qv_data.empty()) {
    ListIndex = 1;
    changed();
  }
}

bool CQvComboBox::SetValue(const QVValue& value) {
  // The value is remembered even when no item holds it, so InteractiveChange can look for it again
  // once the list has been filled.
  qv_selected = qv_trim_text(value);
  for (size_t i = 0; i < qv_data.size(); ++i) {
    if (qv_equal_trimmed(qv_data[i], value)) {
      ListIndex = static_cast<int>(i) + 1;
      changed();
      return true;
    }
  }
  return false;
}

QVValue CQvComboBox::SetValidValue(const QVValue& value, const std::string& message) {
  // With an empty list there is nothing to fall back on, so the value is returned as given and no
  // message is shown.
  if (SetValue(value) || qv_data.empty()) return value;
  ListIndex = 1;
  changed();
  if (!message.empty()) qv_errmw(message);
  return GetValue();
}

QVValue CQvComboBox::GetValue() {
  // Reading the value with nothing chosen picks the first item, so this call can change the
  // control.
  if (ListIndex == 0) InitControl();
  if (ListIndex > 0 && ListIndex <= ListCount()) {
    qv_selected = qv_data[static_cast<size_t>(ListIndex - 1)];
    return qv_selected;
  }
  // Reached with an empty list: the answer is a null of the old value's type or, before any load,
  // of a text.
  return NullFromTypeCode(std::string(1, qv_type_code(has_old_ ? old_ : QVValue(Text))));
}

std::string CQvComboBox::GetText(int index) const {
  if (index >= 1 && index <= ListCount())
    return ValAndDescToText(qv_data[static_cast<size_t>(index - 1)], items[static_cast<size_t>(index - 1)]);
  return text();
}

std::string CQvComboBox::ListText(int index) const {
  return index >= 1 && index <= ListCount() ? items[static_cast<size_t>(index - 1)] : std::string();
}

QVValue CQvComboBox::GetNValue(int index) const {
  if (index >= 1 && index <= ListCount()) return qv_data[static_cast<size_t>(index - 1)];
  return Decimal(0);
}

QVValue CQvComboBox::TextToVal(const std::string& t, const std::string& type, int width) const {
  for (size_t i = 0; i < items.size(); ++i)
    if (qv_trim(items[i]) == qv_trim(t)) return qv_data[i];
  return NullFromQvType(type, width);
}

std::string CQvComboBox::ValToText(const QVValue& value) const {
  for (size_t i = 0; i < qv_data.size(); ++i)
    if (qv_equal_trimmed(qv_data[i], value)) return items[i];
  return std::string();
}

bool CQvComboBox::SearchData(const std::string& t) {
  std::string wanted = qv_upper(qv_trim(t));
  for (size_t i = 0; i < items.size(); ++i) {
    // rfind from position 0 tests the beginning of the item only. The first match in list order
    // wins, and empty text matches the first item.
    if (qv_upper(items[i]).rfind(wanted, 0) == 0) {
      ListIndex = static_cast<int>(i) + 1;
      changed();
      return true;
    }
  }
  return false;
}

void CQvComboBox::LoadOld() {
  // Without a valid choice has_old_ stays as it is, and until it is true InteractiveChange marks
  // no change.
  if (ListIndex <= 0 || ListIndex > ListCount()) return;
  old_ = qv_data[static_cast<size_t>(ListIndex - 1)];
  has_old_ = true;
}

void CQvComboBox::LoadObj(int) {
  if (ListIndex <= 0) return;
  LoadOld();
  if (form) form->qv_is_updated = false;
}

void CQvComboBox::InteractiveChange() {
  if (qvincrementalsearch) SearchData(Text);
  if (ListIndex == 0) SetValue(qv_selected);
  LoadLocalVar();
  if (ListIndex > 0) qv_selected = qv_data[static_cast<size_t>(ListIndex - 1)];
  // Values of different types are not compared, so they do not count as a change.
  if (has_old_ && qv_same_type(qv_selected, old_) && !(qv_selected == old_)) mark_changed();
  // With incremental search, SearchData has already told the binding about an item it found.
  if (!qvincrementalsearch) changed();
}

void CQvComboBox::GetSelected() {
  if (ListIndex > 0) qv_clipboard() = items[static_cast<size_t>(ListIndex - 1)];
}

void CQvComboBox::pick(int index) {
  // The index is tested first, so an invalid one returns without the repaint that refuses_entry
  // causes.
  if (index < 1 || index > ListCount() || refuses_entry()) return;
  ListIndex = index;
  Text = items[static_cast<size_t>(index - 1)];
  changed();
  InteractiveChange();
  // A choice is the list's click: a screen's click rule runs at once.
  Click();
}

// Option group.

CQvRadioButton::CQvRadioButton(std::string name) : QVField(std::move(name), "optiongroup") {}

void CQvRadioButton::Visible_ASSIGN() {
  // The title is a separate control, found by name on the form; without it the group has to hide
  // and show alone.
  if (qvtitleinstance.empty() || !form) return;
  if (QVControl* title = form->find(qvtitleinstance)) title->Visible = static_cast<bool>(Visible);
}

void CQvRadioButton::AddData(const QVValue& value, const std::string& caption) {
  buttons.push_back({caption, 10, 0});
  qv_data.push_back(value);
  qv_data_items = static_cast<int>(qv_data.size());
  changed();
}

void CQvRadioButton::InitControl() {
  // An empty group leaves here, before its height is divided by the number of buttons.
  if (qv_data.empty()) return;
  selected = 1;
  int n = static_cast<int>(buttons.size());
  int band = Height / n;
  // Each button sits 4 above the middle of its band. A height of 60 with three buttons gives bands
  // of 20 and tops of 6, 26 and 46.
  for (int i = 0; i < n; ++i) buttons[static_cast<size_t>(i)].Top = i * band + band / 2 - 4;
  changed();
}

bool CQvRadioButton::SetValue(const QVValue& value) {
  qv_selected = value;
  for (size_t i = 0; i < qv_data.size(); ++i) {
    if (qv_equal_trimmed(qv_data[i], value)) {
      selected = static_cast<int>(i) + 1;
      changed();
      return true;
    }
  }
  return false;
}

QVValue CQvRadioButton::SetValidValue(const QVValue& value, const std::string& message) {
  // Unlike the combo, a group without buttons also shows the message.
  if (SetValue(value)) return value;
  if (!qv_data.empty()) selected = 1;
  changed();
  if (!message.empty()) qv_errmw(message);
  return GetValue();
}

QVValue CQvRadioButton::GetValue() {
  // With no button selected the answer is whatever qv_selected last kept, which SetValue sets even
  // when it finds no match.
  if (selected > 0 && selected <= qv_data_items) qv_selected = qv_data[static_cast<size_t>(selected - 1)];
  return qv_selected;
}

void CQvRadioButton::LoadOld() {
  if (selected > 0 && selected <= qv_data_items) old_ = qv_data[static_cast<size_t>(selected - 1)];
}

void CQvRadioButton::LoadObj(int) {
  // With nothing selected, neither the old value nor the form's modified flag is touched.
  if (selected <= 0) return;
  LoadOld();
  if (form) form->qv_is_updated = false;
}

void CQvRadioButton::InteractiveChange() {
  LoadLocalVar();
  QVValue now = GetValue();
  if (!qv_equal_trimmed(now, old_)) mark_changed();
}

void CQvRadioButton::pick(int index) {
  if (index < 1 || index > qv_data_items || refuses_entry()) return;
  selected = index;
  changed();
  InteractiveChange();
}

// Check box.

CQvCheckBox::CQvCheckBox(std::string name) : QVField(std::move(name), "checkbox") {}

void CQvCheckBox::AddData(const QVValue& value, const std::string&) {
  qv_data.push_back(value);
  qv_data_items = static_cast<int>(qv_data.size());
}

void CQvCheckBox::InitControl() {
  if (qv_data.empty()) return;
  state = 0;
  changed();
}

bool CQvCheckBox::SetValue(const QVValue& value) {
  qv_selected = value;
  // Only the first two values count, and their index is the state: 0 unticked, 1 ticked.
  for (size_t i = 0; i < qv_data.size() && i < 2; ++i) {
    if (qv_equal_trimmed(qv_data[i], value)) {
      state = static_cast<int>(i);
      changed();
      return true;
    }
  }
  return false;
}

QVValue CQvCheckBox::SetValidValue(const QVValue& value, const std::string& message) {
  if (SetValue(value)) return value;
  state = 0;
  changed();
  if (!message.empty()) qv_errmw(message);
  return GetValue();
}

QVValue CQvCheckBox::GetValue() {
  // In another state, or with too few values, the answer is the last one kept in qv_selected.
  if ((state == 0 || state == 1) && static_cast<int>(qv_data.size()) > state)
    qv_selected = qv_data[static_cast<size_t>(state)];
  return qv_selected;
}

QVValue CQvCheckBox::TextToVal(int n, const std::string& type, int width) const {
  if ((n == 0 || n == 1) && static_cast<int>(qv_data.size()) > n) return qv_data[static_cast<size_t>(n)];
  return NullFromQvType(type, width);
}

int CQvCheckBox::ValToText(const QVValue& value) const {
  for (size_t i = 0; i < qv_data.size() && i < 2; ++i)
    if (qv_equal_trimmed(qv_data[i], value)) return static_cast<int>(i);
  // 2 stands for neither value, so it cannot be taken for unticked.
  return 2;
}

void CQvCheckBox::LoadOld() {
  if (static_cast<int>(qv_data.size()) > state) old_ = qv_data[static_cast<size_t>(state)];
}

void CQvCheckBox::LoadObj(int) { LoadOld(); }

void CQvCheckBox::InteractiveChange() {
  LoadLocalVar();
  QVValue now = GetValue();
  if (!qv_equal_trimmed(now, old_)) mark_changed();
}

void CQvCheckBox::Click() {
  // Any state other than 1 becomes ticked.
  state = state == 1 ? 0 : 1;
  changed();
  InteractiveChange();
  // The click rule runs last, when the local variable and the modified marks already reflect the
  // new state.
  QVControl::Click();
}

int CQvCheckBox::KeyPress(int key) {
  // The shared handling runs first, so the clipboard keys and the form's exit key work here too; a
  // blank that comes through ticks the box and is used up.
  int k = QVField::KeyPress(key);
  if (k == ' ') {
    Click();
    return 0;
  }
  return k;
}

// Buttons.

CQVCommandButton::CQVCommandButton(std::string name, std::string caption)
    : QVControl(std::move(name), "commandbutton") {
  Caption = std::move(caption);
  qv_tab_count = false;
}

void CQVCommandButton::QVSetFocus() {
  SetFocus();
  // A button of order 5 leaves 4 here, the order just before its own.
  if (form) form->qv_newlastvld = qvobjorder - 1;
}

bool CQVCommandButton::GotFocus() {
  if (form && qv_focus_check) {
    if (form->qv_exit_gotfocus) {
      // The flag serves for one arrival only and is lowered here. Unlike in a field, the got_focus
      // rule still runs afterwards.
      form->qv_exit_gotfocus = false;
    } else {
      if (GotFocusControl(*this, *form)) return false;
      form->qv_exit_gotfocus = false;
    }
  }
  return QVControl::GotFocus();
}

CQVPromptButton::CQVPromptButton(std::string name, std::string caption)
    : CQVCommandButton(std::move(name), std::move(caption)) {}

void CQVPromptButton::Refresh() {
  if (!form || qvcontrolsource.empty()) return;
  QVControl* source = form->find(qvcontrolsource);
  if (!source) return;
  // The button is placed from the right edge of its field: Left 60, Width 80 and a qvdeltax of 2
  // give 142. It has to be refreshed after the field moves, since it keeps no link to it.
  Top = source->Top + qvdeltay;
  Left = source->Left + source->Width + qvdeltax;
  Visible = source->Visible;
  Enabled = source->Enabled;
  changed();
}

// Grid cells.

bool CQVComboBoxSf::SetValue(const QVValue& value) {
  // The cell only remembers the value and answers whether the list holds it; ListIndex does not
  // move and the binding is not told.
  qv_selected = qv_trim_text(value);
  for (const QVValue& v : qv_data)
    if (qv_equal_trimmed(v, value)) return true;
  return false;
}

QVValue CQVCheckBoxSf::SetValidValue(const QVValue& value, const std::string& message) {
  // A value that is found is returned without touching the state; only one that is not found
  // unticks the box and shows the message.
  for (size_t i = 0; i < qv_data.size() && i < 2; ++i)
    if (qv_equal_trimmed(qv_data[i], value)) return value;
  state = 0;
  changed();
  if (!message.empty()) qv_errmw(message);
  return GetValue();
}

}  // namespace brevant
