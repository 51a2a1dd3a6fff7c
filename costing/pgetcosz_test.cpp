// The unit cost by criterion on one small fixture: every criterion and its
// fallback, the production cost with its materials, discounts and labour,
// recipes that contain themselves, and the price criterion without operator.
#include "testing/costing/cost_fixture.h"
#include "pricing/pricing.h"

namespace brevant::stock_test {
namespace {

const Date k_cost_date(2026, 6, 30);

class CostByCriterion : public CostDb {
 protected:
  void SetUp() override {
    CostDb::SetUp();
    if (IsSkipped()) return;
    // 101: replacement value 10 in force (a later one is ignored).
    product(101, k_stocked);
    vrepo(101, "2026-06-01", 1, "10");
    vrepo(101, "2026-07-15", 1, "99");
    // 102 buys in dollars: replacement value 12.5 dollars on the date itself.
    product(102, k_dollar_buyer);
    vrepo(102, "2026-06-30", 2, "12.5");
    // 103: replacement value 0; purchases of 10 at 4 and 5 at 8, a sale of 5.
    product(103, k_stocked);
    vrepo(103, "2026-06-10", 1, "0");
    mov(103, "2026-06-10", "COM", "FCOMP", 1, "10", "4", "4");
    mov(103, "2026-06-20", "COM", "FCOMP", 2, "5", "8", "5.3333");
    mov(103, "2026-06-25", "VEN", "FC", 3, "-5", "0", "5.5");
    // 104: a negative replacement value; 105: only a later one.
    product(104, k_stocked);
    vrepo(104, "2026-06-01", 1, "-3");
    mov(104, "2026-06-15", "COM", "FCOMP", 1, "2", "3", "3");
    product(105, k_stocked);
    vrepo(105, "2026-07-01", 1, "7");
    mov(105, "2026-06-15", "COM", "FCOMP", 1, "2", "3", "3");
    // Cost price list 5 in national currency: 103 at 80.
    exec("INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (5, 1, ' ', 0)");
    exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Precio_vig, VigFecha) VALUES (5, 103, 1, 80, "
         "'2026-06-01')");
    exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (5, 103, '2026-06-01', 80)");
    // 110 is made of 0.2 of 103 (last purchase) and one 101 (average, none
    // stored) with discounts 10 and 5 and surcharge 2: factor 0.87; its
    // labour is 2 performances of 1 h 30 min by position 7 at 100 an hour,
    // plus 10 %.
    product(110, k_stocked);
    version(110, "2026-06-01");
    line(110, "2026-06-01", 103, "10", "2", "UCOM");
    line(110, "2026-06-01", 101, "1", "1", "POND", "10", "5", "2");
    exec("INSERT INTO ACTIVI (ActiCod, ActiHs, ActiMin, ActiSeg, Cod_cargo) VALUES (1, 1, 30, 0, 7)");
    exec("INSERT INTO ZHORAS (PrPrProd, PrPrTipo, PrPrInicio, ActiCod, PrPrHabRef, PrPrHabCan, PrPrHabPct) VALUES "
         "(110, 'X   ', '2026-06-01', 1, 1, 2, 10)");
    exec("INSERT INTO HORARI (Cod_horari, Hxd_horari) VALUES (1, 8)");
    exec("INSERT INTO PERSON (Cod_per, Cod_cargo, Cod_horari, Fecegr_per) VALUES (1, 7, 1, NULL)");
    exec("INSERT INTO HABYDE (Cod_hade, Form_hade) VALUES (1, 3)");
    exec("INSERT INTO SUEUNI (Cod_per, Fech_liq, Cod_hade, Liq_tipo, Liq_total, Liq_cantid) VALUES "
         "(1, '2026-05-15', 1, 'N  ', 1000, 10)");
    // 111 buys in dollars and is made of one 103.
    product(111, k_dollar_buyer);
    version(111, "2026-06-01");
    line(111, "2026-06-01", 103, "1", "1", "UCOM");
  }
};

TEST_P(CostByCriterion, EachCriterionAndItsFallback) {
  struct Case {
    const char* name;
    long product;
    const char* criterion;
    const char* labour;
    const char* mn;
    const char* mo;
    const char* us;
  } cases[] = {
      {"replacement value in force, a later one ignored", 101, "VREP", "N", "10", "10", "0.25"},
      {"replacement value in dollars for a dollar buyer", 102, "VREP", "N", "500", "12.5", "12.5"},
      {"replacement value 0 falls back on the last purchase", 103, "VREP", "N", "8", "16", "0.2"},
      {"replacement value 0 with fallback FIFO", 103, "VREPFIFO", "N", "6", "12", "0.15"},
      {"criterion trimmed before it is split", 103, "  VREPFIFO ", "N", "6", "12", "0.15"},
      {"negative replacement value: zero, fallback unused", 104, "VREPUCOM", "N", "0", "0", "0"},
      {"negative replacement value alone", 104, "VREP", "N", "0", "0", "0"},
      {"no replacement value yet: the fallback", 105, "VREPUCOM", "N", "3", "6", "0.075"},
      {"no replacement value yet, no fallback", 105, "VREP", "N", "0", "0", "0"},
      {"FIFO of the stock of 10: 5 at 8 and 5 at 4", 103, "FIFO", "N", "6", "12", "0.15"},
      {"weighted average of the newest movement", 103, "POND", "N", "5.5", "11", "0.1375"},
      {"historic is served like the average", 103, "HIST", "N", "5.5", "11", "0.1375"},
      {"last purchase", 103, "UCOM", "N", "8", "16", "0.2"},
      {"price list: MO is MN, US at the day's rate", 103, "PREC", "N", "80", "80", "2"},
      {"no such criterion", 103, "URUT", "N", "0", "0", "0"},
      {"an empty criterion", 103, "    ", "N", "0", "0", "0"},
      {"a product that does not exist", 999, "UCOM", "N", "0", "0", "0"},
      {"production cost: 0.2 of 103 at 8, 101 has no average", 110, "PROD", "N", "1.6", "1.6", "0.04"},
      {"production cost, materials at replacement value first", 110, "PRODVREP", "N", "10.3", "10.3", "0.2575"},
      {"production cost with labour: 3 hours at 110", 110, "PROD", "S", "331.6", "331.6", "8.29"},
      {"production cost of a dollar buyer: MO is the dollar part", 111, "PROD", "N", "8", "0.2", "0.2"},
      {"production cost without a recipe", 103, "PROD", "N", "0", "0", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Decimal mn = dec("-7"), mo = dec("-7"), us = dec("-7");
    const std::string criterion = c.criterion;
    pgetcosz(c.product, criterion, 5, k_cost_date, mn, mo, us, c.labour, Date());
    EXPECT_EQ(mn, dec(c.mn)) << mn.to_string();
    EXPECT_EQ(mo, dec(c.mo)) << mo.to_string();
    EXPECT_EQ(us, dec(c.us)) << us.to_string();
    EXPECT_EQ(criterion, c.criterion);
  }
}

TEST_P(CostByCriterion, ProductionCostOfAQuantityAndItsOutcome) {
  Decimal mn, mo, us;
  rprocost(110, Decimal(5), Date(), mn, mo, us, "N", k_cost_date, " ");
  EXPECT_EQ(mn, dec("8"));  // 5 × 0.2 of 103 at 8
  EXPECT_EQ(us, dec("0.2"));
  rprocost(103, Decimal(1), Date(), mn, mo, us, "N", k_cost_date, " ");
  EXPECT_EQ(mn, Decimal(-1)) << "the production cost itself marks a missing recipe";
  EXPECT_EQ(pgetcosz_outcome(103, "PROD", 0, k_cost_date, mn, mo, us, "N", Date()), CostOutcome::NoRecipe);
  EXPECT_EQ(mn, Decimal());
  EXPECT_EQ(pgetcosz_outcome(110, "PROD", 0, k_cost_date, mn, mo, us, "N", Date()), CostOutcome::Found);
  EXPECT_EQ(pgetcosz_outcome(104, "VREP", 0, k_cost_date, mn, mo, us, "N", Date()), CostOutcome::NoCost);
}

// Recipes that contain themselves end with an error and never with a
// negative cost, whether directly, across two recipes or below the top.
TEST_P(CostByCriterion, RecipesThatContainThemselves) {
  // 120 lists itself.
  product(120, k_stocked);
  version(120, "2026-06-01");
  line(120, "2026-06-01", 120, "1", "1", "PROD");
  line(120, "2026-06-01", 103, "1", "1", "UCOM");
  // 121 and 122 list each other, both valued by production cost.
  product(121, k_stocked);
  product(122, k_stocked);
  version(121, "2026-06-01");
  version(122, "2026-06-01");
  line(121, "2026-06-01", 122, "1", "1", "PROD");
  line(122, "2026-06-01", 121, "1", "1", "PROD");
  line(122, "2026-06-01", 103, "1", "1", "UCOM");
  // 123 is made of 121 (a cycle below it) and one 103.
  product(123, k_stocked);
  version(123, "2026-06-01");
  line(123, "2026-06-01", 121, "1", "1", "PROD");
  line(123, "2026-06-01", 103, "1", "1", "UCOM");
  // 124 is made of 120 (which lists itself) and one 103.
  product(124, k_stocked);
  version(124, "2026-06-01");
  line(124, "2026-06-01", 120, "1", "1", "PROD");
  line(124, "2026-06-01", 103, "1", "1", "UCOM");

  struct Case {
    long product;
    CostOutcome outcome;
    const char* mn;
  } cases[] = {
      {120, CostOutcome::RecipeLoop, "0"},
      {121, CostOutcome::RecipeLoop, "0"},
      {122, CostOutcome::RecipeLoop, "0"},
      {123, CostOutcome::Found, "8"},  // 121 adds nothing, 103 at 8
      {124, CostOutcome::Found, "8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.product);
    Decimal mn = dec("-7"), mo = dec("-7"), us = dec("-7");
    EXPECT_EQ(pgetcosz_outcome(c.product, "PROD", 0, k_cost_date, mn, mo, us, "S", Date()), c.outcome);
    EXPECT_EQ(mn, dec(c.mn));
    EXPECT_GE(mo, Decimal());
    EXPECT_GE(us, Decimal());
  }
  EXPECT_STREQ(describe(CostOutcome::RecipeLoop), "the recipe contains itself");
  // A cycle met once leaves nothing behind: the next lookup is whole again.
  Decimal mn, mo, us;
  pgetcosz(110, "PROD", 0, k_cost_date, mn, mo, us, "N", Date());
  EXPECT_EQ(mn, dec("1.6"));
}

// Without a price the price criterion asks the missing-price prompt; an
// unattended program leaves the prompt unset, and the answer is "no price".
TEST_P(CostByCriterion, PriceCriterionNeverWaitsWithoutAPrompt) {
  set_missing_price_prompt(nullptr);
  Decimal mn = dec("-7"), mo = dec("-7"), us = dec("-7");
  EXPECT_EQ(pgetcosz_outcome(101, "PREC", 5, k_cost_date, mn, mo, us, "N", Date()), CostOutcome::NoCost);
  EXPECT_EQ(mn, Decimal());
  EXPECT_EQ(us, Decimal());

  int asked = 0;
  set_missing_price_prompt([&](long&, Decimal&, Date&, long& list_currency, Decimal& price, long&) {
    ++asked;
    list_currency = 1;
    price = Decimal(40);
  });
  pgetcosz(101, "PREC", 5, k_cost_date, mn, mo, us, "N", Date());
  set_missing_price_prompt(nullptr);
  EXPECT_EQ(asked, 2) << "an operator's program is asked for MN and US";
  EXPECT_EQ(mn, Decimal(40));
  EXPECT_EQ(us, Decimal(1));
}

INSTANTIATE_TEST_SUITE_P(Backends, CostByCriterion, ::testing::ValuesIn(brevant::testing::all_backends()),
                         backend_label);

}  // namespace
}  // namespace brevant::stock_test
