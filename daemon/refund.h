// Refund documents: a "DEVO" document that takes back the credit of the
// document a queued sale was settled against, through a collection ("COBR"
// payment row) or a payment order ("OPAG..." line), with its instalments,
// instrument movements and the day's cash entry.
#pragma once

#include <functional>
#include <string>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// What one refund did, for the program that started it to report.
struct RefundOutcome {
  std::string settled_by;  // "COBR" collection, "OPAG" payment order, empty when neither
  std::string refunded_type;  // the document whose credit is refunded
  long refunded_number = 0;
  long refund_number = 0;  // the "DEVO" number drawn; 0 when none was drawn
  Decimal amount;          // the refund amount
  long entry = 0;          // the day's cash entry posted into; 0 when none
  long movements = 0;      // instrument movements written for the refund
  bool payment_order_marked = false;
  long error = 0;          // 1: the refund's DOCUME row already existed; 2: refused, a line
                           // of its cash entry would have no account (the message says why)
  std::string message;     // the error's text, or why nothing was refunded
  std::string earlier_refund;  // "DEVO 1": the sale was refunded already, nothing done
  bool waits = false;      // no exchange rate for the refund date: nothing done, to be run again
  bool cancelled = false;  // the operator cancelled: nothing of the refund was kept
};

// Makes the refund of the queued sale `sale_type`/`sale_number` dated
// `refund_date`. Nothing is drawn or posted when there is nothing to refund
// (a sale settled neither by a collection nor by a payment order), when
// the sale was refunded already (a refund naming the sale, whatever
// document it refunded), when the refund date has no exchange rate, or
// when a line of the cash entry would find no account or the entry would
// need a difference line (refused, error 2); a payment order found for the
// sale with no document to refund is still marked confirmed. Commits once,
// at its end: the steps' own commits are held till then, and a cancel the
// operator confirms abandons it whole. Two refunds of one sale at once make
// one refund; the other waits for it and finds it.
RefundOutcome pdaem98(const std::string& sale_type, long sale_number, const Date& refund_date);

// Draws the next number of document type `type` (the highest DOCUME number
// of the type plus one, read under a lock on that row), or 0 when none can
// be given. `branch` is left as it came. No commit.
void pkgetnro(std::string& type, long& number, long& branch);

// Where the refund draws its number: pkgetnro unless an installation (or a
// test) puts another source in place. Returns the source in force before.
using RefundNumberSource = std::function<void(std::string& type, long& number, long& branch)>;
RefundNumberSource set_refund_number_source(RefundNumberSource source);

// Called by the refund at each point its steps reach ("instalments",
// "order", "balance", "entry number", "entry", in that order), so tests can
// stop the program there. Returns the hook in force before.
using RefundCheckpoint = std::function<void(const std::string& point)>;
RefundCheckpoint set_refund_checkpoint(RefundCheckpoint hook);

}  // namespace brevant
