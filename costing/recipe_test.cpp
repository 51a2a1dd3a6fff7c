// Recipe explosion (versions, quantities carried down, merges, loops, the
// audit text) and the hourly labour value of a job position.
#include "testing/costing/cost_fixture.h"

namespace brevant::stock_test {
namespace {

using Recipes = CostDb;

TEST_P(Recipes, ExplodesEveryLevelAndMergesRepeatedMaterials) {
  // A: B (2 per 1), C (1 per 1); C: B (1 per 1); B: D (3 per 1).
  version(1, "2026-01-01");
  // The fourth argument is the product quantity the line is written for and the fifth the material
  // it takes: here 2 of material 2 for each 1 of product 1.
  line(1, "2026-01-01", 2, "1", "2", "UCOM");
  line(1, "2026-01-01", 3, "1", "1", "UCOM");
  version(3, "2026-01-01");
  line(3, "2026-01-01", 2, "1", "1", "UCOM");
  version(2, "2026-01-01");
  line(2, "2026-01-01", 4, "1", "3", "UCOM");
  std::vector<std::string> audits;
  set_recipe_audit([&](const std::string& t) { audits.push_back(t); });
  std::vector<ExplosionRow> table;
  long result = 0;
  // No version starts on 5 March, so the January recipes serve. "S" asks for every level, where
  // "N" stops at the first.
  pcalcpr2(1, Decimal(1), Date(2026, 3, 5), table, result, "S", Date());
  // The hook holds the local audits by reference, so it comes off before a failing ASSERT can
  // leave the test.
  set_recipe_audit(nullptr);
  // A different count must stop the test here, since the loop below indexes five rows of the
  // table.
  ASSERT_EQ(result, 5);
  // Materials with a recipe of their own show 0 required, as their need passes down a level. D is
  // reached by 2 B directly and 1 B through C, so its first row holds (2 + 1) * 3 = 9. The repeat
  // keeps its place with -1, a mark that rprocost_outcome filters out.
  struct Row {
    long material, parent;
    const char* required;
    const char* carried;
  } expected[] = {{2, 1, "0", "0"}, {3, 1, "0", "1"}, {4, 2, "9", "0"}, {2, 3, "0", "1"}, {4, 2, "-1", "0"}};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].material, expected[i].material);
    EXPECT_EQ(table[i].parent, expected[i].parent);
    EXPECT_EQ(table[i].required, dec(expected[i].required));
    EXPECT_EQ(table[i].carried, dec(expected[i].carried));
  }
  ASSERT_EQ(audits.size(), 1u);
  // One entry covers the whole explosion, and it shows the date asked for, not the start of the
  // version used.
  EXPECT_EQ(audits[0], "CalcPr2               1 05/03/26");
}

TEST_P(Recipes, VersionsQuantitiesAndLoops) {
  // 10: an older version (material 11) and the latest (material 12, 2 per 10).
  version(10, "2026-01-01");
  // A reference quantity of 0 makes the need fixed: 3 units of product 10 still take 4, not 12.
  line(10, "2026-01-01", 11, "0", "4", "UCOM");
  // Only an exact start date selects an older version. The case of 1 February gets this one
  // although it starts later, in May.
  version(10, "2026-05-01");
  // With a reference of 10 the need scales: 1 unit takes 1 * 2 / 10 = 0.2 and 5 units take 1.
  line(10, "2026-05-01", 12, "10", "2", "UCOM");
  // 20 lists itself; 30 lists 31, whose recipe lists 30; 40 lists 41 and 41 42, 42 41.
  version(20, "2026-01-01");
  line(20, "2026-01-01", 20, "1", "1", "PROD");
  version(30, "2026-01-01");
  line(30, "2026-01-01", 31, "1", "1", "PROD");
  version(31, "2026-01-01");
  line(31, "2026-01-01", 30, "1", "1", "PROD");
  version(40, "2026-01-01");
  line(40, "2026-01-01", 41, "1", "1", "PROD");
  version(41, "2026-01-01");
  line(41, "2026-01-01", 42, "1", "1", "PROD");
  version(42, "2026-01-01");
  line(42, "2026-01-01", 41, "1", "1", "PROD");
  struct Case {
    const char* name;
    long product;
    const char* quantity;
    Date date;
    const char* detail;
    long result;
    long material;
    const char* required;
  } cases[] = {
      {"a version starting on the date", 10, "3", Date(2026, 1, 1), "N", 1, 11, "4"},
      {"no version on the date: the latest", 10, "1", Date(2026, 2, 1), "N", 1, 12, "0.2"},
      {"the empty date: the latest", 10, "5", Date(), "N", 1, 12, "1"},
      {"no recipe", 99, "1", Date(), "N", -4, 0, "0"},
      {"first level: a product in its own recipe is a loop", 20, "1", Date(), "N", -2, 0, "0"},
      {"detail: a material listing the top product", 30, "1", Date(), "S", -1, 0, "0"},
      {"detail: a cycle below the top product ends", 40, "1", Date(), "S", -2, 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ExplosionRow> table;
    long result = 0;
    pcalcpr2(c.product, dec(c.quantity), c.date, table, result, c.detail, Date());
    EXPECT_EQ(result, c.result);
    // The cases that fail expect a negative code, and for them the table is not read.
    if (c.result > 0) {
      EXPECT_EQ(table[0].material, c.material);
      EXPECT_EQ(table[0].required, dec(c.required));
    }
  }
}

// The hourly value of position 7 on 31 March 2028: the period is February
// 2028 (29 days), schedules of 8 hours a day.
TEST_P(Recipes, HourlyValueFromLastMonthsPayroll) {
  exec("INSERT INTO HORARI (Cod_horari, Hxd_horari) VALUES (1, 8)");
  // Each concept gets the same number as its formula, so hade in a case line picks the formula
  // directly.
  for (int f : {1, 2, 3, 4, 5, 20, 40, 41}) {
    exec("INSERT INTO HABYDE (Cod_hade, Form_hade) VALUES (" + std::to_string(f) + ", " + std::to_string(f) + ")");
  }
  struct Line {
    const char* day;
    int hade;
    const char* type;
    const char* total;
    const char* qty;
  };
  // The value is total amount over total hours. Formula 2 turns days into hours by the schedule:
  // 800 / (10 * 8) = 10. Formula 5 adds its amount but no hours: (100 + 50) / 10 = 15. Formula 40
  // subtracts both: (200 - 50) / (20 - 10) = 15. Type "NR" still counts, because only a leading R
  // excludes a line: (100 + 10) / (10 + 10) = 5.5.
  struct Case {
    const char* name;
    // Goes into the INSERT as it stands, so a date carries its own SQL quotes and NULL has none.
    const char* left;  // leaving date or NULL
    std::vector<Line> lines;
    const char* value;
  } cases[] = {
      {"a monthly line stands for 240 hours", "NULL", {{"2028-02-10", 1, "N", "2400", "1"}}, "10"},
      {"a daily line", "NULL", {{"2028-02-10", 2, "N", "800", "10"}}, "10"},
      {"hours, both ends of the period", "NULL",
       {{"2028-02-01", 3, "N", "100", "10"}, {"2028-02-29", 4, "N", "100", "10"}}, "10"},
      {"lines of the current month and of January do not count", "NULL",
       {{"2028-02-15", 20, "N", "100", "10"}, {"2028-03-01", 3, "N", "900", "1"}, {"2028-01-31", 3, "N", "900", "1"}},
       "10"},
      {"amounts without hours raise the value", "NULL",
       {{"2028-02-15", 3, "N", "100", "10"}, {"2028-02-16", 5, "N", "50", "3"}}, "15"},
      {"formula 40 takes out amount and hours", "NULL",
       {{"2028-02-15", 3, "N", "200", "20"}, {"2028-02-16", 40, "N", "50", "10"}}, "15"},
      {"a type beginning with R is not counted", "NULL",
       {{"2028-02-15", 3, "N", "100", "10"}, {"2028-02-16", 3, "R", "900", "1"}, {"2028-02-17", 3, "NR", "10", "10"}},
       "5.5"},
      {"an unknown formula counts nothing", "NULL",
       {{"2028-02-15", 3, "N", "100", "10"}, {"2028-02-16", 41, "N", "900", "1"}}, "10"},
      {"left on the first day of the period: counts", "'2028-02-01'", {{"2028-02-10", 3, "N", "100", "10"}}, "10"},
      {"left the day before: does not", "'2028-01-31'", {{"2028-02-10", 3, "N", "100", "10"}}, "0"},
      {"no hours", "NULL", {{"2028-02-10", 5, "N", "100", "0"}}, "0"},
  };
  // February has no day 31, so this date also checks that the previous month is found from the
  // month and not by keeping the day.
  auto clock = std::make_shared<ManualClock>(DateTime(Date(2028, 3, 31), 10, 0, 0));
  auto previous = set_clock(clock);
  long position = 100;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new number for each case, used for both employee and position, keeps the payroll lines of
    // earlier cases out of the average.
    ++position;
    exec("INSERT INTO PERSON (Cod_per, Cod_cargo, Cod_horari, Fecegr_per) VALUES (" + std::to_string(position) +
         ", " + std::to_string(position) + ", 1, " + c.left + ")");
    for (const Line& l : c.lines)
      exec("INSERT INTO SUEUNI (Cod_per, Fech_liq, Cod_hade, Liq_tipo, Liq_total, Liq_cantid) VALUES (" +
           std::to_string(position) + ", '" + l.day + "', " + std::to_string(l.hade) + ", " + lit(l.type, 3) + ", " +
           l.total + ", " + l.qty + ")");
    // No case expects -7, so an expected 0 proves that pvalhora wrote the result and did not just
    // leave it alone.
    Decimal value = dec("-7");
    pvalhora(0, position, value);
    EXPECT_EQ(value, dec(c.value));
  }
  Decimal none = dec("-7");
  pvalhora(0, 999, none);
  EXPECT_EQ(none, Decimal()) << "a position without employees";
  set_clock(previous);
}

INSTANTIATE_TEST_SUITE_P(Backends, Recipes, ::testing::ValuesIn(brevant::testing::all_backends()), backend_label);

}  // namespace
}  // namespace brevant::stock_test
