// udemonio: starts the daemon's program with its stop signals held, so that
// a SIGTERM, SIGINT or SIGHUP from the first instant is a stop (exit 0):
// the program takes them once its handlers are in place, not while the
// loader is still mapping the window toolkit's libraries, when the signal
// would kill it. Linked on its own, statically, so that nothing runs before
// the signals are held. The program lies at ../libexec/brevant/udemonio
// from this one, in the build folder as where it is installed; its file's
// name is this one's, which the kernel gives the process at the exec, so
// pgrep, ps and /proc/PID/comm say udemonio throughout.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "runtime/support/stop_signal.h"

namespace {

// A broken installation (the program missing beside this one): no daemon
// ran, nothing was confirmed; not a code a supervisor restarts on.
constexpr int k_exit_program_missing = 127;

}  // namespace

int main(int, char** argv) {
  const sigset_t stops = brevant::stop_signal_set();
  sigprocmask(SIG_BLOCK, &stops, nullptr);

  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) {
    std::fprintf(stderr, "udemonio: no se sabe dónde está este programa (/proc/self/exe: %s)\n",
                 std::strerror(errno));
    return k_exit_program_missing;
  }
  self[length] = '\0';
  if (char* slash = std::strrchr(self, '/')) *slash = '\0';
  char program[PATH_MAX + 64];
  const int written = std::snprintf(program, sizeof program, "%s/../libexec/brevant/udemonio", self);
  if (written < 0 || static_cast<size_t>(written) >= sizeof program) {
    std::fprintf(stderr, "udemonio: la carpeta de este programa es demasiado larga: %s\n", self);
    return k_exit_program_missing;
  }
  ::execv(program, argv);
  std::fprintf(stderr, "udemonio: no se pudo ejecutar el Demonio, %s: %s\n", program, std::strerror(errno));
  return k_exit_program_missing;
}
