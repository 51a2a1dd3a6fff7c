// "Agregar" behind a right, shared by the lists that guard it.
#include "screens/terms/add_right.h"

#include "daemon/session/session.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

bool holds_add_right(const AddRight& right) {
  int permitted = 0;
  ptienepermiso(right.menu, right.option, permitted);
  if (permitted != 1) qv_errmw(right.refusal);
  return permitted == 1;
}

GuardedAddList::GuardedAddList(QVListDefinition definition, QVValue key, AddRight right)
    : QVWorkPanel(std::move(definition), std::move(key)), right_(std::move(right)) {}

void GuardedAddList::StartEvent() {
  QVWorkPanel::StartEvent();
  permitted = 0;
  ptienepermiso(right_.menu, right_.option, permitted);
  // Hidden, not disabled: F6 and the menu still ask, and are refused.
  add->Visible = permitted == 1;
  add->changed();
}

void GuardedAddList::AgregarEvent() {
  if (permitted != 1) {
    qv_errmw(right_.refusal);
    return;
  }
  OpenOwner();
}

}  // namespace brevant
