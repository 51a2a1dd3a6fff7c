// pstockc: posts one stock movement of a document line. Keeps in step the
// product's stock in the depot (STKDEP), the movement history (STKMOV), the
// product's stock, weighted-average costs and last purchase (PRODUC), and
// hands lot-tracked movements on to the lot stock update.
#include <cstdio>
#include <optional>

#include "costing/costing.h"
#include "currency/procedures/currency.h"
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

// The depot stock: the row's stock plus the quantity, or a new row with the
// quantity; a row that appeared after the read gets the quantity added.
void move_depot_stock(Procedure& p, long product, long depot, const Decimal& q, const Decimal& minimum) {
  auto read = [&]() {
    std::optional<Decimal> stock;
    Statement s = p.statement(P27015);
    s.set(1, product).set(2, depot).set(3, product).set(4, depot);
    p.first_row(s, [&](Statement& row) { stock = row.d(3); });
    return stock;
  };
  auto write = [&](const Decimal& stock) {
    Statement u = p.statement(P27016);
    u.set(1, stock + q).set(2, product).set(3, depot);
    u.execute();
  };
  if (std::optional<Decimal> stock = read()) return write(*stock);
  Statement ins = p.statement(P27017);
  ins.set(1, product).set(2, depot).set(3, minimum).set(4, q);
  if (p.insert(ins) != k_qv_duplicate) return;
  if (std::optional<Decimal> stock = read()) write(*stock);
}

}  // namespace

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

StockPosting pstockc(long line, const std::string& system_in, const std::string&, long product,
                     const Decimal& unit_value, long currency, const Date& date, long depot,
                     const Decimal& quantity, long packages, const std::string& doc_type_in, long doc_number,
                     long account, Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us) {
  Procedure p(k_program, {.commits = false, .cancellable = false});
  const Decimal zero;
  const Date today = p.qv_date;
  const std::string system = fit_width(system_in, 3), doc_type = fit_width(doc_type_in, 7);
  const bool transfer = begins_with(doc_type, "TMOV");

  // Product and subfamily of the caller's product.
  bool found = false;
  std::string stk, ven, com, cst;
  Decimal factor_read;
  long mult = 0;
  Statement head = p.statement(P27012);
  head.set(1, product);
  p.first_row(head, [&](Statement& r) {
    found = true;
    stk = r.s(4);
    factor_read = r.d(5);
    mult = r.i(6);
    ven = r.s(7);
    com = r.s(8);
    cst = r.s(9);
  });
  if (!found) return StockPosting::NoProduct;

  long posted = product;
  Decimal q = quantity, value = unit_value, factor;
  Triple given{cost_mn, cost_mo, cost_us};
  if (stk != "S") {
    if ((com == "S" || ven == "S") && mult != 0 && !factor_read.is_zero()) {
      // A pack product moves its base product, in the base product's unit.
      posted = mult;
      factor = factor_read;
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
    } else if (cst != "S") {
      return StockPosting::NotPosted;
    }
  }

  // Valued at the average: sales, internal transfers, movements without value.
  const bool at_average = system == "VEN" || transfer || value <= zero;
  const bool movement_cost = q < zero && given.mn <= zero && given.mo <= zero && given.us <= zero && at_average;

  bool product_found = false;
  long family = 0, subfamily = 0;
  Triple avg, last;
  Decimal minimum, stock;
  Date last_date;
  Statement prod = p.statement(P27013);
  prod.set(1, posted).set(2, posted);
  p.first_row(prod, [&](Statement& r) {
    product_found = true;
    family = r.i(1);
    subfamily = r.i(2);
    avg = {r.d(3), r.d(4), r.d(5)};
    minimum = r.d(6);
    stock = r.d(8);
    last_date = r.date(9);
    last = {r.d(10), r.d(12), r.d(11)};
  });
  if (!product_found) return StockPosting::NoProduct;

  std::string keeps_stock, pieces, lots;
  Decimal imputation;
  Statement sub = p.statement(P27014);
  sub.set(1, family).set(2, subfamily);
  p.first_row(sub, [&](Statement& r) {
    keeps_stock = r.s(1);
    imputation = r.d(2);
    pieces = r.s(3);
    lots = r.s(4);
  });
  const bool stocked = keeps_stock == "S";
  const long movement_account = transfer && q > zero ? 1 : account;

  if (stocked) {
    Statement again = p.statement(P27020);
    again.set(1, system).set(2, doc_type).set(3, doc_number).set(4, movement_account).set(5, line).set(6, depot);
    if (p.first_row(again, [](Statement&) {})) return StockPosting::AlreadyPosted;
  }

  // The average in force at a past date, for a movement valued at it.
  const bool past = date < today;
  Triple dated;
  if (past && (given.mn <= zero || given.mo <= zero || given.us <= zero) && at_average)
    pgetcosy(posted, "POND", date, dated.mn, dated.mo, dated.us, "XXX", Date());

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
    pgetmone(imputation, own);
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
    move_depot_stock(p, posted, depot, q, minimum);

    const int prio = priority(system, transfer, q);
    char order[80];
    std::snprintf(order, sizeof order, "%04d%02d%02d%2d%7ld%3ld", date.year, date.month, date.day, prio, doc_number,
                  line);
    const Decimal order_number =
        Decimal(prio) * Decimal(1000000) + Decimal(999999 - doc_number) + Decimal(999 - line) / Decimal(1000);

    Date latest_in;
    if (q > zero) pgetucof(posted, latest_in);

    const Triple& stored = movement_cost ? c : next;
    Statement mov = p.statement(P27018);
    mov.set(1, system).set(2, doc_type).set(3, doc_number).set(4, movement_account).set(5, line).set(6, depot);
    mov.set(7, date).set(8, stored.mn).set(9, stored.mo).set(10, stored.us);
    mov.set(11, c.mn).set(12, c.mo).set(13, c.us).set(14, currency).set(15, order_number).set(16, q);
    mov.set(17, packages).set(18, value).set(19, posted);
    mov.set(20, q > zero && latest_in > date ? "X" : " ").set(21, std::string(order));
    p.insert(mov);

    stock += q;
  }

  if ((system == "COM" || begins_with(doc_type, "TING")) && q > zero && date >= last_date) {
    last = c;
    last_date = date;
  }

  Triple out{given.mn.is_zero() ? next.mn : given.mn, given.mo.is_zero() ? next.mo : given.mo,
             given.us.is_zero() ? next.us : given.us};

  if (lots == "S" || pieces == "S") pactlotes(system, doc_type, doc_number, account, line, depot, q, date);

  Statement upd = p.statement(P27019);
  upd.set(1, next.mn).set(2, next.mo).set(3, next.us).set(4, stock).set(5, last_date);
  upd.set(6, last.mn).set(7, last.us).set(8, last.mo).set(9, posted);
  upd.execute();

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

}  // namespace brevant
