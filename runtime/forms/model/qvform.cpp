// The base form: levels, modes, sequential validation, focus search, events
// and closing.
#include "runtime/forms/model/qvform.h"

#include <algorithm>
#include <functional>
#include <optional>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvhelp.h"
#include "runtime/forms/model/qvhelpers.h"
#include "runtime/forms/model/qvsubfile.h"
#include "runtime/forms/model/qvtab.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Puts the focus guard back on every way out of a search.
struct FocusGuard {
  bool& flag;
  // Sets true, not the value found on entry. The two are the same, because SetFocusEnabled makes
  // its guard only after seeing the flag true.
  ~FocusGuard() { flag = true; }
};

}  // namespace

QVForm::QVForm(std::string name, std::string caption)
    : Name(std::move(name)), Caption(std::move(caption)), qvmbtime("qvmbtime") {
  qvmenubar.form = this;
  qvmbtime.form = this;
  // Ticks count only while firsttime is set: the first one clears it, stretches the interval to
  // 1000000 and loads the menu bar. Later ticks return at once until SetMBTimer raises firsttime
  // again.
  qvmbtime.on_timer = [this] {
    if (!qvmbtime.firsttime) return;
    qvmbtime.firsttime = false;
    qvmbtime.SetTimer(1000000);
    LoadMenuBar();
  };
}

QVForm::~QVForm() {
  if (!released) QVApplication::get().release(*this);
}

void QVForm::adopt(std::unique_ptr<QVControl> control) {
  control->form = this;
  controls_.push_back(std::move(control));
  QVControl& c = *controls_.back();
  // Positions start at 1, and TabIndex is the position less qvctrlskip. With qvctrlskip at 2, the
  // fifth control gets qvobjorder 5 and TabIndex 3; the focus code adds qvctrlskip back before
  // calling at(). Both numbers and the form pointer are set before Init, so Init can use them.
  c.qvobjorder = count();
  c.TabIndex = count() - qvctrlskip;
  c.Init();
}

QVControl* QVForm::at(int index) const {
  if (index < 1 || index > count()) return nullptr;
  return controls_[index - 1].get();
}

// Ignores case but not blanks. A control directly on the form wins over one of the same name
// inside a container, because the containers are searched in a second loop.
QVControl* QVForm::find(const std::string& name) const {
  for (const auto& c : controls_)
    if (qv_upper(c->Name) == qv_upper(name)) return c.get();
  // A control held by a container (a field on a tab page).
  for (const auto& c : controls_)
    for (QVControl* child : c->children())
      if (qv_upper(child->Name) == qv_upper(name)) return child;
  return nullptr;
}

// Parent 0 marks the top level, which gets no entry in parent_, so LvlSup answers 0 for it and
// AfterLevel1 stops climbing there. Sub-levels keep their order of declaration, and the level
// walks follow that order.
void QVForm::DeclareLevel(int level, int parent) {
  if (parent == 0) {
    qv_top_level = level;
    return;
  }
  parent_[level] = parent;
  children_[parent].push_back(level);
}

std::vector<int> QVForm::SubLevels(int level) const {
  auto it = children_.find(level);
  return it == children_.end() ? std::vector<int>() : it->second;
}

// Life cycle.

void QVForm::Init() {
  // Keeps the key bindings found before this form so that Destroy can put them back.
  key_stack_.push_back(QVApplication::get().key_bindings);
  // Every grid on the form, or on a page of its tab frames, gets its frame
  // strip in its container's colours (the toolkit's own).
  std::vector<CQvSubFile*> on_form;
  std::vector<std::pair<CQVTabPage*, CQvSubFile*>> on_pages;
  for (const auto& c : controls_) {
    if (auto* grid = dynamic_cast<CQvSubFile*>(c.get())) on_form.push_back(grid);
    if (auto* frame = dynamic_cast<CQVTab*>(c.get()))
      for (const auto& page : frame->pages())
        for (int p = 1; p <= page->count(); ++p)
          if (auto* grid = dynamic_cast<CQvSubFile*>(page->at(p))) on_pages.emplace_back(page.get(), grid);
  }
  // The strips are made after the walk over controls_ and the pages has ended, since QVSfBorder
  // receives the container itself and a container that grew during its own loop would invalidate
  // the iterators.
  for (CQvSubFile* grid : on_form) grid->QVSfBorder(*this, -1, -1);
  for (auto& [page, grid] : on_pages) grid->QVSfBorder(*page, -1, -1);
}

void QVForm::Activate() { qv_init_activate = false; }

void QVForm::AfterActivate() {
  ClearFrmTBar();
  qvmenubar.Clear();
  SetMBTimer();
  qvmenubar.Set("Automatic");
}

void QVForm::SetMBTimer() {
  qvmbtime.SetTimer(50);
  qvmbtime.firsttime = true;
}

// Hides the form by moving it away; the old Top and Left are not kept here.
void QVForm::QVHide() {
  Top = -1000;
  Left = -1000;
}

void QVForm::Destroy() {
  // An empty stack means there is nothing to put back, so a Destroy without a matching Init, or a
  // second one, leaves the application's bindings alone.
  if (key_stack_.empty()) return;
  QVApplication::get().key_bindings = key_stack_.back();
  key_stack_.pop_back();
}

void QVForm::ReleaseAll() {
  if (released) return;
  QVApplication& app = QVApplication::get();
  app.release(*this);
  Destroy();
  if (app.has_curr_main) {
    std::string main = qv_upper(qv_trim(app.qv_curr_main));
    // Closing a form ends the event loop when the program name contains the current main program's
    // name. The test ignores case and is a substring match, so "main" is found in "APP_MAIN".
    if (qv_upper(app.program_name).find(main) != std::string::npos) app.event_loop_ended = true;
  }
}

void QVForm::DoShutDown() {
  ReleaseAll();
  QVApplication::get().quit_requested = true;
}

// Levels.

bool QVForm::InitLevels(int level) {
  for (const auto& c : controls_)
    if (!c->InitLevel(level)) return false;
  return true;
}

// Lists the levels below this one, without the level itself, going down a branch before taking the
// next. If 1 holds 2 and 3, and 2 holds 4, level 1 gives 2, 4, 3.
void QVForm::LevelsToLoad(int level, std::vector<int>& list) const {
  for (int sub : SubLevels(level)) {
    list.push_back(sub);
    LevelsToLoad(sub, list);
  }
}

void QVForm::LoadObj(int type) {
  // The current level goes in first, so a match at list.begin() means the current level and a
  // match further on means a level below it.
  std::vector<int> list{qv_curr_level};
  LevelsToLoad(qv_curr_level, list);
  for (const auto& c : controls_) {
    auto it = std::find(list.begin(), list.end(), c->qv_level);
    if (it == list.begin()) {
      c->LoadObj(type);
    } else if (it != list.end()) {
      // Controls of lower levels load with type 3 in update mode, whatever the form's mode. The
      // mode is put back after each one because controls of the current level may follow in the
      // same loop and must see the real mode.
      Mode mode = qv_mode;
      qv_mode = Mode::update;
      c->LoadObj(3);
      qv_mode = mode;
    } else if (c->qv_container_ctrl) {
      c->LoadObj(type);
    }
  }
}

// Answers the level itself when it lies strictly below from, otherwise -1. A level is not in its
// own branch, which is why the callers test for equality separately.
int QVForm::InBranch(int from, int level) const {
  std::vector<int> below;
  LevelsToLoad(from, below);
  return std::find(below.begin(), below.end(), level) != below.end() ? level : -1;
}

int QVForm::LvlSup(int level) const {
  auto it = parent_.find(level);
  return it == parent_.end() ? 0 : it->second;
}

// Nothing is run when from is 0, equals the target or lies above it. Otherwise the level being
// left must pass AfterAllLevels before the walk moves on to NextInStructure, and one refusal stops
// it.
bool QVForm::AfterLevel2(int from, int to) {
  if (from == 0 || from == to) return true;
  if (InBranch(from, to) != -1) {
    // Going down: the walk goes on in the sub-level whose branch holds the
    // target (with two grids under one header, starting again from the
    // first one would come back here for ever).
    for (int sub : SubLevels(from))
      if (sub == to || InBranch(sub, to) != -1) {
        AfterLevel2(sub, to);
        break;
      }
    return true;
  }
  if (!AfterAllLevels(from)) {
    // The walk ends here without reaching its target, so the screen is unlocked before the refusal
    // is reported.
    LockScreen = false;
    return false;
  }
  return AfterLevel2(NextInStructure(from), to);
}

// Climbs through the parents until the target is in the branch, running AfterAllLevels on each
// level left. With 2 and 3 both under 1, going from 2 to 3 runs it for 2 and stops at 1, whose
// branch holds 3.
bool QVForm::AfterLevel1(int from, int to) {
  if (from == to || InBranch(from, to) != -1) return true;
  if (!AfterAllLevels(from)) return false;
  auto it = parent_.find(from);
  if (it == parent_.end()) return true;
  return AfterLevel1(it->second, to);
}

// Validation and focus.

int QVForm::ValidObj2(int last, int target, int current) {
  // Validates the controls after last and before target; the target itself is visited only if it
  // is a container. With last 2 and target 5, plain fields 3 and 4 are checked and qv_lastvld ends
  // at 4. The answer is -1 when the walk passes, the TabIndex of a field that fails, or a
  // container's own non-zero answer.
  if (target <= 0) return -1;
  if (qv_newlastvld >= last && qv_newlastvld <= target) qv_newlastvld = -1;
  for (int i = last + 1; i <= target && i <= count(); ++i) {
    QVControl* c = at(i);
    if (!c) continue;
    if (!c->qv_container_ctrl) {
      if (i < target) {
        qv_vld_level = c->qv_level;
        if (!c->ValidObj()) return c->TabIndex;
        // Moves forward one control at a time, so after a failure the mark stands just before the
        // refused field and the next walk begins with that field.
        qv_lastvld = i;
      }
    } else {
      int r = ValidContainer(i, last + 1, current, target);
      if (r != 0) return r;
      qv_lastvld = i;
    }
  }
  // A container that is the target was marked as validated in the loop. Setting the mark back to
  // target - 1 means it is visited again when the focus moves on past it.
  qv_lastvld = target - 1;
  return -1;
}

bool QVForm::ValidateUpTo(int target, int current) {
  // A result of 0 or more is the field to go back to, searched backwards from there if it cannot
  // take the focus; if no control takes it, the form closes. A result of -2 refuses the move
  // without shifting the focus here.
  int r = ValidObj2(qv_lastvld, target, current);
  if (r >= 0) {
    qv_exit_gotfocus = true;
    if (!SetFocusEnabled(r, 0, -1, true, false)) ReleaseAll();
    return false;
  }
  return r != -2;
}

int QVForm::ValidContainer(int index, int from, int current, int target) {
  QVControl* c = at(index);
  if (!c) return 0;
  std::string mode;
  // For a container at 4: last validated 3 and target 4 gives IN, 1 and 4 STEP_INTO, 3 and 6
  // STEP_OUT, 1 and 6 SKIP_OVER. The first test must come first, because with from and index both
  // equal to the target the next two would match as well.
  if (from == target) {
    mode = "IN";
  } else if (target == index) {
    // The container is being reached from an earlier control, so its page mark goes back to 0
    // before its own validation starts.
    c->qv_lastpgvld = 0;
    mode = "STEP_INTO";
  } else if (from == index) {
    mode = "STEP_OUT";
  } else {
    c->qv_lastpgvld = 0;
    mode = "SKIP_OVER";
  }
  return c->ValidContainer(mode, c->active_page(), current, target);
}

// Tries controls from field + offset + qvctrlskip in steps of step until one takes the focus.
// Going forward with validate set, the controls passed over are validated on the way. With wrap, a
// second pass starts from the other end; with keep_level, the search fails at the first control of
// another level.
bool QVForm::SetFocusEnabled(int field, int offset, int step, bool validate, bool wrap,
                             bool keep_level) {
  if (released) return false;  // a closed form validates nothing more
  // A search made while another one holds the flag down does nothing and answers true, so its
  // caller does not take it for a failure and close the form.
  if (!qv_setfocus_allowed) return true;
  FocusGuard guard{qv_setfocus_allowed};
  // The flag stays up when validating, because a failed validation below calls this method again
  // and that inner search has to run.
  if (!validate) qv_setfocus_allowed = false;
  int i = field + offset + qvctrlskip;
  QVControl* start = at(field + qvctrlskip);
  int start_level = start ? start->qv_level : 0;
  int passes = wrap ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    while (i >= 1 && i <= count()) {
      QVControl* c = at(i);
      bool other_level = c->qv_level != start_level;
      if (keep_level && other_level) return false;
      // A control of another level needs only CanActivate, while one of the starting level must be
      // active already.
      if (c->TabStop && (c->IsActive() || (other_level && c->CanActivate())) && !c->qv_noacc_cond) {
        c->SetFocus();
        return true;
      }
      if (step > 0) {
        if (validate) {
          if (c->ValidObj()) {
            qv_lastvld = i;
          } else {
            // The refused control, or the nearest one before it that can, takes the focus. This
            // inner search goes backwards and so validates nothing; if it finds no control, the
            // form closes.
            if (SetFocusEnabled(c->TabIndex, 0, -1, true, false)) return true;
            ReleaseAll();
            return false;
          }
        } else if (qv_lastvld > i - 1) {
          // Passing a control forward without validating it pulls the mark back to just before it,
          // so a later validation walk includes it.
          qv_lastvld = i - 1;
        }
      }
      i += step;
    }
    i = step < 0 ? count() : qvctrlskip;
  }
  return false;
}

// qv_last_focus counts as TabIndex does, with -1 for no focus to restore. When an origin is given,
// nothing happens unless the active form has that name.
void QVForm::RestoreFocus(const std::optional<std::string>& origin) {
  if (!qv_setfocus_allowed || qv_last_focus == -1) return;
  if (origin) {
    QVForm* active = QVApplication::get().active;
    if (!active || qv_trim(*origin) != active->Name) return;
  }
  QVControl* c = at(qv_last_focus + qvctrlskip);
  if (!c) return;
  if (c->is_grid_or_frame())
    c->RestoreFocus();
  else
    c->SetFocus();
}

// Looks at the nearest active control before index and tells whether it is a container; inactive
// ones are stepped over.
bool QVForm::PreviousTab(int index) {
  for (int i = index - 1; i >= 1; --i) {
    QVControl* c = at(i);
    if (c && c->IsActive()) return c->qv_container_ctrl;
  }
  return false;
}

// Modes and records.

void QVForm::SetMode(ModeFrom from, bool first_level_key) {
  qv_mode_not_set = false;
  // Display mode is kept whatever the work area holds; SaveMode then only refreshes the toolbar.
  if (qv_mode == Mode::display) {
    SaveMode(Mode::display);
    return;
  }
  if (!amode && first_level_key) return;
  bool new_record = from == ModeFrom::new_record;
  // A work area at its end has no record to update, so it means insert, as does an explicit
  // request for a new record.
  Mode mode = (work_area_at_end() || new_record) ? Mode::insert : Mode::update;
  SaveMode(mode, new_record || from == ModeFrom::end);
}

void QVForm::SaveMode(Mode mode, bool to_new_row) {
  QVToolBar& tb = qvtb_make();
  if (qv_mode == Mode::display) {
    tb.qv_mode = Mode::display;
    tb.RefreshMode();
    return;
  }
  tb.drawing_frozen = true;
  // Compared before the toolbar's mode is overwritten, so the toolbar is refreshed once, after it
  // is unfrozen, and only if the mode really changed.
  bool redraw = tb.qv_mode != mode;
  qv_mode = mode;
  tb.qv_mode = mode;
  // From SetMode this holds only for a new_record request made while the work area stands on a
  // row: ModeFrom::end leads to insert only when the area is already at its end.
  if (to_new_row && work_area_in_use() && !work_area_at_end() && mode == Mode::insert) work_area_go_new();
  tb.drawing_frozen = false;
  if (redraw) tb.RefreshMode();
}

std::vector<QVControl*> QVForm::all_controls() const {
  std::vector<QVControl*> all;
  for (const auto& c : controls_) {
    all.push_back(c.get());
    for (QVControl* child : c->children()) all.push_back(child);
  }
  return all;
}

std::vector<int> QVForm::with_sublevels(int level) const {
  std::vector<int> levels{level};
  // Goes by index because the list grows while it is read, which would invalidate iterators. The
  // result starts with the level itself and runs breadth first: 1 over 2 and 3, with 4 under 2,
  // gives 1, 2, 3, 4.
  for (size_t i = 0; i < levels.size(); ++i)
    for (int sub : SubLevels(levels[i])) levels.push_back(sub);
  return levels;
}

bool QVForm::HoldsUnsaved(int level) const {
  if (HoldsUntaken(level)) return true;
  const std::vector<int> levels = with_sublevels(level);
  for (QVControl* c : all_controls())
    if (!c->qv_field_saved && std::find(levels.begin(), levels.end(), c->qv_level) != levels.end()) return true;
  return false;
}

// Asks at most one question for the level and those below it. Yes, or force, marks their controls
// as saved; any other answer returns false and leaves the unsaved marks as they were. The form's
// mode is update meanwhile and is restored on each way out.
bool QVForm::CanExitRec(int level, const std::string& message, bool force) {
  if (qv_mode == Mode::remove) return true;
  // Work the store has not taken is asked about once, as a value not saved.
  const bool untaken = !force && HoldsUntaken(level);
  Mode mode = qv_mode;
  qv_mode = Mode::update;
  const std::vector<int> levels = with_sublevels(level);
  bool asked = false;
  if (untaken) {
    asked = true;
    if (op().message_box(message, active_window_title(), Icon::Question, Buttons::YesNo, Answer::No) != Answer::Yes) {
      qv_mode = mode;
      return false;
    }
  }
  for (QVControl* c : all_controls()) {
    if (std::find(levels.begin(), levels.end(), c->qv_level) == levels.end()) continue;
    if (!c->qv_field_saved && !force && !asked) {
      asked = true;
      Answer a = op().message_box(message, active_window_title(), Icon::Question, Buttons::YesNo,
                                  Answer::No);
      if (a != Answer::Yes) {
        qv_mode = mode;
        return false;
      }
    }
    c->qv_field_saved = true;
  }
  qv_mode = mode;
  return true;
}

void QVForm::UpdForm() {
  for (QVControl* c : all_controls()) c->UpdObj(qv_mode);
}

void QVForm::ReloadAll() {
  Mode mode = qv_mode;
  int level = qv_curr_level;
  qv_mode = Mode::display;
  // LoadObj works from the current level downwards, so the top level is made current for the load
  // to reach the levels declared beneath it.
  qv_curr_level = qv_top_level;
  LoadObj(0);
  // The mode has to be back before SetMode runs, since SetMode treats display as fixed and would
  // leave the form in it.
  qv_mode = mode;
  qv_curr_level = level;
  SetMode();
}

bool QVForm::CheckTables() {
  for (const auto& c : controls_)
    if (!c->CheckTables()) return false;
  return true;
}

// Events.

void QVForm::SetEvent(const std::string& name) {
  qv_currentevent = name;
  qv_in_event = true;
}

// Events do not nest: a SetEvent inside another replaces its name, and the first EndEvent leaves
// no event current.
void QVForm::EndEvent() {
  qv_currentevent.clear();
  qv_in_event = false;
}

bool QVForm::InRoutine(const std::string& name) const {
  std::string n = qv_trim(name);
  const std::string& ev = qv_currentevent;
  // The name must be the whole event or follow a dot or underscore. "Valid" matches "Field1.Valid"
  // and "Field1_Valid" but not "IsValid", and case counts.
  return ev == n || ends_with(ev, "." + n) || ends_with(ev, "_" + n);
}

namespace {

// Column 1 gives "10011001" and column 12 gives "10011012". SetMenu names the popups with this and
// MenuChoice rebuilds the names to find the column, so both must use it.
std::string menu_digits(size_t column) { return "1001" + std::to_string(1000 + column); }

template <class T>
const T* cell_of(const std::vector<std::vector<T>>& rows, size_t row, size_t column) {
  // Rows may be shorter than the first one or absent, and such a cell gives null.
  if (row >= rows.size() || column >= rows[row].size()) return nullptr;
  return &rows[row][column];
}

}  // namespace

void QVForm::SetMenu() {
  AppMenuBar& bar = QVApplication::get().menubar;
  // Saved before the first pad is added, so the stack holds the bar as it was without this form's
  // menu.
  qv_menu_stack.push_back(bar);
  // Row 0 of qv_mb_txt holds the pad prompts and so fixes the number of columns; the rows below
  // hold the options.
  size_t columns = qv_mb_txt.empty() ? 0 : qv_mb_txt.front().size();
  for (size_t c = 0; c < columns; ++c) {
    std::string popup = "QVpopup" + menu_digits(c + 1);
    bar.define_pad({.name = "QVPad" + menu_digits(c + 1), .prompt = qv_mb_txt[0][c], .popup = popup});
    bar.define_popup(popup);
    for (size_t r = 1; r < qv_mb_txt.size(); ++r) {
      const std::string* text = cell_of(qv_mb_txt, r, c);
      if (!text || qv_trim(*text).empty()) continue;
      // The row number serves as the bar number, and blank rows are skipped without renumbering,
      // so MenuChoice can use the bar to index qv_mb_lvl and qv_mb_act directly. Row 2 of column 1
      // becomes the action "MenuChoice QVpopup10011001 2".
      int number = static_cast<int>(r);
      std::string action = "MenuChoice " + popup + " " + std::to_string(number);
      actions[action] = [this, prompt = *text, popup, number] { MenuChoice(prompt, popup, number); };
      bar.define_bar(popup, {.number = std::to_string(number), .prompt = *text, .exec = action});
    }
  }
  bar.notify();
}

namespace {
std::function<void()>& form_toolbar_release() {
  static std::function<void()> release;
  return release;
}
}  // namespace

void qv_set_form_toolbar_release(std::function<void()> release) { form_toolbar_release() = std::move(release); }

void QVForm::DestroyFrmTBar() {
  if (form_toolbar_release()) form_toolbar_release()();
}

bool QVForm::MB_Local_Run(const std::string& option) {
  const std::string name = qv_ascii_upper(qv_trim(option));
  // The form's own menu events come before the built-in options, so an entry of the same name
  // replaces one. The result is true once a name matches, whether or not RunAction finds something
  // to run.
  for (const auto& [text, event] : MenuEvents())
    if (qv_ascii_upper(text) == name) {
      RunAction("Do" + event);
      return true;
    }
  using Step = void (*)(QVForm&);
  static const std::map<std::string, Step> k_options = {
      {"QV_HELP", [](QVForm& f) { f.DoHelp(); }},
      {"QV_CLOSE", [](QVForm& f) { f.KeyPress(qvkey::k_esc); }},
      {"QV_CONFIRM", [](QVForm& f) { f.DoEnter(); }},
      {"QV_EXIT", [](QVForm& f) { f.DoShutDown(); }},
      // The help's contents, as the menu's "Contenido" opens them.
      {"QV_INDEX", [](QVForm& f) { f.RunAction("DoHelp"); }},
      {"QV_FIRST", [](QVForm& f) { f.DoFirst(); }},
      {"QV_PREV", [](QVForm& f) { f.DoPrevious(); }},
      {"QV_NEXT", [](QVForm& f) { f.DoNext(); }},
      {"QV_LAST", [](QVForm& f) { f.DoLast(); }},
      {"QV_DELREC", [](QVForm& f) { f.DoDelete(); }},
      {"QV_REFRESH", [](QVForm& f) { f.DoRefresh(); }},
      {"QV_SELECT", [](QVForm& f) { f.DoPrompt(); }},
      {"QV_COPY", [](QVForm& f) { if (f.focused()) f.focused()->GetSelected(); }},
      {"QV_CUT", [](QVForm& f) { if (f.focused()) f.focused()->CutSelected(); }},
      {"QV_PASTE", [](QVForm& f) { if (f.focused()) f.focused()->PutSelected(); }},
      {"QV_DELETE", [](QVForm& f) { if (f.focused()) f.focused()->DelSelected(); }},
      {"QV_SELECTALL", [](QVForm& f) { if (f.focused()) f.focused()->SelectAll(); }},
      {"QV_STATUSBAR",
       [](QVForm&) {
         if (qvtb() && qvtb()->visible) qvtb()->HideSB();
         else qvtb_make().ShowSB();
       }},
      {"QV_TOOLBAR", [](QVForm&) {}},
  };
  auto it = k_options.find(name);
  if (it == k_options.end()) return false;
  it->second(*this);
  return true;
}

void QVForm::ErrorHandler(const std::string& event, const DataCallValues& values) {
  // The error values are copied into the form for the event to read and change, then copied back.
  // The members of values can be assigned although it is const, so they refer to the caller's
  // variables.
  qv_err = values.qv_err;
  qv_dbe = values.qv_dbe;
  qv_dbt = values.qv_dbt;
  qv_ope = values.qv_ope;
  qv_etb = values.qv_etb;
  qv_eop = values.qv_eop;
  RunAction(event);
  values.qv_err = qv_err;
  values.qv_dbe = qv_dbe;
  values.qv_dbt = qv_dbt;
  values.qv_ope = qv_ope;
  values.qv_etb = qv_etb;
  values.qv_eop = qv_eop;
}

void QVForm::MenuChoice(const std::string&, const std::string& popup, int bar) {
  size_t columns = qv_mb_txt.empty() ? 0 : qv_mb_txt.front().size();
  for (size_t c = 0; c < columns; ++c) {
    if (qv_ascii_upper("QVpopup" + menu_digits(c + 1)) != qv_ascii_upper(popup)) continue;
    size_t row = static_cast<size_t>(bar);
    const int* level = cell_of(qv_mb_lvl, row, c);
    const std::string* action = cell_of(qv_mb_act, row, c);
    // Level -1 allows the option on any level; another number must equal the current level, or the
    // choice is ignored.
    if (!level || !action || (*level != -1 && *level != qv_curr_level)) return;
    RunAction(*action);
    return;
  }
}

int QVForm::SetProperty(const std::string& base_class, const std::string& property, const std::string& value) {
  // The literal: a logical, a whole number or a quoted text.
  std::string v = qv_trim(value);
  std::optional<bool> logical;
  std::optional<int> number;
  std::optional<std::string> text;
  if (qv_ascii_upper(v) == ".T." || qv_ascii_upper(v) == ".F.") {
    logical = qv_ascii_upper(v) == ".T.";
  } else if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    text = v.substr(1, v.size() - 2);
  } else if (!v.empty() && v.size() <= 9 &&
             std::all_of(v.begin() + (v[0] == '-' ? 1 : 0), v.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
             v != "-") {
    // At most nine characters reach this point, so the largest value, 999999999, fits a 32-bit int
    // and stoi cannot overflow. "-5" is accepted and a lone "-" is not.
    number = std::stoi(v);
  }
  std::string p = qv_ascii_upper(qv_trim(property));
  std::function<bool(QVControl&)> set;
  auto whole = [&number](int QVControl::*field) -> std::function<bool(QVControl&)> {
    if (!number) return nullptr;
    return [field, n = *number](QVControl& c) { c.*field = n; return true; };
  };
  // A plain flag (TabStop) or a state the binding shows (Enabled, ...).
  auto flag = [&logical](auto QVControl::*field) -> std::function<bool(QVControl&)> {
    if (!logical) return nullptr;
    return [field, b = *logical](QVControl& c) { c.*field = b; return true; };
  };
  if (p == "LEFT") set = whole(&QVControl::Left);
  else if (p == "TOP") set = whole(&QVControl::Top);
  else if (p == "WIDTH") set = whole(&QVControl::Width);
  else if (p == "HEIGHT") set = whole(&QVControl::Height);
  else if (p == "ENABLED") set = flag(&QVControl::Enabled);
  else if (p == "VISIBLE") set = flag(&QVControl::Visible);
  else if (p == "TABSTOP") set = flag(&QVControl::TabStop);
  else if (p == "READONLY") set = flag(&QVControl::ReadOnly);
  else if (p == "CAPTION" && text) set = [t = *text](QVControl& c) { c.Caption = t; return true; };
  // The setter is empty when the property is unknown or the literal is of the wrong kind: WIDTH
  // with "'80'" changes nothing and gives 0, while WIDTH with "80" gives the number of controls
  // changed.
  if (!set) return 0;
  int count = 0;
  std::string wanted = qv_ascii_upper(qv_trim(base_class));
  for (QVControl* c : all_controls()) {
    if (qv_ascii_upper(c->BaseClass) != wanted || !set(*c)) continue;
    c->changed();
    ++count;
  }
  return count;
}

bool QVForm::RunAction(const std::string& name) {
  static const std::map<std::string, void (QVForm::*)()> k_hooks = {
      {"DoFirst", &QVForm::DoFirst},     {"DoPrevious", &QVForm::DoPrevious},
      {"DoNext", &QVForm::DoNext},       {"DoLast", &QVForm::DoLast},
      {"DoRefresh", &QVForm::DoRefresh}, {"DoDelete", &QVForm::DoDelete},
      {"DoPrompt", &QVForm::DoPrompt},   {"DoEnter", &QVForm::DoEnter},
      {"DoSelect", &QVForm::DoSelect},   {"DoHelp", &QVForm::DoHelp},
  };
  // The form's own actions are looked up first, so one named "DoNext" runs in place of the
  // built-in hook. Names must match exactly, case included.
  auto custom = actions.find(name);
  if (custom != actions.end()) {
    custom->second();
    return true;
  }
  auto hook = k_hooks.find(name);
  if (hook != k_hooks.end()) {
    (this->*hook->second)();
    return true;
  }
  // "KeyPress(27)": a key handled by the form as if typed.
  const std::string prefix = "KeyPress(";
  if (name.rfind(prefix, 0) == 0 && !name.empty() && name.back() == ')') {
    std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 1);
    if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
      KeyPress(std::stoi(digits));
      return true;
    }
  }
  return false;
}

// Keys and the toolkit's focus.

namespace {

// The next control in tab order that the toolkit would give the focus to,
// wrapping at either end.
QVControl* next_tab_stop(QVForm& form, QVControl* from, int step) {
  int n = form.count();
  if (n == 0) return nullptr;
  // Without a starting control the search enters from outside: 0 going forward, n + 1 going back.
  // The starting control is tried last and can be returned; with three controls, from 2 forward
  // the order is 3, 1, 2.
  int i = from ? from->qvobjorder : (step > 0 ? 0 : n + 1);
  for (int k = 0; k < n; ++k) {
    i += step;
    if (i > n) i = 1;
    if (i < 1) i = n;
    QVControl* c = form.at(i);
    if (c->TabStop && c->CanActivate() && !c->qv_noacc_cond) return c;
  }
  return nullptr;
}

std::string key_label(int key) {
  if (key >= qvkey::f(1) && key <= qvkey::f(12)) return "F" + std::to_string(key - qvkey::k_f1 + 1);
  return std::string();
}

}  // namespace

void QVForm::KeyPress(int key) {
  if (released) return;
  qv_frmreadkey = key;
  QVApplication& app = QVApplication::get();
  std::string label = key_label(key);
  if (!label.empty()) {
    auto it = app.key_bindings.find(label);
    if (it != app.key_bindings.end())
      app.run_command(it->second);
    else if (key == qvkey::k_f1)
      HelpKey();
    // A function key ends here even with no binding, so the focused control does not receive it.
    return;
  }
  if (key == qvkey::k_esc) {
    as_user_closing([this] { DoEscape(); });
    return;
  }
  QVControl* c = focused_;
  if (c) key = c->KeyPress(key);
  // The control may turn the key into another one or answer 0 to stop it here. Its handler may
  // also have closed the form, hence the second look at released.
  if (released || key == 0) return;
  if (key == qvkey::k_enter && c && c->enter_presses()) {
    c->Click();
    return;
  }
  if (key == qvkey::k_tab || key == qvkey::k_enter || key == qvkey::k_backtab) {
    int step = key == qvkey::k_backtab ? -1 : 1;
    if (QVControl* next = next_tab_stop(*this, c, step)) focus_control(*next);
  }
}

void QVForm::ClickControl(QVControl& control) {
  if (released) return;
  if (!control.CanActivate() || control.qv_noacc_cond) {
    if (!control.Enabled || !control.Visible || focused_ == &control) return;
    const bool read_only = control.has_readonly && control.ReadOnly;
    if (control.passed_over() && !read_only && on_form(control)) {
      hand_on(control);
    } else if (read_only || control.qv_noacc_cond) {
      ClickPassedField(control);
    }
    return;
  }
  auto click = [&] {
    if (focused_ != &control) focus_control(control);
    // The focus change can be refused by the field being left or diverted to another control, and
    // then the click must not go through.
    if (focused_ == &control) control.Click();
  };
  // A click on the form's close button closes as Esc does. When the form
  // stays (its question answered No, its commit refused), the clerk stays
  // where he was, as at the close box: the keys he presses next go there,
  // not to the button.
  if (control.closes_form) {
    QVControl* was = focused_;
    as_user_closing(click);
    if (!released && was && was != &control && focused_ == &control && was->CanActivate()) {
      focus_returning = true;
      focus_control(*was);
      focus_returning = false;
    }
  } else {
    click();
  }
}

void QVForm::CloseBox() {
  if (released) return;
  as_user_closing([this] { QueryUnload(); });
}

void QVForm::as_user_closing(const std::function<void()>& step) {
  qv_usercancel = true;
  step();
  // When step closes the form the flag stays up; when the form remains it is cleared, so a later
  // close is not taken as the user's. The form object must still exist after step, since released
  // is read here.
  if (!released) qv_usercancel = false;
}

void QVForm::app_help_topic(const QVControl& control) {
  int topic = control.help_topic();
  // A control without a topic of its own, which gives 0, falls back to the form's.
  QVApplication::get().help_topic = topic ? topic : qvhelpcontextid;
}

void QVForm::DoHelp() {
  qv_open_help(qvhelpcontextid);
  QVApplication::get().help_topic = 0;
}

void QVForm::HelpKey() {
  int topic = focused_ ? focused_->help_topic() : 0;
  qv_open_help(topic ? topic : qvhelpcontextid);
}

// Position numbers may coincide between the form and a container, so the address is compared as
// well; a control held by a tab page is thus not taken for one of the form's own.
bool QVForm::on_form(const QVControl& control) const { return at(control.qvobjorder) == &control; }

void QVForm::hand_on(QVControl& passed) {
  // As Tab from the field: the next control that takes the focus, the
  // controls before that one (the field among them) validated on the way.
  if (QVControl* next = next_tab_stop(*this, &passed, 1)) focus_control(*next);
}

bool QVForm::focus_control(QVControl& control) {
  if (released) return false;
  if (focused_ == &control) return true;
  // A field whose no-access condition holds never keeps the focus, however
  // it arrives: it goes on forward.
  if (control.qv_noacc_cond && !(control.has_readonly && control.ReadOnly) && on_form(control)) {
    hand_on(control);
    return false;
  }
  if (focused_ && !focused_->LostFocus()) return false;
  // Cleared before GotFocus, so that a focus change made from inside it does not run LostFocus a
  // second time on the control already left.
  focused_ = nullptr;
  unsigned serial = ++focus_serial_;
  bool took = control.GotFocus();
  // GotFocus may itself move the focus through this method, which raises the serial. The inner
  // call has then settled focused_, and this outer one must not overwrite it.
  if (focus_serial_ == serial) {
    if (took && !released) {
      focused_ = &control;
      app_help_topic(control);
      if (on_focus) on_focus(control);
    }
  }
  return focused_ == &control;
}

}  // namespace brevant
