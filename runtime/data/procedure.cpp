// The procedures' frame: a call's own values and session set-up, the row
// loop with the user's cancel check, the duplicate-noting insert and the
// exit routine that commits.
#include "runtime/data/procedure.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {

bool qvtoreadevents = false;
std::optional<bool> qvreadevents;

namespace {
SessionConventions g_conventions;
}

const SessionConventions& session_conventions() { return g_conventions; }

void apply_session_conventions() {
  g_conventions.confirm_overwrite = false;
  g_conventions.bell = false;
  g_conventions.local_lock_retries = 1;
  g_conventions.date_order = "DMY";
  qv_yrlmt(19, 40);
  g_conventions.field_exit_confirmed = true;
  g_conventions.hours24 = true;
  g_conventions.read_borders = false;
  g_conventions.decimal_point = '.';
  g_conventions.thousands_separator = ',';
  ++g_conventions.times_applied;
}

void qv_dsset() {}

std::string fit_width(const std::string& text, size_t width) { return qv_fit_chars(text, width); }

Procedure::Procedure(std::string program, Options options)
    : qv_date(clock().now().date), program_(std::move(program)), options_(options) {
  qvtoreadevents = true;
  if (!qvreadevents.has_value()) {
    owner_ = true;
  }
  qvreadevents = false;
  if (!owner_) {
    apply_session_conventions();
    qv_dsset();
  }
}

void Procedure::end() {
  if (options_.commits) commit();
}

int Procedure::commit() { return qv_commit(); }

int Procedure::for_each(Statement& s, const std::function<Row(Statement&)>& work) {
  int rows = 0;
  // Any result but a row ends the loop: 101 at the end, and the errors that
  // the mapping hands back (105, 500) would otherwise repeat for ever.
  int rc = s.fetch_first();
  while (rc == k_qv_ok) {
    ++rows;
    Row next = work(s);
    if (next == Row::Leave) break;
    ask_cancel();
    if (usercancel) break;
    rc = s.fetch_next();
    if (usercancel) break;
  }
  s.closable();
  return rows;
}

bool Procedure::first_row(Statement& s, const std::function<void(Statement&)>& work) {
  return for_each(s, [&](Statement& row) {
           work(row);
           // The cancel check of a one-row loop comes after its work too.
           ask_cancel();
           return Row::Leave;
         }) > 0;
}

void Procedure::ask_cancel() {
  if (!options_.cancellable || usercancel) return;
  qv_rptcw(k_cancel_question, k_cancel_text, usercancel);
  // Inside a unit of work (a document's confirmation, a refund) the rows
  // done so far are part of one document: ending the loop and committing
  // at the end would keep half of it, so the whole unit is abandoned.
  if (usercancel && qv_commits_held()) throw UnitCancelled();
}

int Procedure::insert(Statement& s) {
  int rc = s.execute();
  if (rc == k_qv_duplicate) {
    qv_err = 1;
    qv_emsg = fit_width(k_duplicate_text, 70);
  } else {
    qv_err = 0;
    qv_emsg = std::string(70, ' ');
  }
  return rc;
}

}  // namespace brevant
