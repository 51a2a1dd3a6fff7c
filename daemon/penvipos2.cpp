// penvipos2: the freight forwarding of an invoice whose addendum begins
// "FLETE:". The invoice is marked as travelling by freight (its transport
// route DocuViaTra 1, where the confirmation leaves 0), so that dispatch
// finds it; an invoice confirmed as a rounding only has no document and
// gets nothing. The confirmation calls it after its commit, and its exit
// routine commits this write.
#include "daemon/confirmation.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef k_forward = {"PENVIPOS21",
                                "UPDATE DOCUME SET DocuViaTra = ? WHERE DocuTip = ? AND DocuNro = ?",
                                {},
                                {b_short(4), b_char(7), b_long(7)}};
}  // namespace

void penvipos2(const std::string& doc_type, long doc_number) {
  Procedure p("PENVIPOS2", {.commits = false});
  Statement s = p.statement(k_forward);
  s.set(1, k_freight_route).set(2, doc_type).set(3, doc_number);
  s.execute();
  s.closable();
}

}  // namespace brevant
