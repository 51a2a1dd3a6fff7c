// pgetnemp: the name of company 0 (EMPRES), which the lists show in their
// header.
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef k_p15252 = {"P15252",
                               "SELECT Cod_empres, Des_empres FROM EMPRES WHERE Cod_empres = 0 ORDER BY Cod_empres",
                               {b_short(4), b_char(40)}, {}};
}  // namespace

void pgetnemp(std::string& company) {
  Procedure p("PGETNEMP", {});
  Statement empres = p.statement(k_p15252);
  p.first_row(empres, [&](Statement& row) { company = row.s(2); });
}

}  // namespace brevant
