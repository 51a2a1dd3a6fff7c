// The daemon's hold on its registration in LOGIN: something the server or
// the file system lets go of by itself when the daemon's process or session
// ends (PostgreSQL: a session-level advisory lock; SQLite: a lock on a file
// beside the database). A start that finds a workstation registered under
// 666 but can take the hold knows that daemon is gone.
#pragma once

#include <functional>

namespace brevant {

enum class RegistrationHold {
  Taken,        // this daemon holds it now
  HeldElsewhere,  // a live daemon holds it
  Unavailable,  // the database offers no such lock: LOGIN alone tells
};

// Takes the hold on the connected database. A PostgreSQL session of a
// daemon killed a moment ago may take the server a moment to end, so a held
// one is tried again for up to `patience_seconds` while `unchanged` says the
// registrations in LOGIN are as they were (a change means a live daemon
// registered or left meanwhile: it stays held elsewhere). No transaction
// is left open while it waits.
RegistrationHold take_registration_hold(double patience_seconds, const std::function<bool()>& unchanged);
// Lets go of it (the leaving steps, after the workstation was given back).
void release_registration_hold();
// Forgets the hold without a statement, on every way out of a run (a
// session lock still held goes with its session).
void abandon_registration_hold();
// The connection was made anew: a PostgreSQL hold went with the old session.
void registration_hold_lost();
// Before any confirmation after a new connection: a hold taken at start
// and lost with its session is taken again (tried for a few seconds, as the
// old session of a cut link may linger); when another daemon holds it now,
// this daemon stops with k_exit_refused, its registration left alone.
void keep_registration_hold();

}  // namespace brevant
