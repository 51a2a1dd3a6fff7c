// Confirms a document not yet confirmed (status -1) that a collection is
// about to settle: its status becomes 0 (open), under an audit record of
// the user who confirmed it. No commit of its own (the audit commits).
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"

namespace brevant {

namespace {
const StatementDef k_document = {"P07690",
                                 "SELECT FIRST 1 DocuTip, DocuNro, DocuStatus FROM DOCUME "
                                 "WHERE DocuTip = ? AND DocuNro = ? FOR UPDATE OF DocuStatus",
                                 {b_char(7), b_long(7), b_int(2)},
                                 {b_char(7), b_long(7)}};
const StatementDef k_confirm = {"P07691", "UPDATE DOCUME SET DocuStatus = 0 WHERE DocuTip = ? AND DocuNro = ?", {},
                                {b_char(7), b_long(7)}};

constexpr long k_unconfirmed = -1;
// The answer for a document confirmed before this call: its entry and
// balance were made then.
constexpr long k_confirmed_before = 1;
}  // namespace

void pputzero(const std::string& doc_type, long doc_number, int user, long& status) {
  Procedure p("PPUTZERO", {.commits = false, .cancellable = false});
  bool found = false;
  long stored = 0;
  Statement read = p.statement(k_document);
  read.set(1, doc_type).set(2, doc_number);
  p.first_row(read, [&](Statement& row) {
    found = true;
    stored = row.i(3);
  });
  if (!found) return;  // nothing to confirm: the status stays as passed
  if (stored != k_unconfirmed) {
    status = stored >= 0 ? k_confirmed_before : stored;
    return;
  }
  Statement confirm = p.statement(k_confirm);
  confirm.set(1, doc_type).set(2, doc_number);
  confirm.execute();
  status = 0;
  const ReceivablesServices& services = receivables_services();
  if (services.audit)
    services.audit(user, "Confirmado: " + fit_width(doc_type, 7) + " " + qv_rjust(doc_number, 7));
}

}  // namespace brevant
