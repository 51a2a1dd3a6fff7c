// pstockc: posts one stock movement of a document line. Keeps in step the
// product's stock in the depot (STKDEP), the movement history (STKMOV), the
// product's stock, weighted-average costs and last purchase (PRODUC), and
// hands lot-tracked movements on to the lot stock update.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "costing/costing.h"
#include "currency/procedures/currency.h"
#include "runtime/data/bulk_insert.h"
#include "runtime/data/bulk_update.h"
#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const char* const k_program = "PSTOCKC";

const StatementDef P27012 = {
    "P27012",
    "SELECT FIRST 1 PRODUC.Cod_famili, PRODUC.SFamCod, PRODUC.Cod_prod, SUBFAM.StkActua, PRODUC.ProdFactor, "
    "PRODUC.ProdMult, SUBFAM.VenActua, SUBFAM.ComActua, SUBFAM.CstActua FROM PRODUC LEFT OUTER JOIN SUBFAM "
    "ON PRODUC.Cod_famili = SUBFAM.Cod_famili AND PRODUC.SFamCod = SUBFAM.SFamCod "
    "WHERE PRODUC.Cod_prod = ? ORDER BY PRODUC.Cod_prod",
    {b_int(3), b_int(6), b_int(15), b_char(1), b_dec(8, 3), b_int(15), b_char(1), b_char(1), b_char(1)},
    {b_int(15)}};
const StatementDef P27013 = {
    "P27013",
    "SELECT FIRST 1 Cod_famili, SFamCod, Cosmn_prod, Cosme_prod, Cosdo_prod, Stkmin_pro, Cod_prod, Stk_prod, "
    "ProdUCOMFe, Ucomn_prod, Ucodo_prod, Ucomo_prod FROM PRODUC WHERE Cod_prod = ? AND Cod_prod = ? "
    "FOR UPDATE OF Cosmn_prod, Cosme_prod, Cosdo_prod, Stk_prod, ProdUCOMFe, Ucomn_prod, Ucodo_prod, Ucomo_prod",
    {b_int(3), b_int(6), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_dec(11, 2), b_int(15), b_dec(11, 3), b_date(),
     b_dec(13, 4), b_dec(13, 4), b_dec(13, 4)},
    {b_int(15), b_int(15)}};
const StatementDef P27014 = {
    "P27014",
    "SELECT FIRST 1 StkActua, Com_imputa, PiezActua, LoteActua FROM SUBFAM WHERE Cod_famili = ? AND SFamCod = ?",
    {b_char(1), b_dec(8, 3), b_char(1), b_char(1)},
    {b_int(3), b_int(6)}};
const StatementDef P27015 = {
    "P27015",
    "SELECT FIRST 1 Cod_prod, Cod_deposi, Stk_deposi FROM STKDEP WHERE Cod_prod = ? AND Cod_deposi = ? "
    "AND Cod_prod = ? AND Cod_deposi = ? FOR UPDATE OF Stk_deposi",
    {b_int(15), b_int(3), b_dec(11, 3)},
    {b_int(15), b_int(3), b_int(15), b_int(3)}};
const StatementDef P27016 = {"P27016", "UPDATE STKDEP SET Stk_deposi = ? WHERE Cod_prod = ? AND Cod_deposi = ?", {},
                             {b_dec(11, 3), b_int(15), b_int(3)}};
const StatementDef P27017 = {
    "P27017",
    "INSERT INTO STKDEP (Cod_prod, Cod_deposi, StkDMinimo, Stk_deposi, StkDUComFe, StkDCMNPon, StkDCMOPon, "
    "StkDCUSPon, StkDCMNUCo, StkDCMOUCo, StkDCUSUCo) VALUES (?, ?, ?, ?, DATETIME(0001-01-01) YEAR TO DAY, "
    "0, 0, 0, 0, 0, 0)",
    {},
    {b_int(15), b_int(3), b_dec(11, 3), b_dec(11, 3)}};
const StatementDef P27018 = {
    "P27018",
    "INSERT INTO STKMOV (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, StkMFech, StkMCMNPon, "
    "StkMCMOPon, StkMCUSPon, StkMCMNUCo, StkMCMOUCo, StkMCUSUCo, StkMMon, StkMOriCan, StkMLogCan, StkMBltCan, "
    "StkMPrec, Cod_prod, StkMCDif, StkmOrden, StkMDto, DCMV_COD_M, StkMTipoOr, DMSK_ORDEN, DMSK_FEC_P) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, '', 0, "
    "DATETIME(0001-01-01) YEAR TO DAY)",
    {},
    {b_char(3), b_char(7), b_int(7), b_int(6), b_int(3), b_int(3), b_date(), b_dec(13, 4), b_dec(13, 4),
     b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_int(2), b_dec(11, 3), b_dec(11, 3), b_int(6),
     b_dec(13, 4), b_int(15), b_char(1), b_char(20)}};
const StatementDef P27019 = {
    "P27019",
    "UPDATE PRODUC SET Cosmn_prod = ?, Cosme_prod = ?, Cosdo_prod = ?, Stk_prod = ?, ProdUCOMFe = ?, "
    "Ucomn_prod = ?, Ucodo_prod = ?, Ucomo_prod = ? WHERE Cod_prod = ?",
    {},
    {b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_dec(11, 3), b_date(), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4),
     b_int(15)}};
// Whether the line's movement row is already there: a line posted again
// writes nothing, instead of moving the stock a second time before its
// movement insert is refused.
const StatementDef P27020 = {
    "P27020",
    "SELECT FIRST 1 SisCod FROM STKMOV WHERE SisCod = ? AND StkMTipo = ? AND StkMNro = ? AND StkMCuen = ? "
    "AND StkMLin = ? AND Cod_deposi = ?",
    {b_char(3)},
    {b_char(3), b_char(7), b_int(7), b_int(6), b_int(3), b_int(3)}};
// The same question for every line of a document at once: the lines and
// depots of its movement rows.
const StatementDef P27021 = {
    "P27021",
    "SELECT StkMLin, Cod_deposi FROM STKMOV WHERE SisCod = ? AND StkMTipo = ? AND StkMNro = ? AND StkMCuen = ?",
    {b_int(3), b_int(3)},
    {b_char(3), b_char(7), b_int(7), b_int(6)},
    10};
// A fold whose products and depots are known locks their rows up front, each
// table's in one statement per k_keys_per_lock keys and in the key's order,
// as two programs locking one row at a time in that order would.
constexpr int k_keys_per_lock = 16;
struct KeyedLock {
  StatementDef base;  // the text up to the keys, the columns (those of the one-row read)
  const char* key;    // the condition of one key
  const char* joint;  // between two keys
  const char* tail;   // after the keys
  std::vector<Bind> key_params;
};
const KeyedLock P27022 = {
    {"P27022",
     "SELECT Cod_famili, SFamCod, Cosmn_prod, Cosme_prod, Cosdo_prod, Stkmin_pro, Cod_prod, Stk_prod, "
     "ProdUCOMFe, Ucomn_prod, Ucodo_prod, Ucomo_prod FROM PRODUC WHERE Cod_prod IN (",
     P27013.columns, {}, k_keys_per_lock},
    "?", ", ",
    ") ORDER BY Cod_prod FOR UPDATE OF Cosmn_prod, Cosme_prod, Cosdo_prod, Stk_prod, ProdUCOMFe, Ucomn_prod, "
    "Ucodo_prod, Ucomo_prod",
    {b_int(15)}};
const KeyedLock P27023 = {
    {"P27023", "SELECT Cod_prod, Cod_deposi, Stk_deposi FROM STKDEP WHERE ", P27015.columns, {}, k_keys_per_lock},
    "(Cod_prod = ? AND Cod_deposi = ?)", " OR ", " ORDER BY Cod_prod, Cod_deposi FOR UPDATE OF Stk_deposi",
    {b_int(15), b_int(3)}};

// The statement of `lock` for n keys; made once per run.
const StatementDef& keyed_lock(const KeyedLock& lock, int n) {
  static std::map<std::pair<const KeyedLock*, int>, const StatementDef*> made;
  const StatementDef*& def = made[{&lock, n}];
  if (!def) {
    std::string sql = lock.base.sql;
    std::vector<Bind> params;
    for (int k = 0; k < n; ++k) {
      if (k > 0) sql += lock.joint;
      sql += lock.key;
      params.insert(params.end(), lock.key_params.begin(), lock.key_params.end());
    }
    def = &made_statement(lock.base, n, sql + lock.tail, params, lock.base.columns);
  }
  return *def;
}

// Locks the rows of the keys, in their order: `set_key` sets one key's
// parameters from the one given, `take` gets each row found. A key names
// one row at most, so the rows of a statement end with its n-th.
template <class Key, class SetKey, class Take>
void lock_keys(Procedure& p, const KeyedLock& lock, const std::set<Key>& keys, SetKey set_key, Take take) {
  auto it = keys.begin();
  while (it != keys.end()) {
    const int n = static_cast<int>(std::min<size_t>(k_keys_per_lock, std::distance(it, keys.end())));
    Statement read = p.statement(keyed_lock(lock, n));
    const int per_key = static_cast<int>(lock.key_params.size());
    for (int k = 0; k < n; ++k, ++it) set_key(read, 1 + k * per_key, *it);
    int rows = 0;
    p.for_each(read, [&](Statement& row) {
      take(row);
      return ++rows == n ? Row::Leave : Row::Next;
    });
  }
}

bool begins_with(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The cost triple.
struct Triple {
  Decimal mn, mo, us;
};

// Priority of a movement within its date.
int priority(const std::string& system, bool transfer, const Decimal& q) {
  const Decimal zero;
  if (system == "COM") return q > zero ? 9 : 8;
  if (system == "STK") return transfer ? 6 : q > zero ? 7 : 5;
  if (system == "VEN" && q < zero) return 4;
  if (system == "STI" && q > zero) return 1;
  if (system == "STI" && q < zero) return 2;
  return 3;
}

// The depot stock row read for update; none when the product has no row in
// the depot.
std::optional<Decimal> read_depot_stock(Procedure& p, long product, long depot) {
  std::optional<Decimal> stock;
  Statement s = p.statement(P27015);
  s.set(1, product).set(2, depot).set(3, product).set(4, depot);
  p.first_row(s, [&](Statement& row) { stock = row.d(3); });
  return stock;
}

void write_depot_stock(Procedure& p, long product, long depot, const Decimal& stock) {
  Statement u = p.statement(P27016);
  u.set(1, stock).set(2, product).set(3, depot);
  u.execute();
}

// Inserts a new depot row holding the quantity: true when it went in. When
// another program inserted the row after the read, `found` is the stock it
// holds (none when it is gone again).
bool insert_depot_stock(Procedure& p, long product, long depot, const Decimal& q, const Decimal& minimum,
                        std::optional<Decimal>& found) {
  Statement ins = p.statement(P27017);
  ins.set(1, product).set(2, depot).set(3, minimum).set(4, q);
  if (p.insert(ins) != k_qv_duplicate) return true;
  found = read_depot_stock(p, product, depot);
  return false;
}

// The depot stock: the row's stock plus the quantity, or a new row with the
// quantity; a row that appeared after the read gets the quantity added.
void move_depot_stock(Procedure& p, long product, long depot, const Decimal& q, const Decimal& minimum) {
  std::optional<Decimal> stock = read_depot_stock(p, product, depot);
  if (!stock && insert_depot_stock(p, product, depot, q, minimum, stock)) return;
  if (stock) write_depot_stock(p, product, depot, *stock + q);
}

// The columns of P27012 the posting uses.
struct ProductHead {
  bool found = false;
  std::string stk, ven, com, cst;
  Decimal factor;
  long mult = 0;
};

// A pack product: its postings move its base product (ProdMult).
bool moves_base_product(const ProductHead& h) {
  return h.stk != "S" && (h.com == "S" || h.ven == "S") && h.mult != 0 && !h.factor.is_zero();
}
// A product that keeps neither stock nor costs: its postings write nothing.
bool posts_nothing(const ProductHead& h) { return h.stk != "S" && !moves_base_product(h) && h.cst != "S"; }

// The posted product's row as P27013 and P27014 give it, and as the posting
// leaves it.
struct ProductRow {
  bool found = false;
  long family = 0, subfamily = 0;
  Triple avg, last;
  Decimal minimum, stock;
  Date last_date;
  std::string keeps_stock, pieces, lots;
  Decimal imputation;
};

}  // namespace

// What a fold holds: each product row and each depot row is locked at its
// first posting, as the posting one at a time locks it, and written once with
// its final values; the movement rows go in together.
struct StockFold::Rows {
  std::map<long, ProductHead> heads;   // by the caller's product
  std::map<long, ProductRow> rows;     // by the posted product, locked
  std::set<long> changed_rows;
  struct Depot {
    Decimal stock;
    bool changed = false;
  };
  std::map<std::pair<long, long>, Depot> depots;  // (product, depot), locked
  // Depot rows found missing as the fold locked its rows up front.
  std::set<std::pair<long, long>> missing_depots;
  // The (line, depot) pairs that have movement rows, by the document's
  // system, type, number and account.
  std::map<std::tuple<std::string, std::string, long, long>, std::set<std::pair<long, long>>> movement_lines;
  BulkInsert movements{P27018, k_program};
};

// Writes what the fold holds changed and keeps what it knows: the rows stay
// locked until the unit ends, so their values stay the fold's.
void StockFold::write() {
  Rows& f = *rows_;
  Procedure p(k_program, {.commits = false, .cancellable = false});
  BulkUpdate depots(P27016, k_program);
  for (auto& [key, d] : f.depots) {
    if (!d.changed) continue;
    depots.row().set(1, d.stock).set(2, key.first).set(3, key.second);
    d.changed = false;
  }
  depots.update();
  f.movements.insert();
  BulkUpdate products(P27019, k_program);
  for (long posted : f.changed_rows) {
    const ProductRow& r = f.rows[posted];
    products.row().set(1, r.avg.mn).set(2, r.avg.mo).set(3, r.avg.us).set(4, r.stock).set(5, r.last_date);
    products.set(6, r.last.mn).set(7, r.last.us).set(8, r.last.mo).set(9, posted);
  }
  products.update();
  f.changed_rows.clear();
}

const char* describe(StockPosting outcome) {
  switch (outcome) {
    case StockPosting::Posted: return "posted";
    case StockPosting::CostsOnly: return "costs only";
    case StockPosting::NotPosted: return "not posted: the product keeps neither stock nor costs";
    case StockPosting::AlreadyPosted: return "not posted: the line's movement exists already";
    case StockPosting::NoProduct: return "not posted: the product does not exist";
  }
  return "";
}

namespace {

// P27012 for the caller's product; read once per fold.
ProductHead read_head(Procedure& p, StockFold::Rows* f, long product) {
  if (f) {
    auto it = f->heads.find(product);
    if (it != f->heads.end()) return it->second;
  }
  ProductHead h;
  Statement head = p.statement(P27012);
  head.set(1, product);
  p.first_row(head, [&](Statement& r) {
    h.found = true;
    h.stk = r.s(4);
    h.factor = r.d(5);
    h.mult = r.i(6);
    h.ven = r.s(7);
    h.com = r.s(8);
    h.cst = r.s(9);
  });
  if (f) f->heads[product] = h;
  return h;
}

// A row of P27013 (or P27022, the same columns).
ProductRow product_row(const Statement& row) {
  ProductRow r;
  r.found = true;
  r.family = row.i(1);
  r.subfamily = row.i(2);
  r.avg = {row.d(3), row.d(4), row.d(5)};
  r.minimum = row.d(6);
  r.stock = row.d(8);
  r.last_date = row.date(9);
  r.last = {row.d(10), row.d(12), row.d(11)};
  return r;
}

// P27014: the subfamily's switches of a product row read.
void read_subfamily(Procedure& p, ProductRow& r) {
  Statement sub = p.statement(P27014);
  sub.set(1, r.family).set(2, r.subfamily);
  p.first_row(sub, [&](Statement& row) {
    r.keeps_stock = row.s(1);
    r.imputation = row.d(2);
    r.pieces = row.s(3);
    r.lots = row.s(4);
  });
}

// P27013 and P27014 for the posted product: locked and read at its first
// posting in a fold (or as the fold opened), then the fold's own values.
ProductRow& read_row(Procedure& p, StockFold::Rows* f, long posted, ProductRow& unfolded) {
  if (f) {
    auto it = f->rows.find(posted);
    if (it != f->rows.end()) return it->second;
  }
  ProductRow r;
  Statement prod = p.statement(P27013);
  prod.set(1, posted).set(2, posted);
  p.first_row(prod, [&](Statement& row) { r = product_row(row); });
  if (r.found) read_subfamily(p, r);
  // A product that is not there is not kept: a later posting looks again.
  if (!f || !r.found) return unfolded = r;
  return f->rows[posted] = r;
}

// Whether the movement row of the line is there already.
bool already_posted(Procedure& p, StockFold::Rows* f, const std::string& system, const std::string& doc_type,
                    long doc_number, long account, long line, long depot) {
  if (!f) {
    Statement again = p.statement(P27020);
    again.set(1, system).set(2, doc_type).set(3, doc_number).set(4, account).set(5, line).set(6, depot);
    return p.first_row(again, [](Statement&) {});
  }
  auto [it, fresh] = f->movement_lines.try_emplace({system, doc_type, doc_number, account});
  if (fresh) {
    Statement lines = p.statement(P27021);
    lines.set(1, system).set(2, doc_type).set(3, doc_number).set(4, account);
    p.for_each(lines, [&](Statement& row) {
      it->second.insert({row.i(1), row.i(2)});
      return Row::Next;
    });
  }
  return it->second.count({line, depot}) > 0;
}

// The depot stock moved by the quantity, folded: the row is read for update
// (or inserted) at its first movement and written when the fold is.
void fold_depot_stock(Procedure& p, StockFold::Rows& f, long product, long depot, const Decimal& q,
                      const Decimal& minimum) {
  auto it = f.depots.find({product, depot});
  if (it == f.depots.end()) {
    // A row missing as the fold locked its rows is inserted at once.
    std::optional<Decimal> stock;
    if (f.missing_depots.erase({product, depot}) == 0) stock = read_depot_stock(p, product, depot);
    if (!stock && insert_depot_stock(p, product, depot, q, minimum, stock)) {
      f.depots[{product, depot}] = {q.round(3), false};  // the new row holds the quantity
      return;
    }
    if (!stock) return;  // inserted by another program and gone again
    it = f.depots.emplace(std::pair{product, depot}, StockFold::Rows::Depot{*stock, false}).first;
  }
  it->second.stock = (it->second.stock + q).round(3);  // as Stk_deposi keeps it
  it->second.changed = true;
}

}  // namespace

StockPosting pstockc(long line, const std::string& system_in, const std::string&, long product,
                     const Decimal& unit_value, long currency, const Date& date, long depot,
                     const Decimal& quantity, long packages, const std::string& doc_type_in, long doc_number,
                     long account, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us, StockFold* fold) {
  Procedure p(k_program, {.commits = false, .cancellable = false});
  StockFold::Rows* const f = fold ? &fold->rows() : nullptr;
  const Decimal zero;
  const Date today = p.qv_date;
  const std::string system = fit_width(system_in, 3), doc_type = fit_width(doc_type_in, 7);
  const bool transfer = begins_with(doc_type, "TMOV");

  // Product and subfamily of the caller's product.
  const ProductHead head = read_head(p, f, product);
  if (!head.found) return StockPosting::NoProduct;

  if (posts_nothing(head)) return StockPosting::NotPosted;
  long posted = product;
  Decimal q = quantity, value = unit_value, factor;
  Triple given{cost_mn, cost_mo, cost_us};
  if (moves_base_product(head)) {
    // A pack product moves its base product, in the base product's unit.
    posted = head.mult;
    factor = head.factor;
    if (packages != 0) {
      const Decimal k = quantity / Decimal(packages);
      value *= k;
      given = {given.mn * k, given.mo * k, given.us * k};
      q = Decimal(packages);
    } else {
      q = quantity * factor;
      value /= factor;
      given = {given.mn / factor, given.mo / factor, given.us / factor};
    }
  }

  // Valued at the average: sales, internal transfers, movements without value.
  const bool at_average = system == "VEN" || transfer || value <= zero;
  const bool movement_cost = q < zero && given.mn <= zero && given.mo <= zero && given.us <= zero && at_average;

  ProductRow unfolded;
  ProductRow& row = read_row(p, f, posted, unfolded);
  if (!row.found) return StockPosting::NoProduct;
  // What the posting leaves in the row, written below or with the fold.
  const Triple avg = row.avg;
  Decimal stock = row.stock;
  Triple last = row.last;
  Date last_date = row.last_date;

  const bool stocked = row.keeps_stock == "S";
  const long movement_account = transfer && q > zero ? 1 : account;

  if (stocked && already_posted(p, f, system, doc_type, doc_number, movement_account, line, depot))
    return StockPosting::AlreadyPosted;

  // The movement history is read below only with the fold's rows in it.
  auto history_read = [&] {
    if (fold) fold->write();
  };

  // The average in force at a past date, for a movement valued at it.
  const bool past = date < today;
  Triple dated;
  if (past && (given.mn <= zero || given.mo <= zero || given.us <= zero) && at_average) {
    history_read();
    pgetcosy(posted, "POND", date, dated.mn, dated.mo, dated.us, "XXX", Date());
  }

  // The movement's own unit costs.
  Triple c;
  if (given.mn > zero)
    c.mn = given.mn;
  else if (at_average)
    c.mn = past ? dated.mn : avg.mn;
  else
    pxchange(value, currency, k_national_currency, date, "<", c.mn);
  if (given.us > zero)
    c.us = given.us;
  else if (at_average)
    c.us = past ? dated.us : avg.us;
  else
    pxchange(value, currency, k_dollar, date, "<", c.us);
  if (given.mo > zero) {
    c.mo = given.mo;
  } else if (at_average) {
    c.mo = past ? dated.mo : avg.mo;
  } else {
    long own = k_national_currency;
    pgetmone(row.imputation, own);
    if (own == k_national_currency)
      c.mo = c.mn;
    else if (own == k_dollar)
      c.mo = c.us;
    else
      pxchange(value, currency, own, date, "<", c.mo);
  }

  // New weighted averages over the stock of all depots.
  Triple next;
  if (avg.mn.is_zero() || stock <= zero) {
    next = c;
  } else if (stock + q > zero) {
    auto blend = [&](const Decimal& a, const Decimal& cost) { return (stock * a + cost * q) / (stock + q); };
    next = {blend(avg.mn, c.mn), blend(avg.mo, c.mo), blend(avg.us, c.us)};
  }

  if (stocked) {
    if (f)
      fold_depot_stock(p, *f, posted, depot, q, row.minimum);
    else
      move_depot_stock(p, posted, depot, q, row.minimum);

    const int prio = priority(system, transfer, q);
    char order[80];
    std::snprintf(order, sizeof order, "%04d%02d%02d%2d%7ld%3ld", date.year, date.month, date.day, prio, doc_number,
                  line);
    const Decimal order_number =
        Decimal(prio) * Decimal(1000000) + Decimal(999999 - doc_number) + Decimal(999 - line) / Decimal(1000);

    Date latest_in;
    if (q > zero) {
      history_read();
      pgetucof(posted, latest_in);
    }

    const Triple& stored = movement_cost ? c : next;
    auto values = [&](auto& mov) {
      mov.set(1, system).set(2, doc_type).set(3, doc_number).set(4, movement_account).set(5, line).set(6, depot);
      mov.set(7, date).set(8, stored.mn).set(9, stored.mo).set(10, stored.us);
      mov.set(11, c.mn).set(12, c.mo).set(13, c.us).set(14, currency).set(15, order_number).set(16, q);
      mov.set(17, packages).set(18, value).set(19, posted);
      mov.set(20, q > zero && latest_in > date ? "X" : " ").set(21, std::string(order));
    };
    if (f) {
      values(f->movements.row());
      f->movement_lines[{system, doc_type, doc_number, movement_account}].insert({line, depot});
    } else {
      Statement mov = p.statement(P27018);
      values(mov);
      p.insert(mov);
    }

    stock += q;
  }

  if ((system == "COM" || begins_with(doc_type, "TING")) && q > zero && date >= last_date) {
    last = c;
    last_date = date;
  }

  Triple out{given.mn.is_zero() ? next.mn : given.mn, given.mo.is_zero() ? next.mo : given.mo,
             given.us.is_zero() ? next.us : given.us};

  if (row.lots == "S" || row.pieces == "S") {
    history_read();
    pactlotes(system, doc_type, doc_number, account, line, depot, q, date);
  }

  // The row as PRODUC keeps it: costs to 4 places, stock to 3, as written.
  auto stored_costs = [](const Triple& t) { return Triple{t.mn.round(4), t.mo.round(4), t.us.round(4)}; };
  row.avg = stored_costs(next);
  row.stock = stock.round(3);
  row.last = stored_costs(last);
  row.last_date = last_date;
  if (f) {
    f->changed_rows.insert(posted);
  } else {
    Statement upd = p.statement(P27019);
    upd.set(1, next.mn).set(2, next.mo).set(3, next.us).set(4, stock).set(5, last_date);
    upd.set(6, last.mn).set(7, last.us).set(8, last.mo).set(9, posted);
    upd.execute();
  }

  // Back to the caller's unit for a pack product.
  if (posted != product) {
    if (packages != 0) {
      // a quantity of 0 has no unit to go back to: the costs stay per base unit
      if (!quantity.is_zero()) {
        const Decimal k = Decimal(packages) / quantity;
        out = {out.mn * k, out.mo * k, out.us * k};
      }
    } else {
      out = {out.mn * factor, out.mo * factor, out.us * factor};
    }
  }
  cost_mn = out.mn.round_price();
  cost_mo = out.mo.round_price();
  cost_us = out.us.round_price();
  return stocked ? StockPosting::Posted : StockPosting::CostsOnly;
}

StockFold::StockFold() : rows_(std::make_unique<Rows>()) {}
StockFold::~StockFold() = default;

void StockFold::lock(const std::vector<StockKey>& keys) {
  Rows& f = *rows_;
  Procedure p(k_program, {.commits = false, .cancellable = false});
  // The product each key's postings move, by its head (read once per fold).
  std::vector<std::optional<long>> moved(keys.size());
  std::set<long> products;
  for (size_t i = 0; i < keys.size(); ++i) {
    const ProductHead head = read_head(p, &f, keys[i].product);
    if (!head.found || posts_nothing(head)) continue;
    moved[i] = moves_base_product(head) ? head.mult : keys[i].product;
    products.insert(*moved[i]);
  }
  lock_keys(
      p, P27022, products, [](Statement& s, int parm, long product) { s.set(parm, product); },
      [&](Statement& row) { f.rows.emplace(row.i(7), product_row(row)); });
  // A product missing is not kept: its postings look for it as they go.
  for (auto& [product, r] : f.rows) read_subfamily(p, r);
  // The depot rows of the products that keep stock.
  std::set<std::pair<long, long>> depots;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!moved[i]) continue;
    auto r = f.rows.find(*moved[i]);
    if (r != f.rows.end() && r->second.keeps_stock == "S") depots.insert({*moved[i], keys[i].depot});
  }
  lock_keys(
      p, P27023, depots,
      [](Statement& s, int parm, const std::pair<long, long>& d) { s.set(parm, d.first).set(parm + 1, d.second); },
      [&](Statement& row) { f.depots[{row.i(1), row.i(2)}] = {row.d(3), false}; });
  for (const auto& d : depots)
    if (f.depots.count(d) == 0) f.missing_depots.insert(d);
}

bool StockFold::product_costs(long product, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us) const {
  auto it = rows_->rows.find(product);
  if (it == rows_->rows.end()) return false;
  cost_mn = it->second.avg.mn;
  cost_mo = it->second.avg.mo;
  cost_us = it->second.avg.us;
  return true;
}

}  // namespace brevant
