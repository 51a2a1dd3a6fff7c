// pvprepre: reads the sales price behaviour.
#include "pricing/pvprepre.h"

#include "runtime/data/procedure.h"
#include "runtime/data/statement.h"

namespace brevant {
namespace {

// Fetches the PrefCod 0 row with a parameterless query and assigns the caller's string only inside
// the row callback, so without a row nothing is written.
const StatementDef P29572 = {
    "P29572",
    "SELECT PrefCod, PrefBeHave FROM PREFVE WHERE PrefCod = 0 ORDER BY PrefCod ",
    {b_short(), b_char(1)},
    {},
    1};

}  // namespace

void pvprepre(std::string& value) {
  Procedure p("PVPREPRE", {});
  Statement s = p.statement(P29572);
  p.first_row(s, [&](Statement& row) { value = row.s(2); });
}

}  // namespace brevant
