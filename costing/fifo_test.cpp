// FIFO valuation, the averages since the last global inventory, the opening
// balances per depot and the stock over a depot range, on both servers.
#include "testing/costing/cost_fixture.h"

namespace brevant::stock_test {
namespace {

using StockValuation = CostDb;

struct Mv {
  const char* day;
  const char* system;
  const char* type;
  long number;
  const char* qty;
  const char* uco;
  long depot = 1;
};

TEST_P(StockValuation, FifoCoversTheQuantityWithTheNewestLayers) {
  struct Case {
    const char* name;
    std::vector<Mv> movements;
    const char* quantity;  // nullptr: the stock on hand (pgetcosfifo)
    Date date;
    const char* mn;
  } cases[] = {
      {"4 at 5 and 6 of 10 at 3", {{"2026-06-01", "COM", "FCOMP", 1, "10", "3"}, {"2026-06-02", "COM", "FCOMP", 2, "4", "5"}},
       "10", Date(2026, 6, 30), "3.8"},
      {"the uncovered part counts at zero", {{"2026-06-02", "COM", "FCOMP", 1, "4", "5"}}, "10", Date(2026, 6, 30), "2"},
      {"quantity 0: the last purchase", {{"2026-06-02", "COM", "FCOMP", 1, "4", "5"}}, "0", Date(2026, 6, 30), "5"},
      {"a purchase of the date itself is a layer, the next day's is not",
       {{"2026-06-30", "COM", "FCOMP", 1, "2", "6"}, {"2026-07-01", "COM", "FCOMP", 2, "2", "9"}}, "2",
       Date(2026, 6, 30), "6"},
      {"a return to the supplier neither covers nor reduces",
       {{"2026-06-01", "COM", "FCOMP", 1, "4", "5"}, {"2026-06-05", "COM", "DEVCO", 2, "-2", "7"}}, "4",
       Date(2026, 6, 30), "5"},
      {"same day: the higher document number first",
       {{"2026-06-10", "COM", "FCOMP", 5, "4", "5"}, {"2026-06-10", "COM", "FCOMP", 9, "4", "7"}}, "4",
       Date(2026, 6, 30), "7"},
      {"an incoming transfer is a layer, a sale and a movement are not",
       {{"2026-06-01", "COM", "FCOMP", 1, "4", "5"}, {"2026-06-10", "STK", "TING", 2, "2", "9"},
        {"2026-06-12", "STK", "TMOV", 3, "2", "20"}, {"2026-06-15", "VEN", "FC", 4, "-1", "30"}},
       "4", Date(2026, 6, 30), "7"},
      {"the layers of every depot count",
       {{"2026-06-01", "COM", "FCOMP", 1, "2", "5", 1}, {"2026-06-02", "COM", "FCOMP", 2, "2", "7", 3}}, "4",
       Date(2026, 6, 30), "6"},
      {"stock on hand: 6, covered by 4 at 5 and 2 at 3",
       {{"2026-06-01", "COM", "FCOMP", 1, "10", "3"}, {"2026-06-02", "COM", "FCOMP", 2, "4", "5"},
        {"2026-06-03", "VEN", "FC", 3, "-8", "0"}},
       nullptr, Date(2026, 6, 30), "4.3333333333"},
      {"no stock on hand: the last purchase",
       {{"2026-06-01", "COM", "FCOMP", 1, "3", "3"}, {"2026-06-03", "VEN", "FC", 3, "-3", "0"}}, nullptr,
       Date(2026, 6, 30), "3"},
      {"stock on hand at an earlier date",
       {{"2026-06-01", "COM", "FCOMP", 1, "3", "3"}, {"2026-06-03", "COM", "FCOMP", 2, "3", "5"}}, nullptr,
       Date(2026, 6, 2), "3"},
  };
  long code = 300;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++code;
    product(code, k_stocked);
    for (const Mv& m : c.movements) mov(code, m.day, m.system, m.type, m.number, m.qty, m.uco, "0", m.depot);
    Decimal mn = dec("-7"), mo = dec("-7"), us = dec("-7");
    if (c.quantity)
      pgetfifk(code, c.date, dec(c.quantity), mn, mo, us);
    else
      pgetcosfifo(code, c.date, mn, mo, us);
    EXPECT_EQ(mn.round(10), dec(c.mn)) << mn.to_string();
    EXPECT_EQ(mo.round(8), (dec(c.mn) * Decimal(2)).round(8));
  }
}

// Layers beyond the first read: 30 purchases of one unit at 1, 2, ... 30 on
// one day (the higher document first), two of them into a second depot
// under the same number and line.
TEST_P(StockValuation, FifoReadsOnWhenTheNewestLayersDoNotCover) {
  exec("INSERT INTO DEPOSI (Cod_deposi) VALUES (2)");
  product(350, k_stocked);
  for (long n = 1; n <= 30; ++n) mov(350, "2026-06-10", "COM", "FCOMP", n, "1", std::to_string(n).c_str());
  mov(350, "2026-06-10", "COM", "FCOMP", 10, "1", "10", "0", 2);
  mov(350, "2026-06-10", "COM", "FCOMP", 11, "1", "11", "0", 2);
  struct Case {
    const char* quantity;
    const char* mn;
  } cases[] = {
      {"20", "20.5"},     // 30 down to 11
      {"21", "20.0476190476"},  // 30 down to 11 in both depots: 421 / 21
      {"32", "15.1875"},  // every layer: (465 + 21) / 32
      {"40", "12.15"},    // the 8 uncovered at zero
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.quantity);
    Decimal mn, mo, us;
    pgetfifk(350, Date(2026, 6, 30), dec(c.quantity), mn, mo, us);
    EXPECT_EQ(mn.round(10), dec(c.mn));
  }
  Decimal mn, mo, us;
  pgetcosfifo(350, Date(2026, 6, 30), mn, mo, us);
  EXPECT_EQ(mn.round(10), dec("15.1875")) << "stock 32, every layer";
}

// The averages and the last purchase step by step after a global inventory
// of 10 at average 2 (last purchase 1.5).
TEST_P(StockValuation, AveragesFromTheLastGlobalInventory) {
  product(400, k_stocked);
  inventory("2026-06-01", 0);
  count("2026-06-01", 0, 400, 2, "10", "2", "1.5");
  mov(400, "2026-06-01", "COM", "FCOMP", 1, "50", "100");  // in the count already
  mov(400, "2026-06-05", "COM", "FCOMP", 2, "10", "4");
  mov(400, "2026-06-06", "VEN", "FC", 3, "-5", "0");
  mov(400, "2026-06-07", "STK", "TMOV", 4, "3", "50");
  mov(400, "2026-06-08", "VEN", "FC", 5, "-18", "0");
  mov(400, "2026-06-09", "COM", "FCOMP", 6, "10", "6");
  mov(400, "2026-06-10", "COM", "FCOMP", 7, "10", "0");
  mov(400, "2026-06-11", "COM", "DEVCO", 8, "-5", "6");
  mov(400, "2026-06-12", "STI", "AJUS", 9, "5", "9");
  struct Case {
    Date date;
    const char* quantity;
    const char* average;
    const char* last;
    Date last_date;
  } cases[] = {
      {Date(2026, 6, 1), "10", "2", "1.5", Date(2026, 6, 1)},  // the inventory itself
      {Date(2026, 6, 5), "20", "3", "4", Date(2026, 6, 5)},
      {Date(2026, 6, 6), "15", "3", "4", Date(2026, 6, 5)},
      {Date(2026, 6, 7), "18", "3", "4", Date(2026, 6, 5)},      // an internal movement at the average
      {Date(2026, 6, 8), "0", "4", "4", Date(2026, 6, 5)},       // to zero: the last purchase
      {Date(2026, 6, 9), "10", "6", "6", Date(2026, 6, 9)},
      {Date(2026, 6, 10), "20", "3", "6", Date(2026, 6, 9)},     // a purchase at 0 lowers the average
      {Date(2026, 6, 11), "15", "2", "6", Date(2026, 6, 9)},     // a return takes out its own cost
      {Date(2026, 6, 12), "20", "3.75", "9", Date(2026, 6, 12)}, // an inventory entry with a cost
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date.day);
    Decimal qty, avg_mn, avg_us, last_mn, last_us;
    long packages = -1;
    Date last_date;
    pcalc2015(c.date, "", 400, qty, packages, avg_mn, avg_us, last_mn, last_us, last_date);
    EXPECT_EQ(qty, dec(c.quantity));
    EXPECT_EQ(avg_mn.round(8), dec(c.average));
    EXPECT_EQ(avg_us.round(8), (dec(c.average) / Decimal(40)).round(8));
    EXPECT_EQ(last_mn, dec(c.last));
    EXPECT_EQ(last_date, c.last_date);
  }
  // The stored-cost lookup takes the recomputed values when the stock
  // preferences ask for them: the average, or the last purchase.
  exec("INSERT INTO SPRF (SPrfCod, PrefCriter, SPrfAbrDsc) VALUES (0, 'POND', 'X')");
  Decimal mn, mo, us;
  pgetcosy(400, "POND", Date(2026, 6, 12), mn, mo, us, "XXX", Date());
  EXPECT_EQ(mn, dec("3.75"));
  EXPECT_EQ(mo, dec("3.75")) << "own currency 1";
  pgetcosy(400, "UCOM", Date(2026, 6, 12), mn, mo, us, "XXX", Date());
  EXPECT_EQ(mn, dec("9"));
  // An order key with an empty date stops at that movement, inclusive.
  Decimal qty, avg_mn, avg_us, last_mn, last_us;
  long packages = 0;
  Date last_date;
  pcalc2015(Date(), "20260606 4      3  1", 400, qty, packages, avg_mn, avg_us, last_mn, last_us, last_date);
  EXPECT_EQ(qty, dec("15"));
  // Before any inventory every movement counts, from zero, also before 1990;
  // after it a product without a count starts from zero at the inventory.
  product(401, k_stocked);
  mov(401, "1985-03-01", "COM", "FCOMP", 1, "2", "5");
  mov(401, "2026-06-03", "COM", "FCOMP", 2, "1", "8");
  pcalc2015(Date(2026, 6, 30), "", 401, qty, packages, avg_mn, avg_us, last_mn, last_us, last_date);
  EXPECT_EQ(qty, dec("1"));
  EXPECT_EQ(avg_mn, dec("8"));
  pcalc2015(Date(2026, 5, 30), "", 401, qty, packages, avg_mn, avg_us, last_mn, last_us, last_date);
  EXPECT_EQ(qty, dec("2"));
  EXPECT_EQ(avg_mn, dec("5"));
}

TEST_P(StockValuation, NewestInventoryBeforeADate) {
  for (const char* d : {"2026-06-03", "2026-06-10", "2026-06-20"}) inventory(d, 4);
  Date found;
  pgetuiff(4, Date(2026, 6, 20), found);
  EXPECT_EQ(found, Date(2026, 6, 10));
  Date none;
  pgetuiff(4, Date(2026, 6, 3), none);
  EXPECT_TRUE(none.empty());
}

TEST_P(StockValuation, StockOverADepotRange) {
  for (int d : {2, 4}) exec("INSERT INTO DEPOSI (Cod_deposi) VALUES (" + std::to_string(d) + ")");
  product(500, k_stocked);
  mov(500, "1990-01-01", "COM", "FCOMP", 1, "100", "1", "0", 1);  // never counts without a count
  mov(500, "2026-06-01", "COM", "FCOMP", 2, "10", "1", "0", 1);
  mov(500, "2026-06-02", "COM", "FCOMP", 3, "5", "1", "0", 2);
  mov(500, "2026-06-03", "COM", "FCOMP", 4, "7", "1", "0", 50);   // not a depot of DEPOSI
  mov(500, "2026-06-10", "VEN", "FC", 5, "-3", "0", "0", 4);
  struct Case {
    const char* name;
    Date date;
    long first, last;
    const char* stock;
    long first_back, last_back;
  } cases[] = {
      {"every depot, movements of the date included", Date(2026, 6, 10), 1, 999, "12", 1, 4},
      {"the day before", Date(2026, 6, 9), 0, 999, "15", 1, 4},
      {"a single depot that DEPOSI lacks", Date(2026, 6, 30), 50, 50, "7", 50, 50},
      {"first above last", Date(2026, 6, 30), 7, 3, "0", 7, 3},
      {"no depot in the range", Date(2026, 6, 30), 5, 40, "0", 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    long first = c.first, last = c.last;
    Decimal stock, packages;
    pstkprod(c.date, first, last, 500, stock, packages);
    EXPECT_EQ(stock, dec(c.stock));
    EXPECT_EQ(first, c.first_back);
    EXPECT_EQ(last, c.last_back);
  }
}

TEST_P(StockValuation, OpeningBalancesFromCountsAndFromAGlobalInventory) {
  product(510, k_stocked);
  // Depot 1: counts of 1 March (status 2) and 5 March (status 3, not a base).
  count("2026-03-01", 1, 510, 2, "20");
  count("2026-03-05", 1, 510, 3, "99");
  mov(510, "2026-03-01", "COM", "FCOMP", 1, "4", "2");  // the count's day: not added
  mov(510, "2026-03-02", "COM", "FCOMP", 2, "6", "2");
  mov(510, "2026-03-09", "VEN", "FC", 3, "-1", "0");    // the day before D, system VEN
  DepotBalances b = make_depot_balances();
  long first = 1, last = 1;
  pcalcsi2(Date(2026, 3, 10), 510, first, last, "  ", b, "VEN");
  EXPECT_EQ(b[1].base_quantity, dec("20"));
  EXPECT_EQ(b[1].base_date, Date(2026, 3, 1));
  EXPECT_EQ(b[1].quantity, dec("26")) << "the VEN sale of the day before is left out";
  pcalcsi2(Date(2026, 3, 10), 510, first, last, "UCOM", b, "XXX");
  EXPECT_EQ(b[1].quantity, dec("25"));
  EXPECT_EQ(b[1].cost_mn, dec("2"));
  EXPECT_EQ(b[1].base_cost_mn, dec("2"));
  // FIFO asks the stock, which asks these balances again without a cost:
  // 10 of the 25 are covered by purchases at 2, the counted rest by none.
  pcalcsi2(Date(2026, 3, 10), 510, first, last, "FIFO", b, "XXX");
  EXPECT_EQ(b[1].quantity, dec("25"));
  EXPECT_EQ(b[1].cost_mn, dec("0.8"));

  // A global inventory of 2 April: every depot starts from its count then.
  inventory("2026-04-02", 0);
  count("2026-04-02", 0, 510, 2, "30", "3", "2.5");
  count("2026-04-02", 1, 510, 2, "30");
  mov(510, "2026-04-09", "VEN", "FC", 4, "-2", "0");
  b = make_depot_balances();
  first = 1;
  last = 1;
  pcalcsi2(Date(2026, 4, 10), 510, first, last, "POND", b, "VEN");
  EXPECT_EQ(b[1].base_quantity, dec("30"));
  EXPECT_EQ(b[1].base_cost_mn, dec("3")) << "the average of the global row";
  EXPECT_EQ(b[1].quantity, dec("28")) << "every system's movements of the day before count";
  pcalcsi2(Date(2026, 4, 10), 510, first, last, "UCOM", b, "VEN");
  EXPECT_EQ(b[1].base_cost_mn, dec("2.5"));

  // Costs only, over more than two depots: the closing costs of every row
  // of the range from the recomputed last purchase and average, nothing else.
  for (int d : {2, 3}) exec("INSERT INTO DEPOSI (Cod_deposi) VALUES (" + std::to_string(d) + ")");
  mov(510, "2026-04-05", "COM", "FCOMP", 6, "10", "6");
  struct Case {
    const char* criterion;
    const char* cost;
  } cases[] = {{"UCOMF", "6"}, {"PONDF", "3.75"}};  // (30 × 3 + 10 × 6) / 40
  for (const auto& c : cases) {
    SCOPED_TRACE(c.criterion);
    b = make_depot_balances();
    first = 1;
    last = 999;
    pcalcsi2(Date(2026, 4, 10), 510, first, last, c.criterion, b, "VEN");
    EXPECT_EQ(last, 3);
    for (int d : {1, 2, 3}) {
      EXPECT_EQ(b[d].cost_mn, dec(c.cost));
      EXPECT_EQ(b[d].quantity, Decimal());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StockValuation, ::testing::ValuesIn(brevant::testing::all_backends()),
                         backend_label);

}  // namespace
}  // namespace brevant::stock_test
