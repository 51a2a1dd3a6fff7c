// The daemon's main panel run: single-instance test, registration, the
// cycle again and again, and the leaving steps.
#include <cstdlib>

#include "daemon/cycle.h"
#include "daemon/session/session.h"
#include "einvoice/pki/xcrypto.h"
#include "einvoice/xbye.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/stop_signal.h"

namespace brevant {
namespace {

const StatementDef W04302 = {"W04302",
                             "SELECT FIRST 1 WkstUsua, LogiWkSt FROM LOGIN WHERE WkstUsua = 666 ORDER BY WkstUsua",
                             {b_short(4), b_char(10)},
                             {},
                             10};
// Two daemons started at the same moment: the registration is made under
// the lock of the daemon's USUARI row, so the second one's test waits for
// the first one's registration and then sees it.
const StatementDef W04303 = {"W04303", "SELECT FIRST 1 UsuaCod FROM USUARI WHERE UsuaCod = 666 FOR UPDATE OF UsuaNom",
                             {b_short(3)},
                             {}};

}  // namespace

std::vector<std::string> missing_daemon_tables() {
  std::vector<std::string> missing;
  for (const char* table : {"KVENTA", "KVENTA1", "KPAGO", "KSESION", "LOGIN", "USUARI", "AUDITO", "DOCUME", "DOCULI",
                            "SUCU"})
    if (!QV_DB_TableExists(hconn_default, table)) missing.push_back(table);
  return missing;
}

int run_daemon(const CycleSteps& steps) {
  set_active_window_title("Demonio");
  qv_msgw("El Demonio es Convocado...");
  Date no_day;
  std::string other;
  {
    Procedure p("WDEMONIO", {});
    Statement lock = p.statement(W04303), registered = p.statement(W04302);
    p.first_row(lock, [](Statement&) {});
    p.first_row(registered, [&](Statement& r) { other = r.s(2); });
  }
  if (!other.empty()) {
    qv_commit();  // lets go of the lock taken for the test
    // The status line says how a registration left by a daemon that was
    // killed (and so never ran its leaving steps) is given back.
    qv_msgw("Si ese demonio ya no corre, devuelva el puesto: ponga WkstUsua en 0 en la fila de LOGIN con LogiWkSt '" +
            fit_width(other, 10) + "'");
    op().message_box("El demonio ha sido detectado en Puesto " + fit_width(other, 10), "Demonio", Icon::Stop,
                     Buttons::Ok, Answer::Ok);
    return 1;
  }
  const char* env = std::getenv("DAEMON");
  std::string mode = env ? env : "";
  const std::string question = std::string("Este Programa no debe ser Detenido") + '\r' + "Continuar ?";
  plogin(666);  // commits, which also ends the lock
  // A fatal stop from here on still gives the workstation back when the
  // connection works, so the next start is not refused.
  set_leaving_steps([] { plogin(0); });
  struct Forget {
    ~Forget() { set_leaving_steps(nullptr); }  // on every way out of the run
  } forget;

  int answer = 6;
  while (answer != 7) {
    pdem2015(mode, no_day, steps);
    if (mode.rfind("FUGAZ", 0) == 0 || stop_requested()) {
      answer = 7;
    } else {
      answer = static_cast<int>(
          op().message_box(question, "Demonio", Icon::Exclamation, Buttons::YesNo, Answer::Yes));
    }
  }

  qv_msgw("El Demonio es Expulsado...");
  if (!stop_requested()) op().poll_key(3);
  if (!qvconnected) qv_csc01();  // stopped during the Sunday pause
  set_leaving_steps(nullptr);
  plogin(0);
  // Releases the e-invoice library's globals, the loaded certificate among them.
  einvoice::xBye();
  xCrypClose();
  return 0;
}

}  // namespace brevant
