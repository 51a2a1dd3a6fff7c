// wselanio: the selection list of the years of one vehicle model (ANIOS).
// The model is fixed by the caller and shown in a field that is never
// entered; the confirmed year goes back to the caller, and "Agregar" opens
// the models screen on the same model.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

class CW1263 : public QVWorkPanel {
 public:
  // `model` selects the rows; `year` is the caller's year, handed back
  // unless a row is confirmed. Neither positions the list.
  CW1263(const std::string& model, long year);
  // The model, as it came in.
  std::string model() const;
  // The confirmed year (0 from an empty list), or the year passed when the
  // list closed without a choice.
  long year() const;
  // Opens the models screen on the list's model, then reloads.
  void AgregarEvent() override;

 private:
  std::string model_;
};

// Opens the list modal; afterwards `year` holds the confirmed year or the
// one it held before, and `model` is unchanged.
void wselanio(std::string& model, long& year);

}  // namespace brevant
