// The unit of work of one document's confirmation: its held commits, the
// writes it folds (stock, instalments, postings, document lines) and the
// master data its lookups may be answered from. The notes at the top of
// confirmation_unit.cpp say what it keeps and when it writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "accounting/accounting.h"
#include "costing/costing.h"
#include "daemon/confirmation.h"
#include "receivables/receivables.h"
#include "runtime/data/bulk_insert.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"

namespace brevant {

// The tables whose lookups a pass's confirmations may answer from memory:
// master data kept for the answers' life, and the workstations' logins
// answered only within the document that read them.
const AnswerTables& confirmation_answer_tables();
// The answers' life in seconds: the setting BREVANT_MASTER_ANSWER_SECONDS
// (default 5; 0: every document reads its own).
long confirmation_answer_seconds();

class ConfirmationUnit {
 public:
  using Writes = UnitWrites;
  explicit ConfirmationUnit(Writes writes = Writes::Folded);
  // Writes nothing: a unit left without commit() is abandoned, and its
  // transaction is rolled back by whoever caught the fault.
  ~ConfirmationUnit();
  ConfirmationUnit(const ConfirmationUnit&) = delete;
  ConfirmationUnit& operator=(const ConfirmationUnit&) = delete;

  // The folds the steps are handed; null when writing one row at a time.
  StockFold* stock();
  InstalmentFold* instalments();
  PostingFold* postings();

  // Locks the rows of the stock postings known before the first of them.
  void lock_stock(const std::vector<StockKey>& keys);
  // The document line of a queued product line (the till's line
  // `till_line`), with the product's costs as its stock posting left them.
  // `error` is set when the line is written at once and cannot be.
  void add_line(const std::string& doc_type, long doc_number, const QueuedLine& line, long till_line,
                long doc_line, long depot, const Date& doc_date, long& error);
  // A document line the confirmation makes itself (a line of a direct
  // amount): `values` gives the row the parameters of DOCULI's insert.
  void add_direct_line(const std::function<void(BulkRows&)>& values);
  // Writes the document lines and the instalments the lines planned, which
  // the document's row, its pending amount and its balance read: false when
  // a document line was there already (that one is not written, the others
  // are).
  bool write_lines();
  // The document's lines as they were written (by write_lines()) and are
  // kept, in line order; null when they are to be read (written one row at
  // a time, or a line was there already: the rows kept are not all these).
  const std::vector<SalesLine>* kept_lines() const;
  // Writes what every fold holds, in the order their rows depend on one
  // another, and forgets it: false when a document line was there already
  // (that one is not written, the others are).
  bool write();
  // write(), then the held commits made at once. What write() found is
  // returned; the caller asked for it before, where it wanted to know.
  bool commit();

 private:
  Writes writes_;
  KeptAnswers::InUse answers_;
  HeldCommits held_;
  StockFold stock_;
  InstalmentFold instalments_;
  PostingFold postings_;
  DocumentLines lines_;
  BulkInsert direct_lines_;
  std::vector<SalesLine> kept_lines_;  // the lines of both, as added
  bool lines_kept_ = true;             // no line was there already
};

}  // namespace brevant
