// A confirmation's unit of work writes what its folds keep only when it is
// written or committed, never as it is left by a fault; and inside a pass
// the master tables it names are answered from memory only while a unit is
// open inside the pass, the tills' own tables never.
#include <stdexcept>

#include <gtest/gtest.h>

#include "testing/daemon/confirm_fixture.h"
#include "daemon/confirmation_unit.h"

namespace brevant {
namespace {

class ConfirmationUnitTest : public ConfirmDb {
 protected:
  // A sale of one unit of the first product with stock in a depot, posted
  // into the unit's stock fold.
  void sale(ConfirmationUnit& unit, long line) {
    const Rows stocked = rows("SELECT Cod_prod, Cod_deposi FROM STKDEP ORDER BY Cod_prod, Cod_deposi", "ii");
    ASSERT_FALSE(stocked.empty());
    Decimal mn, mo, us;
    pstock2015(line, "VEN", "POND", std::stol(stocked[0][0]), Decimal(8), 1, clock().now().date,
               std::stol(stocked[0][1]), Decimal(-1), 0, "FC", 9100, 500, mn, mo, us, unit.stock());
  }
  Rows stock() { return rows("SELECT Cod_prod, Cod_deposi, Stk_deposi FROM STKDEP ORDER BY Cod_prod, Cod_deposi", "iid"); }
};

TEST_P(ConfirmationUnitTest, WritesWhatItKeptOnlyWhenWrittenNeverWhenLeftByAFault) {
  const Rows before = stock();
  const long movements = count("STKMOV");
  try {
    ConfirmationUnit unit;
    sale(unit, 1);
    throw std::runtime_error("the unit fails");
  } catch (const std::runtime_error&) {
    qv_rollback();
  }
  EXPECT_EQ(stock(), before);
  EXPECT_EQ(count("STKMOV"), movements);
  {
    ConfirmationUnit unit;
    sale(unit, 1);
    sale(unit, 2);
    EXPECT_EQ(count("STKMOV"), movements);  // kept
    EXPECT_TRUE(unit.commit());
  }
  EXPECT_NE(stock(), before);
  EXPECT_EQ(count("STKMOV"), movements + 2);
}

TEST_P(ConfirmationUnitTest, ThePassMasterTablesAreAnsweredInsideAUnitOnly) {
  static const StatementDef k_product = {"TUNIT1", "SELECT FIRST 1 Cod_prod FROM PRODUC WHERE Cod_prod > ?",
                                         {b_dec(15, 0)}, {b_long(9)}};
  static const StatementDef k_queue = {"TUNIT2", "SELECT FIRST 1 kvennro FROM KVENTA WHERE kvennro > ?",
                                       {b_long(7)}, {b_long(7)}};
  auto sent = [](const StatementDef& def) {
    const long before = QV_DB_RoundTrips(hconn_default).statements;
    Statement s(def, "TEST");
    s.set(1, 0L);
    s.fetch_first();
    s.closable();
    return QV_DB_RoundTrips(hconn_default).statements - before;
  };
  {
    KeptAnswers answers(confirmation_answer_tables(), 3600);
    {
      ConfirmationUnit unit;
      EXPECT_EQ(sent(k_product), 1);
      EXPECT_EQ(sent(k_product), 0);  // master data
      EXPECT_EQ(sent(k_queue), 1);
      EXPECT_EQ(sent(k_queue), 1);  // the tills' queue: always read
      unit.commit();
    }
    EXPECT_EQ(sent(k_product), 1);  // outside a unit every lookup reads
    {
      ConfirmationUnit unit;
      EXPECT_EQ(sent(k_product), 0);  // the next document of the pass, within the life
      unit.commit();
    }
  }
  ConfirmationUnit unit;
  EXPECT_EQ(sent(k_product), 1);  // the pass is over: nothing answered
  unit.commit();
}

BREVANT_ALL_BACKENDS(ConfirmationUnitTest);

}  // namespace
}  // namespace brevant
