// The lot side of a movement line on both servers: which pending rows apply,
// what they add to lots, depot lot stock and pallets, rows moved between
// depots, and the commit.
#include "testing/costing/stock_fixture.h"

namespace brevant::stock_test {
namespace {

// The helpers work on document 10 and product 500, so rows are told apart by system, type, line,
// account, depot, lot and pallet. Each test runs once per backend.
class LotTest : public StockDb {
 protected:
  void SetUp() override {
    StockDb::SetUp();
    // A skip raised in the base set-up only returns from that function, so without this check the
    // next line would still run.
    if (IsSkipped()) return;
    product(500, k_lots);
  }
  struct Pending {
    const char* lot;
    const char* qty;
    long packages = 0;
    long depot = 1;
    long pallet = 0;
    long account = 7;
    long status = -1;
    long line = 1;
  };
  // LoteMovFec starts at a date far from today, so a test can see that applying the row stamps it.
  void pending(const char* system, const char* type, const Pending& r) {
    exec("INSERT INTO STKLOT (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, LoteCod, PallNro, LoteProd, "
         "LoteMovFec, StkLCant, StkLStat, StkLBlts) VALUES (" + lit(system, 3) + ", " + lit(type, 7) + ", 10, " +
         std::to_string(r.account) + ", " + std::to_string(r.line) + ", " + std::to_string(r.depot) + ", " +
         lit(r.lot, 15) + ", " + std::to_string(r.pallet) + ", 500, '0001-01-01', " + r.qty + ", " +
         std::to_string(r.status) + ", " + std::to_string(r.packages) + ")");
  }
  // Quantity and stock start equal, so a check after the call shows which of the two pairs was
  // changed.
  void lot(const char* code, const char* amount = "10", long packages = 5) {
    exec("INSERT INTO LOTES (LoteCod, Cod_prod, LoteCant, LoteBlts, LoteStkP, LoteStkB) VALUES (" + lit(code, 15) +
         ", 500, " + amount + ", " + std::to_string(packages) + ", " + amount + ", " + std::to_string(packages) + ")");
  }
  static std::string of_lot(const char* code) { return " WHERE LoteCod = " + lit(code, 15); }
  Decimal lotes(const char* column, const char* code) { return num(std::string("SELECT ") + column + " FROM LOTES" + of_lot(code)); }
  Decimal lotdep(const char* column, const char* code, long depot) {
    return num(std::string("SELECT ") + column + " FROM LOTDEP" + of_lot(code) + " AND Cod_deposi = " +
               std::to_string(depot));
  }
  // Filters by lot and depot but not by line or account; the tests using it hold one row per lot
  // and depot.
  Decimal stklot(const char* column, const char* code, long depot = 1) {
    return num(std::string("SELECT ") + column + " FROM STKLOT" + of_lot(code) + " AND Cod_deposi = " +
               std::to_string(depot));
  }
  void apply(const char* system, const char* type, const char* qty, long account = 7, long line = 1,
             long depot = 1) {
    pactlotes(system, type, 10, account, line, depot, dec(qty), k_today);
  }
};

TEST_P(LotTest, AppliedRowMovesItsLotAndDepotStock) {
  // Both pallets start in depot 9, so an end in depot 1 proves a move and 9 proves none.
  exec("INSERT INTO PALLETS (PallNro, PallDepo) VALUES (12, 9)");
  exec("INSERT INTO PALLETS (PallNro, PallDepo) VALUES (13, 9)");
  struct Case {
    const char* name;
    const char* system;
    Pending row;
    // LOTES amounts after (quantity, packages, stock, stock in packages), LOTDEP, the pallet's depot
    const char* cant;
    long blts;
    const char* stkp;
    long stkb;
    const char* depot_stock;
    long pallet_depot;
  } cases[] = {
      {"sale", "VEN", {"A", "-2", -1, 1, 0, 7, -1, 1}, "10", 5, "8", 4, "-2", 0},
      {"purchase on a pallet", "COM", {"B", "5", 1, 1, 12, 7, -1, 2}, "15", 6, "15", 6, "5", 1},
      {"outgoing on a pallet", "COM", {"C", "-3", 0, 1, 13, 7, -1, 3}, "7", 5, "7", 5, "-3", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    lot(c.row.lot);
    pending(c.system, "FC", c.row);
    // The movement's quantity is -1 even for the row of +5: for a type other than TMOV its sign is
    // not looked at.
    apply(c.system, "FC", "-1", 7, c.row.line);
    EXPECT_EQ(lotes("LoteCant", c.row.lot), dec(c.cant));
    EXPECT_EQ(lotes("LoteBlts", c.row.lot), Decimal(c.blts));
    EXPECT_EQ(lotes("LoteStkP", c.row.lot), dec(c.stkp));
    EXPECT_EQ(lotes("LoteStkB", c.row.lot), Decimal(c.stkb));
    // No LOTDEP row is set up beforehand, so this checks the insert branch: the row's own amount
    // becomes the stock.
    EXPECT_EQ(lotdep("LoteStkD", c.row.lot, 1), dec(c.depot_stock));
    EXPECT_EQ(lotdep("LoteStBD", c.row.lot, 1), Decimal(c.row.packages));
    EXPECT_EQ(stklot("StkLStat", c.row.lot), Decimal());
    EXPECT_EQ(stklot("StkLCant", c.row.lot), dec(c.row.qty));
    EXPECT_EQ(day("SELECT LoteMovFec FROM STKLOT" + of_lot(c.row.lot)), k_today);
    if (c.row.pallet != 0) {
      EXPECT_EQ(num("SELECT PallDepo FROM PALLETS WHERE PallNro = " + std::to_string(c.row.pallet)),
                Decimal(c.pallet_depot));
    }
  }
}

TEST_P(LotTest, RowOfAnotherDepotMovesToTheMovementsDepot) {
  lot("A");
  pending("VEN", "FC", {"A", "-2", -1, 2, 0, 8});
  apply("VEN", "FC", "-2", 0);  // account 0: every account's rows
  EXPECT_EQ(lotdep("LoteStkD", "A", 1), dec("-2"));
  EXPECT_EQ(count("LOTDEP", "Cod_deposi = 2"), 0);
  EXPECT_EQ(count("STKLOT", "Cod_deposi = 2"), 0);
  EXPECT_EQ(stklot("StkLStat", "A"), Decimal());
  EXPECT_EQ(stklot("StkLCant", "A"), dec("-2"));
  EXPECT_EQ(stklot("StkLBlts", "A"), Decimal(-1));
  // The account comes from the row, not from the 0 passed in.
  EXPECT_EQ(stklot("StkMCuen", "A"), Decimal(8));
  EXPECT_EQ(stklot("LoteProd", "A"), Decimal(500));
  EXPECT_EQ(day("SELECT LoteMovFec FROM STKLOT" + of_lot("A")), k_today);
}

// A moved row whose key is already taken in the movement's depot is kept,
// applied, where it was, instead of vanishing with the refused insert.
TEST_P(LotTest, MovedRowMeetingItsKeyStaysInItsDepot) {
  lot("A");
  // Differs from the next row's key only in the depot, so moving that row to depot 1 collides with
  // this one.
  pending("VEN", "FC", {"A", "-1", 0, 1, 0, 7, 0});   // applied before, in the movement's depot
  pending("VEN", "FC", {"A", "-2", 0, 2, 0, 7, -1});  // pending in depot 2
  apply("VEN", "FC", "-2");
  EXPECT_EQ(count("STKLOT"), 2);
  EXPECT_EQ(stklot("StkLStat", "A", 2), Decimal());
  EXPECT_EQ(stklot("StkLCant", "A", 2), dec("-2"));
  EXPECT_EQ(stklot("StkLCant", "A", 1), dec("-1"));
  // The stock still counts in depot 1, where the movement is, though the row stays in depot 2; the
  // -1 applied before is not added again.
  EXPECT_EQ(lotdep("LoteStkD", "A", 1), dec("-2"));
}

TEST_P(LotTest, TransferAppliesRowsOfTheMovementsSign) {
  // A status of -1 means the row is still waiting, 0 that it was applied: -3 takes B, 3 takes A
  // and 0 takes C.
  struct Case {
    const char* qty;
    long line;
    long a, b, c;  // status of the rows +3 (A), -3 (B) and 0 (C) after the call
  } cases[] = {{"-3", 1, -1, 0, -1}, {"3", 2, 0, -1, -1}, {"0", 3, -1, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.qty);
    // The three rounds reuse lots A, B and C, so the line number tells their rows apart.
    const std::string line = " AND StkMLin = " + std::to_string(c.line);
    pending("STK", "TMOV", {"A", "3", 0, 1, 0, 7, -1, c.line});
    pending("STK", "TMOV", {"B", "-3", 0, 1, 0, 7, -1, c.line});
    pending("STK", "TMOV", {"C", "0", 0, 1, 0, 7, -1, c.line});
    apply("STK", "TMOV", c.qty, 7, c.line);
    EXPECT_EQ(num("SELECT StkLStat FROM STKLOT" + of_lot("A") + line), Decimal(c.a));
    EXPECT_EQ(num("SELECT StkLStat FROM STKLOT" + of_lot("B") + line), Decimal(c.b));
    EXPECT_EQ(num("SELECT StkLStat FROM STKLOT" + of_lot("C") + line), Decimal(c.c));
  }
  // other types apply rows of either sign
  pending("VEN", "FC", {"A", "1"});
  pending("VEN", "FC", {"B", "-1"});
  apply("VEN", "FC", "-1");
  EXPECT_EQ(count("STKLOT", "SisCod = 'VEN' AND StkLStat = 0"), 2);
}

TEST_P(LotTest, OnlyPendingRowsOfTheLineAndAccountApply) {
  lot("A");
  // The amounts 1, 2, 4 and 8 give a different total for each mix of rows, so the stock left shows
  // exactly which ones applied.
  pending("VEN", "FC", {"A", "-1", 0, 1, 0, 7, 0});      // applied already
  // Any negative status is pending, not just -1. Pallet 5 keeps the key apart from the row above.
  pending("VEN", "FC", {"A", "-2", 0, 1, 5, 7, -5});     // pending, another pallet
  pending("VEN", "FC", {"A", "-4", 0, 1, 6, 8, -1});     // another account
  pending("VEN", "FC", {"A", "-8", 0, 1, 7, 7, -1, 2});  // another line
  apply("VEN", "FC", "-3");
  EXPECT_EQ(lotes("LoteStkP", "A"), Decimal(8));
  EXPECT_EQ(count("STKLOT", "StkLStat = 0"), 2);
  // a second call finds nothing new
  apply("VEN", "FC", "-3");
  EXPECT_EQ(lotes("LoteStkP", "A"), Decimal(8));
  EXPECT_EQ(count("STKLOT", "StkLStat = 0"), 2);
}

TEST_P(LotTest, RowsAddUpAndAMissingLotStillMovesTheDepot) {
  lot("A");
  pending("COM", "FC", {"A", "4", 1, 1, 5});
  pending("COM", "FC", {"A", "3", 1, 1, 6});
  pending("COM", "FC", {"N", "2", 1});  // no LOTES row
  apply("COM", "FC", "10");
  // 10 + 4 + 3. The second row meets the LOTDEP row of the first and is added to it, giving 7 and
  // 2 packages.
  EXPECT_EQ(lotes("LoteStkP", "A"), Decimal(17));
  EXPECT_EQ(lotdep("LoteStkD", "A", 1), Decimal(7));
  EXPECT_EQ(lotdep("LoteStBD", "A", 1), Decimal(2));
  EXPECT_EQ(lotdep("LoteStkD", "N", 1), Decimal(2));
  EXPECT_EQ(count("STKLOT", "StkLStat = 0"), 3);
  // Lot N got depot stock without a lot row being created for it.
  EXPECT_EQ(count("LOTES"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, LotTest, ::testing::ValuesIn(brevant::testing::all_backends()), backend_label);

}  // namespace
}  // namespace brevant::stock_test
