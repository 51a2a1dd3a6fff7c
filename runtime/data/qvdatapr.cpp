// Result mapping, the data call, the fatal stop and the statement wrappers.
#include "runtime/data/qvdatapr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <cstdio>
#include <thread>
#include <cstdlib>
#include <map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "runtime/support/stop_signal.h"
#include "runtime/support/text.h"

namespace brevant {

int hconn_default = -1;
bool qvconnected = false;
long qv_dbe = 0;
std::string qv_dbt;
int qv_eop = 0;
std::string qv_ope, qv_etb;
std::string qvcserh;
int qv_err = 0;

namespace {

std::function<void(const std::string&)>& fatal_handler() {
  static std::function<void(const std::string&)> h;
  return h;
}

std::function<void()>& leaving_steps() {
  static std::function<void()> steps;
  return steps;
}

FaultScope::Level g_fault_level = FaultScope::None;
std::string g_current_statement;

bool has_word(const std::string& mask, const char* word) {
  size_t n = std::string(word).size();
  for (size_t p = mask.find(word); p != std::string::npos; p = mask.find(word, p + 1)) {
    bool left = p == 0 || mask[p - 1] == ' ' || mask[p - 1] == ',';
    bool right = p + n == mask.size() || mask[p + n] == ' ' || mask[p + n] == ',';
    if (left && right) return true;
  }
  return false;
}

bool contains_nocase(const std::string& text, const std::string& what) {
  auto low = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  return low(text).find(low(what)) != std::string::npos;
}

bool in(long n, std::initializer_list<long> list) {
  for (long v : list)
    if (v == n) return true;
  return false;
}

// A classified error: next step 3, or 0 when the mask silences it.
QvMapped classified(int result, const std::string& mask, const char* word) {
  return {result, word && has_word(mask, word) ? 0 : 3};
}

std::string error_line(long native, const std::string& text) {
  return "Error:" + qv_rjust(native, 5) + ". The text for the message is: \"" + text + "\"";
}

// Hands the fault to the open scope that takes it; returns when none does.
// `held_row`: a lock past the wait in force, said with the table it waited on.
void hand_to_scope(DataFault fault, const std::string& reason, bool held_row = false) {
  const FaultScope::Level level = FaultScope::current();
  const bool taken = (fault == DataFault::Connection && level >= FaultScope::Connection) ||
                     (fault != DataFault::Connection && level == FaultScope::Document);
  if (!taken) return;
  DataUnitError e(fault, 0, g_current_statement, reason);
  e.held_row = held_row;
  if (fault == DataFault::Lock) e.table = QV_DB_FailedTable(hconn_default);
  throw e;
}

// SQLite's result codes for a value the engine refuses: a constraint (a
// check, NOT NULL, a key), a type mismatch, a value too big.
bool sqlite_refuses_value(long code) { return code == 19 || code == 20 || code == 18; }

}  // namespace

DataFault qv_fault_of(int kind, const std::string& state_in, long native, const std::string& text) {
  std::string state = state_in;
  // A statement that no savepoint covered: the state of the error that
  // aborted the transaction travels in its text.
  if (state == "25P02") {
    size_t open = text.find('['), close = text.find(']');
    if (open != std::string::npos && close == open + 6) state = qv_trim(text.substr(open + 1, 5));
  }
  auto starts = [&](const char* p) { return state.rfind(p, 0) == 0; };
  // A lock that aborted a transaction no savepoint covered: the work is
  // lost, but the row may be free at the next attempt.
  if (state_in == "25P02" && (state == "55P03" || state == "40P01")) return DataFault::Lock;
  if (starts("08") || starts("57P0") || state == "HYT00" || state == "HYT01" || state == "57014")
    return DataFault::Connection;
  if (starts("22") || starts("23")) return DataFault::Data;
  if (kind == k_dbms_sqlite && sqlite_refuses_value(native)) return DataFault::Data;
  // Drivers that report a broken link under a state that says nothing. A
  // state that says something decides alone: the message may carry the
  // row's values (the server's DETAIL line), whatever words they hold.
  if (state.empty() || state == "HY000" || state == "01000") {
    for (const char* w : {"server closed the connection", "no connection to the server", "connection dead",
                          "could not send", "could not receive", "terminating connection", "connection lost",
                          "connection to server", "connection is lost", "has been lost", "the connection was lost"})
      if (contains_nocase(text, w)) return DataFault::Connection;
  }
  return DataFault::Server;
}

namespace {
const char* const k_stop_while_held = "detención pedida con una fila reservada por otro";

// A LockWaitBound in force: its seconds (-1 none) and the wait its lock text names.
double g_bound_seconds = -1;
long g_bound_said = 0;

double lock_bound_seconds() {
  const double whole = static_cast<double>(lock_wait_seconds());
  return g_bound_seconds >= 0 ? std::min(g_bound_seconds, whole) : whole;
}

// The text of a row held past the wait in force, naming its table.
std::string held_row_text() {
  const long said = g_bound_seconds >= 0 ? g_bound_said : lock_wait_seconds();
  const std::string table = QV_DB_FailedTable(hconn_default);
  const std::string row = table.empty() ? "fila reservada por otro" : "fila de " + table + " reservada por otro";
  if (said <= 0) return row;
  return row + " más de " + std::to_string(said) + " segundos";
}

// Inside a document's unit of work, which is rolled back and left queued at a
// lock error, the server itself waits for a locked row up to the lock bound:
// no savepoint per statement for a retry of ours. Once a stop is asked for,
// nothing waits.
//
// A stop asked for while the server waits for a row cancels the wait: the
// document is left queued at once, not at the bound; a statement at its
// work is left to finish, and the document with it. The watch touches no
// connection of the program's: the library publishes the statement that
// waits, under the lock it frees statements with, and its thread ends with
// the library. The first look in force is set here for the watch, which
// reads no setting itself.
void watch_stop_during_waits() {
  QV_DB_WatchLockWaits(stop_requested, static_cast<double>(std::min(lock_try_seconds(), lock_wait_seconds())));
}

void server_lock_wait() {
  if (hconn_default < 0) return;
  const bool waits = g_fault_level == FaultScope::Document && !stop_requested();
  if (waits) watch_stop_during_waits();
  // Under a LockWaitBound (the daemon's documents, which are rolled back
  // whole at a lock) at least a millisecond: 0 brings back the short wait
  // with its savepoints, which a unit that goes on past a held row needs.
  const long ms = std::lround(std::max(lock_bound_seconds(), 0.0) * 1000);
  QV_DB_SetServerLockWait(hconn_default, waits ? (g_bound_seconds >= 0 ? std::max(ms, 1L) : ms) : 0);
}

bool g_answers_in_use = false;
int g_kept_answers_open = 0;

// The error of a statement cancelled by the stop watch.
bool cancelled_by_stop(const std::string& state, const std::string& text) {
  return stop_requested() && (state == "57014" || (state == "25P02" && text.find("[57014]") != std::string::npos));
}
}  // namespace

FaultScope::FaultScope(Level level) : before_(g_fault_level) {
  g_fault_level = level;
  server_lock_wait();
}
FaultScope::~FaultScope() {
  g_fault_level = before_;
  server_lock_wait();
}
FaultScope::Level FaultScope::current() { return g_fault_level; }

LockWaitBound::LockWaitBound(double seconds, long said_seconds)
    : before_seconds_(g_bound_seconds), before_said_(g_bound_said) {
  g_bound_seconds = std::max(seconds, 0.0);
  g_bound_said = said_seconds;
  server_lock_wait();
}
LockWaitBound::~LockWaitBound() {
  g_bound_seconds = before_seconds_;
  g_bound_said = before_said_;
  server_lock_wait();
}

ChainedCommits::ChainedCommits() : connection_(hconn_default) {
  if (connection_ >= 0) QV_DB_ChainCommits(connection_, true);
}
ChainedCommits::~ChainedCommits() {
  // A connection lost meanwhile has nothing open to end.
  if (connection_ >= 0) QV_DB_ChainCommits(connection_, false);
}

// Answers are used only in a unit inside an open scope.
static void keep_answers() {
  if (hconn_default >= 0) QV_DB_KeepAnswers(hconn_default, g_answers_in_use && g_kept_answers_open > 0);
}

KeptAnswers::KeptAnswers(const AnswerTables& tables, long life_seconds) {
  ++g_kept_answers_open;
  if (hconn_default >= 0) {
    QV_DB_SetAnswerTables(hconn_default, tables.kept, tables.per_unit);
    QV_DB_SetAnswerLife(hconn_default, life_seconds);
  }
  keep_answers();
}
KeptAnswers::~KeptAnswers() {
  --g_kept_answers_open;
  keep_answers();
}

KeptAnswers::InUse::InUse() : before_(g_answers_in_use) {
  g_answers_in_use = true;
  keep_answers();
}
KeptAnswers::InUse::~InUse() {
  g_answers_in_use = before_;
  keep_answers();
}

bool qv_refuse_unit(long error_number, const std::string& reason) {
  if (FaultScope::current() != FaultScope::Document) return false;
  throw DataUnitError(DataFault::Data, error_number, "", reason);
}

const std::string& qv_current_statement() { return g_current_statement; }
void qv_set_current_statement(const std::string& id) { g_current_statement = id; }

void set_leaving_steps(std::function<void()> steps) { leaving_steps() = std::move(steps); }

std::string qv_rjust(long number, int width) {
  std::string s = std::to_string(number);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), ' ');
  return s;
}

QvMapped qv_map_error(int kind, long native, const std::string& state, const std::string& text,
                      const std::string& mask) {
  const QvMapped fatal{k_qv_other, 2};
  if (native == 100 || state == "02000") return {k_qv_no_data, 3};
  switch (kind) {
    case k_dbms_sqlserver:
      if (in(native, {2627, 2601})) return classified(k_qv_duplicate, mask, "UDK");
      if (in(native, {903, 1222})) return classified(k_qv_locked, mask, "ULCK");
      if (in(native, {3704, 3703, 3701, 4902, 3727, 3728})) return classified(k_qv_not_found, mask, "FNF");
      return fatal;
    case k_dbms_oracle:
      if (native == 1403) return {k_qv_no_data, 3};
      if (native == 1) return classified(k_qv_duplicate, mask, "UDK");
      if (native == 54) return classified(k_qv_locked, mask, "ULCK");
      if (in(native, {942, 950, 1418, 1432, 2443, 2289, 4080})) return classified(k_qv_not_found, mask, "FNF");
      if (native == 955) return classified(k_qv_exists, mask, "DAE");
      return fatal;
    case k_dbms_deployed:
      if (in(native, {-239, -268, -346})) return classified(k_qv_duplicate, mask, "UDK");
      if (in(native, {-243, -244, -245, -246})) return classified(k_qv_locked, mask, "ULCK");
      if (in(native, {-206, -319, -623})) return classified(k_qv_not_found, mask, "FNF");
      if (native == -691) return classified(k_qv_referential, mask, nullptr);
      return fatal;
    case k_dbms_db2:
    case k_dbms_db2_400:
      if (native == -803) return classified(k_qv_duplicate, mask, "UDK");
      if (native == (kind == k_dbms_db2 ? -911 : -913)) return classified(k_qv_locked, mask, "ULCK");
      if (native == -204) return classified(k_qv_not_found, mask, "FNF");
      if (native == -601) return classified(k_qv_exists2, mask, "DAE");
      return fatal;
    case k_dbms_postgresql:
      // By SQL state, as the current driver reports them; the old driver's
      // native numbers with their texts are still understood.
      if (state == "23505") return classified(k_qv_duplicate, mask, "UDK");
      if (state == "55P03" || state == "40P01") return classified(k_qv_locked, mask, "ULCK");
      if (state == "42P01" || state == "42704") return classified(k_qv_not_found, mask, "FNF");
      if (state == "23503") return classified(k_qv_referential, mask, nullptr);
      if (native == -1 || native == 110) {
        if (contains_nocase(text, "Cannot insert a duplicate key into unique index"))
          return classified(k_qv_duplicate, mask, "UDK");
        if (((contains_nocase(text, "table") || contains_nocase(text, "Relation")) &&
             contains_nocase(text, "does not exist")) ||
            (contains_nocase(text, "index") &&
             (contains_nocase(text, "nonexistent") || contains_nocase(text, "does not exist"))))
          return classified(k_qv_not_found, mask, "FNF");
      }
      return fatal;
    case k_dbms_sqlite:
      // A unit's held writes that another program's changes overtook: the
      // unit is rolled back, which no retry mends.
      if (state == "40001") return {k_qv_locked, 0};
      if (in(native, {5, 6}) || contains_nocase(text, "database is locked"))
        return classified(k_qv_locked, mask, "ULCK");
      if (contains_nocase(text, "FOREIGN KEY constraint")) return classified(k_qv_referential, mask, nullptr);
      if (contains_nocase(text, "UNIQUE constraint") || contains_nocase(text, "PRIMARY KEY") ||
          contains_nocase(text, "not unique"))
        return classified(k_qv_duplicate, mask, "UDK");
      if (contains_nocase(text, "no such table")) return classified(k_qv_not_found, mask, "FNF");
      return fatal;
    case k_dbms_mysql:
    default:
      if (kind == k_dbms_mysql || contains_nocase(text, "MYSQL")) {
        if (native == 4000) return {k_qv_ok, 0};
        if (native == 1062) return classified(k_qv_duplicate, mask, "UDK");
        if (in(native, {1051, 1091, 1146, 1064})) return classified(k_qv_not_found, mask, "FNF");
        return fatal;
      }
      // Unclassified server: only login and link failures are fatal.
      for (const char* w : {"Login failed", "logon denied", "link failure", "incorrect"})
        if (text.find(w) != std::string::npos) return {k_qv_ok, 2};
      return {k_qv_ok, native == -10000 ? 2 : 0};
  }
}

namespace {

std::map<std::string, std::function<void()>>& error_procedures() {
  static std::map<std::string, std::function<void()>> procedures;
  return procedures;
}

QvErrorObjectRunner& error_object_runner() {
  static QvErrorObjectRunner runner;
  return runner;
}

}  // namespace

void qv_register_error_procedure(const std::string& name, std::function<void()> procedure) {
  error_procedures()[qv_ascii_upper(qv_trim(name))] = std::move(procedure);
}

void qv_set_error_object_runner(QvErrorObjectRunner runner) { error_object_runner() = std::move(runner); }

void qv_run_error_hook() {
  const std::string text = qv_trim(qvcserh);
  if (text.empty()) return;
  if (text.find("ErrorHandler") != std::string::npos) {
    // "OBJECT.ErrorHandler('EVENT')": the event is the argument, quotes off.
    const size_t dot = text.find('.');
    if (dot == std::string::npos || !error_object_runner()) return;
    std::string event;
    const size_t open = text.find('(', dot), close = text.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
      event = qv_trim(text.substr(open + 1, close - open - 1), " '\"");
    error_object_runner()(qv_trim(text.substr(0, dot)), event);
    return;
  }
  auto it = error_procedures().find(qv_ascii_upper(text));
  if (it != error_procedures().end() && it->second) it->second();
}

int qv_odbc_mrc(int libcode, int connection, const std::string& mask, const std::string&, int,
                int lock_action) {
  if (connection == k_default_connection) connection = hconn_default;
  qv_eop = 3;
  qv_dbe = 0;
  qv_dbt.clear();
  int result = 0;
  if (connection < 0) {
    hand_to_scope(DataFault::Connection, "sin conexión al servidor");
    qv_csabn("Invalid connection handle. (" + qv_rjust(connection, 10) + ")");
  }
  std::string state;
  DataFault fault = DataFault::Data;
  if (libcode != 0) {
    std::string message;
    long native = 0;
    QV_DB_GetFirstConnError(connection, 200, message, 200, state, native);
    if (native == 0 && qv_trim(message).empty() && qv_trim(state).empty()) {
      // Nothing said about the failure: a lost link when the driver finds
      // its connection dead, else an error of the driver itself.
      const bool dead = QV_DB_ConnectionDead(connection);
      hand_to_scope(dead ? DataFault::Connection : DataFault::Server,
                    "el controlador no dio motivo (código " + std::to_string(libcode) + ")");
      qv_csabn("An error has ocurred. There is no information to display.(" + qv_trim(message) + qv_trim(state) +
                   qv_rjust(native, 10) + qv_rjust(libcode, 10) + ")",
               dead ? 1 : k_exit_server_fault);
    }
    if (native == 0) {
      native = -10000;
      qv_dbe = -10000;
      qv_dbt = qv_bld_errstr(qv_trim(message), qv_trim(state));
    } else {
      qv_dbe = native;
      qv_dbt = qv_trim(message);
    }
    int kind = 0;
    if (!QV_DB_GetDBMS(connection, kind)) {
      QV_DB_GetFirstConnError(connection, 200, message, 200, state, native);
      qv_csabn("Could not get DBMS information.(" + qv_trim(message) + qv_trim(state) + qv_rjust(native, 10) +
               qv_rjust(libcode, 10) + ")");
    }
    QvMapped m = qv_map_error(kind, native, qv_trim(state), qv_dbt, mask);
    result = m.result;
    qv_eop = m.next;
    fault = qv_fault_of(kind, qv_trim(state), qv_dbe, qv_dbt);
  } else {
    qv_eop = 0;
  }
  qv_err = result;
  qv_run_error_hook();
  result = qv_err;
  switch (qv_eop) {
    case 2: {
      std::string reason = qv_trim(qv_dbt);
      if (FaultScope::current() == FaultScope::Document && cancelled_by_stop(qv_trim(state), qv_dbt)) {
        fault = DataFault::Lock;
        reason = k_stop_while_held;
      } else if (fault == DataFault::Lock) {
        reason = held_row_text();  // the server waited out the bound
      }
      hand_to_scope(fault, reason, fault == DataFault::Lock && reason != k_stop_while_held);
      qv_csabn(error_line(qv_dbe, qv_trim(qv_dbt)), fault == DataFault::Server ? k_exit_server_fault : 1);
    }
    case 3:
      qv_eop = 0;
      if (result == k_qv_duplicate || result == k_qv_no_data) break;
      if (result == k_qv_locked) {
        if (lock_action != 0) qv_eop = 1;
        break;
      }
      // A missing object or a referential error that a document's unit of
      // work meets is not gone past: the document is refused (the server
      // refused its value) or left queued (the database lacks something).
      hand_to_scope(fault, qv_trim(qv_dbt));
      if (qv_dbt.empty()) QVSQLRETD(connection, qv_dbt);
      op().message_box(error_line(qv_dbe, qv_dbt), "", Icon::Stop, Buttons::OkCancel, Answer::Ok);
      break;
    default:
      break;
  }
  return result;
}

void qv_odbc_rc(int libcode, const std::string&) {
  if (libcode != 0) QV_DB_End();
}

void qv_odbc_end() {
  if (qvconnected) QV_DB_End();
  qvconnected = false;
}

std::string qv_bld_errstr(const std::string& message, const std::string& state) {
  return message + " SQLState:" + state;
}

void QVSQLRETD(int connection, std::string& text) {
  std::string message, state;
  long native = 0;
  QV_DB_GetFirstConnError(connection, 200, message, 200, state, native);
  text = qv_bld_errstr(message, state);
}

namespace {
LockHandedBack* g_lock_handed_back = nullptr;
}

LockHandedBack::LockHandedBack(Waiting waiting) : before_(g_lock_handed_back), waiting_(std::move(waiting)) {
  g_lock_handed_back = this;
}
LockHandedBack::~LockHandedBack() { g_lock_handed_back = before_; }

int qv_data_call(const std::function<int()>& call, int lock_action, int connection) {
  double bound = -1, pause = 0.02;
  // Real time, the calls' own included: a call may have waited for the row
  // on the server (its lock_timeout) before it failed.
  const auto began = std::chrono::steady_clock::now();
  int result = 0;
  qv_eop = 1;
  while (qv_eop != 0) {
    result = qv_odbc_mrc(call(), connection, "", "", 4, lock_action);
    if (qv_eop == 1) {
      if (bound < 0) bound = lock_bound_seconds();
      // A stop request does not wait out the bound: the document waiting
      // for the row is left for the next run.
      if (stop_requested()) hand_to_scope(DataFault::Lock, k_stop_while_held);
      const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      LockHandedBack* handed_back = g_lock_handed_back;
      if (waited >= bound) {
        hand_to_scope(DataFault::Lock, held_row_text(), true);
        if (!handed_back) qv_csabn(error_line(qv_dbe, qv_dbt));
        handed_back->handed_ = true;
        qv_eop = 0;
        return k_qv_locked;
      }
      // Real time: the other connection lives outside the program's clock.
      qv_idle();
      const double step = std::min(pause, bound - waited);
      if (handed_back && handed_back->waiting_) {
        if (handed_back->waiting_(waited, bound, step)) {
          handed_back->handed_ = true;
          qv_eop = 0;
          return k_qv_locked;
        }
      } else {
        std::this_thread::sleep_for(std::chrono::duration<double>(step));
      }
      pause = std::min(pause * 2, 0.5);
    }
  }
  return result;
}

void qv_idle() {
  if (hconn_default >= 0 && qvconnected) QV_DB_EndReadTransaction(hconn_default);
}

void set_fatal_handler(std::function<void(const std::string&)> handler) {
  fatal_handler() = std::move(handler);
}

std::string qv_error_line() { return error_line(qv_dbe, qv_trim(qv_dbt)); }

void qv_csabn(const std::string& message, int exit_code) {
  // The program's own leaving steps, on its open work rolled back first; a
  // fatal stop inside them comes back here and goes straight on, ending the
  // program with the code of the stop that began the leaving. Its fault was
  // said by that stop (a full disk fails the leaving step too): one line.
  static bool leaving = false;
  static int leaving_code = 1;
  std::string shown = message.empty() || leaving ? "" : message + " Aborting.";
  if (!shown.empty()) qv_errmw(shown);
  if (leaving) exit_code = leaving_code;
  leaving_code = exit_code;
  if (leaving_steps() && !leaving && qvconnected && hconn_default >= 0) {
    struct Leaving {
      Leaving() { leaving = true; }
      ~Leaving() { leaving = false; }
    } once;
    g_fault_level = FaultScope::None;
    qv_rollback();
    leaving_steps()();
  }
  // Ends the library without a commit: open work is not made permanent.
  if (qvconnected) QV_DB_End();
  qvconnected = false;
  QV_DB_EndLockWatch();
  if (fatal_handler()) fatal_handler()(shown);
  std::fflush(stdout);
#if defined(__SANITIZE_ADDRESS__)
  // _Exit skips the leak check a sanitized build makes at exit: made here.
  __lsan_do_leak_check();
#endif
  std::_Exit(exit_code);
}

std::string qv_date_to_str(const Date& d) {
  if (d.is_min()) return "0001-01-01";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string qv_datetime_to_str(const DateTime& t) {
  char buf[32];
  if (t.date.is_min()) {
    std::snprintf(buf, sizeof buf, "0001-01-01 %02d:%02d:%02d", t.hour, t.minute, t.second);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.date.year, t.date.month, t.date.day,
                  t.hour, t.minute, t.second);
  }
  return buf;
}

namespace {
int digits_at(const std::string& s, size_t from, size_t n) {
  int v = 0;
  for (size_t i = from; i < from + n; ++i) {
    char c = i < s.size() ? s[i] : ' ';
    if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
  }
  return v;
}
bool blank(const std::string& s) {
  for (char c : s)
    if (c != ' ' && c != '\0') return false;
  return true;
}
}  // namespace

Date qv_str_to_date(const std::string& text) {
  std::string s = text.substr(0, 24);
  if (blank(s)) return Date();
  int y = digits_at(s, 0, 4), m = digits_at(s, 5, 2), d = digits_at(s, 8, 2);
  if (y < 100) return Date();
  return Date(y, m == 0 ? 1 : m, d == 0 ? 1 : d);
}

DateTime qv_str_to_datetime(const std::string& text) {
  std::string s = text.substr(0, 24);
  if (blank(s)) return DateTime();
  int y = digits_at(s, 0, 4), m = digits_at(s, 5, 2), d = digits_at(s, 8, 2);
  int hh = digits_at(s, 11, 2), mi = digits_at(s, 14, 2), ss = digits_at(s, 17, 2);
  if (y < 100) {
    if (hh == 0 && mi == 0 && ss == 0) return DateTime();
    return DateTime(Date::min_date(), hh, mi, ss);  // a time of day alone
  }
  return DateTime(Date(y, m == 0 ? 1 : m, d == 0 ? 1 : d), hh, mi, ss);
}

bool qv_is_mindate(const Date& d) { return d.is_min(); }
bool qv_is_mindatetime(const DateTime& t) { return t.is_min(); }

std::string qv_str_fill(long number, int width) {
  std::string s = qv_rjust(number, width);
  for (char& c : s)
    if (c == ' ') c = '0';
  return s;
}

bool qv_cslke(const std::string& text, const std::string& pattern) {
  // Iterative wildcard match with backtracking to the last "%".
  size_t t = 0, p = 0, star = std::string::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '_' || pattern[p] == text[t]) && pattern[p] != '%') {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '%') {
      star = p++;
      mark = t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  return p == pattern.size();
}

int QV_DB_SetDate(int stmt, int parm, const Date& value, int null) {
  return QV_DB_SetStr(stmt, parm, qv_date_to_str(value), 10, null);
}

int QV_DB_SetDateTime(int stmt, int parm, const DateTime& value, int null) {
  return QV_DB_SetStr(stmt, parm, qv_datetime_to_str(value), 19, null);
}

int QV_DB_GetColDate(int stmt, int col, Date& value, int null) {
  std::string text;
  int rc = QV_DB_GetColStr(stmt, col, text, null);
  value = qv_str_to_date(text);
  return rc;
}

int QV_DB_GetColDateTime(int stmt, int col, DateTime& value, int null) {
  std::string text;
  int rc = QV_DB_GetColStr(stmt, col, text, null);
  value = qv_str_to_datetime(text);
  return rc;
}

int QV_DB_GetParmDate(int stmt, int parm, Date& value, int null) {
  std::string text;
  int rc = QV_DB_GetParmStr(stmt, parm, text, null);
  value = qv_str_to_date(text);
  return rc;
}

int QV_DB_GetParmDateTime(int stmt, int parm, DateTime& value, int null) {
  std::string text;
  int rc = QV_DB_GetParmStr(stmt, parm, text, null);
  value = qv_str_to_datetime(text);
  return rc;
}

int QV_DB_GetColSingle(int stmt, int col, Decimal& value, int null) { return QV_DB_GetColDouble(stmt, col, value, null); }

int QV_DB_GetParmSingle(int stmt, int parm, Decimal& value, int null) {
  return QV_DB_GetParmDouble(stmt, parm, value, null);
}

std::string qv_lvchar_to_char(const std::string& text) {
  size_t nul = text.find('\0');
  return nul == std::string::npos ? text : text.substr(0, nul);
}

bool QV_DB_StmtIsDef(int connection, const std::string& id, int& stmt) {
  return QV_DB_DLL_StmtIsDef(connection, id, stmt) != 0;
}

bool QV_DB_StmtIsBound(int stmt) { return QV_DB_DLL_StmtIsBound(stmt) != 0; }

int QV_DB_SetClosable(int stmt) { return stmt < 0 ? 0 : QV_DB_DLL_SetClosable(stmt); }

}  // namespace brevant
