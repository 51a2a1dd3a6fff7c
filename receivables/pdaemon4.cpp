// Lowers a document's pending amount by an amount just settled and sets its
// status: 2 when nothing is left after the currency's rounding, else 0. A
// document not yet confirmed leaves an audit record. Commits.
#include "currency/procedures/currency.h"
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"

namespace brevant {

namespace {
const StatementDef k_document = {
    "P07662",
    "SELECT FIRST 1 DocuTip, DocuNro, DocuPend, DocuMoneda, DocuStatus, DocuComent FROM DOCUME "
    "WHERE DocuTip = ? AND DocuNro = ? FOR UPDATE OF DocuPend, DocuStatus",
    {b_char(7), b_long(7), b_dec(12, 2), b_int(2), b_int(2), b_char(60)},
    {b_char(7), b_long(7)}};
const StatementDef k_update = {"P07663",
                               "UPDATE DOCUME SET DocuPend = ?, DocuStatus = ? WHERE DocuTip = ? AND DocuNro = ?",
                               {},
                               {b_dec(12, 2), b_int(2), b_char(7), b_long(7)}};
}  // namespace

void pdaemon4(const std::string& doc_type, long doc_number, const Decimal& amount) {
  Procedure p("PDAEMON4", {.commits = true, .cancellable = false});
  bool found = false;
  Decimal pending;
  long currency = 0, status = 0;
  std::string comment;
  Statement doc = p.statement(k_document);
  doc.set(1, doc_type).set(2, doc_number);
  p.first_row(doc, [&](Statement& row) {
    found = true;
    pending = row.d(3);
    currency = row.i(4);
    status = row.i(5);
    comment = row.s(6);
  });
  if (!found) return p.end();

  Decimal left;
  if (amount <= pending) {
    // A document without currency is rounded at the cent like any currency
    // without a step, so that an unknown currency never wipes the pending.
    if (currency > 0)
      pround(pending - amount, currency, left);
    else
      left = (pending - amount).round_cents();
  }
  long new_status = 0;
  if (left <= Decimal()) {
    left = Decimal();
    new_status = 2;
  }
  if (status == -1) {
    const ReceivablesServices& services = receivables_services();
    if (services.audit)
      services.audit(666,
                     "Confirma y Cancela " + fit_width(doc_type, 7) + qv_rjust(doc_number, 7) + fit_width(comment, 60));
  }
  Statement upd = p.statement(k_update);
  upd.set(1, left).set(2, new_status).set(3, doc_type).set(4, doc_number);
  upd.execute();
  p.end();
}

}  // namespace brevant
