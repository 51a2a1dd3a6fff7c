// pconfdnum: the last confirmed number of a type and branch, moved on by at
// most 10 at a time.
#include "daemon/session/session.h"
#include "einvoice/ws/fiscalnum.h"
#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// Type and branch appear twice in the condition, so each is bound twice. FOR UPDATE keeps the row
// locked between reading the last number and writing it.
const StatementDef k_p05932 = {"P05932",
                               "SELECT SucuCod, VDTiTip, VDTiLast FROM VTSUC WHERE VDTiTip = ? AND SucuCod = ? "
                               "AND VDTiTip = ? AND SucuCod = ? FOR UPDATE OF VDTiLast",
                               {b_short(3), b_char(5), b_long(7)},
                               {b_char(5), b_short(3), b_char(5), b_short(3)}};
const StatementDef k_p05933 = {"P05933", "UPDATE VTSUC SET VDTiLast = ? WHERE VDTiTip = ? AND SucuCod = ?",
                               {},
                               {b_long(7), b_char(5), b_short(3)}};

}  // namespace

void pconfdnum(int branch, const std::string& type, long number) {
  Procedure p("PCONFDNUM", {.commits = true});
  const std::string base = fit_width(type, 7).substr(0, 5);
  Statement row = p.statement(k_p05932);
  row.set(1, base).set(2, branch).set(3, base).set(4, branch);
  p.first_row(row, [&](Statement& r) {
    long last = r.i(3);
    // With 100 recorded, 110 is stored, while 111, 100 and 99 all leave 100. The update below runs
    // in either case and then writes the old value back.
    long store = number > last && number - last <= 10 ? number : last;
    Statement upd = p.statement(k_p05933);
    upd.set(1, store).set(2, base).set(3, branch);
    upd.execute();
  });
  // Reached also when no row matched and nothing was written; the procedure is declared with
  // `commits`.
  p.end();
}

}  // namespace brevant
