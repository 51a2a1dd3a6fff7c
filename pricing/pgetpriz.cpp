// pgetpriz: the price of a product in a list at a date, through the list's
// fallback list and, failing both, the missing-price prompt.
#include "currency/procedures/currency.h"
#include "pricing/pricing.h"
#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// Finds a unit price in stages and adjusts it at the end. pgetpriz tries the requested list, then
// the list named in its CodListAso, and then the prompt, each stage running only while the price
// is still zero. list_currency travels through all of them and tells both the prompt and the
// conversion what was found. Conversion to the wanted currency comes next and the surcharge last.
const StatementDef P15622 = {"P15622", "SELECT FIRST 1 Cod_prod FROM PRODUC WHERE Cod_prod = ? ORDER BY Cod_prod",
                             {b_dec(15, 0)}, {b_dec(15, 0)}};
const StatementDef P15623 = {"P15623",
                             "SELECT FIRST 1 Cod_lista, CodListAso FROM LISTA WHERE Cod_lista = ? ORDER BY Cod_lista",
                             {b_long(6), b_long(6)}, {b_long(6)}};
// A list whose type is not blank gives no row, so it counts as not holding the product.
const char* const k_in_list =
    "SELECT FIRST 1 T1.Upre_venta, T1.Cod_prod, T1.Cod_lista, T2.ListaTipo, T2.Cod_moneda "
    "FROM PRODPR T1 INNER JOIN LISTA T2 ON T2.Cod_lista = T1.Cod_lista "
    "WHERE T1.Cod_lista = ? AND T1.Cod_prod = ? AND (T2.ListaTipo = ' ' OR T2.ListaTipo = '') "
    "ORDER BY T1.Cod_lista, T1.Cod_prod";
const char* const k_dated =
    "SELECT Cod_lista, Cod_prod, Precio_lis, Fecha_prec FROM FECHAP WHERE Cod_lista = ? AND Cod_prod = ? "
    "ORDER BY Cod_lista, Cod_prod, Fecha_prec DESC";
const std::vector<Bind> k_in_list_cols = {b_dec(12, 4), b_dec(15, 0), b_long(6), b_char(1), b_short(2)};
const std::vector<Bind> k_dated_cols = {b_long(6), b_dec(15, 0), b_dec(13, 4), b_date()};
const std::vector<Bind> k_pair = {b_long(6), b_dec(15, 0)};
const StatementDef P15624 = {"P15624", k_in_list, k_in_list_cols, k_pair};
const StatementDef P15625 = {"P15625", k_dated, k_dated_cols, k_pair, 10};
const StatementDef P15626 = {"P15626", k_in_list, k_in_list_cols, k_pair};
const StatementDef P15627 = {"P15627", k_dated, k_dated_cols, k_pair, 10};

MissingPricePrompt& prompt() {
  static MissingPricePrompt p;
  return p;
}

// The price of one list: its newest dated price not after the date, per
// unit, when above 0. Sets the list currency as the lookup defines it.
Decimal list_price(Procedure& p, const StatementDef& in_list, const StatementDef& dated, long list,
                   const Decimal& product, const Date& date, long& list_currency) {
  Decimal unit_divisor, price;
  long currency = 0;
  bool in = p.first_row(p.statement(in_list).set(1, list).set(2, product), [&](Statement& r) {
    unit_divisor = r.d(1);
    currency = r.i(5);
  });
  // Leaves list_currency alone, so -1 survives only if neither list holds the product.
  if (!in) return Decimal();
  Statement s = p.statement(dated);
  s.set(1, list).set(2, product);
  p.for_each(s, [&](Statement& r) {
    // Rows come newest first, so later dates are skipped and the first remaining one decides.
    if (r.date(4) > date) return Row::Next;
    Decimal v = r.d(3);
    // A dated price of 120 with divisor 12 gives 10 per unit; a divisor of 0 or less leaves the
    // price whole.
    price = unit_divisor > Decimal(0) ? v / unit_divisor : v;
    return Row::Leave;
  });
  if (price > Decimal(0)) {
    list_currency = currency;
    return price;
  }
  // Turns "not in the lists" into "listed without a usable price". A value set by an earlier
  // lookup is kept.
  if (list_currency == -1) list_currency = 0;
  return Decimal();
}

}  // namespace

void set_missing_price_prompt(MissingPricePrompt p) { prompt() = std::move(p); }

void wnewpriz(long& list, Decimal& product, Date& date, long& list_currency, Decimal& price, long& wanted) {
  // Without a screen to ask on, nobody enters a price.
  if (prompt()) prompt()(list, product, date, list_currency, price, wanted);
}

void pgetpriz(long list, const Decimal& product, long wanted_currency, const Date& document_date,
              const std::string& document_type, const Date& affected_date, const Decimal& surcharge,
              Decimal& price) {
  // A zero product, like one not found in PRODUC below, returns with the caller's price untouched.
  if (product.is_zero()) return;
  Procedure p("PGETPRIZ", {});
  if (!p.first_row(p.statement(P15622).set(1, product), [](Statement&) {})) return;
  long fallback = 0;
  p.first_row(p.statement(P15623).set(1, list), [&](Statement& r) { fallback = r.i(2); });
  // rfind at position 0 is a prefix test. A credit note without an affected date falls back to its
  // document date.
  Date price_date =
      document_type.rfind("NC", 0) == 0 && !affected_date.empty() ? affected_date : document_date;

  long list_currency = -1;
  price = list_price(p, P15624, P15625, list, product, price_date, list_currency);
  if (price.is_zero()) price = list_price(p, P15626, P15627, fallback, product, price_date, list_currency);
  if (price.is_zero() && document_type.rfind("NO", 0) != 0) {
    // The prompt gets copies, so changing the list, product, date or wanted currency there does
    // not affect the steps below. list_currency is passed itself, because the entered price may be
    // in another currency.
    long asked_list = list, wanted = wanted_currency;
    Decimal asked_product = product;
    Date asked_date = price_date;
    Decimal entered;
    wnewpriz(asked_list, asked_product, asked_date, list_currency, entered, wanted);
    price = entered;
  }
  if (list_currency != wanted_currency) {
    Decimal converted;
    pxchange(price, list_currency, wanted_currency, price_date, "=", converted);
    price = converted;
  }
  // Applied after conversion: 200 with a surcharge of 10 becomes 220, and a negative percentage
  // lowers the price.
  if (!surcharge.is_zero()) price = price * (Decimal(1) + surcharge / Decimal(100));
}

}  // namespace brevant
