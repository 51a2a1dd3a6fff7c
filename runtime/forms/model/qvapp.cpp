// The desktop: open forms, the active one, the application menu bar, key
// bindings and the headless run of timers.
#include "runtime/forms/model/qvapp.h"

#include <algorithm>

#include "runtime/forms/model/qvform.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

void AppMenuBar::remove_pads() {
  pads.clear();
  notify();
}

// The name is the key: a pad defined again keeps its place in the bar, a new one goes to the end.
void AppMenuBar::define_pad(const Pad& pad) {
  auto it = std::find_if(pads.begin(), pads.end(), [&](const Pad& p) { return p.name == pad.name; });
  if (it != pads.end())
    *it = pad;
  else
    pads.push_back(pad);
  notify();
}

void AppMenuBar::define_popup(const std::string& name) {
  popups[name] = Popup{name, {}};
  notify();
}

void AppMenuBar::define_bar(const std::string& popup, const Item& item) {
  // Indexing creates a missing pop-up, so bars may come without define_popup(). Calling that
  // afterwards would empty the pop-up again.
  Popup& p = popups[popup];
  p.name = popup;
  auto it = std::find_if(p.items.begin(), p.items.end(),
                         [&](const Item& i) { return i.number == item.number; });
  if (it != p.items.end())
    *it = item;
  else
    p.items.push_back(item);
  notify();
}

const AppMenuBar::Popup* AppMenuBar::popup(const std::string& name) const {
  auto it = popups.find(name);
  return it == popups.end() ? nullptr : &it->second;
}

// The pointer leads into the pop-up's item vector and holds only until that pop-up's bars are next
// defined.
const AppMenuBar::Item* AppMenuBar::find_bar(const std::string& popup_name,
                                             const std::string& number) const {
  const Popup* p = popup(popup_name);
  if (!p) return nullptr;
  for (const Item& i : p->items)
    if (i.number == number) return &i;
  return nullptr;
}

void AppMenuBar::notify() {
  if (on_changed) on_changed();
}

QVApplication& QVApplication::get() {
  static QVApplication app;
  return app;
}

void QVApplication::open(QVForm& form) {
  // A form that is already open keeps its place in the list, but the observer is told again.
  if (std::find(forms.begin(), forms.end(), &form) == forms.end()) forms.push_back(&form);
  if (on_form_opened) on_form_opened(form);
}

void QVApplication::release(QVForm& form) {
  form.released = true;
  auto it = std::find(forms.begin(), forms.end(), &form);
  if (it == forms.end()) return;
  forms.erase(it);
  // The form opened last among those left takes over: with A, B and C open and C active, releasing
  // C makes B active. This sets the pointer only; B's Activate() is not run.
  if (active == &form) active = forms.empty() ? nullptr : forms.back();
  if (on_form_released) on_form_released(form);
}

void QVApplication::activate(QVForm& form) {
  if (form.released) return;
  active = &form;
  set_active_window_title(form.Caption);
  form.Activate();
  // The first activation (START) may give the form its title.
  if (!form.released && active == &form) set_active_window_title(form.Caption);
  form.AfterActivate();
  if (on_form_activated) on_form_activated(form);
}

void QVApplication::run_command(const std::string& command) {
  if (active) active->RunAction(command);
}

bool QVApplication::choose(const std::string& popup_name, const std::string& number) {
  const AppMenuBar::Item* item = menubar.find_bar(popup_name, number);
  // True means that an enabled bar was found and its command handed on; run_command() does nothing
  // when no form is active.
  if (!item || !item->enabled || item->separator) return false;
  std::string exec = item->exec;  // the bar may be redefined by the action
  run_command(exec);
  return true;
}

void QVApplication::advance_timers(int milliseconds) {
  // A copy, because a timer's code may open or release forms and so change the list during the
  // loop. Forms opened meanwhile get no time from this call.
  std::vector<QVForm*> open_forms = forms;
  for (QVForm* f : open_forms) {
    std::vector<CQVTimer*> timers{&f->qvmbtime};
    for (const auto& c : f->controls())
      if (auto* t = dynamic_cast<CQVTimer*>(c.get())) timers.push_back(t);
    for (CQVTimer* t : timers) {
      if (t->Interval <= 0) continue;
      t->elapsed += milliseconds;
      // With Interval 100, 30 already elapsed and 250 added, the timer fires twice and keeps 80.
      // Interval and released are read again each round, as Timer() may stop the timer or release
      // the form.
      while (t->Interval > 0 && t->elapsed >= t->Interval && !f->released) {
        t->elapsed -= t->Interval;
        t->Timer();
      }
    }
  }
}

void QVApplication::reset() {
  forms.clear();
  active = nullptr;
  // Replacing the whole bar also drops its on_changed observer, so nobody is notified of the
  // reset.
  menubar = AppMenuBar();
  key_bindings.clear();
  program_name.clear();
  qv_curr_main.clear();
  has_curr_main = false;
  event_loop_ended = false;
  quit_requested = false;
  help_topic = 0;
  process_events = nullptr;
  busy_pause = nullptr;
  on_form_opened = nullptr;
  on_form_released = nullptr;
  on_form_activated = nullptr;
}

}  // namespace brevant
