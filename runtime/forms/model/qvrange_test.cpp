// The values each column type takes, at and past each boundary.
#include "runtime/forms/model/qvrange.h"

#include <gtest/gtest.h>

namespace brevant {
namespace {

// Runs one table of values through qv_column_takes, with numbers and texts on both sides of their
// limits and values of the wrong type for their column.
TEST(ColumnRange, EachTypeTakesUpToItsBoundary) {
  struct Case {
    const char* what;
    char type;
    int width, decimals;
    QVValue value;
    bool takes;
  };
  // The parse result is dereferenced unchecked, so each number text in the table must be well
  // formed.
  auto n = [](const char* text) { return QVValue(*Decimal::parse(text)); };
  // With 6 digits and 3 decimals the limit is 999.999: 999.9994 rounds down to it and passes,
  // 999.9996 rounds up to 1000 and fails. Each Ñ is two bytes in UTF-8, so "ÑÑÑ" is six bytes but
  // fits a width of 3 characters.
  const Case cases[] = {
      {"short integer at its digits", 'N', 4, 0, n("9999"), true},
      {"short integer past them", 'N', 4, 0, n("10000"), false},
      {"short integer, negative", 'N', 4, 0, n("-9999"), true},
      {"two digits past", 'N', 2, 0, n("100"), false},
      {"long integer at its digits", 'N', 9, 0, n("999999999"), true},
      {"long integer past them", 'N', 9, 0, n("1000000000"), false},
      {"wide integer", 'N', 15, 0, n("999999999999999"), true},
      {"wide integer past it", 'N', 15, 0, n("1000000000000000"), false},
      {"decimal at its digits", 'N', 6, 3, n("999.999"), true},
      {"decimal past them", 'N', 6, 3, n("1000"), false},
      {"decimal rounding past them", 'N', 6, 3, n("999.9996"), false},
      {"decimal rounded within", 'N', 6, 3, n("999.9994"), true},
      {"a text is no number", 'N', 4, 0, QVValue(std::string("1")), false},
      {"text at its width in letters of two bytes", 'C', 3, 0, QVValue(std::string("ÑÑÑ")), true},
      {"text past its width", 'C', 3, 0, QVValue(std::string("ÑÑÑÑ")), false},
      {"text padded with blanks", 'C', 3, 0, QVValue(std::string("ÑÑ     ")), true},
      {"bytes no UTF-8", 'C', 3, 0, QVValue(std::string("\xff")), false},
      {"a long text of any length", 'M', 0, 0, QVValue(std::string(5000, 'a')), true},
      {"a date", 'D', 0, 0, QVValue(Date(2026, 3, 15)), true},
      {"a text is no date", 'D', 0, 0, QVValue(std::string("15/03/26")), false},
      {"a datetime", 'T', 0, 0, QVValue(DateTime()), true},
  };
  for (const Case& c : cases) {
    // The case's description is printed on failure, since the loop gives all cases the same line.
    EXPECT_EQ(qv_column_takes(c.type, c.width, c.decimals, c.value), c.takes) << c.what;
  }
}

TEST(ColumnRange, MessagesNameTheFieldByItsLabel) {
  // The labels mix blanks, colons and comparison signs at their ends, in runs such as " : :", so
  // stripping a single sign would not be enough.
  const std::pair<const char*, const char*> labels[] = {
      {"Código >=", "Código"}, {"Nombre : :", "Nombre"}, {" Origen    >=", "Origen"}, {"RUT ::", "RUT"}};
  for (const auto& [label, name] : labels) EXPECT_EQ(qv_range_name(label), name) << label;
  EXPECT_EQ(qv_range_text("Código"), "Campo Código fuera de rango");
}

// Covers where the name in the message comes from: the range's own name first, then the trimmed
// label.
TEST(ColumnRange, ARangeNamesItsFieldOrTheLabel) {
  struct Case {
    QVRange range;
    const char* label;
    const char* text;
  };
  // With neither name nor label the message keeps both blanks around the missing name, hence the
  // double blank in the third case.
  const Case cases[] = {
      {{.min = Decimal(0), .name = "Ramo"}, "Código de ramo", "Campo Ramo fuera de rango"},
      {{.min = Decimal(0)}, " Días de Plazo ", "Campo Días de Plazo fuera de rango"},
      {{.min = Decimal(1)}, "", "Campo  fuera de rango"},
      {{.texts = {"C", "A", "I"}, .name = "Cotiza por", .name_alone = true}, "", "Cotiza por fuera de rango"},
  };
  for (const Case& c : cases) EXPECT_EQ(qv_range_text(c.range, c.label), c.text) << c.text;
}

TEST(ColumnRange, HoldsItsBoundsAndItsTexts) {
  // Both limits belong to the range: 0 and 30 are held, -1 and 31 are not.
  const QVRange iva = {.min = Decimal(0), .max = Decimal(30)};
  EXPECT_TRUE(iva.holds(Decimal(0)));
  EXPECT_TRUE(iva.holds(Decimal(30)));
  EXPECT_FALSE(iva.holds(Decimal(-1)));
  EXPECT_FALSE(iva.holds(Decimal(31)));
  // Texts are compared as given: the rule trims as its field reads.
  const QVRange flag = {.texts = {"", "N", "S"}};
  // The empty text is held only because the list names it.
  EXPECT_TRUE(flag.holds(std::string()));
  EXPECT_TRUE(flag.holds(std::string("S")));
  EXPECT_FALSE(flag.holds(std::string("S ")));
  EXPECT_FALSE(flag.holds(std::string("X")));
}

}  // namespace
}  // namespace brevant
