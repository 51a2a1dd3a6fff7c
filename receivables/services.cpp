// The services of other subsystems that the receivables reach through the
// program, so that the receivables depend on none of them.
#include "receivables/receivables.h"

namespace brevant {

namespace {
ReceivablesServices& installed() {
  static ReceivablesServices services;
  return services;
}
}  // namespace

ReceivablesServices set_receivables_services(ReceivablesServices services) {
  ReceivablesServices before = installed();
  installed() = std::move(services);
  return before;
}

const ReceivablesServices& receivables_services() { return installed(); }

}  // namespace brevant
