// wrplan: the imputations with their account, the account's name and its
// currency's symbol, in account order, from a lowest account and for the
// account names that begin with a given text; accounts without a name are
// left out. It hands back the confirmed row's account and imputation, 0 and
// 0 when closed without a choice or confirmed empty; the name comes back as
// it went in. "Agregar" opens the chart-of-accounts screen and reloads.
#pragma once

#include <string>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

// What the two imputation lists share: their bounds come from the caller
// and stay fixed while the list is open.
class ImputationList : public QVWorkPanel {
 public:
  ImputationList(QVListDefinition definition, long account, const Decimal& imputation,
                 std::string name);

  // What goes back to the caller.
  long account = 0;
  Decimal imputation;
  std::string name;

  void StartEvent() override;
  void EnterEvent() override;

 protected:
  long account_bound_ = 0;
  Decimal imputation_bound_;
};

class CW1228 : public ImputationList {
 public:
  CW1228(long account, const Decimal& imputation, std::string name);
  bool AcceptRow() override;
  void BindQuery(Statement& query) override;
};

void wrplan(long& account, Decimal& imputation, std::string& name);

// The grid's definition shared by the two imputation lists.
QVListDefinition imputation_list_definition();

}  // namespace brevant
