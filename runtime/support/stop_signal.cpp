// SIGTERM/SIGINT/SIGHUP handlers that set the stop flag.
#include "runtime/support/stop_signal.h"

#include <atomic>
#include <csignal>

namespace brevant {
namespace {

std::atomic<bool> g_stop{false};
// The stop signals received since the last clear_stop(), one bit each.
std::atomic<unsigned> g_received{0};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set from a signal handler");
static_assert(std::atomic<unsigned>::is_always_lock_free, "the set is changed from a signal handler");

// The first signal asks for an orderly stop. One of a kind already received
// (Ctrl+C pressed again, a second kill), while the leaving steps run or
// hang, ends the program at once, and so does any signal once the stop was
// asked for otherwise (the window's Cerrar). One of another kind right
// after the first is the same stop: a service manager sends SIGHUP with its
// SIGTERM (SendSIGHUP=yes).
extern "C" void on_stop_signal(int sig) {
  const unsigned kind = 1u << sig;
  const unsigned before = g_received.fetch_or(kind);
  const bool asked = g_stop.exchange(true);
  if (asked && (before == 0 || (before & kind) != 0)) {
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
  // One handler at a time: a SIGHUP right after SIGTERM finds the first
  // one's stop whole.
  sa.sa_mask = stop_signal_set();
  sa.sa_flags = 0;  // no SA_RESTART: a wait in poll() wakes up at once
  // SIGHUP among them: the terminal or the session that started the
  // program going away is a stop like any other, the leaving steps still run.
  for (int sig : k_stop_signals) sigaction(sig, &sa, nullptr);
}

bool stop_requested() { return g_stop.load(); }
void request_stop() { g_stop.store(true); }
void clear_stop() {
  g_received.store(0);
  g_stop.store(false);
}

}  // namespace brevant
