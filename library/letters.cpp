// Amounts in words: one grammar of five groups of three digits, three ways
// of writing the words.
#include "library/letters.h"

#include <cstdio>

#include "library/text.h"

namespace brevant::xkernel {

namespace {

// Turns an amount into words by splitting its whole part into five groups of three digits, written
// from the highest down, each followed by its scale word, with the cents as a fraction at the end.
// The public functions differ only in the Style they pass to in_words. The table words carry their
// own trailing blank, so they are joined without separators and the last blank is trimmed before
// the cents.
const char* const k_units[] = {"",     "uno ",  "dos ",  "tres ", "cuatro ",
                               "cinco ", "seis ", "siete ", "ocho ", "nueve "};
const char* const k_teens[] = {"diez ",      "once ",       "doce ",      "trece ",
                               "catorce ",   "quince ",     "dieciseis ", "diecisiete ",
                               "dieciocho ", "diecinueve "};
// The first three entries are never read: 10 to 19 come from k_teens, and 20 to 29 are built from
// "veinte " or "veinti".
const char* const k_tens[] = {"", "", "", "treinta ", "cuarenta ", "cincuenta ",
                              "sesenta ", "setenta ", "ochenta ", "noventa "};
const char* const k_hundreds[] = {"",             "",            "doscientos ",
                                  "trescientos ", "cuatrocientos ", "quinientos ",
                                  "seiscientos ", "setecientos ", "ochocientos ",
                                  "novecientos "};

enum class Style { Accented, Plain, Upper };

struct Words {
  Style style;
  std::string out;

  // Every word of the tables follows the style's case; "y " never does.
  void word(const std::string& w) { out += style == Style::Upper ? upper(w) : w; }
  void conjunction() { out += "y "; }
  std::string singular(const char* base) const {
    // The accented form is UTF-8, the encoding of every text of the program.
    if (style == Style::Accented) return std::string(base) + "\xC3\xB3n, ";
    return std::string(base) + "on, ";
  }
};

std::string in_words(const Decimal& amount, Style style) {
  Decimal cents_amount = amount.round_cents();
  // Tested after rounding, so an amount that rounds up to 10^15 is refused too. The bound keeps
  // the whole part within the 15 digits that the buffer and the groups hold.
  if (cents_amount.sign() < 0 || cents_amount >= Decimal(1000000000000000LL)) return "";
  long long whole = cents_amount.to_integer();
  int cents = static_cast<int>(((cents_amount - Decimal(whole)) * Decimal(100)).to_integer());

  char digits[16];
  std::snprintf(digits, sizeof digits, "%015lld", whole);
  int group[6];  // group[5] billions .. group[1] units
  for (int g = 5; g >= 1; --g) {
    // For 1234 the digits are 000000000001234: group 2 starts at 9 and reads 001, group 1 starts
    // at 12 and reads 234.
    int at = (5 - g) * 3;
    group[g] = (digits[at] - '0') * 100 + (digits[at + 1] - '0') * 10 + (digits[at + 2] - '0');
  }

  Words w{style, ""};
  for (int g = 5; g >= 1; --g) {
    int c = group[g] / 100, d = group[g] / 10 % 10, u = group[g] % 10;
    if (c == 1) {
      w.word(d == 0 && u == 0 ? "cien " : "ciento ");
    } else if (c > 1) {
      w.word(k_hundreds[c]);
    }
    if (d == 1) {
      w.word(k_teens[u]);
    } else {
      if (d == 2) {
        // "veinti" has no trailing blank, so the unit joins it: 21 gives "veintiuno".
        w.word(u == 0 ? "veinte " : "veinti");
      } else if (d > 2) {
        w.word(k_tens[d]);
        if (u != 0) w.conjunction();
      }
      if (u == 1) {
        // Before a scale word the one is shortened: 21000 is "veintiun mil", while 21 ends in
        // "uno".
        w.word(g == 1 ? "uno " : "un ");
      } else if (u > 1) {
        w.word(k_units[u]);
      } else if (g == 1 && whole == 0) {
        // Only a whole part of zero gets this word; in 1000 the empty last group adds nothing.
        w.word("cero ");
      }
    }
    switch (g) {
      case 5:
        if (group[5] != 0) w.word(group[5] == 1 ? w.singular("bill") : "billones, ");
        break;
      case 4:
        // The word for millions is left to the next group, which writes it even when its own
        // digits are 000: 5000000000 is "cinco mil millones, ".
        if (group[4] != 0) w.word("mil ");
        break;
      case 3:
        // One million alone is singular; after thousands of millions the
        // word stays plural ("un mil un millones").
        if (group[3] != 0 || group[4] != 0)
          w.word(group[3] == 1 && group[4] == 0 ? w.singular("mill") : "millones, ");
        break;
      case 2:
        if (group[2] != 0) w.word("mil ");
        break;
      default: break;
    }
  }
  char tail[16];
  // Cents below 10 are padded with a blank, not a zero: 5 gives " 5/100.".
  std::snprintf(tail, sizeof tail, "%2d", cents);
  return rtrim_blanks(w.out) + " con " + tail + "/100.";
}

}  // namespace

void xLetter(const Decimal& amount, std::string& text) { text = in_words(amount, Style::Accented); }

void xUpperLetter(const Decimal& amount, std::string& text) { text = in_words(amount, Style::Upper); }

std::string xLetra(const Decimal& amount) { return in_words(amount, Style::Plain); }

}  // namespace brevant::xkernel
