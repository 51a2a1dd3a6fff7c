// What a document has paid on other documents' instalments, added to an
// amount.
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef k_paid = {"P15422",
                             "SELECT SUM(DocuPagado) FROM VENCIM WHERE DocuAsoTip = ? AND DocuAsoNro = ?",
                             {b_dec(14, 2)},
                             {b_char(7), b_long(7)}};
}

void pgetpagad(const std::string& doc_type, long doc_number, Decimal& amount) {
  Procedure p("PGETPAGAD", {.commits = false, .cancellable = false});
  Statement s = p.statement(k_paid);
  s.set(1, doc_type).set(2, doc_number);
  p.first_row(s, [&](Statement& row) { amount += row.d(1); });
}

}  // namespace brevant
