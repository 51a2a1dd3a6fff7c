// The depot and price-list rows of a new product on both servers: which
// rows are made with which values, what stays as it was, what comes back to
// the caller, and that a second call adds nothing.
#include "screens/products/prices/new_product_rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/data/schema.h"
#include "testing/db/test_db.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

// Runs each test once per backend on two connections: db_ prepares the rows and other_ reads them
// back, so an expectation on a stored value holds only for work the procedure has committed.
class NewProductRows : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    // The skip returns from here, so other_ stays null and the test body does not run.
    if (!db_->available()) GTEST_SKIP();
    other_ = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), true);
  }
  // The reading connection closes while db_ still exists; TearDown also runs after a skip, where
  // resetting a null pointer does nothing.
  void TearDown() override { other_.reset(); }
  // Inserts n rows in one statement from a recursive count; the select text may use i. With "i,
  // 'D'" and 250 it makes the codes 1 to 250. The count starts from a fixed row 1, so n must be at
  // least 1.
  void generate(const std::string& table, const std::string& columns, const std::string& select, int n) {
    db_->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(n) +
              ") INSERT INTO " + table + " (" + columns + ") SELECT " + select + " FROM n");
  }
  // What another workstation reads once the procedure has committed.
  std::string seen(const std::string& sql) { return other_->query(sql); }
  // Joins one column's values with commas in ascending order, fetching them one by one by offset.
  // The column has to be unique within the filter for the offsets to step through every row, as
  // the depot and list codes are for one product. No rows give an empty string.
  std::string rows_of(const std::string& table, const std::string& column, const std::string& where) {
    std::string out;
    std::string count = seen("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    for (int i = 0; i < std::stoi(count); ++i) {
      if (!out.empty()) out += ",";
      out += seen("SELECT " + column + " FROM " + table + " WHERE " + where + " ORDER BY " + column +
                  " LIMIT 1 OFFSET " + std::to_string(i));
    }
    return out;
  }
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<RawConnection> other_;
};

// A number as the second connection reads it, without trailing zeros.
std::string plain(std::string n) {
  // Only a number with a decimal point may lose zeros, otherwise "100" would come out as "1".
  if (n.find('.') == std::string::npos) return n;
  while (!n.empty() && n.back() == '0') n.pop_back();
  // "100.00" has become "100." here and loses the point too; "2.50" has stopped at "2.5".
  if (!n.empty() && n.back() == '.') n.pop_back();
  return n;
}

// One product and its depots before the call, and what both calls must leave. The numbers are
// strings because they go into the SQL text as they stand and are compared as text.
struct DepotCase {
  const char* what;
  // A bare number makes that depot; "=2" makes a stock row of the product in depot 2. So "1;2;=2"
  // gives two depots, the second already holding the product.
  const char* setup;     // ";"-separated statements after the product 500
  const char* minimum;
  const char* maximum;
  const char* depots;    // the product's STKDEP rows after the call
  const char* minimums;  // their StkDMinimo, in depot order
  const char* max_after;
};

TEST_P(NewProductRows, DepotRowsOfANewProduct) {
  const DepotCase cases[] = {
      {"depots 1, 2 and 5 with a minimum of 2.5 and no maximum", "1;2;5", "2.5", "0", "1,2,5", "2.5,2.5,2.5", "100"},
      {"no depot at all still raises the maximum", "", "0", "0", "", "", "100"},
      {"a maximum of 35 is kept", "1", "3", "35", "1", "3", "35"},
      {"a depot that has the row keeps it", "1;2;=2", "4", "10", "1,2", "4,9", "10"},
  };
  for (const DepotCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one database, so each starts by clearing what the one before left.
    db_->exec("DELETE FROM STKDEP");
    db_->exec("DELETE FROM DEPOSI");
    db_->exec("DELETE FROM PRODUC");
    db_->exec(std::string("INSERT INTO PRODUC (Cod_prod, Stkmin_pro, Stkmax_pro) VALUES (500, ") + c.minimum + ", " +
              c.maximum + ")");
    std::string setup = c.setup;
    size_t start = 0;
    // An empty setup never enters the loop, which gives the case without depots and keeps part[0]
    // off an empty string.
    while (start < setup.size()) {
      size_t end = setup.find(';', start);
      std::string part = setup.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (part[0] == '=')  // a row made before, with its own minimum and stock
        db_->exec("INSERT INTO STKDEP (Cod_prod, Cod_deposi, StkDMinimo, Stk_deposi) VALUES (500, " +
                  part.substr(1) + ", 9, 7)");
      else
        db_->exec("INSERT INTO DEPOSI (Cod_deposi, Des_deposi) VALUES (" + part + ", 'D" + part + "')");
      // The last part has no separator after it. Without this break, npos + 1 would wrap to 0 and
      // the parsing would start over without end.
      if (end == std::string::npos) break;
      start = end + 1;
    }
    // The second call finds every stock row present and the maximum already raised from 0 to 100,
    // and must leave the same picture as the first.
    for (int call = 1; call <= 2; ++call) {
      SCOPED_TRACE(call);
      Decimal product(500);
      pfildepo(product);
      EXPECT_EQ(product, Decimal(500));
      EXPECT_EQ(rows_of("STKDEP", "Cod_deposi", "Cod_prod = 500"), c.depots);
      std::string minimums;
      // These are all the depot codes the cases use. A depot without a stock row reads as empty
      // and is passed over, so the last case gives "4,9": 4 from the product for depot 1, and 9
      // kept in depot 2.
      for (const std::string& d : {std::string("1"), std::string("2"), std::string("5")}) {
        std::string m = seen("SELECT StkDMinimo FROM STKDEP WHERE Cod_prod = 500 AND Cod_deposi = " + d);
        if (m.empty()) continue;
        if (!minimums.empty()) minimums += ",";
        minimums += plain(m);
      }
      EXPECT_EQ(minimums, c.minimums);
      EXPECT_EQ(plain(seen("SELECT Stkmax_pro FROM PRODUC WHERE Cod_prod = 500")), c.max_after);
      // The product's own minimum is only copied to the depots, never changed.
      EXPECT_EQ(plain(seen("SELECT Stkmin_pro FROM PRODUC WHERE Cod_prod = 500")), plain(c.minimum));
    }
  }
  // The row made before keeps its stock; a new row starts empty with the
  // empty date.
  EXPECT_EQ(plain(seen("SELECT Stk_deposi FROM STKDEP WHERE Cod_prod = 500 AND Cod_deposi = 2")), "7");
  // The rows of the last case are still there, since clearing happens at the start of a case.
  // Depot 1 had no row before the call, so its row is the procedure's own.
  EXPECT_EQ(plain(seen("SELECT Stk_deposi FROM STKDEP WHERE Cod_prod = 500 AND Cod_deposi = 1")), "0");
  EXPECT_EQ(seen("SELECT StkDUComFe FROM STKDEP WHERE Cod_prod = 500 AND Cod_deposi = 1"), "0001-01-01");
}

TEST_P(NewProductRows, DepotRowsAcrossTheCommitsAndForAnUnknownProduct) {
  // 250 depots take pfildepo past its commit limit twice: it commits after the 101st and the 201st
  // insert, and the closing commit covers the remaining 49.
  generate("DEPOSI", "Cod_deposi, Des_deposi", "i, 'D'", 250);
  db_->exec("INSERT INTO PRODUC (Cod_prod, Stkmin_pro, Stkmax_pro) VALUES (500, 1, 0)");
  Decimal product(500);
  pfildepo(product);
  EXPECT_EQ(seen("SELECT COUNT(*) FROM STKDEP WHERE Cod_prod = 500"), "250");
  // The 250 depots still exist, so a count of 0 shows that a product without a master row gets
  // nothing, not that there was nothing to make.
  Decimal unknown(501);
  pfildepo(unknown);
  EXPECT_EQ(seen("SELECT COUNT(*) FROM STKDEP WHERE Cod_prod = 501"), "0");
}

// The preferences, the subfamily and the arguments of one call, with the lists that must get a row
// and the three values that must come back.
struct ListCase {
  const char* what;
  const char* excluded;  // PREFVE row 0's list; nullptr: no row
  int tax;
  const char* unit;
  const char* imputation;
  int subfamily;         // the product's subfamily: 7 has tax 5 and imputation 4.101; 8 has no row
  const char* lists;     // the product's PRODPR rows after the call
  int tax_after;
  // Also put into the SQL text of the row check, so it has to be a plain numeral.
  const char* unit_after;
  const char* imputation_after;
};

TEST_P(NewProductRows, PriceListRowsOfANewProduct) {
  // Lists 1, 3 and 7 have the blank type the procedure selects; list 9 has type 'C' and so appears
  // in no expected result.
  for (const char* l : {"1, ' '", "3, ' '", "7, ' '", "9, 'C'"})
    db_->exec(std::string("INSERT INTO LISTA (Cod_lista, ListaTipo) VALUES (") + l + ")");
  db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, ProdIva, Ven_Imputa) VALUES (1, 7, 5, 4.101)");
  const ListCase cases[] = {
      {"the list the preferences name is left out", "3", 0, "1", "0", 7, "1,7", 5, "1", "4.101"},
      {"without preferences every sales list", nullptr, 0, "1", "0", 7, "1,3,7", 5, "1", "4.101"},
      {"values passed are never replaced", "3", 2, "0.5", "4.002", 7, "1,7", 2, "0.5", "4.002"},
      {"a divisor of 0 becomes 1", "3", 2, "0", "4.002", 7, "1,7", 2, "1", "4.002"},
      {"a negative divisor becomes 1", "3", 2, "-3", "4.002", 7, "1,7", 2, "1", "4.002"},
      {"a missing subfamily leaves zeros", "3", 0, "1", "0", 8, "1,7", 0, "1", "0"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("DELETE FROM PRODPR");
    db_->exec("DELETE FROM PREFVE");
    db_->exec("DELETE FROM PRODUC");
    // Without the row the excluded code stays 0, which none of the lists has, so 1, 3 and 7 all
    // get the product.
    if (c.excluded) db_->exec(std::string("INSERT INTO PREFVE (PrefCod, PrefLiPrID) VALUES (0, ") + c.excluded + ")");
    db_->exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (500, 1, " + std::to_string(c.subfamily) +
              ")");
    for (int call = 1; call <= 2; ++call) {
      SCOPED_TRACE(call);
      Decimal product(500);
      // Set anew for each call because pfillist overwrites its arguments: the second call has to
      // work out the same values from the same input, not from the first call's results.
      int tax = c.tax;
      Decimal unit = Decimal::from_text(c.unit);
      Decimal imputation = Decimal::from_text(c.imputation);
      pfillist(product, tax, unit, imputation);
      EXPECT_EQ(product, Decimal(500));
      EXPECT_EQ(tax, c.tax_after);
      EXPECT_EQ(unit, Decimal::from_text(c.unit_after));
      EXPECT_EQ(imputation, Decimal::from_text(c.imputation_after));
      EXPECT_EQ(rows_of("PRODPR", "Cod_lista", "Cod_prod = 500"), c.lists);
      // Counts the rows that differ in any written value, so 0 means all agree. It would also be 0
      // with no rows at all, which the comparison of the list codes before it rules out.
      EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 500 AND (Pcod_iva <> " +
                     std::to_string(c.tax_after) + " OR Upre_venta <> " + c.unit_after + " OR Lista_impu <> " +
                     c.imputation_after + " OR PromAble <> 'N' OR Precio_vig <> 0)"),
                "0");
    }
  }
  EXPECT_EQ(seen("SELECT VigFecha FROM PRODPR WHERE Cod_prod = 500 AND Cod_lista = 1"), "0001-01-01");
}

TEST_P(NewProductRows, PriceListRowsKeepAStoredRowAndCrossTheCommits) {
  // 150 lists cross one commit limit: pfillist commits after the 100th, and the closing commit
  // covers the other 50.
  generate("LISTA", "Cod_lista, ListaTipo", "i, ' '", 150);
  db_->exec("INSERT INTO PRODUC (Cod_prod) VALUES (500)");
  db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, Lista_impu, Precio_vig) "
            "VALUES (2, 500, 3, 9, 7.007, 55)");
  Decimal product(500), unit(1), imputation = Decimal::from_text("4.001");
  // Tax and imputation are both nonzero, so the subfamily is not consulted and the product needs
  // none.
  int tax = 2;
  pfillist(product, tax, unit, imputation);
  // The total includes the row stored beforehand in list 2, so 149 are new.
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = 500"), "150");
  EXPECT_EQ(plain(seen("SELECT Precio_vig FROM PRODPR WHERE Cod_prod = 500 AND Cod_lista = 2")), "55");
  // A replaced row would show the tax code 2 passed in the call.
  EXPECT_EQ(seen("SELECT Pcod_iva FROM PRODPR WHERE Cod_prod = 500 AND Cod_lista = 2"), "9");
}

// The backend's name ends each test's name, so a failure tells which server it came from.
INSTANTIATE_TEST_SUITE_P(Backends, NewProductRows, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
