// wselempa: the selection list of packagings (EMPAQU).
#pragma once

#include "screens/catalogue/measures_lists.h"

namespace brevant {

class CW1331 : public CatalogueList {
 public:
  // `code` is the caller's; it neither filters nor positions the list.
  explicit CW1331(long code);
};

const CatalogueListMember& wselempa_member();

// Opens the list modal; afterwards `code` holds the confirmed code (0 from
// an empty list), or what it held before when the list was closed without a
// choice.
void wselempa(long& code);

}  // namespace brevant
