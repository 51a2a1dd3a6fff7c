// Recomputes an open document's pending amount and status: what its
// instalments still owe (debit documents), what credit it has left (credit
// documents) or its stored pending amount (any other), then commits. A
// settled debit document is recomputed too when the caller asks.
#include "currency/procedures/currency.h"
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"

namespace brevant {

namespace {
// FOR UPDATE holds the row from this read until the commit, so no other writer can change the
// status or pending amount between the recomputation and the update that relies on it.
const StatementDef k_document = {"P00442",
                                 "SELECT FIRST 1 DocuTip, DocuNro, DocuStatus, DocuPend, DocuTotal, DocuMoneda "
                                 "FROM DOCUME WHERE DocuTip = ? AND DocuNro = ? FOR UPDATE OF DocuStatus, DocuPend",
                                 {b_char(7), b_long(7), b_int(2), b_dec(12, 2), b_dec(12, 2), b_int(2)},
                                 {b_char(7), b_long(7)}};
const StatementDef k_sums = {"P00443",
                             "SELECT SUM(DocuMonto), SUM(DocuPagado) FROM VENCIM WHERE DocuTip = ? AND DocuNro = ?",
                             {b_dec(14, 2), b_dec(14, 2)},
                             {b_char(7), b_long(7)}};
const StatementDef k_update = {"P00444",
                               "UPDATE DOCUME SET DocuStatus = ?, DocuPend = ? WHERE DocuTip = ? AND DocuNro = ?",
                               {},
                               {b_int(2), b_dec(12, 2), b_char(7), b_long(7)}};

bool starts_with_any(const std::string& text, std::initializer_list<const char*> prefixes) {
  for (const char* p : prefixes)
    if (text.rfind(p, 0) == 0) return true;
  return false;
}

// Below this the document counts as settled.
const Decimal k_settled_below = Decimal::from_text("0.5");
}  // namespace

// Changes its argument as well as returning the status: a negative amount becomes zero before the
// test. The limit itself still counts as open, so 0.50 gives 0, while 0.49 gives 2 and stays 0.49.
// An amount of -3.00 becomes 0 and gives 2.
long status_of_pending(Decimal& pending) {
  if (pending < Decimal()) pending = Decimal();
  return pending >= k_settled_below ? 0 : 2;
}

void pajust2(const std::string& doc_type, long doc_number, PendingOf which) {
  Procedure p("PAJUST2", {.commits = true, .cancellable = false});
  Statement doc = p.statement(k_document);
  doc.set(1, doc_type).set(2, doc_number);
  bool found = false;
  long status = 0, currency = 0;
  Decimal pending;
  p.first_row(doc, [&](Statement& row) {
    found = true;
    status = row.i(3);
    pending = row.d(4);
    currency = row.i(6);
  });
  // An unknown document leaves through the same end call, with nothing updated.
  if (!found) return p.end();

  const bool debit = starts_with_any(doc_type, {"FC", "DC", "DE"});
  // Only an open document (0) gets past this test unconditionally. A settled one (2) must be a
  // debit document and asked for, and may then go back to 0 if its instalments owe enough again.
  // With any other status, the values read are written back unchanged.
  if (status == 0 || (status == 2 && debit && which == PendingOf::OpenAndSettled)) {
    if (debit) {
      Decimal owed, paid;
      Statement sums = p.statement(k_sums);
      sums.set(1, doc_type).set(2, doc_number);
      p.first_row(sums, [&](Statement& row) {
        owed = row.d(1);
        paid = row.d(2);
      });
      // Instalments totalling 1000.00 with 400.00 paid pass 600.00 here. An overpaid document
      // passes a negative difference, which status_of_pending turns into zero.
      pround(owed - paid, currency, pending);
    } else if (starts_with_any(doc_type, {"NC", "SE", "PA", "CC"})) {
      // Clears the stored amount first, so that it cannot count as credit left. A type matching
      // neither list skips both branches and keeps its stored amount, but its status is still
      // derived from it below.
      pending = Decimal();
      pgetcred(doc_type, doc_number, qvfaddyw(p.qv_date, 30), pending);
    }
    status = status_of_pending(pending);
  }
  Statement upd = p.statement(k_update);
  upd.set(1, status).set(2, pending).set(3, doc_type).set(4, doc_number);
  upd.execute();
  p.end();
}

}  // namespace brevant
