// pdem2015: the daemon's polling cycle. Each pass stamps this daemon's
// heartbeat, watches the two sibling daemons, hands the pending queued
// documents to the confirmation, then pauses, rests, activates the night's
// prices or steps away from the data store on Sunday daytimes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>

#include "daemon/confirmation.h"
#include "daemon/confirmation_rules.h"
#include "daemon/confirmation_unit.h"
#include "daemon/cycle.h"
#include "daemon/registration.h"
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "runtime/support/stop_signal.h"
#include "runtime/support/switches.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

const StatementDef P08492 = {
    "P08492",
    "SELECT UsuaCod, UsuaPwdFec, Escalon, UsuaNom, EscaCod FROM USUARI "
    "WHERE UsuaCod >= 666 AND UsuaCod <= 668 ORDER BY UsuaCod",
    {b_short(3), b_date(), b_dec(9, 2), b_char(10), b_short(4)},
    {},
    10};
// Pending rows by time stamp; the lower bound keeps the scan to recent rows.
// The customer and the branch tell which documents a held customer's or
// branch's row holds back.
const StatementDef P08493 = {
    "P08493",
    "SELECT kvenstatus, kvenTimeSt, kventip, kvennro, Nro_deudor, kvensucu FROM KVENTA "
    "WHERE kvenTimeSt >= ? AND kvenstatus = 0 ORDER BY kvenTimeSt",
    {b_long(5), b_datetime(), b_char(7), b_long(7), b_long(6), b_short(4)},
    {b_datetime()},
    10};

// Queue rows the scan above can never select: without status or time
// stamp, and pending ones whose time stamp can be no date (on SQLite a
// text such as "0000-00-00 00:00:00", or a number, sorts below every
// date). The type is never NULL, so counting it counts the rows; it lets
// SQLite read only the index of such rows, as PostgreSQL does, instead of an
// index of the whole queue; the second count reads the pending rows' index
// below the first date only.
const StatementDef P08494 = {"P08494",
                             "SELECT COUNT(kventip) FROM KVENTA WHERE kvenstatus IS NULL OR kvenTimeSt IS NULL "
                             "UNION ALL SELECT COUNT(kventip) FROM KVENTA WHERE kvenstatus = 0 AND kvenTimeSt < ?",
                             {b_long(9)},
                             {b_datetime()},
                             2};

// Pending documents of a handled type stamped before the scan's start: no
// pass takes them; the status line says how many and from when.
const StatementDef P08495 = {"P08495",
                             "SELECT COUNT(kventip), MIN(kvenTimeSt) FROM KVENTA WHERE kvenstatus = 0 AND "
                             "kvenTimeSt >= ? AND kvenTimeSt < ? AND " BREVANT_HANDLED_TYPES_SQL,
                             {b_long(9), b_datetime()},
                             {b_datetime(), b_datetime()},
                             1};

// A pending queued document by its key, for a credit note that waits for
// it while the scan does not reach it, or one this run holds back that the
// scan no longer reaches: stamped before the scan's start, or with a time
// stamp no scan can select (NULL, or on SQLite a text that is no date).
// Gives its type as queued, where its stamp stands (1: no date a scan can
// select; 2: a date before the scan's start, as the count of documents
// before the scan counts it; 0: neither), and its customer and branch
// (what a held row of theirs holds back with it).
const StatementDef P08496 = {"P08496",
                             "SELECT FIRST 1 kventip, kvennro, CASE WHEN kvenTimeSt IS NULL OR kvenTimeSt < ? "
                             "THEN 1 WHEN kvenTimeSt < ? THEN 2 ELSE 0 END, Nro_deudor, kvensucu FROM KVENTA "
                             "WHERE kventip = ? AND kvennro = ? AND kvenstatus = 0",
                             {b_char(7), b_long(7), b_short(1), b_long(6), b_short(4)},
                             {b_datetime(), b_datetime(), b_char(7), b_long(7)}};

// The products a queued document's lines name and the invoices a credit
// note's lines credit: read only in a pass where a held row deferred a
// document, to know which later ones it holds back.
const StatementDef P08497 = {"P08497",
                             "SELECT Cod_prod, kvenasotip, kvenasonro FROM KVENTA1 WHERE kventip = ? AND kvennro = ?",
                             {b_dec(15, 0), b_char(7), b_long(7)},
                             {b_char(7), b_long(7)},
                             10};

// Whether a product's row, or one of its depot rows, is held by another:
// locked for a moment, for a document that met a held row of the stock.
const StatementDef P08498 = {"P08498", "SELECT FIRST 1 Cod_prod FROM PRODUC WHERE Cod_prod = ? FOR UPDATE OF Stk_prod",
                             {b_dec(15, 0)},
                             {b_dec(15, 0)}};
const StatementDef P08499 = {"P08499", "SELECT Cod_prod FROM STKDEP WHERE Cod_prod = ? FOR UPDATE OF Stk_deposi",
                             {b_dec(15, 0)},
                             {b_dec(15, 0)},
                             10};

constexpr long long k_lookback = 28800;          // 8 hours
constexpr long long k_oneshot_lookback = 57600;  // 16 hours

bool one_shot(const std::string& mode) { return mode.rfind("FUGAZ", 0) == 0; }

double tenths_of(const DateTime& t) { return t.seconds_of_day() * 10.0 + t.millisecond / 100; }

// A day and time as TIMESTART takes it.
std::string timestart_text(const DateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", t.date.day, t.date.month, t.date.year, t.hour,
                t.minute, t.second);
  return buf;
}

std::string hhmmss(const DateTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

// Waits up to `seconds` for a key; true when the operator asked to stop (the
// digit 6 three times, each within a second of the one before, or a stop
// signal).
bool wait_with_stop(double seconds) {
  qv_idle();  // the session waits idle, not in a transaction
  int key = op().poll_key(seconds);
  if (key == k_key_stop) return true;
  if (key != '6') return false;
  for (int i = 0; i < 2; ++i) {
    key = op().poll_key(1);
    if (key == k_key_stop) return true;
    if (key != '6') return false;
  }
  return true;
}

// A number right-aligned in `width` with up to two decimals, fewer when it
// would not fit.
std::string number_text(double v, int width) {
  char buf[64];
  for (int decimals = 2; decimals >= 0; --decimals) {
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    if (static_cast<int>(std::string(buf).size()) <= width) return buf;
  }
  return std::string(width, '*');
}

bool sunday_window(const DateTime& t) {
  std::string hh = hhmmss(t).substr(0, 2);
  return t.date.weekday() == 0 && hh > "08" && hh < "23";
}

// One queued document handed to the confirmation: confirmed, refused (its
// work rolled back, `error` says why) or deferred (rolled back, left queued:
// a row stayed locked past its look, or it waits for its invoice).
enum class Outcome { Confirmed, Refused, Deferred };
// A row another connection held past the look (`held`), or whose wait a
// stop request ended: the table the lock was met on.
struct HeldRow {
  bool held = false;
  std::string table;
};

bool lock_is_whole_database();

// SQLite's lock is the whole database's, taken by whichever connection
// writes: a "row of TABLE held by another" is said as the database busy.
std::string whole_database_lock_text(const std::string& why) {
  const std::string held = "reservada por otro";
  const size_t row = why.find("fila "), end = why.find(held);
  if (row == std::string::npos || end == std::string::npos || end < row) return why;
  return why.substr(0, row) + "base de datos ocupada por otra conexión que escribe" + why.substr(end + held.size());
}

// The reason of a fault as the status line and the audit record give it:
// one line, as it may be shown.
std::string fault_text(const DataUnitError& e) {
  std::string why = qv_visible(e.reason);
  size_t nl = why.find_first_of("\r\n");
  if (nl != std::string::npos) why.erase(nl);
  if (e.fault == DataFault::Lock && lock_is_whole_database()) why = whole_database_lock_text(why);
  while (!why.empty() && why.back() == ' ') why.pop_back();
  if (why.rfind("The transaction was aborted by [", 0) == 0 && why.find("]: ") != std::string::npos)
    why.erase(0, why.find("]: ") + 3);
  if (why.rfind("ERROR: ", 0) == 0) why.erase(0, 7);
  return e.statement.empty() ? why : e.statement + " " + why;
}

// A queued document's key as the status line and the audit record show it.
std::string shown_key(const std::string& type, long number) {
  return fit_width(qv_visible(type), 7) + qv_rjust(number, 8);
}

// `awaited` comes back with the invoice a deferred credit note waits for
// (an empty type when it waits for a held row, which `held` then names, or
// for an exchange rate, which `for_rate` then says).
Outcome confirm_one(const CycleSteps& steps, const std::string& type, long number, long& error,
                    std::string& reason, DocumentKey& awaited, HeldRow& held, bool& for_rate) {
  awaited = {};
  held = {};
  for_rate = false;
  try {
    FaultScope scope(FaultScope::Document);
    if (steps.confirm) steps.confirm(type, number, error);
    return Outcome::Confirmed;
  } catch (const DataUnitError& e) {
    if (e.fault == DataFault::Connection) throw;  // the pass handles it
    qv_rollback();
    reason = fault_text(e);
    if (e.fault == DataFault::Server) {
      // Not the document's fault: it stays queued, and every other document
      // would meet the same fault, so the daemon stops until it is mended.
      qv_msgw("Comprobante " + shown_key(type, number) + " queda pendiente: " + reason);
      qv_csabn("El demonio se detiene por una falla del servidor, no del comprobante " + shown_key(type, number) +
                   " (" + reason + ")",
               k_exit_server);
    }
    if (e.fault == DataFault::Lock) {
      if (const auto* waits = dynamic_cast<const AwaitsDocument*>(&e)) {
        awaited = key_of(waits->type, waits->number);
        for_rate = awaited.first.empty();
      }
      held = {e.held_row, e.table};
      return Outcome::Deferred;
    }
    error = e.error_number != 0 ? e.error_number : k_error_refused_value;
    return Outcome::Refused;
  } catch (const DecimalOverflow& e) {
    // An amount past what the money type holds: the confirmation refuses
    // such values where they enter, so this is only the last guard; the
    // document is refused as a value too wide, the daemon goes on.
    qv_rollback();
    reason = e.what();
    error = k_error_refused_value;
    return Outcome::Refused;
  }
}

// Connects anew, pausing 1, 2, 4 ... up to 30 seconds between attempts,
// one status line each, until the setting BREVANT_RECONNECT_SECONDS
// (default 300) has passed since the first attempt; the last pause is cut
// to what is left of it, then the program stops. A setting that a person
// must mend (the data source, the database, the login) stops it at the
// first attempt. Each attempt's status line names the step of the cycle
// (`doing`) the connection is made for. False when the operator stopped the
// daemon meanwhile.
bool connect_within_bound(const std::string& doing) {
  std::string last;
  const long bound = setting_number("BREVANT_RECONNECT_SECONDS", 300);
  // Real time: the server comes back on its own clock, not the program's.
  const auto began = std::chrono::steady_clock::now();
  const auto deadline = began + std::chrono::seconds(bound);
  double pause = 1;
  for (;;) {
    if (!last.empty()) {
      const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0)
        qv_csabn("No se pudo conectar con el servidor en " + std::to_string(bound) + " segundos: " + last);
      const double wait = std::min(pause, left);
      qv_msgw("Sin conexión al servidor (" + last + "); nuevo intento en " +
              std::to_string(static_cast<long>(std::ceil(wait))) + " s (" + doing + ")");
      const auto until = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(wait));
      while (std::chrono::steady_clock::now() < until) {
        if (stop_requested()) return false;
        const auto tick = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        std::this_thread::sleep_until(std::min(until, tick));
      }
      pause = std::min(pause * 2, 30.0);
    }
    qv_csend();
    try {
      FaultScope scope(FaultScope::Connection);
      qvconnected = false;
      qv_csc01();
      return true;
    } catch (const DataUnitError& e) {
      if (stop_requested()) return false;  // the stop left the connect, or came during it
      last = QV_DB_LastConnectError().empty() ? fault_text(e) : QV_DB_LastConnectError() + "; " + connection_tried();
      // An SQLite file has no server that comes back: a missing one is missing.
      if (QV_DB_LastConnectEmbedded()) qv_csabn(last);
    }
  }
}

// On a new session: nothing is confirmed before the registration's hold is
// taken again and the LOGIN row is known to still name this daemon.
void back_on_the_server() {
  registration_hold_lost();
  keep_registration_hold();
  keep_registration_row();
}

// After a lost connection: ends the old session and connects anew within
// the bound.
bool reconnect(const std::string& doing, const DataUnitError& lost) {
  qv_msgw("Conexión perdida con el servidor " + doing + " (" + fault_text(lost) + "); reconectando . . .");
  if (!connect_within_bound(doing)) return false;
  qv_msgw("Conexión al servidor restablecida");
  back_on_the_server();
  return true;
}

}  // namespace

namespace {
// The steps left for the next pass by a held row or table and not done
// since: each is said once while it stays so, not at every pass.
std::set<std::string>& steps_held() {
  static std::set<std::string> held;
  return held;
}
}  // namespace

namespace {
// outside_document() for one part of a step said as `step`: each part is
// held, and let go, on its own, so a step whose first part goes through
// and whose next is held at every pass is said once while it stays so.
// `last`, for the last step of a run, says what a held row leaves to the
// next start, in place of the next pass.
bool outside_document_part(const std::string& part, const std::string& step, const std::function<void()>& work,
                           OnFault on_fault = OnFault::Stop, std::string* held_table = nullptr,
                           const std::string* last = nullptr) {
  try {
    FaultScope scope(FaultScope::Document);
    work();
    steps_held().erase(part);
    return true;
  } catch (const DataUnitError& e) {
    if (e.fault == DataFault::Connection) throw;
    qv_rollback();
    if (e.fault == DataFault::Lock) {
      if (held_table) *held_table = e.table;
      if (last) qv_msgw("El paso " + step + " no se hizo (" + fault_text(e) + "): " + *last);
      else if (steps_held().insert(part).second)
        qv_msgw("El paso " + step + " queda para la próxima pasada (" + fault_text(e) + ")");
      return false;
    }
    // Only a value the database refuses: a fault of the server (a full
    // disk, the file-size limit, a read-only database) meets every step
    // after it, and stops the daemon as it does in a document.
    if (on_fault == OnFault::Say && e.fault == DataFault::Data) {
      if (steps_held().insert(part).second) qv_msgw("El paso " + step + " no se pudo hacer (" + fault_text(e) + ")");
      return false;
    }
    qv_csabn("El demonio se detiene " + step + " (" + fault_text(e) + ")",
             e.fault == DataFault::Server ? k_exit_server : k_exit_fatal);
  }
}
}  // namespace

bool outside_document(const std::string& step, const std::function<void()>& work, OnFault on_fault) {
  return outside_document_part(step, step, work, on_fault);
}

bool last_outside_document(const std::string& step, const std::string& left, const std::function<void()>& work) {
  return outside_document_part(step, step, work, OnFault::Stop, nullptr, &left);
}

bool connect_at_start() {
  // The first attempt at once; a server not up yet is waited for as a lost
  // one is.
  return connect_within_bound("al arrancar");
}

bool with_reconnect(const std::string& doing, const std::function<void()>& step) {
  for (;;) {
    try {
      FaultScope scope(FaultScope::Connection);
      step();
      return true;
    } catch (const DataUnitError& e) {
      if (e.fault != DataFault::Connection) throw;
      qv_rollback();
      if (!reconnect(doing, e)) return false;
    }
  }
}

std::string late_daemon_message(int user, const std::string& name, double minutes) {
  char code[8];
  std::snprintf(code, sizeof code, "%3d", user);
  return "Detectado Atraso de Demonio " + std::string(code) + " " + fit_width(name, 10) + " de " +
         number_text(minutes, 6) + " Minutos.";
}

double daemon_delay_minutes(const Date& beat_date, double beat_tenths, const Date& today, double now_tenths) {
  constexpr double bound = k_daemon_watch_minutes * 600.0;  // in tenths of a second
  long days = today.days() - beat_date.days();
  if (days > 1) return days * 1440.0 + now_tenths / 600.0;
  if (days == 1) return now_tenths > bound ? (864000.0 - beat_tenths + now_tenths) / 600.0 : 0;
  if (days == 0 && now_tenths - beat_tenths > bound) return (now_tenths - beat_tenths) / 600.0;
  return 0;
}

namespace {

// Since when a document is held back by a row another connection holds,
// from pass to pass, and whether its hold past BREVANT_LOCK_WAIT_SECONDS
// was said.
struct HeldSince {
  std::chrono::steady_clock::time_point first;  // real time: the other connection lives outside the program's clock
  DateTime since;
  bool said = false;
};

// What a pass knows of the run: the mode, the day worked on, the scan's
// start and where it may reach back to, and the documents held back.
struct Run {
  std::string& mode;
  const CycleSteps& steps;
  Procedure& p;
  DateTime start_time;
  DateTime end_of_day;
  bool day_given = false;
  DateTime oneshot_floor;
  // The documents held back behind a row another connection holds, and
  // since when: each tried again at every pass, by its key once the scan no
  // longer reaches it, until it is confirmed or refused.
  std::map<DocumentKey, HeldSince> held;
  DateTime clock_steps_at;  // when the night's prices and the Sunday pause were last looked at
  // The documents this run holds back for their exchange rate: its own to
  // finish, each tried again by its key at every pass, however far it falls
  // behind the look-back, until it is confirmed or refused.
  std::set<DocumentKey> awaiting_rate;
  // The credit notes found waiting for an invoice, by that invoice: each is
  // taken again by its key right after it, in whichever later pass it is
  // confirmed or refused, however far both fell behind the look-back.
  std::map<DocumentKey, std::set<DocumentKey>> notes_awaiting;
};

// A queued document read by its key while it is pending (P08496): `row`
// gets its type, number and where its stamp stands (no date, or a date
// before `since`); false when it is no longer pending.
bool pending_by_key(Run& run, const DocumentKey& key, const DateTime& since,
                    const std::function<void(Statement&)>& row) {
  Statement by_key = run.p.statement(P08496);
  by_key.set(1, DateTime(Date::min_date())).set(2, since).set(3, fit_width(key.first, 7)).set(4, key.second);
  return run.p.first_row(by_key, row);
}

// A document's first look at a held row: BREVANT_LOCK_TRY_SECONDS, never
// more than the whole lock wait.
long first_look_seconds() { return std::min(lock_try_seconds(), lock_wait_seconds()); }

// While it lives, the cycle's own steps outside a document (the heartbeat,
// the alarms and escalations, a refusal's marking) wait for a held row only
// as long as a document's first look, and say the wait they made: nothing
// of theirs holds up a document.
struct BriefSteps : LockWaitBound {
  BriefSteps() : LockWaitBound(static_cast<double>(first_look_seconds()), first_look_seconds()) {}
};

// One queued document a pass takes.
struct Queued {
  std::string type;
  long number;
  DateTime stamp;
  bool by_key = false;  // taken by its key, outside the scan
  long customer = 0;
  long branch = 0;
};

// The document a row of P08496 gives, as a pass takes it by its key.
Queued queued_by_key(Statement& r) { return {r.s(1), r.i(2), DateTime(), true, r.i(4), r.i(5)}; }

// The documents this run keeps for itself that the scan no longer reaches
// (those it holds back for their exchange rate, and those it holds back
// behind a row another connection holds), taken first, by their key, while
// they are pending: an invoice before the credit notes, so a note held back
// with its invoice stays behind it. Those stamped before the scan's start
// are this run's, not a one-shot run's, to take, and so are the credit
// notes waiting for an invoice it so holds back: gives how many of both the
// count of documents before the scan leaves out. Each is forgotten once it
// is no longer pending.
long take_kept_by_key(Run& run, const DateTime& scan_start, std::vector<Queued>& pending) {
  std::set<DocumentKey> reached;
  for (const Queued& d : pending) reached.insert(key_of(d.type, d.number));
  long kept_before = 0;
  std::vector<Queued> by_key;
  // False when `key` is no longer pending.
  auto take = [&](const DocumentKey& key) {
    return reached.count(key) || pending_by_key(run, key, scan_start, [&](Statement& r) {
             kept_before += r.i(3) == 2;
             by_key.push_back(queued_by_key(r));
             reached.insert(key);
           });
  };
  std::erase_if(run.awaiting_rate, [&](const DocumentKey& key) { return !take(key); });
  std::erase_if(run.held, [&](const auto& h) { return !take(h.first); });
  std::stable_partition(by_key.begin(), by_key.end(), [](const Queued& d) { return !is_credit_note(d.type); });
  pending.insert(pending.begin(), by_key.begin(), by_key.end());
  for (auto& [invoice, notes] : run.notes_awaiting) {
    const bool kept = run.awaiting_rate.count(invoice) > 0 || run.held.count(invoice) > 0;
    std::erase_if(notes, [&](const DocumentKey& note) {
      return !pending_by_key(run, note, scan_start, [&](Statement& r) {
        if (kept && !reached.count(note)) kept_before += r.i(3) == 2;
      });
    });
  }
  std::erase_if(run.notes_awaiting, [](const auto& w) { return w.second.empty(); });
  return kept_before;
}

// The daemon watch: this daemon's heartbeat, then each late sibling's alarm
// and escalation, each a step of its own (a held row leaves only that step
// for the next pass). The rows are read first, so a heartbeat left for the
// next pass still lets the late siblings be said. False when the heartbeat
// was refused (another daemon holds the registration).
bool watch_daemons(Run& run, const DateTime& pass_start, std::string& doing) {
  const BriefSteps brief;
  struct Late {
    int user;
    std::string name;
    long code;
    double delay;
  };
  std::vector<Late> late;
  bool beats = false;
  const Date today = pass_start.date;
  const double now_tenths = tenths_of(pass_start);
  doing = "al vigilar los demonios (latido y atrasos)";
  // The rows' read is a step as the heartbeat is: the users' table locked
  // whole (LOCK TABLE USUARI) leaves the watch for the next pass.
  if (!outside_document_part(doing + ": lectura", doing, [&] {
        Statement watch = run.p.statement(P08492);
        run.p.for_each(watch, [&](Statement& r) {
          const int user = static_cast<int>(r.i(1));
          if (user == 666) {
            beats = true;
            return Row::Next;
          }
          const double delay = daemon_delay_minutes(r.date(2), r.d(3).to_double(), today, now_tenths);
          if (delay > 0) late.push_back({user, r.s(4), r.i(5), delay});
          return Row::Next;
        });
      }))
    return true;
  bool refused = false;
  if (beats) {
    outside_document(doing, [&] {
      long abort = 0;
      pdaemts(666, abort);
      refused = abort == -1;
    });
  }
  if (refused) return false;
  for (const Late& l : late) {
    const std::string message = late_daemon_message(l.user, l.name, l.delay);
    qv_msgw(message);
    doing = "al avisar el atraso del demonio " + std::to_string(l.user);
    outside_document(doing, [&] {
      long code = 1;
      if (l.code <= 9990) {
        if (l.code % 10 == 6) pevento("DEMONIO", l.user, "", 0, 666, message, "");
        code = l.code + 1;
      }
      pdaemts_escalation(l.user, code);
    });
    qv_idle();
    op().poll_key(2);
    qv_msgw("");
  }
  return true;
}

// The pass's queue, read first, so a document rolled back leaves the list
// as it was (a connection made anew ends the pass: the next one reads the
// queue again); the rows no scan can take are counted on the status line.
std::vector<Queued> read_queue(Run& run, const DateTime& pass_start, DateTime& scan_start, std::string& doing) {
  const DateTime floor =
      one_shot(run.mode) || run.day_given ? run.oneshot_floor : pass_start.add_seconds(-k_lookback);
  std::vector<Queued> pending;
  doing = "al leer la cola";
  scan_start = std::min(run.start_time, floor);
  Statement queue = run.p.statement(P08493);
  queue.set(1, scan_start);
  run.p.for_each(queue, [&](Statement& r) {
    std::string type = r.s(3);
    if (!is_handled_type(type)) return Row::Next;
    DateTime stamp = r.dt(2);
    if (one_shot(run.mode) && run.day_given && stamp > run.end_of_day) return Row::Next;
    pending.push_back({type, r.i(4), stamp, false, r.i(5), r.i(6)});
    return Row::Next;
  });
  const long kept_before = take_kept_by_key(run, scan_start, pending);
  doing = "al contar la cola";
  Statement unseen = run.p.statement(P08494);
  unseen.set(1, DateTime(Date::min_date()));  // "0001-01-01 00:00:00"
  long n = 0;
  run.p.for_each(unseen, [&](Statement& r) {
    n += r.i(1);
    return Row::Next;
  });
  if (n > 0)
    qv_msgw(std::to_string(n) + (n == 1 ? " comprobante de la cola sin estado o sin fecha y hora: el demonio no lo toma"
                                        : " comprobantes de la cola sin estado o sin fecha y hora: el demonio no los toma"));
  Statement before = run.p.statement(P08495);
  before.set(1, DateTime(Date::min_date())).set(2, scan_start);
  run.p.first_row(before, [&](Statement& r) {
    const long n = r.i(1) - kept_before;
    if (n <= 0) return;
    const bool one = n == 1;
    qv_msgw(std::to_string(n) +
            (one ? " comprobante pendiente previo al inicio de la búsqueda (" +
                       timestart_text(scan_start) + "), del " + timestart_text(r.dt(2)) + ": lo toma"
                 : " comprobantes pendientes anteriores al inicio de la búsqueda (" + timestart_text(scan_start) +
                       "), el más antiguo del " + timestart_text(r.dt(2)) + ": los toma") +
            " DAEMON=FUGAZ TIMESTART='" + timestart_text(r.dt(2)) + "' udemonio --console");
  });
  return pending;
}

// The queue's read as a step outside a document: the queue locked whole by
// another session (a migration's LOCK TABLE KVENTA) is looked at as briefly
// as a document's row, said once, and read again after the pass's pause.
// False then.
bool read_queue_step(Run& run, const DateTime& pass_start, DateTime& scan_start, std::string& doing,
                     std::vector<Queued>& pending) {
  const BriefSteps brief;
  return outside_document("al leer la cola",
                          [&] { pending = read_queue(run, pass_start, scan_start, doing); });
}

// A document deferred by a held row, as a later one it holds back names it
// on the status line.
struct HeldBy {
  std::string document;  // its key as shown
  std::string reason;    // the statement and the held row
  std::string table;     // the table of the held row
};

// What a row held in a table the confirmation locks or writes says of the
// other documents that would meet it: whose row it is, by what the queue or
// the lines name. The one list the deferral reads: a table not in it holds
// back only the document that met it.
enum class HeldKey {
  Customer,    // the customer's row: the documents naming that customer
  Product,     // a product's row or depot row: the documents selling the product held (tried to tell which)
  AnyProduct,  // a row of the product's lots or movements: the documents selling any of its products
  Branch,      // the branch's row the confirmation stamps: the documents of that branch
  Document,    // the document's own rows: its queue row and lines, its DOCUME row and instalments
};
const std::map<std::string, HeldKey>& held_keys() {
  static const std::map<std::string, HeldKey> keys = {
      {"DEUDOR", HeldKey::Customer},    {"PRODUC", HeldKey::Product},     {"STKDEP", HeldKey::Product},
      {"STKLOT", HeldKey::AnyProduct},  {"LOTDEP", HeldKey::AnyProduct},  {"LOTES", HeldKey::AnyProduct},
      {"STKMOV", HeldKey::AnyProduct},  {"SUCU", HeldKey::Branch},        {"KVENTA", HeldKey::Document},
      {"KVENTA1", HeldKey::Document},   {"DOCUME", HeldKey::Document},    {"VENCIM", HeldKey::Document},
  };
  return keys;
}

// Which later documents of a round (the pass's list, or the deferred ones
// tried again at its end) a held row holds back untried, by what the
// documents it deferred need: a held customer's row, that customer's
// documents; a held product's, those selling it; a held branch's, that
// branch's; and the documents that must follow a deferred one: a later one
// of its queue row, a credit note of its invoice, and for a credit note the
// invoices it credits and their other notes (an invoice queued after its
// note reads what the note paid on its instalments, a note what the notes
// before it credited). Nothing more spreads: the customer of a document
// deferred for its product holds back no other of that customer's
// documents; a credit note moves no customer's balance (only an invoice
// does) and writes nothing the customer's other invoices read, so it waits
// for none of them. On SQLite, whose lock is the whole database's, every
// document. A row of a table no document is named by (a journal entry's)
// leaves the later documents of the round a look without a wait: held, each
// is deferred at once.
class HeldNames {
 public:
  explicit HeldNames(Procedure& p) : p_(p) {}
  bool empty() const {
    return !all_ && documents_.empty() && customers_.empty() && branches_.empty() && products_.empty();
  }
  bool brief_looks() const { return brief_; }
  void clear() {
    all_.reset();
    brief_ = false;
    customers_.clear();
    branches_.clear();
    products_.clear();
    documents_.clear();
  }
  // The document `d` met a row held in `by.table`.
  void add(Queued& d, const HeldBy& by, bool whole_database) {
    if (whole_database && !all_) all_ = by;
    const auto key = held_keys().find(by.table);
    if (!whole_database && key == held_keys().end()) brief_ = true;
    if (!whole_database && key != held_keys().end()) {
      switch (key->second) {
        case HeldKey::Customer:
          if (d.customer != 0) customers_.emplace(d.customer, by);
          break;
        case HeldKey::Branch:
          if (d.branch != 0) branches_.emplace(d.branch, by);
          break;
        case HeldKey::Product:
        case HeldKey::AnyProduct: {
          // A product's row and its depot rows tell which of the document's
          // products is held; the other tables of the stock, all of them.
          const StatementDef* probe =
              key->second == HeldKey::AnyProduct ? nullptr : by.table == "PRODUC" ? &P08498 : &P08499;
          for (long long product : names_of(d).products)
            if (!probe || product_held(*probe, product)) products_.emplace(product, by);
          break;
        }
        case HeldKey::Document:
          break;
      }
    }
    add_with(d, by);
  }
  // The document `d`, deferred by a held row or held back by another: the
  // documents that must follow it.
  void add_with(Queued& d, const HeldBy& by) {
    documents_.emplace(key_of(d.type, d.number), by);
    if (note(d))
      for (const DocumentKey& invoice : names_of(d).invoices) documents_.emplace(invoice, by);
  }
  // The deferred document `d` is held back by, or null. Reads `d`'s lines
  // only when a held product or a deferred invoice could be among them.
  const HeldBy* match(Queued& d) {
    if (all_) return &*all_;
    if (auto k = documents_.find(key_of(d.type, d.number)); k != documents_.end()) return &k->second;
    // A ticket moves no customer's balance: a held customer's row holds it
    // not back.
    if (auto c = customers_.find(d.customer); d.customer != 0 && !ticket(d) && c != customers_.end())
      return &c->second;
    if (auto b = branches_.find(d.branch); d.branch != 0 && b != branches_.end()) return &b->second;
    const bool by_invoice = note(d) && !documents_.empty();
    if (products_.empty() && !by_invoice) return nullptr;
    const Names& n = names_of(d);
    if (all_) return &*all_;
    for (long long product : n.products)
      if (auto f = products_.find(product); f != products_.end()) return &f->second;
    if (by_invoice)
      for (const DocumentKey& invoice : n.invoices)
        if (auto f = documents_.find(invoice); f != documents_.end()) return &f->second;
    return nullptr;
  }

 private:
  struct Names {
    std::vector<long long> products;
    std::vector<DocumentKey> invoices;
  };
  static bool note(const Queued& d) { return is_credit_note(d.type); }
  static bool ticket(const Queued& d) { return is_ticket(d.type); }
  // Whether the row `probe` locks for `product` is held by another now,
  // tried without a wait in a transaction of its own, rolled back.
  bool product_held(const StatementDef& probe, long long product) {
    bool held = false;
    {
      LockWaitBound bound(0, 0);
      try {
        FaultScope scope(FaultScope::Document);
        Statement s = p_.statement(probe);
        s.set(1, Decimal(product));
        p_.first_row(s, [](Statement&) {});
      } catch (const DataUnitError& e) {
        if (e.fault == DataFault::Connection) throw;
        held = e.fault == DataFault::Lock;
      }
    }
    qv_rollback();
    return held;
  }
  const Names& names_of(const Queued& d) {
    const DocumentKey key = key_of(d.type, d.number);
    auto known = names_.find(key);
    if (known != names_.end()) return known->second;
    Names& n = names_[key];
    // The lines locked whole by another session (a migration's LOCK TABLE
    // KVENTA1) are looked at without a wait: every later document of the
    // round would meet that lock, so each is held back with `d`.
    try {
      LockWaitBound bound(0, 0);
      FaultScope scope(FaultScope::Document);
      Statement lines = p_.statement(P08497);
      lines.set(1, fit_width(d.type, 7)).set(2, d.number);
      p_.for_each(lines, [&](Statement& r) {
        n.products.push_back(static_cast<long long>(r.d(1).to_integer()));
        const std::string invoice = qv_rtrim(r.s(2));
        if (!invoice.empty()) n.invoices.push_back({invoice, r.i(3)});
        return Row::Next;
      });
    } catch (const DataUnitError& e) {
      if (e.fault != DataFault::Lock) throw;
      qv_rollback();
      if (!all_) all_ = HeldBy{shown_key(d.type, d.number), fault_text(e), e.table};
      names_.erase(key);
      static const Names none;
      return none;
    }
    return n;
  }
  Procedure& p_;
  std::optional<HeldBy> all_;
  bool brief_ = false;
  std::map<long, HeldBy> customers_;  // held customers' rows
  std::map<long, HeldBy> branches_;
  std::map<long long, HeldBy> products_;
  std::map<DocumentKey, HeldBy> documents_;
  std::map<DocumentKey, Names> names_;
};

// Whether the connected database holds its lock whole (SQLite's write lock).
bool lock_is_whole_database() {
  int kind = 0;
  return QV_DB_GetDBMS(hconn_default, kind) && kind == k_dbms_sqlite;
}

// What a held row is, as the status line says it.
std::string held_thing(const std::string& held_table) {
  const std::string table = held_table.empty() ? "la base de datos" : held_table;
  return lock_is_whole_database() ? "la base de datos, que otra conexión tiene para escribir (" + table + ")"
                                  : "una fila de " + table + " reservada por otro";
}

// The document `d`, deferred by a held row (of `table`), is still held
// back: since when is kept from pass to pass, and once past
// BREVANT_LOCK_WAIT_SECONDS that is said on the status line and in the
// audit, once. It is never refused for it: it stays queued.
void note_held_back(Run& run, const Queued& d, const std::string& table, std::set<DocumentKey>& still) {
  const DocumentKey key = key_of(d.type, d.number);
  still.insert(key);
  const auto now = std::chrono::steady_clock::now();
  HeldSince& h = run.held.try_emplace(key, HeldSince{now, clock().now()}).first->second;
  const long bound = lock_wait_seconds();
  if (h.said || std::chrono::duration<double>(now - h.first).count() < bound) return;
  h.said = true;
  const std::string text = "Comprobante " + shown_key(d.type, d.number) + " retenido desde " + timestart_text(h.since) +
                           " por " + held_thing(table) + ", más de " + std::to_string(bound) +
                           " segundos: sigue pendiente hasta que se libere";
  qv_msgw(text);
  // The audit's text, within its 80 characters.
  const std::string audit = "Retenido: " + shown_key(d.type, d.number) + " por " +
                            (lock_is_whole_database() ? std::string("la base de datos") : "una fila de " + table) +
                            " desde " + timestart_text(h.since);
  const BriefSteps brief;
  outside_document("al registrar la espera de " + shown_key(d.type, d.number), [&] { paudit(666, audit); });
}

// What a pass left queued because of held rows, or for the clock.
struct HeldLeft {
  bool any = false;           // documents deferred by a held row are left queued
  bool within_bound = false;  // one of them held back for less than BREVANT_LOCK_WAIT_SECONDS
  bool for_the_clock = false;  // the pass ended before its list, for the clock's steps
};

// Whether the clock's steps (the night's prices, the Sunday pause) are due
// in a continuous run: never looked at yet, or a minute since they were.
// However busy the queue, they get their turn at least once a minute.
bool clock_steps_due(const Run& run, const DateTime& now) {
  return !one_shot(run.mode) &&
         (run.clock_steps_at.empty() || now.epoch_seconds() - run.clock_steps_at.epoch_seconds() >= 60);
}

// The credit notes an earlier pass found waiting for `invoice`, now
// confirmed or refused, that this pass does not take: each still pending is
// taken by its key right after it.
void take_waiting_notes(Run& run, const DocumentKey& invoice, std::set<DocumentKey>& in_pass,
                        std::deque<Queued>& work) {
  const auto w = run.notes_awaiting.find(invoice);
  if (w == run.notes_awaiting.end()) return;
  std::vector<Queued> notes;
  for (const DocumentKey& note : w->second) {
    if (!in_pass.insert(note).second) continue;
    pending_by_key(run, note, DateTime(Date::min_date()),
                   [&](Statement& r) { notes.push_back(queued_by_key(r)); });
  }
  run.notes_awaiting.erase(w);
  work.insert(work.begin(), notes.begin(), notes.end());
}

// One pass's list of documents as they are confirmed: those still to take
// (a credit note that waits for its queued invoice is taken again right
// after that invoice), the documents the pass takes (so an awaited invoice
// outside them is taken once by its key), those a held row deferred to the
// end of the pass, in their order, and what they hold back (at the end,
// what the ones left hold back), and the documents still held back.
struct PassList {
  PassList(Run& r, const std::vector<Queued>& pending)
      : run(r), work(pending.begin(), pending.end()), held_names(r.p), began(clock().now()) {
    for (const Queued& d : pending) in_pass.insert(key_of(d.type, d.number));
  }

  // The next document to take, false once the list is done, or ends after
  // a minute for the clock's steps when they are due (the next pass takes
  // the queue up where this one left it). At the end of the list the
  // deferred documents are taken again, once.
  bool next(Queued& d, HeldLeft& left) {
    if (work.empty()) {
      if (at_end || deferred.empty()) return false;
      at_end = true;
      work.assign(deferred.begin(), deferred.end());
      deferred.clear();
      held_names.clear();
      still.clear();
    }
    if (taken) {
      const DateTime now = clock().now();
      if (now.epoch_seconds() - began.epoch_seconds() >= 60 && clock_steps_due(run, now)) {
        left.for_the_clock = true;
        for (const Queued& q : work) not_reached.insert(key_of(q.type, q.number));
        return false;
      }
    }
    taken = true;
    d = work.front();
    work.pop_front();
    return true;
  }
  // What the document waits for if it is not taken now.
  const char* later() const { return at_end ? "queda pendiente" : "se deja para el final de la pasada"; }

  // A document that needs the row a document deferred before it met is
  // said and deferred with it, untried.
  bool held_with_another(Queued& d) {
    if (held_names.empty()) return false;
    const HeldBy* by = held_names.match(d);
    if (!by) return false;
    const HeldBy with = *by;
    held_names.add_with(d, with);
    qv_msgw("Comprobante " + shown_key(d.type, d.number) + " en espera (con " + with.document + ", " + with.reason +
            "): " + later());
    note_held_back(run, d, with.table, still);
    if (!at_end) deferred.push_back(d);
    return true;
  }
  // A document that met a held row: said and deferred to the end of the
  // pass, with what it holds back.
  void defer(Queued& d, const std::string& reason, const HeldRow& held) {
    qv_msgw("Comprobante " + shown_key(d.type, d.number) + " en espera (" + reason + "): " + later());
    held_names.add(d, {shown_key(d.type, d.number), reason, held.table}, lock_is_whole_database());
    note_held_back(run, d, held.table, still);
    if (!at_end) deferred.push_back(d);
  }
  // A credit note that waits for its invoice comes right after it; an
  // invoice no scan of this pass reaches is taken now, by its key.
  void wait_for_invoice(const Queued& d, const DocumentKey& awaited, const DateTime& scan_start) {
    waiting[awaited].push_back(d);
    run.notes_awaiting[awaited].insert(key_of(d.type, d.number));
    if (!in_pass.insert(awaited).second) return;
    pending_by_key(run, awaited, DateTime(Date::min_date()), [&](Statement& r) {
      const bool no_date = r.i(3) == 1;
      qv_msgw("Factura " + shown_key(r.s(1), r.i(2)) + " tomada por su clave para " + shown_key(d.type, d.number) +
              (no_date ? ": su fecha y hora no es una fecha que la búsqueda pueda seleccionar"
                       : ": anterior al inicio de la búsqueda (" + timestart_text(scan_start) + ")"));
      work.push_front(queued_by_key(r));
    });
  }
  // The credit notes that waited for a document now confirmed or refused
  // come right after it: those of this pass, and those an earlier pass
  // found waiting.
  void after_done(const Queued& d) {
    if (auto w = waiting.find(key_of(d.type, d.number)); w != waiting.end()) {
      work.insert(work.begin(), w->second.begin(), w->second.end());
      waiting.erase(w);
    }
    take_waiting_notes(run, key_of(d.type, d.number), in_pass, work);
  }
  // A refused document whose refusal's marking met a held row stays
  // pending: it stays held back, since when it was so (`was`), tried again
  // at every pass, by its key once the scan no longer reaches it, until its
  // refusal is marked.
  void refusal_unmarked(const Queued& d, const std::string& table, std::map<DocumentKey, HeldSince>::node_type was) {
    if (was) run.held.insert(std::move(was));
    note_held_back(run, d, table, unmarked);
  }
  // Since when each document is held back is kept only for those still so,
  // and for those a pass ended for the clock did not come to.
  void keep_held_back() {
    for (auto h = run.held.begin(); h != run.held.end();)
      h = still.count(h->first) || unmarked.count(h->first) || not_reached.count(h->first) ? std::next(h)
                                                                                          : run.held.erase(h);
  }

  Run& run;
  std::deque<Queued> work;
  std::map<DocumentKey, std::vector<Queued>> waiting;
  std::set<DocumentKey> in_pass;
  std::vector<Queued> deferred;
  HeldNames held_names;
  std::set<DocumentKey> still;
  std::set<DocumentKey> unmarked;  // refused, their refusal's marking held
  bool at_end = false;
  const DateTime began;
  bool taken = false;
  std::set<DocumentKey> not_reached;  // by a pass ended for the clock
};

// `head` and `reason` within the audit record's 80 characters, cut at its
// end but never inside a number: when its last number would not fit whole,
// the longest words before it give way first, a letter at a time down to
// three (the head, which names the document, is kept whole). Counted and
// cut in characters, as the column counts them, so no letter is split.
std::string within_audit_width(const std::string& head, const std::string& reason) {
  constexpr size_t k_width = 80;
  std::vector<std::string> words;
  for (size_t at = 0; at <= reason.size();) {
    const size_t end = std::min(reason.find(' ', at), reason.size());
    words.push_back(reason.substr(at, end - at));
    at = end + 1;
  }
  auto is_number = [](const std::string& w) { return w.find_first_of("0123456789") != std::string::npos; };
  size_t last_number = 0;  // one past it
  for (size_t i = 0; i < words.size(); ++i)
    if (is_number(words[i])) last_number = i + 1;
  auto through_last_number = [&] {
    size_t n = qv_char_count(head);
    for (size_t i = 0; i < last_number; ++i) n += 1 + qv_char_count(words[i]);
    return n;
  };
  while (through_last_number() > k_width) {
    std::string* longest = nullptr;
    size_t longest_chars = 3;
    for (size_t i = 0; i < last_number; ++i)
      if (const size_t n = qv_char_count(words[i]); !is_number(words[i]) && n > longest_chars) {
        longest = &words[i];
        longest_chars = n;
      }
    if (!longest) break;
    *longest = qv_left_chars(*longest, longest_chars - 1);
  }
  std::string text = head;
  for (const std::string& w : words) text += " " + w;
  return qv_left_chars(text, k_width);
}

// A document refused: said with its number and reason, its queue row
// marked -6 and the refusal audited; left pending when its row is held, so
// the next pass refuses it again: false then, with the held row's table in
// `held_table`.
bool mark_refused(const Queued& d, long error, std::string reason, std::string& held_table) {
  char err[8];
  std::snprintf(err, sizeof err, "%2ld", error);
  std::string text = "Error Demonio POS: " + std::string(err) + " " + shown_key(d.type, d.number);
  if (reason.empty()) reason = confirmation_refusal_text(error);
  // The status line says it whole; the audit record in its 80 characters.
  std::string audited = text;
  if (!reason.empty()) {
    audited = within_audit_width(text, reason);
    text += " " + reason;
    qv_msgw(text);
  }
  const BriefSteps brief;
  const std::string step = "al marcar rechazado " + shown_key(d.type, d.number);
  return outside_document_part(
      step, step,
      [&] {
        pkfixstat(d.type, d.number, -6, text);
        paudit(666, audited);
      },
      OnFault::Stop, &held_table);
}

// The confirmation loop over the pass's documents. A document that meets a
// row another connection holds waits for it only BREVANT_LOCK_TRY_SECONDS
// (its look): it is rolled back, left queued and the pass goes on; the
// later documents it holds back (see HeldNames) are deferred with it
// untried. Once the list is done, the deferred ones are tried again in
// their order, each with the same look; those still held stay queued for
// the next pass, which tries them again. Nothing waits longer.
// `first_confirmed` and `last_confirmed` come back with the span of the
// stamps confirmed, `left` with what held rows left; true when a stop
// request ended the pass.
bool confirm_queue(Run& run, const std::vector<Queued>& pending, const DateTime& scan_start,
                   DateTime& first_confirmed, DateTime& last_confirmed, HeldLeft& left, std::string& doing) {
  // Each document's commit begins the next one's transaction, and the
  // master data one document reads answers the next ones for a while.
  ChainedCommits chained;
  KeptAnswers answers(confirmation_answer_tables(), confirmation_answer_seconds());
  PassList list(run, pending);
  Queued d{};
  while (list.next(d, left)) {
    // A stop request ends the pass after the document being confirmed.
    if (stop_requested()) {
      list.keep_held_back();
      return true;
    }
    doing = "al confirmar " + shown_key(d.type, d.number);
    if (list.held_with_another(d)) continue;
    long error = 0;
    std::string reason;
    DocumentKey awaited;
    HeldRow held;
    bool for_rate = false;
    Outcome outcome;
    {
      LockWaitBound look(list.held_names.brief_looks() ? 0.0 : static_cast<double>(first_look_seconds()), 0);
      outcome = confirm_one(run.steps, d.type, d.number, error, reason, awaited, held, for_rate);
    }
    if (outcome == Outcome::Deferred && held.held) {
      list.defer(d, reason, held);
      continue;
    }
    if (outcome == Outcome::Deferred && awaited.first.empty() && !for_rate && stop_requested()) {
      // A stop request ended the look: the document stays queued and the
      // pass ends.
      qv_msgw("Detención pedida: el Demonio deja de esperar " + held_thing(held.table) + " y " +
              shown_key(d.type, d.number) + " queda pendiente (" + reason + ")");
      list.keep_held_back();
      return true;
    }
    auto was_held = run.held.extract(key_of(d.type, d.number));
    if (for_rate) {
      run.awaiting_rate.insert(key_of(d.type, d.number));
    } else {
      run.awaiting_rate.erase(key_of(d.type, d.number));
    }
    if (outcome == Outcome::Deferred) {
      qv_msgw("Comprobante " + shown_key(d.type, d.number) + " en espera (" + reason + "): queda pendiente");
      if (!awaited.first.empty()) list.wait_for_invoice(d, awaited, scan_start);
      continue;
    }
    list.after_done(d);
    // Confirmed is confirmed: a line the line writer found there already
    // was said by the confirmation, and the queue row stays 2.
    if (outcome == Outcome::Confirmed && (error == 0 || error == k_error_line_not_written)) {
      // One taken by its key stands outside the scan: it moves no start.
      if (d.by_key) continue;
      // A credit note taken after its invoice may be stamped before it.
      if (last_confirmed.empty() || last_confirmed < d.stamp) last_confirmed = d.stamp;
      if (first_confirmed.empty() || d.stamp.add_seconds(-1) < first_confirmed)
        first_confirmed = d.stamp.add_seconds(-1);
      continue;
    }
    std::string held_table;
    if (!mark_refused(d, error, reason, held_table)) list.refusal_unmarked(d, held_table, std::move(was_held));
  }
  list.keep_held_back();
  left.any = !list.still.empty() || !list.unmarked.empty();
  left.within_bound = std::any_of(run.held.begin(), run.held.end(), [](const auto& h) { return !h.second.said; });
  return false;
}

enum class AfterPass { NextPass, Stop };

// The night's prices as a step outside a document: a price row held by
// another (or its table) leaves them, said once, for the next pass in the
// window, each look as brief as a document's. A price the database refuses
// is said and the daemon goes on confirming: no document waits on them.
std::function<void()> nightly_prices_step(const Run& run) {
  return [&run] {
    const BriefSteps brief;
    outside_document("al actualizar los Precios Vigentes", run.steps.nightly_prices, OnFault::Say);
  };
}

// After a pass: at once again while the queue keeps up, a pause when
// something was confirmed or held rows left documents queued (no idle pass:
// they are tried again after it), else the rest; then the night's prices
// and the Sunday pause, after every rest and, in a continuous run, after a
// busy pass too once a minute, so a queue that never empties still gets
// them on time. A pass ended for them (its list not done) does not rest. A
// one-shot run whose documents are all held back past
// BREVANT_LOCK_WAIT_SECONDS leaves them queued and ends as an idle pass
// does. Moves the scan's start.
AfterPass rest_after_pass(Run& run, const DateTime& pass_start, const DateTime& first_confirmed,
                          const DateTime& last_confirmed, const HeldLeft& left, long sunday_off) {
  const DateTime pass_end = clock().now();
  long long elapsed = pass_end.epoch_seconds() - pass_start.epoch_seconds();
  long long span = first_confirmed.empty() ? 0 : last_confirmed.epoch_seconds() - first_confirmed.epoch_seconds();
  // A busy pass keeps the start it sets; the clock's steps follow it only
  // when due.
  bool busy = true;
  if (span > 0 && elapsed > span) {
    run.start_time = first_confirmed.add_seconds(-300);
  } else if (span > 0) {
    qv_msgw("El Demonio hace una Pausa . . .");
    if (wait_with_stop(10)) return AfterPass::Stop;
    run.start_time = first_confirmed.add_seconds(-600);
  } else if (left.any && (left.within_bound || !one_shot(run.mode))) {
    // Documents held back by another's row are no reason to leave what the
    // daemon does by the clock either.
    qv_msgw("El Demonio hace una Pausa . . .");
    if (wait_with_stop(10)) return AfterPass::Stop;
    run.start_time = pass_end.add_seconds(-300);
  } else if (!left.for_the_clock) {
    busy = false;
    qv_msgw("El Demonio Descansa . . .");
    if (wait_with_stop(60)) return AfterPass::Stop;
    if (one_shot(run.mode)) return AfterPass::Stop;
  }
  if (busy && !clock_steps_due(run, clock().now())) return AfterPass::NextPass;
  DateTime t = clock().now();
  run.clock_steps_at = t;
  std::string time = hhmmss(t);
  if (time > "02:00:00" && time < "05:00:00") {
    qv_msgw("El Demonio 6 está actualizando Precios Vigentes");
    // A connection lost while the daemon rested (or during the step) is
    // made anew and the step run again: the activation only makes the
    // dated prices current, so running it again changes nothing more.
    if (run.steps.nightly_prices && !with_reconnect("al actualizar los Precios Vigentes", nightly_prices_step(run)))
      return AfterPass::Stop;
  }
  if (sunday_off == 0 && sunday_window(t)) {
    qv_msgw("El Demonio ha Cerrado la Conexión al Servidor . . .");
    DateTime until(t.date, 23, 0, 0);
    qv_msgw("Pausa de domingo desde " + timestart_text(t) + " hasta " + timestart_text(until) +
            ": no se confirma nada hasta entonces");
    // The session really ends here and a new one is made afterwards.
    qv_csend();
    bool stop = false;
    // Steps of 10 minutes, the last one cut to what is left, so the pause
    // ends at 23:00:00 as it said.
    for (DateTime n = clock().now(); !stop && sunday_window(n); n = clock().now())
      stop = wait_with_stop(std::min<double>(600, until.epoch_seconds() - n.epoch_seconds() -
                                                      n.millisecond / 1000.0));
    if (stop) return AfterPass::Stop;
    qv_msgw("Fin de la pausa de domingo (" + timestart_text(clock().now()) + "): el Demonio se conecta");
    // A server not up at that moment is waited for as a lost one is.
    if (!connect_within_bound("al terminar la pausa de domingo")) return AfterPass::Stop;
    back_on_the_server();
  }
  if (!busy) run.start_time = pass_end.add_seconds(-300);
  return AfterPass::NextPass;
}

}  // namespace

void pdem2015(std::string& mode, Date& day, const CycleSteps& steps) {
  steps_held().clear();  // each run of the cycle says its held steps anew
  Procedure p("PDEM2015", {});
  const long sunday_off = pestinex();
  Run run{mode, steps, p};

  DateTime now = clock().now();
  if (one_shot(mode)) {
    const char* ts = std::getenv("TIMESTART");
    DateTime given = ts && *ts ? qvdtctot(ts) : DateTime();
    run.start_time = given.empty() ? now.add_seconds(-k_oneshot_lookback) : given;
  } else {
    run.start_time = now.add_seconds(-k_lookback);
  }
  run.day_given = !day.empty();
  if (run.day_given) {
    run.start_time = DateTime(day);
    run.end_of_day = DateTime(day.add_days(1));
    day = day.add_days(1);
  }
  // A pending row is never left behind by the moving start time: every pass
  // also reaches back over the whole look-back (the index on status and time
  // stamp keeps that cheap, confirmed rows are not read).
  run.oneshot_floor = run.start_time;

  for (;;) {
    DateTime pass_start;
    DateTime first_confirmed, last_confirmed;
    HeldLeft left;
    std::string doing = "al empezar la pasada";
    bool stopped = false;
    try {
      // A lost connection anywhere in the pass is survived: the daemon
      // connects anew and begins a new pass over the queue as it stands.
      FaultScope scope(FaultScope::Connection);
      pass_start = clock().now();
      keep_registration_hold();
      if (steps.on_pass) steps.on_pass(run.start_time);
      qv_msgw("El Demonio Despierta . . .");
      if (!watch_daemons(run, pass_start, doing)) {
        mode = "FUGAZ";
        return;
      }
      DateTime scan_start;
      std::vector<Queued> pending;
      if (read_queue_step(run, pass_start, scan_start, doing, pending))
        stopped = confirm_queue(run, pending, scan_start, first_confirmed, last_confirmed, left, doing);
      else
        left.any = left.within_bound = true;  // read again after the pause
    } catch (const DataUnitError& e) {
      if (e.fault != DataFault::Connection) throw;
      qv_rollback();
      if (!reconnect(doing, e)) return;
      continue;
    }
    if (stopped) return;
    if (rest_after_pass(run, pass_start, first_confirmed, last_confirmed, left, sunday_off) == AfterPass::Stop)
      return;
  }
}

}  // namespace brevant
