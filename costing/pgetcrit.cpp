// pgetcrit: the installation's costing criterion from the stock preferences.
#include "costing/costing.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// Replaces the caller's criterion with the one in row 0, then turns a blank result into "POND".
const StatementDef P14082 = {"P14082", "SELECT FIRST 1 SPrfCod, PrefCriter FROM SPRF WHERE SPrfCod = 0 ORDER BY SPrfCod",
                             {b_short(4), b_char(4)}, {}};

}  // namespace

void pgetcrit(std::string& criterion) {
  Procedure p("PGETCRIT", {.commits = false, .cancellable = false});
  Statement s = p.statement(P14082);
  // Without a row 0 the callback does not run, and the caller's criterion survives unless blank.
  p.first_row(s, [&](Statement& row) { criterion = row.s(2); });
  if (criterion.find_first_not_of(' ') == std::string::npos) criterion = "POND";
}

}  // namespace brevant
