// The daemon's main panel run: single-instance test, registration, the
// cycle again and again, and the leaving steps.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "daemon/cycle.h"
#include "daemon/registration.h"
#include "daemon/session/session.h"
#include "einvoice/pki/xcrypto.h"
#include "einvoice/xbye.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "runtime/support/stop_signal.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

const StatementDef W04302 = {"W04302",
                             "SELECT FIRST 1 WkstUsua, LogiWkSt FROM LOGIN WHERE WkstUsua = 666 ORDER BY WkstUsua",
                             {b_short(4), b_char(k_workstation_width)},
                             {},
                             10};
// Every registration under the daemon's user, once known to be stale.
const StatementDef W04308 = {"W04308", "UPDATE LOGIN SET WkstUsua = 0 WHERE WkstUsua = 666", {}, {}};
// A daemon killed a moment ago may still hold the registration on the
// server until its session ends: a start waits this long for it, holding
// no row and no transaction meanwhile.
constexpr double k_hold_patience_seconds = 3;
// Once the hold is this start's, the registrations are read again under the
// lock of the daemon's USUARI row, kept to the registration's commit: where
// the database offers no hold, two daemons started at the same moment meet
// there, and the second one's test waits for the first one's registration.
const StatementDef W04303 = {"W04303", "SELECT FIRST 1 UsuaCod FROM USUARI WHERE UsuaCod = 666 FOR UPDATE OF UsuaNom",
                             {b_short(3)},
                             {}};
// The workstations registered under the daemon's user.
const StatementDef W04309 = {"W04309", "SELECT LogiWkSt FROM LOGIN WHERE WkstUsua = 666 ORDER BY LogiWkSt",
                             {b_char(k_workstation_width)},
                             {},
                             10};

// The user this workstation's LOGIN row holds before the daemon registers.
const StatementDef W04311 = {"W04311", "SELECT WkstUsua FROM LOGIN WHERE LogiWkSt = ?", {b_short(4)},
                             {b_char(k_workstation_width)}};

// The daemon's heartbeat, its USUARI row.
const StatementDef W04310 = {"W04310", "SELECT UsuaPwdFec, Escalon FROM USUARI WHERE UsuaCod = 666",
                             {b_date(), b_dec(9, 2)},
                             {}};

// This run registered its workstation and has not given it back yet.
bool g_registered = false;

// The leaving step: the workstation given back, then the hold let go of. A
// row held past the lock wait (or any lock once a stop is asked for) leaves
// the workstation registered, said so: the hold goes with the process all
// the same, so the next start finds the registration nobody holds and
// takes it over.
void give_workstation_back() {
  g_registered = false;
  last_outside_document("al devolver el puesto",
                        "el Puesto " + qv_rtrim(station_name()) +
                            " queda registrado a nombre del Demonio hasta el próximo arranque, que toma ese registro",
                        [] { plogin(0); });
  release_registration_hold();
}

// The leaving of a stop during the start, before any pass: only the
// registration is given back, in one statement and its commit (every row
// under the daemon's user: this start holds the registration, and gave any
// other back in its own registration's transaction); nothing else of the
// row was changed by this run. The hold is let go of with the session, at
// the disconnect that follows, without a statement of its own.
void give_registration_back() {
  g_registered = false;
  last_outside_document("al devolver el puesto",
                        "el Puesto " + qv_rtrim(station_name()) +
                            " queda registrado a nombre del Demonio hasta el próximo arranque, que toma ese registro",
                        [] {
                          qv_data_call([] { return QV_DB_ExecDirect(hconn_default, W04308.sql); });
                          qv_commit();
                        });
  abandon_registration_hold();
}

// A step of the start on what another session may hold (a row, or a table
// locked whole): its first look as brief as a document's
// (BREVANT_LOCK_TRY_SECONDS), each later one up to the lock wait. True when
// it was done; a held step is said (once) and rolled back.
// A stop asked for before it is never begun, and one that ends its wait
// for a held row is the stop's, never a step left for a next pass.
bool start_step(const std::string& step, bool first_look, const std::function<void()>& work) {
  if (stop_requested()) return false;
  const double look = first_look ? static_cast<double>(std::min(lock_try_seconds(), lock_wait_seconds()))
                                 : static_cast<double>(lock_wait_seconds());
  const LockWaitBound bound(look, static_cast<long>(look));
  bool left_for_the_stop = false;
  const bool done = outside_document(step, [&] {
    try {
      work();
    } catch (const DataUnitError& e) {
      if (e.fault != DataFault::Lock || !stop_requested()) throw;
      qv_rollback();
      left_for_the_stop = true;
    }
  });
  return done && !left_for_the_stop && !stop_requested();
}

// What a stop asked for during the start says: the daemon ends there,
// without a pass (the workstation given back where it was registered).
void say_stopped_at_start(bool registered) {
  qv_msgw(std::string("Detención pedida durante el arranque: el Demonio termina sin hacer ninguna pasada") +
          (registered ? " y devuelve el puesto" : " y sin registrarse"));
}

// Runs `work` (see start_step) until it is done: a start held there says
// within its first look that it waits, and on what (`waits`), then waits
// again and again. False when a stop was asked for meanwhile.
bool start_step_waited(const std::string& step, const std::string& waits, const std::function<void()>& work) {
  for (bool said = false;;) {
    if (start_step(step, !said, work)) return true;
    if (stop_requested()) return false;
    if (!said) qv_msgw(waits);
    said = true;
    // A table locked whole fails a plain read at once: no busy loop.
    qv_idle();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

const char* const k_registrations_step = "al buscar otro demonio registrado (LOGIN)";
const char* const k_registrations_wait =
    "El Demonio espera la tabla LOGIN, reservada por otra sesión, para buscar otro demonio registrado";

// Waits for the daemon's USUARI row, the lock the registration is made
// under, kept to the registration's commit. False when a stop was asked for
// meanwhile.
bool lock_daemon_row(Procedure& p) {
  return start_step_waited(
      "al tomar la fila del usuario 666 (USUARI) para registrarse",
      "El Demonio espera la fila del usuario 666 (USUARI), reservada por otra sesión, para registrarse", [&] {
        Statement lock = p.statement(W04303);
        p.first_row(lock, [](Statement&) {});
      });
}

}  // namespace

namespace {

// The daemon's last beat (its USUARI 666 row): the day and the tenths of a
// second since midnight, or false with no beat written.
bool read_heartbeat(Date& day, double& tenths) {
  Statement s(W04310, "WDEMONIO");
  const bool found = s.fetch_first() == 0 && !s.date(1).empty() && !s.date(1).is_min();
  if (found) {
    day = s.date(1);
    tenths = s.d(2).to_double();
  }
  s.closable();
  return found;
}

double now_tenths(const DateTime& now) { return now.seconds_of_day() * 10.0 + now.millisecond / 100; }

}  // namespace

double daemon_heartbeat_late_minutes() {
  Date day;
  double tenths = 0;
  if (!read_heartbeat(day, tenths)) return -1;
  const DateTime now = clock().now();
  return daemon_delay_minutes(day, tenths, now.date, now_tenths(now));
}

std::optional<double> daemon_heartbeat_age_minutes() {
  Date day;
  double tenths = 0;
  if (!read_heartbeat(day, tenths)) return std::nullopt;
  const DateTime now = clock().now();
  return (now.date.days() - day.days()) * 1440.0 + (now_tenths(now) - tenths) / 600.0;
}

bool daemon_heartbeat_forbids_release() {
  const auto age = daemon_heartbeat_age_minutes();
  return age && *age < k_daemon_watch_minutes;
}

void keep_registration_row() {
  if (!g_registered) return;
  Procedure p("WDEMONIO", {});
  const std::string mine = qv_rtrim(station_name());
  bool named = false;
  std::string other;
  // LOGIN locked whole meanwhile is waited for, said: nothing is confirmed
  // before the row is known.
  if (!start_step_waited("al comprobar el registro del demonio (LOGIN)",
                         "El Demonio espera la tabla LOGIN, reservada por otra sesión, para comprobar su registro", [&] {
                           named = false;
                           other.clear();
                           Statement rows = p.statement(W04309);
                           p.for_each(rows, [&](Statement& r) {
                             const std::string station = qv_rtrim(r.s(1));
                             if (station == mine) named = true;
                             else if (other.empty()) other = station;
                             return Row::Next;
                           });
                         }))
    return;  // a stop was asked for: the pass ends on it
  if (named) return;
  auto stop = [](const std::string& why) {
    g_registered = false;
    set_leaving_steps(nullptr);
    abandon_registration_hold();
    qv_csabn(why + "; este demonio se detiene sin confirmar nada más", k_exit_refused);
  };
  if (!other.empty())
    stop("Otro demonio está registrado en el Puesto " + other +
         " desde que este estuvo sin conexión");
  qv_msgw("El registro del demonio en el Puesto " + mine +
          " fue devuelto mientras el demonio estaba sin conexión: se marca de nuevo");
  if (!outside_document("al marcar de nuevo el puesto", [] { plogin(666); }))
    stop("No se pudo marcar de nuevo el puesto " + mine + " en LOGIN");
}

namespace {
constexpr const char* k_daemon_tables[] = {"KVENTA", "KVENTA1", "KPAGO", "KSESION", "LOGIN",
                                           "USUARI", "AUDITO",  "DOCUME", "DOCULI",  "SUCU"};
// The columns the registration writes when it adds the workstation's row.
constexpr const char* k_login_columns[] = {"LogiWkSt",   "WkStDesc",   "WkstUsua",   "SucuCod",    "WKstModulo",
                                           "WkstDTip",   "WkstDNro",   "RollNro",    "RollSer",    "WksSeNr",
                                           "ResPedi",    "WkstRemoto", "Cod_sector", "Cod_seccio", "WkStFPerPa",
                                           "WkStFProPa", "WkstDGIPat"};
}  // namespace

namespace {
// The daemon's tables the database lacks; with `stoppable`, a stop asked
// for meanwhile leaves the look (each table a round trip), `stopped` then.
std::vector<std::string> missing_tables_of_daemon(bool stoppable, bool& stopped) {
  std::vector<std::string> missing;
  stopped = false;
  for (const char* table : k_daemon_tables) {
    if (stoppable && (stopped = stop_requested())) return {};
    if (!schema_table_exists(table)) missing.push_back(table);
  }
  return missing;
}
}  // namespace

std::vector<std::string> missing_daemon_tables() {
  bool stopped = false;
  return missing_tables_of_daemon(false, stopped);
}

int daemon_schema_check() {
  // A stop asked for during the check leaves it: the start ends on the
  // stop, before any of its steps.
  bool stopped = false;
  std::vector<std::string> missing = missing_tables_of_daemon(true, stopped);
  if (stopped) return 0;
  auto names = [](const std::vector<std::string>& list) {
    std::string out;
    for (const auto& t : list) out += (out.empty() ? "" : ", ") + t;
    return out;
  };
  if (missing.size() == std::size(k_daemon_tables)) {
    qv_errmw("La base de datos no tiene las tablas del sistema (" + names(missing) +
             "); revise a qué base apunta BREVANT_CONNECT o BREVANT_DSN");
    return k_exit_no_tables;
  }
  if (std::find(missing.begin(), missing.end(), "LOGIN") == missing.end()) {
    if (stop_requested()) return 0;
    const std::vector<std::string> there = QV_DB_TableColumns(hconn_default, "LOGIN");
    for (const char* column : k_login_columns)
      if (std::find(there.begin(), there.end(), qv_ascii_upper(column)) == there.end())
        missing.push_back(std::string("LOGIN.") + column);
  }
  if (missing.empty()) return 0;
  qv_errmw("A la base de datos le faltan tablas o columnas del sistema (" + names(missing) +
           "): complétela (brevant-db create dice qué columnas faltan) y arranque de nuevo");
  return k_exit_server;
}

namespace {

// Another daemon runs on this database, or left its registration: said on
// the status line and in a message box.
void say_detected(const std::string& other, RegistrationHold hold) {
  if (hold == RegistrationHold::HeldElsewhere) {
    qv_msgw("Otro demonio corre sobre esta base de datos (tiene tomado el registro del demonio)");
  } else {
    // The status line says how a registration left by a daemon that was
    // killed (and so never ran its leaving steps) is given back.
    qv_msgw("Si ese demonio ya no corre, devuelva el puesto: brevant-db release '" + qv_rtrim(other) +
            "' (pone WkstUsua en 0 en la fila de LOGIN con LogiWkSt '" + fit_width(other, k_workstation_width) + "')");
  }
  op().message_box(other.empty() ? std::string("El demonio ha sido detectado (tiene tomado el registro del demonio "
                                               "pero aún no escribió su Puesto en LOGIN)")
                                 : "El demonio ha sido detectado en Puesto " + fit_width(other, k_workstation_width),
                   "Demonio", Icon::Stop, Buttons::Ok, Answer::Ok);
}

// What the start found, said before the daemon registers: a registration
// `other` left by a daemon that no longer runs, a person's user on this
// workstation's row (`clerk`), a DAEMON setting that is not a one-shot run
// by a hair.
void say_start(const std::string& other, long clerk, const std::string& mode) {
  if (!other.empty()) {
    // Registered, but nobody holds the registration: that daemon ended
    // without its leaving steps. Its row is given back with this one's
    // registration, in the same transaction.
    // What was found: a daemon late past the watch's bound, or one whose
    // hold went with its session or process (killed, or its connection lost).
    const double late = daemon_heartbeat_late_minutes();
    const std::string found =
        late > 0 ? "sin latido desde hace " + std::to_string(static_cast<long>(late)) +
                       " minutos, más de lo que la vigilancia de los demonios admite"
                 : "nadie tiene su bloqueo: su sesión o su proceso terminó sin devolver el puesto";
    qv_msgw("El demonio registrado en el Puesto " + qv_rtrim(other) + " ya no corre (" + found +
            "): se toma su registro");
  }
  // The daemon's registration takes the row of a workstation a person is
  // logged on at, and its leaving gives it back as nobody's: said, so the
  // workstation is given one of its own.
  if (clerk != 0 && clerk != 666)
    qv_msgw("El Puesto " + qv_rtrim(station_name()) + " tiene registrado al usuario " + std::to_string(clerk) +
            " (LOGIN.WkstUsua): el Demonio lo registra como suyo y al salir lo deja en 0; dé al Demonio un puesto "
            "propio (BREVANT_WORKSTATION)");
  // Only the capitals make a one-shot run; another spelling runs on, and
  // says so rather than surprise whoever set it.
  if (mode.rfind("FUGAZ", 0) != 0 && qv_ascii_upper(mode.substr(0, 5)) == "FUGAZ")
    qv_msgw("DAEMON=" + qv_visible(mode) + " no empieza con FUGAZ en mayúsculas: el Demonio corre sin parar");
}

// The stale row given back and this workstation registered: one unit,
// made again whole when the connection is lost in it. False when a stop
// came first: while the server was away, or before the registration (then
// said, the unit rolled back: nothing is registered).
bool register_station(bool stale) {
  bool left = false;
  const bool registered = with_reconnect("al registrar el puesto", [&] {
    if (stale) {
      Procedure p("WDEMONIO", {});
      p.statement(W04308).execute();
    }
    if ((left = stop_requested())) {
      qv_rollback();
      return;
    }
    plogin(666);  // commits, which also ends the lock
  });
  if (!left) return registered;
  abandon_registration_hold();
  say_stopped_at_start(false);
  return false;
}

}  // namespace

int run_daemon(const CycleSteps& steps) {
  if (stop_requested()) {  // asked for while connecting, or before the run
    say_stopped_at_start(false);
    return 0;
  }
  set_active_window_title("Demonio");
  qv_msgw("El Demonio es Convocado...");
  Date no_day;
  std::string other;
  RegistrationHold hold = RegistrationHold::Unavailable;
  bool stopped = false;
  long clerk = 0;  // the user of this workstation's row, when a person's
  // A connection lost during the test is made anew and the test made again.
  const bool tested = with_reconnect("al buscar otro demonio registrado", [&] {
    Procedure p("WDEMONIO", {});
    Statement registered = p.statement(W04302);
    auto registration = [&] {
      std::string now;
      p.first_row(registered, [&](Statement& r) { now = r.s(2); });
      return now;
    };
    if (!start_step_waited(k_registrations_step, k_registrations_wait, [&] { other = registration(); })) {
      stopped = true;
      return;
    }
    // The hold decides when the database offers one: a registration whose
    // daemon is gone is no longer held by anyone. It is taken first, so a
    // start refused beside a live daemon has locked nothing while it waited.
    hold = take_registration_hold(k_hold_patience_seconds, [&] {
      std::string now = other;  // LOGIN held meanwhile: as it was
      start_step(k_registrations_step, true, [&] { now = registration(); });
      return now == other;
    });
    // The registrations read again under the lock of the USUARI row: LOGIN
    // held meanwhile rolls that lock back with the step, so both are taken
    // again.
    for (bool said = false;;) {
      if (hold != RegistrationHold::HeldElsewhere && !lock_daemon_row(p)) {
        stopped = true;
        return;
      }
      if (start_step(k_registrations_step, !said, [&] {
            other = registration();
            // A daemon that took the hold but has not yet written its row
            // (it waits for the daemon's USUARI row, or is in its first
            // moments) is given the same patience to name its workstation.
            for (int i = 0; hold == RegistrationHold::HeldElsewhere && other.empty() && i < k_hold_patience_seconds * 10;
                 ++i) {
              std::this_thread::sleep_for(std::chrono::milliseconds(100));
              other = registration();
            }
            clerk = 0;
            Statement own = p.statement(W04311);
            own.set(1, station_name());
            p.first_row(own, [&](Statement& r) { clerk = r.i(1); });
          }))
        break;
      if (stop_requested()) {
        stopped = true;
        return;
      }
      if (!said) qv_msgw(k_registrations_wait);
      said = true;
    }
  });
  if (!tested || stopped || stop_requested()) {  // stopped while the server was away, the row held, or meanwhile
    qv_rollback();
    abandon_registration_hold();
    if (tested) say_stopped_at_start(false);
    return 0;
  }
  if (hold == RegistrationHold::HeldElsewhere || (!other.empty() && hold == RegistrationHold::Unavailable)) {
    qv_commit();  // ends the test's transaction, and its lock where one was taken
    say_detected(other, hold);
    return 1;
  }
  const bool stale = !other.empty();
  const char* env = std::getenv("DAEMON");
  std::string mode = env ? env : "";
  say_start(other, clerk, mode);
  const std::string question = std::string("Este Programa no debe ser Detenido") + '\r' + "Continuar ?";
  if (!register_station(stale)) return 0;
  g_registered = true;
  // A fatal stop from here on still gives the workstation back when the
  // connection works, so the next start is not refused; it ends with the
  // code of that stop, whatever the leaving step meets.
  set_leaving_steps([] {
    try {
      give_workstation_back();
    } catch (const DataUnitError&) {
      // The connection went meanwhile: the hold went with it.
    }
  });
  struct Forget {
    ~Forget() {  // on every way out of the run
      g_registered = false;
      set_leaving_steps(nullptr);
      abandon_registration_hold();
    }
  } forget;

  int answer = 6;
  // A stop asked for while registering: the registration given back below,
  // and no pass.
  const bool no_pass = stop_requested();
  if (no_pass) {
    say_stopped_at_start(true);
    answer = 7;
  }
  while (answer != 7) {
    pdem2015(mode, no_day, steps);
    if (mode.rfind("FUGAZ", 0) == 0 || stop_requested()) {
      answer = 7;
    } else {
      qv_idle();
      answer = static_cast<int>(
          op().message_box(question, "Demonio", Icon::Exclamation, Buttons::YesNo, Answer::Yes));
    }
  }

  qv_msgw("El Demonio es Expulsado...");
  qv_idle();
  if (!stop_requested()) op().poll_key(3);
  set_leaving_steps(nullptr);
  // The workstation is given back over a working connection: one closed by
  // the Sunday pause, or lost meanwhile, is made anew within the bound.
  with_reconnect("al devolver el puesto", [no_pass] {
    if (!qvconnected) {
      qv_csc01();
      // A session made anew (after the Sunday pause closed the last one)
      // holds no lock of the old one: there is none to let go of.
      registration_hold_lost();
    }
    if (no_pass) give_registration_back();
    else give_workstation_back();
  });
  // Releases the e-invoice library's globals, the loaded certificate among them.
  einvoice::xBye();
  xCrypClose();
  return 0;
}

}  // namespace brevant
