// The classification screens (groups, origins, sizes, variants, measures,
// elaborations, packagings) share one shape: a code and its texts in one
// column of fields, kept one record at a time on the transaction pattern.
// Each screen declares its column table, statement ids, fields, checks and
// rules; the size of the form and the place of its fields come from here.
#pragma once

#include <functional>

#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

// The declaration completed: the form's size, each field on its row at
// `field_left`, and for a table that holds its code alone a confirmation
// that writes nothing.
QVTrnDefinition classification_screen(QVTrnDefinition definition, int field_left = 150);

class ClassificationScreen : public QVTransaction {
 public:
  using QVTransaction::QVTransaction;
  // The list's choice, or the code on screen when nothing was chosen: the
  // record at or after it is shown, without asking about unwritten changes.
  void DoSelect() override { ShowSelected(); }
};

}  // namespace brevant
