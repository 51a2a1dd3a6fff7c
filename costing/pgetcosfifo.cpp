// pgetcosfifo and pgetfifk: first-in-first-out unit cost of a quantity of a
// product at a date, covered by the newest incoming purchase layers.
#include "costing/costing.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// Only layers are asked of the server (incoming purchases and incoming
// transfers of every depot). The drivers hand back whole results, so the
// newest layers are asked first and the whole list only when they do not
// cover the quantity: a long history costs only the layers the quantity needs.
// The order ends on the key, so both reads list the layers alike.
constexpr int k_first_layers = 20;
#define BREVANT_FIFO_COLUMNS                                                                             \
  " StkMFech, Cod_prod, StkMTipo, SisCod, StkMLogCan, StkMCMNUCo, StkMCMOUCo, StkMCUSUCo, StkMOriCan, " \
  "StkMNro, StkMCuen, StkMLin, Cod_deposi FROM STKMOV WHERE Cod_prod = ? AND StkMFech <= ? AND StkMLogCan > 0 " \
  "AND (SisCod = 'COM' OR StkMTipo LIKE 'TING%') ORDER BY Cod_prod, StkMFech DESC, StkMOriCan, " \
  "SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi"

const std::vector<Bind> k_layer_columns = {b_date(),     b_int(15),    b_char(7),    b_char(3),    b_dec(11, 3),
                                           b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_dec(11, 3), b_int(7),
                                           b_int(6),     b_int(3),     b_short(3)};
const StatementDef P13962 = {"P13962", "SELECT" BREVANT_FIFO_COLUMNS, k_layer_columns, {b_int(15), b_date()}, 10};
const StatementDef P13962A = {"P13962A", "SELECT FIRST 20" BREVANT_FIFO_COLUMNS, k_layer_columns,
                              {b_int(15), b_date()}, 10};
const StatementDef P14652 = {"P14652", "SELECT" BREVANT_FIFO_COLUMNS, k_layer_columns, {b_int(15), b_date()}, 10};
const StatementDef P14652A = {"P14652A", "SELECT FIRST 20" BREVANT_FIFO_COLUMNS, k_layer_columns,
                              {b_int(15), b_date()}, 10};
#undef BREVANT_FIFO_COLUMNS

struct Layers {
  const StatementDef& first;
  const StatementDef& all;
};
const Layers k_cosfifo = {P13962A, P13962};
const Layers k_fifk = {P14652A, P14652};

void value_layers(Procedure& p, const Layers& layers, long product, const Date& date, const Decimal& quantity,
                  Decimal& mn, Decimal& mo, Decimal& us) {
  mn = mo = us = Decimal();
  if (quantity <= Decimal(0)) {
    pgetcosy(product, "UCOM", date, mn, mo, us, "XXX", Date());
    return;
  }
  Decimal remaining = quantity, total_mn, total_mo, total_us;
  int skip = 0;  // layers already taken from the first read
  auto take = [&](Statement& layer) {
    if (skip > 0) {
      --skip;
      return Row::Next;
    }
    const Decimal layer_qty = layer.d(5);
    // Rows the server filter already keeps out are checked again, so the
    // valuation never rests on the filter's text alone.
    if (!(layer_qty > Decimal(0) && (layer.s(4) == "COM" || layer.s(3).rfind("TING", 0) == 0))) return Row::Next;
    const Decimal portion = remaining > layer_qty ? layer_qty : remaining;
    total_mn += portion * layer.d(6);
    total_mo += portion * layer.d(7);
    total_us += portion * layer.d(8);
    remaining -= portion;
    return remaining <= Decimal(0) ? Row::Leave : Row::Next;
  };
  Statement first = p.statement(layers.first);
  first.set(1, product).set(2, date);
  const int read = p.for_each(first, take);
  if (remaining > Decimal(0) && read == k_first_layers) {
    skip = k_first_layers;
    Statement all = p.statement(layers.all);
    all.set(1, product).set(2, date);
    p.for_each(all, take);
  }
  // The whole quantity divides: an uncovered part counts at zero cost.
  mn = total_mn / quantity;
  mo = total_mo / quantity;
  us = total_us / quantity;
}

}  // namespace

void pgetcosfifo(long product, const Date& date, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us) {
  Procedure p("PGETCOSFIFO", {.commits = false, .cancellable = false});
  cost_mn = cost_mo = cost_us = Decimal();
  long first = 1, last = k_depot_rows;
  Decimal stock, packages;
  pstkprod(date, first, last, product, stock, packages);
  value_layers(p, k_cosfifo, product, date, stock, cost_mn, cost_mo, cost_us);
}

void pgetfifk(long product, const Date& date, const Decimal& quantity, Decimal& cost_mn, Decimal& cost_mo,
              Decimal& cost_us) {
  Procedure p("PGETFIFK", {.commits = false, .cancellable = false});
  value_layers(p, k_fifk, product, date, quantity, cost_mn, cost_mo, cost_us);
}

}  // namespace brevant
