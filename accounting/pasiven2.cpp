// pasiven2: posts the accounting entry of one confirmed sales document into
// the day's sales entry: revenue and discount lines per document line with
// their cost of sales in the day's cost-of-sales entry (or one line for the
// whole document), then the customer line, the tax lines by tax code and the
// rounding line; finally the document keeps the entry's number.
//
// Inside the daemon's confirmation the entry can refuse the document (10,
// by qv_refuse_unit): when its lines miss the document's total by more than
// their rounding explains, when it does not balance in national currency or
// dollars by more, or when a product line has no account to post its
// revenue on. A direct line without one (its product gives none and no
// earlier line carried one) is posted on account 0, where the journal line
// writes its "Null A:" record and no monthly balance.
#include "accounting/accounting.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "accounting/texts.h"
#include "costing/costing.h"
#include "currency/procedures/currency.h"
#include "daemon/session/session.h"
#include "runtime/data/bulk_update.h"
#include "runtime/data/procedure.h"
#include "runtime/support/switches.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

using accounting::begins;
using accounting::other_side;
using accounting::right;

const StatementDef P01142 = {"P01142",
                             "SELECT ConNroPant, Con_pre, Cod_imputa FROM CONAUT WHERE Con_pre = 0 AND ConNroPant > 6 "
                             "ORDER BY Con_pre, ConNroPant",
                             {b_short(2), b_short(4), b_dec(8, 3)}, {}, 10};
const StatementDef P01143 = {"P01143", "SELECT PrefCod, PrefSepDes, PrefCstVta FROM PREFVE WHERE PrefCod = 0",
                             {b_short(4), b_char(1), b_char(1)}, {}};
const StatementDef P01144 = {"P01144",
                             "SELECT Nro_deudor, DocuMoneda, CarpTipo, CarpNro, DocuStatus FROM DOCUME "
                             "WHERE DocuTip = ? AND DocuNro = ?",
                             {b_long(6), b_short(2), b_char(4), b_long(9), b_short(4)},
                             {b_char(7), b_long(7)}};
const StatementDef P011414 = {"P011414", "SELECT CarpDepo FROM FOLDER WHERE CarpTipo = ? AND CarpNro = ?",
                              {b_short(4)}, {b_char(4), b_long(9)}};
// With the customer's price list and name, which the entry needs too.
const StatementDef P01145 = {"P01145",
                             "SELECT D.Cod_imputa, R.CarpTip, D.Cod_lista, D.Nom_deudor FROM DEUDOR D "
                             "LEFT OUTER JOIN IMPUTA I ON I.Cod_imputa = D.Cod_imputa "
                             "LEFT OUTER JOIN RUBROS R ON R.Cod_rubro = I.Cod_rubro WHERE D.Nro_deudor = ?",
                             {b_dec(8, 3), b_char(4), b_long(6), b_char(30)}, {b_long(6)}};
const StatementDef P01146 = {
    "P01146",
    "SELECT FIRST 1 DocuTip, DocuNro, Nro_deudor, Cod_seccio, Cod_sector, DocuMoneda, DocuNAsie, SucuCod, "
    "DocuFchEmi, DocuDto2, DocuDto1, DocuAfcFch, CarpTipo, CarpNro, DocuIva, DocuTotal, DocuDUA, DocuCodIva "
    "FROM DOCUME WHERE DocuTip = ? AND DocuNro = ? FOR UPDATE OF DocuNAsie, DocuDUA",
    {b_char(7), b_long(7), b_long(6), b_short(3), b_short(3), b_short(2), b_long(6), b_short(3), b_date(),
     b_dec(5, 2), b_dec(5, 2), b_date(), b_char(4), b_long(9), b_dec(12, 2), b_dec(12, 2), b_char(10), b_short(3)},
    {b_char(7), b_long(7)}};
// The same, with the status, for a unit of work that holds its commits: the
// document is read and locked once.
const StatementDef P011417 = {
    "P011417",
    "SELECT FIRST 1 DocuTip, DocuNro, Nro_deudor, Cod_seccio, Cod_sector, DocuMoneda, DocuNAsie, SucuCod, "
    "DocuFchEmi, DocuDto2, DocuDto1, DocuAfcFch, CarpTipo, CarpNro, DocuIva, DocuTotal, DocuDUA, DocuCodIva, "
    "DocuStatus FROM DOCUME WHERE DocuTip = ? AND DocuNro = ? FOR UPDATE OF DocuNAsie, DocuDUA",
    {b_char(7), b_long(7), b_long(6), b_short(3), b_short(3), b_short(2), b_long(6), b_short(3), b_date(),
     b_dec(5, 2), b_dec(5, 2), b_date(), b_char(4), b_long(9), b_dec(12, 2), b_dec(12, 2), b_char(10), b_short(3),
     b_short(4)},
    {b_char(7), b_long(7)}};
const StatementDef P01147 = {"P01147", "SELECT Cod_lista, Nom_deudor FROM DEUDOR WHERE Nro_deudor = ?",
                             {b_long(6), b_char(30)}, {b_long(6)}};
// The lines in line-number order, so the sales account handed from line to
// line and the lines' order in the entry are the same on every store.
const StatementDef P01149 = {"P01149",
                             "SELECT DocuNroLin FROM DOCULI WHERE DocuTip = ? AND DocuNro = ? "
                             "ORDER BY DocuTip, DocuNro, DocuNroLin",
                             {b_short(3)}, {b_char(7), b_long(7)}, 10, true};
const StatementDef P01148 = {
    "P01148",
    "SELECT FIRST 1 Cod_prod, DLinList, Por_iva, DLinPlazo, DocuBoniLi, DocuDescLi, Precio, DocuCantid, "
    "DocuNetoLi, Precio2, LogCosMN, LogCosMO, LogCosUS, DLinIndFac FROM DOCULI "
    "WHERE DocuTip = ? AND DocuNro = ? AND DocuNroLin = ? FOR UPDATE OF Precio2",
    {b_dec(15, 0), b_long(6), b_dec(5, 2), b_short(3), b_dec(5, 2), b_dec(5, 2), b_dec(14, 5), b_dec(14, 4),
     b_dec(12, 2), b_dec(14, 5), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_short(4)},
    {b_char(7), b_long(7), b_short(3)}};
// The same lines at once, for a unit of work that holds its commits: the
// rows stay locked until the unit's one commit.
const StatementDef P011416 = {
    "P011416",
    "SELECT DocuNroLin, Cod_prod, DLinList, Por_iva, DLinPlazo, DocuBoniLi, DocuDescLi, Precio, DocuCantid, "
    "DocuNetoLi, Precio2, LogCosMN, LogCosMO, LogCosUS, DLinIndFac FROM DOCULI WHERE DocuTip = ? AND DocuNro = ? "
    "ORDER BY DocuTip, DocuNro, DocuNroLin FOR UPDATE OF Precio2",
    {b_short(3), b_dec(15, 0), b_long(6), b_dec(5, 2), b_short(3), b_dec(5, 2), b_dec(5, 2), b_dec(14, 5),
     b_dec(14, 4), b_dec(12, 2), b_dec(14, 5), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_short(4)},
    {b_char(7), b_long(7)},
    10};
const StatementDef P011410 = {"P011410", "SELECT Cod_famili, SFamCod, Des_prod FROM PRODUC WHERE Cod_prod = ?",
                              {b_short(3), b_long(6), b_char(40)}, {b_dec(15, 0)}};
const StatementDef P011411 = {"P011411",
                              "SELECT SFamTipo, Com_imputa, Cst_Imputa FROM SUBFAM WHERE Cod_famili = ? AND SFamCod = ?",
                              {b_char(2), b_dec(8, 3), b_dec(8, 3)}, {b_short(3), b_long(6)}};
const StatementDef P011415 = {"P011415", "SELECT Cod_imputa FROM IMPUTA WHERE Cod_imputa = ?", {b_dec(8, 3)},
                              {b_dec(8, 3)}};
// The automatic-entry account of item 75, for the rules of a sale's
// accounts outside its entry.
const StatementDef P011418 = {"P011418",
                              "SELECT Cod_imputa FROM CONAUT WHERE Con_pre = 0 AND ConNroPant = 75",
                              {b_dec(8, 3)}, {}};
// The unit costs a line's cost of sales was valued at, kept on the line,
// with Precio2 (the first in first out unit it takes when it has none) and
// what its cost lines booked for all it sold, in pesos (DocuBrutoL) and
// dollars (DLinCapita), columns the confirmation writes 0: its credit notes
// take back what was booked (see booked_sale_cost). One write per line that
// changes, the document's lines together.
const StatementDef P011419 = {"P011419",
                              "UPDATE DOCULI SET Precio2 = ?, LogCosMN = ?, LogCosUS = ?, DocuBrutoL = ?, "
                              "DLinCapita = ? WHERE DocuTip = ? AND DocuNro = ? AND DocuNroLin = ?",
                              {},
                              {b_dec(14, 5), b_dec(13, 4), b_dec(13, 4), b_dec(12, 2), b_dec(12, 2), b_char(7),
                               b_long(7), b_short(3)}};
const StatementDef P011413 = {"P011413",
                              "UPDATE DOCUME SET DocuNAsie = ?, DocuDUA = ? WHERE DocuTip = ? AND DocuNro = ?",
                              {}, {b_long(6), b_char(10), b_char(7), b_long(7)}};

// Automatic-entry items the sales entry uses.
struct Items {
  Decimal surcharge;  // 7
  Decimal discount;   // 8
  Decimal rounding;   // 11
  Decimal ifiv;       // 50
  Decimal reserve;    // 70
  Decimal eresg;      // 75
};

// One call's working values; `post` writes a line of the sales entry.
class SalesEntry {
 public:
  SalesEntry(Procedure& p, const std::string& type, long number, PostingFold* fold, StockFold* stock,
             const SalesDocument* given, const BookedRunning& booked)
      : p_(p), type_(type), number_(number), fold_(fold), stock_(stock), given_(given), booked_(booked) {}
  void run();

 private:
  void start();
  bool read_document();
  void open_entry();
  void folder_rules();
  void post_lines();
  void post_line(const SalesLine& dl);
  // What a line keeps of its cost of sales, as post_costs leaves it.
  struct KeptCosts {
    Decimal unit_mn, unit_us, booked_mn, booked_us;
    bool valued = false;  // the line was valued here (not a note's part of a booked line)
  };
  void post_costs(const SalesLine& dl, const std::string& side, const std::string& description,
                  const Decimal& merchandise_account, const Decimal& cost_account, Decimal& precio2,
                  KeptCosts& kept);
  // Writes what the line keeps, when it changes: with the document's other
  // lines at the end of post_lines() when they are posted at once.
  void keep_costs(const SalesLine& dl, const Decimal& precio2, const KeptCosts& kept);
  // What the lines' accounts go by, as the folder rules leave the document.
  SaleAccountRules rules() const;
  void post_single_line();
  void post_customer_line();
  void post_tax_and_rounding();
  // 1 + the highest tax rate the document's lines carry: how far each half
  // cent of a line's rounding reaches once its tax is computed on it.
  Decimal tax_factor() const;
  // The first line whose revenue or tax the entry cannot book as its
  // document gave it: "linea N, producto P: " and what it lacks (short: the
  // audit record keeps 80 characters); "" when every line agrees.
  // `taxes` also asks for the tax: its code, its account and its rate.
  std::string disagreeing_line(bool taxes) const;
  void balance_columns();
  // With `parts`, the line's national and dollar amounts follow their
  // running sums (see RunningPart).
  void post(const Decimal& account, const Decimal& amount, const std::string& side, const std::string& description,
            const std::string& folder_type, long folder_number, long sector, long section, const std::string& form,
            const std::vector<RunningPart>* parts = nullptr);
  // An amount of the document's currency in `currency` at the accounting
  // date, at cents, as a journal line converts it.
  Decimal converted(const Decimal& amount, long currency) const;
  LinePosting sales_line(const Decimal& account, const Decimal& amount, const std::string& side,
                         const std::string& description, const std::string& folder_type, long folder_number,
                         long sector, long section, const std::string& form) const;
  void count_posted(const LinePosting& l);
  // pcassis, with what the fold holds written first: the search reads the
  // headers' counters.
  void find_entry(const std::string& system, const std::string& kind, long& entry);
  // Inside a unit of work (its caller's fold given): nothing commits before
  // the unit's end, so what is read is read and locked once.
  bool in_unit() const { return fold_ != nullptr; }

  Procedure& p_;
  std::string type_;
  long number_;
  PostingFold* fold_;  // null: each posting written as it comes
  BulkUpdate line_costs_{P011419, "PASIVEN2"};  // the lines' kept costs, written together
  StockFold* stock_;   // the unit's stock postings, kept until written
  const SalesDocument* given_;  // the document as its caller holds it; null: read by key
  BookedRunning booked_;  // what its confirmation booked; empty: on the bases, each line on its own

  std::string criterion_ = "    ";
  long brulo_ = 0, tinex_ = 0;
  Items items_;
  std::string sep_des_ = " ", cost_switch_ = " ";

  long customer_ = 0, currency_ = 0, auxiliary_ = 0;
  std::string folder_type_;
  long folder_number_ = 0;
  Decimal customer_account_;
  std::string customer_folder_type_;
  long customer_folder_number_ = 0;

  int user_ = 0;
  SalesDocument doc_;
  long customer_list_ = 0;
  std::string customer_name_;

  long sales_entry_ = 0, cost_entry_ = 0;
  std::string form_ = " ";
  long line_branch_ = 0;
  Decimal doc_factor_;
  Date accounting_date_;
  TaxTable taxes_;
  ZrnTable zrn_;
  std::string voucher_;
  SaleAccountRules rules_;
  Decimal sales_account_;  // as the last line left it
  // What the lines against the customer line post, each at the cents its
  // journal line keeps, so the rounding line closes the entry to the cent;
  // and how many of them were rounded to get there.
  Decimal posted_;
  int rounded_lines_ = 0;
  // The document's lines in the sales entry as posted, debits less credits,
  // in national currency and in dollars, and how many lines there are.
  Decimal column_mn_, column_us_;
  int column_lines_ = 0;
  Date recipe_date_;
  // Each posted line's tax as the entry takes it: its tax code against the
  // rate its document gave it, and whether its product was found.
  struct LineTax {
    long number = 0, product = 0, code = 0;
    Decimal rate;
    SaleLineKind kind = SaleLineKind::Product;
    bool product_found = false;
    bool has_account = false;  // a sales account to post its revenue on
  };
  std::vector<LineTax> line_taxes_;
};

void SalesEntry::post(const Decimal& account, const Decimal& amount, const std::string& side,
                      const std::string& description, const std::string& folder_type, long folder_number, long sector,
                      long section, const std::string& form, const std::vector<RunningPart>* parts) {
  LinePosting l = sales_line(account, amount, side, description, folder_type, folder_number, sector, section, form);
  if (parts && !parts->empty()) {
    for (const RunningPart& part : *parts) {
      for (long currency : {k_national_currency, k_dollar}) {
        const Decimal step =
            converted(part.before + part.amount, currency) - converted(part.before, currency);
        (currency == k_national_currency ? l.given_mn : l.given_us) += step;
      }
    }
    l.given_only = true;
    // A line whose columns go opposite ways (a note's credit in pesos that
    // its parts' conversions make a debit in dollars) is two lines, each on
    // its own side: one line's side is that of all its amounts.
    if (l.given_mn.sign() * l.given_us.sign() < 0) {
      LinePosting dollars = l;
      dollars.amount = dollars.given_mn = dollars.given_other = Decimal();
      l.given_us = Decimal();
      pgrlinew(dollars, fold_);
      count_posted(dollars);
    }
  }
  pgrlinew(l, fold_);
  line_branch_ = l.branch;
  count_posted(l);
  // Two roundings a part: the running sum's after it and before it.
  if (parts && !parts->empty() && (!l.posted_mn.is_zero() || !l.posted_us.is_zero()))
    column_lines_ += static_cast<int>(2 * parts->size()) - 1;
}

Decimal SalesEntry::converted(const Decimal& amount, long currency) const {
  Decimal out;
  pxchange(amount, doc_.currency, currency, accounting_date_, "<", out);
  return out.round_cents();
}

// A line of the sales entry, at the accounting date in the document's currency,
// with its voucher and the line branch.
LinePosting SalesEntry::sales_line(const Decimal& account, const Decimal& amount, const std::string& side,
                                   const std::string& description, const std::string& folder_type, long folder_number,
                                   long sector, long section, const std::string& form) const {
  LinePosting l;
  l.entry = sales_entry_;
  l.account = account;
  l.amount = amount;
  l.rate_date = accounting_date_;
  l.currency = doc_.currency;
  l.side = side;
  l.description = description;
  l.voucher = voucher_;
  l.branch = line_branch_;
  l.folder_type = folder_type;
  l.folder_number = folder_number;
  l.sector = sector;
  l.section = section;
  l.form = form;
  return l;
}

void SalesEntry::count_posted(const LinePosting& l) {
  if (l.posted_mn.is_zero() && l.posted_us.is_zero()) return;
  const bool debit = l.posted_side == "D";
  column_mn_ += debit ? l.posted_mn : -l.posted_mn;
  column_us_ += debit ? l.posted_us : -l.posted_us;
  ++column_lines_;
}

void SalesEntry::find_entry(const std::string& system, const std::string& kind, long& entry) {
  if (fold_) fold_->write();
  long user = 0;
  pcassis(system, kind, doc_.issued, doc_.branch, entry, form_, user);
}

void SalesEntry::start() {
  pgetcrit(criterion_);
  pesbrulo(brulo_);
  pestinex(tinex_);
  Statement conaut = p_.statement(P01142);
  p_.for_each(conaut, [&](Statement& row) {
    switch (row.i(1)) {
      case 7: items_.surcharge = row.d(3); break;
      case 8: items_.discount = row.d(3); break;
      case 11: items_.rounding = row.d(3); break;
      case 50: items_.ifiv = row.d(3); break;
      case 70: items_.reserve = row.d(3); break;
      case 75: items_.eresg = row.d(3); break;
      default: break;
    }
    return Row::Next;
  });
  Statement prefs = p_.statement(P01143);
  p_.first_row(prefs, [&](Statement& row) {
    sep_des_ = row.s(2);
    cost_switch_ = row.s(3);
  });
}

// Steps 2 to 4: false when nothing is to be posted.
bool SalesEntry::read_document() {
  // The customer's list and name as read with its account (nothing writes
  // the customer in between), when the document names that customer.
  bool customer_read = false;
  std::optional<std::pair<long, std::string>> customer_row;
  auto read_locked = [&](Statement& row) {
    doc_.type = row.s(1);
    doc_.number = row.i(2);
    doc_.customer = row.i(3);
    doc_.section = row.i(4);
    doc_.sector = row.i(5);
    doc_.currency = row.i(6);
    doc_.posted_entry = row.i(7);
    doc_.branch = row.i(8);
    doc_.issued = row.date(9);
    doc_.dto2 = row.d(10);
    doc_.dto1 = row.d(11);
    doc_.affected_date = row.date(12);
    doc_.folder_type = row.s(13);
    doc_.folder_number = row.i(14);
    doc_.tax = row.d(15);
    doc_.total = row.d(16);
    doc_.dua = row.s(17);
    doc_.tax_code = row.i(18);
  };
  // Inside a unit nothing commits before its end, and nothing here writes
  // the document: it is read and locked once, at the start.
  const bool at_once = given_ || in_unit();
  long status = 0;
  bool found = false;
  if (at_once) {
    if (given_) {
      // Its caller wrote it and holds it locked until its unit ends.
      doc_ = *given_;
      status = doc_.status;
      found = true;
    } else {
      Statement both = p_.statement(P011417);
      both.set(1, type_).set(2, number_);
      found = p_.first_row(both, [&](Statement& row) {
        read_locked(row);
        status = row.i(19);
      });
    }
    if (found) {
      customer_ = doc_.customer;
      currency_ = doc_.currency;
      folder_type_ = doc_.folder_type;
      folder_number_ = doc_.folder_number;
    }
  } else {
    Statement first = p_.statement(P01144);
    first.set(1, type_).set(2, number_);
    found = p_.first_row(first, [&](Statement& row) {
      customer_ = row.i(1);
      currency_ = row.i(2);
      folder_type_ = row.s(3);
      folder_number_ = row.i(4);
      status = row.i(5);
    });
  }
  if (found) {
    if (status < 0) return false;
    if (begins(folder_type_, "CO")) {
      Statement folder = p_.statement(P011414);
      folder.set(1, folder_type_).set(2, folder_number_);
      p_.first_row(folder, [&](Statement& row) { auxiliary_ = row.i(1); });
    }
    Statement customer = p_.statement(P01145);
    customer.set(1, customer_);
    p_.first_row(customer, [&](Statement& row) {
      customer_account_ = row.d(1);
      customer_folder_type_ = row.s(2);
      customer_row = {row.i(3), row.s(4)};
    });
    customer_read = true;
    pauxrub("DXV", customer_, currency_, customer_account_);
    customer_folder_number_ = customer_folder_type_ == "CLIE" ? customer_ : 0;
  }

  std::string name = " ";
  pgetusua(user_, name);
  if (!at_once) {
    Statement locked = p_.statement(P01146);
    locked.set(1, type_).set(2, number_);
    found = p_.first_row(locked, read_locked);
  }
  if (!found) return false;
  if (customer_read && doc_.customer == customer_) {
    if (customer_row) std::tie(customer_list_, customer_name_) = *customer_row;
  } else {
    Statement customer = p_.statement(P01147);
    customer.set(1, doc_.customer);
    p_.first_row(customer, [&](Statement& row) {
      customer_list_ = row.i(1);
      customer_name_ = row.s(2);
    });
  }

  if (doc_.posted_entry != 0) {
    if (doc_.posted_entry > 0) {
      paudit(user_, "(V)Asiento Existente: " + doc_.type + " " + right(doc_.number, 6) + " " +
                        right(doc_.customer, 6));
    }
    return false;
  }
  return true;
}

void SalesEntry::open_entry() {
  find_entry("VEN", "V", sales_entry_);
  line_branch_ = doc_.branch;
  if (line_branch_ == 0) {
    int branch = 0;
    pgetsucu(branch);
    line_branch_ = branch != 0 ? branch : 1;
  }
  doc_factor_ = Decimal(1) - (doc_.dto1 + doc_.dto2) / Decimal(100) + doc_.dto1 * doc_.dto2 / Decimal(10000);
  accounting_date_ = begins(doc_.type, "N") && !doc_.affected_date.empty() ? doc_.affected_date : doc_.issued;
  pcargar2(taxes_, zrn_, accounting_date_);
  voucher_ = fit_width(doc_.type, 7) + " " + right(doc_.number, 7) + " " + right(doc_.customer, 6);
}

void SalesEntry::folder_rules() {
  const std::string type = qv_rtrim(doc_.folder_type);
  if (type == "ORDT") {
    std::string assoc_type = " ";
    long assoc_number = 0;
    pcarpaso(doc_.folder_type, doc_.folder_number, assoc_type, assoc_number);
    doc_.folder_type = assoc_type;
    doc_.folder_number = assoc_number;
  } else if (begins(type, "GE") || type == "PACK") {
    doc_.folder_number = 0;
  } else if (begins(type, "CO")) {
    Decimal account;
    pauxrub(doc_.folder_type.substr(1, 3), auxiliary_, doc_.currency, account);
    if (account > Decimal(0)) customer_account_ = account;
    doc_.folder_type = "";
    doc_.folder_number = 0;
  }
}

bool line_by_line(const std::string& type, long brulo) {
  if (begins(type, "F")) return true;
  if (begins(type, "NC") && !begins(type, "NCRF")) return true;
  return brulo == 1 && (begins(type, "ERESG") || begins(type, "ERDEV"));
}

SaleAccountRules SalesEntry::rules() const {
  return {.doc_type = doc_.type, .currency = doc_.currency, .folder_type = doc_.folder_type,
          .date = accounting_date_, .customer_list = customer_list_, .brulo = brulo_, .tinex = tinex_,
          .eresg = items_.eresg};
}

void SalesEntry::post_lines() {
  rules_ = rules();
  if (cost_switch_ == "S" && !begins(doc_.folder_type, "CE")) find_entry("CDV", "X", cost_entry_);
  // A line's columns from `first` on.
  auto read_line = [](Statement& row, long number, int first) {
    SalesLine dl;
    dl.number = number;
    dl.product = row.i(first);
    dl.list = row.i(first + 1);
    dl.rate = row.d(first + 2);
    dl.plazo = row.i(first + 3);
    dl.bonus = row.d(first + 4);
    dl.discount = row.d(first + 5);
    dl.price = row.d(first + 6);
    dl.quantity = row.d(first + 7);
    dl.net = row.d(first + 8);
    dl.precio2 = row.d(first + 9);
    dl.cost_mn = row.d(first + 10);
    dl.cost_mo = row.d(first + 11);
    dl.cost_us = row.d(first + 12);
    if (is_direct_line_indicator(row.i(first + 13))) dl.kind = SaleLineKind::Direct;
    return dl;
  };
  if (given_) {
    // The lines its caller wrote and holds, as their rows keep them.
    for (const SalesLine& dl : given_->lines) post_line(dl);
  } else if (in_unit()) {
    // Inside a unit nothing commits before its end: every line is read and
    // locked at once.
    std::vector<SalesLine> lines;
    Statement all = p_.statement(P011416);
    all.set(1, type_).set(2, number_);
    p_.for_each(all, [&](Statement& row) {
      lines.push_back(read_line(row, row.i(1), 2));
      return Row::Next;
    });
    for (const SalesLine& dl : lines) post_line(dl);
  } else {
    // The line numbers are read first: every posting commits, and each line
    // is read and locked after the commits of the lines before it.
    std::vector<long> numbers;
    Statement list = p_.statement(P01149);
    list.set(1, type_).set(2, number_);
    p_.for_each(list, [&](Statement& row) {
      numbers.push_back(row.i(1));
      return Row::Next;
    });
    for (long n : numbers) {
      Statement line = p_.statement(P01148);
      line.set(1, type_).set(2, number_).set(3, n);
      SalesLine dl;
      if (!p_.first_row(line, [&](Statement& row) { dl = read_line(row, n, 1); })) continue;
      post_line(dl);
    }
  }
  line_costs_.update();
  for (int code = 1; code <= 20; ++code) taxes_.at(code, 2) = taxes_.at(code, 2) * doc_factor_;
}

void SalesEntry::post_line(const SalesLine& dl) {
  // A missing product or subfamily leaves the line without description and
  // cost accounts.
  long family = 0, subfamily = 0;
  std::string description;
  Statement product = p_.statement(P011410);
  product.set(1, dl.product);
  const bool product_found = p_.first_row(product, [&](Statement& row) {
    family = row.i(1);
    subfamily = row.i(2);
    description = row.s(3);
  });
  std::string subfamily_type;
  Decimal merchandise_account, cost_account;
  Statement sub = p_.statement(P011411);
  sub.set(1, family).set(2, subfamily);
  p_.first_row(sub, [&](Statement& row) {
    subfamily_type = row.s(1);
    merchandise_account = row.d(2);
    cost_account = row.d(3);
  });

  long tax_code = 0;
  sale_line_account(rules_, dl, sales_entry_, sales_account_, tax_code);
  // A credit note's line that credits a booked invoice's line goes back on
  // the account that line was booked on, whatever the note's line order.
  if (auto at = booked_.accounts.find(dl.number); at != booked_.accounts.end()) sales_account_ = at->second;
  line_taxes_.push_back({dl.number, dl.product, tax_code, dl.rate, dl.kind, product_found, false});
  if (brulo_ == 1 && tinex_ == 0 && qv_rtrim(doc_.folder_type) == "GECT" && begins(doc_.type, "ERESG")) {
    Decimal account;
    pgetvenimp(dl.product, account);
    customer_account_ = account;
  }

  // Each line posts the cents it keeps in the document's currency, and
  // converts those: the rounding line that closes the document's currency
  // then leaves only the conversions' own cents in the other columns.
  line_taxes_.back().has_account = sales_account_ > Decimal(0);
  const Decimal revenue = sep_des_ == "S" ? dl.quantity * dl.price : dl.net * doc_factor_;
  const std::string side = begins(doc_.type, "F") ? "H" : "D";
  std::vector<RunningPart> running;
  if (auto at = booked_.lines.find(dl.number); at != booked_.lines.end() && sep_des_ != "S")
    running.push_back(at->second);
  // A note's own till rounding goes where the entry's rounding goes.
  const bool rounding = booked_.roundings.count(dl.number) && items_.rounding > Decimal(0);
  post(rounding ? items_.rounding : sales_account_, revenue.round_cents(), side, rounding ? "Redondeo" : description,
       doc_.folder_type, doc_.folder_number, doc_.sector, doc_.section, form_, &running);
  posted_ += revenue.round_cents();
  ++rounded_lines_;

  Decimal precio2 = dl.precio2;
  const bool qualifies = cost_switch_ == "S" && !begins(doc_.folder_type, "CE") && subfamily_type != "CT" &&
                         subfamily_type != "OF";
  KeptCosts kept{dl.cost_mn, dl.cost_us, Decimal(), Decimal(), false};
  if (qualifies) post_costs(dl, side, description, merchandise_account, cost_account, precio2, kept);

  if (tax_code >= 1 && tax_code <= 20) taxes_.at(static_cast<int>(tax_code), 2) += sale_line_base(dl.kind, dl.net);

  if (sep_des_ == "S") {
    const Decimal line_factor = sale_line_factor(dl.bonus, dl.discount);
    const Decimal line_discount = revenue * (Decimal(1) - doc_factor_ * line_factor);
    if (line_discount.sign() < 0) {
      post(items_.surcharge, (-line_discount).round_cents(), side, description, doc_.folder_type,
           doc_.folder_number, doc_.sector, doc_.section, form_);
      posted_ += (-line_discount).round_cents();
      ++rounded_lines_;
    } else if (line_discount.sign() > 0) {
      post(items_.discount, line_discount.round_cents(), other_side(side), description, doc_.folder_type,
           doc_.folder_number, doc_.sector, doc_.section, form_);
      posted_ -= line_discount.round_cents();
      ++rounded_lines_;
    }
  }

  keep_costs(dl, precio2, kept);
}

void SalesEntry::keep_costs(const SalesLine& dl, const Decimal& precio2, const KeptCosts& kept) {
  // The same values written again would change nothing.
  const bool changes = precio2 != dl.precio2 ||
                       (kept.valued && (kept.unit_mn != dl.cost_mn || kept.unit_us != dl.cost_us ||
                                        !kept.booked_mn.is_zero() || !kept.booked_us.is_zero()));
  if (!changes) return;
  line_costs_.row().set(1, precio2).set(2, kept.unit_mn).set(3, kept.unit_us).set(4, kept.booked_mn)
      .set(5, kept.booked_us).set(6, type_).set(7, number_).set(8, dl.number);
  // A line read after the commits of the lines before it is written at once.
  if (!given_ && !in_unit()) line_costs_.update();
}

// The line's cost of sales: a pair of lines of the cost-of-sales entry at
// the line's unit costs by the criterion (Precio2 takes the first in first
// out cost it has none); a note's part of a booked invoice's line takes
// back the running sum of the cost that line booked (see ReturnedCost).
void SalesEntry::post_costs(const SalesLine& dl, const std::string& side, const std::string& description,
                            const Decimal& merchandise_account, const Decimal& cost_account, Decimal& precio2,
                            KeptCosts& kept) {
  const auto returned = booked_.costs.find(dl.number);
  UnitCosts unit;
  // What the line's cost comes to: its unit costs as valued times its
  // quantity (first in first out: the layers it takes, at the cent, not
  // the unit at its four decimals times the quantity).
  Decimal total_mn, total_us;
  if (returned != booked_.costs.end() && returned->second.unit) {
    unit = *returned->second.unit;
    total_mn = unit.mn * dl.quantity;
    total_us = unit.us * dl.quantity;
  } else {
    // The costs below read the movements the unit's stock postings keep.
    if (stock_ && (criterion_.substr(0, 4) == "FIFO" || dl.cost_mn <= Decimal(0))) stock_->write();
    if (criterion_.substr(0, 4) == "FIFO") {
      unit = sale_fifo_costs(dl.product, accounting_date_, dl.quantity);
      if (unit.mn > Decimal(0) && precio2 <= Decimal(0)) precio2 = unit.mn;
    } else if (dl.cost_mn <= Decimal(0)) {
      unit = sale_criterion_costs(dl.product, criterion_, 0, accounting_date_, "N", recipe_date_);
    } else {
      unit.mn = dl.cost_mn;
      unit.us = dl.cost_us;
    }
    total_mn = unit.mn * dl.quantity;
    total_us = unit.us * dl.quantity;
    // The line keeps the unit costs it is valued at, at the line's four
    // decimals, and what its cost lines book, so its credit notes take back
    // what it booked whatever the criterion, whatever the product costs by
    // then and whatever was bought since.
    unit.mn = unit.mn.round_price();
    unit.us = unit.us.round_price();
    // (A note's part of a booked line books a share of that line's cost and
    // keeps none.) Past the columns' ten integer digits the line keeps the
    // cents its booked cost lies from its unit times its quantity.
    const bool own = returned == booked_.costs.end();
    kept = {unit.mn, unit.us, own ? kept_sale_cost(total_mn, unit.mn, dl.quantity) : Decimal(),
            own ? kept_sale_cost(total_us, unit.us, dl.quantity) : Decimal(), true};
  }
  if (returned != booked_.costs.end() && !returned->second.sold.is_zero()) {
    const ReturnedCost& r = returned->second;
    const Decimal booked_mn = r.booked ? r.booked->mn : (unit.mn * r.sold).round_cents();
    const Decimal booked_us = r.booked ? r.booked->us : (unit.us * r.sold).round_cents();
    // Where the line's booked cost stands once `quantity` of it is back.
    auto at = [&](const Decimal& booked, const Decimal& quantity) {
      return (booked * quantity / r.sold).round_cents();
    };
    total_mn = at(booked_mn, r.before + dl.quantity) - at(booked_mn, r.before);
    total_us = at(booked_us, r.before + dl.quantity) - at(booked_us, r.before);
  }
  for (int i = 0; i < 2; ++i) {
    // A line of the sales entry's kind, in the cost-of-sales entry.
    LinePosting l = sales_line(i == 0 ? merchandise_account : cost_account, Decimal(), i == 0 ? side : other_side(side),
                               description, doc_.folder_type, doc_.folder_number, doc_.sector, doc_.section, form_);
    l.entry = cost_entry_;
    l.given_mn = total_mn;
    l.given_us = total_us;
    l.given_other = total_us;
    l.other_currency = k_dollar;
    pgrlinew(l, fold_);
  }
}

void SalesEntry::post_single_line() {
  const Decimal amount = doc_.total - doc_.tax;
  Decimal account = begins(doc_.type, "D") ? items_.surcharge : items_.discount;
  const std::string side = begins(doc_.type, "D") ? "H" : "D";
  const std::string folder = qv_rtrim(doc_.folder_type);
  if (folder == "IFIV") account = items_.ifiv;
  if (folder != "IFIV" && !folder.empty() && doc_.folder_number > 0) {
    Decimal own;
    pcarpimpu(doc_.folder_type, doc_.folder_number, own);
    if (own > Decimal(0)) account = own;
  }
  if (begins(doc_.dua, "RESERVA")) {
    account = items_.reserve;
    const std::string text = items_.reserve.to_string(3);
    doc_.dua = std::string(text.size() < 8 ? 8 - text.size() : 0, ' ') + text;
  }
  post(account, amount.round_cents(), side, customer_name_, doc_.folder_type, doc_.folder_number, doc_.sector,
       doc_.section, form_);
  posted_ += amount.round_cents();
  ++rounded_lines_;
  if (doc_.tax_code >= 1 && doc_.tax_code <= 15) taxes_.at(static_cast<int>(doc_.tax_code), 2) = amount;
}

void SalesEntry::post_customer_line() {
  const std::string side = begins(doc_.type, "F") || begins(doc_.type, "D") ? "D" : "H";
  post(customer_account_, doc_.total, side, customer_name_, customer_folder_type_, customer_folder_number_, 0, 0,
       form_, &booked_.customer);
}

Decimal SalesEntry::tax_factor() const {
  Decimal factor(1);
  for (int code = 1; code <= 20; ++code) {
    if (taxes_.at(code, 2).is_zero()) continue;
    for (int rate_column : {1, 10}) {
      const Decimal with_tax = Decimal(1) + taxes_.at(code, rate_column) / Decimal(100);
      if (with_tax > factor) factor = with_tax;
    }
  }
  return factor;
}

std::string SalesEntry::disagreeing_line(bool taxes) const {
  for (const LineTax& l : line_taxes_) {
    const int code = static_cast<int>(l.code);
    const bool coded = code >= 1 && code <= 20;
    std::string lacks;
    if (!l.has_account && l.kind == SaleLineKind::Direct) {
      continue;  // posted on account 0, with its "Null A:" record
    } else if (!l.has_account) {
      lacks = l.product_found ? "sin cuenta de ventas" : "no esta en PRODUC";
    } else if (!taxes || l.kind == SaleLineKind::Direct) {
      continue;  // a direct line is untaxed in both
    } else if (!coded) {
      if (l.rate.is_zero()) continue;
      lacks = "sin codigo de IVA";
    } else if (taxes_.at(code, 4).is_zero() && !l.rate.is_zero()) {
      lacks = "IVA " + std::to_string(code) + " sin cuenta";
    } else if (taxes_.at(code, 10) != l.rate) {
      lacks = "IVA " + taxes_.at(code, 10).to_string() + " %, no " + l.rate.to_string() + " %";
    } else {
      continue;
    }
    return "linea " + std::to_string(l.number) + ", producto " + std::to_string(l.product) + ": " + lacks;
  }
  return "";
}

void SalesEntry::post_tax_and_rounding() {
  const bool debit_type = begins(doc_.type, "F") || begins(doc_.type, "D");
  bool negative_base = false;  // its tax is left to the rounding line
  if (!begins(doc_.type, "ERESG") && !begins(doc_.type, "ERDEV")) {
    struct TaxLine {
      Decimal account, tax, rate, base;
      std::vector<RunningPart> parts;  // empty: converted on its own
    };
    // One line per VAT account and rate: the codes that post on one
    // account at one rate share their VAT, rounded once on their bases'
    // sum, so a document and its notes sum and round it alike.
    std::vector<TaxLine> tax_lines;
    auto has_line = [&](const Decimal& account, const Decimal& rate) {
      return std::any_of(tax_lines.begin(), tax_lines.end(),
                         [&](const TaxLine& line) { return line.account == account && line.rate == rate; });
    };
    auto line_of = [&](const Decimal& account, const Decimal& rate) -> TaxLine& {
      for (TaxLine& line : tax_lines)
        if (line.account == account && line.rate == rate) return line;
      return tax_lines.emplace_back(TaxLine{account, Decimal(), rate, Decimal(), {}});
    };
    // Whether a product line of the document has a tax code that posts on
    // that account at that rate (its base there may come to 0.00); a VAT
    // booked where no code of its lines posts is left out, and the entry
    // then differs from its document by it.
    auto coded_at = [&](const Decimal& account, const Decimal& rate) {
      return std::any_of(line_taxes_.begin(), line_taxes_.end(), [&](const LineTax& l) {
        return l.kind == SaleLineKind::Product && l.code >= 1 && l.code <= 20 &&
               taxes_.at(static_cast<int>(l.code), 4) == account && taxes_.at(static_cast<int>(l.code), 10) == rate;
      });
    };
    Decimal taxed;
    for (int code = 1; code <= 20; ++code) {
      const Decimal base = taxes_.at(code, 2);
      const Decimal account = taxes_.at(code, 4);
      if (base < Decimal(0)) negative_base = true;
      if (base <= Decimal(0) || account.is_zero()) continue;
      line_of(account, taxes_.at(code, 10)).base += base;
    }
    for (TaxLine& line : tax_lines) line.tax = vat_of_base(line.base, line.rate);
    // The VAT its document booked on an account at a rate is that line's,
    // with the running sums it follows; a note's VAT cent on a base of 0.00
    // there too, not on the rounding account.
    for (const RateTax& t : booked_.taxes) {
      if (t.account.is_zero() || (!has_line(t.account, t.rate) && !coded_at(t.account, t.rate))) continue;
      TaxLine& line = line_of(t.account, t.rate);
      line.tax = t.tax;
      line.parts = t.parts;
    }
    for (const TaxLine& line : tax_lines) taxed += line.tax;
    // A credit note read by key books the VAT it credits, which follows the
    // cents its invoice's notes paid so far: the cents its own lines'
    // rounding leaves between the two (a cent a line at most) go on its
    // largest tax line.
    const Decimal apart = doc_.tax - taxed;
    if (booked_.taxes.empty() && begins(doc_.type, "NC") && !tax_lines.empty() && !apart.is_zero() &&
        apart.abs() <= Decimal(rounded_lines_ + 1) / Decimal(100)) {
      auto largest = std::max_element(tax_lines.begin(), tax_lines.end(),
                                      [](const TaxLine& a, const TaxLine& b) { return a.tax < b.tax; });
      if (largest->tax + apart > Decimal(0)) largest->tax += apart;
    }
    for (const TaxLine& t : tax_lines) {
      post(t.account, t.tax, debit_type ? "H" : "D", customer_name_, "", 0, 0, 0, form_,
           t.parts.empty() ? nullptr : &t.parts);
      posted_ += t.tax;
      ++rounded_lines_;
    }
  }
  const Decimal posted = posted_.round_cents();
  const Decimal total = doc_.total.round_cents();
  // Each line rounded to the cent, and the document's total itself, is up
  // to half a cent away from its exact value, and the tax computed on the
  // rounded lines carries each half cent at its rate: that much the rounding
  // line takes; a wider gap means books that disagree with the document,
  // which the daemon's confirmation refuses.
  const Decimal gap = posted > total ? posted - total : total - posted;
  // A line without an account to post on leaves the ledger's balances
  // unbalanced, whatever the totals say.
  if (const std::string unposted = disagreeing_line(false); !unposted.empty())
    qv_refuse_unit(k_entry_refusal, unposted);
  if (!negative_base && gap > half_cents(rounded_lines_ + 1) * tax_factor()) {
    const std::string line = disagreeing_line(true);
    qv_refuse_unit(k_entry_refusal, line.empty() ? "el asiento difiere del total en " + gap.to_string(2) : line);
  }
  if (posted == total || items_.rounding <= Decimal(0)) return;
  std::string side;
  Decimal amount;
  if (posted > total) {
    side = debit_type ? "D" : "H";
    amount = posted - total;
  } else {
    side = debit_type ? "H" : "D";
    amount = total - posted;
  }
  post(items_.rounding, amount, side, "Redondeo", doc_.folder_type, doc_.folder_number, doc_.sector, doc_.section,
       "R");
}

// Each line converts its amount into national currency and dollars on its
// own, so the document's lines can be a few cents apart in those columns
// even once its own currency balances: what that rounding explains (half a
// cent per line) goes on the rounding account, a line of each column that
// needs it, so the day's entry balances in every column. A wider gap
// refuses the document, as in its own currency. Without a rounding account
// the entry keeps the difference, as it keeps the document currency's.
void SalesEntry::balance_columns() {
  if (items_.rounding <= Decimal(0)) return;
  const Decimal bound = half_cents(column_lines_) * tax_factor();
  if (column_mn_.abs() > bound)
    qv_refuse_unit(k_entry_refusal, "el asiento no balancea en moneda nacional por " + column_mn_.abs().to_string(2));
  if (column_us_.abs() > bound)
    qv_refuse_unit(k_entry_refusal, "el asiento no balancea en dolares por " + column_us_.abs().to_string(2));
  // Debits above credits take a credit line; one line holds both columns
  // when they lean the same way.
  auto rounding_line = [&](const Decimal& mn, const Decimal& us) {
    if (mn.is_zero() && us.is_zero()) return;
    LinePosting l = sales_line(items_.rounding, Decimal(), (mn.sign() > 0 || us.sign() > 0) ? "H" : "D", "Redondeo",
                               doc_.folder_type, doc_.folder_number, doc_.sector, doc_.section, "R");
    l.given_mn = mn.abs();
    l.given_us = us.abs();
    l.given_only = true;
    pgrlinew(l, fold_);
    line_branch_ = l.branch;
  };
  const Decimal mn = column_mn_, us = column_us_;
  if (mn.sign() * us.sign() >= 0) {
    rounding_line(mn, us);
  } else {
    rounding_line(mn, Decimal());
    rounding_line(Decimal(), us);
  }
}

void SalesEntry::run() {
  start();
  if (!read_document()) return;
  open_entry();
  folder_rules();
  if (line_by_line(doc_.type, brulo_)) {
    post_lines();
  } else {
    post_single_line();
  }
  post_customer_line();
  post_tax_and_rounding();
  balance_columns();
  p_.statement(P011413).set(1, sales_entry_).set(2, doc_.dua).set(3, type_).set(4, number_).execute();
}

}  // namespace

SaleAccountRules sale_account_rules(const std::string& doc_type, long currency, long customer,
                                    const std::string& folder_type, const Date& date) {
  Procedure p("PASIVEN2", {});
  SaleAccountRules r{.doc_type = doc_type, .currency = currency, .folder_type = folder_type, .date = date};
  pesbrulo(r.brulo);
  pestinex(r.tinex);
  Statement item = p.statement(P011418);
  p.first_row(item, [&](Statement& row) { r.eresg = row.d(1); });
  Statement list = p.statement(P01147);
  list.set(1, customer);
  p.first_row(list, [&](Statement& row) { r.customer_list = row.i(1); });
  return r;
}

void sale_line_account(const SaleAccountRules& rules, const SalesLine& dl, long entry, Decimal& account,
                       long& tax_code) {
  long list = dl.list;
  tax_code = 100;
  if (dl.list == 0) {
    list = rules.customer_list;
    tax_code = 0;
  }
  if (qv_rtrim(rules.folder_type) == "CUCO") {
    list = 1;
    tax_code = 100;
  }
  pgetivli(list, dl.product, tax_code, rules.currency, entry, account, rules.date, dl.rate);
  if (rules.brulo != 1) return;
  if (begins(rules.doc_type, "ERESG") || begins(rules.doc_type, "ERDEV")) account = rules.eresg;
  if (account <= Decimal(0)) {
    Decimal own;
    pgetvenimp(dl.product, own);
    account = own;
  }
  if (dl.plazo == 999 && rules.tinex == 0) {
    Procedure p("PASIVEN2", {});
    const Decimal next = account + Decimal(1);
    Statement exists = p.statement(P011415);
    exists.set(1, next);
    if (p.first_row(exists, [](Statement&) {})) account = next;
  }
}

Decimal sale_line_factor(const Decimal& bonus, const Decimal& discount) {
  const Decimal hundred(100), one(1);
  return (one - bonus / hundred) * (one - discount / hundred);
}

Decimal vat_of_base(const Decimal& base, const Decimal& rate) { return (base * rate / Decimal(100)).round_cents(); }

Decimal half_cents(long amounts) { return Decimal(static_cast<int>(amounts)) * Decimal(5) / Decimal(1000); }

Decimal sale_line_base(SaleLineKind kind, const Decimal& net) {
  return kind == SaleLineKind::Direct ? Decimal() : net;
}

SaleLineAmounts sale_line_amounts(SaleLineKind kind, const Decimal& price, const Decimal& quantity,
                                  const Decimal& bonus, const Decimal& discount, const Decimal& surcharge,
                                  const Decimal& vat_rate) {
  const Decimal hundred(100), one(1);
  const Decimal net = price * sale_line_factor(bonus, discount) * quantity;
  if (kind == SaleLineKind::Direct) return {net * (one + surcharge / hundred), Decimal(), Decimal()};
  return {net, net * vat_rate / hundred, sale_line_base(kind, net)};
}

void pasiven2(const std::string& doc_type, long doc_number, PostingFold* fold, StockFold* stock,
              const BookedRunning& booked) {
  Procedure p("PASIVEN2", {.commits = true});
  SalesEntry entry(p, doc_type, doc_number, fold, stock, nullptr, booked);
  entry.run();
  p.end();
}

void pasiven2(const SalesDocument& document, PostingFold* fold, StockFold* stock) {
  Procedure p("PASIVEN2", {.commits = true});
  SalesEntry entry(p, document.type, document.number, fold, stock, &document, document.booked);
  entry.run();
  p.end();
}

}  // namespace brevant
