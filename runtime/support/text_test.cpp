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

// Widths count characters: a cut at or across the width never splits a
// multi-byte letter, and padding makes up the width in characters.
TEST(Text, FitsToAWidthInCharacters) {
  struct Case {
    const char* in;
    size_t width;
    size_t count;
    const char* left;
    const char* fitted;
  } cases[] = {
      {"FCABC", 7, 5, "FCABC", "FCABC  "},
      {"FCÑÑÑÑÑ", 7, 7, "FCÑÑÑÑÑ", "FCÑÑÑÑÑ"},
      {"FCÑÑÑÑÑÑ", 7, 8, "FCÑÑÑÑÑ", "FCÑÑÑÑÑ"},
      {"SUCURSAL-Ñ1", 10, 11, "SUCURSAL-Ñ", "SUCURSAL-Ñ"},
      {"Ñ", 3, 1, "Ñ", "Ñ  "},
      {"€uro", 2, 4, "€u", "€u"},
      {"𝄞ab", 1, 3, "𝄞", "𝄞"},
      {"abc", 0, 3, "", ""},
      {"", 2, 0, "", "  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(qv_char_count(c.in), c.count);
    EXPECT_EQ(qv_left_chars(c.in, c.width), c.left);
    EXPECT_EQ(qv_fit_chars(c.in, c.width), c.fitted);
    EXPECT_EQ(qv_char_count(qv_fit_chars(c.in, c.width)), c.width);
    EXPECT_TRUE(qv_valid_utf8(qv_fit_chars(c.in, c.width)));
  }
}

TEST(Text, TellsWellFormedUtf8) {
  struct Case {
    std::string in;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain", true},
      {"año €𝄞", true},
      {"\xC3", false},            // cut inside a letter
      {"FC\xC3\x91\xC3", false},  // the last letter cut
      {"\x91", false},            // a lone continuation byte
      {"\xC0\xAF", false},        // overlong '/'
      {"\xE0\x80\xAF", false},    // overlong three-byte form
      {"\xED\xA0\x80", false},    // a surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xFF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(qv_valid_utf8(c.in), c.valid);
  }
}

// Text from the queue on a console or a window: control characters and
// malformed bytes are shown as "?", one each, never passed on to drive the
// terminal; letters of any length stay as they are.
TEST(Text, ShowsControlCharactersAndMalformedBytesAsMarks) {
  struct Case {
    std::string in;
    bool plain;
    std::string shown;
  } cases[] = {
      {"FCÑÑÑÑÑ", true, "FCÑÑÑÑÑ"},
      {"año €𝄞", true, "año €𝄞"},
      {"", true, ""},
      {"FC\x1b[2J", false, "FC?[2J"},       // a screen-clearing escape
      {"A\rB\nC\tD", false, "A?B?C?D"},
      {"X\x7fY", false, "X?Y"},            // DEL
      {"X\xC2\x9bY", false, "X?Y"},        // C1 control (CSI), two bytes, one mark
      {std::string("N\0L", 3), false, "N?L"},
      {"FC\xC3", false, "FC?"},            // cut inside a letter
      {"\xFF\xFE", false, "??"},
      {"\xED\xA0\x80", false, "???"},      // a surrogate: each byte marked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(qv_plain_text(c.in), c.plain);
    EXPECT_EQ(qv_visible(c.in), c.shown);
    EXPECT_TRUE(qv_plain_text(qv_visible(c.in)));
  }
}

// Any text survives as one field of a tab-separated line and comes back
// as it was; a lone backslash at the end stays itself.
TEST(Text, FieldsOfATabSeparatedLine) {
  const std::string texts[] = {"", "plain", "a\tb", "line\nnext\r", "back\\slash", std::string("nul\0in", 6),
                               "ñandú", "ends with \\"};
  std::string line;
  for (size_t i = 0; i < std::size(texts); ++i) line += (i ? "\t" : "") + qv_field_escaped(texts[i]);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  const std::vector<std::string> back = qv_fields_of(line);
  ASSERT_EQ(back.size(), std::size(texts));
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], texts[i]) << i;
  EXPECT_EQ(qv_field_escaped(std::string("a\tb\0", 4)), "a\\tb\\0");
  EXPECT_EQ(qv_field_unescaped("tail\\"), "tail\\");
  EXPECT_EQ(qv_fields_of("x\t\ty"), (std::vector<std::string>{"x", "", "y"}));
}

}  // namespace
TEST(Text, Base64BothWaysAndWhatIsNotBase64) {
  // RFC 4648's own examples, and every byte value.
  const std::pair<const char*, const char*> known[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [bytes, text] : known) {
    EXPECT_EQ(qv_base64(bytes), text);
    EXPECT_EQ(qv_unbase64(text), std::optional<std::string>(bytes)) << text;
  }
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(qv_base64(all).find_first_not_of(
                "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(qv_unbase64(qv_base64(all)), all);
  for (const char* bad : {"Zg=", "Zg", "Z===", "=Zm9", "Zg==Zg==", "Zm9v\n", "Zm 9", "Zm-v", "Zm=v"})
    EXPECT_FALSE(qv_unbase64(bad)) << bad;
}

}  // namespace brevant
