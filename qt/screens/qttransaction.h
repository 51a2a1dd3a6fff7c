// The Qt view of the transaction screens: the tooltips their START event
// sets go onto the widgets, and the key field takes the focus.
#pragma once

#include "qt/binding/qtform.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

// Binds the screen shown in `view`; call after the window showed it.
void attach_transaction(QtFormView& view, QVTransaction& screen);

}  // namespace brevant
