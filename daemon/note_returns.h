// What a credit note may return of its invoices and what it books for it.
//
// The rule: what a note pays is what its entry takes off the customer's
// account, to the cent, in every column, after every note and in any order,
// so an invoice's pending amount, what its instalments owe and what the
// customer's account nets over it and its notes are one amount.
//
// - A note's line returns the invoice's lines of its own product and class
//   (a charge, a product line that plans due dates, or one that does not),
//   what is left of them; one that finds none of its class, or more than is
//   left, is refused (13), nothing written.
// - A charge returns the invoice's charge of its own price and surcharge,
//   first the one after the line its line before returned, on the account
//   that charge was booked on; a negative charge (a discount) returns the
//   invoice's negative charge of its price as it was given.
// - A direct line of 0.10 or less that finds no charge of its price left is
//   the note's own rounding: it returns nothing of the invoice. A note's own
//   roundings together are one rounding, 0.10 or less either way, or the
//   note is refused (13); so is one line of them past 0.10 (priced 0.10
//   with a surcharge, or 3 x 0.04), whatever the others. A line that was its note's own rounding stays so
//   for the invoice's later notes (marked on its DOCULI row), so replaying
//   the notes in another order never turns a return into a rounding.
// - What a note pays goes instalment by instalment up to what each owes;
//   what none owes goes on a payment row of its own, merged with none.
// - A note that returns any booked line of its invoice, however small, is a
//   document: it books what it returns and pays that. A note of only its own
//   roundings, 0.10 or less, is a rounding only: it books nothing, pays
//   nothing and marks nothing returned.
// - A line that gives back less than nothing (a negative quantity, a product
//   line of a negative price, a negative charge the invoice has none of left,
//   a negative line naming no invoice) is refused (14).
// - Each part a note's line returns takes back the cost of sales its invoice
//   line booked, by the running sum on that line.
//
// The running books (RunningBooks) follow each invoice as it was booked,
// group by group, with what its notes confirmed before: a note's line
// books the cents that bring its group's running sum to where it stands
// after it, so the notes of an invoice returned whole book it back to the
// cent in any order.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "accounting/accounting.h"
#include "daemon/confirmation_rules.h"
#include "runtime/data/procedure.h"
#include "runtime/support/decimal.h"

namespace brevant::note_returns {

// What a document of no stock may total, either way, and be a rounding only;
// and what a direct line may amount to, either way, and be a till's rounding.
inline const Decimal k_rounding_only_total = Decimal(1) / Decimal(10);

inline bool begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The columns of a queue line (P07439) that its confirmation uses.
struct QueueLine {
  std::string kind, priority, affected_type;
  Decimal quantity, price, product, discount, bonus, vat_rate, surcharge, paid_at_till;
  long usual = 0, list = 0, table = 0, waiter = 0, doctor = 0, profile = 0, affected_number = 0, number = 0;
  // The accounts its books go by: the sales account and the VAT account
  // (its tax code's) its entry posts it on (see AccountChain).
  Decimal sales_account, vat_account;
  // A credit note's line (or part of one): the line of its invoice it
  // returns, by its place in the invoice's lines; -1 for none; and what that
  // line sold and what its notes had returned of it before this part.
  long returns = -1;
  Decimal sold_quantity, returned_before;
  // A note's till rounding: a direct line of 0.10 or less of a price its
  // invoice charges nowhere, the note's own (see RunningBooks::own_rounding).
  bool own_rounding = false;
};

// The amounts of a queued line, unrounded, by its kind.
SaleLineAmounts amounts_of(const QueueLine& l);
// What a queued line credits: its net and VAT.
Decimal credited_amount(const QueueLine& l);
// A note's line that names an invoice ("FC...").
bool credits_invoice(const QueueLine& l);
// The invoices a credit note's lines name, each once, in their order.
std::vector<DocumentKey> credited_invoices(const std::vector<QueueLine>& lines);
// A till's rounding: a direct line of 0.10 or less, either way.
bool rounding_sized(const QueueLine& l);
// A till's rounding in kind: one of its size, or a direct line priced at one
// (0.10 or less) that comes to more, which as a note's own rounding is past
// the rounding a note may have.
bool rounding_kind(const QueueLine& l);
// "FC 101".
std::string shown_document(const std::string& type, long number);

// A document's books by the groups its entry posts on: the revenue of a
// product at a rate on its sales account, by the line's class (a direct
// line; a product line that plans due dates or one that does not), and the
// VAT of a rate on its VAT account by whether its lines plan due dates, so
// what the notes pay follows what the invoice planned. Each group holds its
// amount exact (as the lines give it) and at cents (as the books keep it).
using RevenueGroup = std::tuple<Decimal, Decimal, long long, char, Decimal>;
using VatKey = std::pair<Decimal, Decimal>;  // a rate and a VAT account
using VatGroup = std::tuple<Decimal, Decimal, bool>;
inline VatKey vat_key(const VatGroup& g) { return {std::get<0>(g), std::get<1>(g)}; }
struct Booked {
  Decimal exact, cents;
};
// A confirmed note's line of its own rounding: the note's type and
// number, the product, quantity and price.
using OwnKey = std::tuple<std::string, long, long long, Decimal, Decimal>;
struct GroupBooks {
  std::map<RevenueGroup, Booked> revenue;
  std::map<VatGroup, Booked> vat;
};
char line_class(const QueueLine& l);
RevenueGroup revenue_group(const QueueLine& l);
VatGroup vat_group(const QueueLine& l);
// What a document of these lines books: each line its net at the cent (as
// its DOCULI row keeps it), each revenue group the sum of its lines'; the
// VAT of each rate and VAT account on the sum of its lines' cents.
GroupBooks books_of(const std::vector<QueueLine>& lines);

// The accounts of a document's lines, in their order, as its entry posts
// them (the sales account handed from line to line), each line's VAT
// account that of its tax code at the document's date.
class AccountChain {
 public:
  AccountChain(const std::string& doc_type, long currency, long customer, const Date& date)
      : rules_(sale_account_rules(doc_type, currency, customer, std::string(4, ' '), date)) {
    ZrnTable zrn;
    pcargar2(taxes_, zrn, date);
  }
  // The next line's accounts; `account_` moves on with them.
  void next(QueueLine& l) {
    SalesLine line;
    line.product = static_cast<long>(l.product.to_integer());
    line.list = l.list;
    line.rate = l.vat_rate;
    line.plazo = l.profile;
    line.kind = is_direct_kind(l.kind) ? SaleLineKind::Direct : SaleLineKind::Product;
    long code = 0;
    sale_line_account(rules_, line, 0, account_, code);
    l.sales_account = account_;
    l.vat_account = !is_direct_kind(l.kind) && code >= 1 && code <= 20 ? taxes_.at(static_cast<int>(code), 4)
                                                                       : Decimal();
  }
  // The account the next line gets from this one.
  void carry(const Decimal& account) { account_ = account; }

 private:
  SaleAccountRules rules_;
  TaxTable taxes_;
  Decimal account_;
};

// What one line books, at cents, and where its revenue group's and its
// VAT account's running sums stood before it.
struct LineBooked {
  Decimal net, vat, net_before, vat_before;
};
// A booked invoice's DOCULI row as its notes read it: its product, what they
// returned of it, the unit costs it keeps, its Precio2 (where its entry
// keeps the first in first out unit it valued the line at) and the costing
// criterion it was written under.
struct KeptRow {
  long long product = 0;
  Decimal returned;
  UnitCosts costs;
  Decimal precio2;
  std::string criterion;
};

// The running sums of a document's groups, and the document they follow:
// the document itself as it books its own lines (each line's net at the
// cent, its VAT the cents its rate and account's running sum takes), or,
// for the notes of an invoice, the invoice as it was booked, with what its
// notes confirmed before. A line's cents on each group are those that bring
// the group's running sum to where it stands after it, so the lines of a
// document book its VAT per rate and account to the cent and the notes of
// an invoice returned whole book every one of its groups back, to the
// cent, in any order. Notes of an invoice that was never queued follow
// what the invoice books of what they credited: each revenue group at the
// cent and the VAT of each rate and account on their sum.
struct RunningBooks {
  std::optional<GroupBooks> whole;  // none: the invoice was never queued
  bool own = false;                 // the document's own lines
  // The invoice's lines with their accounts, in their order (none when it
  // was never queued), what of each its notes have not returned yet, and
  // the one the note's line before returned (-1: none yet).
  std::vector<QueueLine> sold;
  std::vector<Decimal> unreturned;
  long last_returned = -1;
  // The invoice holds its notes to what is left of its lines (it was queued
  // and has lines).
  bool holds = false;
  // What its notes returned of each line, as the invoice's DOCULI rows keep
  // it (kept_rows: they line up with its queued lines), and the unit costs
  // each row keeps.
  std::vector<Decimal> kept;
  std::vector<KeptRow> kept_costs;
  bool kept_rows = false;
  // The invoice is booked (it has its DOCUME row and entry), at its date.
  bool booked = false;
  Date date;
  // The exact sums so far, by group.
  std::map<RevenueGroup, Decimal> revenue;
  std::map<VatGroup, Decimal> vat;
  // Where they stand at cents: each revenue group, the VAT of each rate and
  // account, and the total (the customer's), as the books posted them.
  std::map<RevenueGroup, Decimal> revenue_at;
  std::map<VatKey, Decimal> rate_at;
  Decimal total_at;

  // The invoice's lines a note's line returns from, in the order it takes them.
  std::vector<long> alike_lines(const QueueLine& l) const;
  // The note's own rounding: returns nothing of the invoice.
  bool own_rounding(const QueueLine& l) const;
  // What the invoice's lines alike to a note's line have left.
  Decimal left_of(const QueueLine& l) const;
  // A note's line in the parts it returns of the invoice's lines;
  // `too_much` is set when they have less left than the line returns.
  std::vector<QueueLine> take(const QueueLine& l, bool& too_much);
  // What the notes returned of each invoice line, as its DOCULI rows keep it.
  void keep(const std::map<long, KeptRow>& rows);
  // The positions of what the earlier notes credited (add()), for the next
  // note's lines.
  void start();
  // What the line books, the positions moved past it.
  LineBooked next(const QueueLine& l);
  // What an earlier note's line credited.
  void add(const QueueLine& l);

 private:
  const QueueLine& followed(long at) const;
  static bool sold_alike(const QueueLine& a, const QueueLine& b);
  std::map<VatGroup, Booked> as_booked() const;
  static Decimal cents_of(const std::map<VatGroup, Booked>& v, const VatGroup& g);
  template <class Key>
  static const Booked* find(const std::map<Key, Booked>& groups, const Key& key);
  template <class Key>
  static Decimal next(const std::map<Key, Booked>* groups, std::map<Key, Decimal>& sums, const Key& key,
                      const Decimal& amount);
};

// A credit note's invoices, each as its lines name it: each must be
// confirmed (into DOCUME, or as rounding only), or the note waits behind it
// while it is queued and is refused when it was refused; a confirmed one
// must be in the note's currency and have left what the note credits. Gives
// 0 (take the note), k_awaits_invoice (with the invoice in `awaited`) or a
// refusal number (with its reason); `before` gets the running books of each
// invoice with the notes confirmed earlier on it.
long check_credited_invoices(Procedure& p, const std::vector<QueueLine>& lines, long currency, std::string& reason,
                             std::pair<std::string, long>& awaited, std::map<DocumentKey, RunningBooks>& before,
                             AccountChain& chain);

// What a note returned of an invoice's line (its number), kept on the line.
void keep_returned(Procedure& p, const DocumentKey& invoice, long line, const Decimal& quantity);
// A note's line (its number) that is its own rounding, marked on the line.
void keep_own_rounding(Procedure& p, const DocumentKey& note, long line);

}  // namespace brevant::note_returns
