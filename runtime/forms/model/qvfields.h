// The field controls: text box (with its datetime form), edit box, combo box,
// option group, check box, command and prompt buttons, and the grid-cell
// variants. Each answers the control protocol; taking the focus first
// validates, in sequence, the controls before the field's validation target;
// an interactive change that differs from the loaded value marks the field
// changed and unsaved.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/forms/model/qvcontrol.h"
#include "runtime/forms/model/qvrange.h"

namespace brevant {

// What a number field or cell says of typed text that is no number.
inline const char* const k_qv_not_a_number_text = "El valor ingresado no es un número";
// The notice of a datetime box or cell whose typed text is no datetime.
inline const char* const k_qv_invalid_datetime_text = "Invalid DateTime";

// The clipboard the fields cut to and paste from (the binding mirrors it).
std::string& qv_clipboard();

// The behaviour every input field shares: the focus check on arrival, the
// keys (clipboard, the form's exit key), leaving.
class QVField : public QVControl {
 public:
  using QVControl::QVControl;
  bool GotFocus() override;
  bool LostFocus() override;
  int KeyPress(int key) override;
  // Sets the change flags of a field whose value changed interactively.
  void mark_changed();
  // True, the field showing again what it holds, while its form passes it
  // over: what reaches it then (typing, a pick) is no entry of the user's.
  bool refuses_entry();
};

class CQVTextBox : public QVField {
 public:
  explicit CQVTextBox(std::string name, QVValue value = std::string());
  QVValue Value;
  int decimals = -1;  // number fields: places shown
  int MaxLength = 0;  // text fields: 0 any length
  bool qv_calendarvalue = false;
  int SelStart = 0;
  int SelLength = 0;
  // The text highlighted in the field, as the toolkit reports it.
  std::string SelText;
  // A number shown through a picture ("999999999 999 999", "9,9,99,99,999"):
  // its digits grouped by the picture's separators, which typed text may
  // hold or leave out. A date's "99/99/9999" shows its century. Empty: the
  // value as it is.
  std::string picture;
  // The numbers the field's column or parameter takes: a typed number
  // outside them is held as typed, as a text that is no number is, and
  // leaving is refused with the range message naming `typed_range.name`.
  QVRange typed_range;
  // A number field holds at most this many digits before the point, as its
  // mask does ("999.99"); -1 any. A picture also limits the decimals.
  int int_digits = -1;
  bool accepts(const std::string& text) const override;

  void LoadOld() override;
  void LoadObj(int type) override;
  void InteractiveChange() override;
  // A number field whose typed text is no number is not left.
  bool LostFocus() override;
  // Opens the calendar on a date, the calculator on a number.
  void RightClick() override;
  void GetSelected() override;
  void CutSelected() override;
  void PutSelected() override;
  void SelectAll() override;
  void DelSelected() override;
  bool takes_text() const override { return true; }
  std::string text() const override;
  void type_text(const std::string& text) override;
  // The value read from a text in the field's type.
  QVValue parse(const std::string& text) const;
  // A typed number without the picture's separators.
  std::string number_text(const std::string& text) const;
  const QVValue& qv_oldvalue() const { return old_; }
  // Letters typed as they are shown and taken: turned to capitals.
  virtual bool capitals() const { return false; }
  // A number field holding a typed text that reads as no number: the value
  // stays as it was, the field shows the text, and leaving is refused with
  // a message until the text is mended (or a load shows a value again);
  // while the form is being closed, leaving lets the text go.
  bool holds_no_number() const { return no_number_.has_value(); }
  // False, after the message, while the field holds such a text.
  bool number_typed_ok();

 protected:
  // Holds a typed text the field can't take; leaving shows `message`.
  void hold_typed(const std::string& text, const std::string& message);
  QVValue old_;
  std::optional<std::string> no_number_;
  std::string held_message_;
};

// A datetime edited as text, "dd/mm/yy hh:mm" and the like.
class CQVTextBoxDT : public CQVTextBox {
 public:
  CQVTextBoxDT(std::string name, int date_width, int time_width);
  int date_width;
  int time_width;
  std::string InputMask;
  // The datetime variable the box edits (the screen supplies it).
  std::function<DateTime()> GetGlobalValue;

  void SetValue(const DateTime& value, int date_width, int time_width);
  static DateTime DT_CTOT(const std::string& text, const DateTime& current, int date_width,
                          int time_width);
  std::string QV_nullMask() const;
  void LoadOld() override;
  void InteractiveChange() override;
  bool LostFocus() override;
  void RightClick() override {}
  void type_text(const std::string& text) override;
  std::string text() const override;
  std::string Text;  // what the box shows
  DateTime old_datetime() const;

 protected:
  // False, after the notice, when something was typed that reads as no
  // datetime.
  bool datetime_typed_ok();
};

class CQVEditBox : public QVField {
 public:
  explicit CQVEditBox(std::string name);
  std::string Value;
  void LoadOld() override { old_ = Value; }
  void LoadObj(int type) override;
  void InteractiveChange() override { mark_changed(); }
  bool takes_text() const override { return true; }
  std::string text() const override { return Value; }
  void type_text(const std::string& text) override;
  void Refresh() override { changed(); }

 private:
  std::string old_;
};

// A drop-down list of value and description pairs.
class CQvComboBox : public QVField {
 public:
  explicit CQvComboBox(std::string name);
  std::vector<QVValue> qv_data;
  std::vector<std::string> items;  // shown texts
  int qv_data_items = 0;
  int ListIndex = 0;               // 0 nothing selected
  QVValue qv_selected;
  bool qv_val_desc = false;
  bool qvincrementalsearch = false;
  std::string Text;                // the text of the edit part

  void AddData(const QVValue& value, const std::string& text, int index = -1);
  void AddItem1(const QVValue& value, const std::string& text, int position);
  void RemoveData(const QVValue& value);
  void Clear();
  virtual bool SetValue(const QVValue& value);
  QVValue SetValidValue(const QVValue& value, const std::string& message);
  QVValue GetValue() override;
  std::string GetText(int index) const;
  QVValue GetNValue(int index) const;
  // The list's own text of entry `index` (its only column); empty out of range.
  std::string ListText(int index) const;
  std::string ValAndDesc(const QVValue& value, const std::string& text) const;
  std::string ValAndDescToText(const QVValue& value, const std::string& text) const;
  QVValue TextToVal(const std::string& text, const std::string& type, int width) const;
  std::string ValToText(const QVValue& value) const;
  bool SearchData(const std::string& text);
  void Reload();
  void InitControl() override;
  void LoadOld() override;
  void LoadObj(int type) override;
  void InteractiveChange() override;
  void GetSelected() override;
  // The user picks entry `index` (1-based); then the list's click.
  void pick(int index);
  int ListCount() const { return static_cast<int>(items.size()); }
  const QVValue& qv_oldvalue() const { return old_; }
  bool has_old() const { return has_old_; }

 protected:
  QVValue old_;
  bool has_old_ = false;
};

// One of several values.
class CQvRadioButton : public QVField {
 public:
  explicit CQvRadioButton(std::string name);
  struct Button {
    std::string caption;
    int Left = 0, Top = 0;
  };
  std::vector<Button> buttons;
  std::vector<QVValue> qv_data;
  int qv_data_items = 0;
  int selected = 0;  // 0 none
  QVValue qv_selected;
  // The form's control that titles the group; shown and hidden with it.
  std::string qvtitleinstance;
  void Visible_ASSIGN() override;
  void AddData(const QVValue& value, const std::string& caption);
  void InitControl() override;
  bool SetValue(const QVValue& value);
  QVValue SetValidValue(const QVValue& value, const std::string& message);
  QVValue GetValue() override;
  void LoadOld() override;
  void LoadObj(int type) override;
  void InteractiveChange() override;
  void pick(int index);

 private:
  QVValue old_;
};

// One of two values: the first unticked, the second ticked.
class CQvCheckBox : public QVField {
 public:
  explicit CQvCheckBox(std::string name);
  std::vector<QVValue> qv_data;
  int qv_data_items = 0;
  int state = 0;  // 0 unticked, 1 ticked
  QVValue qv_selected;
  void AddData(const QVValue& value, const std::string& ignored = std::string());
  void InitControl() override;
  virtual bool SetValue(const QVValue& value);
  virtual QVValue SetValidValue(const QVValue& value, const std::string& message);
  QVValue GetValue() override;
  QVValue TextToVal(int n, const std::string& type, int width) const;
  int ValToText(const QVValue& value) const;
  void LoadOld() override;
  void LoadObj(int type) override;
  void InteractiveChange() override;
  void Click() override;  // the user toggles the box
  int KeyPress(int key) override;
  const QVValue& qv_oldvalue() const { return old_; }

 protected:
  QVValue old_;
};

class CQVCommandButton : public QVControl {
 public:
  explicit CQVCommandButton(std::string name, std::string caption = std::string());
  // Screens whose buttons validate the fields before them on arrival.
  bool qv_focus_check = false;
  // The picture a picture button shows ("Last1.bmp"); a binding shows its
  // own icon for the pictures it knows, the caption otherwise.
  std::string Picture;
  void Init() override {}
  void LoadObj(int) override {}
  void QVSetFocus() override;
  bool GotFocus() override;
  bool enter_presses() const override { return true; }
};

// A button that follows a field: placed to its right, sharing its state.
class CQVPromptButton : public CQVCommandButton {
 public:
  explicit CQVPromptButton(std::string name, std::string caption = std::string());
  std::string qvcontrolsource;
  int qvdeltax = 0;
  int qvdeltay = 0;
  void Refresh() override;
};

// Grid cells: loaded without a validation target of their own; the value
// reaches the form through the grid row, so leaving a cell only ends its
// focus.
template <class Field>
class QVGridCell : public Field {
 public:
  using Field::Field;
  bool qv_valid_setfocus = false;
  bool qv_mouse = false;
  int qv_ret = 0;
  void Init() override { this->LoadObj(2); }
  void QVGotFocus() override {}
  bool LostFocus() override {
    this->QVLostFocus();
    return true;
  }
};

class CQVTextBoxSf : public QVGridCell<CQVTextBox> {
 public:
  using QVGridCell::QVGridCell;
};

// A multi-line text in a grid cell.
class CQVEditBoxSf : public QVGridCell<CQVEditBox> {
 public:
  using QVGridCell::QVGridCell;
};

class CQVComboBoxSf : public QVGridCell<CQvComboBox> {
 public:
  using QVGridCell::QVGridCell;
  // Records the value and says whether it is listed; the cell shows the
  // grid row's text, so the selection stays.
  bool SetValue(const QVValue& value) override;
};

class CQVCheckBoxSf : public QVGridCell<CQvCheckBox> {
 public:
  using QVGridCell::QVGridCell;
  QVValue SetValidValue(const QVValue& value, const std::string& message) override;
};

// The datetime cell of a grid column. While the form is being closed
// (`qv_usercancel`) leaving is always accepted; otherwise a typed text that
// is no datetime shows the notice, the grid puts the focus back on the cell
// (RestoreFocus, with the form's `qv_exit_gotfocus` set meanwhile) and
// leaving is refused.
class CQVTextBoxDTSf : public QVGridCell<CQVTextBoxDT> {
 public:
  using QVGridCell::QVGridCell;
  // The grid's own: gives the focus back to this cell.
  std::function<void()> RestoreFocus;
  bool LostFocus() override;
};

}  // namespace brevant
