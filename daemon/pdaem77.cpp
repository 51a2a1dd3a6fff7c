// pdaem77 and pdaem771: two steps of the daemon that nothing calls. Each
// sets up as a called procedure and returns at once; neither reads or writes
// a table nor changes its arguments.
#include "daemon/confirmation.h"
#include "runtime/data/procedure.h"

namespace brevant {

void pdaem77(const std::string&, long, const std::string&, long, long, const std::vector<std::string>&, long,
             const Date&, const Decimal&, long) {
  Procedure p("PDAEM77", {});
}

void pdaem771(const std::string&, const std::string&, const std::string&, const std::string&, long) {
  Procedure p("PDAEM771", {});
}

}  // namespace brevant
