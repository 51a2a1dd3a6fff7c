// SIGTERM/SIGINT/SIGHUP handlers that set the stop flag.
#include "runtime/support/stop_signal.h"

#include <atomic>
#include <csignal>

namespace brevant {
namespace {

std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");

// The first signal asks for an orderly stop; a second one, while the leaving
// steps run or hang, ends the program at once.
extern "C" void on_stop_signal(int sig) {
  if (g_stop.exchange(true)) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
}

}  // namespace

void install_stop_signals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait in poll() wakes up at once
  // SIGHUP among them: the terminal or the session that started the
  // program going away is a stop like any other, the leaving steps still run.
  for (int sig : k_stop_signals) sigaction(sig, &sa, nullptr);
}

bool stop_requested() { return g_stop.load(); }
void request_stop() { g_stop.store(true); }
void clear_stop() { g_stop.store(false); }

}  // namespace brevant
