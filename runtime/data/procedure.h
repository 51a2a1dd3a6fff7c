// The frame every procedure stands on: the values that belong to one call
// (its own qv_err, qv_emsg, usercancel and today's date), the session set-up
// of a called procedure, the loop over a query's rows with the user's cancel
// check, the insert that notes a duplicate key, and the exit routine that
// commits, called on every way out of the body that is not a fault.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "runtime/support/datetime.h"

namespace brevant {

// The program-wide event-loop flags: qvreadevents is created by the first
// program (the owner of the event loop) and set false by every program after
// its ownership test.
extern bool qvtoreadevents;
extern std::optional<bool> qvreadevents;

// The session conventions a called procedure puts in place.
struct SessionConventions {
  bool confirm_overwrite = true;
  bool bell = true;
  int local_lock_retries = 0;
  std::string date_order = "MDY";
  bool field_exit_confirmed = false;
  bool hours24 = false;
  bool read_borders = true;
  char decimal_point = '.';
  char thousands_separator = ',';
  int times_applied = 0;  // how often a called procedure put them in place
};
const SessionConventions& session_conventions();
// No overwrite confirmations, no bell, one retry on a locked local record,
// dates day/month/year with the two-digit-year window 19/40, field exits
// confirmed, 24-hour clock, no read borders, "." decimals and "," thousands.
void apply_session_conventions();
// Puts the data session's settings in place; they are all set already by the
// conventions, so nothing is left to do here.
void qv_dsset();

// How a loop's work of one row goes on.
enum class Row { Next, Leave };

class Procedure {
 public:
  struct Options {
    bool commits = false;      // commits in the exit routine, end()
    bool cancellable = false;  // loops ask the user's cancel question on Esc
  };
  explicit Procedure(std::string program, Options options);
  // Commits nothing: a write in a destructor could only end the program
  // when it fails. The exit routine is end().
  ~Procedure() = default;
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;

  const std::string& program() const { return program_; }
  bool owner() const { return owner_; }

  // A statement of this procedure, found or declared once per run.
  Statement statement(const StatementDef& def) const { return Statement(def, program_); }

  // The model's for-each over the rows of `s`, whose parameters are set:
  // `work` gets each row until it answers Row::Leave, the rows end, or the
  // user cancelled (a later loop of a cancelled procedure still does its
  // first row). A cancel confirmed inside a unit of work throws
  // UnitCancelled instead. The statement is marked closable afterwards. Returns the
  // number of rows worked.
  int for_each(Statement& s, const std::function<Row(Statement&)>& work);
  // A loop for one row: the work of the first row only. True when a row was found.
  bool first_row(Statement& s, const std::function<void(Statement&)>& work);

  // Runs an INSERT: a duplicate key gives qv_err 1 and "Ya existe el
  // registro", any other result qv_err 0 and an empty message.
  int insert(Statement& s);

  // A commit at a point of the body.
  int commit();
  // The exit routine, called by the body on each of its ways out (as
  // `return p.end();` in a body that returns nothing): commits when the
  // procedure commits. A fault of that commit (a lost connection inside a
  // scope that takes it) reaches the caller as any other data call's; a
  // body left by a fault never gets here, and its unit of work is
  // abandoned by whoever caught it.
  void end();

  int qv_err = 0;
  std::string qv_emsg = std::string(70, ' ');
  bool usercancel = false;
  const Date qv_date;  // today, taken once when the call starts

 private:
  // The cancel check after a row's work, in a procedure that lets the user
  // cancel.
  void ask_cancel();
  std::string program_;
  Options options_;
  bool owner_ = false;
};

// The text of the cancel check.
inline const char* k_cancel_question = "¿Cancela el programa? (S/N)";
inline const char* k_cancel_text = "Programa cancelado por el usuario";

// A cancel the user confirmed inside one document's unit of work (commits
// held, qv_commits_held): the whole unit is abandoned, never committed in
// part. Thrown from the loop that asked; a Document fault scope takes it as
// a document left as it was (rolled back, still queued), and a program that
// opens such a unit itself (the refund) rolls back and says k_cancel_text.
struct UnitCancelled : DataUnitError {
  UnitCancelled() : DataUnitError(DataFault::Lock, 0, "", k_cancel_text) {}
};
inline const char* k_duplicate_text = "Ya existe el registro";

// `text` cut or padded with blanks to `width` characters.
std::string fit_width(const std::string& text, size_t width);

}  // namespace brevant
