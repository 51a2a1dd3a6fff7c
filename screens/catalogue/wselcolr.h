// wselcolr: the selection list of colours. It lists COLOR by code from a
// lowest code and by abbreviation and description prefixes, with each
// colour's red, green and blue components, and hands back the confirmed
// code. Its "Agregar" opens the colour screen to add a colour under the
// next free code.
#pragma once

#include "screens/catalogue/classification_lists.h"

namespace brevant {

class CW1294 : public NumberList {
 public:
  // `code` is the caller's colour; it neither filters nor positions the list.
  explicit CW1294(long code);
  // The filters stand code, abbreviation, description; the query takes the
  // description before the abbreviation.
  void BindQuery(Statement& query) override;
  // The colour screen in insert mode, with a code to be numbered.
  void AgregarEvent() override;
};

void wselcolr(long& code);

}  // namespace brevant
