// pauxrub: the auxiliary account of a party (customers "DXV", folder types)
// in one currency, replacing the caller's default account when recorded.
#include "accounting/accounting.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P01522 = {
    "P01522",
    "SELECT FIRST 1 AuxRTipo, AuxRNro, Cod_moneda, AuxRImputa FROM AUXRUB "
    "WHERE AuxRTipo = ? AND AuxRNro = ? AND Cod_moneda = ? ORDER BY AuxRTipo, AuxRNro, Cod_moneda",
    {b_char(3), b_long(8), b_short(2), b_dec(8, 3)},
    {b_char(3), b_long(8), b_short(2)}};

}  // namespace

void pauxrub(const std::string& type, long number, long currency, Decimal& account) {
  Procedure p("PAUXRUB", {.cancellable = true});
  Statement s = p.statement(P01522);
  s.set(1, type).set(2, number).set(3, currency);
  p.first_row(s, [&](Statement& row) {
    if (row.d(4) > Decimal(0)) account = row.d(4);
  });
}

}  // namespace brevant
