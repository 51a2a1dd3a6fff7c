// Menu options and their rendering on the application menu bar.
#include "runtime/forms/model/qvmenubar.h"

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvhelpers.h"

namespace brevant {

// Keeps a form's menu as a list of options and writes them onto the single menu bar of the
// application. Each add function first claims an id and then fills the new option through a
// matching create function, which also sets the type text that rendering later dispatches on.
// Nothing shows until the options are rendered, which happens in the order they were added. Pads
// and bars are joined only by popup name: a pad names the popup it opens, and a bar names the
// popup it sits in. Emptying the application bar leaves the options in place, so they can be
// rendered again.
void QVMenuOption::CreatePad(const std::string& pad_name, const std::string& popup,
                             const std::string& caption_text, bool is_enabled,
                             const std::string& key) {
  type = "PAD";
  qvintname = pad_name;
  popupname = popup;
  checked = 0;
  caption = caption_text;
  enabled = is_enabled ? 1 : 0;
  shortcut = key;
}

// Here `pad` holds the popup the bar sits in and `popupname` the submenu it opens, if any. The
// number is kept as text because `qvintname` also carries pad names and system commands.
void QVMenuOption::CreateBar(const std::string& popup, int number, const std::string& caption_text,
                             bool is_enabled, const std::string& key, const std::string& run,
                             const std::string& further_popup) {
  type = "BAR";
  pad = popup;
  qvintname = std::to_string(number);
  exec = run;
  popupname = further_popup;
  checked = 0;
  caption = caption_text;
  enabled = is_enabled ? 1 : 0;
  shortcut = key;
}

// The command takes the place of the bar number in `qvintname`, and no procedure is stored in
// `exec`.
void QVMenuOption::CreateSystemBar(const std::string& popup, const std::string& command,
                                   const std::string& caption_text, bool is_enabled,
                                   const std::string& key) {
  type = "SYSBAR";
  pad = popup;
  qvintname = command;
  caption = caption_text;
  enabled = is_enabled ? 1 : 0;
  shortcut = key;
}

void QVMenuOption::CreateSeparatorBar(const std::string& popup, int number) {
  type = "SEPBAR";
  pad = popup;
  qvintname = std::to_string(number);
}

// The stored caption keeps its marks, so an option enabled later shows them again at the next
// render: "\<Archivo" reads "Archivo" only while disabled.
std::string QVMenuOption::prompt() const {
  if (enabled != 0) return caption;
  return StrReplace(caption, "\\<", "");
}

// A hidden option is skipped but not taken off a bar that already shows it; that needs the pads
// removed first. An option whose type was never set matches no branch and draws nothing.
void QVMenuOption::Render() {
  if (visible == 0) return;
  if (type == "PAD") RPad();
  else if (type == "BAR") RBar();
  else if (type == "SYSBAR") RSystemBar();
  else if (type == "SEPBAR") RSeparatorBar();
}

void QVMenuOption::RPad() {
  AppMenuBar& mb = QVApplication::get().menubar;
  mb.define_pad({qvintname, prompt(), enabled != 0, shortcut, popupname});
  mb.define_popup(popupname);
}

void QVMenuOption::RBar() {
  QVApplication& app = QVApplication::get();
  // A function key bound to a "*" command gives way to the bar's shortcut.
  if (!shortcut.empty() && shortcut[0] == 'F' && shortcut.size() <= 3) {
    auto it = app.key_bindings.find(shortcut);
    if (it != app.key_bindings.end() && !it->second.empty() && it->second[0] == '*')
      app.key_bindings.erase(it);
  }
  AppMenuBar::Item item;
  item.number = qvintname;
  item.prompt = prompt();
  item.enabled = enabled != 0;
  item.checked = checked != 0;
  item.shortcut = shortcut;
  item.exec = exec;
  item.submenu = popupname;
  // Most bars open no submenu, and the test keeps a popup with an empty name from being defined
  // for them.
  if (!popupname.empty()) app.menubar.define_popup(popupname);
  app.menubar.define_bar(pad, item);
}

void QVMenuOption::RSystemBar() {
  AppMenuBar::Item item;
  item.number = qvintname;
  item.prompt = prompt();
  item.enabled = enabled != 0;
  item.checked = checked != 0;
  // Marks the item as a system one, since its `number` holds a command and not a position.
  item.system = true;
  QVApplication::get().menubar.define_bar(pad, item);
}

void QVMenuOption::RSeparatorBar() {
  AppMenuBar::Item item;
  item.number = qvintname;
  item.separator = true;
  QVApplication::get().menubar.define_bar(pad, item);
}

// The menu is a control of the form but not a stop for the user: it starts disabled, and its focus
// methods do nothing.
QVMenuBar::QVMenuBar() : QVControl("qvmenubar", "custom") {
  Enabled = false;
  qv_tab_count = false;
}

// Matches by prefix, so "Qv_" finds "Qv_actions", and an empty name matches as soon as there is
// one option. Use `option` for an exact id.
bool QVMenuBar::existsOption(const std::string& name) const {
  for (const auto& o : options_)
    if (o->name.rfind(name, 0) == 0) return true;
  return false;
}

const QVMenuOption* QVMenuBar::option(const std::string& id) const {
  for (const auto& o : options_)
    if (o->name == id) return o.get();
  return nullptr;
}

// Switches the bar on and empties it, but leaves `options_` alone so that Render can fill it
// again.
void QVMenuBar::Reset() {
  AppMenuBar& mb = QVApplication::get().menubar;
  mb.on = true;
  mb.remove_pads();
}

void QVMenuBar::Clear() { QVApplication::get().menubar.remove_pads(); }

void QVMenuBar::Set(const std::string& setting) {
  AppMenuBar& mb = QVApplication::get().menubar;
  mb.setting = setting;
  // Notify comes after the assignment so that listeners read the new setting.
  mb.notify();
}

// Gives null for an id already taken, and the callers then leave the first definition as it was.
// The menu owns the option; the returned pointer survives growth of the vector but not
// `clearOptions`.
QVMenuOption* QVMenuBar::add(const std::string& id) {
  if (option(id)) return nullptr;
  options_.push_back(std::make_unique<QVMenuOption>(id));
  return options_.back().get();
}

void QVMenuBar::AddPad(const std::string& id, const std::string& pad_name, const std::string& popup,
                       const std::string& caption, bool enabled, const std::string& shortcut) {
  if (QVMenuOption* o = add(id)) o->CreatePad(pad_name, popup, caption, enabled, shortcut);
}

void QVMenuBar::AddBar(const std::string& id, const std::string& popup, int number,
                       const std::string& caption, bool enabled, const std::string& shortcut,
                       const std::string& run) {
  if (QVMenuOption* o = add(id)) o->CreateBar(popup, number, caption, enabled, shortcut, run, "");
}

void QVMenuBar::AddPopUpBar(const std::string& id, const std::string& popup, int number,
                            const std::string& caption, bool enabled, const std::string& shortcut,
                            const std::string& run, const std::string& further_popup) {
  if (QVMenuOption* o = add(id))
    o->CreateBar(popup, number, caption, enabled, shortcut, run, further_popup);
}

void QVMenuBar::AddSystemBar(const std::string& id, const std::string& popup,
                             const std::string& command, const std::string& caption, bool enabled,
                             const std::string& shortcut) {
  if (QVMenuOption* o = add(id)) o->CreateSystemBar(popup, command, caption, enabled, shortcut);
}

void QVMenuBar::AddSeparatorBar(const std::string& id, const std::string& popup, int number) {
  if (QVMenuOption* o = add(id)) o->CreateSeparatorBar(popup, number);
}

void QVMenuBar::Render() {
  for (const auto& o : options_) o->Render();
}

// May be called repeatedly on one menu: known ids are skipped and the bar is only drawn again. For
// the same reason a menu built with `transaction` keeps "Eliminar" under ID_3 until its options
// are cleared.
void LoadStandardMenu(QVMenuBar& menu, bool transaction,
                      const std::vector<std::pair<std::string, std::string>>& events) {
  menu.AddPad("Qv_actions", "_m1", "_mp1", "Acciones", true, "ALT+A");
  menu.AddPad("Qv_view", "_m2", "_mp2", "Ver", true, "ALT+V");
  menu.AddPad("Qv_help", "_m3", "_mp3", "Ayuda", true, "ALT+Y");
  menu.AddBar("Qv_first", "_mp2", 1, "Primero", true, "", "DoFirst");
  menu.AddBar("Qv_prev", "_mp2", 2, "Anterior", true, "", "DoPrevious");
  menu.AddBar("Qv_next", "_mp2", 3, "Siguiente", true, "", "DoNext");
  menu.AddBar("Qv_last", "_mp2", 4, "Ultimo", true, "", "DoLast");
  if (transaction) menu.AddBar("Qv_select", "_mp2", 5, "Seleccionar", true, "", "DoSelect");
  menu.AddBar("Qv_index", "_mp3", 1, "Contenido", true, "", "DoHelp");
  menu.AddBar("Qv_confirm", "_mp1", 1, "Confirmar", true, "", "DoEnter");
  menu.AddBar("Qv_close", "_mp1", 2, "Cerrar", true, "", "KeyPress(27)");
  if (transaction)
    menu.AddBar("ID_3", "_mp1", 3, "Eliminar", true, "", "DoDelete");
  else
    menu.AddBar("ID_3", "_mp1", 3, "Renovar", true, "", "DoRefresh");
  int number = 4;
  for (const auto& [caption, event] : events) {
    // Bars 1 to 3 are taken above, so events get numbers 4 to 9 and a seventh is dropped. The
    // first becomes ID_4, and an event named "U122" runs "DoU122".
    if (number > 9) break;
    menu.AddBar("ID_" + std::to_string(number), "_mp1", number, caption, true, "", "Do" + event);
    ++number;
  }
  // Reset must come before Render, as it would otherwise remove the pads just drawn.
  menu.Reset();
  menu.Render();
}

}  // namespace brevant
