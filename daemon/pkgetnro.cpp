// pkgetnro: the number source of back-office documents. The next number of a
// type follows the highest one stored; the read locks that row so that two
// drawers of the same type wait for each other until the first one's
// document row is written and committed. Where the lock met no row, or the
// row it waited for is no longer the highest, two drawers may get the same
// number: the document's own key refuses the second, who draws again.
#include "daemon/refund.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {

const StatementDef PKGN01 = {"PKGN01",
                             "SELECT FIRST 1 DocuNro FROM DOCUME WHERE DocuTip = ? "
                             "ORDER BY DocuNro DESC FOR UPDATE OF DocuNro",
                             {b_long(7)},
                             {b_char(7)}};

constexpr long k_highest_number = 9999999;  // DocuNro holds seven digits

}  // namespace

void pkgetnro(std::string& type, long& number, long&) {
  Procedure p("PKGETNRO", {});
  Statement s = p.statement(PKGN01);
  s.set(1, type);
  long highest = 0;
  p.first_row(s, [&](Statement& row) { highest = row.i(1); });
  number = highest < 0 ? 1 : highest >= k_highest_number ? 0 : highest + 1;
}

}  // namespace brevant
