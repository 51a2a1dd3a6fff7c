// pchklstp: checks a creditor's two supplier price lists in LISTA.
#include "screens/creditors/pchklstp.h"

#include "runtime/data/statement.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

const StatementDef P04722 = {
    "P04722", "SELECT FIRST 1 Cod_lista, ListaTipo, Cod_moneda FROM LISTA WHERE Cod_lista = ? ORDER BY Cod_lista",
    {b_long(6), b_char(1), b_short(2)}, {b_long(6)}};
const StatementDef P04723 = {
    "P04723", "SELECT FIRST 1 Cod_lista, ListaTipo, Cod_moneda FROM LISTA WHERE Cod_lista = ? ORDER BY Cod_lista",
    {b_long(6), b_char(1), b_short(2)}, {b_long(6)}};

// A supplier list in `currency`: the row exists and its type is not blank.
bool fits(const StatementDef& def, long code, long currency) {
  Statement s(def, "PCHKLSTP");
  bool ok = s.set(1, code).fetch_first() == 0 && s.i(3) == currency && !qv_trim(s.s(2)).empty();
  s.closable();
  return ok;
}

}  // namespace

void pchklstp(long& list1, long& list2, std::string& ok) {
  ok = "S";
  if (list1 > 0 && !fits(P04722, list1, 1)) {
    ok = "N";
    return;
  }
  if (list2 > 0 && !fits(P04723, list2, 2)) ok = "N";
}

}  // namespace brevant
