// pctrpvpc: a typed sales price against the product's last cost and margin.
#include "currency/procedures/currency.h"
#include "pricing/pricing.h"
#include "runtime/data/procedure.h"
#include "runtime/support/switches.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Warns when a typed price strays too far from the last cost plus margin. pctrpvpc reads the
// list's currency and type, gets the cost through pbrlgetuco, brings it into the list's currency
// and calls the installed dialog when the price lies outside a band around the marked-up cost. It
// returns nothing and stores nothing, so the caller goes on whatever the dialog shows.
const StatementDef P07172 = {
    "P07172", "SELECT FIRST 1 Cod_lista, Cod_moneda, ListaTipo, Des_lista FROM LISTA WHERE Cod_lista = ? ORDER BY Cod_lista",
    {b_long(6), b_short(2), b_char(1), b_char(10)},
    {b_long(6)}};
const StatementDef P07181 = {"P07181", "SELECT FIRST 1 Ucomn_prod, Ucodo_prod FROM PRODUC WHERE Cod_prod = ?",
                             {b_dec(13, 4), b_dec(13, 4)}, {b_dec(15, 0)}};

PriceControlDialog& dialog() {
  static PriceControlDialog d;
  return d;
}

}  // namespace

void pbrlgetuco(const Decimal& product, Date&, long, long, Decimal& cost_national, Decimal& cost_dollars, long,
                const std::string&) {
  Procedure p("PBRLGETUCO", {});
  Statement s = p.statement(P07181);
  s.set(1, product);
  p.first_row(s, [&](Statement& r) {
    cost_national = r.d(1);
    cost_dollars = r.d(2);
  });
}

void set_price_control_dialog(PriceControlDialog d) { dialog() = std::move(d); }

void pctrpvpc(long list, const Decimal& product, const std::string& description, const Decimal& entered_price,
              const Decimal& margin) {
  Procedure p("PCTRPVPC", {.cancellable = true});
  // A ratio, not an amount: 5 percent when pesbrulo() is 1, otherwise 2.
  const Decimal tolerance = Decimal::from_text(pesbrulo() == 1 ? "1.05" : "1.02");
  const Decimal factor = Decimal(1) + margin / Decimal(100);
  Decimal compared = entered_price;

  long currency = 0;
  std::string type = " ", name;
  Statement s = p.statement(P07172);
  s.set(1, list);
  p.first_row(s, [&](Statement& r) {
    currency = r.i(2);
    type = r.s(3);
    name = r.s(4);
  });
  std::string list_text = qv_trim(name);
  if (type == "C") {
    // A price typed for a purchase list gets the margin too before comparing: 100 with margin 30
    // is compared as 130.
    compared = entered_price * factor;
    list_text += " - Para Compras";
  } else {
    list_text += " - Para Ventas";
  }

  Decimal national, dollars;
  Date no_date;
  pbrlgetuco(product, no_date, 0, 0, national, dollars, 0, "N");
  Decimal cost;
  if (currency == k_national_currency) {
    cost = national;
  } else if (currency == k_dollar) {
    cost = dollars;
  } else {
    Decimal one_dollar;
    // Converts one dollar and multiplies, so the cost is scaled by that rate.
    pxchange(Decimal(1), k_dollar, currency, p.qv_date, "<", one_dollar);
    cost = dollars * one_dollar;
  }
  const Decimal cost_plus = cost * factor;
  const Decimal difference = compared - cost_plus;
  // With cost 100, margin 30 and tolerance 1.02, the marked-up cost is 130: a price above 132.60
  // is out, and so is one below about 127.45. A price exactly on a limit passes.
  bool out = (difference > Decimal(0) && compared > cost_plus * tolerance) ||
             (difference < Decimal(0) && compared * tolerance < cost_plus);
  if (out && dialog())
    dialog()(product, description, compared, cost, difference, margin, cost_plus, fit_width(list_text, 25));
}

}  // namespace brevant
