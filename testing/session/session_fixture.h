// A database with the session tables for each backend, a named workstation,
// a scripted operator and a clock that tests set.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "runtime/data/procedure.h"
#include "runtime/data/qvlib.h"
#include "runtime/data/schema.h"
#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "testing/common/scripted_operator.h"

namespace brevant {

// Sets up a database, a workstation name, and an operator and clock under the test's control for
// session tests on each backend. The operator is built on the same clock that the scope installs,
// so both share one time. TearDown drops the scope before the database and then clears the
// workstation variable.
class SessionDb : public ::testing::TestWithParam<testing::Backend> {
 protected:
  void SetUp() override {
    db_ = std::make_unique<testing::TestDatabase>(GetParam(), testing::Tables::All);
    if (!db_->available()) GTEST_SKIP() << "backend not available";
    station("CAJA-NUMERO-07");
    scope_ = std::make_unique<OperatorScope>(op_, clock_);
    qvreadevents = false;  // procedures run as called ones
  }
  void TearDown() override {
    // Resetting a null pointer does nothing, so this also holds after a skipped SetUp.
    scope_.reset();
    db_.reset();
    unsetenv("BREVANT_WORKSTATION");
  }
  // The last argument overwrites an earlier value, so a test can change workstation midway.
  static void station(const std::string& name) { setenv("BREVANT_WORKSTATION", name.c_str(), 1); }
  long commits() const { return QV_DB_RoundTrips(hconn_default).commits; }
  void exec(const std::string& sql) { db_->exec(sql); }

  std::unique_ptr<testing::TestDatabase> db_;
  // Must stay declared before op_, whose initializer reads it: members are initialized in
  // declaration order.
  std::shared_ptr<ManualClock> clock_ =
      std::make_shared<ManualClock>(DateTime(Date(2026, 3, 10), 9, 5, 3, 500));
  std::shared_ptr<ScriptedOperator> op_ = std::make_shared<ScriptedOperator>(clock_);
  std::unique_ptr<OperatorScope> scope_;
};

inline std::string backend_test_name(const ::testing::TestParamInfo<testing::Backend>& info) {
  return testing::backend_name(info.param);
}

// Names are fully qualified, so the macro also works in suites outside this namespace.
#define BREVANT_ALL_BACKENDS(suite)                                                               \
  INSTANTIATE_TEST_SUITE_P(Backends, suite, ::testing::ValuesIn(brevant::testing::all_backends()), \
                           brevant::backend_test_name)

}  // namespace brevant
