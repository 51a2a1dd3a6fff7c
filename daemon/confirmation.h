// The confirmation of the tills' queued documents into the back office: the
// confirmation itself, its line writer, the payment-mode class of a line, the
// steps it hands credit notes, tickets and freight invoices to, and the
// nightly activation of dated prices.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accounting/accounting.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// Confirms one queued document (KVENTA row `doc_type`/`doc_number`) into
// DOCUME and DOCULI with its stock, due dates, customer balance and
// accounting entry, or hands a ticket to the ticket posting; then marks the
// queue row 2. The whole document is one unit of work: the commits of the
// steps inside are held and made once at its end, so a stop before that
// leaves nothing of it. `error` comes back 0 (confirmed, or no such queue
// row), 1 (branch 0), 2 ("TICK" ticket paid without payment rows), 3 (already
// in DOCUME), a refusal number below, k_awaits_invoice, or
// k_awaits_rate, or k_error_line_not_written (the document is confirmed all
// the same, with the line that was there; the status line and the audit say
// so). Refusals 2 and 3 commit their audit record; the others write nothing
// here (inside the daemon's cycle 5 to 13 throw, and the cycle rolls the
// document back and audits the refusal). A refused document writes nothing
// else.
// How the document's unit writes (see confirmation_unit.cpp): Folded keeps
// the rows its steps write until it writes each once; OneRow writes every row
// as it comes, the way the folds are checked against.
enum class UnitWrites { Folded, OneRow };
void pdaem2015(const std::string& doc_type, long doc_number, long& error, UnitWrites writes = UnitWrites::Folded);

// The confirmation's own refusal numbers besides 1 to 3: the queue row is
// marked -6 and audited with the number and its reason. An invoice or credit
// note is refused before anything is written when its books could not agree
// with it (6 to 9, 11), a credit note also by its invoice (12 to 14); 5 and 10
// are found while it is written and roll back its work (only inside the
// daemon's cycle, which undoes the document). Tickets meet 1 to 3 and 11; a
// ticket line whose product PRODUC lacks moves no stock and is said on the
// status line and in the audit.
// Not a refusal: the line writer found the line there already (or its queue
// line gone); the document is confirmed and its queue row is 2.
inline constexpr long k_error_line_not_written = 4;
inline constexpr long k_error_refused_value = 5;       // the database refused a value (wider than its column)
inline constexpr long k_error_unknown_currency = 6;    // currency NULL or not in MONEDA
inline constexpr long k_error_unknown_customer = 7;    // customer NULL or not in DEUDOR
inline constexpr long k_error_unknown_product = 8;     // a product line names no product of PRODUC
inline constexpr long k_error_no_tax_rate = 9;         // a product line with a NULL tax rate
inline constexpr long k_error_entry_disagrees = 10;    // the entry differs by more than its lines' rounding explains
inline constexpr long k_error_invalid_text = 11;       // a text of the queue row or its lines is not well-formed UTF-8
inline constexpr long k_error_invoice_refused = 12;    // a credit note whose invoice was queued and refused
inline constexpr long k_error_credits_too_much = 13;   // a credit note crediting more than its invoice has left
inline constexpr long k_error_cannot_credit = 14;      // a note's line its invoice can't take back (currency, sign)
// Not a refusal: a credit note whose invoice is queued and not yet confirmed
// is not taken yet. Nothing of it is written, it stays queued, and it is
// confirmed (or refused with its invoice) once the invoice has been taken.
// Inside the daemon's cycle the confirmation throws AwaitsDocument instead.
inline constexpr long k_awaits_invoice = -1;
// Not a refusal either: an invoice or credit note in a currency with no
// exchange rate for its date is not taken until the rate is there (a missing
// rate is the master data's fault, not the document's). Nothing of it is
// written but its audit record (once a day), it stays queued, and the
// status line says which currency and date. Inside the daemon's cycle the
// confirmation throws AwaitsDocument with no document awaited.
inline constexpr long k_awaits_rate = -2;
struct AwaitsDocument : DataUnitError {
  AwaitsDocument(std::string awaited_type, long awaited_number, const std::string& why)
      : DataUnitError(DataFault::Lock, 0, "", why), type(std::move(awaited_type)), number(awaited_number) {}
  std::string type;  // the invoice awaited, as the lines name it
  long number;
};
// The reason of a refusal number, for the audit record; "" for 1 to 3.
std::string confirmation_refusal_text(long error);

// The line writer: writes the DOCULI row of the queued product line
// `till_line` as document line `doc_line`, in `depot` at `doc_date`, with the
// line's unit costs. `error` is left as it came unless the line cannot be
// written. No commit.
// `net`, when set, is the net the document books for the line, at the cent;
// `quantity` and `paid`, when set, the part of the queued line it writes (a
// credit note's line returning several lines of its invoice).
void pidoculi(const std::string& doc_type, long doc_number, long till_line, long doc_line, long depot,
              const Date& doc_date, long& error, const std::optional<Decimal>& net = std::nullopt,
              const std::optional<Decimal>& quantity = std::nullopt, const std::optional<Decimal>& paid = std::nullopt);

// A queued product line (KVENTA1) as the confirmation has read it.
struct QueuedLine {
  Decimal product, quantity, price, bonus, discount, surcharge, vat_rate, paid_at_till;
  long term = 0, usual = 0, list = 0, table = 0, waiter = 0, doctor = 0;
  // The net its document books, at the cent; unset: its amounts' net.
  std::optional<Decimal> net;
};
// Where the parameters of an insert of DOCULI rows hold what the sales
// entry reads of a line; 0 where the insert writes 0 itself.
struct LineParams {
  int number, product, list, rate, plazo, bonus, discount, price, quantity, net, cost_mn, cost_mo, cost_us;
};
// The line the last row of such an insert writes, as DOCULI keeps it.
class BulkRows;
SalesLine kept_line(const BulkRows& rows, const LineParams& at);

// A DOCULI row as the confirmation writes it: a product line's by the line
// writer, a direct line's by the confirmation itself (no rate, bonus,
// discount, surcharge, costs or payment; its billing indicator 6 or 7).
struct DocumentLineRow {
  std::string type;
  long number = 0, line = 0;
  Decimal product;
  long depot = 0;
  Decimal quantity, net, rate, price;
  long order = 0, doctor = 0, waiter = 0, table = 0;
  Date date;
  long seller = 0, list = 0, indicator = 0;
  std::string criterion;
  Decimal bonus, discount, gross;
  long plazo = 0;
  Decimal surcharge, cost_mn, cost_mo, cost_us, paid;
};
// The one insert of DOCULI rows, under the statement id `id`; its
// parameters take a DocumentLineRow by document_line_values(), and
// k_document_line says where they hold what the sales entry reads.
StatementDef document_line_insert(const char* id);
void document_line_values(BulkRows& rows, const DocumentLineRow& row);
void document_line_values(Statement& ins, const DocumentLineRow& row);
inline constexpr LineParams k_document_line = {.number = 3, .product = 4, .list = 16, .rate = 8, .plazo = 23,
                                               .bonus = 20, .discount = 21, .price = 9, .quantity = 6, .net = 7,
                                               .cost_mn = 25, .cost_mo = 26, .cost_us = 27};

// The line writer for lines already read, writing them together: each
// add() makes the DOCULI row that pidoculi makes of the line, with the
// product's costs as its stock posting left them (in `stock`, or written),
// and gives it as it will be kept; write() sends the rows in as few
// statements as it can.
class BulkInsert;
class StockFold;
class DocumentLines {
 public:
  DocumentLines();
  ~DocumentLines();
  DocumentLines(const DocumentLines&) = delete;
  DocumentLines& operator=(const DocumentLines&) = delete;
  SalesLine add(const std::string& doc_type, long doc_number, const QueuedLine& line, long doc_line, long depot,
                const Date& doc_date, const StockFold& stock);
  // Writes and forgets the rows: false when the document had one of the
  // lines already (that one is not written, the others are).
  bool write();

 private:
  std::unique_ptr<BulkInsert> rows_;
};

// The class of the payment mode of due-date profile `profile`: MPagClase of
// its KMPAG row, a blank when the mode has no row, unchanged when the profile
// does not exist. Reads only.
void pgetclase(long profile, std::string& payment_class);

// The return step of a credit note that became a document, called with the
// document it credits. The confirmation relies on nothing from it.
void pdaemdevoreal(const std::string& affected_type, long affected_number, const std::string& doc_type,
                   long doc_number);
// The ticket posting: the back-office work of a queued ticket, which gets no
// document of its own: the stock of its product lines leaves the branch's
// sales depot. No commit.
void pdaemon919(const std::string& doc_type, long doc_number, const Date& doc_date);
// Freight forwarding of an invoice whose addendum begins "FLETE:", after the
// confirmation's commit: the invoice's transport route becomes
// k_freight_route. No commit of its own.
void penvipos2(const std::string& doc_type, long doc_number);
// DOCUME.DocuViaTra of an invoice forwarded by freight (0: none).
constexpr long k_freight_route = 1;

// The steps the confirmation hands documents on to. Each defaults to the
// procedure of the same name above; an installation (or a test) may put its
// own in place. Returns the steps in force before.
struct ConfirmationSteps {
  std::function<void(const std::string&, long, const std::string&, long)> devoreal;
  std::function<void(const std::string&, long, const Date&)> ticket;
  std::function<void(const std::string&, long)> freight;
};
ConfirmationSteps set_confirmation_steps(ConfirmationSteps steps);

// Called by the confirmation at each point where the work so far would
// commit ("pending", "audit", "entry", "commit", "done"), so tests can stop
// the program there. Returns the hook in force before.
using ConfirmationCheckpoint = std::function<void(const std::string& point)>;
ConfirmationCheckpoint set_confirmation_checkpoint(ConfirmationCheckpoint hook);

// Steps of the daemon that nothing calls; each returns at once and changes
// nothing, in the database or in its arguments.
void pdaem77(const std::string& type, long number, const std::string& type3, long number3, long currency,
             const std::vector<std::string>& objects, long last, const Date& date, const Decimal& amount, long which);
void pdaem771(const std::string& account_type, const std::string& account_number, const std::string& doc_type,
              const std::string& doc_number, long last_movement);
void pdaemon9(const std::string& doc_type, long doc_number, const Date& date);
void pdaem915(const std::string& doc_type, long doc_number, const std::vector<std::string>& objects, long line);

// The nightly price activation: hands every dated price of yesterday and
// today to the price step, until past 05:30:00 or cancelled. No commit of
// its own.
void pdaemon6();

}  // namespace brevant
