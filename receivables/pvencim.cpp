// The rows a collection, payment or refund leaves in the instalment table:
// the own row of a document, a payment row on a debit document (capped at
// what it still owes, crediting the withholding that covers the instalment)
// or a payment row of a credit-side document; and, first, the capital
// instalment of a document in a capital folder.
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/support/switches.h"

namespace brevant {

namespace {
const StatementDef k_affected_folder = {
    "P29202",
    "SELECT FIRST 1 CarpTipo, CarpNro FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
    {b_char(4), b_long(9)},
    {b_char(7), b_long(7)}};
const StatementDef k_issued = {"P29203",
                               "SELECT FIRST 1 DocuFchEmi FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
                               {b_date()},
                               {b_char(7), b_long(7)}};
// The folder read again, under its own id, for the document itself.
const StatementDef k_own_folder = {"P29204", k_affected_folder.sql, k_affected_folder.columns,
                                   k_affected_folder.params};
// Both amounts are parameters, since a refund fills DocuPagado and other documents fill DocuMonto.
const StatementDef k_insert_own = {
    "P29205",
    "INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, "
    "VencPlazCo, VencOrden, VencDocum, VencEfect) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0)",
    {},
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3), b_dec(12, 2), b_dec(12, 2), b_int(3)}};
// The row is locked as it is read, so no other connection can change the amounts between this read
// and the update that follows. Paid comes first, then owed.
const StatementDef k_lock_own = {
    "P29206",
    "SELECT FIRST 1 DocuPagado, DocuMonto FROM VENCIM WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? "
    "AND DocuAsoTip = ? AND DocuAsoNro = ? AND VencTipo = ? FOR UPDATE OF DocuPagado, DocuMonto",
    {b_dec(12, 2), b_dec(12, 2)},
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};
// Writes final amounts, not differences, so it is correct only after the locking read of the same
// key.
const StatementDef k_update_own = {
    "P29207",
    "UPDATE VENCIM SET DocuPagado = ?, DocuMonto = ? WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? "
    "AND DocuAsoTip = ? AND DocuAsoNro = ? AND VencTipo = ?",
    {},
    {b_dec(12, 2), b_dec(12, 2), b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};
// The issue date read again, under its own id, for the document paid.
const StatementDef k_affected_issued = {"P29208", k_issued.sql, k_issued.columns, k_issued.params};
// Adds up all rows of the document, whatever their due date or paying document. The totals are
// read two digits wider than a single row's amount.
const StatementDef k_sums = {"P29209",
                             "SELECT SUM(DocuMonto), SUM(DocuPagado) FROM VENCIM WHERE DocuTip = ? AND DocuNro = ?",
                             {b_dec(14, 2), b_dec(14, 2)},
                             {b_char(7), b_long(7)}};
// DocuMonto is fixed at 0: a payment row adds nothing to what is owed and only raises the paid
// total, which lowers the pending amount at the next payment.
const StatementDef k_insert_payment = {
    "P292010",
    "INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, "
    "VencPlazCo, VencOrden, VencDocum, VencEfect) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, 0, 0, 0)",
    {},
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3), b_dec(12, 2), b_int(3)}};
// The addition happens inside the UPDATE, so this path needs no locking read first.
const StatementDef k_add_payment = {
    "P292011",
    "UPDATE VENCIM SET DocuPagado = DocuPagado + ? WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? "
    "AND DocuAsoTip = ? AND DocuAsoNro = ? AND VencTipo = ?",
    {},
    {b_dec(12, 2), b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};
// The affected document is bound twice, once for the VDoc columns and once for the VenrA columns,
// followed by the due date.
const StatementDef k_withheld = {
    "P292012",
    "SELECT T1.ReteFEmi, T1.CliNro, T1.HabiCod, T1.VenrANro, T1.VenrATip, T1.VenRFVto, T1.VDocNro, T1.VDocTip, "
    "T1.VenRVTip, T1.VenRMone, T2.ReteCoti FROM RETVEN T1 INNER JOIN RETENC T2 "
    "ON T1.ReteFEmi = T2.ReteFEmi AND T1.HabiCod = T2.HabiCod "
    "WHERE T1.VDocTip = ? AND T1.VDocNro = ? AND T1.VenrATip = ? AND T1.VenrANro = ? AND T1.VenRFVto = ? "
    "AND T1.HabiCod <> -8 ORDER BY T1.VDocTip, T1.VDocNro, T1.VenRFVto, T1.VenrATip, T1.VenrANro",
    {b_date(), b_long(6), b_long(6), b_long(7), b_char(7), b_date(), b_long(7), b_char(7), b_char(3), b_short(),
     b_dec(12, 4)},
    {b_char(7), b_long(7), b_char(7), b_long(7), b_date()},
    10,
    true};
// RetDMonto is read only to test that it is above zero, so it is left out of the columns to be
// updated.
const StatementDef k_lock_withholding = {
    "P292013",
    "SELECT FIRST 1 RetDMonto, RetDOrig, RetDPrior FROM RETDOC WHERE ReteFEmi = ? AND HabiCod = ? AND CliNro = ? "
    "AND VDocTip = ? AND VDocNro = ? FOR UPDATE OF RetDOrig, RetDPrior",
    {b_dec(12, 2), b_dec(12, 2), b_char(3)},
    {b_date(), b_long(6), b_long(6), b_char(7), b_long(7)}};
const StatementDef k_credit_withholding = {
    "P292014",
    "UPDATE RETDOC SET RetDOrig = ?, RetDPrior = ? WHERE ReteFEmi = ? AND HabiCod = ? AND CliNro = ? "
    "AND VDocTip = ? AND VDocNro = ?",
    {},
    {b_dec(12, 2), b_char(3), b_date(), b_long(6), b_long(6), b_char(7), b_long(7)}};
// A payment row written by a credit-side document: the debit side's insert
// and addition under their own ids.
const StatementDef k_insert_credit_side = {"P292016", k_insert_payment.sql, k_insert_payment.columns,
                                           k_insert_payment.params};
const StatementDef k_add_credit_side = {"P292017", k_add_payment.sql, k_add_payment.columns,
                                        k_add_payment.params};

// Searching from position 0 backwards can match only at the start, so padded codes work: "PAGO   "
// starts with "PA". A text shorter than the prefix gives false.
bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

const char* k_capital_folder = "GECT";

// When the document is not found this keeps an empty type, which can never equal the capital
// folder, so no capital is posted.
struct Folder {
  std::string type;
  long number = 0;
};
// The statement is a parameter so that one function serves both folder reads, each under its own
// id.
Folder folder_of(Procedure& p, const StatementDef& def, const std::string& type, long number) {
  Folder f;
  Statement s = p.statement(def);
  s.set(1, type).set(2, number);
  p.first_row(s, [&](Statement& row) {
    f.type = row.s(1);
    f.number = row.i(2);
  });
  return f;
}

// The service is optional; when none is installed the capital instalment is silently left out and
// the rest of the posting goes on.
void post_capital(const Folder& folder, const Decimal& amount, const Date& date, const std::string& doc_type,
                  long doc_number) {
  const ReceivablesServices& services = receivables_services();
  if (services.capital_instalment)
    services.capital_instalment(folder.type, folder.number, amount, date, doc_type, doc_number);
}

// Credits the first withholding that covers the instalment paid.
void credit_withholding(Procedure& p, const std::string& affected_type, long affected_number, const Date& due,
                        const Decimal& amount, const std::string& instalment_type) {
  struct Withheld {
    Date issued;
    long client, enablement;
    std::string type, kind;
    long number, currency;
    Decimal rate;
  };
  // All candidates are collected before any is locked or updated, so those statements do not run
  // inside the open search.
  std::vector<Withheld> found;
  Statement search = p.statement(k_withheld);
  search.set(1, affected_type).set(2, affected_number).set(3, affected_type).set(4, affected_number).set(5, due);
  p.for_each(search, [&](Statement& row) {
    // The values must follow the order of the struct's fields, not that of the columns: type and
    // kind, columns 8 and 9, go in before number, column 7.
    found.push_back({row.date(1), row.i(2), row.i(3), row.s(8), row.s(9), row.i(7), row.i(10), row.d(11)});
    return Row::Next;
  });
  // Padding to three characters lets short codes compare equal.
  const std::string wanted = fit_width(instalment_type, 3);
  for (const Withheld& w : found) {
    Statement lock = p.statement(k_lock_withholding);
    lock.set(1, w.issued).set(2, w.enablement).set(3, w.client).set(4, w.type).set(5, w.number);
    // Stays false when the withholding has no RETDOC row, so that candidate is passed over like
    // one that does not match.
    bool qualifies = false;
    Decimal credited;
    p.first_row(lock, [&](Statement& row) {
      const std::string kind = fit_width(w.kind, 3);
      // The class form keeps the first and third characters and ends in a dollar sign, so a kind
      // "ABC" also covers an instalment of type "AC$". Padding the kind first ensures that index 2
      // exists.
      const std::string by_class = std::string(1, kind[0]) + kind[2] + "$";
      qualifies = row.d(1) > Decimal() && (wanted == kind || wanted == by_class);
      credited = row.d(2);
    });
    if (!qualifies) continue;
    // For a withholding in currency 2 the payment is multiplied by its rate: 10 at a rate of 40
    // adds 400. In other currencies the amount is added as it is.
    credited += w.currency == 2 ? amount * w.rate : amount;
    Statement upd = p.statement(k_credit_withholding);
    // RetDPrior receives the type of the instalment paid, which may be the class form and not the
    // withholding's own kind.
    upd.set(1, credited)
        .set(2, wanted)
        .set(3, w.issued)
        .set(4, w.enablement)
        .set(5, w.client)
        .set(6, w.type)
        .set(7, w.number);
    upd.execute();
    // The payment is credited once; going on would add the same amount to every other withholding
    // that matches.
    break;
  }
}
// Writes a payment row of VENCIM under its key (owing document, due date,
// paying document, kind), or adds the amount to the paid amount of the row
// that already has that key.
void write_or_add_payment(Procedure& p, const StatementDef& insert, const StatementDef& add,
                          const std::string& owing_type, long owing_number, const Date& due,
                          const std::string& paying_type, long paying_number, const std::string& kind,
                          const Decimal& amount, long profile) {
  Statement ins = p.statement(insert);
  ins.set(1, owing_type)
      .set(2, owing_number)
      .set(3, due)
      .set(4, paying_type)
      .set(5, paying_number)
      .set(6, kind)
      .set(7, amount)
      .set(8, profile);
  // A result of 1 means the key is already there. Inserting first avoids a separate check that
  // another connection could overtake.
  if (p.insert(ins) != 1) return;
  Statement more = p.statement(add);
  // The amount comes first here, ahead of the key, unlike in the insert. The profile is not sent,
  // so an existing row keeps the one it was created with.
  more.set(1, amount)
      .set(2, owing_type)
      .set(3, owing_number)
      .set(4, due)
      .set(5, paying_type)
      .set(6, paying_number)
      .set(7, kind);
  more.execute();
}

}  // namespace

// The amount is both input and output: on the debit side it is cut to what the document still
// owes, so the caller learns how much was really applied, possibly zero. The capital instalment is
// posted before that cut. After it, exactly one of three paths runs: own row, debit side or credit
// side.
void pvencim(const std::string& affected_type, long affected_number, const std::string& doc_type, long doc_number,
             const Date& date, Decimal& amount, long profile, const std::string& instalment_type,
             const Date& capital_date) {
  if (doc_number == 0) return;
  // Nothing is committed here, so the rows written stand or fall with the caller's transaction.
  Procedure p("PVENCIM", {.commits = false, .cancellable = false});
  const long due_stays = pesbrulo();
  const long capital_on = pestinex();
  // Kept apart because amount may be lowered further down, while the capital and own-row steps
  // work with the figure as received.
  const Decimal entry = amount;
  const Decimal zero;

  // The capital instalment, on the amount as it came in.
  if (entry > zero && (starts_with(doc_type, "PA") || starts_with(doc_type, "CC") || starts_with(doc_type, "DEVO"))) {
    const Folder folder = folder_of(p, k_affected_folder, affected_type, affected_number);
    if (folder.type == k_capital_folder) {
      // A refund takes capital back, so 100 refunded is posted as -100.
      const Decimal capital = starts_with(doc_type, "DEVO") ? -entry : entry;
      Date when;
      Statement issued = p.statement(k_issued);
      issued.set(1, doc_type).set(2, doc_number);
      p.first_row(issued, [&](Statement& row) { when = row.date(1); });
      // The document's own issue date wins, then the date the caller gave, and the procedure's
      // current date only when both are empty.
      if (when.is_min()) when = capital_date.is_min() ? p.qv_date : capital_date;
      if (capital_on == 1) post_capital(folder, capital, when, doc_type, doc_number);
    }
  } else if (entry > zero && starts_with(doc_type, "FC") &&
             (starts_with(affected_type, "PA") || starts_with(affected_type, "CC"))) {
    // In this direction an invoice is settled by a payment or credit, so the folder is looked up
    // on the invoice itself and not on the affected document.
    const Folder folder = folder_of(p, k_own_folder, doc_type, doc_number);
    if (folder.type == k_capital_folder && capital_on == 1)
      post_capital(folder, entry, p.qv_date, doc_type, doc_number);
  }

  // Both types are padded to seven first, so "FC" and "FC     " count as the same. The document
  // numbers play no part in this choice.
  if (fit_width(affected_type, 7) == fit_width(doc_type, 7)) {
    const bool refund = starts_with(affected_type, "DEVO");
    // A refund enters its own row as already paid, any other document as owed; the other column
    // gets zero.
    const Decimal owed = refund ? zero : entry;
    const Decimal paid = refund ? entry : zero;
    Statement ins = p.statement(k_insert_own);
    ins.set(1, affected_type)
        .set(2, affected_number)
        .set(3, date)
        .set(4, doc_type)
        .set(5, doc_number)
        .set(6, instalment_type)
        .set(7, owed)
        .set(8, paid)
        .set(9, profile);
    // The key already exists, so the amount is added to that row: an invoice row owing 100 that
    // receives 50 more ends at 150.
    if (p.insert(ins) == 1) {
      Decimal row_paid, row_owed;
      Statement lock = p.statement(k_lock_own);
      lock.set(1, affected_type)
          .set(2, affected_number)
          .set(3, date)
          .set(4, doc_type)
          .set(5, doc_number)
          .set(6, instalment_type);
      p.first_row(lock, [&](Statement& row) {
        row_paid = row.d(1);
        row_owed = row.d(2);
      });
      if (refund)
        row_paid += entry;
      else
        row_owed += entry;
      // Both amounts are written back, so the one this document does not touch must be the value
      // just read under the lock.
      Statement upd = p.statement(k_update_own);
      upd.set(1, row_paid)
          .set(2, row_owed)
          .set(3, affected_type)
          .set(4, affected_number)
          .set(5, date)
          .set(6, doc_type)
          .set(7, doc_number)
          .set(8, instalment_type);
      upd.execute();
    }
    return;
  }

  int debit = 0;
  pesdeb(affected_type, debit);
  // Types beginning with PEDI take the debit path whatever pesdeb answers.
  if (debit == 1 || starts_with(affected_type, "PEDI")) {
    Date due = date;
    bool found = false;
    Date issued;
    Statement doc = p.statement(k_affected_issued);
    doc.set(1, affected_type).set(2, affected_number);
    p.first_row(doc, [&](Statement& row) {
      found = true;
      issued = row.date(1);
    });
    // When the affected document is not found there is no issue date or total to go by, so the
    // date and the full amount are used as given.
    if (found) {
      // Unless the switch holds the date, a payment row is not due before the document was issued:
      // paid on 5 March against an issue date of 10 March, it is stored under 10 March.
      if (due_stays == 0 && issued > date) due = issued;
      Decimal owed, paid;
      Statement sums = p.statement(k_sums);
      sums.set(1, affected_type).set(2, affected_number);
      p.first_row(sums, [&](Statement& row) {
        owed = row.d(1);
        paid = row.d(2);
      });
      const Decimal pending = owed - paid;
      // With 100 owed and 70 paid, a payment of 50 is cut to 30. If 120 were already paid, the
      // negative remainder becomes 0 and not a negative payment.
      if (pending < amount) amount = pending > zero ? pending : zero;
    }
    // With nothing left to apply, neither a payment row nor a withholding credit is written.
    if (amount <= zero) return;
    write_or_add_payment(p, k_insert_payment, k_add_payment, affected_type, affected_number, due, doc_type,
                         doc_number, instalment_type, amount, profile);
    // Runs after the cut, so the withholding is credited only with what was applied. The search
    // uses the date the caller gave, not the due date that may have been moved above.
    credit_withholding(p, affected_type, affected_number, date, amount, instalment_type);
    return;
  }

  // The roles are swapped: the row belongs to the paying document and names the affected one as
  // its counterpart. The amount is not capped here and no withholding is credited.
  write_or_add_payment(p, k_insert_credit_side, k_add_credit_side, doc_type, doc_number, date, affected_type,
                       affected_number, instalment_type, amount, profile);
}

}  // namespace brevant
