// The array object: growth and tope, defaults of omitted arguments, find's
// equality, sort, columns, clone, dump and the error text of a failure.
#include "library/array.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace brevant::xkernel {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Checks the array classes and the procedures around them, one behaviour per test, with every test
// building its own arrays. Failures are tested through this helper, which runs a call and turns an
// ArrayError into its text, so that the wording can be matched; a call that succeeds gives a
// marker text instead. Other exceptions pass through to the test framework. Several tests loop
// over a small table of cases, where an omitted argument is written as nullopt.
std::string error_of(const std::function<void()>& call) {
  try {
    call();
  } catch (const ArrayError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Array, NewArrayHoldsFalseAndFindsNothing) {
  ArrayRef a = xarray(10, 10);
  EXPECT_EQ(xget(a, 3, 4), Value(false));
  EXPECT_EQ(a->tope, 0);
  // The search succeeds with 0 only because `tope` is 0 and no row is read; comparing 5 with a
  // false cell would fail on the kinds.
  EXPECT_EQ(xfind(a, 5), 0);
  EXPECT_EQ(xfind(a, "x"), 0);
}

TEST(Array, WriteBeyondRowsGrowsByStepAndRaisesTope) {
  ArrayRef a = xarray(10, 10);
  xset(a, 2, 2, 7);
  xset(a, 11, 2, "v");
  EXPECT_EQ(a->rows, 20);
  EXPECT_EQ(a->columns, 10);
  EXPECT_EQ(a->tope, 11);
  EXPECT_EQ(a->storage().size(), 20u);
  EXPECT_EQ(xget(a, 2, 2), Value(7));
  EXPECT_EQ(xget(a, 11, 2), Value("v"));
  EXPECT_EQ(xget(a, 20, 10), Value(false));
  // A write to a lower row must not bring `tope` back down.
  xset(a, 3, 1, "w");
  EXPECT_EQ(a->tope, 11);
}

TEST(Array, GrowthTable) {
  struct Case {
    long rows, write_row, expected_rows;
  } cases[] = {{5, 6, 15}, {200, 201, 210}, {1, 1, 1}, {1, 25, 31}};
  for (const Case& c : cases) {
    ArrayRef a = xarray(c.rows, 2);
    xset(a, c.write_row, 1, 1);
    EXPECT_EQ(a->rows, c.expected_rows) << c.rows << " written at " << c.write_row;
  }
}

TEST(Array, ColumnZeroOrOmittedReadsColumnOneButZeroFailsOnWrite) {
  ArrayRef a = xarray(3, 3);
  xset(a, 2, 1, "first");
  EXPECT_EQ(xget(a, 2), Value("first"));
  EXPECT_EQ(xget(a, 2, 0), Value("first"));
  // Reads replace column 0 by 1, but writes pass it on unchanged to the bounds check, which
  // rejects it.
  EXPECT_THAT(error_of([&] { xset(a, 2, 0, "x"); }), HasSubstr(" fila = 2 columna = 0"));
  EXPECT_THAT(error_of([&] { xset(a, 0, 1, "x"); }), HasSubstr(" fila = 0 columna = 1"));
  EXPECT_EQ(a->tope, 2);
}

TEST(Array, ErrorTextNamesDimensionsArgumentsAndDump) {
  ArrayRef a = xarray(20, 10);
  xset(a, 1, 1, 5);
  // Reading does not grow the array, so row 21 of 20 fails where a write would have added rows.
  std::string text = error_of([&] { xget(a, 21, 1); });
  EXPECT_THAT(text, HasSubstr("\n\nArray dimensions: 20 x 10\n"));
  EXPECT_THAT(text, HasSubstr("\nArray parameters: fila = 21 columna = 1\n\nArray dump:\n01: 5; .F.;"));
  EXPECT_THAT(text, HasSubstr("\n10: "));
  EXPECT_THAT(text, Not(HasSubstr("\n11: ")));
  // An omitted column is no numeric argument and is not named.
  EXPECT_THAT(error_of([&] { xget(a, 21); }), HasSubstr("Array parameters: fila = 21\n"));
}

TEST(Array, AssignFillsUpToColumnsAndNineteen) {
  ArrayRef five = xarray(2, 5);
  // Set beforehand to show that assigning three values resets the columns after them instead of
  // leaving them alone.
  xset(five, 1, 5, "old");
  xassign(five, 1, "a", "b", "c");
  EXPECT_EQ(xget(five, 1, 3), Value("c"));
  EXPECT_EQ(xget(five, 1, 4), Value(false));
  EXPECT_EQ(xget(five, 1, 5), Value(false));

  ArrayRef two = xarray(2, 2);
  xassign(two, 1, "a", "b", "c");
  EXPECT_EQ(xget(two, 1, 2), Value("b"));
  EXPECT_EQ(two->columns, 2);

  ArrayRef wide = xarray(1, 21);
  // Column 20 lies past the limit of 19, so it must survive an assignment of 21 values.
  xset(wide, 1, 20, "kept");
  std::vector<Value> many(21, Value(1));
  xassign(wide, 1, many);
  EXPECT_EQ(xget(wide, 1, 19), Value(1));
  EXPECT_EQ(xget(wide, 1, 20), Value("kept"));
  // Row 3 does not exist yet in this one-row array, so assign has to grow it as well.
  xassign(wide, 3, 9);
  EXPECT_EQ(wide->tope, 3);
}

TEST(Array, SortTable) {
  // Zero rows leaves the order alone, and 3 rows sorts the first three while the 5 stays last.
  // Both -1 and an omitted count take all four.
  struct Case {
    std::optional<long> filas, orden;
    std::vector<int> expected;
  } cases[] = {
      {0, std::nullopt, {30, 10, 20, 5}},
      {3, std::nullopt, {10, 20, 30, 5}},
      {3, 1, {30, 20, 10, 5}},
      {-1, 0, {5, 10, 20, 30}},
      {std::nullopt, 1, {30, 20, 10, 5}},
  };
  for (const Case& c : cases) {
    ArrayRef a = xarray(4, 2);
    int values[] = {30, 10, 20, 5};
    for (long r = 1; r <= 4; ++r) xassign(a, r, values[r - 1], "row" + std::to_string(r));
    xsort(a, 1, c.filas, c.orden);
    for (long r = 1; r <= 4; ++r) {
      EXPECT_EQ(xget(a, r, 1), Value(c.expected[r - 1])) << "row " << r;
    }
    // Whole rows move together.
    EXPECT_EQ(xget(a, 1, 2).text().substr(0, 3), "row");
    // Only the ascending case over three rows starts with 10, which was written together with
    // "row2", so the text shows that the second column moved along.
    if (c.expected[0] == 10) {
      EXPECT_EQ(xget(a, 1, 2), Value("row2"));
    }
  }
}

TEST(Array, SortOfWholeStorageKeepsUnwrittenRowsTogether) {
  ArrayRef a = xarray(5, 1);
  xset(a, 1, 1, 3);
  xset(a, 2, 1, 1);
  // All five rows are sorted, not only the two written. False sorts before the numbers, so the
  // result is false, false, false, 1, 3.
  xsort(a, 1);
  EXPECT_EQ(xget(a, 4, 1), Value(1));
  EXPECT_EQ(xget(a, 5, 1), Value(3));
  EXPECT_EQ(xget(a, 1, 1), Value(false));
}

TEST(Array, FindTable) {
  ArrayRef a = xarray(5, 2);
  xassign(a, 1, "abc", 1);
  xassign(a, 2, "ab  ", 2);
  xassign(a, 3, "ab", Date(2024, 3, 5));
  // Row 2 holds "ab" with trailing blanks and is found before row 3. A bound of 1 stops after
  // "abc", a bound of 0 reads nothing, and an omitted column means column 1.
  struct Case {
    Value sought;
    std::optional<long> col, bound;
    long expected;
  } cases[] = {
      {"ab", 1, std::nullopt, 2},
      {"ab ", 1, std::nullopt, 2},
      {"abc", std::nullopt, std::nullopt, 1},
      {"ab", 1, 1, 0},
      {"zz", 1, std::nullopt, 0},
      {2, 2, 2, 2},
      {"ab", 1, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(xfind(a, c.sought, c.col, c.bound), c.expected) << c.sought;
}

TEST(Array, FindFailures) {
  ArrayRef a = xarray(3, 1);
  xset(a, 1, 1, "x");
  xset(a, 2, 1, 1);
  // The number meets a text in row 1.
  EXPECT_THAT(error_of([&] { xfind(a, 1); }), StartsWith("Values of different kinds\n\n"));
  // A bound past the storage fails when the scan reaches it.
  xatope(a, 5);
  EXPECT_THAT(error_of([&] { xfind(a, "none"); }), Not(HasSubstr("(no error)")));
  // The match in row 1 ends the scan, so the later rows and the high `tope` do not matter.
  EXPECT_EQ(xfind(a, "x"), 1);
}

TEST(Array, QorarrayFindsByBeginningAndFailsWithBareMessage) {
  qorarray q(3, 1);
  q.set(1, 1, "abc");
  q.set(2, 1, "ab");
  q.tope = 2;
  // "abc" in row 1 begins with "ab", so it wins over the exact text in row 2; an empty text
  // matches there too.
  EXPECT_EQ(q.find("ab"), 1);
  EXPECT_EQ(q.find(""), 1);
  EXPECT_EQ(q.find("abc"), 1);
  q.set(1, 1, "xyz");
  EXPECT_EQ(q.find("abc"), 0);
  // Row 2 is shorter than the sought text, but only a blank is left over, so it matches. For "abc"
  // above, the leftover c prevented that.
  EXPECT_EQ(q.find("ab "), 2);
  EXPECT_EQ(error_of([&] { q.get(4, 1); }), "Row or column outside the array");
}

TEST(Array, CprowCopiesEveryColumnAndGrows) {
  ArrayRef a = xarray(2, 3);
  xassign(a, 1, 1, "b", true);
  // One step takes the 2 rows to 12, exactly the target row.
  xcprow(a, 1, 12);
  EXPECT_EQ(a->rows, 12);
  EXPECT_EQ(a->tope, 12);
  EXPECT_EQ(xget(a, 12, 3), Value(true));
  // Row 13 is rejected as a source before any growth, and cprow passes no row or column to the
  // error, so the parameter list is empty.
  EXPECT_THAT(error_of([&] { xcprow(a, 13, 1); }), HasSubstr("Array parameters:\n"));
}

TEST(Array, AddtoNeedsAValueOfTheSameKind) {
  ArrayRef a = xarray();
  // The new cell holds false, so not even a number can be added until the cell has been set to
  // one.
  EXPECT_THAT(error_of([&] { xaddto(a, 1, 1, 5); }), StartsWith("Values of different kinds"));
  xset(a, 1, 1, 0);
  xaddto(a, 1, 1, 5);
  xaddto(a, 1, 1, Decimal::from_text("0.25"));
  EXPECT_EQ(xget(a, 1, 1), Value(Decimal::from_text("5.25")));
  xset(a, 1, 1, "ab");
  xaddto(a, 1, 1, "c");
  EXPECT_EQ(xget(a, 1, 1), Value("abc"));
}

TEST(Array, InsertAndDeleteColumn) {
  ArrayRef a = xarray(2, 3);
  xassign(a, 1, "c1", "c2", "c3");
  xassign(a, 2, 1, 2, 3);
  xinscol(a, 2);
  EXPECT_EQ(a->columns, 4);
  EXPECT_EQ(a->rows, 2);
  EXPECT_EQ(xget(a, 1, 2), Value(false));
  EXPECT_EQ(xget(a, 2, 2), Value(false));
  EXPECT_EQ(xget(a, 1, 3), Value("c2"));
  EXPECT_EQ(xget(a, 1, 4), Value("c3"));
  // Deleting the inserted column brings the old columns 2 and 3 back to their places.
  xdelcol(a, 2);
  EXPECT_EQ(a->columns, 3);
  EXPECT_EQ(xget(a, 2, 2), Value(2));
  EXPECT_EQ(xget(a, 2, 3), Value(3));
  EXPECT_THAT(error_of([&] { xget(a, 1, 4); }), HasSubstr("Array dimensions: 2 x 3"));
}

TEST(Array, CloneCopiesCellsNotTopeAndIsIndependent) {
  ArrayRef inner = xarray(1, 1);
  ArrayRef a = xarray(8, 2);
  xset(a, 7, 1, "x");
  xset(a, 1, 2, inner);
  ArrayRef b = xclone(a);
  EXPECT_EQ(a->tope, 7);
  EXPECT_EQ(b->tope, 0);
  EXPECT_EQ(b->rows, 8);
  EXPECT_EQ(xget(b, 7, 1), Value("x"));
  EXPECT_EQ(xget(b, 1, 2).as<array>(), inner);  // the same nested object
  // The clone has its own cells, so this write must not show in `a`, although both hold the same
  // nested object.
  xset(b, 7, 1, "y");
  EXPECT_EQ(xget(a, 7, 1), Value("x"));
}

TEST(Array, CloneOfSubclassIsThatSubclass) {
  struct Named : array {
    // clone() creates its result through this override; without it the clone would be a plain
    // `array` and the cast below would give null.
    std::shared_ptr<array> make_same() const override { return std::make_shared<Named>(); }
  };
  auto n = std::make_shared<Named>();
  EXPECT_NE(std::dynamic_pointer_cast<Named>(n->clone()), nullptr);
}

TEST(Array, CopyTakesTheTablesDimensionsAndKeepsTope) {
  ArrayRef a = xarray(5, 5);
  xset(a, 4, 1, 1);
  xcopy(a, Table{{1, 2}, {3, 4}});
  EXPECT_EQ(a->rows, 2);
  EXPECT_EQ(a->columns, 2);
  // The mark stays at 4 although only 2 rows are left, because copying replaces the cells and
  // dimensions alone.
  EXPECT_EQ(a->tope, 4);
  EXPECT_EQ(xget(a, 2, 2), Value(4));
}

TEST(Array, DumpTable) {
  ArrayRef a = xarray(2, 2);
  xset(a, 1, 1, 5);
  xset(a, 1, 2, "a");
  EXPECT_EQ(a->dump(), "01: 5; a; \n02: .F.; .F.; \n");

  ArrayRef twelve = xarray(12, 1);
  xset(twelve, 3, 1, Date(2024, 3, 5));
  // The array holds a pointer to itself. The dump must print a fixed word for it, since going into
  // it would never end, and the cell is overwritten at the end because the reference count could
  // not reach zero otherwise.
  xset(twelve, 4, 1, twelve);
  std::string d = twelve->dump();
  EXPECT_THAT(d, HasSubstr("03: 05/03/2024; \n04: object; \n"));
  EXPECT_THAT(d, HasSubstr("10: .F.; \n"));
  EXPECT_THAT(d, Not(HasSubstr("11:")));
  xset(twelve, 4, 1, false);  // break the cycle
}

TEST(Array, CellsWrittenBeforeAFailureStay) {
  ArrayRef a = xarray(1, 2);
  xset(a, 1, 1, 0);
  // Row 15 is added before the kinds are compared: rows go from 1 over 11 to 21 and `tope` to 15,
  // and both stay after the failure.
  EXPECT_THAT(error_of([&] { xaddto(a, 15, 1, "x"); }), HasSubstr("fila = 15"));
  EXPECT_EQ(a->rows, 21);
  EXPECT_EQ(a->tope, 15);
}

}  // namespace
}  // namespace brevant::xkernel
