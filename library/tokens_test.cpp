// Tokens and ranges: token sequences and range texts as tables.
#include "library/tokens.h"

#include <gtest/gtest.h>

namespace brevant::xkernel {
namespace {

// Checks the tokenizer and the ranges mostly through tables of inputs and expected results,
// calling the free functions as well as the members. D builds the decimals to compare with, and
// all_tokens runs a prepared tokenizer to its end, so its options must be set beforehand. The
// range tests go through parseRange, with a non-empty code wherever the text has to be parsed.
Decimal D(const char* text) { return Decimal::from_text(text); }

// The empty field in "a,b,,c" vanishes, so "c" is token 3. The rows also pin the default tab
// separator, quotes that don't match and stay, and a newline that ends a token although only the
// comma separates.
TEST(Tokens, XtokenTable) {
  struct Case {
    const char* text;
    std::optional<std::string> sep;
    long n;
    const char* expected;
  } cases[] = {
      {"a,b,,c", ",", 3, "c"},          {"uno dos", ",", 1, "uno dos"},
      {"'x y'", ",", 1, "x y"},         {"\"x\",'y'", ",", 2, "y"},
      {"a ,b", ",", 1, "a "},           {"a,b", ",", 3, ""},
      {"a,b", ",", 0, ""},              {"a\tb", std::nullopt, 2, "b"},
      {"  , ,x", ",", 1, "x"},          {"'", ",", 1, "'"},
      {"'ab\"", ",", 1, "'ab\""},       {"a;b,c", ";,", 3, "c"},
      {"linea1\nlinea2", ",", 2, "linea2"},
  };
  for (const Case& c : cases) EXPECT_EQ(xtoken(c.text, c.sep, c.n), c.expected) << c.text << " " << c.n;
}

// A copy of one step's results, needed because the next nextToken overwrites svalue and nvalue.
struct Token {
  int result;
  std::string text;
  Decimal number;
};

std::vector<Token> all_tokens(StringTokenizer& t) {
  std::vector<Token> out;
  while (t.hasMoreTokens()) {
    int r = nextToken(t);
    out.push_back({r, sToken(t), nToken(t)});
  }
  // The position is already past the end here, so nextToken must answer -1 however often it is
  // called.
  EXPECT_EQ(nextToken(t), -1);
  EXPECT_EQ(nextToken(t), -1);
  return out;
}

TEST(Tokens, NumbersAreTheLeadingDigits) {
  auto t = tokenizer("12,ab,3x", ",");
  t->parseNumbers();
  std::vector<Token> tokens = all_tokens(*t);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].result, 2);
  EXPECT_EQ(tokens[0].text, "12");
  EXPECT_EQ(tokens[0].number, D("12"));
  EXPECT_EQ(tokens[1].result, 1);
  EXPECT_EQ(tokens[1].number, D("0"));
  EXPECT_EQ(tokens[2].result, 1);
  EXPECT_EQ(tokens[2].text, "3x");
  // The digits before the "x" stay in nvalue although the token counts as text.
  EXPECT_EQ(tokens[2].number, D("3"));
}

TEST(Tokens, SeparatorsHandedBack) {
  auto t = tokenizer("a,,b", ",");
  t->returnSeparators();
  std::vector<std::string> texts;
  for (const Token& tk : all_tokens(*t)) texts.push_back(tk.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"a", ",", ",", "b"}));
}

TEST(Tokens, AVeryLongNumberDoesNotOverflow) {
  auto t = tokenizer(std::string(40, '9'), ",");
  t->parseNumbers();
  EXPECT_EQ(t->nextToken(), 2);
  // Accumulation stops once the number reaches 18 digits, so the 40 nines leave 18 of them, above
  // the 17 nines compared here.
  EXPECT_GT(t->nvalue, D("99999999999999999"));
}

// A bound is inclusive, and 3.5 lies in 3-5 because values are compared as decimals, not listed.
// The text "3" fails on its type, and the empty text is valid but holds nothing.
TEST(Ranges, MembershipTable) {
  struct Case {
    const char *type, *text;
    Value value;
    bool element;
  } cases[] = {
      {"N", "1,3-5", 1, true},        {"N", "1,3-5", 3, true},      {"N", "1,3-5", 4, true},
      {"N", "1,3-5", 5, true},        {"N", "1,3-5", D("3.5"), true}, {"N", "1,3-5", 2, false},
      {"N", "1,3-5", 6, false},       {"N", "1,3-5", "3", false},   {"N", "5-3", 4, false},
      {"N", "", 0, false},            {"N", "1,", 1, true},         {"N", " 7 , 9 ", 9, true},
      {"C", "b-d", "c", true},        {"C", "b-d", "e", false},     {"C", "b-d", 1, false},
      {"C", "abc", "abc ", true},
  };
  for (const Case& c : cases) {
    auto r = parseRange("X", c.type, c.text);
    EXPECT_TRUE(rangeValid(*r)) << c.text;
    EXPECT_EQ(rangeElement(*r, c.value), c.element) << c.text << " holds " << c.value;
  }
}

TEST(Ranges, ValidityTable) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"1-", false},  {"-1", false},  {"1,,2", false}, {"1--2", false}, {"1-2-3", false},
      {"", true},     {"1,", true},   {"1,3-5", true}, {"7", true},     {",", false},
  };
  for (const Case& c : cases) {
    auto r = parseRange("X", "N", c.text);
    EXPECT_EQ(rangeValid(*r), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(r->tope, -1);
      // With tope at -1 no pair is consulted, even those read before the error, so "1,,2" does not
      // hold 1.
      EXPECT_FALSE(rangeElement(*r, 1)) << c.text;
    }
  }
}

TEST(Ranges, AnEmptyCodeHoldsEveryValueOfItsType) {
  // "1--2" would be invalid under a non-empty code; here the text is never parsed.
  auto r = parseRange("", "N", "1--2");
  EXPECT_TRUE(rangeValid(*r));
  EXPECT_EQ(r->tope, -2);
  EXPECT_TRUE(rangeElement(*r, 123456));
  EXPECT_FALSE(rangeElement(*r, "x"));
}

}  // namespace
}  // namespace brevant::xkernel
