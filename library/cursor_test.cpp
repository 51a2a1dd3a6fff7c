// The result cursor: reading rows back, column lookups, open and closed.
#include "library/cursor.h"
#include "library/resultdef.h"

#include <gtest/gtest.h>

namespace brevant::xkernel {
namespace {

// Checks the process-wide cursor through its free functions, on a table of two rows whose second
// is given short, so that empty values turn up both inside a row and past the end. The cursor
// outlives a single test, so the fixture opens the table before each of its tests and closes it
// afterwards, and the tests outside it close it themselves.
ResultCursor prices() {
  ResultCursor c({{"CODIGO", 'N', 6, 0}, {"PRECIO1", 'N', 12, 2}, {"PRECIO2", 'N', 12, 2}, {"Nombre", 'C', 10, 0},
                  {"ALTA", 'D', 10, 0}});
  c.append({Value(1), Value(*Decimal::parse("10.50")), Value(11), Value("uno"), Value(Date(2024, 3, 1))});
  c.append({Value(2), Value(20)});  // the rest empty
  return c;
}

class Micursor : public ::testing::Test {
 protected:
  void SetUp() override { set_micursor(prices()); }
  void TearDown() override { xuse(""); }
};

TEST_F(Micursor, ReadsRowsInInsertionOrderThenEndsWithEmptyValues) {
  std::vector<std::string> seen;
  // The names are asked for in other capitals than the columns have, so the loop also covers the
  // lookup ignoring them.
  for (xgoTop(); !xeof(); xskip()) seen.push_back(plain_text(xvalue("codigo")) + ":" + xvalue("NOMBRE").text());
  EXPECT_EQ(seen, (std::vector<std::string>{"1:uno", "2:"}));
  // Past the end every column reads as its type's empty value, and skipping
  // further stays at the end.
  xskip();
  EXPECT_TRUE(xeof());
  EXPECT_EQ(xvalue("PRECIO1"), Value(Decimal(0)));
  EXPECT_EQ(xvalue("ALTA"), Value(Date()));
  EXPECT_EQ(xvalue("Nombre"), Value(""));
  xgoTop();
  EXPECT_EQ(xvalue("precio1"), Value(*Decimal::parse("10.5")));
}

TEST_F(Micursor, ShortRowsAreFilledWithTheEmptyValueOfEachColumn) {
  xgoTop();
  xskip();
  // The second row is current here, so these values come from append's filling and not from
  // reading past the end.
  EXPECT_EQ(xvalue("PRECIO2"), Value(Decimal(0)));
  EXPECT_EQ(xvalue("ALTA"), Value(Date()));
  EXPECT_EQ(xvalue("nombre"), Value(""));
  EXPECT_EQ(xvalue("SINCOLUMNA"), Value());
}

TEST_F(Micursor, FindAttGivesTheFirstColumnHoldingThePattern) {
  // "prec" is in both PRECIO1 and PRECIO2, and the earlier column wins.
  struct Case {
    const char* pattern;
    const char* found;
  } cases[] = {{"prec", "PRECIO1"}, {"CIO2", "PRECIO2"}, {"omb", "Nombre"}, {"xyz", ""}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(findAtt(c.pattern), c.found) << c.pattern;
}

TEST_F(Micursor, AssertAttWantsTheExactNameAndType) {
  // PRECIO begins PRECIO1 and has another type, so a lookup by prefix would show up as a wrong
  // answer.
  set_micursor(ResultCursor({{"CODIGO", 'N', 6, 0}, {"PRECIO", 'N', 12, 2}, {"PRECIO1", 'C', 5, 0}}));
  struct Case {
    const char *name, *type;
    bool ok;
  } cases[] = {
      {"precio", "N", true},  {"PRECIO", "C", false}, {"precio1", "N", false}, {"precio1", "C", true},
      {"PREC", "N", false},   {"precio", "", true},   {"nada", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(assertAtt(c.name, c.type), c.ok) << c.name << " " << c.type;
}

TEST(MicursorClosed, NothingOpenReadsAsNothing) {
  // Starts from a closed cursor, whatever ran before.
  xuse("");
  EXPECT_EQ(xSelect(), 0);
  EXPECT_EQ(micursor(), nullptr);
  EXPECT_TRUE(xeof());
  EXPECT_EQ(xvalue("CODIGO"), Value());
  EXPECT_EQ(findAtt("COD"), "");
  EXPECT_FALSE(assertAtt("CODIGO", ""));
  xgoTop();  // no cursor: nothing happens
  xskip();
  set_micursor(prices());
  EXPECT_EQ(xSelect(), 1);
  xuse("");
  EXPECT_EQ(xSelect(), 0);
}

TEST(MicursorReplaced, ANewCursorStartsAtItsFirstRow) {
  set_micursor(prices());
  xskip();
  xskip();
  ASSERT_TRUE(xeof());
  // prices() leaves its second row current, as append does, so reading CODIGO 1 below shows that
  // set_micursor itself goes to the top.
  set_micursor(prices());
  EXPECT_FALSE(xeof());
  EXPECT_EQ(xvalue("CODIGO"), Value(1));
  xuse("");
}

}  // namespace
}  // namespace brevant::xkernel
