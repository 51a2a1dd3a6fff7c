// wfiltro: the aperture filter dialog of the weight replication. It offers
// a box for each attribute by which the master opens its products
// (subfamily, size, variant, colour, origin, Partida, factor) and hands
// back seven "S"/"N" flags with the cancel flag, "N" when confirmed.
#pragma once

#include <string>

#include "runtime/forms/model/qvfields.h"
#include <map>

#include "runtime/forms/model/qvform.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/support/decimal.h"

namespace brevant {

class CW573 : public QVForm {
 public:
  CW573(const Decimal& master);
  Decimal av5mastcod;
  std::string av6filtro[7];
  std::string av7cancel = "S";
  CQvCheckBox* boxes[7] = {};
  CQVCommandButton* cancel_button = nullptr;
  CQVCommandButton* confirm_button = nullptr;
  std::map<std::string, std::string> tooltips;

  void Activate() override;
  void DoEnter() override;
  void QueryUnload() override { ReleaseAll(); }

 private:
  void StartEvent();
};

// `filter` and `cancel` come back as the dialog leaves them; `master` is
// only read.
void wfiltro(Decimal& master, std::string filter[7], std::string& cancel);

}  // namespace brevant
