// A form never seen (1 pixel, far off the screen) that runs a program when
// it takes the focus, as many times as its count says, and closes when the
// count is spent. The program is a module registered by name: nothing is
// loaded or run from the file it names, which must only be given.
#pragma once

#include <string>

#include "runtime/forms/model/qvform.h"

namespace brevant {

class QvDummyForm : public QVForm {
 public:
  QvDummyForm();
  int qvcallcount = 1;       // how many more times it runs its program
  std::string qvcall;        // the program (a registered module's name)
  std::string qvcallsource;  // the file that holds it
  void Init(const std::string& call, const std::string& source);
  // Each time the form takes the focus: runs the program once more, or
  // closes the form when the count is spent or the program can't start.
  void GotFocus();
  void Activate() override;
  // Closes the form, ends the event loop and puts the default menu bar back.
  void ReleaseAll() override;
};

}  // namespace brevant
