// pfecbloq: the first day after the blocked accounting period.
#include "accounting/accounting.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P12132 = {"P12132", "SELECT Con_pre, DeFecAS FROM CONPRE WHERE Con_pre = 0",
                             {b_short(4), b_date()}, {}};

}  // namespace

void pfecbloq(Date& blocked) {
  Procedure p("PFECBLOQ", {.cancellable = true});
  Statement s = p.statement(P12132);
  p.first_row(s, [&](Statement& row) { blocked = row.date(2); });
}

}  // namespace brevant
