// psumcolor: the next free colour code.
#include "screens/catalogue/psumcolor.h"

#include "runtime/data/statement.h"

namespace brevant {
namespace {

const StatementDef k_highest = {"PSUMCOL1", "SELECT ColrCod FROM COLOR ORDER BY ColrCod DESC", {b_short(4)}, {}};
const StatementDef k_codes = {
    "PSUMCOL2", "SELECT ColrCod FROM COLOR WHERE ColrCod >= 1 ORDER BY ColrCod", {b_short(4)}, {}, 50};

constexpr long k_highest_code = 9999;

}  // namespace

void psumcolor(long& code) {
  Statement highest(k_highest, "PSUMCOLOR");
  long top = highest.fetch_first() == 0 ? highest.i(1) : 0;
  highest.closable();
  if (top < k_highest_code) {
    code = top < 1 ? 1 : top + 1;
    return;
  }
  // Every code up to the highest is looked at for the first gap.
  Statement codes(k_codes, "PSUMCOLOR");
  long expected = 1;
  for (int r = codes.fetch_first(); r == 0; r = codes.fetch_next()) {
    if (codes.i(1) != expected) break;
    ++expected;
  }
  codes.closable();
  code = expected <= k_highest_code ? expected : 0;
}

}  // namespace brevant
