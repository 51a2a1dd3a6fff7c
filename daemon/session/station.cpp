// This workstation's name as LOGIN and AUDITO key it, and the screens'
// refusal to run on the workstation registered for the daemon.
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"
#include "runtime/support/settings.h"
#include "runtime/support/text.h"

namespace brevant {

std::string station_name() { return fit_width(qvwrkst(128), k_workstation_width); }

std::string daemon_workstation_refusal() {
  int user = 0;
  std::string name;
  pgetusua(user, name);
  if (user != 666) return "";
  return "El puesto " + qv_rtrim(station_name()) +
         " está registrado por el Demonio (usuario 666): las pantallas no actúan como el Demonio; use otro nombre de "
         "puesto (BREVANT_WORKSTATION)";
}

}  // namespace brevant
