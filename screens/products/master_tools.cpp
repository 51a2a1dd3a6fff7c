// The product-master tools: read-only lookups of MASTER and PRODUC.
#include "screens/products/master_tools.h"

#include <vector>

#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Looks up master descriptions, checks alternative codes and copies a product's weight to its
// siblings through fixed SQL statements. Each definition pairs its SQL with the types of its
// result columns and then of its parameters. The code below addresses both by position, counting
// from 1, so a change in a column list must be carried through to the set, i, d and s calls. The
// weight replication works in stages: it reads the source's percentages, collects the subfamilies,
// locks and checks the siblings while computing their weights, and only then updates them.
const StatementDef k_p15152 = {"P15152", "SELECT MastCod, MastDes FROM MASTER WHERE MastCod = ? ORDER BY MastCod",
                               {b_dec(10, 0), b_char(15)}, {b_dec(10, 0)}};
// The product being checked is not excluded here; pfndalte compares the codes itself.
const StatementDef k_p12582 = {"P12582",
                               "SELECT ProdCodAlt, Cod_prod FROM PRODUC WHERE ProdCodAlt = ? ORDER BY ProdCodAlt",
                               {b_char(15), b_dec(15, 0)}, {b_char(15)}, 10};

const StatementDef k_p25402 = {"P25402", "SELECT MapaCod, MapaTipo FROM MAPA WHERE MapaCod = ? ORDER BY MapaCod",
                               {b_long(6), b_char(1)}, {b_long(6)}};
// A map's correspondence percentage of one size, variant or colour; a row
// whose destination is -8 counts as absent.
const StatementDef k_p25403 = {"P25403",
                               "SELECT MapaCod, TalleNro2, TalleNro1, TallePct FROM MAPTAL WHERE MapaCod = ? AND "
                               "TalleNro1 = ? AND TalleNro2 <> -8 ORDER BY MapaCod, TalleNro1",
                               {b_long(6), b_short(3), b_short(3), b_dec(7, 2)}, {b_long(6), b_short(3)}};
// Same shape as the size statement: map and code as parameters, the percentage in column 4. The
// colour statement keeps it too, which lets percentage() serve all three.
const StatementDef k_p25404 = {"P25404",
                               "SELECT MapaCod, VariNro2, VariNro1, VariPct FROM MAPVAR WHERE MapaCod = ? AND "
                               "VariNro1 = ? AND VariNro2 <> -8 ORDER BY MapaCod, VariNro1",
                               {b_long(6), b_short(1), b_short(1), b_dec(7, 2)}, {b_long(6), b_short(1)}};
const StatementDef k_p25405 = {"P25405",
                               "SELECT MapaCod, ColrCod2, ColrCod1, ColrPct FROM MAPCOL WHERE MapaCod = ? AND "
                               "ColrCod1 = ? AND ColrCod2 <> -8 ORDER BY MapaCod, ColrCod1",
                               {b_long(6), b_short(4), b_short(4), b_dec(7, 2)}, {b_long(6), b_short(4)}};
// Family and group come from MASTER, the subfamilies from MASTSF. A master without MASTSF rows
// gives an empty result, and the replication then touches no product.
const StatementDef k_p25406 = {"P25406",
                               "SELECT MASTER.ProdGrupCo, MASTER.Cod_famili, MASTSF.SFamCod, MASTSF.MastCod "
                               "FROM MASTSF, MASTER WHERE MASTSF.MastCod = ? AND MASTER.MastCod = MASTSF.MastCod "
                               "ORDER BY MASTSF.MastCod, MASTSF.SFamCod",
                               {b_short(3), b_short(3), b_long(6), b_dec(10, 0)}, {b_dec(10, 0)}, 10};
// The last parameter is the source's own code, which keeps the source out of its list of siblings.
const StatementDef k_p25408 = {"P25408",
                               "SELECT Cod_prod, ProdMastCo, SFamCod FROM PRODUC WHERE ProdMastCo = ? AND SFamCod = ? "
                               "AND Cod_famili = ? AND ProdGrupCo = ? AND Cod_prod <> ? ORDER BY ProdMastCo, SFamCod",
                               {b_dec(15, 0), b_dec(10, 0), b_long(6)},
                               {b_dec(10, 0), b_long(6), b_short(3), b_short(3), b_dec(15, 0)}};
// Locks the one row and returns its current values. The filter reads them by position: 4 factor, 5
// Partida, 6 origin, 7 colour, 8 variant, 9 size.
const StatementDef k_p25407 = {"P25407",
                               "SELECT Cod_famili, SFamCod, ProdGrupCo, ProdFactor, PartiCod, OrigNro, ColrCod, "
                               "VariNro, TalleNro, ProdMastCo, Cod_prod, ProdPeso, PesoMapa FROM PRODUC "
                               "WHERE Cod_prod = ? FOR UPDATE OF ProdPeso, PesoMapa",
                               {b_short(3), b_long(6), b_short(3), b_dec(9, 3), b_short(4), b_short(2), b_short(4),
                                b_short(1), b_short(3), b_dec(10, 0), b_dec(15, 0), b_dec(12, 4), b_long(6)},
                               {b_dec(15, 0)}};
const StatementDef k_p254012 = {"P254012", "UPDATE PRODUC SET ProdPeso = ?, PesoMapa = ? WHERE Cod_prod = ?",
                                {}, {b_dec(12, 4), b_long(6), b_dec(15, 0)}};

// The percentage of `code` in the map, 100 without a row.
Decimal percentage(const Procedure& p, const StatementDef& def, long map, long code) {
  Decimal pct(100);
  Statement s = p.statement(def);
  s.set(1, map).set(2, code);
  // Only the first row counts, and any other status keeps the 100. A stored percentage of 0 is
  // returned as 0, which scaled() treats differently from 100.
  if (s.fetch_first() == k_qv_ok) pct = s.d(4);
  s.closable();
  return pct;
}

// The weight scaled by one percentage over the source's; a zero or missing
// source percentage leaves the weight as it is.
Decimal scaled(const Decimal& weight, const Decimal& pct, const Decimal& source_pct) {
  // Also guards the division below against a zero divisor.
  if (source_pct == Decimal(0)) return weight;
  // A weight of 2 with 90 against a source of 100 gives 2 * 90 / 100 = 1.8.
  return weight * pct / source_pct;
}

}  // namespace

void pgetmdes(const Decimal& master, std::string& description) {
  Procedure p("PGETMDES", {});
  Statement s = p.statement(k_p15152);
  s.set(1, master);
  // The text is assigned only inside the row callback, which is how a missing master leaves the
  // caller's value alone.
  p.first_row(s, [&](Statement& row) { description = row.s(2); });
}

void pfndalte(const Decimal& product, const std::string& alternative, int& found) {
  // Cleared first, so the result does not depend on what the caller left in it.
  found = 0;
  Procedure p("PFNDALTE", {});
  Statement s = p.statement(k_p12582);
  s.set(1, alternative);
  // Any other product's row counts, whatever order the rows come in.
  p.for_each(s, [&](Statement& row) {
    Decimal code = row.d(2);
    // Codes of 0 or below do not count as a holder. With product 0, for one not stored yet, any
    // positive code counts.
    if (code > Decimal(0) && code != product) found = 1;
    return Row::Next;
  });
}

void preplpeso(const WeightSource& src, const std::string filter[7]) {
  Procedure p("PREPLPESO", {.commits = true});
  // Elements run from 1 to 7 while the array starts at 0. Anything other than exactly "N" demands
  // equality, including a blank or an empty string.
  auto demands = [&](int element) { return filter[element - 1] != "N"; };

  // The source's percentages in its weight map.
  std::string map_type;
  // Stays false without a map, when the map has no row and for type I. The weight is then copied
  // as it is, but the map number is still written to the siblings.
  bool scales = false;
  Decimal src_size, src_variant, src_colour;
  if (src.weight_map > 0) {
    Statement m = p.statement(k_p25402);
    m.set(1, src.weight_map);
    bool found = p.first_row(m, [&](Statement& row) { map_type = qv_rtrim(row.s(2)); });
    if (found && map_type != "I") {
      scales = true;
      // A dimension the source has no code for stays at 100, and the siblings' side stays at 100
      // too, so that step changes nothing.
      src_size = src_variant = src_colour = Decimal(100);
      if (src.size > 0) src_size = percentage(p, k_p25403, src.weight_map, src.size);
      if (src.variant > 0) src_variant = percentage(p, k_p25404, src.weight_map, src.variant);
      if (src.colour > 0) src_colour = percentage(p, k_p25405, src.weight_map, src.colour);
    }
  }

  // A computed result waiting to be written; nothing is updated until the locking loop has gone
  // through all candidates.
  struct Write {
    Decimal code;
    Decimal weight;
  };
  std::vector<Write> writes;
  // The master's subfamilies, with its family and group.
  struct Subfamily {
    long family, group, subfamily;
  };
  std::vector<Subfamily> subfamilies;
  Statement sf = p.statement(k_p25406);
  sf.set(1, src.master);
  p.for_each(sf, [&](Statement& row) {
    // The query returns group, family, subfamily, but the struct starts with the family, hence
    // column 2 before column 1.
    subfamilies.push_back({row.i(2), row.i(1), row.i(3)});
    return Row::Next;
  });
  for (const Subfamily& f : subfamilies) {
    if (demands(1) && f.subfamily != src.subfamily) continue;
    std::vector<Decimal> candidates;
    Statement list = p.statement(k_p25408);
    list.set(1, src.master).set(2, f.subfamily).set(3, f.family).set(4, f.group).set(5, src.product);
    // The codes are read out in full first; locking, which may stop to ask the operator, happens
    // in the loop after it.
    p.for_each(list, [&](Statement& row) {
      candidates.push_back(row.d(1));
      return Row::Next;
    });
    for (const Decimal& code : candidates) {
      Statement lock(k_p25407, "PREPLPESO", 0);
      lock.set(1, code);
      int r = lock.fetch_first();
      // A sibling held elsewhere: wait for it or give the whole run up,
      // before any sibling is written.
      while (r == k_qv_locked) {
        Answer answer = op().message_box("PRODUC   reservado por otro", active_window_title(), Icon::Exclamation,
                                         Buttons::RetryCancel, Answer::Retry);
        // Giving up returns before the update loop and before p.end(), so the weights computed so
        // far are dropped with the vector.
        if (answer != Answer::Retry) {
          lock.closable();
          return;
        }
        r = lock.fetch_first();
      }
      // The row is checked again under the lock, since it may have been deleted or moved to
      // another family or group after the list was read.
      bool passes = r == k_qv_ok && lock.i(1) == f.family && lock.i(3) == f.group && lock.d(11) != src.product;
      if (passes) {
        passes = (!demands(2) || lock.i(9) == src.size) && (!demands(3) || lock.i(8) == src.variant) &&
                 (!demands(4) || lock.i(7) == src.colour) && (!demands(5) || lock.i(6) == src.origin) &&
                 (!demands(6) || lock.i(5) == src.batch) && (!demands(7) || lock.d(4) == src.factor);
      }
      // Copied out before the statement is closed, because the scaling below still needs them.
      long size = lock.i(9), variant = lock.i(8), colour = lock.i(7);
      lock.closable();
      if (!passes) continue;
      Decimal weight = src.weight;
      if (scales) {
        Decimal pct_size(100), pct_variant(100), pct_colour(100);
        // A sibling without a size keeps 100 but is still divided by the source's percentage: with
        // the source at 90, a weight of 2 becomes 2 * 100 / 90 = 2.2222. Variant and colour work
        // the same way.
        if (src.size > 0 && size > 0) pct_size = percentage(p, k_p25403, src.weight_map, size);
        if (src.variant > 0 && variant > 0) pct_variant = percentage(p, k_p25404, src.weight_map, variant);
        if (src.colour > 0 && colour > 0) pct_colour = percentage(p, k_p25405, src.weight_map, colour);
        weight = scaled(weight, pct_size, src_size);
        weight = scaled(weight, pct_variant, src_variant);
        weight = scaled(weight, pct_colour, src_colour);
      }
      // Rounding comes once, after the three steps, so their errors do not add up. For example,
      // 0.0003 * 90 / 200 = 0.000135 is stored as 0.0001.
      writes.push_back({code, weight.round(4)});
    }
  }
  // Reached only when no lock was given up, so a cancelled run cannot leave some siblings updated
  // and others not.
  for (const Write& w : writes) {
    Statement u = p.statement(k_p254012);
    u.set(1, w.weight).set(2, src.weight_map).set(3, w.code);
    u.execute();
    u.closable();
  }
  p.end();
}

}  // namespace brevant
