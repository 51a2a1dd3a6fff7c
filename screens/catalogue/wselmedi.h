// wselmedi: the selection list of units of measure (MEDIDA).
#pragma once

#include "screens/catalogue/measures_lists.h"

namespace brevant {

class CW1382 : public CatalogueList {
 public:
  // `code` is the caller's; it neither filters nor positions the list.
  explicit CW1382(long code);
};

const CatalogueListMember& wselmedi_member();

// Opens the list modal; afterwards `code` holds the confirmed code (0 from
// an empty list), or what it held before when the list was closed without a
// choice.
void wselmedi(long& code);

}  // namespace brevant
