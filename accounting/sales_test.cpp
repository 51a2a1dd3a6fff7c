// The sales entry of a confirmed document: the journal lines of documents
// worked out by hand, their balance, the single-line documents, the folder
// rules, the document posted once, unconfirmed documents and blocked periods.
#include <gtest/gtest.h>

#include "accounting/accounting.h"
#include "testing/accounting/test_fixture.h"

namespace brevant {
namespace {

using namespace accounting_testing;
using Lines = std::vector<std::string>;

// Entry numbers follow the counter in NUMAST, which fresh() puts back to 100. The sales entry must
// therefore take its number before the cost entry, or the two constants change places.
constexpr long k_sales = 101;  // the day's sales entry of each case
constexpr long k_costs = 102;  // and its cost-of-sales entry

// Holds a small set of master data and helpers that write documents straight into the tables, so
// that a test controls each amount the posting reads. The expected dollar figures in the tests
// follow from 40 pesos to the dollar: 1000.00 gives 25.00.
class SalesEntry : public AccountingDb {
 public:
  // Public because the setup functions of the case tables reach the fixture through a SalesEntry
  // reference, from which protected members of the base cannot be called.
  void sql(const std::string& text) { exec(text); }

 protected:
  void SetUp() override {
    AccountingDb::SetUp();
    if (IsSkipped()) return;
    // The accounts tell the products apart in the expected lines: product 1001 sells on 4101,
    // takes its stock from 1301 and its cost to 5101, with tax code 3 at 22 %; product 1002 uses
    // 4102, 1302 and 5102, with code 2 at 10 %. Product 1003 belongs to a subfamily of type CT.
    // CONAUT items 7, 8, 11 and 70 give the surcharge, discount, rounding and reserve accounts.
    const char* rows[] = {
        "INSERT INTO RUBROS (Cod_rubro, Cod_moneda, CarpTip) VALUES (41, 1, 'VENT')",
        "INSERT INTO RUBROS (Cod_rubro, Cod_moneda, CarpTip) VALUES (11, 1, 'CLIE')",
        "INSERT INTO RUBROS (Cod_rubro, Cod_moneda, CarpTip) VALUES (12, 2, ' ')",
        "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1101, 11)",
        "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1102, 12)",
        "INSERT INTO DEUDOR (Nro_deudor, Nom_deudor, Cod_imputa, Cod_lista) VALUES (5, 'ANA PEREZ', 1101, 1)",
        "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, Des_prod) VALUES (1001, 1, 1, 'TORNILLO')",
        "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, Des_prod) VALUES (1002, 1, 2, 'TUERCA')",
        "INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod, Des_prod) VALUES (1003, 1, 3, 'FLETE')",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamTipo, Com_imputa, Ven_Imputa, ProdIva, Cst_Imputa) "
        "VALUES (1, 1, '  ', 1301, 4101, 3, 5101)",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamTipo, Com_imputa, Ven_Imputa, ProdIva, Cst_Imputa) "
        "VALUES (1, 2, '  ', 1302, 4102, 2, 5102)",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamTipo, Com_imputa, Ven_Imputa, ProdIva, Cst_Imputa) "
        "VALUES (1, 3, 'CT', 1303, 4103, 3, 5103)",
        "INSERT INTO LISTA (Cod_lista, Cod_moneda, ListaTipo) VALUES (1, 1, ' ')",
        "INSERT INTO PRODPR (Cod_lista, Cod_prod, Lista_impu, Pcod_iva) VALUES (1, 1001, 4101, 3)",
        "INSERT INTO PRODPR (Cod_lista, Cod_prod, Lista_impu, Pcod_iva) VALUES (1, 1002, 4102, 2)",
        "INSERT INTO PRODPR (Cod_lista, Cod_prod, Lista_impu, Pcod_iva) VALUES (1, 1003, 4103, 3)",
        "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (2, 'MINIMO')",
        "INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (3, 'BASICO')",
        "INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (2, 'IV', 2102)",
        "INSERT INTO IVAS2 (Cod_iva, ItemIVA, Cod_imputa) VALUES (3, 'IV', 2103)",
        "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (2, '2026-01-01', 10, 0, 10)",
        "INSERT INTO IVAHIS (Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2) VALUES (3, '2026-01-01', 22, 0, 22)",
        "INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (0, 7, 4190)",
        "INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (0, 8, 4191)",
        "INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (0, 11, 4199)",
        "INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (0, 70, 2105.5)",
        "INSERT INTO PREFVE (PrefCod, PrefAsient, PrefSepDes, PrefCstVta) VALUES (0, ' ', 'N', 'S')",
        "INSERT INTO SPRF (SPrfCod, PrefCriter) VALUES (0, 'POND')",
    };
    for (const char* r : rows) exec(r);
    // Fixed costs keep the tests independent of the costing subsystem: 8.25 pesos and 0.20 dollars
    // first in first out, 100 pesos and 2.50 dollars by the criterion. The source replaced here is
    // kept for TearDown.
    previous_costs_ = set_sale_cost_source(
        {[](long, const Date&, const Decimal&) { return UnitCosts{dec("8.25"), Decimal(0), dec("0.2")}; },
         [](long, const std::string&, long, const Date&, const std::string&, Date&) {
           return UnitCosts{dec("100"), Decimal(0), dec("2.5")};
         }});
  }
  void TearDown() override {
    // The cost source is shared by the whole process, so it has to be put back or later tests
    // would see the fixed costs. After a skipped SetUp the saved source is empty, which
    // set_sale_cost_source turns into the default functions.
    set_sale_cost_source(previous_costs_);
    AccountingDb::TearDown();
  }
 public:
  // Clears what a posting reads or writes for one document, so that several cases can run in one
  // test. Master data and the preferences in PREFVE and SPRF survive, while rows in AUXRUB and
  // FOLDER do not, so a case must insert those after this call.
  void fresh() {
    for (const char* t : {"LINAST", "CABAST", "PIEAST", "COSAME", "AUDITO", "DOCUME", "DOCULI", "AUXRUB", "FOLDER"}) {
      exec(std::string("DELETE FROM ") + t);
    }
    exec("UPDATE NUMAST SET Ult_asto = 100");
  }
  // A confirmed document of customer 5, branch 1, issued 2 March 2026.
  void document(const std::string& type, long number, const char* total, const char* tax, long currency = 1) {
    // Status 0 with entry number 0 makes the document ready to be posted. Discounts, folder, tax
    // code, sector and section start empty; a test that needs them updates the row afterwards.
    exec("INSERT INTO DOCUME (DocuTip, DocuNro, DocuFchEmi, DocuMoneda, Nro_deudor, DocuStatus, DocuTotal, DocuIva, "
         "DocuNAsie, SucuCod, DocuDto1, DocuDto2, CarpTipo, CarpNro, DocuDUA, DocuCodIva, Cod_sector, Cod_seccio) "
         "VALUES ('" + fit_width(type, 7) + "', " + std::to_string(number) + ", '2026-03-02', " + std::to_string(currency) +
         ", 5, 0, " + total + ", " + tax + ", 0, 1, 0, 0, ' ', 0, ' ', 0, 0, 0)");
  }
  // Figures are text because they are pasted into the SQL as they stand, with no conversion
  // through floating point. The net amount is given by the test and not worked out from price and
  // discount, so the two must be kept consistent by hand.
  struct Item {
    long product;
    const char *quantity, *price, *net, *rate;
    const char* cost_mn = "0";
    const char* cost_us = "0";
    const char* discount = "0";
    const char* bonus = "0";
    long list = 1;
  };
  // Precio2 starts at 0, the empty price that first in first out costing fills in.
  void line(const std::string& type, long number, long n, const Item& it) {
    exec("INSERT INTO DOCULI (DocuTip, DocuNro, DocuNroLin, Cod_prod, DLinList, Por_iva, DLinPlazo, DocuBoniLi, "
         "DocuDescLi, Precio, DocuCantid, DocuNetoLi, Precio2, LogCosMN, LogCosMO, LogCosUS) VALUES ('" +
         fit_width(type, 7) +
         "', " + std::to_string(number) + ", " + std::to_string(n) + ", " + std::to_string(it.product) + ", " +
         std::to_string(it.list) + ", " + it.rate + ", 0, " + it.bonus + ", " + it.discount + ", " + it.price +
         ", " + it.quantity + ", " + it.net + ", 0, " + it.cost_mn + ", 0, " + it.cost_us + ")");
  }
  // Debits equal credits in national currency and dollars, as the header
  // totals and the lines hold them; and in own currency when `own` says so.
  void expect_balanced(long entry, bool own) {
    // Debits count as positive and credits as negative, so each column of a balanced entry sums to
    // zero. An entry without lines also gives zero, which lets the case without cost of sales use
    // the same check.
    Decimal mn, me, us;
    for (const JournalLine& l : lines(entry)) {
      const int sign = l.side == "D" ? 1 : -1;
      mn += l.mn * Decimal(sign);
      me += l.me * Decimal(sign);
      us += l.us * Decimal(sign);
    }
    EXPECT_EQ(mn, Decimal(0)) << "national, entry " << entry;
    EXPECT_EQ(us, Decimal(0)) << "dollars, entry " << entry;
    if (own) {
      EXPECT_EQ(me, Decimal(0)) << "own currency, entry " << entry;
    }
    // The lines can balance while the header's totals do not, so the totals are compared as well.
    Header h = header(entry);
    EXPECT_EQ(h.mn_d, h.mn_h);
    EXPECT_EQ(h.us_d, h.us_h);
  }
  long posted_entry(const std::string& type, long number) {
    return number_of("SELECT DocuNAsie FROM DOCUME WHERE DocuTip = '" + fit_width(type, 7) + "' AND DocuNro = " +
                     std::to_string(number));
  }
  // Needed by name in posted_entry, where the parameter called number hides the fixture's
  // number().
  long number_of(const std::string& text) { return number(text).to_integer(); }

 protected:
  SaleCostSource previous_costs_;
};

// Expected lines read as account, side, national currency, own currency and dollars, in posting
// order: products, discount where there is one, customer, taxes, rounding.
TEST_P(SalesEntry, DocumentsPostTheLinesWorkedOutByHand) {
  struct Case {
    const char* name;
    std::function<void(SalesEntry&)> setup;
    std::string type;
    long number;
    Lines sales, costs;
    bool own_balanced = true;
  };
  const Case cases[] = {
      {"one line, one tax code",
       [](SalesEntry& t) {
         t.document("FC", 1, "1220", "220");
         // Revenue of 1000 plus 22 % tax of 220 makes the customer's 1220. The unit cost on the
         // line is 300 pesos and 7.50 dollars, so two units cost 600 and 15.
         t.line("FC", 1, 1, {1001, "2", "500", "1000", "22", "300", "7.5"});
       },
       "FC", 1,
       {"4101.000 H 1000.00 0.00 25.00", "1101.000 D 1220.00 0.00 30.50", "2103.000 H 220.00 0.00 5.50"},
       {"1301.000 H 600.00 0.00 15.00", "5101.000 D 600.00 0.00 15.00"}},
      {"two tax codes, costed by the criterion, a cent of rounding",
       [](SalesEntry& t) {
         // The parts add up to 1000 + 500 + 220 + 50 = 1770.00, one cent below the total, and that
         // cent is credited to the rounding account. In dollars it comes to 0.00.
         t.document("FC", 2, "1770.01", "270");
         t.line("FC", 2, 1, {1001, "1", "1000", "1000", "22", "300", "7.5"});
         // No cost is given, so the line is valued by the criterion: 5 x 100 = 500 pesos and 5 x
         // 2.50 = 12.50 dollars.
         t.line("FC", 2, 2, {1002, "5", "100", "500", "10"});
       },
       "FC", 2,
       {"4101.000 H 1000.00 0.00 25.00", "4102.000 H 500.00 0.00 12.50", "1101.000 D 1770.01 0.00 44.25",
        "2102.000 H 50.00 0.00 1.25", "2103.000 H 220.00 0.00 5.50", "4199.000 H 0.01 0.00 0.00"},
       {"1301.000 H 300.00 0.00 7.50", "5101.000 D 300.00 0.00 7.50", "1302.000 H 500.00 0.00 12.50",
        "5102.000 D 500.00 0.00 12.50"}},
      {"separate discount line",
       [](SalesEntry& t) {
         t.sql("UPDATE PREFVE SET PrefSepDes = 'S'");
         t.document("FC", 3, "2196", "396");
         // With separate discounts revenue is posted before the discount, 2 x 1000 = 2000, and the
         // 10 % goes to 4191 as a debit of 200. Tax is still taken on the net: 22 % of 1800 is
         // 396.
         Item it{1001, "2", "1000", "1800", "22", "300", "7.5"};
         it.discount = "10";
         t.line("FC", 3, 1, it);
       },
       "FC", 3,
       {"4101.000 H 2000.00 0.00 50.00", "4191.000 D 200.00 0.00 5.00", "1101.000 D 2196.00 0.00 54.90",
        "2103.000 H 396.00 0.00 9.90"},
       {"1301.000 H 600.00 0.00 15.00", "5101.000 D 600.00 0.00 15.00"}},
      {"odd cents of the discounts close on the rounding line",
       [](SalesEntry& t) {
         t.sql("UPDATE PREFVE SET PrefSepDes = 'S'");
         t.document("FC", 7, "178.38", "32.17");
         // The document's 10 and 5 % leave 0.90 x 0.95 = 0.855 of the amount. The line below has
         // the same pair of its own, which is why its net is 200 x 0.855 = 171.
         t.sql("UPDATE DOCUME SET DocuDto1 = 10, DocuDto2 = 5");
         Item it{1001, "2", "100", "171", "22", "300", "7.5"};
         it.discount = "10";
         it.bonus = "5";
         t.line("FC", 7, 1, it);
       },
       "FC", 7,
       // 200 x (1 - 0.855 x 0.855) = 53.795 of discount, posted as 53.80
       // (1.345 dollars); 171 x 0.855 = 146.205 of base, 32.17 of tax; the
       // lines as posted come to 178.37, and their dollars to a cent more
       // debit than credit: the rounding line takes both.
       {"4101.000 H 200.00 0.00 5.00", "4191.000 D 53.80 0.00 1.35", "1101.000 D 178.38 0.00 4.46",
        "2103.000 H 32.17 0.00 0.80", "4199.000 H 0.01 0.00 0.01"},
       {"1301.000 H 600.00 0.00 15.00", "5101.000 D 600.00 0.00 15.00"}},
      {"dollars, on the customer's dollar account",
       [](SalesEntry& t) {
         // This row moves the customer's dollar documents from 1101 to 1102, an account kept in
         // dollars. Only that line fills the own currency column, with 122.00, so the column
         // cannot balance and the case turns that check off.
         t.sql("INSERT INTO AUXRUB (AuxRTipo, AuxRNro, Cod_moneda, AuxRImputa) VALUES ('DXV', 5, 2, 1102)");
         t.document("FC", 4, "122", "22", 2);
         t.line("FC", 4, 1, {1001, "1", "100", "100", "22", "2000", "50"});
       },
       "FC", 4,
       {"4101.000 H 4000.00 0.00 100.00", "1102.000 D 4880.00 122.00 122.00", "2103.000 H 880.00 0.00 22.00"},
       {"1301.000 H 2000.00 0.00 50.00", "5101.000 D 2000.00 0.00 50.00"},
       false},
      {"credit note reverses every side",
       [](SalesEntry& t) {
         t.document("NC", 5, "1220", "220");
         // Same accounts as an invoice with the sides exchanged: the customer is credited and the
         // goods go back into stock, 1301 on the debit side.
         t.line("NC", 5, 1, {1001, "1", "1000", "1000", "22", "300", "7.5"});
       },
       "NC", 5,
       {"4101.000 D 1000.00 0.00 25.00", "1101.000 H 1220.00 0.00 30.50", "2103.000 D 220.00 0.00 5.50"},
       {"1301.000 D 300.00 0.00 7.50", "5101.000 H 300.00 0.00 7.50"}},
      {"goods sold for others carry no cost",
       [](SalesEntry& t) {
         t.document("FC", 6, "122", "22");
         // The line does carry a cost of 30 pesos, so the empty cost entry comes from the
         // product's CT subfamily and not from a missing cost.
         t.line("FC", 6, 1, {1003, "1", "100", "100", "22", "30", "0.75"});
       },
       "FC", 6,
       {"4103.000 H 100.00 0.00 2.50", "1101.000 D 122.00 0.00 3.05", "2103.000 H 22.00 0.00 0.55"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // The preference outlives fresh(), and two cases switch it to 'S'; it is put back before each
    // setup so that the order of the cases does not matter.
    exec("UPDATE PREFVE SET PrefSepDes = 'N'");
    c.setup(*this);
    pasiven2(c.type, c.number);
    EXPECT_EQ(briefs(k_sales), c.sales);
    EXPECT_EQ(briefs(k_costs), c.costs);
    expect_balanced(k_sales, c.own_balanced);
    expect_balanced(k_costs, true);
    EXPECT_EQ(posted_entry(c.type, c.number), k_sales);
    EXPECT_TRUE(audits().empty());
  }
}

// Five lines of 0.13 pesos, each 0.00 dollars, whose customer line is 0.02
// dollars: every line's conversion is rounded, so even within a document's
// confirmation (where a wider gap refuses it) the rounding line takes the
// two cents of the dollar column and the entry is posted.
TEST_P(SalesEntry, EveryLinesConversionCountsTowardsTheColumnsRounding) {
  // Five times 0.13 is 0.65, and with 0.14 of tax 0.79. At 40 pesos to the dollar 0.13 and 0.14
  // both round to 0.00, while 0.79 gives 0.01975, rounded to 0.02.
  document("FC", 8, "0.79", "0.14");
  for (long n = 1; n <= 5; ++n) line("FC", 8, n, {1001, "1", "0.13", "0.13", "22"});
  {
    // The inner block ends the scope before the checks, so only the posting runs as part of a
    // document's confirmation.
    FaultScope scope(FaultScope::Document);
    EXPECT_NO_THROW(pasiven2("FC", 8));
  }
  EXPECT_EQ(posted_entry("FC", 8), k_sales);
  expect_balanced(k_sales, true);
  EXPECT_TRUE(audits().empty());
  // The rounding line is the last one posted; its national amount is zero because the pesos
  // already agree, and only the dollar column needs it.
  EXPECT_EQ(briefs(k_sales).back(), "4199.000 H 0.00 0.00 0.02");
}

TEST_P(SalesEntry, LinesCarryConceptVoucherFolderAndBranch) {
  document("FC", 1, "1220", "220");
  line("FC", 1, 1, {1001, "2", "500", "1000", "22", "300", "7.5"});
  // Without a branch on the document the lines have to find one elsewhere; sector and section are
  // set to see which lines take them over.
  exec("UPDATE DOCUME SET SucuCod = 0, Cod_sector = 4, Cod_seccio = 6");
  pasiven2("FC", 1);
  std::vector<JournalLine> got = lines(k_sales);
  ASSERT_EQ(got.size(), 3u);
  // Type in 7 characters, number in 7 and customer in 6, parted by single spaces, fill the
  // voucher's 22 characters exactly.
  const std::string voucher = fit_width("FC", 7) + " " + "      1" + " " + "     5";
  for (const JournalLine& l : got) {
    EXPECT_EQ(l.voucher, fit_width(voucher, 22));
    EXPECT_EQ(l.branch, 1);  // no branch on the document nor the workstation
    EXPECT_EQ(l.rate_date, Date(2026, 3, 2));
  }
  // The product's line comes first and is checked for the document's sector and section; the
  // customer's line has sector 0.
  EXPECT_EQ(got[0].concept_text, fit_width("TORNILLO", 30));
  EXPECT_EQ(got[0].sector, 4);
  EXPECT_EQ(got[0].section, 6);
  EXPECT_EQ(got[1].concept_text, fit_width("ANA PEREZ", 30));
  // Account 1101 belongs to rubro 11, whose folder type is CLIE; the folder number is then the
  // customer's. The tax line's folder type stays blank.
  EXPECT_EQ(got[1].folder_type, "CLIE");
  EXPECT_EQ(got[1].folder_number, 5);
  EXPECT_EQ(got[1].sector, 0);
  EXPECT_EQ(got[2].concept_text, fit_width("ANA PEREZ", 30));
  EXPECT_EQ(got[2].folder_type, "    ");
  Header h = header(k_sales);
  EXPECT_EQ(h.kind, "V");
  EXPECT_EQ(h.branch, 0);  // the entry keeps the document's branch as stored
  EXPECT_EQ(header(k_costs).kind, "X");
  EXPECT_EQ(header(k_costs).journal, k_journal_cost);
}

TEST_P(SalesEntry, PostedOnceAndOnlyWhenConfirmed) {
  document("FC", 1, "1220", "220");
  line("FC", 1, 1, {1001, "2", "500", "1000", "22", "300", "7.5"});
  pasiven2("FC", 1);
  const Lines first = briefs(k_sales);
  ASSERT_EQ(first.size(), 3u);
  // The second call must leave the journal as it was: five lines in all, three of sales and two of
  // cost, and one audit message naming the document.
  pasiven2("FC", 1);
  EXPECT_EQ(briefs(k_sales), first);
  EXPECT_EQ(count("LINAST"), 5);
  EXPECT_EQ(audits(), Lines{"(V)Asiento Existente: FC           1      5"});

  struct Case {
    const char* name;
    // Each update spoils one condition of a document that would otherwise be posted. Both are
    // passed over without an audit message, unlike a document that already has an entry.
    const char* update;
  } cases[] = {{"not yet confirmed", "DocuStatus = -1"}, {"negative entry number", "DocuNAsie = -1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    document("FC", 1, "1220", "220");
    line("FC", 1, 1, {1001, "2", "500", "1000", "22", "300", "7.5"});
    exec(std::string("UPDATE DOCUME SET ") + c.update);
    pasiven2("FC", 1);
    EXPECT_EQ(count("LINAST"), 0);
    EXPECT_EQ(count("CABAST"), 0);
    EXPECT_TRUE(audits().empty());
  }
  // The document of the last case is still stored, and its negative number has not been
  // overwritten. The call after this one names a document that does not exist, which posts nothing
  // either.
  EXPECT_EQ(posted_entry("FC", 1), -1);
  pasiven2("FC", 99);
  EXPECT_EQ(count("LINAST"), 0);
}

TEST_P(SalesEntry, BlockedPeriodIsAuditedLineByLine) {
  // The blocking date lies after the document's 2 March, so every line of both entries falls in
  // the blocked period.
  exec("INSERT INTO CONPRE (Con_pre, DeFecAS) VALUES (0, '2026-03-31')");
  document("FC", 1, "1220", "220");
  line("FC", 1, 1, {1001, "2", "500", "1000", "22", "300", "7.5"});
  pasiven2("FC", 1);
  // The messages follow the order of posting: the product's sales line, its two cost lines, then
  // the customer and the tax. A block is only reported here; all five lines are still written and
  // the document gets its entry number.
  EXPECT_EQ(audits(), (Lines{"Violación de Bloqueo Asto. 101 Lin. 1", "Violación de Bloqueo Asto. 102 Lin. 1",
                             "Violación de Bloqueo Asto. 102 Lin. 2", "Violación de Bloqueo Asto. 101 Lin. 2",
                             "Violación de Bloqueo Asto. 101 Lin. 3"}));
  EXPECT_EQ(count("LINAST"), 5);
  EXPECT_EQ(posted_entry("FC", 1), k_sales);
}

// These documents have no rows in DOCULI. The total less the tax, 122 - 22 = 100, goes as one line
// to an account chosen by the document, and no cost of sales arises.
TEST_P(SalesEntry, SingleLineDocuments) {
  struct Case {
    const char* name;
    std::string type;
    const char* update;
    Lines sales;
    // What DocuDUA must hold afterwards: for the reserve, the text that marked it is replaced by
    // the account used, 2105.500; in the other cases it stays blank.
    const char* dua;
  } cases[] = {
      {"NCRF on the discount item", "NCRF", "DocuCodIva = 3",
       {"4191.000 D 100.00 0.00 2.50", "1101.000 H 122.00 0.00 3.05", "2103.000 D 22.00 0.00 0.55"}, ""},
      {"debit type on the surcharge item", "DC", "DocuCodIva = 3",
       {"4190.000 H 100.00 0.00 2.50", "1101.000 D 122.00 0.00 3.05", "2103.000 H 22.00 0.00 0.55"}, ""},
      {"tax code 16 leaves the tax to rounding", "DC", "DocuCodIva = 16",
       {"4190.000 H 100.00 0.00 2.50", "1101.000 D 122.00 0.00 3.05", "4199.000 H 22.00 0.00 0.55"}, ""},
      {"reserve", "DC", "DocuCodIva = 3, DocuDUA = 'RESERVA12'",
       {"2105.500 H 100.00 0.00 2.50", "1101.000 D 122.00 0.00 3.05", "2103.000 H 22.00 0.00 0.55"},
       "2105.500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    document(c.type, 8, "122", "22");
    exec(std::string("UPDATE DOCUME SET ") + c.update);
    pasiven2(c.type, 8);
    EXPECT_EQ(briefs(k_sales), c.sales);
    EXPECT_EQ(count("CABAST"), 1);  // no cost-of-sales entry
    StatementDef q = {"X90101", "SELECT DocuDUA FROM DOCUME WHERE DocuNro = 8", {b_char(10)}, {}};
    Statement s(q, "TEST");
    ASSERT_EQ(s.fetch_first(), 0);
    EXPECT_EQ(s.s(1), fit_width(c.dua, 10));
    s.closable();
  }
}

TEST_P(SalesEntry, DocumentDiscountsScaleTheTaxBase) {
  // Cost of sales is switched off, so the sales entry is the only header expected at the end.
  exec("UPDATE PREFVE SET PrefCstVta = 'N'");
  document("FC", 9, "625.86", "112.86");
  exec("UPDATE DOCUME SET DocuDto1 = 10, DocuDto2 = 5");
  // The line has no discount of its own, so the reduction from 600 to 513 comes from the document
  // alone. With PrefSepDes at 'N' it lowers the revenue line and no discount line appears.
  line("FC", 9, 1, {1001, "1", "600", "600", "22"});
  pasiven2("FC", 9);
  // 600 x 0.9 x 0.95 = 513.00; 22 % of it 112.86.
  EXPECT_EQ(briefs(k_sales), (Lines{"4101.000 H 513.00 0.00 12.83", "1101.000 D 625.86 0.00 15.65",
                                    "2103.000 H 112.86 0.00 2.82"}));
  EXPECT_EQ(count("CABAST"), 1);
}

TEST_P(SalesEntry, FolderRules) {
  exec("INSERT INTO AUXRUB (AuxRTipo, AuxRNro, Cod_moneda, AuxRImputa) VALUES ('OBR', 4, 1, 1105)");
  // Folder ORDT 3 is associated with GE02 44, so the lines carry that folder. COBR 3 has CarpDepo
  // 4, which finds the auxiliary row 'OBR' 4 and moves the customer's line to 1105, leaving the
  // folder blank. GE01 7 keeps its type with number 0, and XYZW 8, which has no row in FOLDER,
  // goes through unchanged.
  struct Case {
    const char* name;
    const char* folder;
    long number;
    const char* expected_type;
    long expected_number;
    const char* customer_account;
  } cases[] = {
      {"associated folder", "ORDT", 3, "GE02", 44, "1101.000"},
      {"GE folders keep their type only", "GE01", 7, "GE01", 0, "1101.000"},
      {"CO folders post to the auxiliary account", "COBR", 3, "    ", 0, "1105.000"},
      {"other folders stay", "XYZW", 8, "XYZW", 8, "1101.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    // fresh() has just emptied AUXRUB, so the row the COBR case depends on is inserted for each
    // case.
    exec("INSERT INTO AUXRUB (AuxRTipo, AuxRNro, Cod_moneda, AuxRImputa) VALUES ('OBR', 4, 1, 1105)");
    exec("INSERT INTO FOLDER (CarpTipo, CarpNro, CarpDepo, AsoCarpTip, AsoCarpNro) VALUES ('ORDT', 3, 0, 'GE02', 44)");
    exec("INSERT INTO FOLDER (CarpTipo, CarpNro, CarpDepo, AsoCarpTip, AsoCarpNro) VALUES ('COBR', 3, 4, ' ', 0)");
    document("FC", 1, "1220", "220");
    exec(std::string("UPDATE DOCUME SET CarpTipo = '") + c.folder + "', CarpNro = " + std::to_string(c.number));
    line("FC", 1, 1, {1001, "2", "500", "1000", "22", "300", "7.5"});
    pasiven2("FC", 1);
    std::vector<JournalLine> got = lines(k_sales);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].folder_type, c.expected_type);
    EXPECT_EQ(got[0].folder_number, c.expected_number);
    EXPECT_EQ(got[1].account.to_string(3), c.customer_account);
    // The cost entry has to carry the same folder type as the sales entry.
    EXPECT_EQ(lines(k_costs).at(0).folder_type, c.expected_type);
  }
}

TEST_P(SalesEntry, FifoCostFillsAnEmptyLinePrice) {
  exec("UPDATE SPRF SET PrefCriter = 'FIFO'");
  document("FC", 1, "244", "44");
  line("FC", 1, 1, {1001, "2", "100", "200", "22"});
  line("FC", 1, 2, {1001, "2", "100", "-0", "22"});  // a second line with its own price
  // The second line gets a price of its own and a net of 0, so the document's 244 is still the
  // first line's 200 plus 44 of tax.
  exec("UPDATE DOCULI SET Precio2 = 12.5, DocuNetoLi = 0 WHERE DocuNroLin = 2");
  pasiven2("FC", 1);
  // Only the empty price is filled with the unit cost; the 12.5 already there is kept.
  EXPECT_EQ(number("SELECT Precio2 FROM DOCULI WHERE DocuNroLin = 1"), dec("8.25"));
  EXPECT_EQ(number("SELECT Precio2 FROM DOCULI WHERE DocuNroLin = 2"), dec("12.5"));
  // Both lines cost 2 x 8.25 = 16.50 pesos and 2 x 0.20 = 0.40 dollars, so the second line's own
  // price of 12.5 has no part in its cost.
  EXPECT_EQ(briefs(k_costs), (Lines{"1301.000 H 16.50 0.00 0.40", "5101.000 D 16.50 0.00 0.40",
                                    "1301.000 H 16.50 0.00 0.40", "5101.000 D 16.50 0.00 0.40"}));
}

// Tests written with TEST_P run only once their fixture is instantiated with parameters.
BREVANT_ALL_BACKENDS(SalesEntry);

}  // namespace
}  // namespace brevant
