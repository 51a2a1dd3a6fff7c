// The credit left on a document: its total less what it paid on rows due up
// to a date.
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
// Reads the document's total, then sums the payments recorded under it in VENCIM and subtracts
// them in the caller's amount. With a total of 1000.00 and 300.00 paid on rows due by the date,
// amount ends at 700.00.
const StatementDef k_document = {"P14072",
                                 "SELECT FIRST 1 DocuNro, DocuTip, DocuTotal FROM DOCUME "
                                 "WHERE DocuTip = ? AND DocuNro = ? ORDER BY DocuTip, DocuNro",
                                 {b_long(7), b_char(7), b_dec(12, 2)},
                                 {b_char(7), b_long(7)}};
// Matches on the DocuAso columns, the document that paid, not the one owing the row; a row due on
// the date itself counts.
const StatementDef k_paid = {"P14073",
                             "SELECT SUM(DocuPagado) FROM VENCIM WHERE DocuAsoTip = ? AND DocuAsoNro = ? "
                             "AND DocuFchVto <= ?",
                             {b_dec(14, 2)},
                             {b_char(7), b_long(7), b_date()}};
}  // namespace

void pgetcred(const std::string& doc_type, long doc_number, const Date& date, Decimal& amount) {
  Procedure p("PGETCRED", {.commits = false, .cancellable = false});
  Statement doc = p.statement(k_document);
  doc.set(1, doc_type).set(2, doc_number);
  // Without a matching document, amount keeps the caller's value.
  p.first_row(doc, [&](Statement& row) { amount = row.d(3); });
  Statement paid = p.statement(k_paid);
  paid.set(1, doc_type).set(2, doc_number).set(3, date);
  Decimal sum;
  p.first_row(paid, [&](Statement& row) { sum = row.d(1); });
  amount -= sum;
}

}  // namespace brevant
