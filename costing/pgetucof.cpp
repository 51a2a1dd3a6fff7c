// pgetucof: the date of a product's newest incoming stock movement.
#include "costing/costing.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// The drivers hand back whole results, so the incoming condition is asked of
// the server: the first row in date order that the scan would stop at is the
// only one read, however many outgoing movements came after it.
const StatementDef P16152 = {
    "P16152",
    "SELECT FIRST 1 Cod_prod, StkMLogCan, StkMOriCan, StkMFech, SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, "
    "Cod_deposi FROM STKMOV WHERE Cod_prod = ? AND StkMLogCan > 0 ORDER BY Cod_prod, StkMFech DESC, StkMOriCan",
    {b_int(15), b_dec(11, 3), b_dec(11, 3), b_date(), b_char(3), b_char(7), b_int(7), b_int(6), b_int(3), b_int(3)},
    {b_int(15)},
    10};

}  // namespace

void pgetucof(long product, Date& date) {
  Procedure p("PGETUCOF", {.commits = false, .cancellable = false});
  date = Date();
  Statement s = p.statement(P16152);
  s.set(1, product);
  p.first_row(s, [&](Statement& row) { date = row.date(4); });
}

}  // namespace brevant
