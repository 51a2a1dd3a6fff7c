// Applies an amount of a paying or crediting document to the instalments of
// one owing document from a date on: a payment row per instalment paid, the
// owing document's pending amount lowered, an audit record, the applied
// document recomputed, and what was not applied handed back. Commits.
// pdcflag does the same for a target not yet confirmed (status -9), which
// keeps that status.
#include <map>
#include <tuple>

#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"

namespace brevant {

namespace {
const StatementDef k_status = {
    "P07652",
    "SELECT FIRST 1 DocuNro, DocuTip, DocuStatus FROM DOCUME WHERE DocuTip = ? AND DocuNro = ?",
    {b_long(7), b_char(7), b_int(2)},
    {b_char(7), b_long(7)}};
const StatementDef k_target = {"P07653",
                               "SELECT FIRST 1 DocuNro, DocuTip, DocuPend, DocuStatus FROM DOCUME "
                               "WHERE DocuTip = ? AND DocuNro = ? FOR UPDATE OF DocuPend, DocuStatus",
                               {b_long(7), b_char(7), b_dec(12, 2), b_int(2)},
                               {b_char(7), b_long(7)}};
// Every row of the target: what its payment rows already paid on each
// instalment is known before anything is applied.
const StatementDef k_rows = {
    "P07655",
    "SELECT DocuTip, DocuNro, DocuFchVto, DocuPagado, DocuMonto, DocuAsoTip, DocuAsoNro, VencTipo, VencEfect, "
    "VencDocum, VencOrden, VencPlazCo FROM VENCIM WHERE DocuTip = ? AND DocuNro = ? "
    "ORDER BY DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo",
    {b_char(7), b_long(7), b_date(), b_dec(12, 2), b_dec(12, 2), b_char(7), b_long(7), b_char(3), b_dec(12, 2),
     b_dec(12, 2), b_dec(12, 2), b_int(3)},
    {b_char(7), b_long(7)},
    10};
const StatementDef k_insert = {
    "P07656",
    "INSERT INTO VENCIM (DocuTip, DocuNro, DocuFchVto, DocuAsoTip, DocuAsoNro, VencTipo, DocuMonto, DocuPagado, "
    "VencPlazCo, VencOrden, VencDocum, VencEfect) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?)",
    {},
    {b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3), b_dec(12, 2), b_int(3), b_dec(12, 2),
     b_dec(12, 2), b_dec(12, 2)}};
const StatementDef k_add = {
    "P07658",
    "UPDATE VENCIM SET DocuPagado = DocuPagado + ? WHERE DocuTip = ? AND DocuNro = ? AND DocuFchVto = ? "
    "AND DocuAsoTip = ? AND DocuAsoNro = ? AND VencTipo = ?",
    {},
    {b_dec(12, 2), b_char(7), b_long(7), b_date(), b_char(7), b_long(7), b_char(3)}};
const StatementDef k_update = {"P07657",
                               "UPDATE DOCUME SET DocuPend = ?, DocuStatus = ? WHERE DocuTip = ? AND DocuNro = ?",
                               {},
                               {b_dec(12, 2), b_int(2), b_char(7), b_long(7)}};

bool starts_with(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

struct Instalment {
  Date due;
  std::string kind;
  Decimal owed, paid;
  Decimal order, documents, cash;
  long profile = 0;
  Decimal balance;  // what is still owed on it after every payment recorded
};

// Works out each instalment's balance: the payments recorded on an
// instalment's due date and class go to that instalment first; what no
// instalment of that date and class takes pays the earliest instalments.
std::vector<Instalment> with_balances(std::vector<Instalment> rows) {
  using Key = std::tuple<Date, std::string>;
  std::map<Key, Decimal> paid_on;
  for (const Instalment& r : rows) paid_on[{r.due, r.kind}] += r.paid;
  std::vector<Instalment> instalments;
  for (Instalment& r : rows) {
    if (r.owed <= Decimal()) continue;
    Decimal& paid = paid_on[{r.due, r.kind}];
    const Decimal taken = paid > Decimal() ? (paid < r.owed ? paid : r.owed) : Decimal();
    r.balance = r.owed - taken;
    paid -= taken;
    instalments.push_back(r);
  }
  Decimal unmatched;
  for (const auto& [key, left] : paid_on)
    if (left > Decimal()) unmatched += left;
  for (Instalment& r : instalments) {  // in due-date order
    if (unmatched <= Decimal()) break;
    const Decimal taken = unmatched < r.balance ? unmatched : r.balance;
    r.balance -= taken;
    unmatched -= taken;
  }
  return instalments;
}

// What is left of a target counts as settled below this.
const Decimal k_settled_below = Decimal(1);
// The status of a target whose payments are applied by pdcflag: not yet
// confirmed, and left so.
constexpr long k_flagged = -9;

// The application itself (from the target's lock read on): the payment
// rows, the target's pending amount, the audit record, the applied
// document recomputed and what was not applied handed back. A flagged
// target keeps its status: only being settled moves an open one to 2.
void apply_to_target(Procedure& p, const std::string& target_type, long target_number,
                     const std::string& applied_type, long applied_number, const Date& date, Decimal& amount) {
  const ReceivablesServices& services = receivables_services();
  const Decimal zero;
  long status = 0;
  bool found = false;
  Decimal pending;
  Statement target = p.statement(k_target);
  target.set(1, target_type).set(2, target_number);
  p.first_row(target, [&](Statement& row) {
    found = true;
    pending = row.d(3);
    status = row.i(4);
  });

  if (found) {
    std::vector<Instalment> rows;
    Statement read = p.statement(k_rows);
    read.set(1, target_type).set(2, target_number);
    p.for_each(read, [&](Statement& row) {
      Instalment r;
      r.due = row.date(3);
      r.paid = row.d(4);
      r.owed = row.d(5);
      r.kind = row.s(8);
      r.cash = row.d(9);
      r.documents = row.d(10);
      r.order = row.d(11);
      r.profile = row.i(12);
      rows.push_back(r);
      return Row::Next;
    });
    std::vector<Instalment> instalments = with_balances(std::move(rows));

    const bool credit_note = starts_with(applied_type, "NC");
    Decimal debt, due_on_date;
    if (credit_note && starts_with(target_type, "DE")) {
      pgetcred(applied_type, applied_number, date, debt);
    } else {
      for (const Instalment& r : instalments) {
        if (r.due < date) continue;
        debt += r.balance;
        if (r.due == date) due_on_date += r.balance;
      }
    }
    bool later_instalments = false;
    if (credit_note && starts_with(target_type, "FC")) {
      debt = pending;
      later_instalments = (due_on_date - amount).abs() >= Decimal(1);
    }

    Decimal excess, to_apply = amount;
    if (amount > debt) {
      excess = amount - debt;
      to_apply = debt;
    }

    Decimal applied;
    for (const Instalment& r : instalments) {
      if (r.due < date) continue;
      if (later_instalments ? r.due == date : r.due > date) continue;
      if (r.balance <= zero) continue;
      const Decimal part = to_apply <= r.balance ? to_apply : r.balance;
      to_apply -= part;
      if (part <= zero) continue;
      Statement ins = p.statement(k_insert);
      ins.set(1, target_type)
          .set(2, target_number)
          .set(3, r.due)
          .set(4, applied_type)
          .set(5, applied_number)
          .set(6, r.kind)
          .set(7, part)
          .set(8, r.profile)
          .set(9, r.order)
          .set(10, r.documents)
          .set(11, r.cash);
      if (p.insert(ins) == 1) {
        Statement add = p.statement(k_add);
        add.set(1, part)
            .set(2, target_type)
            .set(3, target_number)
            .set(4, r.due)
            .set(5, applied_type)
            .set(6, applied_number)
            .set(7, r.kind);
        add.execute();
      }
      applied += part;
    }

    // The target is lowered by what was recorded, never by more; a remainder
    // below 1 settles it and stays shown.
    Decimal left = pending - applied;
    if (left < zero) left = zero;
    if (applied + k_settled_below > pending && status != k_flagged) status = 2;

    if (applied > zero && services.audit)
      services.audit(0, "Cancel: " + fit_width(target_type, 7) + " " + qv_rjust(target_number, 7) + " con " +
                            fit_width(applied_type, 7) + qv_rjust(applied_number, 7));
    Statement upd = p.statement(k_update);
    upd.set(1, left).set(2, status).set(3, target_type).set(4, target_number);
    upd.execute();
    amount = to_apply + excess;
  }
  p.commit();
  pajust2(applied_type, applied_number);
}
}  // namespace

void pdaemon3(const std::string& target_type, long target_number, const std::string& applied_type, long applied_number,
              const Date& date, Decimal& amount) {
  Procedure p("PDAEMON3", {.commits = true, .cancellable = false});
  long status = 0;
  Statement first = p.statement(k_status);
  first.set(1, target_type).set(2, target_number);
  p.first_row(first, [&](Statement& row) { status = row.i(3); });
  if (status == k_flagged) {
    const ReceivablesServices& services = receivables_services();
    if (services.flagged_application)
      services.flagged_application(target_type, target_number, applied_type, applied_number, date, amount);
    return p.end();
  }
  apply_to_target(p, target_type, target_number, applied_type, applied_number, date, amount);
  p.end();
}

void pdcflag(const std::string& target_type, long target_number, const std::string& applied_type, long applied_number,
             const Date& date, Decimal& amount) {
  Procedure p("PDCFLAG", {.commits = true, .cancellable = false});
  apply_to_target(p, target_type, target_number, applied_type, applied_number, date, amount);
  p.end();
}

}  // namespace brevant
