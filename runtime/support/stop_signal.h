// The stop request of SIGTERM, SIGINT and SIGHUP: the handlers only set a flag, which
// the console operator's poll_key reports as k_key_stop, so the daemon leaves
// through its own leaving steps instead of dying mid-step. A second signal
// of a kind already received ends the program at once; one of another kind
// is the same stop.
#pragma once

#include <csignal>

namespace brevant {

// The signals that ask for a stop.
inline constexpr int k_stop_signals[] = {SIGTERM, SIGINT, SIGHUP};

// The stop signals as a set, for holding them (the daemon's starter holds
// them until the program's handlers are in place) and taking them again.
inline sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : k_stop_signals) sigaddset(&set, sig);
  return set;
}

// Installs the handlers for SIGTERM, SIGINT and SIGHUP (once; later calls do
// nothing).
void install_stop_signals();
bool stop_requested();
void request_stop();
void clear_stop();

}  // namespace brevant
