#include "runtime/forms/model/qvopenforms.h"

#include <gtest/gtest.h>

namespace brevant {
namespace {

struct Window {
  bool released = false;
};
using Open = QVOpenForms<Window>;

TEST(OpenForms, OneWindowPerProgram) {
  Window a, b, c;
  EXPECT_EQ(Open::find(), nullptr);
  Open::opened(&a);
  Open::opened(&b, 7);  // another program of the same class
  EXPECT_EQ(Open::find(), &a);
  EXPECT_EQ(Open::find(7), &b);
  EXPECT_EQ(Open::find(8), nullptr);

  // A window that was never registered does not clear the open one.
  Open::closed(&c);
  EXPECT_EQ(Open::find(), &a);

  // A released window is closing: the program may open a new one.
  a.released = true;
  EXPECT_EQ(Open::find(), nullptr);
  Open::closed(&a);
  Open::closed(&b, 7);
  EXPECT_EQ(Open::find(7), nullptr);
}

}  // namespace
}  // namespace brevant
