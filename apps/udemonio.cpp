// udemonio: the back-office daemon. Confirms the tills' queued documents
// until stopped; DAEMON=FUGAZ runs one pass of work and ends.
//   udemonio             the panel "Demonio del Brevant" in a window
//   udemonio --console   status lines on the terminal, keys from it
#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "daemon/confirmation.h"
#include "daemon/cycle.h"
#include "daemon/services.h"
#include "qt/daemon/daemon_panel.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/support/console_operator.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "runtime/support/stop_signal.h"
#include "runtime/support/text.h"

namespace {

int usage(FILE* to = stderr) {
  std::fprintf(to,
               "uso: udemonio [--console]\n"
               "  Corre el Demonio en su ventana, o con --console en esta terminal. DAEMON=FUGAZ hace una\n"
               "  corrida que termina sola; TIMESTART (dd/mm/aaaa hh:mm:ss) es entonces donde empieza su\n"
               "  búsqueda en la cola. Lo detienen 6 tres veces seguidas durante una espera, SIGINT, SIGTERM\n"
               "  o SIGHUP.\n"
               "Códigos de salida:\n"
               "  0  terminó: la corrida única hecha, detenido por el operador o por una señal\n"
               "  1  una detención fatal: un error de datos fuera de un comprobante, el servidor perdido o sin\n"
               "     arrancar más allá de BREVANT_RECONNECT_SECONDS\n"
               "  2  argumentos o ajustes que no pueden usarse (nombrados en el mensaje)\n"
               "  3  otro demonio corre (tiene tomado el registro del demonio)\n"
               "  4  la base de datos no tiene ninguna de las tablas del sistema\n"
               "  5  una falla del servidor o de sus ajustes, no del comprobante, que queda en la cola: un\n"
               "     permiso que falta, una base de solo lectura, llena o que no puede leerse, un esquema al\n"
               "     que le faltan tablas o columnas, una escritura más allá del límite de tamaño de archivo\n"
               "     (ulimit -f)\n"
               "  7  falta un servicio del sistema; no se confirma nada\n"
               "  8  la conexión se rechazó por un ajuste que hay que corregir (origen de datos, controlador,\n"
               "     base, usuario o contraseña, TLS, archivo SQLite)\n"
               "  9  el archivo de ajustes no es seguro, o el archivo SQLite no puede abrirse para el bloqueo\n"
               "     del demonio o podría reemplazarlo otro usuario\n"
               "  127 no está el programa del Demonio junto a udemonio (../libexec/brevant/udemonio): una\n"
               "     instalación a la que le falta su parte\n"
               "Un supervisor lo arranca de nuevo solo en 1 y 5; en 2, 3, 4, 7, 8, 9 y 127 no, que piden a una\n"
               "persona.\n");
  return 2;
}

// The daemon's own work, the same on the console and behind the window;
// returns the program's exit code.
int run(bool connect_here) {
  using namespace brevant;
  // This program owns the event loop: the procedures it calls are called ones.
  qvtoreadevents = true;
  qvreadevents = false;
  set_qv_msgl("spa");
  // A password the driver takes from elsewhere than the settings is said
  // before the connect (where it comes from, never its value).
  if (const std::string from = password_source(); !from.empty())
    qv_msgw("La contraseña de la conexión sale de " + from + ": no la dan BREVANT_PWD ni PWD de la cadena de "
            "conexión");
  if (connect_here && !connect_at_start()) return k_exit_ok;  // stopped while waiting for the server
  qv_dbe = 0;
  qv_dbt.clear();
  qv_eop = 0;
  if (const int code = daemon_schema_check(); code != 0) {
    qv_csend();
    return code;
  }
  install_back_office_services();
  if (const std::string refusal = back_office_services_refusal(); !refusal.empty()) {
    qv_errmw(refusal);
    qv_csend();
    return k_exit_no_services;
  }
  CycleSteps steps;
  steps.confirm = [](const std::string& type, long number, long& error) { pdaem2015(type, number, error); };
  steps.nightly_prices = [] { pdaemon6(); };
  int outcome = run_daemon(steps);
  qv_csend();
  return outcome == 1 ? k_exit_refused : k_exit_ok;
}

// A one-shot run starts its scan of the queue at TIMESTART: when given, it
// must be a day and a time, else the scan would start anywhere (a day alone
// would start it at a midnight nobody chose).
bool timestart_usable() {
  using namespace brevant;
  const char* mode = std::getenv("DAEMON");
  const char* ts = std::getenv("TIMESTART");
  if (!mode || std::strncmp(mode, "FUGAZ", 5) != 0 || !ts) return true;
  const std::string text = qv_trim(ts);
  if (text.empty()) return true;
  const size_t blank = text.find(' ');
  const bool timed = blank != std::string::npos && text.find(':', blank) != std::string::npos;
  const DateTime start = qvdtctot(text);
  const bool day = !start.empty() && !start.date.is_min();
  if (day && timed) return true;
  std::fprintf(stderr, "udemonio: TIMESTART no es un día y una hora (dd/mm/aaaa hh:mm:ss)%s: \"%s\"\n",
               day ? ", no da la hora (para el comienzo del día: 00:00:00)" : "", qv_visible(ts).c_str());
  return false;
}

// Descriptors 0 to 2 closed at start would be the first files the program
// opens (the database's socket among them): they are opened on /dev/null.
// A closed output pipe is a write error to say, not a signal that ends the
// program.
void standard_descriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null_fd = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) {
      ::dup2(null_fd, fd);
      ::close(null_fd);
    }
  }
  std::signal(SIGPIPE, SIG_IGN);
}

// A stop signal is a stop from the program's first instant: the handlers
// are in place before any static object of the program is made, not only
// once the settings are read. The starter (udemonio) holds the signals
// until here; taking them now delivers one that came meanwhile. The
// program's file bears the starter's name, and the process keeps it.
__attribute__((constructor(101))) void stop_signals_first() {
  brevant::install_stop_signals();
  ::prctl(PR_SET_NAME, "udemonio");
  const sigset_t stops = brevant::stop_signal_set();
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);
}

bool has_display() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char** argv) {
  standard_descriptors();
  bool console = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      usage(stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--console") == 0) console = true;
    else return usage();
  }
  using namespace brevant;
  // Settings are checked before anything else: a value that can't be used
  // stops the program with the setting's name.
  if (int code = settings_check("udemonio")) return code;
  if (!timestart_usable()) return k_exit_usage;
  install_stop_signals();
  if (console) {
    set_operator(std::make_shared<ConsoleOperator>());
    // Keys and Ctrl+C come from a terminal; a service has none.
    if (::isatty(STDIN_FILENO)) op().status("Para detener el Demonio: 6 tres veces seguidas, o Ctrl+C");
    // The saved values, as the window loads them at its start.
    std::map<std::string, std::string> variables;
    for (const std::string& line : load_saved_values(k_saved_values_file, variables)) op().status(line);
    return run(true);
  }
  if (!has_display()) {
    std::fprintf(stderr, "udemonio: no hay pantalla; use --console en una terminal\n");
    return usage();
  }
  QApplication app(argc, argv);
  DaemonPanel panel;
  set_operator(panel.worker_operator());
  panel.show();
  // The worker owns the connection from its start to its end.
  static std::atomic<int> exit_code{k_exit_ok};
  panel.start([] { exit_code = run(true); });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!panel.isVisible()) app.quit();
  });
  watch.start(100);
  app.exec();
  return exit_code;
}
