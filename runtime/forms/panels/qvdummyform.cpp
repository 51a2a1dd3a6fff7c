// The unseen form that runs a registered module each time it takes the
// focus, until its count is spent.
#include "runtime/forms/panels/qvdummyform.h"

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {

QvDummyForm::QvDummyForm() : QVForm("QvDummyForm") {
  Top = 63000;
  Left = 63000;
  Width = 1;
  Height = 1;
}

void QvDummyForm::Init(const std::string& call, const std::string& source) {
  qvcall = call;
  qvcallsource = source;
  QVForm::Init();
}

void QvDummyForm::Activate() {
  QVForm::Activate();
  GotFocus();
}

void QvDummyForm::GotFocus() {
  if (released) return;
  if (qvcallcount <= 0) {
    ReleaseAll();
    return;
  }
  // A program that is not registered can't start either.
  const QVModule* program = qv_trim(qvcallsource).empty() ? nullptr : qv_find_module(qv_trim(qvcall));
  if (!program || !program->run) {
    qv_errmw("GError: QvCall or QvCallSource empty - could not start");
    ReleaseAll();
    return;
  }
  --qvcallcount;
  program->run(QVValue(std::string()));
}

void QvDummyForm::ReleaseAll() {
  if (released) return;
  QVForm::ReleaseAll();
  QVApplication& app = QVApplication::get();
  app.event_loop_ended = true;
  app.menubar.remove_pads();
}

}  // namespace brevant
