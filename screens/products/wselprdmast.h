// wselprdmast: the products of one master, each with its price in a price
// list; the comment of the current row is shown under the grid. The key
// comes in as the master's code and goes back as the chosen product's.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/decimal.h"

namespace brevant {

class CW1434 : public QVWorkPanel {
 public:
  CW1434(const Decimal& master, long price_list);
  Decimal master;
  long av9listapr;
  std::string av7mastdes;  // the master's description
  std::string av14filtro;  // the description filter, from selected text
  CQVTextBox* master_field = nullptr;
  CQVTextBox* master_name = nullptr;
  CQVEditBox* comment = nullptr;  // follows the current row

  void StartEvent() override;
  void LoadEvent() override;
  void AgregarEvent() override;
  void BindQuery(Statement& query) override;
  void SetFKeys() override;
  void LoadMenuBar() override;
  // 'FILTROPORSELECCION': the text selected in a description cell filters
  // the list; from any other column nothing changes.
  void FilterBySelection();
  // The comment box shows the current row's comment.
  void ShowComment();
  void RowShown() override;
};

// Opens the panel modal; `code` comes back as the chosen product's code, or
// as it was given when nothing was chosen.
void wselprdmast(Decimal& code, long price_list);

}  // namespace brevant
