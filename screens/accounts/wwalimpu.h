// wwalimpu: the dialog that gives an account just committed on the chart of
// accounts an imputation. It shows the account and takes one code above 1;
// palimpu adds it unless the code exists already. The dialog closes after
// every confirmation; account and name go back unchanged.
#pragma once

#include <string>

#include "screens/accounts/wselimpu.h"

namespace brevant {

inline const char* k_wrong_imputation_text = "Rubro Incorrecto";
inline const char* k_duplicate_imputation_text = "No se puede duplicar el Rubro";

class CW1941 : public ImputationDialog {
 public:
  CW1941(long account, std::string name);

  long av17cod_ru;
  std::string av18nom_ru;
  std::string av20ok = " ";
  CQVTextBox* account_field = nullptr;  // V17
  CQVTextBox* name_field = nullptr;     // V18
  QVConfirmingBox* code = nullptr;      // V19

  void StartEvent() override;
  void EnterEvent() override;
};

void wwalimpu(long& account, std::string& name);

}  // namespace brevant
