// tcolor: the colour screen. It keeps one COLOR row (code, abbreviation,
// description, red, green and blue) in the one mode its caller gives: it
// inserts, updates, deletes or only shows the colour of the given code, and
// closes after the first completed write or delete. A negative code in
// insert mode takes the next free code. A colour that a map, a product or a
// product master's colours name is not deleted.
#pragma once

#include <string>

#include "runtime/forms/trn/qvtransaction.h"
#include "screens/catalogue/psumcolor.h"

namespace brevant {

class CT135 : public QVTransaction {
 public:
  CT135(long code, const std::string& mode);
  long av8color;        // the code handed back
  long av10vienec;      // the code as it arrived
  long av9nextcol = 0;  // the next free code, for a negative code
  // The colour the swatch shows (red, green, blue), painted when the blue
  // component is taken; -1 before that.
  int swatch_red = -1, swatch_green = -1, swatch_blue = -1;
  // The mode of the last write made (insert, update), none before one.
  std::optional<Mode> write_mode;
  // Whether a write or a delete was completed and committed.
  bool completed() const { return completed_; }
  void ReleaseAll() override;
  // The code is checked as the dialog opens; a code the mode cannot use
  // (stored for an insert, missing or held by another for a change) ends it.
  void Activate() override;
  // The moves and the selection read no other colour: they send the focus
  // back to the top of the form, where the code is checked again.
  void DoFirst() override { BackToTop(); }
  void DoPrevious() override { BackToTop(); }
  void DoNext() override { BackToTop(); }
  void DoLast() override { BackToTop(); }
  void DoSelect() override { BackToTop(); }

 protected:
  QVValue NewRecordKey() const override;

 private:
  void BackToTop();
  bool completed_ = false;
  bool finishing_ = false;
};

// Runs the screen modal; afterwards `code` and `mode` hold what the dialog
// hands back: the code as given (-2 for a -1 when nothing was completed)
// and the mode the dialog ended in.
void tcolor(long& code, std::string& mode);

// Registers the screen as "tcolor" for the colour list's "Agregar", which
// opens it in insert mode with the key it passes.
void register_tcolor();

}  // namespace brevant
