// Message routines and the program-wide error handler, over the current Operator.
#include "runtime/support/qvmsg.h"

#include <mutex>
#include <utility>

#include "runtime/support/operator.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

struct Globals {
  std::mutex mutex;
  std::string title;
  std::string language = "spa";
  bool errw_installed = false;
  // The one-line message window is up while the error handler shows its
  // message; status messages go to it then.
  bool message_window = false;
};

Globals& globals() {
  static Globals g;
  return g;
}

// One field of the globals read or written under their lock.
template <class T>
T read_global(T Globals::*field) {
  std::lock_guard<std::mutex> lock(globals().mutex);
  return globals().*field;
}

template <class T>
void write_global(T Globals::*field, T value) {
  std::lock_guard<std::mutex> lock(globals().mutex);
  globals().*field = std::move(value);
}

// A number as a 10-character field with 2 decimals, right-aligned; a number
// too wide gives up decimals and then shows asterisks.
std::string number_field(const Decimal& n) {
  const size_t width = 10;
  for (int decimals = 2; decimals >= 0; --decimals) {
    std::string s = n.to_string(decimals);
    if (s.size() <= width) return std::string(width - s.size(), ' ') + s;
  }
  return std::string(width, '*');
}

bool message_window_up() { return read_global(&Globals::message_window); }
void set_message_window(bool up) { write_global(&Globals::message_window, up); }

std::string printer_question() {
  const std::string l = qv_msgl();
  if (l == "spa") return "Impresora no esta lista. Reintentar/Abortar?";
  if (l == "por") return "Impressora nao pronta. Retentar/Abortar?";
  if (l == "ita") return "La stampante non Š pronta. Riprova/Annulla?";
  return "Printer not ready. Retry/Abort?";
}

}  // namespace

std::string active_window_title() { return read_global(&Globals::title); }
void set_active_window_title(const std::string& title) { write_global(&Globals::title, title); }
std::string qv_msgl() { return read_global(&Globals::language); }
void set_qv_msgl(const std::string& language) { write_global(&Globals::language, language); }

void qv_msgw(const std::string& message) {
  // One line, as it may be shown: a text from outside (a queued document's)
  // never drives the console or the window.
  std::string text = qv_visible(qv_rtrim(message));
  if (message_window_up()) {
    qv_rmsgw(text);
    return;
  }
  op().status(text);
}

void qv_msgw(const Date& message) { qv_msgw(date_text(message)); }
void qv_msgw(const DateTime& message) { qv_msgw(datetime_text(message)); }
void qv_msgw(const Decimal& message) { qv_msgw(qv_trim(number_field(message))); }

// The window's size and place are the operator's business; the text goes to
// the line the operator shows.
void qv_rmsgw(const std::string& message) { op().status(message); }

void qv_errmw(const std::string& message) {
  op().message_box(message, active_window_title(), Icon::Exclamation, Buttons::Ok, Answer::Ok);
}

void qv_errmw(const Date& message) { qv_errmw(date_text(message)); }
void qv_errmw(const DateTime& message) { qv_errmw(datetime_text(message)); }
void qv_errmw(const Decimal& message) { qv_errmw(number_field(message)); }

int qv_confw(const std::string& question, bool& confirm) {
  Answer a = op().message_box(question, active_window_title(), Icon::Question, Buttons::YesNo,
                              confirm ? Answer::Yes : Answer::No);
  confirm = a == Answer::Yes;
  return static_cast<int>(a);
}

void qv_rptcw(const std::string& question, const std::string&, bool& usercancel) {
  if (usercancel) return;
  if (op().poll_key(0) != k_key_esc) return;
  usercancel = false;
  qv_confw(question, usercancel);
}

void qv_errw_install() { write_global(&Globals::errw_installed, true); }
bool qv_errw_installed() { return read_global(&Globals::errw_installed); }

ErrwAction qv_errw(int error_number, const std::string& message) {
  switch (error_number) {
    case 3:
    case 108:
    case 109:
    case 1101:
    case 1503:
    case 1705:
    case 125: {
      bool printer = error_number == 125;
      std::string remembered = active_window_title();
      bool created = !message_window_up();
      set_message_window(true);
      qv_msgw(printer ? printer_question() : message);
      int key = op().poll_key(2);
      if (created) set_message_window(false);
      set_active_window_title(remembered);
      // A stop request ends the program like the cancel key, so a wait on a
      // resource that never frees cannot keep it from stopping.
      if (key == k_key_stop) return ErrwAction::Cancel;
      if (printer ? (key == 'a' || key == 'A') : key == k_key_esc) return ErrwAction::Cancel;
      return ErrwAction::Retry;
    }
    case 1707:
      return ErrwAction::Retry;
    default:
      write_global(&Globals::errw_installed, false);
      return ErrwAction::Unhandled;
  }
}

ErrwResult qv_errw_run(const std::function<RunError()>& attempt) {
  const int k_max_index_retries = 10;
  int index_retries = 0;
  for (;;) {
    RunError e = attempt();
    if (e.number == 0) return {};
    if (!qv_errw_installed()) return {e.number, e.message, false};
    if (e.number == 1707 && ++index_retries > k_max_index_retries) return {e.number, e.message, false};
    switch (qv_errw(e.number, e.message)) {
      case ErrwAction::Retry:
      case ErrwAction::Unhandled:
        break;
      case ErrwAction::Cancel:
        return {e.number, e.message, true};
    }
  }
}

}  // namespace brevant
