// The unseen form that runs a registered program each time it takes the
// focus: as many runs as its count, then it closes; a missing program or
// source file name is reported and closes it without running anything.
#include "runtime/forms/panels/qvdummyform.h"

#include <gtest/gtest.h>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvmodules.h"
#include "testing/forms/formdriver.h"

namespace brevant {
namespace {

class DummyForm : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qv_register_module({.name = "zzdummyrun", .title = "Prueba", .run = [this](const QVValue&) { ++runs; }});
  }
  void TearDown() override { QVApplication::get().reset(); }
  int runs = 0;
};

TEST_F(DummyForm, RunsItsProgramAsManyTimesAsItsCountThenCloses) {
  QvDummyForm form;
  form.Init("zzdummyrun", "prueba.app");
  form.qvcallcount = 2;
  FormDriver d(form);
  d.open();
  EXPECT_EQ(runs, 1);
  form.GotFocus();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(form.released);
  form.GotFocus();  // the count is spent
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(form.released);
  EXPECT_TRUE(QVApplication::get().event_loop_ended);
  EXPECT_TRUE(d.boxes().empty());
}

TEST_F(DummyForm, AMissingProgramIsReportedAndRunsNothing) {
  struct Case {
    const char* call;
    const char* source;
  };
  for (const Case& c : {Case{"", "prueba.app"}, Case{"zzdummyrun", ""}, Case{"no_registrado", "prueba.app"}}) {
    SCOPED_TRACE(std::string(c.call) + "/" + c.source);
    QVApplication::get().reset();
    QvDummyForm form;
    form.Init(c.call, c.source);
    FormDriver d(form);
    d.open();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"GError: QvCall or QvCallSource empty - could not start"}));
    EXPECT_TRUE(form.released);
  }
}

}  // namespace
}  // namespace brevant
