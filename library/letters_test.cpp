// Amounts in words over a table of amounts, in the three writings.
#include "library/letters.h"

#include <gtest/gtest.h>

namespace brevant::xkernel {
namespace {

// Compares whole texts, cents included, with tables of amounts. D turns each amount's text into a
// Decimal, and lower runs the accented writing, which most tables use; xLetra and xUpperLetter are
// checked where case or accent makes a difference. The expected texts have two blanks after "con"
// when the cents have one digit, because the cents are padded to two places.
Decimal D(const char* text) { return Decimal::from_text(text); }

std::string lower(const Decimal& amount) {
  // The starting text shows that xLetter replaces what the caller's string held, also when the
  // result is empty.
  std::string text = "before";
  xLetter(amount, text);
  return text;
}

// Goes from zero to the highest amount that can be written: the single words up to twenty, the
// joined "veinti" forms, the "y" between tens and units, "cien" against "ciento", then the scale
// words. 5000000000 has no millions digits of its own and must still end in "millones, ".
TEST(Letters, LowerCaseTable) {
  struct Case {
    const char *amount, *words;
  } cases[] = {
      {"0", "cero con  0/100."},
      {"1", "uno con  0/100."},
      {"7", "siete con  0/100."},
      {"10", "diez con  0/100."},
      {"15.05", "quince con  5/100."},
      {"16", "dieciseis con  0/100."},
      {"20", "veinte con  0/100."},
      {"21", "veintiuno con  0/100."},
      {"29", "veintinueve con  0/100."},
      {"31", "treinta y uno con  0/100."},
      {"40", "cuarenta con  0/100."},
      {"99.99", "noventa y nueve con 99/100."},
      {"100", "cien con  0/100."},
      {"101", "ciento uno con  0/100."},
      {"110", "ciento diez con  0/100."},
      {"555", "quinientos cincuenta y cinco con  0/100."},
      {"1000", "un mil con  0/100."},
      {"1234.56", "un mil doscientos treinta y cuatro con 56/100."},
      {"21000", "veintiun mil con  0/100."},
      {"100000", "cien mil con  0/100."},
      {"101000", "ciento un mil con  0/100."},
      {"1000000", "un mill\xC3\xB3n, con  0/100."},
      {"2500000", "dos millones, quinientos mil con  0/100."},
      {"21000001", "veintiun millones, uno con  0/100."},
      {"5000000000", "cinco mil millones, con  0/100."},
      {"1000000000000", "un bill\xC3\xB3n, con  0/100."},
      {"3000000000000", "tres billones, con  0/100."},
      {"999999999999999.99",
       "novecientos noventa y nueve billones, novecientos noventa y nueve mil novecientos "
       "noventa y nueve millones, novecientos noventa y nueve mil novecientos noventa y nueve "
       "con 99/100."},
  };
  for (const Case& c : cases) EXPECT_EQ(lower(D(c.amount)), c.words) << c.amount;
}

// Each group once singular (001) and once plural (002), alone and under the
// groups above it: the million word is singular only when no thousands of
// millions stand before it.
TEST(Letters, EachGroupSingularAndPluralUnderTheGroupsAboveIt) {
  // 1001000000 has 001 in both the thousands of millions and the millions, so it reads "un mil un
  // millones". 1000001000000 has 000 in the thousands of millions, so its single million is
  // singular again although a billion stands before it.
  struct Case {
    const char *amount, *words;
  } cases[] = {
      {"1", "uno con  0/100."},
      {"2", "dos con  0/100."},
      {"1001", "un mil uno con  0/100."},
      {"2002", "dos mil dos con  0/100."},
      {"1001000", "un mill\xC3\xB3n, un mil con  0/100."},
      {"2002000", "dos millones, dos mil con  0/100."},
      {"1000000000", "un mil millones, con  0/100."},
      {"1001000000", "un mil un millones, con  0/100."},
      {"2001000000", "dos mil un millones, con  0/100."},
      {"2002000000", "dos mil dos millones, con  0/100."},
      {"21001000001", "veintiun mil un millones, uno con  0/100."},
      {"1000001000000", "un bill\xC3\xB3n, un mill\xC3\xB3n, con  0/100."},
      {"1001001000000", "un bill\xC3\xB3n, un mil un millones, con  0/100."},
      {"2002002000000", "dos billones, dos mil dos millones, con  0/100."},
      {"2000000001000", "dos billones, un mil con  0/100."},
  };
  for (const Case& c : cases) EXPECT_EQ(lower(D(c.amount)), c.words) << c.amount;
  // The other two writings follow the same grammar.
  EXPECT_EQ(xLetra(D("2001000000")), "dos mil un millones, con  0/100.");
  std::string upper;
  // " con " is added after the words and does not pass through the style's case, so it stays in
  // lower case here.
  xUpperLetter(D("1001000000"), upper);
  EXPECT_EQ(upper, "UN MIL UN MILLONES, con  0/100.");
}

// The rounding has to come before the whole part is taken: 0.995 becomes 1.00 and reads "uno", and
// 20.999 becomes 21.00. 0.004 rounds down and leaves no cents.
TEST(Letters, AmountsBelowOneAreWrittenAsCero) {
  struct Case {
    const char *amount, *words;
  } cases[] = {
      {"0.5", "cero con 50/100."},
      {"0.05", "cero con  5/100."},
      {"0.004", "cero con  0/100."},
      // Cents that round to a whole carry into the amount.
      {"0.995", "uno con  0/100."},
      {"20.999", "veintiuno con  0/100."},
  };
  for (const Case& c : cases) EXPECT_EQ(lower(D(c.amount)), c.words) << c.amount;
}

TEST(Letters, AmountsThatCannotBeWrittenGiveTheEmptyText) {
  // -0.5 has no whole units, yet its sign alone refuses it. The last amount is the first one with
  // 16 digits, one cent above the highest that can be written.
  for (const char* amount : {"-1", "-0.5", "1000000000000000"}) {
    EXPECT_EQ(lower(D(amount)), "") << amount;
    EXPECT_EQ(xLetra(D(amount)), "") << amount;
  }
}

// The million and billion rows show the ending without accent in both writings, and their plurals,
// which have no accent in any style. 31 shows the "y" staying in lower case between capitals.
TEST(Letters, ThreeWritingsOfOneGrammar) {
  struct Case {
    const char *amount, *letra, *upper;
  } cases[] = {
      {"1000000", "un millon, con  0/100.", "UN MILLON, con  0/100."},
      {"2000000", "dos millones, con  0/100.", "DOS MILLONES, con  0/100."},
      {"1000000000000", "un billon, con  0/100.", "UN BILLON, con  0/100."},
      {"2000000000000", "dos billones, con  0/100.", "DOS BILLONES, con  0/100."},
      {"31", "treinta y uno con  0/100.", "TREINTA y UNO con  0/100."},
      {"121.5", "ciento veintiuno con 50/100.", "CIENTO VEINTIUNO con 50/100."},
      {"0", "cero con  0/100.", "CERO con  0/100."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xLetra(D(c.amount)), c.letra) << c.amount;
    std::string text;
    xUpperLetter(D(c.amount), text);
    EXPECT_EQ(text, c.upper) << c.amount;
  }
}

}  // namespace
}  // namespace brevant::xkernel
