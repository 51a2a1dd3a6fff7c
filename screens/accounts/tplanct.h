// tplanct: the chart-of-accounts screen ("Plan de cuentas"). It keeps the
// RUBROS rows on the transaction pattern: a nine-digit account code whose
// parent must exist when the code is new, the account's name, currency,
// exchange-difference class, type, funds-statement line, cost-centre flags
// and default folder type. Group accounts (codes ending in 000) get fixed
// values and skip the fields that don't apply to them. After each committed
// write of an account that is not a group account the screen offers the
// dialog that creates an imputation for it.
#pragma once

#include <functional>
#include <string>

#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

// The lists and the dialog this screen opens that live in other folders;
// the application sets them once. Unset, the action does nothing.
struct ChartOfAccountsLinks {
  std::function<void(long& currency)> currency_list;            // wselmone
  std::function<void(std::string& folder_type)> folder_type_list;  // wselctipo
  // wwalimpu: creates an imputation for the account; both values by
  // reference, handed back unchanged.
  std::function<void(long& account, std::string& name)> imputation_dialog;
};
void set_chart_of_accounts_links(ChartOfAccountsLinks links);

inline const char* k_currency_missing_text = "No existe \"Moneda\"..";
inline const char* k_currency_required_text = "Debe Especificarse Moneda";
inline const char* k_folder_type_missing_text = "No existe \"carp\"..";

class CT389 : public QVTransaction {
 public:
  explicit CT389(long code);
  long av18cod;  // the entry value, handed back unchanged

  // The account on screen.
  long account() const;
  bool group_account() const;

  void DoSelect() override;
  // 'VER GRANDES RUBROS': a group code from the group-account list into the
  // key; the account is read when the key is validated.
  void VerGrandesRubros();

  // The group rules (account type and the three flags) and the skip marks,
  // after the key was validated or a row was loaded.
  void ApplyGroupRules();
  // A validated key in range: the group rules and a new code's parent.
  bool KeyRule();
  // After a committed insert or update: the imputation dialog for an
  // account that is no group account.
  void AfterTrnEvent();
};

// Runs the screen modal; `code` comes back as it was given. While the screen
// is open a second call (the account list's "Agregar") opens no other one.
void tplanct(long& code);

// Registers the screen as "tplanct": the main menu and the "Agregar" of the
// account lists open it.
void register_tplanct();

}  // namespace brevant
