// What the tests of the measure, elaboration and packaging screens and
// lists share: a throwaway database with the schema on either server, a
// company name for the headers, and no screen left registered afterwards.
#pragma once

#include "testing/screens/list_test.h"

namespace brevant::measures_testing {

class CatalogueTest : public lists_testing::ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    for (const char* m : {"tmedida", "telabor", "tempaqu"}) qv_register_screen(m, nullptr);
    ListTest::TearDown();
  }
};

}  // namespace brevant::measures_testing
