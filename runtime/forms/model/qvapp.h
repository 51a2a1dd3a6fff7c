// The program's one desktop: the forms that are open, the one that is active,
// the application menu bar that the active form fills, the key bindings
// (function keys bound to command texts) and the timers. Toolkit-neutral: a
// binding observes it and mirrors it; the headless driver works it directly.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brevant {

class QVForm;
class CQVTimer;

// The application menu bar as the active form last defined it.
struct AppMenuBar {
  struct Item {
    std::string number;          // bar number as text, or the built-in command of a system bar
    std::string prompt;
    bool enabled = true;
    bool checked = false;
    bool separator = false;
    bool system = false;
    std::string shortcut;
    std::string exec;            // command text run when chosen
    std::string submenu;         // a further pop-up opened by the bar
  };
  struct Popup {
    std::string name;
    std::vector<Item> items;     // in the order in which they were defined
  };
  struct Pad {
    std::string name;
    std::string prompt;
    bool enabled = true;
    std::string shortcut;
    std::string popup;
  };

  std::vector<Pad> pads;
  std::map<std::string, Popup> popups;
  bool on = true;
  std::string setting;
  std::function<void()> on_changed;

  void remove_pads();
  void define_pad(const Pad& pad);
  // Defines the pop-up anew, without bars.
  void define_popup(const std::string& name);
  // Defines (or redefines) one bar of a pop-up.
  void define_bar(const std::string& popup, const Item& item);
  const Popup* popup(const std::string& name) const;
  const Item* find_bar(const std::string& popup, const std::string& number) const;
  void notify();
};

class QVApplication {
 public:
  static QVApplication& get();

  std::vector<QVForm*> forms;  // open forms, in opening order
  QVForm* active = nullptr;
  AppMenuBar menubar;
  // Function keys bound to command texts, by key label ("F4").
  std::map<std::string, std::string> key_bindings;
  // The name of the running program and the main program's name; when a
  // form is released and the main program's name is part of the running
  // one, the event loop ends.
  std::string program_name;
  std::string qv_curr_main;
  bool has_curr_main = false;
  bool event_loop_ended = false;
  bool quit_requested = false;
  // The help topic: set by the control that takes the focus (its own topic,
  // else its form's), 0 after the help was shown and when a grid is left.
  int help_topic = 0;

  // Set by a binding: handles pending toolkit events (repaints, timers).
  std::function<void()> process_events;
  // Set by a binding: waits `seconds` while the program is at work (a
  // commit waiting for a database another program holds), the windows kept
  // painted and no click, key or close taken meanwhile; true when the clerk
  // pressed Esc to give the wait up.
  std::function<bool(double seconds)> busy_pause;
  // Observers for a binding.
  std::function<void(QVForm&)> on_form_opened;
  std::function<void(QVForm&)> on_form_released;
  std::function<void(QVForm&)> on_form_activated;

  void open(QVForm& form);
  void release(QVForm& form);
  // The toolkit's activation of a form (a click on its window, or opening it).
  void activate(QVForm& form);
  // Runs a menu bar's or a key's command text on the active form.
  void run_command(const std::string& command);
  // Chooses bar `number` of pop-up `popup`.
  bool choose(const std::string& popup, const std::string& number);
  // Lets the timers whose interval has passed fire (headless time).
  void advance_timers(int milliseconds);
  void reset();  // tests: forget every form and binding
};

}  // namespace brevant
