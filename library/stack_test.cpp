// Stack, collection and key timer.
#include "library/stack.h"

#include <gtest/gtest.h>

namespace brevant::xkernel {
namespace {

TEST(Stack, GrowsAndShrinksByItsStepAndGivesValuesBackInReverse) {
  stack s;
  for (int i = 1; i <= 11; ++i) s.push(Value(i));
  EXPECT_EQ(s.capacidad, 20);
  EXPECT_EQ(s.pop(), Value(11));
  EXPECT_EQ(s.tope, 10);
  EXPECT_EQ(s.capacidad, 10);
  for (int i = 10; i >= 1; --i) EXPECT_EQ(s.pop(), Value(i));
  EXPECT_TRUE(s.isempty());
  EXPECT_EQ(s.capacidad, 10);
  EXPECT_THROW(s.pop(), ContainerError);

  for (int i = 0; i < 35; ++i) s.push(Value("x"));
  s.empty();
  EXPECT_TRUE(s.isempty());
  EXPECT_EQ(s.capacidad, 10);
  auto ref = std::make_shared<stack>();
  xpush(ref, Value("a"));
  EXPECT_FALSE(xIsEmpty(ref));
  EXPECT_EQ(xpop(ref), Value("a"));
  EXPECT_TRUE(xIsEmpty(ref));
}

TEST(Collection, FindsTheFirstPairOfAKeyTextKeysByTheirBeginning) {
  collection c;
  c.add(Value("A"), Value(1));
  c.add(Value("A"), Value(2));
  c.add(Value("BETA"), Value(3));
  c.add(Value(7), Value(4));
  c.add(Value(Date(2024, 1, 2)), Value(5));
  struct Case {
    Value key;
    long found;
  } cases[] = {{Value("A"), 1}, {Value("BE"), 3}, {Value("BETAS"), 0}, {Value(""), 1},
               {Value(7), 4},   {Value("7"), 0},  {Value(Date(2024, 1, 2)), 5}, {Value("Z"), 0}};
  for (const Case& k : cases) EXPECT_EQ(c.find(k.key), k.found) << k.key;
  EXPECT_EQ(c.item(2), Value(2));
  EXPECT_EQ(c.item(9), Value(false));  // within the room, above tope
  EXPECT_THROW(c.item(11), ContainerError);
  for (int i = 0; i < 20; ++i) c.add(Value(i), Value(i));
  EXPECT_EQ(c.capacidad, 30);
  c.empty();
  EXPECT_EQ(c.tope, 0);
  EXPECT_EQ(c.capacidad, 10);
  EXPECT_EQ(c.find(Value("A")), 0);
}

TEST(KeyTimer, TypesItsKeysOnceAndStopCancelsThem) {
  std::vector<std::string> typed;
  qortimer t([&](const std::string& keys) { typed.push_back(keys); });
  t.start("{F4}", 500);
  EXPECT_EQ(t.interval, 500);
  EXPECT_EQ(t.estado, 1);
  t.timer();
  t.timer();  // a late tick after stopping types nothing
  EXPECT_EQ(typed, std::vector<std::string>{"{F4}"});
  EXPECT_EQ(t.interval, 0);
  t.start("abc", 500);
  t.stop();
  t.timer();
  EXPECT_EQ(typed.size(), 1u);
}

}  // namespace
}  // namespace brevant::xkernel
