// wselelab: the selection list of elaborations: the codes of ELABOR named by
// their sections in SECCIO; an elaboration without its section is not listed.
#pragma once

#include "screens/catalogue/measures_lists.h"

namespace brevant {

class CW1330 : public CatalogueList {
 public:
  // `code` is the caller's; it neither filters nor positions the list.
  explicit CW1330(long code);
};

const CatalogueListMember& wselelab_member();

// Opens the list modal; afterwards `code` holds the confirmed code (0 from
// an empty list), or what it held before when the list was closed without a
// choice.
void wselelab(long& code);

}  // namespace brevant
