// The shape the classification screens share.
#include "screens/catalogue/classification_screens.h"

namespace brevant {

QVTrnDefinition classification_screen(QVTrnDefinition d, int field_left) {
  d.width = 599;
  d.height = 349;
  int top = 60;
  for (QVTrnField& f : d.fields) {
    f.left = field_left;
    f.top = top;
    top += 30;
  }
  if (d.attrs.size() == 1) {
    // A stored record that holds only its key has nothing to write: the
    // confirmation writes no row and leaves only the commit due, which ends
    // the lock of the key's read.
    d.after_confirm = [](QVTransaction& t) {
      if (t.qv_mode == Mode::update) t.NothingToWrite();
      return true;
    };
  }
  return d;
}

}  // namespace brevant
