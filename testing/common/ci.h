// Tests that need something of the machine (a program, a server): outside
// CI they skip saying what is missing; under CI=true, where scripts/setup
// installs everything, the absence is a failure, never a quiet skip.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace brevant::testing {

inline bool in_ci() {
  const char* ci = std::getenv("CI");
  return ci && std::string(ci) == "true";
}

}  // namespace brevant::testing

#define BREVANT_NEEDS(what_is_missing)                                                           \
  do {                                                                                           \
    if (::brevant::testing::in_ci())                                                             \
      FAIL() << what_is_missing << " (under CI=true scripts/setup installs it: nothing skips)"; \
    GTEST_SKIP() << what_is_missing;                                                             \
  } while (0)
