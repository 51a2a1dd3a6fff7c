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

}  // namespace
}  // namespace brevant
