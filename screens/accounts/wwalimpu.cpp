// wwalimpu: the imputation of a new account.
#include "screens/accounts/wwalimpu.h"

#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "screens/accounts/palimpu.h"

namespace brevant {

// Shows the account and its name locked, takes one code, and turns a confirmation into a call of
// palimpu and, where needed, a message. The dialog keeps its own copies of account and name, which
// wwalimpu reads back after the modal run.
CW1941::CW1941(long account, std::string name)
    : ImputationDialog(1941, "Alta Imputación desde Rubros", "WWAlImpu"),
      av17cod_ru(account),
      av18nom_ru(std::move(name)) {
  account_field = &input("v17", Decimal(account), 130, 50, 110);
  account_field->Enabled = false;
  name_field = &input("v18", av18nom_ru, 130, 80, 220);
  name_field->MaxLength = 30;
  name_field->Enabled = false;
  label("l19", "Rubro", 110);
  code = &confirming_input("v19", Decimal(0), 130, 110, 90, true);
  code->decimals = 3;
  finish(23);
}

void CW1941::StartEvent() {
  ImputationDialog::StartEvent();
  tooltips[confirm->Name] = "Confirmar";
  tooltips[close_button->Name] = "Vuelve al Diálogo Anterior";
  tooltips[help->Name] = "Ayuda sobre este Diálogo";
}

void CW1941::EnterEvent() {
  // Cleared on each confirmation, since palimpu is skipped for a code of 1 or less; an "S"
  // afterwards can only come from the call below and means the code already exists.
  av20ok = "N";
  Decimal value = qv_number(code->Value);
  if (value <= Decimal(1)) {
    qv_errmw(k_wrong_imputation_text);
  } else {
    palimpu(value, av17cod_ru, av20ok);
    if (av20ok == "S") qv_errmw(k_duplicate_imputation_text);
  }
  ReleaseAll();
}

void wwalimpu(long& account, std::string& name) {
  CW1941 dialog(account, name);
  qv_run_modal(dialog);
  account = dialog.av17cod_ru;
  name = dialog.av18nom_ru;
}

}  // namespace brevant
