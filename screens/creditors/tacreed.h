// tacreed: the creditor (supplier) screen. One creditor of ACREED on the
// five pages of its tab frame (identification, address, treatment, price
// lists) and its account-status history ACRSTT in the grid of the last
// page, on the transaction pattern.
#pragma once

#include <functional>
#include <string>

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

// What a saved creditor hands on after each commit of the screen.
struct CreditorHandOver {
  long creditor = 0;
  std::string name;          // 30 characters
  std::string company_name;  // its first 30 characters
  Decimal discount, dpro_desc, dpro_rf;
  long plaz_valor1 = 0, plaz_valor2 = 0, plaz_valor3 = 0;
  // Passed on from one hand-over to the next: the screen never sets it.
  long profile = 0;
  Decimal imputation;
};

// Where an installation takes a saved creditor: `updated` receives its
// number (and must hand it back unchanged), `info` its data while the
// switch `pesverdix` answers 0. Until one is set they do nothing.
struct CreditorHooks {
  std::function<void(long& creditor)> updated;
  std::function<void(CreditorHandOver& info)> info;
};
void set_creditor_hooks(CreditorHooks hooks);
void pactualizaproveedor(long& creditor);
void ppasainfoprove(CreditorHandOver& info);

class CT5 : public QVTransaction {
 public:
  // `code` 0: the key is free, the screen starts on the lowest creditor;
  // another number holds the screen on that creditor.
  explicit CT5(long code);

  long av26cod;                // the number the screen was opened with
  int av28kpermi = 0;          // may change the imputation after the registration day
  std::string av23ok1 = " ";   // the supplier lists' check answer
  std::string av25rucerr;      // the tax identifier check's answer
  // The lists and the imputation as last loaded or written.
  long o129provls = 0, o130provls = 0;
  Decimal o119cod_im;
  long av41plazco = 0;         // what the last hand-over left in its profile
  long verdix = 0;             // what pesverdix answered at the last commit

  long creditor() const;
  // Keeps the current lists and imputation as the stored ones.
  void KeepStored();

  void Activate() override;
  void DoSelect() override;

  // The record the screen opens on has been shown.
  bool opened = false;

 protected:
  void StartEvent() override;

 private:
  // The program keeps one screen: the first one made while none is open.
  QVModuleWindow window_{"tacreed", *this};
};

// Opens the screen modal; `code` comes back as it went.
void tacreed(long& code);

void register_tacreed();

}  // namespace brevant
