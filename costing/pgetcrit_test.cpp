// The installation's costing criterion on both servers.
#include "testing/costing/stock_fixture.h"

namespace brevant::stock_test {
namespace {

using CriterionTest = StockDb;

// Rebuilds SPRF for each case and compares the criterion that comes back with the expected one.
// The cases separate a blank or NULL preference, which gives "POND" whatever was passed, from a
// missing row, which keeps a passed "UCOM".
TEST_P(CriterionTest, CostingCriterionOfTheInstallation) {
  struct Case {
    const char* row;  // SPRF row 0's criterion, or none
    const char* passed;
    const char* expected;
  } cases[] = {
      {"'FIFO'", "    ", "FIFO"}, {"'    '", "UCOM", "POND"}, {"NULL", "UCOM", "POND"},
      {nullptr, "    ", "POND"}, {nullptr, "UCOM", "UCOM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row ? c.row : "no row");
    exec("DELETE FROM SPRF");
    // Row 1 is a decoy: "HIST" must not come back even when row 0 is absent.
    exec("INSERT INTO SPRF (SPrfCod, PrefCriter) VALUES (1, 'HIST')");
    if (c.row) exec(std::string("INSERT INTO SPRF (SPrfCod, PrefCriter) VALUES (0, ") + c.row + ")");
    std::string criterion = c.passed;
    pgetcrit(criterion);
    EXPECT_EQ(criterion, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, CriterionTest, ::testing::ValuesIn(brevant::testing::all_backends()),
                         backend_label);

}  // namespace
}  // namespace brevant::stock_test
