// psumras: hands out the next line number of a journal entry, stepping over
// lines that other programs wrote beyond the entry's counter.
#include "accounting/accounting.h"

#include <algorithm>

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P27292 = {"P27292",
                             "SELECT FIRST 1 Nro_asient, Cult_numer FROM CABAST WHERE Nro_asient = ? "
                             "FOR UPDATE OF Cult_numer",
                             {b_long(6), b_long(5)}, {b_long(6)}};
// The highest line at or above the one after the counter (NULL when none):
// the next free line is the one after it, as stepping over every such line
// in order finds, read in one row whatever the entry holds.
const StatementDef P27293 = {"P27293",
                             "SELECT MAX(Nro_renglo) FROM LINAST WHERE Nro_asient = ? AND Nro_renglo >= ?",
                             {b_long(5)}, {b_long(6), b_long(5)}};
const StatementDef P27294 = {"P27294", "UPDATE CABAST SET Cult_numer = ? WHERE Nro_asient = ?", {},
                             {b_long(5), b_long(6)}};

}  // namespace

long free_line_after(long entry, long counter) {
  Procedure p("PSUMRAS", {});
  long next = counter + 1;
  Statement above = p.statement(P27293);
  above.set(1, entry).set(2, next);
  p.first_row(above, [&](Statement& row) {
    next = std::max(next, row.i(1) + 1);  // NULL reads as 0
  });
  return next;
}

void psumras(long entry, long& line) {
  Procedure p("PSUMRAS", {});
  Statement header = p.statement(P27292);
  header.set(1, entry);
  long counter = 0;
  bool found = p.first_row(header, [&](Statement& row) { counter = row.i(2); });
  if (found) {
    const long next = free_line_after(entry, counter);
    p.statement(P27294).set(1, next).set(2, entry).execute();
    line = next;
  }
  p.commit();
}

}  // namespace brevant
