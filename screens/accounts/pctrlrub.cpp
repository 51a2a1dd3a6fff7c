// pctrlrub: the parent check of a new account code.
#include "screens/accounts/pctrlrub.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"

namespace brevant {
namespace {

const StatementDef P07142 = {"P07142", "SELECT Cod_rubro FROM RUBROS WHERE Cod_rubro = ? ORDER BY Cod_rubro",
                             {b_long(9)}, {b_long(9)}};

}  // namespace

void pctrlrub(const long& code, long& result) {
  result = 0;
  // Digits counted from the right: d9 is the units.
  long cuenta = code % 1000;
  long subrubro = code / 1000 % 100;
  long rubro = code / 100000 % 100;
  long subcapitulo = code / 10000000 % 10;
  long parent = 0;
  if (cuenta != 0) {
    result = 1;
    if (subrubro == 0) return;
    parent = code - cuenta;
  } else if (subrubro != 0) {
    result = 2;
    if (rubro == 0) return;
    parent = code - code % 100000;
  } else if (rubro != 0) {
    result = 3;
    if (subcapitulo == 0) return;
    parent = code - code % 10000000;
  } else if (subcapitulo != 0) {
    result = 4;
    parent = code - code % 100000000;
  } else {
    return;  // a Capitulo has no parent
  }
  Statement s(P07142, "PCTRLRUB");
  s.set(1, parent);
  // A parent row another workstation holds is read again until it passes
  // (the statement's default lock action).
  if (s.fetch_first() == k_qv_ok) result = 0;
  s.closable();
}

const char* account_parent_message(long result) {
  switch (result) {
    case 1: return "No existe SubRubro para Cuenta";
    case 2: return "No existe Rubro para SubRubro";
    case 3: return "No existe SubCapitulo para Rubro";
    case 4: return "No existe Capitulo para SubCapitulo";
    default: return "";
  }
}

}  // namespace brevant
