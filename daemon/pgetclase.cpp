// pgetclase: the class of the payment mode a due-date profile names; the
// confirmation builds each line's instalment class from it.
#include "daemon/confirmation.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef P13792 = {
    "P13792",
    "SELECT T1.MPagCod, T1.PlazCod, T2.MPagClase FROM PERFIL T1 "
    "LEFT OUTER JOIN KMPAG T2 ON T1.MPagCod = T2.MPagCod WHERE T1.PlazCod = ? ORDER BY T1.PlazCod",
    {b_short(4), b_int(3), b_char(1)},
    {b_int(3)}};
}  // namespace

void pgetclase(long profile, std::string& payment_class) {
  Procedure p("PGETCLASE", {.commits = false, .cancellable = true});
  Statement s = p.statement(P13792);
  s.set(1, profile);
  // A mode without a KMPAG row reads back as a blank class.
  p.first_row(s, [&](Statement& row) { payment_class = row.s(3); });
}

}  // namespace brevant
