// pgetiva and pcalciva: the tax rate in force at a date, and the net price of
// a tax-included one.
#include "pricing/pricing.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P14982 = {
    "P14982",
    "SELECT Cod_iva, IvaFchVig, IvaPor FROM IVAHIS WHERE Cod_iva = ? AND IvaFchVig <= ? "
    "ORDER BY Cod_iva, IvaFchVig",
    {b_short(3), b_date(), b_dec(5, 2)},
    {b_short(3), b_date()},
    10};
const StatementDef P02632 = {
    "P02632",
    "SELECT IvaFchVig, Cod_iva, IvaPor FROM IVAHIS WHERE Cod_iva = ? AND IvaFchVig <= ? "
    "ORDER BY Cod_iva, IvaFchVig",
    {b_date(), b_short(3), b_dec(5, 2)},
    {b_short(3), b_date()},
    10};

// The rows come oldest first; the last one not after the date decides.
Decimal rate_in_force(Procedure& p, const StatementDef& def, long tax_code, const Date& date) {
  Statement s = p.statement(def);
  s.set(1, tax_code).set(2, date);
  Decimal rate;
  p.for_each(s, [&](Statement& row) {
    rate = row.d(3);
    return Row::Next;
  });
  return rate;
}

}  // namespace

void pgetiva(long tax_code, const Date& first_date, const Date& second_date, Decimal& rate) {
  Procedure p("PGETIVA", {});
  rate = rate_in_force(p, P14982, tax_code, second_date.empty() ? first_date : second_date);
}

void pcalciva(Decimal& price, long tax_code, const Date& date) {
  Procedure p("PCALCIVA", {});
  Decimal net = price.abs();
  Decimal rate = rate_in_force(p, P02632, tax_code, date);
  price = net / (Decimal(1) + rate / Decimal(100));
}

}  // namespace brevant
