// The last incoming date of a product on both servers.
#include "testing/costing/stock_fixture.h"

namespace brevant::stock_test {
namespace {

using LastIncomingTest = StockDb;

// Inserts each case's movements for a product of its own, then checks the date returned. The cases
// cover the sign of the quantity, several movements on one day and a product without incoming
// stock, which must give the empty date. A movement dated ahead counts too, since the lookup has
// no upper date limit.
TEST_P(LastIncomingTest, NewestMovementWithAPositiveQuantity) {
  struct Mov {
    const char* day;
    const char* system;
    const char* qty;
  };
  struct Case {
    const char* name;
    std::vector<Mov> movements;
    Date expected;
  } cases[] = {
      {"no movements", {}, Date()},
      {"only outgoing", {{"2026-03-10", "VEN", "-1"}, {"2026-03-12", "COM", "-2"}}, Date()},
      {"later outgoing ones are passed",
       {{"2026-03-10", "COM", "5"}, {"2026-03-12", "VEN", "-2"}, {"2026-03-15", "VEN", "-1"}}, Date(2026, 3, 10)},
      {"in and out on the newest date", {{"2026-03-10", "COM", "5"}, {"2026-03-15", "VEN", "-1"},
                                         {"2026-03-15", "STI", "2"}}, Date(2026, 3, 15)},
      {"a return after the purchase", {{"2026-03-10", "COM", "5"}, {"2026-03-14", "VEN", "1"}}, Date(2026, 3, 14)},
      {"quantity 0 does not count", {{"2026-03-18", "COM", "5"}, {"2026-03-20", "STK", "0"}}, Date(2026, 3, 18)},
      {"dated after today", {{"2026-03-18", "COM", "5"}, {"2026-08-01", "STK", "1"}}, Date(2026, 8, 1)},
  };
  long code = 800;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh code per case, starting at 801, keeps earlier cases' movements out of the result.
    ++code;
    long number = 0;
    // The running number tells apart movements of one case that share a day.
    for (const Mov& m : c.movements) movement(code, m.day, m.system, "X", ++number, m.qty, "1", "1");
    Date date(2020, 1, 1);  // comes in with a value
    pgetucof(code, date);
    EXPECT_EQ(date, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, LastIncomingTest, ::testing::ValuesIn(brevant::testing::all_backends()),
                         backend_label);

}  // namespace
}  // namespace brevant::stock_test
