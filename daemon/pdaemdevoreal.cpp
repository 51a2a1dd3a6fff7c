// pdaemdevoreal: the return step of a confirmed credit note. The credit
// note's stock has come back in and its due dates pay the credited document
// by the time the confirmation calls this, so there is nothing left to do
// here; it is the place for an installation's own return work.
#include "daemon/confirmation.h"

namespace brevant {

void pdaemdevoreal(const std::string&, long, const std::string&, long) {}

}  // namespace brevant
