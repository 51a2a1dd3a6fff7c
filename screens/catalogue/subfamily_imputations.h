// The four accounts of a subfamily (purchases and stock, sales, cost of
// sales, consumption) as both family screens check and show them: each
// imputation names an account of the chart, shown with its number and name
// beside it; the screens differ only in their statements' ids.
#pragma once

#include <array>
#include <map>
#include <string>

#include "runtime/forms/model/qvrange.h"
#include "runtime/forms/model/qvvalue.h"

namespace brevant {

enum class SubfamAccount { Purchases, Sales, CostOfSales, Consumption };

// The ids of a screen's account reads (IMPUTA) and name reads (RUBROS), in
// the order purchases, sales, cost of sales, consumption.
struct SubfamImputationIds {
  std::array<const char*, 4> account;
  std::array<const char*, 4> name;
};

// What one account shows and says: its attributes on the subfamily row and
// its messages.
struct SubfamAccountDef {
  const char* imputation;  // the SUBFAM column
  const char* account;     // the account number shown, N9
  const char* name;        // the account's name shown, C30
  const char* lookup;      // the record the "No existe" message names
  QVRange range;           // an imputation other than 0 (none)
};
const SubfamAccountDef& subfam_account(SubfamAccount which);

inline const char* k_purchases_required_text = "Debe Indicarse Imputación de Compras/Stock";
inline const char* k_sales_required_text = "Debe Indicarse Imputación de Ventas y Costo de Ventas";

class SubfamImputations {
 public:
  // `module` names the screen's statements ("TFAMILI").
  SubfamImputations(std::string module, const SubfamImputationIds& ids);

  // The field rule of one imputation over the subfamily row `a`: reads its
  // account and the account's name into the row, then checks the range and
  // whether the subfamily's flags require the imputation. A refusal shows
  // its message and answers false. An imputation of 0 names no account:
  // number 0, blank name, nothing read.
  bool rule(std::map<std::string, QVValue>& a, SubfamAccount which) const;
  // A stored subfamily loaded: the four numbers and names, silently (an
  // imputation or account the chart lacks shows 0 or a blank name).
  void load(std::map<std::string, QVValue>& a) const;

 private:
  // Reads the account of the imputation and its name; false when either is
  // missing. Quiet (a load) shows 0 and a blank name for what is missing;
  // otherwise the account found stays in the row and the rest as it was.
  bool read(std::map<std::string, QVValue>& a, SubfamAccount which, bool quiet) const;
  std::string module_;
  SubfamImputationIds ids_;
};

}  // namespace brevant
