// rprocost: the production cost of a quantity of a product, its materials
// valued by their own criteria and, when asked, the labour of its recipe.
#include "costing/costing.h"

#include <algorithm>
#include <set>

#include "currency/procedures/currency.h"
#include "runtime/data/procedure.h"
#include "runtime/support/operator.h"

namespace brevant {
namespace {

// The outer join keeps a product whose subfamily has no row, though its account and elaboration
// code then come back null.
const StatementDef R34332 = {
    "R34332",
    "SELECT FIRST 1 T1.Cod_famili, T1.SFamCod, T1.Cod_prod, T2.Com_imputa, T2.ElabCod FROM PRODUC T1 LEFT OUTER "
    "JOIN SUBFAM T2 ON T2.Cod_famili = T1.Cod_famili AND T2.SFamCod = T1.SFamCod WHERE T1.Cod_prod = ? "
    "ORDER BY T1.Cod_prod",
    {b_int(3), b_int(6), b_int(15), b_dec(8, 3), b_long(9)},
    {b_int(15)}};
#define BREVANT_VERSIONS_SQL \
  "SELECT PrPrTipo, PrPrProd, PrPrInicio FROM PRPROM WHERE PrPrProd = ? AND PrPrTipo = 'X' ORDER BY PrPrInicio"
// Both version queries sort by start date ascending. Their readers rely on that order, because the
// last row they accept is the one they keep.
const StatementDef R34333 = {"R34333", BREVANT_VERSIONS_SQL, {b_char(4), b_int(15), b_date()}, {b_int(15)}, 10};
const StatementDef R34335 = {"R34335", BREVANT_VERSIONS_SQL, {b_char(4), b_int(15), b_date()}, {b_int(15)}, 10};
#undef BREVANT_VERSIONS_SQL
const StatementDef R34334 = {
    "R34334",
    "SELECT FIRST 1 PrPrMatP, PrPrInicio, PrPrTipo, PrPrProd, PrPrMPCrit, PrPrMPList, PrPrMPDto1, PrPrMPDto2, "
    "PrPrMPReca FROM PRMP WHERE PrPrProd = ? AND PrPrTipo = 'X' AND PrPrInicio = ? AND PrPrMatP = ? "
    "ORDER BY PrPrProd, PrPrTipo, PrPrInicio, PrPrMatP",
    {b_int(15), b_date(), b_char(4), b_int(15), b_char(4), b_long(6), b_dec(7, 2), b_dec(7, 2), b_dec(7, 2)},
    {b_int(15), b_date(), b_int(15)}};
// The inner join drops a labour line whose activity is not in ACTIVI, since its time per
// performance would be unknown.
const StatementDef R34336 = {
    "R34336",
    "SELECT T1.PrPrInicio, T1.PrPrTipo, T1.PrPrProd, T1.PrPrHabRef, T1.PrPrHabCan, T2.ActiSeg, T2.ActiMin, "
    "T2.ActiHs, T2.Cod_cargo, T1.PrPrHabPct, T1.ActiCod FROM ZHORAS T1 INNER JOIN ACTIVI T2 ON T2.ActiCod = "
    "T1.ActiCod WHERE T1.PrPrProd = ? AND T1.PrPrTipo = 'X' AND T1.PrPrInicio = ? ORDER BY T1.PrPrProd, "
    "T1.PrPrTipo, T1.PrPrInicio, T1.ActiCod",
    {b_date(), b_char(4), b_int(15), b_dec(11, 2), b_dec(11, 2), b_short(4), b_short(4), b_short(4), b_long(5),
     b_dec(7, 2), b_short(4)},
    {b_int(15), b_date()},
    10};

// The products being costed on the current path of nested production costs:
// a material met again on it is a loop across recipes.
std::set<long>& costing_path() {
  // Static, so that a production cost started from within another one sees the products of the
  // outer levels.
  static std::set<long> path;
  return path;
}

// The product met again on the path, while the levels of that cycle unwind:
// each of them fails, since none of their costs is defined. 0: none.
long& cycle_product() {
  static long product = 0;
  return product;
}

// The destructor takes the product off the path on every way out, early returns and exceptions
// included. Copying is barred because the end of a copy would remove a product still being costed.
struct OnPath {
  explicit OnPath(long product) : product_(product) { costing_path().insert(product); }
  ~OnPath() { costing_path().erase(product_); }
  OnPath(const OnPath&) = delete;
  OnPath& operator=(const OnPath&) = delete;
  long product_;
};

// The amount is taken to be in national currency, so that target needs no exchange. The mode goes
// to pxchange as given.
Decimal converted(const Decimal& amount, long to, const Date& date, const char* mode) {
  if (to == k_national_currency) return amount;
  Decimal out;
  pxchange(amount, k_national_currency, to, date, mode, out);
  return out;
}

}  // namespace

// Explodes the first level of the recipe, values each material through pgetcosz and adds labour
// when asked. The three costs are in national currency, the product's own currency and dollars. On
// failure result is negative and all three costs are -1.
void rprocost_outcome(long product, const Decimal& quantity, const Date& recipe_date, Decimal& cost_mn,
                      Decimal& cost_mo, Decimal& cost_us, const std::string& labour, const Date& cost_date,
                      const std::string& second_in, long& result) {
  Procedure p("RPROCOST", {.commits = false, .cancellable = true});
  // A blank criterion becomes the empty string; another is fitted to four characters so that it
  // compares with "VREP" below.
  const std::string second = second_in.find_first_not_of(' ') == std::string::npos ? "" : fit_width(second_in, 4);
  Decimal account;
  long elaboration = 0;
  Statement prod = p.statement(R34332);
  prod.set(1, product);
  p.first_row(prod, [&](Statement& row) {
    account = row.d(4);
    elaboration = row.i(5);
  });
  long own = 1;
  pgetmone(account, own);
  cost_mn = cost_mo = cost_us = Decimal();
  result = 0;

  const auto fail = [&](long code) {
    result = code;
    cost_mn = cost_mo = cost_us = Decimal(-1);
  };
  // Checked before OnPath inserts the product; afterwards every product would find itself. If A
  // needs B and B needs A, the inner call for A marks A and fails, B sees the mark and fails, and
  // the outer A clears it and fails too.
  if (costing_path().count(product)) {
    cycle_product() = product;
    return fail(-2);
  }
  OnPath on_path(product);

  Date working = recipe_date;
  // Without a recipe date, the last version started by cost_date is taken. With versions of 1
  // January and 1 May, a cost date of 5 March gives January and 1 May gives May.
  if (working.empty()) {
    Statement v = p.statement(R34333);
    v.set(1, product);
    p.for_each(v, [&](Statement& row) {
      if (row.date(3) > cost_date) return Row::Leave;
      working = row.date(3);
      return Row::Next;
    });
  }

  std::vector<ExplosionRow> table;
  long exploded = 0;
  pcalcpr2(product, quantity, working, table, exploded, "N", cost_date);
  // The code of the explosion is passed on unchanged, for instance -4 when the product has no
  // recipe.
  if (exploded < 0) return fail(exploded);

  std::vector<std::pair<long, size_t>> order;
  // Negative quantities mark repeats already merged into an earlier row; counting them would
  // distort the cost.
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].required >= Decimal(0)) order.emplace_back(table[i].material, i);
  // Sorts indexes and leaves the table as it is. Being stable, it keeps rows of one material in
  // explosion order.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  for (const auto& [material, index] : order) {
    if (p.usercancel) break;
    const ExplosionRow& row = table[index];
    const Decimal q = row.required;
    if (!(q > Decimal(0))) continue;
    // These values hold when the recipe line is not found: a blank criterion, no list and no
    // discounts.
    std::string criterion = "    ";
    long list = 0;
    Decimal dto1, dto2, surcharge;
    Statement line = p.statement(R34334);
    line.set(1, row.parent).set(2, working).set(3, material);
    p.first_row(line, [&](Statement& r) {
      criterion = r.s(5);
      list = r.i(6);
      dto1 = r.d(7);
      dto2 = r.d(8);
      surcharge = r.d(9);
    });
    criterion = fit_width(criterion, 4);
    // The prefix makes an eight-character criterion that keeps the line's own in its last four
    // places: "POND" becomes "VREPPOND".
    if (second == "VREP" && criterion != "VREP") criterion = "VREP" + criterion;
    Decimal unit_mn, unit_mo, unit_us;
    pgetcosz(material, criterion, list, cost_date, unit_mn, unit_mo, unit_us, labour, row.revision);
    // pgetcosz returns no status, so the mark is how a cycle met deeper down reaches this level.
    // It must be read before the unit costs are used.
    if (cycle_product() != 0) {
      if (cycle_product() == product) cycle_product() = 0;  // the cycle closes at this level
      return fail(-2);
    }
    if (dto1 > Decimal(0) || surcharge > Decimal(0)) {
      // The percentages are added, not compounded: discounts of 10 and 5 with a surcharge of 3
      // give 1 + (3 - 10 - 5) / 100 = 0.88.
      const Decimal factor = Decimal(1) + (surcharge - dto1 - dto2) / Decimal(100);
      unit_mn *= factor;
      unit_mo *= factor;
      unit_us *= factor;
    }
    if (unit_mn > Decimal(0)) {
      cost_mn += unit_mn * q;
      cost_us += unit_us * q;
      // National and dollar costs are used as they came; another currency is converted from the
      // national cost at the recipe's date.
      const Decimal own_unit = own == k_national_currency ? unit_mn
                               : own == k_dollar         ? unit_us
                                                         : converted(unit_mn, own, working, "<");
      cost_mo += own_unit * q;
    }
  }

  if (labour == "S" && !p.usercancel) {
    Date version;
    Statement v = p.statement(R34335);
    v.set(1, product);
    p.for_each(v, [&](Statement& row) {
      // Each row overwrites the one before, which leaves the newest start date. An empty date
      // afterwards means no version, hence no labour.
      version = row.date(3);
      return Row::Next;
    });
    if (!version.empty()) {
      struct Labour {
        Decimal performances, hours;
        long position;
        Decimal pct;
      };
      std::vector<Labour> lines;
      Statement z = p.statement(R34336);
      z.set(1, product).set(2, version);
      p.for_each(z, [&](Statement& r) {
        const Decimal ref = r.d(4), times = r.d(5);
        // With a reference the count scales: 10 units at 2 times per 5 give 4 performances.
        // Without one, times is a fixed count whatever the quantity.
        const Decimal performances = ref > Decimal(0) ? quantity * times / ref : times;
        // Seconds become minutes, then minutes become hours: 4 performances of 1 h 7 min 30 s give
        // (2 + 28) / 60 + 4 = 4.5 hours.
        const Decimal hours =
            ((performances * Decimal(r.i(6))) / Decimal(60) + performances * Decimal(r.i(7))) / Decimal(60) +
            performances * Decimal(r.i(8));
        lines.push_back({performances, hours, r.i(9), r.d(10)});
        return Row::Next;
      });
      for (const Labour& l : lines) {
        Decimal hourly;
        pvalhora(elaboration, l.position, hourly);
        // A position without payroll hours has the value 0, and its line adds nothing.
        if (!(hourly > Decimal(0))) continue;
        // Applied before the conversions so that all three currencies carry it: 10 an hour with 25
        // percent becomes 12.5.
        hourly = hourly * (Decimal(100) + l.pct) / Decimal(100);
        Decimal dollars, own_value;
        pxchange(hourly, k_national_currency, k_dollar, working, ">", dollars);
        own_value = converted(hourly, own, working, ">");
        cost_mn += hourly * l.hours;
        cost_mo += own_value * l.hours;
        cost_us += dollars * l.hours;
      }
    }
  }
  op().status("");
}

// Drops the result code, so a caller of this form recognises a failure by costs of -1.
void rprocost(long product, const Decimal& quantity, const Date& recipe_date, Decimal& cost_mn, Decimal& cost_mo,
              Decimal& cost_us, const std::string& labour, const Date& cost_date, const std::string& second) {
  long result = 0;
  rprocost_outcome(product, quantity, recipe_date, cost_mn, cost_mo, cost_us, labour, cost_date, second, result);
}

}  // namespace brevant
