// A fold opens only inside a unit of work and only once; it is written when
// its scope closes normally and dropped, without writing, when an exception
// closes it; either way the kind has no open fold afterwards.
#include "runtime/data/unit_fold.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace brevant {
namespace {

struct Kept {
  std::vector<int> rows;
};
Kept* g_open = nullptr;
std::vector<std::vector<int>> g_written;

class Scope {
 public:
  explicit Scope(bool folding = true) : fold_(open_fold(g_open, folding)), unwinding_(std::uncaught_exceptions()) {}
  ~Scope() noexcept(false) {
    close_fold(fold_, g_open, unwinding_, [](Kept& k) { g_written.push_back(k.rows); });
  }
  bool opened() const { return fold_ != nullptr; }

 private:
  std::unique_ptr<Kept> fold_;
  int unwinding_;
};

TEST(UnitFold, OpensOnceInsideAUnitAndWritesAsItCloses) {
  g_written.clear();
  {
    Scope outside;
    EXPECT_FALSE(outside.opened());
  }
  {
    HeldCommits unit;
    Scope off(false);
    EXPECT_FALSE(off.opened());
  }
  EXPECT_EQ(g_open, nullptr);
  {
    HeldCommits unit;
    Scope outer;
    ASSERT_TRUE(outer.opened());
    g_open->rows.push_back(1);
    {
      Scope inner;  // the open fold serves
      EXPECT_FALSE(inner.opened());
      g_open->rows.push_back(2);
    }
    EXPECT_TRUE(g_written.empty());
  }
  EXPECT_EQ(g_open, nullptr);
  EXPECT_EQ(g_written, (std::vector<std::vector<int>>{{1, 2}}));
}

TEST(UnitFold, AnExceptionDropsWhatIsKept) {
  g_written.clear();
  try {
    HeldCommits unit;
    Scope fold;
    g_open->rows.push_back(1);
    throw std::runtime_error("the unit fails");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(g_open, nullptr);
  EXPECT_TRUE(g_written.empty());
  // A scope that opens while an exception unwinds (in a destructor) writes.
  struct Unwinder {
    ~Unwinder() {
      HeldCommits unit;
      Scope fold;
      g_open->rows.push_back(7);
    }
  };
  try {
    Unwinder u;
    throw std::runtime_error("unwinding");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(g_written, (std::vector<std::vector<int>>{{7}}));
}

}  // namespace
}  // namespace brevant
