// pdaemon6: the nightly price activation. Hands every dated price of
// yesterday and today to the price step, which makes it the current price of
// its list when it is due; the polling cycle runs it on its idle night passes.
#include "daemon/confirmation.h"
#include "pricing/pricing.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef P07672 = {
    "P07672",
    "SELECT Fecha_prec, Cod_lista, Cod_prod FROM FECHAP WHERE Fecha_prec > ? AND Fecha_prec <= ? "
    "ORDER BY Fecha_prec, Cod_prod",
    {b_date(), b_long(9), b_dec(15, 0)},
    {b_date(), b_date()},
    10,
    true};

constexpr long k_stop_after = 5 * 3600 + 30 * 60;  // 05:30:00
}  // namespace

void pdaemon6() {
  Procedure p("PDAEMON6", {.commits = false, .cancellable = true});
  const Date today = p.qv_date;
  Statement s = p.statement(P07672);
  s.set(1, today.add_days(-2)).set(2, today);
  p.for_each(s, [&](Statement& row) {
    pfixpriz(row.i(2), row.d(3));
    if (clock().now().seconds_of_day() > k_stop_after) return Row::Leave;
    return Row::Next;
  });
}

}  // namespace brevant
