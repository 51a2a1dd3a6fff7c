// The selection lists of departments (codes up to 30), countries and
// creditor account statuses. Each hands back the confirmed code, or the
// caller's value when closed without a choice; "Agregar" opens the table's
// own screen and reloads.
#pragma once

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1328 : public QVWorkPanel {
 public:
  explicit CW1328(long code);
  long code() const;
};

class CW1412 : public QVWorkPanel {
 public:
  explicit CW1412(long code);
  long code() const;
};

class CW1303 : public QVWorkPanel {
 public:
  explicit CW1303(long code);
  long code() const;
};

void wseldpto(long& code);
void wselpais(long& code);
void wselcust(long& code);

}  // namespace brevant
