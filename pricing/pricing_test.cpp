// Tax rates, price activation, price lookup and the latest list price, on
// both servers, against cases worked out by hand.
#include "pricing/pricing.h"

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"

using namespace brevant;
using brevant::testing::Backend;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

namespace {

Decimal dec(const char* s) { return Decimal::from_text(s); }
const Decimal k_prod = dec("100000000000123");

class Pricing : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    if (!db_->available()) GTEST_SKIP();
    clock_ = std::make_shared<ManualClock>(DateTime(Date(2026, 3, 15), 10, 0, 0));
    previous_clock_ = set_clock(clock_);
    const char* rows[] = {
        "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')",
        "INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (2, 'U$S')",
        "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (100000000000123, 3, 7)",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, Ven_Imputa, ProdIva) VALUES (3, 7, 4.101, 2)",
        // list 1 in pesos falls back to list 2 in dollars; list 9 is a supplier list
        "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (1, 1, ' ', 2)",
        "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (2, 2, ' ', 1)",
        "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo, CodListAso) VALUES (9, 1, 'C', 1)",
        "INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (2, '2026-03-15', 40, 0, 0)",
        "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor) VALUES (2, '2026-01-01', 10)",
        "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor) VALUES (2, '2026-06-01', 22)",
        "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor) VALUES (2, '2026-09-01', 18)",
    };
    for (const char* r : rows) db_->exec(r);
  }
  void TearDown() override {
    if (previous_clock_) set_clock(previous_clock_);
    set_missing_price_prompt(nullptr);
  }
  void prodpr(long list, const char* divisor, const char* account = "0", int tax = 0) {
    db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Lista_impu, Pcod_iva, Precio_vig, VigFecha) "
              "VALUES (" + std::to_string(list) + ", 100000000000123, " + divisor + ", " + account + ", " +
              std::to_string(tax) + ", 7, '2001-01-01')");
  }
  void dated(long list, const char* date, const char* price) {
    db_->exec("INSERT INTO FECHAP (Cod_lista, Cod_prod, Fecha_prec, Precio_lis) VALUES (" + std::to_string(list) +
              ", 100000000000123, '" + date + "', " + price + ")");
  }
  struct Current {
    Decimal divisor, account, price;
    long tax = 0;
    Date until;
  };
  Current current(long list) {
    static const StatementDef q = {
        "T09971",
        "SELECT Upre_venta, Lista_impu, Pcod_iva, Precio_vig, VigFecha FROM PRODPR WHERE Cod_lista = ? AND Cod_prod = ?",
        {b_dec(12, 4), b_dec(8, 3), b_short(3), b_dec(13, 4), b_date()},
        {b_long(6), b_dec(15, 0)}};
    Statement s(q, "TEST");
    Current c;
    if (s.set(1, list).set(2, k_prod).fetch_first() == 0) {
      c = {s.d(1), s.d(2), s.d(4), s.i(3), s.date(5)};
    }
    s.closable();
    return c;
  }
  Decimal lookup(long list, long wanted, Date date, const char* type = "FCDO", Date affected = Date(),
                 const char* surcharge = "0") {
    Decimal price = dec("-1");
    pgetpriz(list, k_prod, wanted, date, type, affected, dec(surcharge), price);
    return price;
  }
  std::unique_ptr<TestDatabase> db_;
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<Clock> previous_clock_;
};

TEST_P(Pricing, RateInForceAndTaxIncludedPrice) {
  struct Case { Date first, second; const char* rate; } cases[] = {
      {Date(2026, 8, 15), Date(2026, 8, 15), "22"},  // between the June and September rows
      {Date(2026, 6, 1), Date(), "22"},               // a row dated exactly on the date
      {Date(2025, 12, 31), Date(2025, 12, 31), "0"},  // before every row
      {Date(2026, 1, 5), Date(2026, 9, 2), "18"},     // the second date decides
      {Date(), Date(), "0"},
  };
  for (const auto& c : cases) {
    Decimal rate = dec("-1");
    pgetiva(2, c.first, c.second, rate);
    EXPECT_EQ(rate, dec(c.rate)) << qv_date_to_str(c.first) << " " << qv_date_to_str(c.second);
  }
  Decimal missing = dec("-1");
  pgetiva(5, Date(2026, 8, 1), Date(), missing);
  EXPECT_EQ(missing, Decimal());

  struct Net { const char* typed; long code; Date date; const char* net; } nets[] = {
      {"-122", 2, Date(2026, 7, 1), "100"}, {"-100", 5, Date(2026, 7, 1), "100"},
      {"110", 2, Date(2026, 2, 1), "100"},  {"0", 2, Date(2026, 7, 1), "0"},
  };
  for (const auto& n : nets) {
    Decimal price = dec(n.typed);
    pcalciva(price, n.code, n.date);
    EXPECT_EQ(price, dec(n.net)) << n.typed;
  }
}

TEST_P(Pricing, ActivationMakesTheDuePriceCurrent) {
  prodpr(1, "0");
  dated(1, "2026-03-01", "90");
  dated(1, "2026-03-10", "100");
  dated(1, "2026-03-20", "120");
  pfixpriz(1, k_prod);
  Current c = current(1);
  EXPECT_EQ(c.price, dec("100"));
  EXPECT_EQ(c.until, Date(2026, 3, 20));
  EXPECT_EQ(c.divisor, dec("1"));       // 0 becomes 1
  EXPECT_EQ(c.account, dec("4.101"));   // from the subfamily
  EXPECT_EQ(c.tax, 2);
  pfixpriz(1, k_prod);  // twice gives the same row
  Current again = current(1);
  EXPECT_EQ(again.price, c.price);
  EXPECT_EQ(again.until, c.until);

  // on the 20th the last price becomes current and nothing follows it
  clock_->set(DateTime(Date(2026, 3, 20), 0, 0, 1));
  pfixpriz(1, k_prod);
  c = current(1);
  EXPECT_EQ(c.price, dec("120"));
  EXPECT_TRUE(c.until.empty());
}

TEST_P(Pricing, ActivationWithOnlyLaterPricesOrNoneKeepsTheCurrentPrice) {
  prodpr(1, "0.5", "2.2", 4);
  dated(1, "2026-04-01", "130");
  pfixpriz(1, k_prod);
  Current c = current(1);
  EXPECT_EQ(c.price, dec("7"));
  EXPECT_EQ(c.until, Date(2001, 1, 1));
  EXPECT_EQ(c.divisor, dec("0.5"));  // between 0 and 1 stays
  EXPECT_EQ(c.account, dec("2.2"));
  EXPECT_EQ(c.tax, 4);

  prodpr(2, "-2");
  pfixpriz(2, k_prod);  // no dated price: nothing written, not even defaults
  EXPECT_EQ(current(2).divisor, dec("-2"));
}

TEST_P(Pricing, LookupByDateListAndFallback) {
  prodpr(1, "12");
  dated(1, "2026-03-01", "120");
  dated(1, "2026-03-20", "150");
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 15)), dec("10"));
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 20)), dec("12.5"));  // exactly on the date
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 19)), dec("10"));
  // a credit note is priced at its affected document's date
  EXPECT_EQ(lookup(1, 1, Date(2026, 4, 1), "NC", Date(2026, 3, 2)), dec("10"));
  EXPECT_EQ(lookup(1, 1, Date(2026, 4, 1), "NC", Date()), dec("12.5"));
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 15), "FCDO", Date(), "10"), dec("11"));
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 15), "FCDO", Date(), "-10"), dec("9"));
  // wanted in dollars at a date with a dollar rate dated on it; without one 0
  EXPECT_EQ(lookup(1, 2, Date(2026, 3, 15)), dec("0.25"));
  EXPECT_EQ(lookup(1, 2, Date(2026, 3, 16)), dec("0"));

  // before the first dated price list 1 has none: list 2 (dollars) answers
  prodpr(2, "0");
  dated(2, "2026-02-01", "3");
  EXPECT_EQ(lookup(1, 1, Date(2026, 2, 15)), dec("0"));  // no dollar rate on that very day
  db_->exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti, Imp_cotiz, Arbitraje_, MoneIndice) VALUES (2, '2026-02-15', 40, 0, 0)");
  EXPECT_EQ(lookup(1, 1, Date(2026, 2, 15)), dec("120"));  // 3 dollars at 40
  EXPECT_EQ(lookup(1, 2, Date(2026, 2, 15)), dec("3"));
  // a supplier list gives no price, its fallback still does
  EXPECT_EQ(lookup(9, 1, Date(2026, 3, 15)), dec("10"));
}

TEST_P(Pricing, MissingPriceAsksOnlyWhenAllowed) {
  std::vector<long> currencies;
  set_missing_price_prompt([&](long&, Decimal&, Date&, long& list_currency, Decimal& price, long&) {
    currencies.push_back(list_currency);
    price = dec("42");
    list_currency = 1;
  });
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 15), "NO"), dec("0"));  // no prompt
  EXPECT_TRUE(currencies.empty());
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 15)), dec("42"));
  prodpr(1, "1");
  dated(1, "2026-03-01", "0");  // the newest applicable price is 0: no price
  dated(1, "2026-02-01", "50");
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 15)), dec("42"));
  EXPECT_EQ(currencies, (std::vector<long>{-1, 0}));

  set_missing_price_prompt(nullptr);  // unattended: nobody answers
  EXPECT_EQ(lookup(1, 1, Date(2026, 3, 15)), dec("0"));
  Decimal kept = dec("5");
  pgetpriz(1, dec("999"), 1, Date(2026, 3, 15), "FCDO", Date(), Decimal(), kept);
  EXPECT_EQ(kept, dec("5"));  // a product that does not exist leaves the price as it was
}

TEST_P(Pricing, LatestListPriceText) {
  prodpr(2, "1");
  dated(2, "2026-02-01", "3");
  dated(2, "2026-04-01", "1234.5");  // a later day wins
  std::string text;
  pgetprc2(2, k_prod, text);
  EXPECT_EQ(text, "U$S       1234.50");
  pgetprc2(0, k_prod, text);  // the lowest sales list holding the product
  EXPECT_EQ(text, "U$S       1234.50");
  pgetprc2(77, k_prod, text);
  EXPECT_EQ(text, "             0.00");
  EXPECT_EQ(text.size(), 17u);
}

// A sales list written with an empty list type, as the price-list screen
// writes it, is found both by readers comparing with one blank and by those
// comparing with an empty text; a supplier list by neither.
TEST_P(Pricing, EmptyListTypeIsASalesListForEveryReader) {
  static const StatementDef insert = {
      "T09972", "INSERT INTO LISTA (Cod_lista, Des_lista, Cod_moneda, ListaTipo) VALUES (?, ?, ?, ?)", {},
      {b_long(6), b_char(10), b_short(2), b_char(1)}};
  Statement w(insert, "TEST");
  ASSERT_EQ(w.set(1, 5L).set(2, std::string("NUEVA")).set(3, 1L).set(4, std::string()).execute(), 0);
  w.closable();
  struct Case {
    const char* id;
    const char* sql;
  } cases[] = {
      {"T09973", "SELECT Cod_lista FROM LISTA WHERE ListaTipo = ' ' AND Cod_lista = ?"},
      {"T09974", "SELECT Cod_lista FROM LISTA WHERE ListaTipo = '' AND Cod_lista = ?"},
      {"T09975", "SELECT Cod_lista FROM LISTA WHERE (ListaTipo = ' ' OR ListaTipo = '') AND Cod_lista = ?"},
  };
  for (const Case& c : cases) {
    StatementDef q = {c.id, c.sql, {b_long(6)}, {b_long(6)}};
    Statement r(q, "TEST");
    EXPECT_EQ(r.set(1, 5L).fetch_first(), 0) << c.sql;
    r.closable();
    Statement supplier(q, "TEST");
    EXPECT_EQ(supplier.set(1, 9L).fetch_first(), 101) << c.sql;
    supplier.closable();
  }
  prodpr(5, "1");
  dated(5, "2026-03-01", "8");
  EXPECT_EQ(lookup(5, 1, Date(2026, 3, 15)), dec("8"));
}

INSTANTIATE_TEST_SUITE_P(Backends, Pricing, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace

namespace {

struct Shown {
  Decimal compared, cost, difference, cost_plus;
  std::string list_text;
};

class PriceControl : public Pricing {
 protected:
  std::vector<Shown> shown;
  void SetUp() override {
    Pricing::SetUp();
    if (IsSkipped()) return;
    set_price_control_dialog([this](const Decimal&, const std::string&, const Decimal& compared, const Decimal& cost,
                                    const Decimal& difference, const Decimal&, const Decimal& cost_plus,
                                    const std::string& text) {
      shown.push_back({compared, cost, difference, cost_plus, text});
    });
    db_->exec("UPDATE PRODUC SET Ucomn_prod = 100, Ucodo_prod = 2.5 WHERE Cod_prod = 100000000000123");
    db_->exec("UPDATE LISTA SET Des_lista = 'MAYORISTA' WHERE Cod_lista = 1");
    db_->exec("UPDATE LISTA SET Des_lista = 'PROVEEDOR' WHERE Cod_lista = 9");
  }
  void TearDown() override {
    set_price_control_dialog(nullptr);
    unsetenv("BREVANT_SWITCH_BRULO");
    Pricing::TearDown();
  }
  bool opens(long list, const char* price, const char* margin) {
    size_t before = shown.size();
    pctrpvpc(list, k_prod, "PRODUCTO", dec(price), dec(margin));
    return shown.size() > before;
  }
};

TEST_P(PriceControl, ToleranceBandAroundCostPlusMargin) {
  // cost 100 in pesos, margin 30: 130, tolerance 1.02
  struct Case { const char* price; bool opens; } cases[] = {
      {"132.60", false}, {"127.46", false}, {"132.61", true}, {"127.45", true}, {"130", false},
  };
  for (const auto& c : cases) EXPECT_EQ(opens(1, c.price, "30"), c.opens) << c.price;
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].difference, dec("2.61"));
  EXPECT_EQ(shown[1].difference, dec("-2.55"));
  EXPECT_EQ(shown[0].list_text, "MAYORISTA - Para Ventas  ");
  setenv("BREVANT_SWITCH_BRULO", "1", 1);
  EXPECT_FALSE(opens(1, "123.81", "30"));
  EXPECT_FALSE(opens(1, "136.50", "30"));
  EXPECT_TRUE(opens(1, "136.51", "30"));
}

TEST_P(PriceControl, SupplierListsDollarListsAndUnknownCosts) {
  EXPECT_FALSE(opens(9, "100", "25"));  // 125 against 125
  EXPECT_TRUE(opens(9, "103", "25"));
  EXPECT_EQ(shown.back().compared, dec("128.75"));
  EXPECT_EQ(shown.back().cost_plus, dec("125"));
  EXPECT_EQ(shown.back().difference, dec("3.75"));
  EXPECT_EQ(shown.back().list_text, "PROVEEDOR - Para Compras ");
  // list 2 is in dollars: the dollar cost 2.5 with no conversion
  EXPECT_FALSE(opens(2, "2.5", "0"));
  EXPECT_TRUE(opens(2, "3", "0"));
  EXPECT_EQ(shown.back().cost, dec("2.5"));
  // no cost known: any positive price opens the dialog with cost 0
  db_->exec("UPDATE PRODUC SET Ucomn_prod = 0, Ucodo_prod = 0");
  EXPECT_TRUE(opens(1, "1", "30"));
  EXPECT_EQ(shown.back().cost, Decimal());
}

INSTANTIATE_TEST_SUITE_P(Backends, PriceControl, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
