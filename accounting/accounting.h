// Accounting entries: the day's journal entry of a journal, journal line
// posting with its totals, numbering and monthly balances, the account
// look-ups, the sales account and tax table of a sale, and the entries of a
// confirmed sale, of a sale settled by financial instruments and of a capital
// instalment. Each is a procedure: results come back through reference
// parameters and nothing is reported to the caller.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant {

// Journal types of CABAST.Tipo_diari.
constexpr long k_journal_general = 1;  // "GEN"
constexpr long k_journal_cash = 2;     // "CYF"
constexpr long k_journal_sales = 3;    // "VEN"
constexpr long k_journal_stock = 4;    // "COM"
constexpr long k_journal_cost = 5;     // "CDV"

// A day's entry stops being reused once its line counter passes this.
constexpr long k_entry_reuse_limit = 99800;

// Finds the day's entry of a journal (system code), kind, date, branch and
// user, or opens a new one numbered from NUMAST; `entry` comes back as its
// number. `form` is replaced by the journal's preference row when there is
// one; `user` 0 means the user logged on here (1 when none) and comes back as
// the user used. Commits.
void pcassis(const std::string& system, const std::string& kind, const Date& date, long branch, long& entry,
             std::string& form, long& user);
// Inserts a new entry header with zero totals. Commits.
void pgencab(long entry, const Date& date, long journal_type, long user, long branch, const std::string& kind);

// The auxiliary account of a party in a currency replaces `account` when one
// above 0 is recorded.
void pauxrub(const std::string& type, long number, long currency, Decimal& account);
// The associated folder of a folder; both outputs unchanged when the folder
// is missing.
void pcarpaso(const std::string& type, long number, std::string& assoc_type, long& assoc_number);
// The sales account of a product's subfamily (0 without a subfamily row);
// unchanged when the product is missing.
void pgetvenimp(long product, Decimal& account);
// The folder's own account; 0 when the folder has none or is missing.
void pcarpimpu(const std::string& type, long number, Decimal& account);

// One posting into a journal entry, the values pgrlinew takes.
struct LinePosting {
  long entry = 0;
  Decimal account;
  Decimal amount;     // signed, in `currency`
  Date rate_date;
  long currency = 1;
  std::string side = "D";  // "D" debit, "H" credit
  std::string description;  // the line concept, kept to 30 characters
  std::string voucher;     // kept to 22 characters
  long branch = 0;         // in/out: 100 or more comes back as 99
  std::string folder_type;
  long folder_number = 0;
  long sector = 0;
  long section = 0;
  std::string form;  // "R" merges into an equal line of the entry
  // Amounts the caller computed, used when other_currency is not 0 (nor 90)
  // and given_mn is not 0.
  Decimal given_mn;
  Decimal given_us;
  Decimal given_other;
  long other_currency = 0;  // 90: no given amounts, and the line is accrued
  // The given amounts are the line's even when given_mn is 0: a rounding
  // line of the dollar column alone.
  bool given_only = false;
  // Out: the national and dollar amounts the line was posted with (at
  // cents, never below 0) and its side after the sign rule (a negative amount turns the
  // side over); when nothing was posted the amounts are 0 and the side is the
  // one given.
  Decimal posted_mn;
  Decimal posted_us;
  std::string posted_side;
};
// Posts one line: the header totals, the line (new or merged), the line
// counter and the monthly balance; audits a blocked period and lines without
// a balance. Writes nothing when every amount is 0. Only `line.branch` and
// the posted amounts and side come back changed. With a fold the header, line and balance are kept in it (see
// PostingFold); without one each is written as it comes. Commits.
class PostingFold;
void pgrlinew(LinePosting& line, PostingFold* fold = nullptr);
// The postings of one unit of work (commits held), folded: each entry header
// is read once and written once with its final totals and line counter, the
// new lines go in together, and the monthly balances are read together once
// and each written once, all by write(). Nobody sees the in-between values
// inside the one transaction, so the rows written are the same. While
// postings are kept, nothing but pgrlinew reads CABAST, LINAST or COSAME:
// the sales entry writes the fold before it looks for an entry (pcassis), and
// the fold's owner writes it before anything else reads them. Nothing is
// written unless write() is called: a fold dropped without it is abandoned
// with its unit.
class PostingFold {
 public:
  PostingFold();
  ~PostingFold();
  PostingFold(const PostingFold&) = delete;
  PostingFold& operator=(const PostingFold&) = delete;
  // Writes what the fold holds and forgets it (a balance inserted meanwhile
  // by another program is read again and added to, so no posting is lost).
  void write();

  struct Rows;
  Rows& rows() { return *rows_; }

 private:
  std::unique_ptr<Rows> rows_;
};

// The next line number of an entry, recorded in CABAST.Cult_numer; `line`
// unchanged without a header. Commits.
void psumras(long entry, long& line);
// The line number after `counter` that no line of the entry holds: one more
// than the highest line from counter + 1 on, or counter + 1 when none.
long free_line_after(long entry, long counter);
// CONPRE.DeFecAS of row 0; unchanged without the row.
void pfecbloq(Date& blocked);

// The sales account and tax code of a document line. `tax_code` 100 marks
// the list as certain; otherwise the sales lists holding the product are
// scored against the list, currency and line rate. A doubtful choice is
// audited when `entry` is above 0.
void pgetivli(long list, long product, long& tax_code, long currency, long entry, Decimal& account,
              const Date& date, const Decimal& line_rate);

// The tax table of a sale: rows 1 to 20 by tax code, columns 1 to 10 (1 rate,
// 2 base, 4 "IV" account, 5 "IC" account, 9 and 10 partial rates); rows 21
// and 23 column 10 the basic and minimum second rates.
class TaxTable {
 public:
  static constexpr int k_rows = 23;
  static constexpr int k_cols = 10;
  Decimal& at(int row, int col) { return cells_[row - 1][col - 1]; }
  const Decimal& at(int row, int col) const { return cells_[row - 1][col - 1]; }
  void clear();

 private:
  Decimal cells_[k_rows][k_cols];
};
// The accounts table handed along with the tax table; only cleared here.
class ZrnTable {
 public:
  static constexpr int k_rows = 23;
  static constexpr int k_cols = 8;
  std::string& at(int row, int col) { return cells_[row - 1][col - 1]; }
  void clear();

 private:
  std::string cells_[k_rows][k_cols];
};
// Clears both tables and loads every tax code up to 20 in force at `date`.
void pcargar2(TaxTable& table, ZrnTable& zrn, const Date& date);

// The unit costs the cost-of-sales lines are valued with: national, own
// currency and dollars.
struct UnitCosts {
  Decimal mn, mo, us;
};
// Where the cost of a sold line comes from: first in first out for a
// quantity at a date, and a product's cost at a date by a criterion (cost
// list, labour flag, recipe date handed from line to line). The defaults are
// the costing subsystem's pgetfifk and pgetcosz.
struct SaleCostSource {
  std::function<UnitCosts(long product, const Date& date, const Decimal& quantity)> fifo;
  std::function<UnitCosts(long product, const std::string& criterion, long cost_list, const Date& date,
                          const std::string& labour, Date& recipe_date)>
      by_criterion;
};
// Installs a source (an empty member keeps the default); returns the one in
// force before.
SaleCostSource set_sale_cost_source(SaleCostSource source);
UnitCosts sale_fifo_costs(long product, const Date& date, const Decimal& quantity);
UnitCosts sale_criterion_costs(long product, const std::string& criterion, long cost_list, const Date& date,
                               const std::string& labour, Date& recipe_date);

// The one rule for the amounts of a line of a sale, unrounded, which the
// document's totals, its lines, the ticket posting and the sales entry's tax
// table all take. A product line's net is its price less its bonus and its
// discount, times its quantity; its VAT is the net at the line's rate, and
// its net is its tax code's taxable base. A direct line (a charge of its own,
// such as a delivery) is its net with its surcharge, and carries no VAT and
// no taxable base whatever product it names: the till printed it untaxed, and
// its entry does not tax it either.
enum class SaleLineKind { Product, Direct };
struct SaleLineAmounts {
  Decimal net;     // a direct line's with its surcharge
  Decimal vat;     // 0 for a direct line
  Decimal base;    // what it adds to its tax code's base
};
// (1 - bonus %) x (1 - discount %).
Decimal sale_line_factor(const Decimal& bonus, const Decimal& discount);
SaleLineAmounts sale_line_amounts(SaleLineKind kind, const Decimal& price, const Decimal& quantity,
                                  const Decimal& bonus, const Decimal& discount, const Decimal& surcharge,
                                  const Decimal& vat_rate);
// What a line whose net is `net` adds to its tax code's base.
Decimal sale_line_base(SaleLineKind kind, const Decimal& net);
// The VAT of a document at one rate on one VAT account: the rate on the sum
// of the nets at the cent (their DOCULI.DocuNetoLi) of its lines of that
// rate whose tax code posts on that account, rounded to the cent once. The
// document's VAT (DOCUME.DocuIva) is the sum of these, and its entry's tax
// line of an account and rate is this on the bases of the codes posting
// there, so the document and its books never differ by a cent of VAT.
Decimal vat_of_base(const Decimal& base, const Decimal& rate);
// A part of a document's amount that follows a running sum (of the invoice
// a credit note credits, or of the document's own lines): where the sum
// stood before it and the amount, in the document's currency, at cents.
// Such an amount is posted in national currency and dollars as the running
// sum's conversion after it less its conversion before it, so the lines of
// the notes of an invoice returned whole add up, in every column, to what
// the invoice posted.
struct RunningPart {
  Decimal before, amount;
};
// A document's VAT at one rate on one VAT account, as its confirmation
// booked it, by the running sums it follows.
struct RateTax {
  Decimal rate;
  Decimal account;  // the tax codes' sales tax account
  Decimal tax;
  std::vector<RunningPart> parts;
};
// A credit note's line that takes back part of a booked invoice's line: the
// quantity that line sold, what its notes took back of it before, and the
// unit costs its entry valued it at when they are known (its stored costs),
// or, better, the cost its entry booked for all it sold, at the cent. The
// part's cost of sales is the running sum of the line's booked cost (that
// cost, or its unit costs times what it sold, at the cent) after it less
// before it, so the notes of a line returned whole take back its cost to
// the cent, in every column, whichever note takes which part.
struct ReturnedCost {
  Decimal sold, before;
  std::optional<UnitCosts> unit;    // none: valued as the note's own line
  std::optional<UnitCosts> booked;  // what the line's entry booked, in all
};
// What a booked sale's entry put on its line's cost of sales, at the cent,
// in pesos (mn) and dollars (us), for all the line sold: what the entry
// keeps on the line (DOCULI DocuBrutoL and DLinCapita, which the
// confirmation writes 0), taken only when both agree with the unit costs
// kept beside them (LogCosMN, LogCosUS), or, for a line an earlier daemon or another
// program booked, its cost line in the day's cost-of-sales entry (by the
// document's voucher, the product's description and cost account, line by
// line in their order). None when neither tells (a summarised entry, a
// line whose kept unit costs disagree with what is found): the caller then
// values it at its kept unit costs, as the old entry did.
std::optional<UnitCosts> booked_sale_cost(const std::string& type, long number, long line);
// What a line keeps in one of those columns for `booked`, what its cost
// lines booked in that currency at the cent, beside `unit`, the unit cost it
// keeps at four decimals: the booked cost itself; or, where the unit times
// the quantity comes past the column's ten integer digits, the cents the
// booked cost lies from it (a few, which the column holds); or 0 (none
// kept) where only the booked cost is past them.
Decimal kept_sale_cost(const Decimal& booked, const Decimal& unit, const Decimal& quantity);
// What the line booked, read back from what a column keeps beside its unit;
// none when the figure is not one the entry keeps there (another program's,
// or none kept).
std::optional<Decimal> sale_cost_kept(const Decimal& kept, const Decimal& unit, const Decimal& quantity);
// What a document's confirmation booked of it: its VAT per rate and VAT
// account (the tax line of that account and rate posts it, also when the
// document's own base there is 0), where its lines (by DocuNroLin) and its
// customer line stand in their running sums, the sales account of each line
// of a credit note that credits a line of a booked invoice (the account that
// line was booked on) and the cost that line's part takes back, and the
// lines that are the note's own till rounding (posted on the rounding
// account). Empty: the entry works its tax out on the bases and converts
// each line on its own.
struct BookedRunning {
  std::vector<RateTax> taxes;
  std::map<long, RunningPart> lines;
  std::vector<RunningPart> customer;
  std::map<long, Decimal> accounts;
  std::map<long, ReturnedCost> costs;
  std::set<long> roundings;
};
// What the rounding of `amounts` amounts to the cent explains: half a cent
// each. The one tolerance of the sales entry against its document and of a
// credit note against what its invoice has left.
Decimal half_cents(long amounts);
// DOCULI.DLinIndFac of a direct line: not billable, 6 for a price above 0,
// else 7. Product lines keep 0.
inline bool is_direct_line_indicator(long indicator) { return indicator == 6 || indicator == 7; }

// A document line as the sales entry reads it from DOCULI.
struct SalesLine {
  long number = 0;  // DocuNroLin
  long product = 0;
  long list = 0;
  Decimal rate;
  long plazo = 0;
  Decimal bonus, discount, price, quantity, net, precio2, cost_mn, cost_mo, cost_us;
  SaleLineKind kind = SaleLineKind::Product;
};
// What decides the accounts of a sale's lines beside the lines themselves:
// the document's type, currency, folder type and accounting date, its
// customer's price list, the installation's pesbrulo and pestinex answers
// and the automatic-entry account of item 75.
struct SaleAccountRules {
  std::string doc_type;
  long currency = 0;
  std::string folder_type;
  Date date;
  long customer_list = 0;
  long brulo = 0, tinex = 0;
  Decimal eresg;
};
// The rules of a sale of `customer` (its price list read from DEUDOR).
SaleAccountRules sale_account_rules(const std::string& doc_type, long currency, long customer,
                                    const std::string& folder_type, const Date& date);
// The sales account and tax code of one line of a sale, as its sales entry
// posts it: `account` comes in as the line before it left it (0 for the
// first) and goes out as this line's; a line whose product gives none (a
// direct line of product 0) keeps it. `entry` above 0 audits a doubtful
// choice under that entry.
void sale_line_account(const SaleAccountRules& rules, const SalesLine& line, long entry, Decimal& account,
                       long& tax_code);

// A sales document as the sales entry reads it from DOCUME, with its lines
// in line-number order.
struct SalesDocument {
  std::string type;  // DocuTip, 7 characters
  long number = 0;
  long customer = 0;
  long section = 0;
  long sector = 0;
  long currency = 0;
  long posted_entry = 0;  // DocuNAsie
  long branch = 0;
  Date issued;
  Decimal dto1, dto2;
  Date affected_date;
  std::string folder_type;  // CarpTipo, 4 characters
  long folder_number = 0;
  Decimal tax;
  Decimal total;
  std::string dua;  // DocuDUA, 10 characters
  long tax_code = 0;
  long status = 0;
  std::vector<SalesLine> lines;
  // What its confirmation booked (a credit note's follows what its
  // invoice's notes credited before it).
  BookedRunning booked;
};

// Posts the accounting entry of one confirmed sales document once: revenue,
// discount and cost-of-sales lines per document line (or one line for the
// document), the customer, tax and rounding lines; stores the entry number
// in DOCUME.DocuNAsie. With a fold (inside a unit of work only) the
// postings are kept in it and the document's lines are read and locked at
// once; its owner writes it. With the unit's stock fold, that is written
// before a line's cost is read from the movements. Commits.
class StockFold;
void pasiven2(const std::string& doc_type, long doc_number, PostingFold* fold = nullptr, StockFold* stock = nullptr,
              const BookedRunning& booked = {});
// The same for a document its caller has just written and holds, in its
// unit of work: the document and its lines as given, each value as its
// column keeps it, and not read again.
void pasiven2(const SalesDocument& document, PostingFold* fold, StockFold* stock);
// Inside the daemon's confirmation of one document, pasiven2 refuses (with
// this number) an entry whose difference from the document, in the
// document's currency, national currency or dollars, is more than the
// rounding of its lines can explain (half a cent per line rounded to the
// cent, carried through the tax computed on it: times 1 + its rate): its
// books would not agree with the document. A difference that
// rounding explains goes on the rounding line, a line of each column that
// needs it.
inline constexpr long k_entry_refusal = 10;

// Posts a document settled by financial instruments into `entry`: the
// customer line, one line per movement and, with `exchange_switch` "S", the
// exchange difference. Commits nothing itself.
void pjasiven(const std::string& doc_type, long doc_number, long entry, long previous_status,
              const Decimal& previous_pending, const std::string& form, const std::string& exchange_switch);

// Records the capital part of an instalment on a capital folder: the
// customer's paid-in capital and, for a payment, four lines of the day's cash
// entry; a return leaves a customer note instead. Commits.
void pjasicuca(const std::string& folder_type, long folder_number, const Decimal& amount, const Date& entry_date,
               const std::string& doc_type, long doc_number);

}  // namespace brevant
