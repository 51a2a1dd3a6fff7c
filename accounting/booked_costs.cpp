// What a booked sale's entry put on each line's cost of sales, as its credit
// notes take it back: what the entry keeps on the line, in pesos and in
// dollars, or, for a line booked before the entry kept it, the line's cost
// line in the day's cost-of-sales entry.
#include "accounting/accounting.h"

#include <map>
#include <tuple>
#include <vector>

#include "accounting/texts.h"
#include "runtime/data/procedure.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

using accounting::right;

// The line's cost as its entry keeps it, with the unit costs it keeps.
const StatementDef P011420 = {
    "P011420",
    "SELECT FIRST 1 COALESCE(DocuBrutoL, 0), COALESCE(DLinCapita, 0), COALESCE(DocuCantid, 0), "
    "COALESCE(LogCosMN, 0), COALESCE(Precio2, 0), COALESCE(LogCosUS, 0) FROM DOCULI "
    "WHERE DocuTip = ? AND DocuNro = ? AND DocuNroLin = ?",
    {b_dec(12, 2), b_dec(12, 2), b_dec(12, 4), b_dec(13, 4), b_dec(14, 5), b_dec(13, 4)},
    {b_char(7), b_long(7), b_short(3)}};
// The document's customer, date and folder, which its entry's voucher and
// cost-of-sales entry go by.
const StatementDef P011421 = {"P011421",
                              "SELECT FIRST 1 Nro_deudor, DocuFchEmi, CarpTipo FROM DOCUME "
                              "WHERE DocuTip = ? AND DocuNro = ?",
                              {b_long(6), b_date(), b_char(4)},
                              {b_char(7), b_long(7)}};
// Its lines in the order its entry posted them, each with its product's
// description and its subfamily's merchandise and cost accounts.
const StatementDef P011422 = {
    "P011422",
    "SELECT L.DocuNroLin, COALESCE(L.DocuCantid, 0), COALESCE(L.LogCosMN, 0), COALESCE(L.Precio2, 0), P.Des_prod, "
    "S.Com_imputa, S.Cst_Imputa FROM DOCULI L LEFT OUTER JOIN PRODUC P ON P.Cod_prod = L.Cod_prod "
    "LEFT OUTER JOIN SUBFAM S ON S.Cod_famili = P.Cod_famili AND S.SFamCod = P.SFamCod "
    "WHERE L.DocuTip = ? AND L.DocuNro = ? ORDER BY L.DocuTip, L.DocuNro, L.DocuNroLin",
    {b_short(3), b_dec(12, 4), b_dec(13, 4), b_dec(14, 5), b_char(40), b_dec(8, 3), b_dec(8, 3)},
    {b_char(7), b_long(7)},
    10,
    true};
// The document's lines in the day's cost-of-sales entries, in their order.
const StatementDef P011423 = {
    "P011423",
    "SELECT L.Cod_imputa, L.Debe_haber, L.Line_conce, L.Imp_mn, L.Dol_ajusta FROM CABAST C, LINAST L "
    "WHERE C.Tipo_diari = ? AND C.Fecha_asie = ? AND L.Nro_asient = C.Nro_asient AND L.Asto_compr = ? "
    "ORDER BY L.Nro_asient, L.Nro_renglo",
    {b_dec(8, 3), b_char(1), b_char(30), b_dec(14, 2), b_dec(12, 2)},
    {b_short(1), b_date(), b_char(22)},
    10,
    true};

// What the unit's rounding to four decimals can put between a line's cost
// at the cent and its unit times its quantity.
Decimal unit_slack(const Decimal& quantity) {
  return quantity.abs() * Decimal(5) / Decimal(100000) + Decimal(5) / Decimal(1000);
}
// A line's cost at the cent agrees with a unit cost it keeps when the unit's
// rounding to four decimals explains the difference.
bool agrees(const Decimal& booked, const Decimal& quantity, const Decimal& unit) {
  return (booked - unit * quantity).abs() <= unit_slack(quantity);
}
// The cost columns' bound: ten integer digits.
const Decimal k_cost_column_bound = Decimal(10000000000LL);
bool agrees_with_kept(const Decimal& booked, const Decimal& quantity, const Decimal& cost_mn, const Decimal& precio2) {
  return agrees(booked, quantity, cost_mn) || (precio2 > Decimal() && agrees(booked, quantity, precio2));
}

struct JournalLine {
  Decimal account;
  std::string concept_text;
  UnitCosts amount;  // signed: the cost side of the document positive
  bool taken = false;
};

// The cost line of each of the document's lines in its cost-of-sales entry:
// the lines of the document's voucher on the line's cost account and with its
// product's description, the first not yet taken, line by line. A line that
// keeps no cost posted none.
std::map<long, UnitCosts> journal_costs(Procedure& p, const std::string& type, long number) {
  std::map<long, UnitCosts> found;
  long customer = 0;
  Date issued;
  std::string folder;
  Statement doc = p.statement(P011421);
  doc.set(1, type).set(2, number);
  if (!p.first_row(doc, [&](Statement& r) {
        customer = r.i(1);
        issued = r.date(2);
        folder = r.s(3);
      }))
    return found;
  if (accounting::begins(folder, "CE")) return found;
  const std::string voucher = fit_width(type, 7) + " " + right(number, 7) + " " + right(customer, 6);
  // An invoice's cost line is on the debit side, a note's on the credit side.
  const std::string cost_side = accounting::begins(type, "F") ? "D" : "H";
  std::vector<JournalLine> journal;
  Statement lines = p.statement(P011423);
  lines.set(1, k_journal_cost).set(2, issued).set(3, voucher);
  p.for_each(lines, [&](Statement& r) {
    const int sign = r.s(2) == cost_side ? 1 : -1;
    journal.push_back({r.d(1), qv_rtrim(r.s(3)), {r.d(4) * Decimal(sign), Decimal(), r.d(5) * Decimal(sign)}});
    return Row::Next;
  });
  if (journal.empty()) return found;
  Statement doc_lines = p.statement(P011422);
  doc_lines.set(1, type).set(2, number);
  p.for_each(doc_lines, [&](Statement& r) {
    const long line = r.i(1);
    const Decimal quantity = r.d(2), cost_mn = r.d(3), precio2 = r.d(4);
    const Decimal merchandise = r.d(6), cost_account = r.d(7);
    // One account for both lines of the pair: the sides do not tell them apart.
    if (merchandise == cost_account) return Row::Next;
    if (cost_mn.is_zero() && precio2 <= Decimal()) {
      found[line] = UnitCosts{};
      return Row::Next;
    }
    const std::string description = qv_rtrim(fit_width(r.s(5), 30));
    for (JournalLine& j : journal) {
      if (j.taken || j.account != cost_account || j.concept_text != description) continue;
      if (!agrees_with_kept(j.amount.mn, quantity, cost_mn, precio2)) break;
      j.taken = true;
      found[line] = j.amount;
      break;
    }
    return Row::Next;
  });
  return found;
}

}  // namespace

Decimal kept_sale_cost(const Decimal& booked, const Decimal& unit, const Decimal& quantity) {
  const Decimal valued = (unit * quantity).round_cents();
  if (valued.abs() >= k_cost_column_bound) return booked.round_cents() - valued;
  return booked.round_cents().abs() < k_cost_column_bound ? booked.round_cents() : Decimal();
}

std::optional<Decimal> sale_cost_kept(const Decimal& kept, const Decimal& unit, const Decimal& quantity) {
  const Decimal valued = (unit * quantity).round_cents();
  if (valued.abs() >= k_cost_column_bound) {
    // The cents from the unit's valuation: no more than the unit's
    // rounding and the two roundings to the cent put there.
    if (kept.abs() <= unit_slack(quantity) + Decimal(5) / Decimal(1000)) return valued + kept;
    return std::nullopt;
  }
  if (agrees(kept, quantity, unit)) return kept;
  return std::nullopt;
}

std::optional<UnitCosts> booked_sale_cost(const std::string& type, long number, long line) {
  Procedure p("PASIVEN2", {});
  Statement kept = p.statement(P011420);
  kept.set(1, type).set(2, number).set(3, line);
  Decimal mn, us, quantity, cost_mn, precio2, cost_us;
  if (!p.first_row(kept, [&](Statement& r) {
        mn = r.d(1);
        us = r.d(2);
        quantity = r.d(3);
        cost_mn = r.d(4);
        precio2 = r.d(5);
        cost_us = r.d(6);
      }))
    return std::nullopt;
  // Kept by the entry: each column agrees with the unit it keeps beside it
  // (another program's figure in those columns, or an earlier build's gross
  // beside a dollar column it left 0, would not).
  if (!mn.is_zero() || !us.is_zero()) {
    std::optional<Decimal> kept_mn = sale_cost_kept(mn, cost_mn, quantity);
    if (!kept_mn && precio2 > Decimal() && agrees(mn, quantity, precio2)) kept_mn = mn;
    const std::optional<Decimal> kept_us = sale_cost_kept(us, cost_us, quantity);
    if (kept_mn && kept_us) return UnitCosts{*kept_mn, Decimal(), *kept_us};
  }
  // A line of no cost booked none.
  if (cost_mn.is_zero() && precio2 <= Decimal()) return UnitCosts{};
  const std::map<long, UnitCosts> journal = journal_costs(p, type, number);
  if (auto at = journal.find(line); at != journal.end()) return at->second;
  return std::nullopt;
}

}  // namespace brevant
