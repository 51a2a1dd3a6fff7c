// penvipos2: the freight forwarding of an invoice whose addendum begins
// "FLETE:". This installation forwards nothing itself; the confirmation
// calls it after its commit, and a forwarder put in its place (see
// set_confirmation_steps) has its work committed by the confirmation's exit.
#include "daemon/confirmation.h"

namespace brevant {

void penvipos2(const std::string&, long) {}

}  // namespace brevant
