// The control protocol: the properties and operations every control of a form
// answers, so that the form can start levels, load values, validate in
// sequence, mark records written, check tables and move the focus by walking
// its controls in collection order. The toolkit's own state of a control
// (position, visibility, enabled, caption) lives here too, so the whole form
// runs headless; a binding only mirrors it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "runtime/forms/model/qvmode.h"
#include "runtime/forms/model/qvvalue.h"

namespace brevant {

class QVForm;
class QVControl;

// A state of a control that its widget shows (enabled, visible, read-only):
// every change of it, by whoever and whenever, tells the control's
// `on_changed`, so that a binding subscribed there shows it at once.
class QVControlState {
 public:
  QVControlState(QVControl& owner, bool initial) : owner_(owner), value_(initial) {}
  QVControlState(const QVControlState&) = delete;
  QVControlState& operator=(bool value);
  QVControlState& operator=(const QVControlState& other) { return *this = other.value_; }
  operator bool() const { return value_; }

 private:
  QVControl& owner_;
  bool value_;
};

// Key codes seen by forms and fields.
namespace qvkey {
inline constexpr int k_ctrl_c = 3;
inline constexpr int k_tab = 9;
inline constexpr int k_enter = 13;
inline constexpr int k_backtab = 15;
inline constexpr int k_ctrl_v = 22;
inline constexpr int k_ctrl_x = 24;
inline constexpr int k_esc = 27;
// Function keys F1..F12 as 1001..1012.
inline constexpr int k_f1 = 1001;
constexpr int f(int n) { return k_f1 + n - 1; }
}  // namespace qvkey

// The rules a screen gives a field, declared as data instead of a class per
// field. Every rule is optional.
struct QVFieldRules {
  std::function<bool()> when;            // may the field take the focus now
  std::function<bool()> valid;           // the leaving rule; shows its own message
  std::function<void()> got_focus;       // after the field has taken the focus
  std::function<void()> lost_focus;      // after the field has lost it
  std::function<void()> load_local_var;  // copy the value into the form's variable
  std::function<void()> click;           // buttons
};

class QVControl {
 public:
  QVControl(std::string name, std::string base_class);
  virtual ~QVControl() = default;
  QVControl(const QVControl&) = delete;
  QVControl& operator=(const QVControl&) = delete;

  // Protocol properties.
  int qv_level = 0;
  int qvobjorder = 0;
  int qv_ctrl_frmno = 0;
  bool qv_field_saved = true;
  bool qv_ctrl_modif = false;
  bool qv_noacc_cond = false;
  bool qv_container_ctrl = false;
  bool qv_tab_count = true;

  // Toolkit state.
  std::string Name;
  std::string BaseClass;
  int TabIndex = 0;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  QVControlState Enabled{*this, true};
  QVControlState Visible{*this, true};
  QVControlState ReadOnly{*this, false};
  // False: the focus walks pass the control (Tab never lands on it), yet a
  // click still reaches it (a page's picture button).
  bool TabStop = true;
  // A button that closes its form (Salir): a click closes as Esc does, so a
  // grid cell's text that reads as no value does not keep the focus.
  bool closes_form = false;
  bool has_readonly = false;  // the kind of control has a read-only state
  std::string Caption;
  // The help topic the control sets when it takes the focus; 0 its form's.
  int HelpContextID = 0;
  // The topic of what has the focus in the control (a grid: its cell's).
  virtual int help_topic() const { return HelpContextID; }
  int FontSize = 0;  // points; 0 the toolkit's own
  int ForeColor = -1;  // the text's colour, 0xRRGGBB; -1 the toolkit's own
  QVForm* form = nullptr;
  QVFieldRules rules;

  // Called after any change a binding must show (value, state, entries);
  // a change of Enabled, Visible or ReadOnly calls it by itself.
  std::function<void()> on_changed;
  void changed();
  // Visible took another value: what goes with the control (a grid's frame
  // strip, an option group's title) follows it.
  virtual void Visible_ASSIGN() {}

  // Protocol operations, with the behaviour of a plain field.
  virtual void Init();
  virtual bool InitLevel(int level);
  virtual void ClearLevel() {}
  virtual void LoadOld() {}
  virtual void LoadObj(int type);
  virtual bool ValidObj();
  virtual void WriteObj(Mode mode);
  virtual void UpdObj(Mode mode);
  virtual bool CheckTables() { return true; }
  virtual void SetTabOrder() { qv_ctrl_frmno = qvobjorder; }
  virtual bool CanActivate();
  virtual bool IsActive();
  // Its rule passes the control over now (its no-access condition holds,
  // or its When rule refuses): it takes no focus, by the mouse either, and
  // no typing, so that nothing shows that is not taken.
  bool passed_over() const { return qv_noacc_cond || (rules.when && !rules.when()); }
  virtual void QVSetFocus();
  virtual void QVGotFocus();
  virtual void QVLostFocus() {}
  virtual QVValue GetValue() { return std::string(); }
  virtual void LoadLocalVar();
  virtual void InitControl() {}
  virtual void GetSelected() {}
  virtual void CutSelected() {}
  virtual void PutSelected() {}
  virtual void SelectAll() {}
  virtual void DelSelected() {}
  virtual void Refresh() {}
  // The toolkit's "give this control the focus", addressed on the form.
  virtual void SetFocus();

  // Containers (tab frames) and grids.
  virtual int ValidContainer(const std::string& mode, int page, int current, int target);
  virtual int active_page() const { return 0; }
  virtual void RestoreFocus() { SetFocus(); }
  virtual bool is_grid_or_frame() const { return false; }
  // The controls a container holds (the fields on a tab frame's pages).
  virtual std::vector<QVControl*> children() const { return {}; }
  int qv_lastpgvld = 0;

  // Toolkit events. GotFocus answers false when the control refuses the
  // focus; LostFocus answers false when the focus may not leave.
  virtual bool GotFocus();
  virtual bool LostFocus();
  // A key typed in the control; answers the key the form then acts on
  // (Tab for the form's exit key), 0 when the control used it up.
  virtual int KeyPress(int key);
  virtual void InteractiveChange() {}
  virtual void ProgrammaticChange() {}
  virtual void Click();
  virtual void RightClick() {}
  // Whether Enter presses the control instead of moving on.
  virtual bool enter_presses() const { return false; }
  // A field that takes typed text.
  virtual bool takes_text() const { return false; }
  virtual std::string text() const { return std::string(); }
  // Typing: the whole text of the field replaced, as the user leaves it.
  virtual void type_text(const std::string&) {}
  // Whether the field can hold `text` as it is being typed: false for a
  // digit past a number's mask or a character past a text's width, which
  // the toolkit then refuses, so that what is shown is what is taken.
  virtual bool accepts(const std::string&) const { return true; }
};

}  // namespace brevant
