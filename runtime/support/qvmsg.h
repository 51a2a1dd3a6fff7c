// The runtime's message routines: status line, error box, yes/no question,
// the cancel check of long loops and the program-wide error handler. All of
// them talk through the current Operator.
#pragma once

#include <functional>
#include <string>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// The title of the active window, which titles the error boxes and
// questions. Forms set it when they activate; empty until then.
std::string active_window_title();
void set_active_window_title(const std::string& title);

// The language of the runtime's own texts ("spa" in this system; "por",
// "ita", anything else English).
std::string qv_msgl();
void set_qv_msgl(const std::string& language);

// A status message. A date is written dd/mm/yy, a datetime dd/mm/yy hh:mm:ss
// and a number with 2 decimals; trailing blanks are removed (a number's
// leading ones too). An empty text clears the status line. While the
// one-line message window is up (the error handler's message) the text goes
// there instead.
void qv_msgw(const std::string& message);
void qv_msgw(const Date& message);
void qv_msgw(const DateTime& message);
void qv_msgw(const Decimal& message);

// The one-line message window.
void qv_rmsgw(const std::string& message);

// An error box with the exclamation icon and OK. Dates, datetimes and numbers
// are turned into text as by qv_msgw but not trimmed (a number is right-aligned
// in 10 characters).
void qv_errmw(const std::string& message);
void qv_errmw(const Date& message);
void qv_errmw(const DateTime& message);
void qv_errmw(const Decimal& message);

// Yes/No question; default button Yes when `confirm` is true on entry.
// Afterwards `confirm` is true exactly when the answer was Yes; returns the
// answer code (6 Yes, 7 No).
int qv_confw(const std::string& question, bool& confirm);

// The cancel check of long loops: Esc in the keyboard buffer asks `question`;
// Yes sets `usercancel`. Any other key is used up and ignored.
void qv_rptcw(const std::string& question, const std::string& cancel_text, bool& usercancel);

// The program-wide handler of run-time errors (a file or record in use, the
// printer not ready, a missing local index, anything else).
enum class ErrwAction {
  Retry,      // attempt the failed operation again
  Cancel,     // the operator cancelled: end the program at once, without a commit
  Unhandled,  // not one of the handler's errors: it took itself out; attempt once more
};
// Installs the handler (the owner program does so once after connecting).
void qv_errw_install();
bool qv_errw_installed();
// Handles error `error_number` with `message` and says what the caller does next.
ErrwAction qv_errw(int error_number, const std::string& message);

// One attempt of an operation: 0 on success, else the error's number and message.
struct RunError {
  int number = 0;
  std::string message;
};
struct ErrwResult {
  int number = 0;          // 0: the operation succeeded
  std::string message;
  bool cancelled = false;  // the operator cancelled the program
};
// Runs `attempt` under the installed handler: retries as the handler says and
// hands back the error it no longer handles. A missing local index (1707) is
// attempted again at most 10 times.
ErrwResult qv_errw_run(const std::function<RunError()>& attempt);

}  // namespace brevant
