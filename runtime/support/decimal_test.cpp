#include "runtime/support/decimal.h"

#include <functional>

#include <gtest/gtest.h>

using brevant::Decimal;

TEST(Decimal, ParsesAndFormats) {
  struct Case { const char* in; int places; const char* out; } cases[] = {
      {"12.5", 2, "12.50"},   {" -0.005 ", 2, "-0.01"}, {"0.004", 2, "0.00"},
      {"1234567890123.45", 2, "1234567890123.45"},     {"7", -1, "7"},
      {"0.10000", -1, "0.1"}, {"+3.", 0, "3"},          {"2.5", 0, "3"},
      {"-2.5", 0, "-3"},      {"999999999999999", 0, "999999999999999"},
      // Whole parts past 64 bits, the scale's last place and beyond it.
      {"123456789012345678901234567.5", -1, "123456789012345678901234567.5"},
      {"-18446744073709551616.25", 2, "-18446744073709551616.25"},
      {"18446744073709551615", 0, "18446744073709551615"},
      {"0.0000000001", 10, "0.0000000001"},  {"1.5", 12, "1.500000000000"}, {"0", -1, "0"},
  };
  for (const auto& c : cases) {
    auto d = Decimal::parse(c.in);
    ASSERT_TRUE(d) << c.in;
    EXPECT_EQ(d->to_string(c.places), c.out) << c.in;
  }
  for (const char* bad : {"", "  ", "abc", "1.2.3", "-", "1e3"}) EXPECT_FALSE(Decimal::parse(bad)) << bad;
}

TEST(Decimal, ArithmeticIsExact) {
  EXPECT_EQ(Decimal::from_text("0.1") + Decimal::from_text("0.2"), Decimal::from_text("0.3"));
  EXPECT_EQ((Decimal(10) / Decimal(3)).to_string(4), "3.3333");
  EXPECT_EQ((Decimal(2) / Decimal(3)).round(2).to_string(), "0.67");
  EXPECT_EQ((Decimal::from_text("19.99") * Decimal(3)).to_string(), "59.97");
  EXPECT_EQ(Decimal(5) / Decimal(0), Decimal(0));
  EXPECT_EQ(Decimal::from_text("123.456").trunc(2).to_string(), "123.45");
  EXPECT_EQ(Decimal::from_text("-123.456").trunc(2).to_string(), "-123.45");
  EXPECT_EQ(Decimal::from_text("1234").round(-2).to_string(), "1200");
  EXPECT_EQ(Decimal::from_text("1.26").round_to_step(Decimal::from_text("0.05")).to_string(), "1.25");
  EXPECT_EQ(Decimal::from_text("1.275").round_to_step(Decimal::from_text("0.05")).to_string(), "1.3");
  EXPECT_LT(Decimal(-1), Decimal(0));
}

// Each named step rounds halves away from zero at its own place.
TEST(Decimal, NamedRoundingSteps) {
  struct Case { const char* in; const char* whole; const char* tenths; const char* cents; const char* price; } cases[] = {
      {"2.5", "3", "2.5", "2.5", "2.5"},
      {"-2.5", "-3", "-2.5", "-2.5", "-2.5"},
      {"1.25", "1", "1.3", "1.25", "1.25"},
      {"0.005", "0", "0", "0.01", "0.005"},
      {"-0.00005", "0", "0", "0", "-0.0001"},
      {"19.99994999", "20", "20", "20", "19.9999"},
  };
  for (const auto& c : cases) {
    Decimal d = Decimal::from_text(c.in);
    EXPECT_EQ(d.round_whole().to_string(), c.whole) << c.in;
    EXPECT_EQ(d.round_tenths().to_string(), c.tenths) << c.in;
    EXPECT_EQ(d.round_cents().to_string(), c.cents) << c.in;
    EXPECT_EQ(d.round_price().to_string(), c.price) << c.in;
  }
}

TEST(Decimal, FromDoubleTakesTheShortestReading) {
  EXPECT_EQ(Decimal::from_double(0.1).to_string(), "0.1");
  EXPECT_EQ(Decimal::from_double(1.005, 2).to_string(), "1.01");  // the text 1.005, not 1.00499...
  EXPECT_EQ(Decimal::from_double(123456789012345.0).to_string(), "123456789012345");
  EXPECT_EQ(Decimal::from_double(1e-12).to_string(), "0");
  EXPECT_DOUBLE_EQ(Decimal::from_text("-42.125").to_double(), -42.125);
}

// Products and quotients whose working value passes 128 bits (a tenth of a
// cent times a tenth of a cent already takes 67) come out exact, rounded
// once at the tenth decimal: the VAT of a rate times its running sum, a
// line of quantity times price near 1e17 times its rate.
TEST(Decimal, ProductsAndQuotientsPastOneHundredTwentyEightBitsAreExact) {
  struct Case {
    const char* a;
    char op;
    const char* b;
    const char* result;
  } cases[] = {
      {"1561824000", '*', "1561824000", "2439294206976000000"},
      {"-1561824000.37", '*', "1561824000.41", "-2439294208194222720.1517"},
      {"1561824000", '*', "-0.5", "-780912000"},
      {"99999998900000001", '*', "0.22", "21999999758000000.22"},
      {"8661024000.25", '/', "0.0000000003", "28870080000833333333.3333333333"},
      {"9999999999999999999999999999", '/', "7", "1428571428571428571428571428.4285714286"},
      {"-1000000000000000000000000000", '/', "0.3", "-3333333333333333333333333333.3333333333"},
      {"0.00000000005", '*', "-1", "-0.0000000001"},  // a half at the last place, away from zero
  };
  for (const auto& c : cases) {
    const Decimal a = Decimal::from_text(c.a), b = Decimal::from_text(c.b);
    EXPECT_EQ((c.op == '*' ? a * b : a / b).to_string(), c.result) << c.a << c.op << c.b;
  }
  // The VAT's running sum in proportion: its document's cents times the
  // share booked, over the whole.
  const Decimal cents = Decimal::from_text("1561824000"), half = Decimal::from_text("780912000");
  EXPECT_EQ((cents * half / cents).to_string(), "780912000");
}

// A result the type can't hold (past about 1.7e28) throws DecimalOverflow
// and leaves the operand as it was; the largest it holds does not.
TEST(Decimal, ResultsPastTheRangeThrowInsteadOfWrapping) {
  const Decimal top = Decimal::from_text("9999999999999999999999999999");
  const Decimal big = Decimal(9223372036854775807LL);
  struct Case {
    const char* what;
    std::function<Decimal()> op;
  } cases[] = {
      {"sum", [&] { return top + top; }},
      {"difference", [&] { return -top - top; }},
      {"product", [&] { return big * big; }},
      {"product of a fraction", [&] { return top * Decimal::from_text("1.7014118347"); }},
      {"quotient", [&] { return top / Decimal::from_text("0.1"); }},
      {"rounding up past the top", [&] { return (top * Decimal::from_text("1.7")).round(-28); }},
      {"integer part past 64 bits", [&] { return Decimal((big * Decimal(2)).to_integer()); }},
  };
  for (const auto& c : cases) EXPECT_THROW(c.op(), brevant::DecimalOverflow) << c.what;
  Decimal kept = top;
  EXPECT_THROW(kept += top, brevant::DecimalOverflow);
  EXPECT_EQ(kept, top);
  EXPECT_THROW(kept *= top, brevant::DecimalOverflow);
  EXPECT_EQ(kept, top);
  // At the edges, no overflow.
  EXPECT_EQ((top * Decimal(1)).to_string(), "9999999999999999999999999999");
  EXPECT_EQ((top * Decimal::from_text("1.7")).round(-27).to_string(), "17000000000000000000000000000");
  EXPECT_EQ((top - top).to_string(), "0");
  EXPECT_EQ(big.to_integer(), 9223372036854775807LL);
  EXPECT_EQ((-big).to_integer(), -9223372036854775807LL);
  EXPECT_EQ((big * Decimal(1000000000) / Decimal(1000000000)).to_string(), "9223372036854775807");
}
