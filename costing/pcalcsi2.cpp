// Opening balances per depot (pcalcsi2 from each depot's own counts,
// pcalcsi2015 from a global inventory), the average and last purchase of the
// cost-only balances (pcalc2018) and the stock over a depot range (pstkprod).
#include "costing/costing.h"

#include <cstdio>

#include "runtime/data/procedure.h"
#include "runtime/support/operator.h"

namespace brevant {
namespace {

const StatementDef P02672 = {"P02672",
                             "SELECT Cod_deposi FROM DEPOSI WHERE Cod_deposi >= ? AND Cod_deposi <= ? "
                             "ORDER BY Cod_deposi",
                             {b_short(3)}, {b_short(3), b_short(3)}, 10};
const StatementDef P02673 = {"P02673",
                             "SELECT FIRST 1 Cod_prod, Des_prod FROM PRODUC WHERE Cod_prod = ? ORDER BY Cod_prod",
                             {b_int(15), b_char(40)}, {b_int(15)}};
// Oldest first and strictly before the date, so the last count accepted in pcalcsi2 is the newest.
const StatementDef P02674 = {
    "P02674",
    "SELECT Cod_prod, InvFFch, Cod_deposi, InvFStat, InvFCant, InvFBlts FROM INVFIS WHERE Cod_prod = ? AND "
    "Cod_deposi = ? AND InvFFch < ? ORDER BY Cod_prod, Cod_deposi, InvFFch",
    {b_int(15), b_date(), b_short(3), b_short(4), b_dec(11, 3), b_long(9)},
    {b_int(15), b_short(3), b_date()},
    10};
// The movements of a depot between the base count and the date, summed by
// the server; those of the excluded system on the excluded day are left out.
const StatementDef P02675 = {
    "P02675",
    "SELECT SUM(StkMLogCan), SUM(StkMBltCan) FROM STKMOV WHERE Cod_prod = ? AND Cod_deposi = ? AND StkMFech > ? "
    "AND StkMFech < ? AND NOT (StkMFech = ? AND SisCod = ?)",
    {b_dec(15, 3), b_dec(15, 0)},
    {b_int(15), b_short(3), b_date(), b_date(), b_date(), b_char(3)}};
const StatementDef P02682 = {"P02682", "SELECT Cod_deposi FROM DEPOSI ORDER BY Cod_deposi", {b_short(3)}, {}, 10};
const StatementDef P02683 = {"P02683", "SELECT FIRST 1 Cod_prod FROM PRODUC WHERE Cod_prod = ? ORDER BY Cod_prod",
                             {b_int(15)}, {b_int(15)}};
const StatementDef P02684 = {
    "P02684",
    "SELECT Cod_prod, InvFFch, Cod_deposi, InvFStat, InvFCant, InvFBlts FROM INVFIS WHERE Cod_prod = ? AND "
    "Cod_deposi = ? AND InvFFch = ? ORDER BY Cod_prod, Cod_deposi, InvFFch",
    {b_int(15), b_date(), b_short(3), b_short(4), b_dec(11, 3), b_long(9)},
    {b_int(15), b_short(3), b_date()},
    10};
// Depot 0 holds the global inventory. Columns 4 and 5 are the averages, 6 and 7 the last purchase
// prices.
const StatementDef P02685 = {
    "P02685",
    "SELECT Cod_prod, InvFFch, Cod_deposi, InvFPondMN, InvFPondMC, InvFUComMN, InvFUComMC FROM INVFIS WHERE "
    "Cod_prod = ? AND Cod_deposi = 0 AND InvFFch = ? ORDER BY Cod_prod, Cod_deposi, InvFFch",
    {b_int(15), b_date(), b_short(3), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4)},
    {b_int(15), b_date()},
    10};
// Both dates are excluded: the inventory already contains its own day, and the balance is that of
// the opening of the date asked for.
const StatementDef P02686 = {
    "P02686",
    "SELECT SUM(StkMLogCan), SUM(StkMBltCan) FROM STKMOV WHERE Cod_prod = ? AND Cod_deposi = ? AND StkMFech > ? "
    "AND StkMFech < ?",
    {b_dec(15, 3), b_dec(15, 0)},
    {b_int(15), b_short(3), b_date(), b_date()}};

// A blank criterion means that no costs are worked out, which is how pstkprod asks for stock
// alone.
bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The presence flags of a call and the depot range adjusted by them.
struct Range {
  // Indexed by depot number, hence one element more than k_depot_rows; element 0 is not used.
  std::vector<bool> present = std::vector<bool>(k_depot_rows + 1, false);
  int counted = 0;
  bool computed(long d) const { return single || present[static_cast<size_t>(d)]; }
  bool single = false;
};

// A first depot below 1 becomes 1; a wider range ends at its highest depot
// (0 when it holds none); a single depot is computed whether it exists or not.
Range adjust(Procedure& p, const StatementDef& def, bool bounded, long& first, long& last) {
  // first and last are the caller's own variables, so the caller sees the adjusted range. A last
  // below first matches neither branch, and the loops over depots then do not run.
  Range r;
  // Done before the comparison: a range of 0 to 1 becomes the single depot 1.
  if (first < 1) first = 1;
  if (last > first) {
    Statement s = p.statement(def);
    if (bounded) s.set(1, first).set(2, last);
    long highest = 0;
    p.for_each(s, [&](Statement& row) {
      long d = row.i(1);
      if (d >= first && d <= last && d <= k_depot_rows) {
        r.present[static_cast<size_t>(d)] = true;
        ++r.counted;
        highest = d;
      }
      return Row::Next;
    });
    last = highest;
  } else if (last == first) {
    r.single = true;
    r.counted = 1;
  }
  // Keeps the depot loops within the arrays; a single depot above the limit gives an empty range.
  if (last > k_depot_rows) last = k_depot_rows;
  return r;
}

// Only pgetcosy takes the system and the excluded day; FIFO costs ignore both. The third amount,
// mo, is dropped.
void unit_cost(long product, const std::string& criterion, const Date& date, const std::string& system,
               const Date& excluded, Decimal& mn, Decimal& us) {
  Decimal mo;
  if (criterion.substr(0, 4) == "FIFO")
    pgetcosfifo(product, date, mn, mo, us);
  else
    pgetcosy(product, criterion, date, mn, mo, us, system, excluded);
}

std::string product_line(long product, const std::string& name) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%15ld", product);
  return std::string(buf) + " " + name;
}

}  // namespace

DepotBalances make_depot_balances() { return DepotBalances(k_depot_rows + 1); }

// Balances at the opening of date. A global inventory before that date hands the whole work to
// pcalcsi2015; otherwise each depot starts from its own latest count and adds the movements after
// it.
void pcalcsi2(const Date& date, long product, long& first_depot, long& last_depot, const std::string& criterion,
              DepotBalances& balances, const std::string& system) {
  Procedure p("PCALCSI2", {.commits = false, .cancellable = false});
  Date global;
  pgetuiff(0, date, global);
  if (!global.empty()) {
    pcalcsi2015(date, global, product, first_depot, last_depot, criterion, balances, system);
    return;
  }
  const Date before = date.add_days(-1);
  Range range = adjust(p, P02672, true, first_depot, last_depot);
  if (balances.size() < k_depot_rows + 1) balances.resize(k_depot_rows + 1);

  std::string name;
  Statement prod = p.statement(P02673);
  prod.set(1, product);
  // For an unknown product the balances keep the values the caller passed, though the depot range
  // is already adjusted.
  if (!p.first_row(prod, [&](Statement& row) { name = row.s(2); })) return;
  op().status(product_line(product, name));

  const bool costed = !blank(criterion);
  const std::string sys = fit_width(system, 3);
  for (long d = first_depot; d <= last_depot; ++d) {
    DepotBalance& row = balances[static_cast<size_t>(d)];
    row = DepotBalance{};
    if (!range.computed(d)) continue;
    Decimal qty, packages, mn, us;
    // Base when the depot has no count: the sum then starts from zero after this day.
    // row.base_date stays empty, which tells the two cases apart.
    Date base_date(1990, 1, 1);
    Statement counts = p.statement(P02674);
    counts.set(1, product).set(2, d).set(3, date);
    p.for_each(counts, [&](Statement& c) {
      const long status = c.i(4);
      const Date when = c.date(2);
      // Only statuses 2, 4 and 6 count. For STI the eve's count is passed over, as are STI's own
      // movements of that day in P02675: with 10 March as date, a count of 9 March is skipped and
      // an older one serves as base.
      if ((status == 2 || status == 4 || status == 6) && !(sys == "STI" && when == before)) {
        qty = c.d(5);
        packages = Decimal(c.i(6));
        base_date = when;
        row.base_date = when;
      }
      return Row::Next;
    });
    if (!qty.is_zero() && costed) unit_cost(product, criterion, base_date, system, before, mn, us);
    row.base_quantity = qty;
    row.base_packages = packages;
    row.base_cost_mn = mn;
    row.base_cost_us = us;
    Statement moves = p.statement(P02675);
    moves.set(1, product).set(2, d).set(3, base_date).set(4, date).set(5, before).set(6, sys);
    p.first_row(moves, [&](Statement& m) {
      qty += m.d(1);
      packages += m.d(2);
    });
    // With a closing quantity of zero the call is left out, and cost_mn and cost_us repeat the
    // base cost.
    if (!qty.is_zero() && costed) unit_cost(product, criterion, before, system, before, mn, us);
    row.quantity = qty;
    row.packages = packages;
    row.cost_mn = mn;
    row.cost_us = us;
  }
}

void pcalcsi2015(const Date& date, const Date& global_date, long product, long& first_depot, long& last_depot,
                 const std::string& criterion_in, DepotBalances& balances, const std::string&) {
  Procedure p("PCALCSI2015", {.commits = false, .cancellable = false});
  std::string criterion = criterion_in;
  // An F in fifth place asks for costs only and is cut off: PONDF works as POND.
  const bool cost_only = criterion.size() >= 5 && criterion[4] == 'F';
  if (cost_only) criterion = criterion.substr(0, 4);
  const bool costed = !blank(criterion);
  const bool fifo = criterion.substr(0, 4) == "FIFO";
  const Date before = date.add_days(-1);
  Range range = adjust(p, P02682, false, first_depot, last_depot);
  if (balances.size() < k_depot_rows + 1) balances.resize(k_depot_rows + 1);

  // With more than two depots one recomputation serves them all. Only the two cost fields are
  // written, for every depot from first to last whether present or not; quantities keep what the
  // array held before.
  if (cost_only && range.counted > 2 && !fifo) {
    Decimal mn, us, last_mn, last_us;
    Date last_date;
    pcalc2018(before, global_date, product, 0, 0, mn, us, last_mn, last_us, last_date, 0, balances);
    const bool last_purchase = criterion.substr(0, 4) == "UCOM";
    for (long d = first_depot; d <= last_depot; ++d) {
      balances[static_cast<size_t>(d)].cost_mn = last_purchase ? last_mn : mn;
      balances[static_cast<size_t>(d)].cost_us = last_purchase ? last_us : us;
    }
    return;
  }

  Statement prod = p.statement(P02683);
  prod.set(1, product);
  if (!p.first_row(prod, [](Statement&) {})) return;

  Decimal close_mn, close_us;
  // One closing cost for the product, as of the eve of the date, shared by all depots and
  // therefore worked out before the loop.
  if (costed) unit_cost(product, criterion, before, " ", before, close_mn, close_us);

  for (long d = first_depot; d <= last_depot; ++d) {
    DepotBalance& row = balances[static_cast<size_t>(d)];
    row = DepotBalance{};
    row.cost_mn = close_mn;
    row.cost_us = close_us;
    // A depot that is not in the table still carries the closing cost, with no quantities.
    if (!range.computed(d)) continue;
    Decimal qty, packages;
    Statement count = p.statement(P02684);
    count.set(1, product).set(2, d).set(3, global_date);
    p.for_each(count, [&](Statement& c) {
      // Only status 2 counts here, not 4 or 6. With no such row the depot opens at zero and
      // base_date stays empty.
      if (c.i(4) == 2) {
        qty = c.d(5);
        packages = Decimal(c.i(6));
        row.base_date = global_date;
      }
      return Row::Next;
    });
    Decimal open_mn, open_us;
    if (!qty.is_zero() && costed && !cost_only) {
      if (fifo) {
        Decimal mo;
        pgetcosfifo(product, global_date, open_mn, mo, open_us);
      } else {
        // POND and HIST take the average of the global inventory, other criteria its last purchase
        // price.
        const bool average = criterion.substr(0, 4) == "POND" || criterion.substr(0, 4) == "HIST";
        Statement g = p.statement(P02685);
        g.set(1, product).set(2, global_date);
        p.first_row(g, [&](Statement& r) {
          open_mn = average ? r.d(4) : r.d(6);
          open_us = average ? r.d(5) : r.d(7);
        });
      }
    }
    row.base_quantity = qty;
    row.base_packages = packages;
    row.base_cost_mn = open_mn;
    row.base_cost_us = open_us;
    Statement sums = p.statement(P02686);
    sums.set(1, product).set(2, d).set(3, global_date).set(4, date);
    p.first_row(sums, [&](Statement& m) {
      qty += m.d(1);
      packages += m.d(2);
    });
    row.quantity = qty;
    row.packages = packages;
  }
}

// The product's average and last purchase at the end of the day, recomputed
// from the global inventory; the array is not touched.
void pcalc2018(const Date& day, const Date&, long product, long, long, Decimal& cost_mn, Decimal& cost_us,
               Decimal& last_mn, Decimal& last_us, Date& last_date, long, DepotBalances&) {
  Decimal quantity;
  long packages = 0;
  // The empty key makes the day the upper limit. Quantity and packages are computed but not handed
  // on.
  pcalc2015(day, "", product, quantity, packages, cost_mn, cost_us, last_mn, last_us, last_date);
}

// Stock at the end of date: the balance functions stop short of their date, so they are given the
// following day. first_depot and last_depot come back adjusted.
void pstkprod(const Date& date, long& first_depot, long& last_depot, long product, Decimal& stock,
              Decimal& packages) {
  Procedure p("PSTKPROD", {.commits = false, .cancellable = false});
  DepotBalances balances = make_depot_balances();
  Date global;
  // An inventory dated on the day itself is not found here. When this finds none at all, pcalcsi2
  // searches again with the following day and then sees it.
  pgetuiff(0, date, global);
  if (global.empty())
    pcalcsi2(date.add_days(1), product, first_depot, last_depot, "  ", balances, "XXX");
  else
    pcalcsi2015(date.add_days(1), global, product, first_depot, last_depot, "  ", balances, "XXX");
  stock = packages = Decimal();
  // Depots that do not exist add nothing, as their rows were reset to empty balances.
  for (long d = std::max(first_depot, 1L); d <= std::min(last_depot, static_cast<long>(k_depot_rows)); ++d) {
    stock += balances[static_cast<size_t>(d)].quantity;
    packages += balances[static_cast<size_t>(d)].packages;
  }
}

}  // namespace brevant
