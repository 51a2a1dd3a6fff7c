// pgetprc2: a product's latest dated price in a list, with the currency
// symbol, as one text ready to show.
#include <cstdio>

#include "pricing/pricing.h"
#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// Builds a display text from a list's currency symbol and a product's last dated price. A list
// above 0 is looked up directly; otherwise the first suitable list that carries the product is
// taken. Both ways leave the list code in found, which then selects the FECHAP rows to read.
// Without a list the text is still built, from a blank symbol and a zero price.
const StatementDef P15562 = {
    "P15562",
    "SELECT FIRST 1 T1.Cod_moneda, T1.Cod_lista, T1.Des_lista, T2.Simbolo_mo FROM LISTA T1 "
    "LEFT OUTER JOIN MONEDA T2 ON T2.Cod_moneda = T1.Cod_moneda WHERE T1.Cod_lista = ? ORDER BY T1.Cod_lista",
    {b_short(2), b_long(6), b_char(10), b_char(5)},
    {b_long(6)}};
const char* const k_dated =
    "SELECT Cod_lista, Cod_prod, Precio_lis, Fecha_prec FROM FECHAP WHERE Cod_lista = ? AND Cod_prod = ? "
    "ORDER BY Cod_lista, Cod_prod, Fecha_prec";
const std::vector<Bind> k_dated_cols = {b_long(6), b_dec(15, 0), b_dec(13, 4), b_date()};
const StatementDef P15563 = {"P15563", k_dated, k_dated_cols, {b_long(6), b_dec(15, 0)}, 10};
// Only lists with a blank type qualify, and ordering by Cod_lista makes FIRST 1 the lowest of
// them. The outer join keeps a list whose currency has no MONEDA row.
const StatementDef P15564 = {
    "P15564",
    "SELECT FIRST 1 T2.Cod_moneda, T1.Cod_lista, T2.ListaTipo, T1.Cod_prod, T3.Simbolo_mo FROM PRODPR T1 "
    "INNER JOIN LISTA T2 ON T2.Cod_lista = T1.Cod_lista LEFT OUTER JOIN MONEDA T3 ON T3.Cod_moneda = T2.Cod_moneda "
    "WHERE T1.Cod_prod = ? AND (T2.ListaTipo = ' ' OR T2.ListaTipo = '') ORDER BY T1.Cod_prod, T1.Cod_lista",
    {b_short(2), b_long(6), b_char(1), b_dec(15, 0), b_char(5)},
    {b_dec(15, 0)},
    10};
const StatementDef P15565 = {"P15565", k_dated, k_dated_cols, {b_long(6), b_dec(15, 0)}, 10};

}  // namespace

void pgetprc2(long list, const Decimal& product, std::string& price_text) {
  Procedure p("PGETPRC2", {.cancellable = true});
  Decimal price;
  std::string symbol(5, ' ');
  long found = 0;
  bool have_list = false;
  if (list > 0) {
    have_list = p.first_row(p.statement(P15562).set(1, list), [&](Statement& r) {
      found = r.i(2);
      symbol = r.s(4);
    });
  } else {
    have_list = p.first_row(p.statement(P15564).set(1, product), [&](Statement& r) {
      found = r.i(2);
      symbol = r.s(5);
    });
  }
  if (have_list) {
    // Oldest first to the end: the latest date's price remains.
    Statement s = p.statement(list > 0 ? P15563 : P15565);
    s.set(1, found).set(2, product);
    p.for_each(s, [&](Statement& r) {
      // No date is compared, so a price dated after today counts as well.
      price = r.d(3);
      return Row::Next;
    });
  }
  symbol = fit_width(symbol, 5);
  std::string amount = price.to_string(2);
  // Right-aligns by padding only: 1234.50 gets five blanks in front, while an amount over 12
  // characters keeps its full length.
  if (amount.size() < 12) amount.insert(0, 12 - amount.size(), ' ');
  price_text = symbol + amount;
}

}  // namespace brevant
