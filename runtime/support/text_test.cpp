#include "runtime/support/text.h"

#include <gtest/gtest.h>

namespace brevant {
namespace {

// Blanks are the space unless a caller names more: a tab or a line end stays
// in a fixed-width column's text, and goes only where the caller says so.
TEST(Text, TrimsTheBlanksItIsGiven) {
  struct Case {
    const char* in;
    const char* blanks;
    const char* rtrimmed;
    const char* trimmed;
  } cases[] = {
      {"  AB C  ", " ", "  AB C", "AB C"},
      {"", " ", "", ""},
      {"    ", " ", "", ""},
      {"\tAB \t", " ", "\tAB \t", "\tAB \t"},
      {"\tAB \t", " \t", "\tAB", "AB"},
      {" x = 1\r\n", " \t", " x = 1\r\n", "x = 1\r\n"},
      {" x = 1\r\n", " \t\r\n", " x = 1", "x = 1"},
      {"AB", " ", "AB", "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(qv_rtrim(c.in, c.blanks), c.rtrimmed);
    EXPECT_EQ(qv_trim(c.in, c.blanks), c.trimmed);
  }
  EXPECT_EQ(qv_trim("  AB  "), "AB");
  EXPECT_EQ(qv_rtrim("\tAB  "), "\tAB");
}

TEST(Text, CapitalsWithAndWithoutTheAccentedLetters) {
  struct Case {
    const char* in;
    const char* upper;
    const char* ascii_upper;
  } cases[] = {
      {"select 1", "SELECT 1", "SELECT 1"},
      {"año ñandú", "AÑO ÑANDÚ", "AñO ñANDú"},
      {"pingüino é", "PINGÜINO É", "PINGüINO é"},
      {"÷ ÿ", "÷ ÿ", "÷ ÿ"},  // no capital in the same range
      {"Mixed_Case-9", "MIXED_CASE-9", "MIXED_CASE-9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(qv_upper(c.in), c.upper);
    EXPECT_EQ(qv_ascii_upper(c.in), c.ascii_upper);
  }
}

}  // namespace
}  // namespace brevant
