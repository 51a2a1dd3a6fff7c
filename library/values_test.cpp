// Value, number and date functions: tables of inputs and their results.
#include "library/values.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/support/settings.h"
#include "testing/common/scripted_operator.h"
#include "testing/common/unique_name.h"

namespace brevant::xkernel {
namespace {

Decimal D(const char* text) { return Decimal::from_text(text); }

TEST(Values, RoundAndTrunc) {
  struct Case {
    const char *in, *round4, *trunc2;
  } cases[] = {
      {"1.15", "1.15", "1.15"},  // exact: 1.15 stays 1.15 when cut to cents
      {"-2.567", "-2.567", "-2.56"},
      {"1.23455", "1.2346", "1.23"},
      {"-1.23455", "-1.2346", "-1.23"},
      {"0.00004", "0", "0"},
      {"99.999", "99.999", "99.99"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(xround(D(c.in)), D(c.round4)) << c.in;
    EXPECT_EQ(xtrunc(D(c.in)), D(c.trunc2)) << c.in;
  }
}

TEST(Values, XminOfOneKind) {
  EXPECT_EQ(xmin(3, 2), Value(2));
  EXPECT_EQ(xmin("b", "a"), Value("a"));
  EXPECT_EQ(xmin(Date(2024, 1, 2), Date(2023, 12, 31)), Value(Date(2023, 12, 31)));
  EXPECT_EQ(xmin(1, "a"), Value(false));
}

TEST(Values, StrxTable) {
  struct Case {
    const char* n;
    int width;
    std::optional<int> decimals;
    const char* expected;
  } cases[] = {
      {"10.5", 10, 2, "10.5"},     {"10", 10, 2, "10"},       {"0", 6, 2, "0"},
      {"-3.1", 8, 2, "-3.1"},      {"100", 6, {}, "100"},     {"100.25", 4, 2, "100"},
      {"1234", 6, {}, "1234"},     {"1234", 3, {}, "***"},    {"-123", 3, {}, "***"},
      {"12.345", 5, 2, "12.35"},   {"12.345", 4, 2, "12.3"},  {"999.6", 3, 1, "***"},
      {"2.5", 5, {}, "3"},         {"-2.5", 5, 0, "-3"},      {"1.005", 10, 2, "1.01"},
      {"123456789", 10, {}, "123456789"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strx(D(c.n), c.width, c.decimals), c.expected) << c.n << " " << c.width;
  }
}

TEST(Values, XtransformTable) {
  struct Case {
    const char *n, *picture, *expected;
  } cases[] = {
      {"1234.5", "9,999.99", "1.234,50"},
      {"5", "9,999.99", "    5,00"},
      {"0.5", "999.99", "  0,50"},
      {"-12", "9,999", "  -12"},
      {"12345", "9,999", "*****"},
      {"1234567.891", "9,999,999.99", "1.234.567,89"},
  };
  for (const Case& c : cases) EXPECT_EQ(xtransform(D(c.n), c.picture), c.expected) << c.n;
}

TEST(Values, TruncxTable) {
  struct Case {
    const char* text;
    int length;
    const char* expected;
  } cases[] = {
      {"abcdefghij", 8, "abcde..."}, {"abcdefghij", 4, "abcd"}, {"  ab  ", 8, "ab"},
      {"abcdef", 6, "abcdef"},       {"abcdefg", 6, "abc..."},  {"ñandúes del sur", 8, "ñandú..."},
  };
  for (const Case& c : cases) EXPECT_EQ(truncx(c.text, c.length), c.expected) << c.text;
}

TEST(Values, WordWrapTable) {
  struct Case {
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"uno dos tres", 7, {"uno dos", "tres"}},
      {"abcdefghij", 4, {"abcd", "efgh", "ij"}},
      {"uno dos tres", 5, {"uno", "dos", "tres"}},
      {"  corto  ", 20, {"corto"}},
      {"ab\ncd", 2, {"ab", "cd"}},
      {"año más", 3, {"año", "más"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    EXPECT_EQ(applyWordWrap(c.text, c.width, lines), static_cast<int>(c.lines.size())) << c.text;
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(Values, WordWrapKeepsTheCallersEntriesBeyondItsLines) {
  std::vector<std::string> lines = {"x", "y", "z"};
  EXPECT_EQ(applyWordWrap("", 5, lines), 0);
  EXPECT_EQ(applyWordWrap("   ", 5, lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(applyWordWrap("hola", 5, lines), 1);
  EXPECT_EQ(lines, (std::vector<std::string>{"hola", "y", "z"}));
}

TEST(Values, PadLeft) {
  EXPECT_EQ(xPadL(42, 5, "0"), "00042");
  EXPECT_EQ(xPadL(D("-1.5"), 6, " "), "  -1.5");
  EXPECT_EQ(xPadL(Date(2024, 3, 5), 12, "*"), "**05/03/2024");
  EXPECT_EQ(xPadL("abcdef", 3, "0"), "abcdef");
}

TEST(Values, DateTexts) {
  EXPECT_EQ(dtosx(Date(2024, 3, 5)), "2024-03-05");
  EXPECT_EQ(dtosx(Date()), "   0-00-00");
  EXPECT_EQ(xdtoc(Date(2024, 3, 5), 1), "20240305");
  EXPECT_EQ(xdtoc(Date(2024, 3, 5), 0), "05/03/2024");
  EXPECT_EQ(xttoc(DateTime(Date(2024, 3, 5), 14, 7, 9)), "240305140709");
  EXPECT_EQ(ttocx(DateTime(Date(2024, 3, 5), 14, 7, 9)), "05/03/2024 14:07");
}

TEST(Values, DateDifferenceTable) {
  struct Case {
    Date start, end;
    int years, months, days;
  } cases[] = {
      {{2020, 3, 25}, {2024, 5, 20}, 4, 1, 25},
      {{2020, 5, 25}, {2024, 5, 20}, 3, 11, 25},
      {{2020, 8, 25}, {2024, 5, 20}, 3, 8, 25},
      {{2020, 8, 10}, {2024, 5, 20}, 3, 9, 10},
      {{2020, 3, 10}, {2024, 5, 20}, 4, 2, 10},
      {{2024, 5, 20}, {2024, 5, 20}, 0, 0, 0},
      {{2023, 12, 31}, {2024, 1, 1}, 0, 0, 1},  // L is December of the year before
      {{2024, 1, 31}, {2024, 3, 1}, 0, 1, 1},   // February 2024 has 29 days
      {{2023, 1, 30}, {2023, 3, 1}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    int y = -9, m = -9, d = -9;
    xaammdd(c.start, c.end, y, m, d);
    EXPECT_EQ(y, c.years) << c.start.day << "/" << c.start.month << "/" << c.start.year;
    EXPECT_EQ(m, c.months) << c.start.day << "/" << c.start.month << "/" << c.start.year;
    EXPECT_EQ(d, c.days) << c.start.day << "/" << c.start.month << "/" << c.start.year;
    EXPECT_EQ(xdifanios(c.start, c.end), c.years);
    EXPECT_EQ(xdifmeses(c.start, c.end), c.months);
    EXPECT_EQ(xdifdias(c.start, c.end), c.days);
  }
}

TEST(Values, DateDifferenceWithStartAfterEndWritesNothing) {
  int y = 7, m = 8, d = 9;
  xaammdd(Date(2024, 5, 21), Date(2024, 5, 20), y, m, d);
  EXPECT_EQ(y * 100 + m * 10 + d, 789);
  EXPECT_EQ(xdifanios(Date(2025, 1, 1), Date(2024, 1, 1)), 0);
  EXPECT_EQ(xdifmeses(Date(2025, 1, 1), Date(2024, 1, 1)), 0);
  EXPECT_EQ(xdifdias(Date(2025, 1, 1), Date(2024, 1, 1)), 0);
}

TEST(Values, TypeCodes) {
  EXPECT_EQ(xtype("a"), "C");
  EXPECT_EQ(xtype(1), "N");
  EXPECT_EQ(xtype(Date(2024, 1, 1)), "D");
  EXPECT_EQ(xtype(DateTime(Date(2024, 1, 1))), "T");
  EXPECT_EQ(xtype(true), "L");
  EXPECT_EQ(xtype(std::make_shared<Object>()), "O");
  EXPECT_TRUE(xisNull(Value::null()));
  EXPECT_FALSE(xisNull(Value()));
}

TEST(Values, CastTable) {
  DateTime t(Date(2024, 3, 5), 14, 7, 9);
  struct Case {
    Value in;
    const char* type;
    Value expected;
  } cases[] = {
      {D("12.5"), "C", "13"},
      {D("-12.5"), "C", "-13"},
      {"  42abc", "N", 42},
      {"-1.5", "N", D("-1.5")},
      {"abc", "N", 0},
      {true, "N", 0},
      {Date(2024, 3, 5), "C", "05/03/2024"},
      {"05/03/2024", "D", Date(2024, 3, 5)},
      {"31/02/2024", "D", Date()},
      {Date(2024, 3, 5), "T", DateTime(Date(2024, 3, 5))},
      {t, "D", Date(2024, 3, 5)},
      {t, "C", "05/03/2024 14:07:09"},
      {"05/03/2024 14:07:09", "T", t},
      {"x", "C", "x"},
      {1, "L", false},
      {1, "D", Date()},
      {true, "C", ""},
      {1, "X", Value::null()},
      {"a", "O", Value::null()},
  };
  for (const Case& c : cases) EXPECT_EQ(xcast(c.in, c.type), c.expected) << c.in << " as " << c.type;
}

TEST(Values, MessagesGoThroughTheOperator) {
  auto scripted = std::make_shared<ScriptedOperator>();
  auto previous = set_operator(scripted);
  EXPECT_EQ(msgnw("Procesando"), 0);
  scripted->answer(Answer::Yes);
  EXPECT_EQ(askYN("¿Seguir?"), 6);
  EXPECT_EQ(askYN("¿Seguir?"), 7);  // nothing queued: No is the default
  scripted->answer(Answer::Cancel);
  EXPECT_EQ(askYNC("¿Guardar?"), 2);
  set_operator(previous);

  ASSERT_EQ(scripted->statuses().size(), 1u);
  EXPECT_EQ(scripted->statuses()[0], "Procesando");
  ASSERT_EQ(scripted->boxes().size(), 3u);
  EXPECT_EQ(scripted->boxes()[0].title, "Confirmación de usuario");
  EXPECT_EQ(scripted->boxes()[0].icon, Icon::Question);
  EXPECT_EQ(scripted->boxes()[0].default_answer, Answer::No);
  EXPECT_EQ(scripted->boxes()[2].buttons, Buttons::YesNoCancel);
}

TEST(Values, Ean13CheckDigit) {
  struct Case {
    const char* digits;
    int check;
  } cases[] = {{"590123412345", 7}, {"400638133393", 1}, {"000000000000", 0}, {"", 0}, {"12a", 5}};
  for (const Case& c : cases) EXPECT_EQ(xEAN13B(c.digits), c.check) << c.digits;
}

TEST(Values, LittleEndianBytes) {
  EXPECT_EQ(buf2word(std::string("\x34\x12", 2)), 0x1234);
  EXPECT_EQ(buf2dword(std::string("\xb4\x00\x00\x00", 4)), 180u);
  EXPECT_EQ(buf2dword(std::string("\xff\xff\xff\xff", 4)), 0xffffffffu);
  EXPECT_EQ(buf2word(std::string("\x05", 1)), 5);
}

class Substitution : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("BREVANT_PASSWORD_TABLE");
    reload_settings();
    std::remove(path_.c_str());
  }
  // A table that maps every byte b to b + 1 (255 to 0).
  void write_table(int entries) {
    FILE* f = std::fopen(path_.c_str(), "w");
    std::fprintf(f, "# substitutes of bytes 0 to 255\n");
    for (int b = 0; b < entries; ++b) std::fprintf(f, "%02x%c", (b + 1) % 256, b % 16 == 15 ? '\n' : ' ');
    std::fclose(f);
    setenv("BREVANT_PASSWORD_TABLE", path_.c_str(), 1);
  }
  // One file per test process: the tests run side by side.
  std::string path_ = ::testing::TempDir() + "xkernel_table_" + brevant::testing::unique_suffix() + ".txt";
};

TEST_F(Substitution, WithoutATableTheTextPassesUnchanged) {
  unsetenv("BREVANT_PASSWORD_TABLE");
  setenv("BREVANT_SETTINGS", "/nonexistent/brevant.conf", 1);
  reload_settings();
  EXPECT_EQ(xencripta("clave"), "clave");
  EXPECT_EQ(encripta("clave"), "clave     ");
}

TEST_F(Substitution, TheTableReplacesEveryByteAndEncriptaTakesTen) {
  write_table(256);
  EXPECT_EQ(xencripta("abc"), "bcd");
  EXPECT_EQ(xencripta(std::string("\xff", 1)), std::string("\x00", 1));
  EXPECT_EQ(encripta("abcdefghijkl"), "bcdefghijk");
  EXPECT_EQ(encripta(""), std::string(10, '!'));  // ten substituted blanks
}

TEST_F(Substitution, AnUnusableTableGivesTheEmptyText) {
  write_table(255);
  EXPECT_EQ(xencripta("abc"), "");
  setenv("BREVANT_PASSWORD_TABLE", "/nonexistent/table", 1);
  EXPECT_EQ(xencripta("abc"), "");
}

}  // namespace
}  // namespace brevant::xkernel
