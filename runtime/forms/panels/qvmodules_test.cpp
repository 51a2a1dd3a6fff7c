#include "runtime/forms/panels/qvmodules.h"

#include <gtest/gtest.h>

namespace brevant {
namespace {

// A list registered to pick hands its choice back to a caller that knows it
// only by name; a module that does not pick, or a name nobody registered,
// leaves the caller's value alone.
TEST(Modules, APickerIsOpenedByName) {
  qv_register_module({.name = "wpicktest", .title = "Picker", .run = [](const QVValue&) {},
                      .pick = [](QVValue& v) { v = Decimal(qv_long(v) + 40); }});
  qv_register_module({.name = "wplaintest", .title = "Plain", .run = [](const QVValue&) {}});
  QVValue v = Decimal(2);
  EXPECT_TRUE(qv_pick("WPICKTEST", v));
  EXPECT_TRUE(qv_equal_exact(v, QVValue(Decimal(42))));
  EXPECT_FALSE(qv_pick("wplaintest", v));
  EXPECT_FALSE(qv_pick("wnonetest", v));
  EXPECT_TRUE(qv_equal_exact(v, QVValue(Decimal(42))));
}

// A list that takes its key by reference gets the field's value as its own
// type and hands its choice back as the field's value; a whole number comes
// back a number, a fraction is cut on the way in.
long g_key_seen = 0;
void long_list(long& code) { code = code * 10 + 1; }
void int_list(int& code) { code += 3; }
void decimal_list(Decimal& code) { code = code + *Decimal::parse("0.5"); }
void text_list(std::string& code) { code += "X"; }
void seen_screen(long& code) {
  g_key_seen = code;
  code = 0;
}

TEST(Modules, AListByReferenceTakesAndHandsBackTheValue) {
  struct Case {
    const char* what;
    std::function<void(QVValue&)> prompt;
    QVValue in, out;
  };
  const Case cases[] = {
      {"long", qv_list_prompt(long_list), Decimal(4), Decimal(41)},
      {"long, a fraction cut", qv_list_prompt(long_list), *Decimal::parse("4.7"), Decimal(41)},
      {"int", qv_list_prompt(int_list), Decimal(-5), Decimal(-2)},
      {"decimal", qv_list_prompt(decimal_list), *Decimal::parse("1.25"), *Decimal::parse("1.75")},
      {"text", qv_list_prompt(text_list), std::string("AB"), std::string("ABX")},
  };
  for (const Case& c : cases) {
    QVValue v = c.in;
    c.prompt(v);
    EXPECT_TRUE(qv_equal_exact(v, c.out)) << c.what;
  }
  const QVValue key = Decimal(17);
  qv_key_runner(seen_screen)(key);
  EXPECT_EQ(g_key_seen, 17);
}

// A module keeps one window: the first form made while none is open; a
// second one made meanwhile neither takes its place nor clears it, and a
// released form no longer counts as open.
TEST(Modules, OneWindowPerModule) {
  QVForm first("first"), second("second");
  {
    QVModuleWindow kept("wonetest", first);
    EXPECT_EQ(qv_module_window("WONETEST"), &first);
    EXPECT_TRUE(qv_module_window_open("wonetest"));
    {
      QVModuleWindow extra("wonetest", second);
      EXPECT_EQ(qv_module_window("wonetest"), &first);
    }
    EXPECT_EQ(qv_module_window("wonetest"), &first);
    first.released = true;
    EXPECT_FALSE(qv_module_window_open("wonetest"));
    QVModuleWindow next("wonetest", second);
    EXPECT_EQ(qv_module_window("wonetest"), &second);
  }
  EXPECT_EQ(qv_module_window("wonetest"), nullptr);
  EXPECT_EQ(qv_module_window("wothertest"), nullptr);
}

}  // namespace
}  // namespace brevant
