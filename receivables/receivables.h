// The receivables: instalment planning from payment profiles, pending amounts
// and status of documents, the customer's balance and credit window, customer
// notes, coupon settlement and the accounts of financial instruments. Each is
// a procedure: results come back through its reference parameters, none
// reports an error, and only those that say so commit.
#pragma once

#include <functional>
#include <string>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// The payment profile code of a down-payment row.
constexpr long k_down_payment_profile = 999;

// Plans the instalment rows of one document line. In plan mode the rows are
// the document's own; a credit note ("NC...") naming the document it credits
// writes payment rows on that document instead. `amount` comes back as the
// amount planned (after the down payment, with interest), or 0 when a credit
// note is refused; `instalment_class` comes back completed with the profile's
// payment class; the affected document is set to the document itself in plan
// mode. No commit.
void pkplanif(const std::string& doc_type, long doc_number, Decimal& amount, long profile,
              std::string& instalment_class, const Date& doc_date, std::string& affected_type,
              long& affected_number, const Decimal& down_payment, const Decimal& annual_rate,
              long client);

// Recomputes an open document's pending amount and status from its
// instalments (debit documents) or its unused credit (credit documents) and
// stores them in DOCUME. Commits.
void pajust2(const std::string& doc_type, long doc_number);
// The credit left on a document: its total (or `amount` as passed when the
// document is missing) less what it paid on rows due up to `date`.
void pgetcred(const std::string& doc_type, long doc_number, const Date& date, Decimal& amount);
// Adds to `amount` what the document paid on other documents' instalments.
void pgetpagad(const std::string& doc_type, long doc_number, Decimal& amount);
// 1 for a debit document ("DEVO...", "FC...", "DC..."), else 0.
void pesdeb(const std::string& doc_type, int& flag);

// Moves the customer's balance and credit window by one document and leaves
// a memo row. No commit of its own (a window note commits, see paudideu).
void psaldos(const std::string& doc_type, long doc_number);

// The part of a document that enters (debit documents) or frees (credit
// documents) the customer's credit window, in the document's currency, as the
// card-calendar window rules compute it: `debit` comes back as the part that
// enters; `credit` arrives with the amount to test and comes back as the part
// that frees, and `date` comes back as the document's issue date. While no
// rules are installed (an empty function) the whole document counts, and a
// credit moves the window at its issue date.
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

}  // namespace brevant
