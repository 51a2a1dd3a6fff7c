// The data error hook after a mapped call: a registered procedure by name,
// an open form's ErrorHandler that changes the call's result and next step,
// and the names that run nothing.
#include "runtime/forms/panels/qverrorhook.h"

#include <gtest/gtest.h>

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/model/qvform.h"

namespace brevant {
namespace {

class ErrorHook : public ::testing::Test {
 protected:
  void SetUp() override { qv_forms_take_error_hook(); }
  void TearDown() override {
    qvcserh.clear();
    qv_set_error_object_runner(nullptr);
    QVApplication::get().reset();
  }
};

TEST_F(ErrorHook, RunsTheNamedProcedureOrTheFormsHandler) {
  int ran = 0;
  qv_register_error_procedure("pmyhook", [&] { ++ran; });
  // Empty, the hook runs nothing; a procedure runs whatever its case.
  EXPECT_EQ(qv_odbc_mrc(0, 5), 0);
  EXPECT_EQ(ran, 0);
  qvcserh = " PMYHOOK ";
  EXPECT_EQ(qv_odbc_mrc(0, 5), 0);
  EXPECT_EQ(ran, 1);
  qvcserh = "pnobody";
  EXPECT_EQ(qv_odbc_mrc(0, 5), 0);

  // The form's action sees the call's values in its copies and changes
  // the result the caller gets.
  QVForm form("CT999");
  QVApplication::get().open(form);
  std::vector<std::string> seen;
  form.actions["NOROW"] = [&] {
    seen.push_back(std::to_string(form.qv_err) + "/" + std::to_string(form.qv_eop));
    form.qv_err = k_qv_no_data;
  };
  qvcserh = "CT999.ErrorHandler('NOROW')";
  EXPECT_EQ(qv_odbc_mrc(0, 5), k_qv_no_data);
  EXPECT_EQ(qv_err, k_qv_no_data);
  EXPECT_EQ(seen, std::vector<std::string>{"0/0"});
  // A form that is not open is not run.
  qvcserh = "CT998.ErrorHandler('NOROW')";
  EXPECT_EQ(qv_odbc_mrc(0, 5), 0);
  EXPECT_EQ(seen.size(), 1u);
  form.ReleaseAll();
}

}  // namespace
}  // namespace brevant
