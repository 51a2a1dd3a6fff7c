// QVForm: the base of every screen form. It holds what all screens share: the
// mode and its display, the tree of levels, sequential validation of the
// fields in collection order as the focus moves forward, the search for the
// next control that may take the focus, the question before unsaved changes
// are dropped, the end-of-level walk, the running event and closing. A
// screen's own tables, rules, menus and keys go into its derived class, which
// overrides the hooks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvcontrol.h"
#include "runtime/forms/model/qvmenubar.h"
#include "runtime/forms/model/qvmode.h"
#include "runtime/forms/model/qvtoolbar.h"

namespace brevant {

// Releases the program's per-form button toolbar (DestroyFrmTBar): the
// toolbar's own library installs it when it makes a toolbar; until then
// there is none to release.
void qv_set_form_toolbar_release(std::function<void()> release);

class QVForm {
 public:
  explicit QVForm(std::string name, std::string caption = std::string());
  virtual ~QVForm();
  QVForm(const QVForm&) = delete;
  QVForm& operator=(const QVForm&) = delete;

  // Toolkit state.
  std::string Name;
  std::string Caption;
  // The program's own mark on the form, which the library's lookup of open
  // forms searches; empty unless a program sets it.
  std::string Tag;
  int Left = 0, Top = 0, Width = 640, Height = 480;
  bool KeyPreview = true;
  bool LockScreen = false;
  bool released = false;
  // The focus is going back to the control the clerk was in (the form kept
  // after a way out): no arrival, the control keeps his caret and selection.
  bool focus_returning = false;

  // Form properties.
  Mode qv_mode = Mode::update;
  bool qv_mode_not_set = true;
  Mode qv_atrn_mode = Mode::update;
  int qv_refresh = 0;
  std::string qv_currentevent;
  bool qv_in_event = false;
  int qv_curr_level = 0;
  int qv_top_level = 0;
  std::string qv_cursor;
  int qvctrlskip = 0;
  bool qv_load_key = true;
  bool qv_on_button = false;
  bool qv_force_grid_vld = false;
  int qv_last_focus = 0;
  int qv_last_fld_lvl = 0;
  int qv_after_trn = 0;
  bool amode = true;
  // The form's help topic: the Help button's and "Contenido"'s, and that of
  // its controls without a topic of their own.
  int qvhelpcontextid = 0;
  bool qv_insert = false;
  bool qv_init_activate = true;
  bool qv_is_updated = true;
  int qv_cupos = 0;
  bool qv_cf_load_enabled = true;
  bool qv_setfocus_allowed = true;
  bool qv_exit_gotfocus = false;
  bool qv_allow_calc = true;
  bool qv_allow_calendar = true;
  bool qv_over_ok = false;
  bool qv_force_refresh = false;
  int qv_vld_level = -1;
  bool qv_usercancel = false;
  bool qv_1_accepted = false;
  int qv_frmreadkey = 0;
  int qv_ctrreadkey = 0;
  int qv_ctrlkeyexit = -1;
  bool qv_refresh_grid_att = true;
  bool qv_manual_setfocus = false;
  int qv_newlastvld = -1;
  int qv_lastvld = 0;
  int qor_opcion = 0;
  // Copies of the data call's values (result, server error number and
  // text, next step), exchanged by ErrorHandler.
  int qv_err = 0;
  long qv_dbe = 0;
  std::string qv_dbt, qv_ope, qv_etb;
  int qv_eop = 0;

  // Every screen's menu object and menu timer.
  QVMenuBar qvmenubar;
  CQVTimer qvmbtime;

  // The control collection, counted from 1 in the order of adding.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    adopt(std::move(owned));
    return ref;
  }
  int count() const { return static_cast<int>(controls_.size()); }
  QVControl* at(int index) const;  // nullptr outside 1..count
  QVControl* find(const std::string& name) const;
  QVControl* by_tab_index(int tabindex) const { return at(tabindex + qvctrlskip); }
  const std::vector<std::unique_ptr<QVControl>>& controls() const { return controls_; }
  // Every control of the form, those held by its containers included, in
  // order (a container's controls right after it).
  std::vector<QVControl*> all_controls() const;

  // Level tree: `parent` 0 for the top level.
  void DeclareLevel(int level, int parent);
  std::vector<int> SubLevels(int level) const;
  // The level that follows `level` when it is left: its parent, 0 after the top.
  virtual int NextInStructure(int level) { return LvlSup(level); }
  // The focus has moved into another level, now the current one; a screen
  // whose controls follow the level adds its steps.
  virtual void SetLevel(int level) { qv_curr_level = level; }
  virtual void FormRefresh(bool /*setfocus*/, bool /*refreshform*/) {}
  // A list's filter is being left: when its value changed (or a refresh is
  // forced) the list is asked to reload at its next refresh. True when it
  // was, so that the filter takes its value as the old one.
  bool filter_left(bool changed) {
    if (!changed && !qv_force_refresh) return false;
    qv_refresh = 1;
    qv_force_refresh = false;
    return true;
  }

  // Life cycle.
  virtual void Init();
  virtual void AddProps() {}
  virtual void Activate();
  void QVHide();
  virtual void Resize() { SetFocus(); }
  virtual void Destroy();
  virtual void QueryUnload() { ReleaseAll(); }
  virtual void ReleaseAll();
  void DoShutDown();

  // Levels.
  bool InitLevels(int level);
  virtual void LoadObj(int type);
  void LevelsToLoad(int level, std::vector<int>& list) const;
  int InBranch(int from, int level) const;
  int LvlSup(int level) const;
  virtual bool AfterAllLevels(int /*level*/) { return true; }
  bool AfterLevel1(int from, int to);
  bool AfterLevel2(int from, int to);

  // Validation and focus.
  int ValidObj2(int last, int target, int current);
  // A container taking the focus validates from the last validated control
  // up to `target` (into its pages up to `current`): false when a control
  // refused and has the focus now (or the form was released), true to go on.
  bool ValidateUpTo(int target, int current);
  int ValidContainer(int index, int from, int current, int target);
  virtual void SetFocus() { SetFocusEnabled(1, 0, 1, true, false); }
  bool SetFocusEnabled(int field, int offset, int step, bool validate, bool wrap,
                       bool keep_level = false);
  void QVSetFocus() { SetFocus(); }
  void SaveFocus(int tabindex) { qv_last_focus = tabindex; }
  // `origin`, when given, must name the active form.
  void RestoreFocus(const std::optional<std::string>& origin = std::nullopt);
  bool PreviousTab(int index);

  // Modes and records.
  // The mode set again: `from` says how; `first_level_key` when the key of
  // the first level is being read (a form without `amode` keeps its mode).
  virtual void SetMode(ModeFrom from = ModeFrom::current, bool first_level_key = false);
  // The mode set and shown; `to_new_row` with insert moves a work area in
  // use to its new row.
  void SaveMode(Mode mode, bool to_new_row = false);
  bool CanExitRec(int level, const std::string& message, bool force);
  // Whether a control of `level`, or of a level under it (a grid under a
  // sub-level too), holds a value not saved, or the level holds work the
  // data store has not taken: what CanExitRec asks about.
  bool HoldsUnsaved(int level) const;
  // Whether `level`, or a level under it, holds work the data store has
  // not taken whatever its controls say (a write a refusal took back, kept
  // on screen as typed): a move that marks the controls saved leaves it
  // asked about all the same. None in a form of no store.
  virtual bool HoldsUntaken(int /*level*/) const { return false; }
  void UpdForm();
  void ReloadAll();
  bool CheckTables();
  // The work area a level stands on; the base form has none.
  virtual bool work_area_in_use() const { return false; }
  virtual bool work_area_at_end() const { return false; }
  virtual void work_area_go_new() {}
  // The module whose window the form is (a screen's or list's program
  // name); "" for a dialog, which any number may open.
  virtual std::string module_name() const { return std::string(); }

  // Events.
  void SetEvent(const std::string& name);
  void EndEvent();
  bool InRoutine(const std::string& name) const;
  void disableRefresh() { SetEvent("REFRESH"); }
  void ShowNow() { FormRefresh(false, false); }
  int getAction() const { return qor_opcion; }
  void setAction(int action) { qor_opcion = action; }
  virtual void actionPerformed() {}
  virtual void activated() {}
  virtual void refreshNow() {}

  // Menus and keys: hooks for the screens.
  virtual void SetFKeys() {}
  virtual void ResetFKeys() {}
  virtual void LoadMenuBar() {}
  virtual void ClearFrmTBar() {}
  // Releases the program's per-form button toolbar when there is one.
  void DestroyFrmTBar();
  void SetMBTimer();
  // The end of every activation: the application menu bar is emptied and
  // the menu timer set to rebuild it 50 milliseconds later.
  void AfterActivate();

  // Navigation hooks.
  virtual void DoFirst() {}
  virtual void DoPrevious() {}
  virtual void DoNext() {}
  virtual void DoLast() {}
  virtual void DoRefresh() {}
  virtual void DoDelete() {}
  virtual void DoPrompt() {}
  virtual void DoEnter() {}
  virtual void DoSelect() {}
  // Help at the form's topic, then the help topic back to 0.
  virtual void DoHelp();
  // F1: help at the topic of the control that has the focus (a grid's cell
  // its column's), else at the form's.
  void HelpKey();
  void Prompt() { DoPrompt(); }
  // Esc on the form; the base closes it.
  virtual void DoEscape() { QueryUnload(); }
  // The window's close box: the form is closed as the user closes it by
  // Esc (`qv_usercancel` while it closes), so that a field's text that no
  // value reads from does not hold it open.
  void CloseBox();
  // Further actions by name ("DoU122"), run by menu bars and keys.
  std::map<std::string, std::function<void()>> actions;
  // Runs the action a menu bar or key names; false when it names none.
  bool RunAction(const std::string& name);
  // The form's own events on its menu: each bar's text and the action it
  // runs without its "Do" ("Panel Id On/Off", "U122").
  virtual std::vector<std::pair<std::string, std::string>> MenuEvents() const { return {}; }
  // Runs a menu option by its name, without regard to case: one of the
  // form's events by its bar text, or a standard option ("QV_CONFIRM",
  // "QV_FIRST", "QV_COPY", ...). False for a name it does not know.
  bool MB_Local_Run(const std::string& option);
  // The data error hook's entry: the data call's values go into the form's
  // copies, the form's action `event` runs (it may change the result and
  // the next step), and the copies come back into `values`.
  struct DataCallValues {
    int& qv_err;
    long& qv_dbe;
    std::string& qv_dbt;
    std::string& qv_ope;
    std::string& qv_etb;
    int& qv_eop;
  };
  void ErrorHandler(const std::string& event, const DataCallValues& values);
  // A menu from the form's arrays, rows by columns: in each column row 1 is
  // the caption of a pad and the rows below the bars of its pop-up; each
  // entry's level (-1 any) and the action it runs.
  std::vector<std::vector<std::string>> qv_mb_txt;
  std::vector<std::vector<int>> qv_mb_lvl;
  std::vector<std::vector<std::string>> qv_mb_act;
  // Saves the application menu bar and defines a pad per column, named
  // "QVPad1001" and 1000 + the column, opening "QVpopup" with those digits.
  void SetMenu();
  // A bar of such a pop-up chosen: its entry's action runs when the entry
  // works at any level or at the current one.
  void MenuChoice(const std::string& prompt, const std::string& popup, int bar);
  // The menu bars SetMenu saved, the latest last.
  std::vector<AppMenuBar> qv_menu_stack;
  // Sets property `property` of every control of base class `base_class`
  // (both without regard to case) to the literal `value`: a number, .T. or
  // .F., or a text in quotes. The text is never evaluated; a property the
  // controls don't have, or a value not of its kind, sets nothing. Answers
  // how many controls were set.
  int SetProperty(const std::string& base_class, const std::string& property, const std::string& value);

  // The form's key handler, which sees every key before the control.
  void KeyPress(int key);
  // A mouse click on a control: the toolkit gives it the focus, then clicks.
  // A field its rule passes over hands the focus on to the next control
  // that takes it, as Tab from it does.
  void ClickControl(QVControl& control);
  // A click on a read-only field, shown but never entered: the field takes
  // no focus; a form may move the user there all the same.
  virtual void ClickPassedField(QVControl& /*control*/) {}

  // The toolkit's focus: which control holds it, and giving it to one.
  QVControl* focused() const { return focused_; }
  bool focus_control(QVControl& control);
  // Called each time a control has taken the focus.
  std::function<void(QVControl&)> on_focus;

 protected:
  void adopt(std::unique_ptr<QVControl> control);
  // The application's help topic from a control that took the focus.
  void app_help_topic(const QVControl& control);
  // `level` and the levels under it, at any depth.
  std::vector<int> with_sublevels(int level) const;

 private:
  // Runs a step the user closes the form by (Esc, the close button, the
  // close box) with `qv_usercancel` set while it runs, cleared after it
  // when the form stays open.
  void as_user_closing(const std::function<void()>& step);
  // Whether the control is one of the form's own (not a tab page's).
  bool on_form(const QVControl& control) const;
  // A field passed over by its rule, arrived in: the focus goes on to the
  // next control that takes it, as Tab from the field takes it.
  void hand_on(QVControl& passed);
  std::vector<std::unique_ptr<QVControl>> controls_;
  std::map<int, int> parent_;                 // SubLvl_s<L>
  std::map<int, std::vector<int>> children_;  // SubLvl<L>_<i>
  QVControl* focused_ = nullptr;
  unsigned focus_serial_ = 0;
  bool in_search_ = false;
  std::vector<std::map<std::string, std::string>> key_stack_;
};

}  // namespace brevant
