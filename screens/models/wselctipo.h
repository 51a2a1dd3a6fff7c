// wselctipo: the selection list of folder types (CARPTI), narrowed by a
// type prefix and a description prefix. It only selects: "Agregar" is
// refused.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

inline const char* k_select_only_text = "Solo Permite seleccionar";

class CW1302 : public QVWorkPanel {
 public:
  // `type` is the caller's folder type; it neither filters nor positions the list.
  explicit CW1302(const std::string& type);
  // The confirmed type, or the type passed when the list closed without one.
  std::string type() const;
  // Refuses to add, then reloads.
  void AgregarEvent() override;
};

// Opens the list modal; afterwards `type` holds the confirmed folder type
// (4 blanks from an empty list), or what it held before when the list was
// closed without a choice.
void wselctipo(std::string& type);

}  // namespace brevant
