// The plan type of a payment profile.
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
// Fetches a profile's PlazTip by its code, with a blank as the default.
const StatementDef k_profile = {
    "P30142", "SELECT FIRST 1 PlazCod, PlazTip FROM PERFIL WHERE PlazCod = ?", {b_int(3), b_char(1)}, {b_int(3)}};
}  // namespace

void pgetplaztip(long profile, std::string& plan_type) {
  Procedure p("PGETPLAZTIP", {.commits = false, .cancellable = false});
  // Set before the read, so a missing profile gives one blank, not the caller's old text.
  plan_type = std::string(1, ' ');
  Statement s = p.statement(k_profile);
  s.set(1, profile);
  p.first_row(s, [&](Statement& row) { plan_type = row.s(2); });
}

}  // namespace brevant
