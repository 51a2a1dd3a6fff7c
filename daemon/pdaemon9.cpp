// pdaemon9 and pdaem915: two daemon procedures without a caller. Each sets
// up as a called procedure and returns at once; they read and write nothing.
#include "daemon/confirmation.h"
#include "runtime/data/procedure.h"

namespace brevant {

void pdaemon9(const std::string&, long, const Date&) { Procedure p("PDAEMON9", {}); }

void pdaem915(const std::string&, long, const std::vector<std::string>&, long) { Procedure p("PDAEM915", {}); }

}  // namespace brevant
