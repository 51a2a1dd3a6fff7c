// The cost at a date on both servers: which stored movement gives the cost
// under each criterion, the three windows and their limits, the exclusion.
#include "testing/costing/stock_fixture.h"

namespace brevant::stock_test {
namespace {

using CostTest = StockDb;

// One stock movement as the tests write it. The test body passes these texts on to movement(),
// which also takes a number from the caller's counter, so a movement's position in the list
// matters wherever a folder is looked up by number.
struct Mov {
  const char* day;
  // COM alone makes an incoming movement a purchase, whatever its type. The exclusion compares
  // only the start of this text.
  const char* system;
  const char* type;
  // The sign matters to UCOM and URUT, which take a cost only from a quantity above zero; POND and
  // HIST ignore it.
  const char* qty;
  // Average cost, the one POND and HIST answer with.
  const char* pon;
  // Unit cost of the movement itself, the one UCOM and URUT answer with. Cases give it a value
  // different from the average where reading the wrong column must show.
  const char* uco;
};

// POND and HIST first go through window_answer, while UCOM and URUT go straight to the row-by-row
// scan, so the cases cover both paths with only a few movements each.
TEST_P(CostTest, FindsTheCostOfTheNewestUsableMovement) {
  // The folder check looks up a transfer by type and number, so this row vouches only for a TING
  // movement numbered 2. That is why the accepted transfer is listed second in its case although
  // it is the newer one.
  exec("INSERT INTO TRASIE (RasiTip, RasiNro, CarpTipo, RasiMoneda) VALUES (" + lit("TING", 7) + ", 2, 'CIMP', 1)");
  exec("INSERT INTO TRASIE (RasiTip, RasiNro, CarpTipo, RasiMoneda) VALUES (" + lit("TING", 7) + ", 3, 'GECT', 1)");
  struct Case {
    const char* name;
    std::vector<Mov> movements;  // numbered 1, 2, ... in this order
    const char* criterion;
    // A prefix: VE passes over VEN movements, but only those dated exactly exclusion_date. The
    // query for the first average still returns the 9 of 2026-06-29; window_answer drops it and
    // the full read goes on to the 4.
    const char* exclusion_system;
    Date exclusion_date;
    // A negative average is kept without counting as found: -2 leaves the scan's cost nonzero,
    // which keeps the second window closed, so the older purchase at 5 is not reached.
    const char* mn;  // MO is twice MN, US MN / 40
  } cases[] = {
      {"average: a movement without one is passed",
       {{"2026-06-29", "VEN", "FC", "-1", "0", "9"}, {"2026-06-28", "COM", "FCOMP", "5", "12.5", "11"}},
       "POND", "XXX", Date(), "12.5"},
      {"historical reads the averages too", {{"2026-06-28", "COM", "FCOMP", "5", "12.5", "11"}}, "HIST", "XXX", Date(),
       "12.5"},
      {"last purchase: a sale is never one",
       {{"2026-06-29", "VEN", "FC", "-1", "8", "9"}, {"2026-06-20", "COM", "FCOMP", "5", "8", "7"}}, "UCOM", "XXX",
       Date(), "7"},
      {"last purchase: an outgoing purchase is not one",
       {{"2026-06-29", "COM", "DEVCO", "-1", "8", "9"}, {"2026-06-20", "COM", "FCOMP", "5", "8", "7"}}, "UCOM", "XXX",
       Date(), "7"},
      {"last purchase: an incoming transfer counts",
       {{"2026-06-29", "STK", "TING", "5", "8", "6"}, {"2026-06-20", "COM", "FCOMP", "5", "8", "7"}}, "UCOM", "XXX",
       Date(), "6"},
      {"folder check: a transfer outside a CIMP folder does not count",
       {{"2026-06-29", "STK", "TING", "5", "8", "6"}, {"2026-06-20", "COM", "FCOMP", "5", "8", "7"},
        {"2026-06-19", "STK", "TING", "5", "8", "5"}},
       "URUT", "XXX", Date(), "7"},
      {"folder check: a transfer of a CIMP folder counts",
       {{"2026-06-21", "COM", "FCOMP", "5", "8", "7"}, {"2026-06-29", "STK", "TING", "5", "8", "6"}}, "URUT", "XXX",
       Date(), "6"},
      {"second window: 40 days back", {{"2026-05-21", "COM", "FCOMP", "5", "4", "4"}}, "POND", "XXX", Date(), "4"},
      {"third window: 8 months back", {{"2025-10-30", "COM", "FCOMP", "5", "3", "3"}}, "POND", "XXX", Date(), "3"},
      {"nothing after the date", {{"2026-07-01", "COM", "FCOMP", "5", "3", "3"}}, "POND", "XXX", Date(), "0"},
      {"exclusion passes over the date's movements of the system",
       {{"2026-06-29", "VEN", "FC", "-1", "9", "9"}, {"2026-06-28", "COM", "FCOMP", "5", "4", "4"}}, "POND", "VE",
       Date(2026, 6, 29), "4"},
      {"nothing passed over with XXX",
       {{"2026-06-29", "VEN", "FC", "-1", "9", "9"}, {"2026-06-28", "COM", "FCOMP", "5", "4", "4"}}, "POND", "XXX",
       Date(), "9"},
      {"a negative average ends the search",
       {{"2026-06-29", "VEN", "FC", "-1", "-2", "0"}, {"2026-05-01", "COM", "FCOMP", "5", "5", "5"}}, "POND", "XXX",
       Date(), "-2"},
      {"no such criterion in the scan", {{"2026-06-28", "COM", "FCOMP", "5", "4", "4"}}, "VREP", "XXX", Date(), "0"},
  };
  long code = 600;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new product for each case keeps the movements of earlier cases out, since the queries all
    // filter on the product.
    ++code;
    product(code, k_stocked);
    long number = 0;
    for (const Mov& m : c.movements) movement(code, m.day, m.system, m.type, ++number, m.qty, m.pon, m.uco);
    // Starting from -7 shows that the outputs are overwritten even when the expected cost is 0.
    Decimal mn = dec("-7"), mo = dec("-7"), us = dec("-7");
    pgetcosy(code, c.criterion, k_today, mn, mo, us, c.exclusion_system, c.exclusion_date);
    EXPECT_EQ(mn, dec(c.mn));
    EXPECT_EQ(mo, dec(c.mn) * Decimal(2));
    EXPECT_EQ(us, dec(c.mn) / Decimal(40));
  }
}

// Fruitless movements in the first month: more than 150 and nothing older is
// read.
TEST_P(CostTest, ManyMovementsWithoutCostStopTheSearch) {
  struct Case {
    // With 150 sales the counter stands at the bound and the second window is still read, giving
    // 7; with 151 it is past the bound and the cost stays 0.
    long sales;
    const char* mn;
  } cases[] = {{150, "7"}, {151, "0"}};
  long code = 700;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sales);
    ++code;
    product(code, k_stocked);
    // These sales do carry costs of 5; it is their negative quantity that makes them fruitless
    // under UCOM.
    for (long n = 1; n <= c.sales; ++n) movement(code, "2026-06-20", "VEN", "FC", n, "-1", "5", "5");
    movement(code, "2026-05-10", "COM", "FCOMP", 999, "5", "7", "7");
    Decimal mn, mo, us;
    pgetcosy(code, "UCOM", k_today, mn, mo, us, "XXX", Date());
    EXPECT_EQ(mn, dec(c.mn));
  }
}

// The average over many movements without one, in the first month (the
// bound 150) or in the second window, one to six months back (the bound 300
// counts the first month's movements too): up to the bound the search goes
// on to older movements; past it, it ends at the window's last movement not
// passed over, whatever average that one carries.
TEST_P(CostTest, ManyMovementsWithoutAnAverageEndAtTheLastOne) {
  struct Case {
    const char* name;
    long first_month;        // without an average, on 2026-06-20
    // The second window's bound is 300 less the first month's count: after 100 movements there,
    // 200 here let the search go on and 201 end it.
    long older;              // without an average, on 2026-04-20
    // Must be the earliest day in its window, because past the bound the answer comes from the
    // oldest movement there.
    const char* oldest_day;  // one more then
    const char* oldest_pon;  // ("" for none)
    const char* exclusion_system;
    Date exclusion_date;
    // Lies one window beyond the one being filled, so a 7 proves that the search moved on and a 0
    // that it stopped.
    const char* purchase_day;  // average 7
    const char* mn;
  } cases[] = {
      {"150: the older month's purchase", 150, 0, "2026-06-10", "", "XXX", Date(), "2026-05-10", "7"},
      {"151: the bound ends it", 151, 0, "2026-06-10", "", "XXX", Date(), "2026-05-10", "0"},
      {"151 with a negative last one", 150, 0, "2026-06-10", "-3", "XXX", Date(), "2026-05-10", "-3"},
      {"the last one passed over", 150, 0, "2026-06-10", "-3", "VE", Date(2026, 6, 10), "2026-05-10", "0"},
      {"an average among them still found", 300, 0, "2026-06-10", "6", "XXX", Date(), "2026-05-10", "6"},
      {"a passed-over average is not taken", 300, 0, "2026-06-10", "6", "VE", Date(2026, 6, 10), "2026-05-10",
       "0"},
      {"300 with the first month's: the third window's purchase", 100, 200, "2026-03-10", "", "XXX", Date(),
       "2025-10-30", "7"},
      {"301: the second window's bound ends it", 100, 201, "2026-03-10", "", "XXX", Date(), "2025-10-30", "0"},
      {"301 with a negative last one", 100, 200, "2026-03-10", "-3", "XXX", Date(), "2025-10-30", "-3"},
      {"the second window's last one passed over", 100, 200, "2026-03-10", "-3", "VE", Date(2026, 3, 10),
       "2025-10-30", "0"},
      {"an older average among them still found", 100, 400, "2026-03-10", "6", "XXX", Date(), "2025-10-30", "6"},
      {"a passed-over older average is not taken", 100, 400, "2026-03-10", "6", "VE", Date(2026, 3, 10),
       "2025-10-30", "0"},
  };
  long code = 800;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++code;
    product(code, k_stocked);
    long number = 0;
    for (long n = 1; n <= c.first_month; ++n) movement(code, "2026-06-20", "VEN", "FC", ++number, "-1", "0", "5");
    for (long n = 1; n <= c.older; ++n) movement(code, "2026-04-20", "VEN", "FC", ++number, "-1", "0", "5");
    // This movement counts towards the bound too: 150 and this one make 151, so its -3 is the
    // answer. When it is passed over, the full read still counts it, reaches 151 and ends at 0
    // instead of going on to the purchase.
    if (*c.oldest_pon) movement(code, c.oldest_day, "VEN", "FC", ++number, "-1", c.oldest_pon, "5");
    // The number 999 stays clear of the running numbers, which reach 501 at most.
    movement(code, c.purchase_day, "COM", "FCOMP", 999, "5", "7", "7");
    Decimal mn = dec("-7"), mo = dec("-7"), us = dec("-7");
    pgetcosy(code, "POND", k_today, mn, mo, us, c.exclusion_system, c.exclusion_date);
    EXPECT_EQ(mn, dec(c.mn));
    EXPECT_EQ(mo, dec(c.mn) * Decimal(2));
    EXPECT_EQ(us, dec(c.mn) / Decimal(40));
  }
}

// The oldest window reads no further than its bound: 450 fruitless
// movements there still reach a purchase after them, 451 do not.
TEST_P(CostTest, TheOldestWindowEndsAtItsBound) {
  struct Case {
    // Both newer windows are empty, so the counter enters the oldest one at 0. After 450 sales the
    // purchase is row 451, the last one the query returns; after 451 it is out of reach.
    long sales;  // without a cost, on 2025-11-20
    const char* mn;
  } cases[] = {{450, "7"}, {451, "0"}};
  long code = 950;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sales);
    ++code;
    product(code, k_stocked);
    for (long n = 1; n <= c.sales; ++n) movement(code, "2025-11-20", "VEN", "FC", n, "-1", "0", "5");
    movement(code, "2025-10-30", "COM", "FCOMP", 999, "5", "7", "7");
    Decimal mn, mo, us;
    pgetcosy(code, "UCOM", k_today, mn, mo, us, "XXX", Date());
    EXPECT_EQ(mn, dec(c.mn));
  }
}

// The TEST_P bodies run only through this instantiation, once for each backend in the list.
INSTANTIATE_TEST_SUITE_P(Backends, CostTest, ::testing::ValuesIn(brevant::testing::all_backends()), backend_label);

}  // namespace
}  // namespace brevant::stock_test
