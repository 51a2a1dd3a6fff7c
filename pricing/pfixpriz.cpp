// pfixpriz: brings a product's current price in a list up to date with its
// dated prices.
#include "pricing/pricing.h"

#include "runtime/data/procedure.h"
#include "runtime/support/switches.h"

namespace brevant {
namespace {

// Walks the dated prices of one list and product from the newest to the oldest and carries the due
// one into PRODPR. Dates after today only fill in defaults and are remembered; the first date on
// or before today supplies the current price and ends the walk. With today 10 March and prices
// dated 1 May, 1 April, 1 March and 1 January, the March price becomes current with 1 April as
// validity date. The descending order is what makes this work: ascending, the walk would stop at
// the January price.
const StatementDef P12453 = {
    "P12453",
    "SELECT Cod_lista, Cod_prod, Fecha_prec FROM FECHAP WHERE Cod_lista = ? AND Cod_prod = ? "
    "ORDER BY Cod_lista, Cod_prod, Fecha_prec DESC",
    {b_long(6), b_dec(15, 0), b_date()},
    {b_long(6), b_dec(15, 0)},
    10,
    true};
const StatementDef P12452 = {
    "P12452",
    "SELECT Cod_prod, Cod_lista, Precio_lis, Fecha_prec FROM FECHAP "
    "WHERE Cod_lista = ? AND Cod_prod = ? AND Fecha_prec = ? FOR UPDATE OF Cod_prod",
    {b_dec(15, 0), b_long(6), b_dec(13, 4), b_date()},
    {b_long(6), b_dec(15, 0), b_date()}};
const StatementDef P12454 = {"P12454", "SELECT FIRST 1 Cod_famili, SFamCod FROM PRODUC WHERE Cod_prod = ?",
                             {b_short(4), b_long(9)}, {b_dec(15, 0)}};
const StatementDef P12455 = {"P12455",
                             "SELECT FIRST 1 Ven_Imputa, ProdIva FROM SUBFAM WHERE Cod_famili = ? AND SFamCod = ?",
                             {b_dec(8, 3), b_short(3)}, {b_short(4), b_long(9)}};
const StatementDef P12456 = {
    "P12456",
    "SELECT Upre_venta, Lista_impu, Pcod_iva, Precio_vig, VigFecha FROM PRODPR "
    "WHERE Cod_lista = ? AND Cod_prod = ? FOR UPDATE OF Upre_venta, Lista_impu, Pcod_iva, Precio_vig, VigFecha",
    {b_dec(12, 4), b_dec(8, 3), b_short(3), b_dec(13, 4), b_date()},
    {b_long(6), b_dec(15, 0)}};
const StatementDef P12457 = {"P12457", "DELETE FROM FECHAP WHERE Cod_lista = ? AND Cod_prod = ? AND Fecha_prec = ?",
                             {}, {b_long(6), b_dec(15, 0), b_date()}};
const StatementDef P124510 = {
    "P124510",
    "INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis, VigHFMai) "
    "VALUES (?, ?, ?, ?, DATETIME(0001-01-01) YEAR TO DAY)",
    {},
    {b_long(6), b_dec(15, 0), b_date(), b_dec(13, 4)}};
const StatementDef P124511 = {
    "P124511", "UPDATE FECHAP SET Precio_lis = ? WHERE Cod_lista = ? AND Cod_prod = ? AND Fecha_prec = ?", {},
    {b_dec(13, 4), b_long(6), b_dec(15, 0), b_date()}};
const char* const k_prodpr_update =
    "UPDATE PRODPR SET Upre_venta = ?, Lista_impu = ?, Pcod_iva = ?, Precio_vig = ?, VigFecha = ? "
    "WHERE Cod_lista = ? AND Cod_prod = ?";
const std::vector<Bind> k_prodpr_params = {b_dec(12, 4), b_dec(8, 3), b_short(3), b_dec(13, 4), b_date(),
                                           b_long(6),    b_dec(15, 0)};
const StatementDef P12458 = {"P12458", k_prodpr_update, {}, k_prodpr_params};  // the due price
const StatementDef P12459 = {"P12459", k_prodpr_update, {}, k_prodpr_params};  // a price not yet due

// The PRODPR columns that the update rewrites together. They are loaded from the row first, so a
// column that needs no change is written back as it was.
struct ListPrice {
  Decimal unit_divisor, account, current;
  long tax_code = 0;
  Date valid_until;
};

// The set order follows the placeholders of k_prodpr_update: five values, then the two keys. An
// update matches existing rows only, so a product without a PRODPR row in the list does not gain
// one here.
void write_prodpr(Procedure& p, const StatementDef& def, long list, const Decimal& product, const ListPrice& v) {
  Statement s = p.statement(def);
  s.set(1, v.unit_divisor).set(2, v.account).set(3, v.tax_code).set(4, v.current).set(5, v.valid_until);
  s.set(6, list).set(7, product).execute();
}

// A blocked due price moves to the day after the block; an existing price
// of that day takes it.
void move_blocked_price(Procedure& p, long list, const Decimal& product, const Date& date, const Decimal& price,
                        const Date& block_end) {
  p.statement(P12457).set(1, list).set(2, product).set(3, date).execute();
  // A block ending on 10 May moves the price to 11 May.
  Date moved = block_end.add_days(1);
  Statement ins = p.statement(P124510);
  ins.set(1, list).set(2, product).set(3, moved).set(4, price);
  // The key already exists when that day has a price, so its amount is overwritten instead. This
  // statement takes the price first and the keys after it, unlike the insert.
  if (p.insert(ins) == k_qv_duplicate)
    p.statement(P124511).set(1, price).set(2, list).set(3, product).set(4, moved).execute();
}

}  // namespace

void pprecbloq(const Decimal&, const Date&, Date& block_end, std::string& blocked) {
  // No price blocks are recorded in this installation's tables.
  block_end = Date();
  // pfixpriz treats any value other than "S" as not blocked.
  blocked = " ";
}

void pfixpriz(long list, const Decimal& product) {
  Procedure p("PFIXPRIZ", {.commits = true});
  const Date today = p.qv_date;
  const long variant = pesbrulo();
  Date next_date;

  Statement dated = p.statement(P12453);
  dated.set(1, list).set(2, product);
  p.for_each(dated, [&](Statement& row) {
    Date price_date = row.date(3);
    // The scan supplies only the date. The price is read again through the FOR UPDATE statement,
    // so the amount used is that of the row selected for update.
    Statement locked = p.statement(P12452);
    locked.set(1, list).set(2, product).set(3, price_date);
    if (locked.fetch_first() != k_qv_ok) {
      locked.closable();
      return Row::Next;  // gone since the scan
    }
    Decimal list_price = locked.d(3);

    long family = 0, subfamily = 0;
    // The product's family and subfamily lead to the SUBFAM row with the defaults. If either row
    // is absent, the values stay at their initial state and the next lookup simply finds nothing
    // to fill in.
    p.first_row(p.statement(P12454).set(1, product), [&](Statement& r) {
      family = r.i(1);
      subfamily = r.i(2);
    });
    Decimal sales_account;
    long tax_code = 0;
    p.first_row(p.statement(P12455).set(1, family).set(2, subfamily), [&](Statement& r) {
      sales_account = r.d(1);
      tax_code = r.i(2);
    });

    ListPrice v;
    p.first_row(p.statement(P12456).set(1, list).set(2, product), [&](Statement& r) {
      v.unit_divisor = r.d(1);
      v.account = r.d(2);
      v.tax_code = r.i(3);
      v.current = r.d(4);
      v.valid_until = r.date(5);
    });
    // Defaults replace only values that are zero or negative; anything positive already in PRODPR
    // is kept.
    if (v.unit_divisor <= Decimal(0)) v.unit_divisor = Decimal(1);
    if (v.account <= Decimal(0)) v.account = sales_account;
    if (v.tax_code <= 0) v.tax_code = tax_code;

    if (price_date > today) {
      // Overwritten by each nearer date, so when the due price is reached this holds the closest
      // later one.
      next_date = price_date;
      // v.current is still the value read from PRODPR, so a price not yet due does not become
      // current.
      write_prodpr(p, P12459, list, product, v);
      locked.close();
      return Row::Next;
    }
    bool moved = false;
    // Blocks are consulted for variant 1 only; other variants go straight to activation.
    if (variant == 1) {
      Date block_end;
      std::string blocked = " ";
      pprecbloq(product, price_date, block_end, blocked);
      if (blocked == "S") {
        move_blocked_price(p, list, product, price_date, list_price, block_end);
        moved = true;
      }
    }
    if (!moved) {
      // Skipped for a moved price, which leaves the current price and its validity date as they
      // were read.
      v.current = list_price;
      // Stays an empty date when no later price exists.
      v.valid_until = next_date;
    }
    write_prodpr(p, P12458, list, product, v);
    locked.closable();
    return Row::Leave;  // older dated prices are not looked at
  });
  // Also reached when there are no dated prices, in which case PRODPR has not been touched.
  p.end();
}

}  // namespace brevant
