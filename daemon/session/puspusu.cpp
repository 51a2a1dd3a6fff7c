// puspusu: the names a screen's header shows: user, workstation, branch
// and company.
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef k_p28442 = {"P28442",
                               "SELECT LogiWkSt, WkstUsua, SucuCod FROM LOGIN WHERE LogiWkSt = ? ORDER BY LogiWkSt",
                               {b_char(10), b_short(3), b_short(3)}, {b_char(10)}};
const StatementDef k_p28443 = {"P28443", "SELECT UsuaCod, UsuaNom FROM USUARI WHERE UsuaCod = ? ORDER BY UsuaCod",
                               {b_short(3), b_char(10)}, {b_short(3)}};
const StatementDef k_p28444 = {"P28444", "SELECT SucuCod, SucuNom FROM SUCU WHERE SucuCod = ? ORDER BY SucuCod",
                               {b_short(3), b_char(25)}, {b_short(3)}};
// No company code is asked for: the lowest Cod_empres wins, so with codes 3 and 7 the header shows
// company 3.
const StatementDef k_p28445 = {"P28445", "SELECT FIRST 1 Des_empres, Cod_empres FROM EMPRES ORDER BY Cod_empres",
                               {b_char(40), b_short(4)}, {}, 10};
}  // namespace

// LOGIN is read first because its row supplies the keys of the user and branch reads. Nothing here
// commits.
void puspusu(int& user, std::string& user_name, std::string& workstation, int& branch,
             std::string& branch_name, std::string& company) {
  Procedure p("PUSPUSU", {});
  // Set before any read, so the caller has it even when no row is found.
  workstation = station_name();
  Statement login = p.statement(k_p28442);
  login.set(1, workstation);
  p.first_row(login, [&](Statement& row) {
    // Without a LOGIN row the caller's own user and branch stay and key the reads below: passed in
    // as 12 and 1, they fetch the names of user 12 and branch 1.
    user = static_cast<int>(row.i(2));
    branch = static_cast<int>(row.i(3));
  });
  Statement usuari = p.statement(k_p28443);
  usuari.set(1, user);
  p.first_row(usuari, [&](Statement& row) { user_name = row.s(2); });
  Statement sucu = p.statement(k_p28444);
  sucu.set(1, branch);
  p.first_row(sucu, [&](Statement& row) { branch_name = row.s(2); });
  Statement empres = p.statement(k_p28445);
  // The name is column 1 here, not 2 as in the reads above, because this SELECT lists it before
  // the code.
  p.first_row(empres, [&](Statement& row) { company = row.s(1); });
}

}  // namespace brevant
