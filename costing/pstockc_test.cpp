// The stock posting on both servers: incoming and outgoing movements and
// their costs, order keys and depot stock, pack and costed products, a line
// posted twice, missing products, and a movement with lots.
#include <chrono>
#include <thread>

#include "testing/costing/stock_fixture.h"

namespace brevant::stock_test {
namespace {

using PostingTest = StockDb;

// The tests put products and stock rows in place through the StockDb fixture, post movements with
// pstock2015 and read the tables back with SQL. A Call holds what varies from one posting to the
// next; post() spreads it over the long argument list and hands back a Posted with the outcome and
// the costs as the call left them. Amounts are written as text and go through dec(), so expected
// values such as 0.125 are compared as decimals. The tests use separate product codes, and the
// suite at the end runs each of them on every backend.
struct Call {
  const char* system;
  const char* type;
  long number, line;
  const char* value;
  long currency;
  Date date;
  const char* qty;
  // Zero means that no cost is given, and the posting works it out. In the "given costs" case 12
  // and -1 come back as passed, while the 0 comes back as the new average 11.
  const char* mn = "0";
  const char* mo = "0";
  const char* us = "0";
};

// The costs begin as the ones passed in, so a posting that leaves them alone shows up as unchanged
// values.
struct Posted {
  StockPosting outcome;
  Decimal mn, mo, us;
};

// The defaults matter to the expected rows: depot 1 is the one the tests fill beforehand, and
// account 7 is what a stored movement should show unless the posting replaces it.
Posted post(long product, const Call& c, long depot = 1, long account = 7, long packages = 0) {
  Posted r{StockPosting::Posted, dec(c.mn), dec(c.mo), dec(c.us)};
  // r.mn, r.mo and r.us are both input and output, which is why r is filled from the call first.
  r.outcome = pstock2015(c.line, c.system, "POND", product, dec(c.value), c.currency, c.date, depot, dec(c.qty),
                         packages, c.type, c.number, account, r.mn, r.mo, r.us);
  return r;
}

// Begins with a space because it is appended straight after a table name; callers may add further
// AND conditions behind it.
std::string where_product(long product) { return " WHERE Cod_prod = " + std::to_string(product); }

// Incoming quantities blend into the average by weight: 10 units at 3000 plus 10 at 4000 (100
// dollars at 40) give 70000 / 20 = 3500. Sales and the credit note go at the current average, not
// at their price of 8, so 5 stays 5. When the last unit leaves, the product's averages drop to 0,
// but the movement keeps the 5 it was posted at.
TEST_P(PostingTest, MovesStockAndCostsOfStockedProducts) {
  struct Case {
    const char* name;
    long sub;
    // Product stock is set apart from depot stock, which is 10 in every case. The purchase in
    // currency 3 therefore ends with 5 on the product and 15 in the depot.
    const char *stock, *mn, *mo, *us;  // the product before
    Call call;
    // expected: averages and stock of the product, depot stock, the
    // movement's stored averages and own costs, its order keys, returned costs
    const char *avg_mn, *avg_mo, *avg_us, *stk, *depot;
    const char *pon_mn, *uco_mn, *uco_mo, *uco_us, *origin, *order;
    // The account as stored, not as passed: the incoming transfer is posted with 7 and stored with
    // 1.
    long account;
    // These are the product's averages after the posting, not the movement's own cost: the dollar
    // purchase returns 3500, although the movement itself cost 4000.
    const char *ret_mn, *ret_mo, *ret_us;
  } cases[] = {
      {"sale today at the average", k_stocked, "10", "5", "10", "0.125",
       {"VEN", "FC", 1234, 1, "8", 1, k_today, "-1"},
       "5", "10", "0.125", "9", "9", "5", "5", "10", "0.125", "4998765.998", "20260630 4   1234  1", 7,
       "5", "10", "0.125"},
      {"sale emptying the stock", k_stocked, "1", "5", "10", "0.125", {"VEN", "FC", 1235, 1, "8", 1, k_today, "-1"},
       "0", "0", "0", "0", "9", "5", "5", "10", "0.125", "4998764.998", "20260630 4   1235  1", 7, "0", "0", "0"},
      {"purchase in dollars", k_stocked, "10", "3000", "3000", "75", {"COM", "FCOMP", 55, 2, "100", 2, k_today, "10"},
       "3500", "3500", "87.5", "20", "20", "3500", "4000", "4000", "100", "9999944.997", "20260630 9     55  2", 7,
       "3500", "3500", "87.5"},
      {"purchase, own currency 3", k_own_third, "0", "0", "0", "0", {"COM", "FCOMP", 56, 1, "100", 2, k_today, "5"},
       "4000", "200", "100", "5", "15", "4000", "4000", "200", "100", "9999943.998", "20260630 9     56  1", 7,
       "4000", "200", "100"},
      {"credit note at the average", k_stocked, "10", "5", "10", "0.125", {"VEN", "NC", 9, 1, "8", 1, k_today, "2"},
       "5", "10", "0.125", "12", "12", "5", "5", "10", "0.125", "3999990.998", "20260630 3      9  1", 7,
       "5", "10", "0.125"},
      {"given costs", k_stocked, "10", "10", "10", "0.25",
       {"COM", "FCOMP", 57, 3, "100", 1, k_today, "10", "12", "0", "-1"},
       "11", "11", "1.375", "20", "20", "11", "12", "12", "2.5", "9999942.996", "20260630 9     57  3", 7,
       "12", "11", "-1"},
      {"incoming internal transfer", k_stocked, "10", "5", "10", "0.125",
       {"STK", "TMOV", 77, 1, "0", 1, k_today, "3"},
       "5", "10", "0.125", "13", "13", "5", "5", "10", "0.125", "6999922.998", "20260630 6     77  1", 1,
       "5", "10", "0.125"},
      {"document number of seven digits", k_stocked, "10", "5", "10", "0.125",
       {"VEN", "FC", 1000000, 1, "8", 1, k_today, "-1"},
       "5", "10", "0.125", "9", "9", "5", "5", "10", "0.125", "3999999.998", "20260630 41000000  1", 7,
       "5", "10", "0.125"},
      {"stock 0 takes the movement's costs", k_stocked, "0", "7", "7", "7",
       {"COM", "FCOMP", 58, 1, "40", 1, k_today, "0"},
       "40", "40", "1", "0", "10", "40", "40", "40", "1", "8999941.998", "20260630 8     58  1", 7,
       "40", "40", "1"},
  };
  long code = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh product for each case keeps the single-row queries below unambiguous.
    ++code;
    product(code, c.sub, c.stock, c.mn, c.mo, c.us);
    depot_stock(code, 1, "10");
    Posted r = post(code, c.call);
    EXPECT_EQ(r.outcome, StockPosting::Posted);
    const std::string w = where_product(code);
    EXPECT_EQ(num("SELECT Cosmn_prod FROM PRODUC" + w), dec(c.avg_mn));
    EXPECT_EQ(num("SELECT Cosme_prod FROM PRODUC" + w), dec(c.avg_mo));
    EXPECT_EQ(num("SELECT Cosdo_prod FROM PRODUC" + w), dec(c.avg_us));
    EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC" + w), dec(c.stk));
    EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP" + w), dec(c.depot));
    // The reads that follow filter by product alone, so they depend on there being exactly one
    // movement.
    EXPECT_EQ(count("STKMOV", "Cod_prod = " + std::to_string(code)), 1);
    EXPECT_EQ(num("SELECT StkMCMNPon FROM STKMOV" + w), dec(c.pon_mn));
    EXPECT_EQ(num("SELECT StkMCMNUCo FROM STKMOV" + w), dec(c.uco_mn));
    EXPECT_EQ(num("SELECT StkMCMOUCo FROM STKMOV" + w), dec(c.uco_mo));
    EXPECT_EQ(num("SELECT StkMCUSUCo FROM STKMOV" + w), dec(c.uco_us));
    EXPECT_EQ(num("SELECT StkMOriCan FROM STKMOV" + w), dec(c.origin));
    EXPECT_EQ(str("SELECT StkmOrden FROM STKMOV" + w), c.order);
    EXPECT_EQ(num("SELECT StkMCuen FROM STKMOV" + w), Decimal(c.account));
    // The quantity is stored with its sign, negative for outgoing stock.
    EXPECT_EQ(num("SELECT StkMLogCan FROM STKMOV" + w), dec(c.call.qty));
    EXPECT_EQ(r.mn, dec(c.ret_mn));
    EXPECT_EQ(r.mo, dec(c.ret_mo));
    EXPECT_EQ(r.us, dec(c.ret_us));
  }
}

// Two rules with different limits are checked: the last purchase is replaced when the new date is
// the same or later, and a movement is marked X when an incoming one with a later date already
// exists.
TEST_P(PostingTest, PurchaseSetsTheLastPurchaseUnlessOlder) {
  product(201, k_stocked, "10", "3000", "3000", "75");
  exec("UPDATE PRODUC SET ProdUCOMFe = '2026-06-29', Ucomn_prod = 1, Ucodo_prod = 2, Ucomo_prod = 3 "
       "WHERE Cod_prod = 201");
  movement(201, "2026-06-29", "COM", "FCOMP", 1, "10", "3000", "3000");
  // The two purchases are dated before today, so a rate from 1 June has to be there for them; at
  // 40, the 50 dollars of the second become 2000.
  exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (2, '2026-06-01', 40, 0, 0)");
  // dated before the stored last purchase and before an incoming movement
  post(201, {"COM", "FCOMP", 60, 1, "100", 2, Date(2026, 6, 28), "10"});
  const std::string w = where_product(201);
  EXPECT_EQ(day("SELECT ProdUCOMFe FROM PRODUC" + w), Date(2026, 6, 29));
  EXPECT_EQ(num("SELECT Ucomn_prod FROM PRODUC" + w), Decimal(1));
  EXPECT_EQ(str("SELECT StkMCDif FROM STKMOV" + w + " AND StkMNro = 60"), "X");
  // on the day of the last purchase it counts
  post(201, {"COM", "FCOMP", 61, 1, "50", 2, Date(2026, 6, 29), "10"});
  EXPECT_EQ(day("SELECT ProdUCOMFe FROM PRODUC" + w), Date(2026, 6, 29));
  EXPECT_EQ(num("SELECT Ucomn_prod FROM PRODUC" + w), Decimal(2000));
  EXPECT_EQ(num("SELECT Ucodo_prod FROM PRODUC" + w), Decimal(50));
  EXPECT_EQ(num("SELECT Ucomo_prod FROM PRODUC" + w), Decimal(2000));
  EXPECT_EQ(str("SELECT StkMCDif FROM STKMOV" + w + " AND StkMNro = 61"), "");
}

TEST_P(PostingTest, FirstMovementInADepotCreatesItsRow) {
  // The last argument is the product's minimum stock, which the new depot row must take over.
  product(210, k_stocked, "0", "0", "0", "0", 0, "0", "3.5");
  post(210, {"VEN", "FC", 1, 1, "8", 1, k_today, "-2"});
  const std::string w = where_product(210) + " AND Cod_deposi = 1";
  EXPECT_EQ(count("STKDEP", "Cod_prod = 210"), 1);
  EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP" + w), dec("-2"));
  EXPECT_EQ(num("SELECT StkDMinimo FROM STKDEP" + w), dec("3.5"));
  // No purchase has reached this depot, so the date holds the smallest value and the cost columns
  // hold zero.
  EXPECT_TRUE(day("SELECT StkDUComFe FROM STKDEP" + w).is_min());
  EXPECT_EQ(num("SELECT StkDCMNPon + StkDCMOPon + StkDCUSPon + StkDCMNUCo + StkDCMOUCo + StkDCUSUCo FROM STKDEP" + w),
            Decimal());
  // the next movement adds to it
  post(210, {"VEN", "FC", 2, 1, "8", 1, k_today, "-1.5"});
  // Stock may go below zero: -2 and -1.5 add up in the same row instead of being refused or
  // creating a second one.
  EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP" + w), dec("-3.5"));
  EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC" + where_product(210)), dec("-3.5"));
}

// A repeat is recognised by its stored movement. The transfer is the harder case: the second call
// passes account 7 again, while the stored row has 1, and it must still be found.
TEST_P(PostingTest, ALinePostedAgainWritesNothing) {
  struct Case {
    const char* name;
    Call call;
    const char* stock_after;  // product and depot, after both postings
  } cases[] = {
      {"sale", {"VEN", "FC", 40, 1, "8", 1, k_today, "-1"}, "9"},
      {"incoming transfer, stored with account 1", {"STK", "TMOV", 41, 1, "0", 1, k_today, "4"}, "14"},
  };
  long code = 220;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++code;
    product(code, k_stocked, "10", "5", "5", "5");
    depot_stock(code, 1, "10");
    EXPECT_EQ(post(code, c.call).outcome, StockPosting::Posted);
    Posted again = post(code, c.call);
    EXPECT_EQ(again.outcome, StockPosting::AlreadyPosted);
    EXPECT_EQ(again.mn, Decimal());  // costs as passed
    // One posting's worth of change: 10 - 1 = 9 for the sale, 10 + 4 = 14 for the transfer.
    EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC" + where_product(code)), dec(c.stock_after));
    EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP" + where_product(code)), dec(c.stock_after));
    EXPECT_EQ(count("STKMOV", "Cod_prod = " + std::to_string(code)), 1);
  }
  // another line of the same document, or the same line in another depot, is a movement of its own
  post(221, {"VEN", "FC", 40, 2, "8", 1, k_today, "-1"});
  post(221, {"VEN", "FC", 40, 1, "8", 1, k_today, "-1"}, 2);
  EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC" + where_product(221)), dec("7"));
  EXPECT_EQ(count("STKMOV", "Cod_prod = 221"), 3);
}

// Stock serves only as the weight here: (10 × 5 + 10 × 15) / 20 = 10, and the stock of 10 is not
// raised by the purchase.
TEST_P(PostingTest, CostedProductKeepsCostsWithoutStock) {
  product(230, k_costed, "10", "5", "5", "0.125");
  Call purchase{"COM", "FCOMP", 70, 1, "15", 1, k_today, "10", "15", "15", "0.375"};
  EXPECT_EQ(post(230, purchase).outcome, StockPosting::CostsOnly);
  const std::string w = where_product(230);
  EXPECT_EQ(num("SELECT Cosmn_prod FROM PRODUC" + w), Decimal(10));
  EXPECT_EQ(num("SELECT Cosdo_prod FROM PRODUC" + w), dec("0.25"));
  EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC" + w), Decimal(10));
  EXPECT_EQ(num("SELECT Ucomn_prod FROM PRODUC" + w), Decimal(15));
  EXPECT_EQ(day("SELECT ProdUCOMFe FROM PRODUC" + w), k_today);
  EXPECT_EQ(count("STKMOV", "Cod_prod = 230") + count("STKDEP", "Cod_prod = 230"), 0);
  // Without a movement row nothing tells a repeated line: the costs blend again.
  EXPECT_EQ(post(230, purchase).outcome, StockPosting::CostsOnly);
  // The weight is still 10, because the first posting added no stock: (10 × 10 + 10 × 15) / 20 =
  // 12.5.
  EXPECT_EQ(num("SELECT Cosmn_prod FROM PRODUC" + w), dec("12.5"));
  EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC" + w), Decimal(10));
}

TEST_P(PostingTest, ProductsNotPostedLeaveEverythingAsItWas) {
  product(240, k_untouched, "10", "5", "5", "5");
  product(241, k_pack, "0", "0", "0", "0", 249, "12");  // its base product 249 does not exist
  struct Case {
    const char* name;
    long product;
    StockPosting outcome;
  } cases[] = {
      {"missing product", 248, StockPosting::NoProduct},
      {"pack product whose base is missing", 241, StockPosting::NoProduct},
      {"neither stock nor costs", 240, StockPosting::NotPosted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Distinct nonzero costs go in, so that a posting which reset or recalculated them would be
    // noticed.
    Posted r = post(c.product, {"VEN", "FC", 80, 1, "8", 1, k_today, "-1", "1.5", "0", "-2"});
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_STRNE(describe(r.outcome), "");
    EXPECT_EQ(r.mn, dec("1.5"));
    EXPECT_EQ(r.mo, Decimal());
    EXPECT_EQ(r.us, dec("-2"));
  }
  // Whole tables are counted, without a product filter, so a row written under any code would fail
  // the test.
  EXPECT_EQ(count("STKMOV") + count("STKDEP") + count("STKLOT"), 0);
  // Average 5 plus stock 10, both as set up.
  EXPECT_EQ(num("SELECT Cosmn_prod + Stk_prod FROM PRODUC WHERE Cod_prod = 240"), Decimal(15));
  EXPECT_EQ(num("SELECT Cosmn_prod + Stk_prod FROM PRODUC WHERE Cod_prod = 241"), Decimal());
}

// One pack holds 12 base units. Going in, the quantity is multiplied and the price divided: -2
// packs become -24 units, and 120 a pack becomes 10 a unit. Coming back, the unit averages are
// multiplied by 12 again.
TEST_P(PostingTest, PackProductMovesItsBaseProduct) {
  product(250, k_pack, "0", "0", "0", "0", 251, "12");
  product(251, k_stocked, "100", "10", "20", "0.25");
  Posted r = post(250, {"VEN", "FC", 90, 1, "120", 1, k_today, "-2"});
  EXPECT_EQ(r.outcome, StockPosting::Posted);
  EXPECT_EQ(num("SELECT StkMLogCan FROM STKMOV" + where_product(251)), dec("-24"));
  EXPECT_EQ(num("SELECT StkMPrec FROM STKMOV" + where_product(251)), Decimal(10));
  EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC" + where_product(251)), Decimal(76));
  EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP" + where_product(251)), dec("-24"));
  // The pack's own code must leave no trace in the movement or depot tables.
  EXPECT_EQ(count("STKMOV", "Cod_prod = 250") + count("STKDEP", "Cod_prod = 250"), 0);
  // the base product's averages per pack
  EXPECT_EQ(r.mn, Decimal(120));
  EXPECT_EQ(r.mo, Decimal(240));
  EXPECT_EQ(r.us, Decimal(3));
}

TEST_P(PostingTest, PastSaleTakesTheAverageOfItsDate) {
  product(260, k_stocked, "10", "5", "10", "0.125");
  // This is the latest movement before the sale's date, so its average of 4 is the cost the sale
  // must take, not the product's current 5.
  movement(260, "2026-06-20", "COM", "FCOMP", 3, "10", "4", "4");
  movement(260, "2026-06-27", "VEN", "FC", 4, "-1", "6", "6");  // after the sale's date
  Posted r = post(260, {"VEN", "FC", 95, 1, "8", 1, Date(2026, 6, 25), "-1"});
  const std::string w = where_product(260) + " AND StkMNro = 95";
  EXPECT_EQ(num("SELECT StkMCMNUCo FROM STKMOV" + w), Decimal(4));
  // 8 and 0.1 keep the proportions of the product's present costs: 4 × 10 / 5 and 4 × 0.125 / 5.
  EXPECT_EQ(num("SELECT StkMCMOUCo FROM STKMOV" + w), Decimal(8));
  EXPECT_EQ(num("SELECT StkMCUSUCo FROM STKMOV" + w), dec("0.1"));
  EXPECT_EQ(num("SELECT StkMCMNPon FROM STKMOV" + w), Decimal(4));
  // (10 × 5 − 4) / 9, kept to four decimals
  EXPECT_EQ(num("SELECT Cosmn_prod FROM PRODUC" + where_product(260)), dec("5.1111"));
  // The returned costs are the product's new averages, not the past cost: (10 × 10 - 8) / 9 =
  // 10.2222 and (1.25 - 0.1) / 9 = 0.1278.
  EXPECT_EQ(r.mn, dec("5.1111"));
  EXPECT_EQ(r.mo, dec("10.2222"));
  EXPECT_EQ(r.us, dec("0.1278"));
}

// Another program creates the depot row after the posting found none: its
// quantity is added to that row instead of being lost with the refused insert.
TEST_P(PostingTest, DepotRowCreatedMeanwhileGetsTheQuantity) {
  if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "needs a server on which the insert waits for a second writer's uncommitted key";
  product(270, k_stocked, "10", "5", "5", "5");
  brevant::testing::RawConnection other(db_->connect_string(), db_->session_setup(), false);
  // The insert stays uncommitted, so the posting cannot see the row and tries its own insert,
  // which then waits on the key. A failed ASSERT returns at once, so it has to stand before the
  // thread starts: destroying a thread that was not joined ends the program.
  ASSERT_TRUE(other.exec("INSERT INTO STKDEP (Cod_prod, Cod_deposi, StkDMinimo, Stk_deposi) VALUES (270, 1, 0, 6)"))
      << other.last_error();
  // The commit needs its own thread because post() blocks this one until it happens. The pause
  // gives the posting time to reach its insert.
  std::thread committer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    other.commit();
  });
  post(270, {"VEN", "FC", 99, 1, "8", 1, k_today, "-2"});
  // Joined before the checks and before other, which the thread uses by reference, goes out of
  // scope.
  committer.join();
  EXPECT_EQ(count("STKDEP", "Cod_prod = 270"), 1);
  // 6 from the other connection minus 2 from the posting.
  EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP" + where_product(270)), Decimal(4));
  EXPECT_EQ(count("STKMOV", "Cod_prod = 270"), 1);
}

TEST_P(PostingTest, MovementWithLotsAppliesThemAndCommits) {
  product(280, k_lots, "0", "5", "5", "5");
  const std::string l1 = lit("L1", 15);
  exec("INSERT INTO LOTES (LoteCod, Cod_prod, LoteCant, LoteBlts, LoteStkP, LoteStkB) VALUES (" + l1 +
       ", 280, 10, 5, 10, 5)");
  // The lot row must exist before the posting and match its system, type, number, account, line
  // and depot. It starts with status -1 and the lowest date, so the change to status 0 and today's
  // date shows that it was applied.
  exec("INSERT INTO STKLOT (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, LoteCod, PallNro, LoteProd, "
       "LoteMovFec, StkLCant, StkLStat, StkLBlts) VALUES ('VEN', " + lit("FC", 7) + ", 10, 7, 1, 1, " + l1 +
       ", 0, 280, '0001-01-01', -2, -1, -1)");
  // Read after the setup, so that only commits made during the posting are counted; exactly one is
  // expected.
  long before = commits();
  EXPECT_EQ(post(280, {"VEN", "FC", 10, 1, "8", 1, k_today, "-2"}).outcome, StockPosting::Posted);
  EXPECT_EQ(commits(), before + 1);
  EXPECT_EQ(num("SELECT StkLStat FROM STKLOT WHERE LoteCod = " + l1), Decimal());
  EXPECT_EQ(day("SELECT LoteMovFec FROM STKLOT WHERE LoteCod = " + l1), k_today);
  // Only the lot's remaining stock falls, 10 - 2 = 8; its original quantity stays 10.
  EXPECT_EQ(num("SELECT LoteStkP FROM LOTES WHERE LoteCod = " + l1), Decimal(8));
  EXPECT_EQ(num("SELECT LoteCant FROM LOTES WHERE LoteCod = " + l1), Decimal(10));
  // The test inserts no LOTDEP row, so the posting has to create it, starting from zero.
  EXPECT_EQ(num("SELECT LoteStkD FROM LOTDEP WHERE Cod_prod = 280 AND LoteCod = " + l1 + " AND Cod_deposi = 1"),
            dec("-2"));
  // the product is written after the lot step, for the caller's commit
  EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC" + where_product(280)), dec("-2"));
  EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP" + where_product(280)), dec("-2"));
}

// Adds the backend's label to each test name, so a failure shows which server it came from.
INSTANTIATE_TEST_SUITE_P(Backends, PostingTest, ::testing::ValuesIn(brevant::testing::all_backends()), backend_label);

}  // namespace
}  // namespace brevant::stock_test
