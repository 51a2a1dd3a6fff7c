// A bank's name by its code.
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
// Looks up a bank by code and hands its description back through the caller's string.
const StatementDef k_bank = {"P13642", "SELECT FIRST 1 Bco_cod, Bco_des FROM DBBANC WHERE Bco_cod = ?",
                             {b_int(3), b_char(25)},
                             {b_int(3)}};
}

void pgetbcod(long bank, std::string& name) {
  Procedure p("PGETBCOD", {.commits = false, .cancellable = true});
  Statement s = p.statement(k_bank);
  s.set(1, bank);
  // Runs only for a found row: an unknown code leaves name unchanged.
  p.first_row(s, [&](Statement& row) { name = row.s(2); });
}

}  // namespace brevant
