// The sales account of a document line, the tax table of a sale, and the
// account and folder look-ups.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "testing/accounting/test_fixture.h"

namespace brevant {
namespace {

using namespace accounting_testing;

// Falls after every 2026-01-01 rate in IVAHIS and every dated price in the account cases, so no
// seeded row is still to come on this day.
const Date k_day(2026, 3, 2);

// Product 1001 has a subfamily row, with sales account 4101 and tax code 3, while 1002 names
// subfamily 9, which has none. List 9 is the only one of type 'C'.
class Lookups : public AccountingDb {
 protected:
  void SetUp() override {
    AccountingDb::SetUp();
    // A skip raised in the base SetUp returns only from that function, so without this check the
    // inserts would still run.
    if (IsSkipped()) return;
    const char* rows[] = {
        "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (1001, 1, 1)",
        "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (1002, 1, 9)",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, Ven_Imputa, ProdIva) VALUES (1, 1, 4101, 3)",
        "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo) VALUES (1, 1, ' ')",
        "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo) VALUES (2, 2, ' ')",
        "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo) VALUES (3, 1, ' ')",
        "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo) VALUES (9, 1, 'C')",
        "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor) VALUES (2, '2026-01-01', 10)",
        "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor) VALUES (3, '2026-01-01', 22)",
    };
    for (const char* r : rows) exec(r);
  }
};

TEST_P(Lookups, SalesAccountOfADocumentLine) {
  // Product and entry are right-aligned: eleven blanks plus 1001 fill 15 characters. One text
  // serves every audited case, since they all use product 1001 and entry 56.
  const std::string doubtful = "Impu dudosa: " + std::string(11, ' ') + "1001 en     56";
  struct Case {
    const char* name;
    std::vector<std::string> prodpr;  // Cod_lista, Lista_impu, Pcod_iva
    std::vector<std::string> fechap;  // Cod_lista, Fecha_prec, Precio_lis
    // tax_in is also a signal: sale_line_account passes 100 when the document line names its own
    // list and 0 when it falls back on the customer's list.
    long list, tax_in, currency, entry;
    const char *account_in, *rate;
    long tax_out;
    const char* account_out;
    bool audited;
  };
  // The last two cases match nothing on purpose: no LISTA row has list 7 or currency 5, and no
  // rate is 99. Only the newest dated price differs: at 5 the account stays 5000 with tax code 0,
  // at 0 the subfamily's 4101 and code 3 come back, so the older price of 5 is not used instead.
  const Case cases[] = {
      {"certain list", {"1, 4111, 2", "2, 4222, 3"}, {}, 1, 100, 1, 56, "0", "22", 2, "4111.000", false},
      {"certain list holding zeros", {"1, 0, 0"}, {}, 1, 100, 1, 56, "5000", "22", 0, "0.000", false},
      {"certain list without the product", {"2, 4222, 2"}, {}, 1, 100, 1, 56, "0", "22", 3, "4101.000", false},
      {"only one sales list", {"2, 4222, 2", "9, 4999, 3"}, {}, 1, 0, 1, 56, "5000", "22", 2, "4222.000", false},
      {"equal scores: the lower list", {"1, 4111, 3", "2, 4222, 2"}, {"2, '2026-02-01', 5"}, 2, 0, 1, 56, "5000",
       "22", 3, "4111.000", true},
      {"a score of five or more", {"1, 4111, 2", "3, 4333, 3"}, {"1, '2026-02-01', 5"}, 3, 0, 1, 56, "5000", "22", 3,
       "4333.000", false},
      {"no account passed: the subfamily", {"1, 4111, 3", "3, 4333, 2"}, {"1, '2026-02-01', 5"}, 1, 0, 1, 56, "0",
       "22", 3, "4101.000", true},
      {"no account passed, no entry: no record", {"1, 4111, 3", "3, 4333, 2"}, {}, 1, 0, 1, 0, "0", "22", 3,
       "4101.000", false},
      {"best score one keeps what came in", {"2, 4222, 2", "3, 4333, 2"}, {"2, '2026-02-01', 5"}, 7, 0, 5, 56,
       "5000", "99", 0, "5000.000", true},
      {"newest dated price zero counts as none", {"2, 4222, 2", "3, 4333, 2"},
       {"2, '2026-01-01', 5", "2, '2026-02-01', 0"}, 7, 0, 5, 56, "5000", "99", 3, "4101.000", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so rows or audit records left by one would change the result
    // of the next.
    for (const char* t : {"PRODPR", "FECHAP", "AUDITO"}) exec(std::string("DELETE FROM ") + t);
    for (const std::string& r : c.prodpr) {
      exec("INSERT INTO PRODPR (Cod_prod, Cod_lista, Lista_impu, Pcod_iva) VALUES (1001, " + r + ")");
    }
    for (const std::string& r : c.fechap) {
      exec("INSERT INTO FECHAP (Cod_prod, Cod_lista, Fecha_prec, Precio_lis) VALUES (1001, " + r + ")");
    }
    long tax = c.tax_in;
    Decimal account = dec(c.account_in);
    pgetivli(c.list, 1001, tax, c.currency, c.entry, account, k_day, dec(c.rate));
    EXPECT_EQ(tax, c.tax_out);
    EXPECT_EQ(account.to_string(3), c.account_out);
    // Comparing the whole list also fails on a second record or an unexpected one.
    EXPECT_EQ(audits(), c.audited ? std::vector<std::string>{doubtful} : std::vector<std::string>{});
  }
}

TEST_P(Lookups, TaxTableOfASale) {
  // Code 3 has a rate only from 2027, so its cells stay 0. Row 21 column 10 expects 23, the rate
  // of code 5, and not the 30 stored under code 21; row 23 column 10 expects 9, from code 2.
  const char* rows[] = {
      "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'MINIMO')",
      "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (3, 'BASICO X')",
      "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (4, ' MINIM')",
      "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (5, 'BASIC2')",
      "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (21, 'BASICO')",
      "INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (2, 'IV', 2102)",
      "INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (2, 'IC', 2112)",
      "INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (4, 'CV', 2401)",
      "INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (4, 'CC', 2402)",
      "DELETE FROM IVAHIS",
      "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2026-01-01', 10, 1, 9)",
      "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2026-07-01', 12, 0, 12)",
      "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (3, '2027-01-01', 22, 0, 22)",
      "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (5, '2026-01-01', 23, 0, 23)",
      "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (21, '2026-01-01', 30, 0, 30)",
  };
  for (const char* r : rows) exec(r);
  TaxTable table;
  // Column 2 is where SalesEntry adds up each code's taxable base, so a leftover 500 would be
  // taxed again with the next document.
  table.at(2, 2) = dec("500");  // sums of an earlier document are cleared
  table.at(22, 1) = dec("7");
  ZrnTable zrn;
  zrn.at(1, 1) = "X";
  // One day before code 2 changes from 10 to 12, so the January row must win.
  pcargar2(table, zrn, Date(2026, 6, 30));
  struct Cell {
    int row, col;
    const char* value;
  } cells[] = {
      {2, 1, "10"}, {2, 2, "0"},  {2, 4, "2102"}, {2, 5, "2112"}, {2, 9, "1"}, {2, 10, "9"},
      {3, 1, "0"},  {3, 10, "0"}, {4, 4, "0"},    {4, 5, "0"},    {5, 10, "23"},
      {21, 10, "23"}, {23, 10, "9"}, {22, 1, "0"}, {21, 1, "0"},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(table.at(c.row, c.col), dec(c.value)) << c.row << "," << c.col;
  }
  EXPECT_EQ(zrn.at(1, 1), "");
}

TEST_P(Lookups, AccountAndFolderLookups) {
  exec("INSERT INTO AUXRUB (AuxRTipo, AuxRNro, Cod_moneda, AuxRImputa) VALUES ('DXV', 12, 1, 1120)");
  exec("INSERT INTO AUXRUB (AuxRTipo, AuxRNro, Cod_moneda, AuxRImputa) VALUES ('DXV', 13, 1, 0)");
  // An account is replaced only by a nonzero one for the same number and currency: 13 holds 0 and
  // 12 has no row in currency 2, so both keep 1101. SalesEntry relies on this to keep the
  // customer's own account.
  struct Aux {
    long number, currency;
    const char *in, *out;
  } aux[] = {{12, 1, "1101", "1120.000"}, {12, 1, "0", "1120.000"}, {12, 2, "1101", "1101.000"},
             {13, 1, "1101", "1101.000"}};
  for (const Aux& a : aux) {
    Decimal account = dec(a.in);
    pauxrub("DXV", a.number, a.currency, account);
    EXPECT_EQ(account.to_string(3), a.out) << a.number << "/" << a.currency << " from " << a.in;
  }

  exec("INSERT INTO FOLDER (CarpTipo, CarpNro, AsoCarpTip, AsoCarpNro, Carpimputa) VALUES ('ORDT', 1, ' ', 0, 0)");
  exec("INSERT INTO FOLDER (CarpTipo, CarpNro, AsoCarpTip, AsoCarpNro, Carpimputa) VALUES ('ORDT', 2, 'GE02', 8, 6101)");
  std::string type = "XXXX";
  long number = 5;
  // An existing folder with no associated one overwrites both arguments, with a blank type four
  // characters wide and 0.
  pcarpaso("ORDT", 1, type, number);
  EXPECT_EQ(type, "    ");
  EXPECT_EQ(number, 0);
  type = "XXXX";
  number = 5;
  // A folder that does not exist leaves both arguments alone, so callers must set them beforehand.
  pcarpaso("ORDT", 3, type, number);
  EXPECT_EQ(type, "XXXX");
  EXPECT_EQ(number, 5);
  pcarpaso("ORDT", 2, type, number);
  EXPECT_EQ(type, "GE02");
  EXPECT_EQ(number, 8);

  Decimal own = dec("9");
  pcarpimpu("ORDT", 2, own);
  EXPECT_EQ(own, dec("6101"));
  // Unlike pcarpaso, a missing folder clears the result, so the 6101 from the call before must not
  // survive.
  pcarpimpu("ORDT", 3, own);
  EXPECT_EQ(own, Decimal(0));

  Decimal sales = dec("7");
  pgetvenimp(1001, sales);
  EXPECT_EQ(sales, dec("4101"));
  pgetvenimp(1002, sales);  // no subfamily row
  EXPECT_EQ(sales, Decimal(0));
  // Set again because the previous call left 0, which would not show whether a missing product
  // keeps the argument or clears it.
  sales = dec("7");
  pgetvenimp(9999, sales);  // no product
  EXPECT_EQ(sales, dec("7"));
}

BREVANT_ALL_BACKENDS(Lookups);

}  // namespace
}  // namespace brevant
