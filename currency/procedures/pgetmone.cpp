// pgetmone: the currency of the account behind an imputation.
#include "currency/procedures/currency.h"

#include "runtime/data/statement.h"

namespace brevant {
namespace {

// Follows an imputation to its account in IMPUTA and the account to its currency in RUBROS; a read
// that finds no row leaves the value set before it.
const StatementDef P15212 = {"P15212", "SELECT FIRST 1 Cod_imputa, Cod_rubro FROM IMPUTA WHERE Cod_imputa = ?",
                             {b_dec(8, 3), b_long(9)}, {b_dec(8, 3)}};
const StatementDef P15213 = {"P15213", "SELECT FIRST 1 Cod_rubro, Cod_moneda FROM RUBROS WHERE Cod_rubro = ?",
                             {b_long(9), b_short(2)}, {b_long(9)}};

}  // namespace

void pgetmone(const Decimal& imputation, long& currency) {
  currency = k_national_currency;
  long account = 0;
  Statement imp(P15212, "PGETMONE");
  if (imp.set(1, imputation).fetch_first() == 0) account = imp.i(2);
  imp.closable();
  Statement rub(P15213, "PGETMONE");
  // Runs even when the imputation was missing, with account 0, so a RUBROS row 0 would answer.
  if (rub.set(1, account).fetch_first() == 0) currency = rub.i(2);
  rub.closable();
}

}  // namespace brevant
