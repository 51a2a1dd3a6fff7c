// The classification lists keyed by a number (groups, origins, sizes,
// variants, colours, families and subfamilies, maps, measures): each opens
// on its caller's code, which neither filters nor positions it, and hands
// back the confirmed code.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class NumberList : public QVWorkPanel {
 public:
  NumberList(QVListDefinition definition, long code);
  // The confirmed code, 0 from an empty list, or the code passed when the
  // list closed without a choice.
  long code() const { return qv_long(result()); }

 protected:
  // The filters, and the company name when its variable is given ("v19"),
  // keep the names of their variables: filter "av18c221" of list 1410
  // stands as "ccw1410v18", "a236cod_fa" as "ccw1472a236".
  void keep_variable_names(const std::string& title = std::string());
};

// Runs the list modal on `code`; afterwards `code` holds what it handed back.
template <class List>
void run_number_list(long& code) {
  List list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
