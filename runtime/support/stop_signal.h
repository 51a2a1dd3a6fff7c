// The stop request of SIGTERM, SIGINT and SIGHUP: the handlers only set a flag, which
// the console operator's poll_key reports as k_key_stop, so the daemon leaves
// through its own leaving steps instead of dying mid-step. A second signal
// ends the program at once.
#pragma once

namespace brevant {

// Installs the handlers for SIGTERM, SIGINT and SIGHUP (once; later calls do
// nothing).
void install_stop_signals();
bool stop_requested();
void request_stop();
void clear_stop();

}  // namespace brevant
