// Stock postings folded inside a unit of work (each product and depot row
// locked once and written once, the movements inserted together; with the
// products and depots known up front, locked together as the fold opens)
// leave the same rows, on each backend, as the same postings made one at a
// time; a fold abandoned by an exception, or by a row another program holds,
// leaves nothing behind for the next unit.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <stdexcept>

#include "testing/costing/stock_fixture.h"

namespace brevant::stock_test {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct Step {
  const char* what;
  long product;
  const char* system;
  const char* type;
  long number, line;
  const char* value;
  long currency;
  Date date;
  const char* qty;
  long depot = 1;
};

// One unit of work touching every case of the fold.
const Step k_steps[] = {
    {"a sale", 301, "VEN", "FC", 500, 1, "8", 1, k_today, "-1"},
    {"another product", 302, "VEN", "FC", 500, 2, "8", 1, k_today, "-2"},
    {"the first product again", 301, "VEN", "FC", 500, 3, "8", 1, k_today, "-3"},
    {"a depot without a row of the product", 301, "VEN", "FC", 500, 4, "8", 1, k_today, "-1", 2},
    {"a pack of the first product", 303, "VEN", "FC", 500, 5, "120", 1, k_today, "-2"},
    {"a costed product that keeps no stock", 304, "VEN", "FC", 500, 6, "8", 1, k_today, "-1"},
    {"a sale dated back: the cost of its date", 302, "VEN", "FC", 500, 7, "8", 1, Date(2026, 6, 25), "-1"},
    {"a line posted again in the unit", 301, "VEN", "FC", 500, 3, "8", 1, k_today, "-5"},
    {"a line whose movement was there before", 305, "VEN", "FC", 500, 8, "8", 1, k_today, "-1"},
    {"a product tracked by lots", 306, "VEN", "FC", 500, 9, "8", 1, k_today, "-2"},
    {"a missing product", 399, "VEN", "FC", 500, 10, "8", 1, k_today, "-1"},
    {"a purchase: the last incoming date", 301, "COM", "FCOMP", 77, 1, "100", 2, k_today, "5"},
    {"a credit note", 302, "VEN", "NC", 600, 1, "8", 1, k_today, "2", 2},
    {"the second depot again", 301, "VEN", "FC", 500, 11, "8", 1, k_today, "-4", 2},
};

const char* const k_tables[] = {
    "SELECT Cod_prod, Cosmn_prod, Cosme_prod, Cosdo_prod, Stk_prod, ProdUCOMFe, Ucomn_prod, Ucodo_prod, Ucomo_prod "
    "FROM PRODUC ORDER BY Cod_prod",
    "SELECT Cod_prod, Cod_deposi, StkDMinimo, Stk_deposi FROM STKDEP ORDER BY Cod_prod, Cod_deposi",
    "SELECT SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, StkMFech, StkMCMNPon, StkMCMOPon, StkMCUSPon, "
    "StkMCMNUCo, StkMCMOUCo, StkMCUSUCo, StkMMon, StkMOriCan, StkMLogCan, StkMBltCan, StkMPrec, Cod_prod, StkMCDif, "
    "StkmOrden FROM STKMOV ORDER BY SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi",
    "SELECT Cod_prod, LoteCod, Cod_deposi, LoteStkD FROM LOTDEP ORDER BY Cod_prod, LoteCod, Cod_deposi",
    "SELECT LoteCod, StkLStat, LoteMovFec FROM STKLOT ORDER BY LoteCod",
};

// The averages of a product as readers see them: the fold's while it holds
// the product, else PRODUC's. False when no fold was given or it does not
// hold the product.
bool folded_product_costs(const StockFold* fold, long product, Decimal& mn, Decimal& mo, Decimal& us) {
  return fold && fold->product_costs(product, mn, mo, us);
}

class StockFolding : public StockDb {
 protected:
  void load() {
    product(301, k_stocked, "10", "5", "10", "0.125", 0, "0", "3");
    product(302, k_stocked, "6", "6", "12", "0.15");  // the sale dated back leaves thirds
    product(303, k_pack, "0", "0", "0", "0", 301, "12");
    product(304, k_costed, "0", "7", "14", "0.175");
    product(305, k_stocked, "5", "5", "5", "5");
    product(306, k_lots, "0", "5", "5", "5");
    depot_stock(301, 1, "10");
    depot_stock(302, 1, "6");
    depot_stock(305, 1, "5");
    movement(302, "2026-06-20", "COM", "FCOMP", 3, "10", "4", "4");
    // the movement of document 500's line 8, already there
    exec("INSERT INTO STKMOV (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, StkMFech, StkMLogCan, "
         "Cod_prod) VALUES ('VEN', " + lit("FC", 7) + ", 500, 7, 8, 1, '2026-06-29', -1, 305)");
    const std::string l1 = lit("L1", 15);
    exec("INSERT INTO LOTES (LoteCod, Cod_prod, LoteCant, LoteBlts, LoteStkP, LoteStkB) VALUES (" + l1 +
         ", 306, 10, 5, 10, 5)");
    exec("INSERT INTO STKLOT (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, LoteCod, PallNro, "
         "LoteProd, LoteMovFec, StkLCant, StkLStat, StkLBlts) VALUES ('VEN', " + lit("FC", 7) + ", 500, 7, 9, 1, " +
         l1 + ", 0, 306, '0001-01-01', -2, -1, -1)");
  }
  // The tables as texts; each backend is compared with itself only.
  Rows rows(const std::string& sql) {
    static std::deque<std::string> texts, ids;
    static std::deque<StatementDef> defs;
    const size_t width = std::count(sql.begin(), sql.begin() + sql.find(" FROM "), ',') + 1;
    texts.push_back(sql);
    ids.push_back("T7F" + std::to_string(defs.size()));
    defs.push_back(StatementDef{ids.back().c_str(), texts.back().c_str(), std::vector<Bind>(width, b_text(60)), {}, 20});
    Statement s(defs.back(), "TSTOCK");
    Rows out;
    for (int rc = s.fetch_first(); rc == 0; rc = s.fetch_next()) {
      std::vector<std::string> row;
      for (size_t c = 1; c <= width; ++c) row.push_back(s.s(static_cast<int>(c)));
      out.push_back(row);
    }
    s.closable();
    return out;
  }
  // Posts the steps in one unit, one at a time, folded, or folded with
  // their products and depots given as the fold opens: per step its
  // outcome, returned costs and the product's averages as readers see them.
  enum class Way { OneAtATime, Folded, KnownUpFront };
  template <class Steps>
  Rows post_all(Way way, long& statements, const Steps& steps) {
    std::vector<StockKey> keys;
    if (way == Way::KnownUpFront)
      for (const Step& s : steps) keys.push_back({s.product, s.depot});
    Rows seen;
    const long before = QV_DB_RoundTrips(hconn_default).statements;
    {
      HeldCommits unit;
      {
        // One at a time: no fold, each row written as it comes.
        StockFold folding;
        StockFold* const fold = way == Way::OneAtATime ? nullptr : &folding;
        if (way == Way::KnownUpFront) fold->lock(keys);
        for (const Step& s : steps) {
          Decimal mn, mo, us;
          const StockPosting outcome = pstock2015(s.line, s.system, "POND", s.product, dec(s.value), s.currency,
                                                  s.date, s.depot, dec(s.qty), 0, s.type, s.number, 7, mn, mo, us,
                                                  fold);
          Decimal avg_mn, avg_mo, avg_us;
          if (!folded_product_costs(fold, s.product, avg_mn, avg_mo, avg_us)) {
            avg_mn = num("SELECT Cosmn_prod FROM PRODUC WHERE Cod_prod = " + std::to_string(s.product));
            avg_mo = num("SELECT Cosme_prod FROM PRODUC WHERE Cod_prod = " + std::to_string(s.product));
            avg_us = num("SELECT Cosdo_prod FROM PRODUC WHERE Cod_prod = " + std::to_string(s.product));
          }
          seen.push_back({s.what, describe(outcome), mn.to_string(), mo.to_string(), us.to_string(),
                          avg_mn.to_string(), avg_mo.to_string(), avg_us.to_string()});
        }
        if (fold) fold->write();
      }
      unit.release(true);
    }
    statements = QV_DB_RoundTrips(hconn_default).statements - before;
    return seen;
  }
  Rows post_all(Way way, long& statements) { return post_all(way, statements, k_steps); }
  std::vector<Rows> tables() {
    std::vector<Rows> out;
    for (const char* sql : k_tables) out.push_back(rows(sql));
    return out;
  }
  void fresh_database() {
    db_.reset();
    StockDb::SetUp();
  }
};

TEST_P(StockFolding, SameRowsAsPostingOneAtATime) {
  load();
  long one_at_a_time = 0, folded = 0, up_front = 0;
  const Rows expected_seen = post_all(Way::OneAtATime, one_at_a_time);
  const std::vector<Rows> expected = tables();
  ASSERT_EQ(expected[2].size(), 12u);  // ten movements posted, two there before

  for (Way way : {Way::Folded, Way::KnownUpFront}) {
    SCOPED_TRACE(way == Way::Folded ? "folded" : "known up front");
    fresh_database();
    load();
    const Rows seen = post_all(way, way == Way::Folded ? folded : up_front);
    EXPECT_EQ(seen, expected_seen);
    const std::vector<Rows> got = tables();
    for (size_t t = 0; t < std::size(k_tables); ++t) EXPECT_EQ(got[t], expected[t]) << k_tables[t];
  }
  EXPECT_LT(folded, one_at_a_time);
  EXPECT_LT(up_front, folded);
}

// More products and depot rows than one lock statement takes, given out of
// order and some twice: the same rows, and each table's rows locked 16 at a
// time instead of one posting at a time.
TEST_P(StockFolding, ManyProductsAreLockedTogether) {
  constexpr long k_products = 35;
  auto load_many = [&] {
    for (long n = 0; n < k_products; ++n) {
      product(400 + n, k_stocked, "10", "5", "10", "0.125");
      depot_stock(400 + n, 1, "10");
    }
  };
  std::vector<Step> steps;
  for (long n = k_products - 1; n >= 0; --n)
    steps.push_back({"a sale", 400 + n, "VEN", "FC", 700, k_products - n, "8", 1, k_today, "-1"});
  steps.push_back({"the first product again", 400 + k_products - 1, "VEN", "FC", 700, k_products + 1, "8", 1,
                   k_today, "-2"});
  load_many();
  long one_at_a_time = 0, folded = 0, up_front = 0;
  const Rows expected_seen = post_all(Way::OneAtATime, one_at_a_time, steps);
  const std::vector<Rows> expected = tables();
  for (Way way : {Way::Folded, Way::KnownUpFront}) {
    SCOPED_TRACE(way == Way::Folded ? "folded" : "known up front");
    fresh_database();
    load_many();
    EXPECT_EQ(post_all(way, way == Way::Folded ? folded : up_front, steps), expected_seen);
    const std::vector<Rows> got = tables();
    for (size_t t = 0; t < std::size(k_tables); ++t) EXPECT_EQ(got[t], expected[t]) << k_tables[t];
  }
  // A product row and a depot row locked per product, against three
  // statements of each.
  EXPECT_EQ(folded - up_front, 2 * k_products - 2 * 3);
}

// Another program at the rows the fold locks as it opens: a product row it
// holds past the lock bound abandons the unit, as a posting's lock would,
// and the next unit folds again; a depot row it inserts after the fold
// found none gets the posting's quantity added.
TEST_P(StockFolding, AnotherProgramAtTheRowsLockedUpFront) {
  load();
  const bool sqlite = GetParam() == Backend::SQLite;
  const std::vector<StockKey> keys = {{302, 1}, {301, 1}, {301, 3}};
  auto sale = [](StockFold& fold, long product, long line, long depot) {
    Decimal mn, mo, us;
    pstock2015(line, "VEN", "POND", product, dec("8"), 1, k_today, depot, dec("-1"), 0, "FC", 502, 7, mn, mo, us,
               &fold);
  };
  const std::vector<Rows> before = tables();
  setenv("BREVANT_LOCK_WAIT_SECONDS", "1", 1);
  {
    brevant::testing::RawConnection till(db_->connect_string(), db_->session_setup(), sqlite);
    ASSERT_TRUE(till.exec(sqlite ? "BEGIN IMMEDIATE" : "SELECT 1")) << till.last_error();
    ASSERT_TRUE(till.exec("UPDATE PRODUC SET Stk_prod = Stk_prod WHERE Cod_prod = 302")) << till.last_error();
    FaultScope document(FaultScope::Document);
    bool abandoned = false;
    try {
      HeldCommits unit;
      StockFold fold;
      fold.lock(keys);
      sale(fold, 301, 1, 1);
      fold.write();
    } catch (const DataUnitError& e) {
      abandoned = e.fault == DataFault::Lock;
      qv_rollback();
    }
    EXPECT_TRUE(abandoned);
    if (sqlite) till.exec("ROLLBACK");
  }
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  EXPECT_EQ(tables(), before);
  Decimal mn, mo, us;

  {
    HeldCommits unit;
    StockFold fold;
    EXPECT_FALSE(folded_product_costs(&fold, 301, mn, mo, us));  // nothing left of the abandoned unit
    fold.lock(keys);
    if (!sqlite) {  // SQLite: the fold's lock holds the whole database
      brevant::testing::RawConnection till(db_->connect_string(), db_->session_setup(), true);
      ASSERT_TRUE(till.exec("INSERT INTO STKDEP (Cod_prod, Cod_deposi, StkDMinimo, Stk_deposi) VALUES (301, 3, 0, 6)"))
          << till.last_error();
    }
    sale(fold, 302, 1, 1);
    sale(fold, 301, 2, 3);
    EXPECT_TRUE(folded_product_costs(&fold, 301, mn, mo, us));
    fold.write();
  }
  qv_commit();
  EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP WHERE Cod_prod = 302 AND Cod_deposi = 1"), Decimal(5));
  EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP WHERE Cod_prod = 301 AND Cod_deposi = 3"), sqlite ? dec("-1") : dec("5"));
  EXPECT_EQ(count("STKDEP", "Cod_prod = 301 AND Cod_deposi = 3"), 1);
  EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC WHERE Cod_prod = 301"), Decimal(9));
}

TEST_P(StockFolding, AnAbandonedFoldLeavesNothingForTheNextUnit) {
  load();
  const std::vector<std::string> tables(std::begin(k_tables), std::end(k_tables));
  std::vector<Rows> before;
  for (const std::string& sql : tables) before.push_back(rows(sql));
  auto sale = [](StockFold& fold, long line, const char* qty) {
    Decimal mn, mo, us;
    pstock2015(line, "VEN", "POND", 301, dec("8"), 1, k_today, 1, dec(qty), 0, "FC", 501, 7, mn, mo, us, &fold);
  };
  try {
    HeldCommits unit;
    StockFold fold;
    sale(fold, 1, "-4");
    sale(fold, 2, "-4");
    throw std::runtime_error("the unit fails");
  } catch (const std::runtime_error&) {
    qv_rollback();
  }
  for (size_t t = 0; t < tables.size(); ++t) EXPECT_EQ(rows(tables[t]), before[t]) << tables[t];
  Decimal mn, mo, us;
  {
    HeldCommits unit;
    StockFold fold;
    EXPECT_FALSE(folded_product_costs(&fold, 301, mn, mo, us));  // nothing left of the abandoned unit
    sale(fold, 1, "-1");
    fold.write();
  }
  qv_commit();
  EXPECT_EQ(num("SELECT Stk_prod FROM PRODUC WHERE Cod_prod = 301"), Decimal(9));
  EXPECT_EQ(num("SELECT Stk_deposi FROM STKDEP WHERE Cod_prod = 301 AND Cod_deposi = 1"), Decimal(9));
  EXPECT_EQ(count("STKMOV", "Cod_prod = 301"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, StockFolding, ::testing::ValuesIn(brevant::testing::all_backends()),
                         backend_label);

}  // namespace
}  // namespace brevant::stock_test
