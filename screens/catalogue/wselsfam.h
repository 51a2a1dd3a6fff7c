// wselsfam: the selection list of one family's subfamilies. It lists the
// family's SUBFAM rows by code from a lowest code and by a description
// prefix, shows each one's purchase, sale, stock, production and costing
// flags as the letters "CVSPT", and hands back the confirmed subfamily.
// Its "Agregar" opens the single-family screen on the same family.
#pragma once

#include <string>

#include "screens/catalogue/classification_lists.h"

namespace brevant {

class CW1472 : public NumberList {
 public:
  // The family is listed and handed back unchanged; `subfamily` neither
  // filters nor positions the list.
  CW1472(long family, long subfamily);
  long family() const { return family_; }
  // The confirmed subfamily, 0 from an empty list, or the one passed when
  // the list closed without a choice.
  long subfamily() const { return code(); }
  void LoadEvent() override;
  void AgregarEvent() override;

 private:
  long family_;
};

// The five flags as shown: each position its letter when the flag is "S",
// a blank otherwise.
std::string subfamily_attributes(const std::string& purchased, const std::string& sold, const std::string& stocked,
                                 const std::string& produced, const std::string& costed);

void wselsfam(long& family, long& subfamily);

}  // namespace brevant
