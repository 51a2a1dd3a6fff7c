// The unit of work of one document's confirmation: what it holds back and
// when that is written.
//
// A document is confirmed in one transaction. Its steps commit as they
// always did, but inside the unit those commits are held and made once, at
// commit(); a fault anywhere before leaves nothing of the document, and the
// next pass confirms it from the start. Because nobody else sees the rows
// between the unit's first write and its commit, the unit may keep what its
// steps would write one row at a time and write each row once, with its
// final values. The rules below are what make the rows written the same as
// one row at a time.
//
// What may be kept:
//
//   (1) The stock postings (StockFold): each product row and depot row is
//       locked at its first posting (or all together by lock_stock(), in key
//       order, as two programs locking one row at a time in that order
//       would) and stays locked until the unit ends, so its running values
//       are the row's. The movement rows are kept to go in together.
//   (2) The instalment rows (InstalmentFold): the amounts that fall on one
//       row are added up. The rows are the document's own, written only by
//       its confirmation under the lock of its queue row.
//   (3) The postings of the sales entry (PostingFold): headers, new lines
//       and monthly balances.
//   (4) The document lines (DocumentLines and the direct lines).
//   (5) Answers of lookups in the master tables of confirmation_answer_tables():
//       data other programs change seldom. An answer serves the next
//       documents of the pass too, until it is confirmation_answer_seconds()
//       old; the workstations' logins only the document that read them.
//
// What is always read again:
//
//   A row the unit itself locks or writes: every write or lock read naming a
//   table drops the answers of that table (unless it changes only columns
//   the answer's text never names), so after the stock postings lock PRODUC
//   a product is read as the document left it. A rollback drops every
//   answer. Anything outside the tables named here is never answered.
//
// When folds are written:
//
//   Only by the unit's calls, never as a fold goes out of scope: a unit left
//   by an exception writes nothing, its transaction is rolled back by
//   whoever caught the fault. Each fold is written once per document, before
//   anything reads what it holds: the document lines and the instalments by
//   write_lines() once the lines are posted (the document row, the pending
//   amount and the balance read them, and a line found there already means
//   the entry reads the lines kept), everything else by commit(). A step
//   that reads a fold's tables writes that fold first: the stock posting
//   before the movement history (cost at a date, last incoming date, lots),
//   the sales entry before it values a cost from the movements, the
//   confirmation before the return step of a credit note, the planner before
//   VENCIM, the sales entry before it looks for its entry's header. While a
//   fold holds rows, no other step reads its tables. The sales entry of the
//   document is posted from the document and lines the confirmation wrote
//   (kept_lines()), not read back.
//
// The unit's life is one document. The answers' scope (KeptAnswers) is the
// pass's: opened beside its chained commits with the table list and life
// below, so a pass's documents share what they read. Nothing is answered
// outside a document's unit, nor between passes; what was read stays for
// the next pass only within its life.
#include "daemon/confirmation_unit.h"

#include "runtime/support/settings.h"

namespace brevant {

namespace {

// The DOCULI row of a direct line.
const StatementDef P074310 = document_line_insert("P074310");

}  // namespace

// Master data a document's confirmation reads again and again: taxes and
// rates, accounts, currencies and rates, profiles, terms and payment
// methods, branches, the installation's criteria and switches, and the
// catalogue its lines name (products, families and subfamilies, price lists
// and their products). The stock postings lock and write PRODUC rows, which
// drops the answers that read PRODUC.
const AnswerTables& confirmation_answer_tables() {
  static const AnswerTables tables = {
      .kept = {"IVAS",   "IVAS2",  "IVAHIS", "IMPUTA", "RUBROS", "MONEDA", "COTIZA", "PERFIL", "PLAZOS",
               "HABILI", "SUCU",   "SISUC",  "SPRF",   "CONPRE", "CONAUT", "PREFVE", "PREFCO", "SISIMP",
               "KMPAG",  "PRODUC", "FAMILI", "SUBFAM", "PRODPR", "LISTA",  "AUXRUB", "USUARI"},
      .per_unit = {"LOGIN"}};
  return tables;
}

// What another program changes in master data is seen at most this late.
long confirmation_answer_seconds() { return setting_number("BREVANT_MASTER_ANSWER_SECONDS", 5); }

ConfirmationUnit::ConfirmationUnit(Writes writes) : writes_(writes), direct_lines_(P074310, "PDAEM2015") {}

ConfirmationUnit::~ConfirmationUnit() = default;

StockFold* ConfirmationUnit::stock() { return writes_ == Writes::Folded ? &stock_ : nullptr; }
InstalmentFold* ConfirmationUnit::instalments() { return writes_ == Writes::Folded ? &instalments_ : nullptr; }
PostingFold* ConfirmationUnit::postings() { return writes_ == Writes::Folded ? &postings_ : nullptr; }

void ConfirmationUnit::lock_stock(const std::vector<StockKey>& keys) {
  if (writes_ == Writes::Folded) stock_.lock(keys);
}

void ConfirmationUnit::add_line(const std::string& doc_type, long doc_number, const QueuedLine& line,
                                long till_line, long doc_line, long depot, const Date& doc_date, long& error) {
  if (writes_ == Writes::OneRow) {
    pidoculi(doc_type, doc_number, till_line, doc_line, depot, doc_date, error, line.net, line.quantity,
             line.paid_at_till);
    return;
  }
  kept_lines_.push_back(lines_.add(doc_type, doc_number, line, doc_line, depot, doc_date, stock_));
}

void ConfirmationUnit::add_direct_line(const std::function<void(BulkRows&)>& values) {
  values(direct_lines_.row());
  if (writes_ == Writes::OneRow) {
    direct_lines_.insert();  // a duplicate line is noted and passed over
    return;
  }
  kept_lines_.push_back(kept_line(direct_lines_, k_document_line));
  kept_lines_.back().kind = SaleLineKind::Direct;
}

bool ConfirmationUnit::write_lines() {
  const bool lines_written = lines_.write();
  const bool direct_written = direct_lines_.insert() != k_qv_duplicate;  // a duplicate is noted and passed over
  if (!lines_written || !direct_written) lines_kept_ = false;
  instalments_.write();
  return lines_written;
}

const std::vector<SalesLine>* ConfirmationUnit::kept_lines() const {
  return writes_ == Writes::Folded && lines_kept_ ? &kept_lines_ : nullptr;
}

// The lines first (their costs are the fold's, already taken), then the
// instalments, the stock and the entry, as the steps that fill them end.
bool ConfirmationUnit::write() {
  const bool lines_written = write_lines();
  stock_.write();
  postings_.write();
  return lines_written;
}

bool ConfirmationUnit::commit() {
  const bool written = write();
  held_.release(true);
  return written;
}

}  // namespace brevant
