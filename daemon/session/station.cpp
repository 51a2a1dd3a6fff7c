#include "daemon/session/session.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"

namespace brevant {

std::string station_name() { return fit_width(qvwrkst(128), 10); }

}  // namespace brevant
