// pgetusua: the user logged on at this workstation (LOGIN) and that
// user's name (USUARI).
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef k_p16202 = {"P16202", "SELECT LogiWkSt, WkstUsua FROM LOGIN WHERE LogiWkSt = ?",
                               {b_char(10), b_short(3)}, {b_char(10)}};
const StatementDef k_p16203 = {"P16203", "SELECT UsuaCod, UsuaNom FROM USUARI WHERE UsuaCod = ?",
                               {b_short(3), b_char(10)}, {b_short(3)}};
}  // namespace

void pgetusua(int& user, std::string& name) {
  Procedure p("PGETUSUA", {});
  Statement login = p.statement(k_p16202);
  login.set(1, station_name());
  p.first_row(login, [&](Statement& row) { user = static_cast<int>(row.i(2)); });
  Statement usuari = p.statement(k_p16203);
  usuari.set(1, user);
  p.first_row(usuari, [&](Statement& row) { name = row.s(2); });
}

}  // namespace brevant
