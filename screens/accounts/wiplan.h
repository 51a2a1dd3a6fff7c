// wiplan: the imputations with their account, the account's name and its
// currency's symbol, in imputation-code order, from a lowest imputation and
// a lowest account, for the account names that begin with a given text.
// It hands back what the list by account does.
#pragma once

#include "screens/accounts/wrplan.h"

namespace brevant {

class CW708 : public ImputationList {
 public:
  CW708(long account, const Decimal& imputation, std::string name);
  void BindQuery(Statement& query) override;
};

void wiplan(long& account, Decimal& imputation, std::string& name);

}  // namespace brevant
