// wselmapa: the selection list of correspondence maps. It lists the simple,
// scale and custom maps of MAPA from a lowest code and by a name prefix,
// with each map's type spelled out, and hands back the confirmed code. Its
// "Agregar" opens the map screen and then reloads the list in place.
#pragma once

#include "screens/catalogue/classification_lists.h"

namespace brevant {

// The type text the list shows for a map type; blank for any other type.
std::string map_type_text(const std::string& type);

class CW1376 : public NumberList {
 public:
  // `code` is the caller's map; it neither filters nor positions the list.
  explicit CW1376(long code);
  // The base start, with this list's tooltips.
  void StartEvent() override;
  // Spells out the row's type before the row is appended.
  void LoadEvent() override;
  // A reload that keeps the place (after "Agregar") puts the cursor back on
  // the row number it stood on; the panel grid's repositioning would
  // otherwise send it to the first row.
  void FormRefresh(bool setfocus, bool refreshform) override;
  // The map screen with no parameter; the list keeps its place afterwards.
  void AgregarEvent() override;
};

void wselmapa(long& code);

}  // namespace brevant
