// A selection list whose "Agregar" opens its owning screen only for users
// who hold a right (a menu code and option of the rights tables). START asks
// the right and shows the Agregar button only to a user who holds it; F6 and
// the menu entry still reach the event, which then shows the list's refusal
// and opens nothing.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

struct AddRight {
  int menu = 0;
  int option = 0;
  std::string refusal;  // shown when "Agregar" is asked without the right
};

// Whether the user of this workstation holds the right; without it the
// refusal is shown.
bool holds_add_right(const AddRight& right);

class GuardedAddList : public QVWorkPanel {
 public:
  GuardedAddList(QVListDefinition definition, QVValue key, AddRight right);
  const AddRight& add_right() const { return right_; }
  int permitted = 0;  // 1 when the user may add, set at START

  void StartEvent() override;
  void AgregarEvent() override;

 protected:
  // Opens the owning screen once the right is held; the pattern's own
  // "Agregar" unless the list opens it its way.
  virtual void OpenOwner() { QVWorkPanel::AgregarEvent(); }

 private:
  AddRight right_;
};

}  // namespace brevant
