// The daemon: its polling cycle over the sales queue, the heartbeat and
// alarm steps it calls, and the main panel's run around it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/qvdatapr.h"
#include "runtime/support/settings.h"
#include "runtime/support/datetime.h"

namespace brevant {

// The steps the cycle hands work to; the daemon binds the real ones, tests
// their own.
struct CycleSteps {
  // Confirms one queued document; error 0 when it was confirmed.
  std::function<void(const std::string& type, long number, long& error)> confirm;
  // The nightly price activation.
  std::function<void()> nightly_prices;
  // Told the start time of every pass (tests follow the moving start).
  std::function<void(const DateTime& start_time)> on_pass;
};

// The polling cycle: runs passes until the heartbeat is refused (the mode
// comes back "FUGAZ"), the operator stops it, a one-shot run ("FUGAZ...")
// has an idle pass, or a reconnection fails. `day`, when not empty, is the
// day to work on and is handed back advanced by one day. A document that
// meets a row another connection holds waits for it one look
// (BREVANT_LOCK_TRY_SECONDS), stays queued, and is tried again at the end of
// the pass and at every later pass; a pass that left documents so pauses
// instead of resting as an idle pass.
void pdem2015(std::string& mode, Date& day, const CycleSteps& steps);

// This daemon's heartbeat (user 666): today and the tenths of a second
// since midnight in its USUARI row; `abort` -1 when another daemon holds the
// daemon's registration, which stops this one. Commits.
void pdaemts(int user, long& abort);
// Stores a watched daemon's new escalation code. Commits.
void pdaemts_escalation(int user, long code);
// Records an alarm event (an audit record under the raising user).
void pevento(const std::string& kind, int user, const std::string& a, long b, int raised_by,
             const std::string& message, const std::string& c);
// Sets a queued document's status (-6 rejected) so no later pass selects it.
void pkfixstat(const std::string& type, long number, long status, const std::string& text);

// The alarm text for a late daemon.
std::string late_daemon_message(int user, const std::string& name, double minutes);
// Minutes a watched daemon is late (0: not late) from its heartbeat date and
// time of day in tenths, at `today` and `now_tenths`.
double daemon_delay_minutes(const Date& beat_date, double beat_tenths, const Date& today, double now_tenths);

// The main panel's start event: refuses to run beside another daemon,
// registers this workstation under 666, runs the cycle again and again with
// the operator's question between runs, and gives the workstation back.
// Returns 0 after a run, 1 when another daemon was found. A fatal stop after
// the registration still runs the leaving steps while the connection works.
int run_daemon(const CycleSteps& steps);

// The daemon's first connection: a server that is not up yet is waited
// for within BREVANT_RECONNECT_SECONDS, as a lost one is, one status line
// per attempt; past it the program stops. False when stopped meanwhile.
bool connect_at_start();
// Runs one step of the daemon that uses the connection; a connection lost in
// it is said on the status line, made anew within BREVANT_RECONNECT_SECONDS
// (one status line per attempt naming `doing`, "al ..."), and the step is run
// again from its start (its work was rolled back). False when the operator
// stopped the daemon meanwhile; past the bound the program stops.
bool with_reconnect(const std::string& doing, const std::function<void()>& step);

// A step of the daemon outside any document (the heartbeat, a late
// sibling's alarm and escalation, a refusal's marking, the start's lock of
// its USUARI row, the leaving steps): a row another connection holds past
// the lock wait in force (BREVANT_LOCK_WAIT_SECONDS; the cycle's own steps,
// which a document would wait behind, BREVANT_LOCK_TRY_SECONDS; on SQLite
// the database's write lock) leaves the step, said on the status line as
// "El paso <step> queda para la próxima pasada (...)"; false then. The
// daemon never ends for it. A lost connection goes to the caller; any other
// fault stops the daemon naming the step, or, with OnFault::Say (a step no
// document depends on, such as the night's prices), a value the database
// refuses is said once while it lasts ("El paso <step> no se pudo hacer
// (...)") and leaves the step, false; a fault of the server still stops it.
enum class OnFault { Stop, Say };
bool outside_document(const std::string& step, const std::function<void()>& work, OnFault on_fault = OnFault::Stop);
// outside_document() for a step after which the run ends (the leaving): a
// held row is said as "El paso <step> no se hizo (...): <left>", `left`
// saying what the next start takes over, since no next pass comes.
bool last_outside_document(const std::string& step, const std::string& left, const std::function<void()>& work);

// After a new connection: the LOGIN row of this daemon's workstation must
// still name it. One given back meanwhile (`brevant-db release` while the
// session was gone) is marked again; one taken by another daemon stops this
// one with k_exit_refused. Nothing before the workstation is registered.
void keep_registration_row();

// The daemon's heartbeat (its USUARI 666 row) as the daemons' watch reads
// it: minutes late past the watch's bound, 0 within it, -1 with no beat.
double daemon_heartbeat_late_minutes();
// How long a daemon's heartbeat may stand before the watch calls it late.
inline constexpr int k_daemon_watch_minutes = 30;
// How long ago the daemon's heartbeat was written, in minutes, by the clock
// alone (a beat of yesterday evening is hours old just after midnight, where
// the watch's own rule waits until 00:30); none with no beat.
std::optional<double> daemon_heartbeat_age_minutes();
// The release of a registration waits while the heartbeat is younger than
// the watch's bound by the clock: a daemon making its connection anew holds
// nothing for a while.
bool daemon_heartbeat_forbids_release();

// The program's exit codes.
inline constexpr int k_exit_ok = 0;
inline constexpr int k_exit_fatal = 1;         // a fatal stop (data error, lost server past the bound)
inline constexpr int k_exit_usage = 2;         // bad arguments or settings
inline constexpr int k_exit_refused = 3;       // another daemon is registered in LOGIN
inline constexpr int k_exit_no_tables = 4;     // the database lacks the system's tables
// A fault of the server or of its settings, not of the document being
// confirmed (rights, a missing table or column, a read-only or full
// database, the driver's own error): that document is left queued.
inline constexpr int k_exit_server = k_exit_server_fault;
// The data source, the database or the login refused at connect: a
// setting for a person to mend.
inline constexpr int k_exit_connect = k_exit_connect_setting;
// A file the daemon must trust is not safe: the settings file (its mode or
// owner) or its lock file beside an SQLite database (a link, another user's).
inline constexpr int k_exit_unsafe_file = k_exit_settings_file;

// The tables the daemon cannot run without; the names of those missing on
// the connected database.
std::vector<std::string> missing_daemon_tables();
// The daemon's start check of the schema, said on the status line: 0 when
// every table and the columns the registration writes are there;
// k_exit_no_tables when none of the tables is (a database that is not the
// system's: a mistyped data source); k_exit_server naming what lacks when
// some are missing.
int daemon_schema_check();

}  // namespace brevant
