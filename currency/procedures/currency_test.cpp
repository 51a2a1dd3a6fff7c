// Conversion, rounding and account currency against tables of cases worked
// out by hand, on both servers.
#include "currency/procedures/currency.h"

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

namespace {

// Amounts and expected values are written as text and turned into Decimal, so no binary fraction
// blurs a comparison. The rounding rule is tested alone, without a database; conversion, stored
// steps and account currency run on each backend over rows that the tests insert. In the tables of
// cases over the database the output starts at -1, so a procedure that left it untouched would not
// pass for one that answered 0.
Decimal dec(const char* s) { return Decimal::from_text(s); }

// The step is read from the tens down to the thousandths, and its first 1 or 5 sets the place. So
// 15 rounds like 10 (1234 gives 1230), 2.5 like 0.5, and 0.25 like 0.05. A step with neither
// digit, such as 0.02, leaves four decimals. The sign is put back after rounding, so -2.5 gives
// -3.
TEST(CurrencyStep, RoundsByTheStepsFirstOneOrFive) {
  // For a 5 the amount is first rounded to a tenth of the place, then its last two digits go to
  // 00, 50 or 100, changing at 25 and 75. With step 5, 1237.5 is 12375 tenths; 75 goes up and
  // gives 1240. The first rounding can decide: 2.46 is 24.6 tenths, becomes 25 and ends as 5, not
  // 0.
  struct Case { const char* step; const char* amount; const char* expected; } cases[] = {
      {"0", "12.3449", "12.34"},     {"0.01", "1.005", "1.01"},    {"0.01", "2.675", "2.68"},
      {"0.5", "10.24", "10"},        {"0.5", "10.26", "10.5"},     {"0.5", "10.75", "11"},
      {"0.5", "-10.26", "-10.5"},    {"5", "1234.7", "1235"},      {"5", "1237.5", "1240"},
      {"5", "2.46", "5"},            {"10", "1234", "1230"},       {"10", "1235", "1240"},
      {"50", "1234", "1250"},        {"50", "1276", "1300"},       {"50", "1224", "1200"},
      {"0.005", "1.2374", "1.235"},  {"0.005", "1.2375", "1.24"},  {"0.02", "1.23456", "1.2346"},
      {"0.25", "1.02", "1"},         {"15", "1234", "1230"},       {"2.5", "10.26", "10.5"},
      {"1", "-2.5", "-3"},           {"0.1", "0.05", "0.1"},       {"0.001", "1.0005", "1.001"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(round_to_currency_step(dec(c.amount), dec(c.step)), dec(c.expected)) << c.step << " " << c.amount;
}

class Currency : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    // Skipping in SetUp keeps the test body from running on a backend that is not available.
    if (!db_->available()) GTEST_SKIP();
    // Codes 5 and 9 are left out of MONEDA, and the cases use them as missing currencies. A step
    // of 0 stands for 0.01 when rounding.
    for (int c : {1, 2, 3, 4})
      db_->exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Redondeo_m) VALUES (" + std::to_string(c) +
                ", 'M', 0)");
  }
  void rates(const std::vector<std::string>& rows) {
    // Rates of the previous case would otherwise still answer; an empty list leaves no rate at
    // all.
    db_->exec("DELETE FROM COTIZA");
    for (const auto& r : rows)
      db_->exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (" + r + ")");
  }
  std::unique_ptr<TestDatabase> db_;
};

const Date k_day(2026, 6, 30);

TEST_P(Currency, ConvertsThroughTheDollar) {
  // With the dollar at 40, 100 of currency 1 give 100 / 40 = 2.5. A third currency's standard rate
  // is in currency 1, so 100 at 20 against 50 give 40. Its arbitrage is units per dollar: 100 /
  // 1.25 = 80 dollars, times 40 makes 3200.
  struct Case {
    std::vector<std::string> rows;  // COTIZA rows: currency, 'date', imp, arbitrage, index
    const char* amount;
    long from, to;
    const char* criterion;
    const char* expected;
  } cases[] = {
      {{"2, '2026-06-30', 40, 41, 42"}, "100", 1, 2, "<", "2.5"},
      {{"2, '2026-06-30', 40, 41, 42"}, "100", 2, 1, "<", "4000"},
      {{"2, '2026-06-30', 40, 41, 42"}, "100", 2, 1, "<C", "4100"},
      {{"2, '2026-06-30', 40, 41, 42"}, "100", 2, 1, "<V", "4200"},
      {{"2, '2026-06-30', 40, 41, 42"}, "100", 0, 1, "<", "4000"},
      // the newest dollar row without a rate is passed over
      {{"2, '2026-06-30', 0, 0, 0", "2, '2026-06-25', 39.5, 0, 0"}, "100", 2, 1, "<", "3950"},
      // the window: 60 days back is in, 61 is out
      {{"2, '2026-05-01', 40, 0, 0"}, "100", 2, 1, "<", "4000"},
      {{"2, '2026-04-30', 40, 0, 0"}, "100", 2, 1, "<", "0"},
      // "=" binds the dollar rate to the date itself, not the other currencies
      {{"2, '2026-06-29', 40, 0, 0"}, "100", 2, 1, "=", "0"},
      {{"2, '2026-06-30', 40, 0, 0", "3, '2026-05-31', 20, 0, 0"}, "100", 3, 1, "=", "2000"},
      // a third currency by its arbitrage when its standard rate is 0
      {{"2, '2026-06-30', 40, 0, 0", "3, '2026-06-30', 0, 1.25, 0"}, "100", 3, 1, "<", "3200"},
      // only the newest row of a third currency counts
      {{"2, '2026-06-30', 40, 0, 0", "3, '2026-06-30', 0, 0, 0", "3, '2026-06-01', 20, 0, 0"}, "100", 3, 1, "<", "0"},
      {{"2, '2026-06-30', 40, 0, 0", "3, '2026-06-30', 20, 0, 0", "4, '2026-06-30', 50, 0, 0"}, "100", 3, 4, "<", "40"},
      {{"2, '2026-06-30', 40, 0, 0", "3, '2026-06-30', 20, 0, 0"}, "100", 1, 3, "<", "5"},
      {{"2, '2026-06-30', 40, 0, 0", "3, '2026-06-30', 0, 1.25, 0"}, "100", 2, 3, "<", "125"},
      // a currency missing from MONEDA, as source and as destination
      {{"2, '2026-06-30', 40, 0, 0", "5, '2026-06-30', 20, 0, 0"}, "100", 5, 1, "<", "0"},
      {{"2, '2026-06-30', 40, 0, 0", "5, '2026-06-30', 20, 0, 0"}, "100", 1, 5, "<", "0"},
      // equal currencies and a zero amount read nothing
      {{}, "7", 3, 3, "<", "7"},
      {{}, "0", 1, 2, "<", "0"},
      {{}, "100", 1, 2, "<", "0"},
  };
  for (const auto& c : cases) {
    rates(c.rows);
    Decimal result = dec("-1");
    pxchange(dec(c.amount), c.from, c.to, k_day, c.criterion, result);
    EXPECT_EQ(result, dec(c.expected)) << c.amount << " " << c.from << "->" << c.to << " " << c.criterion
                                       << " first row " << (c.rows.empty() ? "" : c.rows[0]);
    // Its callers tell the missing rate (every 0 of a non-zero amount here)
    // from a conversion, with the same result.
    Decimal found_result = dec("-1");
    const bool found = pxchange_found(dec(c.amount), c.from, c.to, k_day, c.criterion, found_result);
    // An amount of 0 counts as found even with COTIZA empty, while 100 over the same empty table
    // does not.
    EXPECT_EQ(found, !dec(c.expected).is_zero() || dec(c.amount).is_zero()) << c.amount << " " << c.from << "->" << c.to;
    EXPECT_EQ(found_result, result);
  }
}

TEST_P(Currency, NoDollarRowGivesZero) {
  rates({"2, '2026-06-30', 40, 0, 0"});
  // The rate of 40 is still in COTIZA and would give 2.5; without the dollar's MONEDA row it is
  // not used.
  db_->exec("DELETE FROM MONEDA WHERE Cod_moneda = 2");
  Decimal result;
  pxchange(dec("100"), 1, 2, k_day, "<", result);
  EXPECT_EQ(result, Decimal());
  EXPECT_FALSE(pxchange_found(dec("100"), 1, 2, k_day, "<", result));
}

TEST_P(Currency, RoundsByTheStoredStep) {
  db_->exec("UPDATE MONEDA SET Redondeo_m = 0.5 WHERE Cod_moneda = 3");
  // Currency 9 has no row and currency 1 a step of 0, and both round to 0.01. An amount of 0 or a
  // currency 0 returns before MONEDA is read, so 5.5 in currency 0 gives 0.
  struct Case { const char* amount; long currency; const char* expected; } cases[] = {
      {"10.26", 3, "10.5"}, {"12.3449", 9, "12.34"}, {"12.3449", 1, "12.34"}, {"0", 3, "0"}, {"5.5", 0, "0"},
  };
  for (const auto& c : cases) {
    Decimal result = dec("-1");
    pround(dec(c.amount), c.currency, result);
    EXPECT_EQ(result, dec(c.expected)) << c.amount << " in " << c.currency;
  }
}

TEST_P(Currency, AccountCurrency) {
  db_->exec("INSERT INTO RUBROS (Cod_rubro, Cod_moneda) VALUES (10, 3)");
  db_->exec("INSERT INTO RUBROS (Cod_rubro, Cod_moneda) VALUES (11, 0)");
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 10)");
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.002, 11)");
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.003, 99)");
  // A currency stored as 0 comes back as 0 and is not replaced by 1. Imputation 1.003 points to
  // account 99, which does not exist, so the national currency stays.
  struct Case { const char* imputation; long expected; } cases[] = {
      {"1.001", 3}, {"1.002", 0}, {"1.003", 1}, {"7.5", 1}, {"0", 1},
  };
  for (const auto& c : cases) {
    long currency = -1;
    pgetmone(dec(c.imputation), currency);
    EXPECT_EQ(currency, c.expected) << c.imputation;
  }
  // account 0, when it exists, answers for a missing imputation
  db_->exec("INSERT INTO RUBROS (Cod_rubro, Cod_moneda) VALUES (0, 2)");
  long currency = -1;
  // The same 7.5 gave 1 above: a missing imputation leaves the account at 0, and that account now
  // has currency 2.
  pgetmone(dec("7.5"), currency);
  EXPECT_EQ(currency, 2);
}

// The TEST_P bodies run through this line; gtest needs the names it builds to be unique.
INSTANTIATE_TEST_SUITE_P(Backends, Currency, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
