// The receivables: instalment planning from payment profiles, pending amounts
// and status of documents, the customer's balance and credit window with the
// card calendar, customer notes, the rows of refunds and collections, the
// application of payments and the settlement of collections, coupon
// settlement and the accounts of financial instruments. Each is a procedure:
// results come back through its reference parameters, none reports an error,
// and only those that say so commit.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// The payment profile code of a down-payment row.
constexpr long k_down_payment_profile = 999;

// Plans the instalment rows of one document line. In plan mode the rows are
// the document's own; a credit note ("NC...") naming the document it credits
// writes payment rows on that document instead, each share of a due date on
// that document's instalment of the date and profile up to what it still
// owes, the rest on its next owing instalments in due order (on the share's
// own date only what none owes); a credit note's down payment (what the till
// gave back of the line) is paid on no document: the rest of the amount is,
// nothing when the down payment is the amount or more. Rows hold cents, and the row
// that brings the profile's shares to 100 % takes the rest: the rows of one
// call add up to the amount rounded to the cent. `amount` comes back as the
// amount planned (after the down payment, with interest), or 0 when a credit
// note is refused; `instalment_class` comes back completed with the profile's
// payment class; the affected document is set to the document itself in plan
// mode. With a fold the rows are kept in it (see InstalmentFold); without one
// each is written as it comes. No commit.
class InstalmentFold;
void pkplanif(const std::string& doc_type, long doc_number, Decimal& amount, long profile,
              std::string& instalment_class, const Date& doc_date, std::string& affected_type,
              long& affected_number, const Decimal& down_payment, const Decimal& annual_rate,
              long client, InstalmentFold* fold = nullptr);
// A document planned after credit notes already paid on it (their payment
// rows stand on their own due dates): when any of its instalments (due date
// and class) is paid past its amount, each note's payment rows are fitted to
// its instalments again as the planner's credit-note mode fills them, in due
// order up to what each still owes, what none owes on the last one. What
// each note paid in all is unchanged. The fold is written first. No commit.
void pkfitpaid(const std::string& doc_type, long doc_number, InstalmentFold* fold = nullptr);
// The instalment rows planned in one unit of work (commits held), folded: the
// amounts that fall on one row are added up and each row is written once by
// write(), the new rows together in one insert, a row that was there already
// read for update and added to. Nobody sees the in-between values inside the
// one transaction, so the rows written are the same. The planner writes the
// fold itself before it reads VENCIM. Nothing is written unless write() is
// called: a fold dropped without it is abandoned with its unit.
class InstalmentFold {
 public:
  InstalmentFold();
  ~InstalmentFold();
  InstalmentFold(const InstalmentFold&) = delete;
  InstalmentFold& operator=(const InstalmentFold&) = delete;
  // Writes the rows and forgets them. Only the confirmation of the document
  // itself writes its rows, under the lock of its queue row; a row inserted
  // meanwhile by another program abandons the unit as a lock does.
  void write();

  struct Rows;
  Rows& rows() { return *rows_; }

 private:
  std::unique_ptr<Rows> rows_;
};

// Recomputes an open document's pending amount and status from its
// instalments (debit documents) or its unused credit (credit documents) and
// stores them in DOCUME. Commits. With OpenAndSettled a settled debit
// document (status 2) is recomputed too, so that it follows its
// instalments after a credit note; other statuses are left alone.
enum class PendingOf { Open, OpenAndSettled };
void pajust2(const std::string& doc_type, long doc_number, PendingOf which = PendingOf::Open);
// The credit left on a document: its total (or `amount` as passed when the
// document is missing) less what it paid on rows due up to `date`.
void pgetcred(const std::string& doc_type, long doc_number, const Date& date, Decimal& amount);
// The status of an open document by its pending amount, which comes back
// at 0 when it was below: settled (2) below 0.5, else open (0).
long status_of_pending(Decimal& pending);
// Adds to `amount` what the document paid on other documents' instalments.
void pgetpagad(const std::string& doc_type, long doc_number, Decimal& amount);
// 1 for a debit document ("DEVO...", "FC...", "DC..."), else 0.
void pesdeb(const std::string& doc_type, int& flag);

// Moves the customer's balance and credit window by one document and leaves
// a memo row. No commit of its own (a window note commits, see paudideu).
void psaldos(const std::string& doc_type, long doc_number);

// The part of a document that enters (debit documents) or frees (credit
// documents) the customer's credit window, in the document's currency:
// `debit` comes back as the part that enters; `credit` arrives with the
// amount to test and comes back as the part that frees, and `date` comes back
// as the document's issue date. In force from the start: pwindebe and
// pwincred. With an empty function the whole document counts, and a credit
// moves the window at its issue date.
struct CreditWindowParts {
  std::function<void(const std::string& doc_type, long doc_number, Decimal& debit)> debit;
  std::function<void(const std::string& doc_type, long doc_number, Date& date, Decimal& credit)> credit;
};
// Installs the window rules; returns the ones in force before.
CreditWindowParts set_credit_window_parts(CreditWindowParts parts);
const CreditWindowParts& credit_window_parts();

// Appends a numbered note line to the customer's notes. A leading "." marks
// the note (status 1) and is removed from the caller's text. Commits.
void paudideu(long client, std::string& note);

// Redeems every pending coupon of that number whose value matches the amount
// paid (both rounded to whole units). Commits.
void pfixcupo(const std::string& coupon, const Decimal& amount, long user, const DateTime& stamp,
              const std::string& doc_type, long doc_number);

// The account an instrument's movement takes in a state: the bank account's
// when one is named, else the instrument type's in that currency. `account`
// is changed only when a row is found.
void pofstimp(long state, const std::string& instrument_type, long currency, long bank,
              const std::string& bank_account, Decimal& account);
// A bank's name; unchanged when the bank does not exist.
void pgetbcod(long bank, std::string& name);

// One closing rule of a card's closing code, with its window worked out
// against a reference date.
struct ClosingRule {
  long currency = 0;        // 0 serves every currency
  std::string kind;         // "@", "G", "X", "N" or any other
  std::string pattern;      // instalment-type pattern, "?" matches any character
  std::string start_mode;
  long start_number = 0;
  std::string end_mode;
  long end_number = 0;
  Date start, end;          // the window, both days included
};
// The closing rules of a closing code in ascending rule number, each with its
// window against `reference` (a month's last day): rule set "A" is rules 101
// to 200, any other 1 to 100. `rules` and `count` are replaced; a code without
// a CIERRES row gives none. A cancelled run keeps the rules read so far, each
// with its window.
void pcieinfo(long closing_code, const Date& reference, const std::string& rule_set,
              std::vector<ClosingRule>& rules, long& count);

// The plan type of a payment profile ("T" a card plan); blank when the
// profile does not exist.
void pgetplaztip(long profile, std::string& plan_type);

// The part of a debit document that enters the customer's credit window: its
// ordinary instalments due within a month of its date and its card
// instalments that a closing rule of its statement takes. Never below 0.
void pwindebe(const std::string& doc_type, long doc_number, Decimal& debit);
// The part of a credit document's amount (`credit` as passed) that frees the
// window: the amount less what the document paid on instalments beyond the
// window. Comes back between 0 and the amount passed; `date` comes back as
// the document's issue date when the document exists.
void pwincred(const std::string& doc_type, long doc_number, Date& date, Decimal& credit);

// Records what a collection, payment or refund does to a document: the own
// row of the affected document, a payment row on a debit document (capped at
// its pending, `amount` comes back as what was recorded, with the withholding
// credit) or a payment row of a credit-side document; and the capital
// instalment of a capital folder. No commit (the capital posting commits).
void pvencim(const std::string& affected_type, long affected_number, const std::string& doc_type,
             long doc_number, const Date& date, Decimal& amount, long profile, const std::string& instalment_type,
             const Date& capital_date);

// Applies `amount` of the applied document to the target's instalments from
// `date` on, writes the payment rows, lowers the target's pending amount,
// recomputes the applied document and hands back in `amount` what was not
// applied. Commits.
void pdaemon3(const std::string& target_type, long target_number, const std::string& applied_type,
              long applied_number, const Date& date, Decimal& amount);

// Lowers a document's pending amount by an amount settled and sets its status
// to 0 (still pending) or 2 (settled). Commits.
void pdaemon4(const std::string& doc_type, long doc_number, const Decimal& amount);

// Settles up to ten collection documents (type in characters 1 to 7, number
// in 8 to 14 of each entry; the first empty entry ends the list) against the
// paying document, for the rows of owing documents in `currency`; `amount` is
// lowered by what was recorded. Commits.
void pdaemon8(const std::string& paying_type, long paying_number, const std::vector<std::string>& collections,
              long currency, Decimal& amount);

// The same application for a target not yet confirmed (status -9), which
// pdaemon3 hands over whole: the payment rows, the pending amount lowered
// (a remainder below 1 settles it), the audit record, the applied document
// recomputed and what was not applied handed back; the target keeps its
// status -9 for its own confirmation. Commits.
void pdcflag(const std::string& target_type, long target_number, const std::string& applied_type,
             long applied_number, const Date& date, Decimal& amount);

// Confirms a document not yet confirmed (status -1) before a collection
// settles it: its status becomes 0 and `status` comes back 0, with an audit
// record "Confirmado: " + type + number under `user`. A document confirmed
// before (status 0 or more) answers 1, so that its entry and balance are
// not made twice; another status below 0 comes back as it is, and a missing
// document leaves `status` as passed. No commit of its own.
void pputzero(const std::string& doc_type, long doc_number, int user, long& status);

// The date of the client's last collection: the issue date of its latest
// confirmed payment ("PAG...") or collection document ("CC..."); empty when
// it has none.
void pgetlastcob(long client, Date& date);
// How far the client's collections reach: the latest due date of an
// instalment that a confirmed payment or collection document of the client
// paid; empty when they paid none.
void pgetlastcobf(long client, Date& date);
// The limit from which payments on ordinary instalments no longer free the
// credit window: the day after the closing of the client's statement that
// lies `kind` statements ahead of `doc_date` ("1V": one; the number before
// the "V"). The closing is that month's closing day on the client's card
// calendar (its last day for 0, 28 and more, or without a calendar row);
// a client without a card calendar closes on the same day of the month, so
// the limit is then the document date plus a month and a day.
void pgetapecli(long client, const Date& doc_date, const std::string& kind, Date& limit);

// The services that these procedures reach without depending on the
// subsystems that give them; the program installs them. The first three are
// installed by install_back_office_services() (daemon/services.h), which
// udemonio and brevant-refund call at start and which the tests that
// confirm call too; a program that confirms or refunds sales refuses to
// start without them. The others are this subsystem's own procedures,
// in force from the start; a test puts its own in their place.
struct ReceivablesServices {
  // Capital instalment of a folder (the accounting's capital posting).
  // Required.
  std::function<void(const std::string& folder_type, long folder_number, const Decimal& amount, const Date& date,
                     const std::string& doc_type, long doc_number)>
      capital_instalment;
  // One audit record (the session's audit). Required.
  std::function<void(int user, const std::string& text)> audit;
  // The sales accounting entry of a document. Required.
  std::function<void(const std::string& doc_type, long doc_number)> sale_entry;
  // Confirms a document not yet confirmed; `status` arrives -1 and comes
  // back 0 when the document is confirmed (pputzero). Empty: the document
  // stays unconfirmed, so the settlement posts no entry and moves no
  // balance for it, and records the payment only.
  std::function<void(const std::string& doc_type, long doc_number, int user, long& status)> confirm = pputzero;
  // Applies a payment to a target flagged -9, handing back what it left
  // (pdcflag). Empty: nothing is applied to such a target and the whole
  // amount comes back.
  std::function<void(const std::string& target_type, long target_number, const std::string& applied_type,
                     long applied_number, const Date& date, Decimal& amount)>
      flagged_application = pdcflag;
  // The dates of a client's last collection, as the card window rules test
  // them (pgetlastcob, pgetlastcobf; empty when the client has none).
  // Empty: no collection is known, as for a client without one.
  std::function<void(long client, Date& date)> last_collection = pgetlastcob;
  std::function<void(long client, Date& date)> last_collection_closing = pgetlastcobf;
  // The limit from which payments on ordinary instalments no longer free
  // the window, for installations whose switch asks for it (pgetapecli).
  // Empty: the document's date plus one month and one day.
  std::function<void(long client, const Date& doc_date, const std::string& kind, Date& limit)> limit_date =
      pgetapecli;
};
// Installs the services; returns the ones in force before.
ReceivablesServices set_receivables_services(ReceivablesServices services);
const ReceivablesServices& receivables_services();

}  // namespace brevant
