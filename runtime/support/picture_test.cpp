// Display pictures: digits from the point outwards, separators only
// between digits, the sign before the first digit, and the overflow.
#include "runtime/support/picture.h"

#include <gtest/gtest.h>

namespace brevant {
namespace {

TEST(Picture, GroupsDigitsAsThePictureSays) {
  struct Case {
    const char *n, *picture, *shown;
  } cases[] = {
      {"123456789", "9,9,99,99,999", "1,2,34,56,789"},
      {"1234567", "9,9,99,99,999", "    12,34,567"},
      {"5", "9,9,99,99,999", "            5"},
      {"0", "9,9,99,99,999", "            0"},
      {"1234567890", "9,9,99,99,999", "*************"},
      {"1234.5", "9,999.99", "1,234.50"},
      {"9999.999", "9999.999", "9999.999"},
      {"12.0004", "9999.999", "  12.000"},
      {"-12", "9,999", "  -12"},
      {"-1234", "9,999", "*****"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv_picture(Decimal::from_text(c.n), c.picture), c.shown) << c.n;
}

}  // namespace
}  // namespace brevant
