// Filling, clearing and clicking a form toolbar, and the hover watch.
#include "runtime/forms/periphery/qvfrmtoolbar.h"

#include <map>

#include "runtime/forms/model/qvform.h"
#include "runtime/forms/model/qvvalue.h"

namespace brevant {

// Keeps toolbars as lists of owned buttons whose clicks go to a callback looked up by name. A fill
// runs AddStart, then Add and AddSeparator, then AddEnd; when AddStart sees the same caller as
// last time, the adds do nothing and the existing buttons stay. Hovering goes through one shared
// watch that holds a raw pointer to a button, so RemoveAll drops that pointer before it erases
// buttons. Each toolbar enters itself in a shared list when made and leaves it when destroyed.
std::unique_ptr<QVFrmToolBar> qv_frmtbar;

namespace {
std::map<std::string, QVToolbarHandler>& handlers() {
  static std::map<std::string, QVToolbarHandler> h;
  return h;
}
}  // namespace

void qv_register_toolbar_handler(const std::string& name, QVToolbarHandler handler) {
  // The key is trimmed and upper-cased here and again in run_handler, so " abc" and "ABC" name the
  // same handler. Registering a name twice replaces the earlier handler.
  handlers()[qv_upper(qv_trim(name))] = std::move(handler);
}

ismouseout& qv_ismouseout() {
  static ismouseout watch;
  return watch;
}

void qvtoolbutton::Init(const std::string& pic, const std::string& tip, bool /*enabled*/, const std::string& run) {
  picture = pic;
  tooltip = tip;
  qv_torun = run;
  visible = true;
}

void qvtoolbutton::onmouseout() {
  SpecialEffect = flat;
  BorderWidth = 0;
}

void qvtoolbutton::MouseDown(int button) {
  if (button == 1) SpecialEffect = sunken;
}

void qvtoolbutton::MouseMove(int button) {
  // The watch is told first, so the button the mouse came from goes flat before this one is
  // raised. With button 1 held the raise is skipped and the sunken look stays.
  qv_ismouseout().checkforme(this);
  if (button != 1) {
    SpecialEffect = raised;
    BorderWidth = 1;
  }
}

void qvtoolbutton::Click() {
  if (toolbar) toolbar->run_handler(qv_torun);
}

void QVToolBarButton::Set(const std::string& name, const std::string& picture, const std::string& tooltip,
                          bool enabled, const std::string& run) {
  if (!name.empty()) Name = name;
  Picture = picture;
  ToolTipText = tooltip;
  Enabled = enabled;
  Caption.clear();
  qv_torun = run;
}

void QVToolBarButton::Click() {
  if (toolbar) toolbar->run_handler(qv_torun);
}

void ismouseout::checkforme(qvtoolbutton* object) {
  // Buttons are told apart by name, not by address. Moving from A to B flattens A here at once,
  // without waiting for the next tick.
  if (tocheck && object && tocheck->name != object->name) tocheck->onmouseout();
  if (tocheck && object && tocheck->name == object->name) return;
  tocheck = object;
  Enabled = true;
}

void ismouseout::Timer() {
  if (!Enabled || !tocheck) return;
  // With no pointer_over set, the pointer counts as gone and the first tick flattens the button.
  if (pointer_over && pointer_over(*tocheck)) return;
  tocheck->onmouseout();
  tocheck = nullptr;
  Enabled = false;
}

namespace {

// Never destroyed: a toolbar still held at exit (qv_frmtbar) leaves it last.
std::vector<QVFrmToolBar*>& toolbars() {
  static auto* all = new std::vector<QVFrmToolBar*>;
  return *all;
}

}  // namespace

const std::vector<QVFrmToolBar*>& qv_toolbars() { return toolbars(); }

QVFrmToolBar::QVFrmToolBar() {
  toolbars().push_back(this);
  // A form's DestroyFrmTBar releases the toolbar held for the active form.
  qv_set_form_toolbar_release([] { qv_frmtbar.reset(); });
}

QVFrmToolBar::~QVFrmToolBar() { std::erase(toolbars(), this); }

void QVFrmToolBar::ClearOtherToolBars() {
  ++freeze;
  for (QVFrmToolBar* other : toolbars())
    if (other != this && other->Name != Name) {
      other->Visible = false;
      other->changed();
      break;
    }
  --freeze;
}

void QVFrmToolBar::changed() {
  // A change made while frozen is dropped, not queued; AddEnd therefore calls changed itself,
  // giving one notice for the whole fill.
  if (freeze == 0 && on_changed) on_changed();
}

void QVFrmToolBar::Init(const std::string& handler, const std::string& program) {
  qv_tbar_hndlr = handler;
  qv_tbar_source = program;
  qv_ismouseout();  // the main window's watch exists from now on
  docked_top = true;
  Visible = true;
  changed();
}

void QVFrmToolBar::Disable() {
  Clear();
  Visible = false;
  changed();
}

void QVFrmToolBar::EnableButtons() {
  for (auto& m : members) m->visible = true;
  changed();
}

void QVFrmToolBar::DisableButtons() {
  for (auto& m : members) m->visible = false;
  changed();
}

void QVFrmToolBar::Clear() {
  DisableButtons();
  RemoveAll();
}

void QVFrmToolBar::AddStart(const std::string& caller) {
  std::string c = qv_trim(caller);
  // Names are compared after trimming: "F1 " following "F1" counts as the same caller, so qv_load
  // turns false and the adds that follow return at once.
  if (c != qv_b_caller) {
    RemoveAll();
    qv_load = true;
    qv_b_caller = c;
  } else {
    qv_load = false;
  }
  ++freeze;
}

void QVFrmToolBar::AddEnd() {
  // The test keeps an unmatched AddEnd from taking the count below zero, where changed would stay
  // silent.
  if (freeze > 0) --freeze;
  changed();
}

void QVFrmToolBar::RemoveAll() {
  // The watch must let go before the erase below; otherwise its next tick would use a destroyed
  // button.
  if (qv_ismouseout().tocheck && qv_ismouseout().tocheck->toolbar == this) {
    qv_ismouseout().tocheck = nullptr;
    qv_ismouseout().Enabled = false;
  }
  // Runs from the back so that an erase does not shift the positions still to be visited: with
  // three members i takes 2, 1, 0.
  for (size_t i = members.size(); i-- > 0;)
    if (members[i]->name != "qv_invisible") members.erase(members.begin() + static_cast<long>(i));
  if (!members.empty()) {
    members.front()->setdisabled();
    members.front()->name = "qv_invisible";
  }
  changed();
}

void QVFrmToolBar::Add(const std::string& name, const std::string& picture, const std::string& tooltip,
                       bool enabled, const std::string& run) {
  if (!qv_load) return;
  auto b = std::make_unique<qvtoolbutton>();
  b->name = name;
  b->toolbar = this;
  b->Init(picture, tooltip, enabled, run);
  members.push_back(std::move(b));
  changed();
}

void QVFrmToolBar::AddSeparator(const std::string& name) {
  if (!qv_load) return;
  auto b = std::make_unique<qvtoolbutton>();
  b->name = name;
  b->separator = true;
  b->visible = true;
  b->toolbar = this;
  members.push_back(std::move(b));
  changed();
}

qvtoolbutton* QVFrmToolBar::member(const std::string& name) const {
  // The first match wins when names repeat. The toolbar keeps ownership, so the pointer is good
  // only until the button is erased.
  for (auto& m : members)
    if (m->name == name) return m.get();
  return nullptr;
}

bool QVFrmToolBar::run_handler(const std::string& action) const {
  auto it = handlers().find(qv_upper(qv_trim(qv_tbar_hndlr)));
  // An empty handler counts as not registered, since calling an empty std::function throws.
  if (it == handlers().end() || !it->second) return false;
  it->second(action);
  return true;
}

}  // namespace brevant
