// pgetcosz: a product's unit cost at a date by a cost criterion, dispatched
// to FIFO, the replacement value (VREPO), the stored costs, a cost price list
// or the production cost of its recipe.
#include "costing/costing.h"

#include "currency/procedures/currency.h"
#include "pricing/pricing.h"
#include "runtime/data/procedure.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Works out one unit cost in three currencies: national, the product's own and dollars. The
// outputs are zeroed, the criterion is split into a main part and a fallback, and FIFO is answered
// at once. The other criteria first read the own currency from the product's subfamily. A
// replacement value either ends the lookup or swaps in another criterion, which then runs through
// the same chain of branches as one passed directly. Three zero amounts are reported as NoCost.
const StatementDef P14022 = {
    "P14022",
    "SELECT FIRST 1 PRODUC.Cod_famili, PRODUC.SFamCod, PRODUC.Cod_prod, SUBFAM.Com_imputa FROM PRODUC "
    "LEFT OUTER JOIN SUBFAM ON SUBFAM.Cod_famili = PRODUC.Cod_famili AND SUBFAM.SFamCod = PRODUC.SFamCod "
    "WHERE PRODUC.Cod_prod = ?",
    {b_int(3), b_int(6), b_int(15), b_dec(8, 3)},
    {b_int(15)}};
const StatementDef P14023 = {
    "P14023",
    "SELECT Cod_prod, VRepoMone, VRepoImpo, VRepoFech FROM VREPO WHERE Cod_prod = ? ORDER BY Cod_prod, VRepoFech",
    {b_int(15), b_short(2), b_dec(17, 4), b_date()},
    {b_int(15)},
    10};

// Equal currencies return the amount untouched, so no exchange rate is looked up for them.
Decimal in_currency(const Decimal& amount, long from, long to, const Date& date) {
  if (from == to) return amount;
  Decimal out;
  pxchange(amount, from, to, date, "<", out);
  return out;
}

}  // namespace

const char* describe(CostOutcome outcome) {
  switch (outcome) {
    case CostOutcome::Found: return "cost found";
    case CostOutcome::NoCost: return "no cost under the criterion";
    case CostOutcome::NoRecipe: return "the product has no recipe to cost";
    case CostOutcome::RecipeLoop: return "the recipe contains itself";
  }
  return "";
}

CostOutcome pgetcosz_outcome(long product, const std::string& criterion_in, long price_list, const Date& cost_date,
                             Decimal& cost_mn, Decimal& cost_mo, Decimal& cost_us, const std::string& labour,
                             const Date& recipe_date) {
  Procedure p("PGETCOSZ", {.commits = false, .cancellable = false});
  // Zeroed before any branch, so an unknown criterion such as "URUT" gives zeros and not the
  // caller's old values.
  cost_mn = cost_mo = cost_us = Decimal();
  std::string criterion = qv_trim(criterion_in), fallback = " ";
  // Eight characters hold two criteria: "VREPFIFO" becomes "VREP" with fallback "FIFO". The length
  // is tested after trimming, so outer blanks do not prevent the split.
  if (criterion.size() == 8) {
    fallback = criterion.substr(4, 4);
    criterion = criterion.substr(0, 4);
  }
  auto found = [&] { return cost_mn.is_zero() && cost_mo.is_zero() && cost_us.is_zero() ? CostOutcome::NoCost
                                                                                         : CostOutcome::Found; };
  if (criterion == "FIFO") {
    pgetcosfifo(product, cost_date, cost_mn, cost_mo, cost_us);
    return found();
  }

  Decimal account;
  Statement prod = p.statement(P14022);
  prod.set(1, product);
  p.first_row(prod, [&](Statement& row) { account = row.d(4); });
  long own = 1;
  pgetmone(account, own);

  if (criterion == "VREP") {
    Decimal amount;
    long currency = 0;
    Statement v = p.statement(P14023);
    v.set(1, product);
    // Rows come in ascending date order, so the last one kept is the newest not after the cost
    // date; one dated that very day counts. With 10 from 1 June and 99 from 15 July, a cost date
    // of 30 June keeps 10.
    p.for_each(v, [&](Statement& row) {
      if (row.date(4) > cost_date) return Row::Leave;
      amount = row.d(3);
      currency = row.i(2);
      return Row::Next;
    });
    if (amount.is_zero() && fallback != " ") {
      // Only the criterion changes here; the chain below does the valuing. "VREPVREP" matches
      // nothing there and ends as zero.
      criterion = fallback;
    } else if (amount.is_zero() && currency > 0) {
      // A currency above 0 shows that a row was read, so a stored value of 0 goes to the last
      // purchase. With no row in force the currency stays 0 and the costs stay zero.
      criterion = "UCOM";
    } else {
      // A negative value is not converted and does not trigger the fallback, so the result is
      // zero.
      if (amount > Decimal(0)) {
        cost_mn = in_currency(amount, currency, k_national_currency, cost_date);
        cost_mo = in_currency(amount, currency, own, cost_date);
        cost_us = in_currency(amount, currency, k_dollar, cost_date);
      }
      return found();
    }
  }

  // Reached only when FIFO is the fallback of a replacement value.
  if (criterion == "FIFO") {
    pgetcosfifo(product, cost_date, cost_mn, cost_mo, cost_us);
  } else if (criterion == "POND" || criterion == "HIST" || criterion == "UCOM") {
    pgetcosy(product, criterion, cost_date, cost_mn, cost_mo, cost_us, "XXX", Date());
  } else if (criterion == "PREC") {
    // Document type "FCDO" lets the missing-price prompt open; unattended
    // programs leave the prompt unset, which answers "no price" at once.
    const Decimal code(product);
    pgetpriz(price_list, code, k_national_currency, cost_date, "FCDO", cost_date, Decimal(), cost_mn);
    // The list is asked once per distinct currency: a product whose own currency is national or
    // the dollar reuses an amount, which also spares a second prompt.
    if (own != k_national_currency)
      pgetpriz(price_list, code, own, cost_date, "FCDO", cost_date, Decimal(), cost_mo);
    else
      cost_mo = cost_mn;
    if (own != k_dollar)
      pgetpriz(price_list, code, k_dollar, cost_date, "FCDO", cost_date, Decimal(), cost_us);
    else
      cost_us = cost_mo;
  } else if (criterion == "PROD") {
    long result = 0;
    // The fallback travels on as the criterion for the materials, as in "PRODVREP".
    rprocost_outcome(product, Decimal(1), recipe_date, cost_mn, cost_mo, cost_us, labour, cost_date, fallback,
                     result);
    if (result < 0) {
      // A recipe that cannot be costed is no cost: the callers multiply the
      // unit cost by quantities and must never book a negative one.
      cost_mn = cost_mo = cost_us = Decimal();
      return result == -4 ? CostOutcome::NoRecipe : CostOutcome::RecipeLoop;
    }
  }
  return found();
}

// Drops the outcome, so its callers see a failed recipe only as zero costs.
void pgetcosz(long product, const std::string& criterion, long price_list, const Date& cost_date, Decimal& cost_mn,
              Decimal& cost_mo, Decimal& cost_us, const std::string& labour, const Date& recipe_date) {
  pgetcosz_outcome(product, criterion, price_list, cost_date, cost_mn, cost_mo, cost_us, labour, recipe_date);
}

}  // namespace brevant
