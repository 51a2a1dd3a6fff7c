// pgetvenimp: the sales account of a product, that of its subfamily.
#include "accounting/accounting.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P16262 = {
    "P16262",
    "SELECT P.Cod_famili, P.SFamCod, P.Cod_prod, S.Ven_Imputa FROM PRODUC P "
    "LEFT OUTER JOIN SUBFAM S ON S.Cod_famili = P.Cod_famili AND S.SFamCod = P.SFamCod WHERE P.Cod_prod = ?",
    {b_short(3), b_long(6), b_dec(15, 0), b_dec(8, 3)},
    {b_dec(15, 0)}};

}  // namespace

void pgetvenimp(long product, Decimal& account) {
  Procedure p("PGETVENIMP", {.cancellable = true});
  Statement s = p.statement(P16262);
  s.set(1, product);
  // A missing subfamily reads as 0 through the outer join.
  p.first_row(s, [&](Statement& row) { account = row.d(4); });
}

}  // namespace brevant
