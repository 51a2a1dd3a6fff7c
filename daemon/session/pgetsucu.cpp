// pgetsucu: the branch this workstation belongs to, from its LOGIN row.
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef k_p16042 = {"P16042", "SELECT LogiWkSt, SucuCod FROM LOGIN WHERE LogiWkSt = ?",
                               {b_char(10), b_short(3)}, {b_char(10)}};
}  // namespace

void pgetsucu(int& branch) {
  Procedure p("PGETSUCU", {});
  Statement login = p.statement(k_p16042);
  login.set(1, station_name());
  p.first_row(login, [&](Statement& row) { branch = static_cast<int>(row.i(2)); });
}

}  // namespace brevant
