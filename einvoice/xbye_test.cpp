// The library's public variables and their release by xBye.
#include "einvoice/xbye.h"

#include <gtest/gtest.h>

#include "einvoice/xsdt.h"

namespace brevant::einvoice {
namespace {

// Checks that releasing variables by name really destroys the objects behind them, and that the
// metadata index comes back when next needed. Tracked raises a caller's flag in its destructor, so
// the flag must outlive the object. The variables are process-wide, so the tests release what they
// store.
struct Tracked {
  explicit Tracked(bool* gone) : gone_(gone) {}
  ~Tracked() { *gone_ = true; }
  bool* gone_;
};

TEST(PublicVariables, XByeReleasesOnlyUnderscoredNames) {
  bool cert_gone = false, other_gone = false;
  publics().store("_xCryptoPub", std::make_shared<Tracked>(&cert_gone));
  publics().store("keepme", std::make_shared<Tracked>(&other_gone));
  ASSERT_NE(publics().find<Tracked>("_XCRYPTOPUB"), nullptr);

  EXPECT_EQ(xBye(), 0);
  EXPECT_TRUE(cert_gone);
  EXPECT_FALSE(publics().exists("_xcryptopub"));
  EXPECT_FALSE(other_gone);
  EXPECT_TRUE(publics().exists("keepme"));
  publics().release("keepme");
  EXPECT_TRUE(other_gone);
}

TEST(PublicVariables, FindChecksTheStoredType) {
  publics().store("_number", std::make_shared<int>(7));
  // The type must match exactly: a stored int is not found as a long.
  EXPECT_EQ(publics().find<long>("_number"), nullptr);
  ASSERT_NE(publics().find<int>("_number"), nullptr);
  EXPECT_EQ(*publics().find<int>("_number"), 7);
  xBye();
}

TEST(PublicVariables, MetadataIndexIsReleasedAndRebuiltOnNextObject) {
  auto first = xsdt::create("SDT1");
  ASSERT_TRUE(first);
  EXPECT_TRUE(publics().exists("_objidx"));
  std::size_t rows = objidx()._tope;
  EXPECT_EQ(rows, _sdtdata().size());

  // `first` is still alive here, which shows that an object does not depend on the index after its
  // creation.
  xBye();
  EXPECT_FALSE(publics().exists("_objidx"));
  // Objects keep the rows they fetched.
  EXPECT_EQ(first->_lastrec(), 2u);
  auto second = xsdt::create("SDT1");
  EXPECT_TRUE(publics().exists("_objidx"));
  EXPECT_EQ(second->_lastrec(), 2u);
}

}  // namespace
}  // namespace brevant::einvoice
