// tpoliti: the commercial policies screen. It keeps the POLITI rows (code,
// description, status) on the transaction pattern, with the user panel in
// its header; under it one key of the policy at a time (POLMSF: currency,
// family, subfamily) and, in a grid under the key, the due-date profiles the
// policy allows there with their percentages (POLITE). A policy that
// customers, creditors or its own keys still name is not deleted; a key goes
// with its rows. 'COPIAR DESDE' copies another family and subfamily's
// profile rows to the key shown and 'GENERAR' has the policy's default
// content generated; both reload what the screen shows.
#pragma once

#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

inline const char* k_poli_copy_choice_text = "Debe Elegirse una familia-Subfamilia Válida para Copiar";

class CT396 : public QVTransaction {
 public:
  // 0 leaves the screen free; another code holds it on that policy.
  explicit CT396(int code);
  int av12cod;        // the entry code, given back unchanged
  long av14fami = 0;  // the family and subfamily last chosen to copy from
  long av13subf = 0;

  void DoSelect() override;
  // The rules of the key level's fields and of the profile column, and the
  // names of the key shown.
  bool CurrencyRule();
  bool FamilyRule();
  bool KeyRule();
  void ShowNames();
  bool ProfileRule(CQvSubTrn& grid);
  // 'COPIAR DESDE' and 'GENERAR'.
  void CopyEvent();
  void GenerateEvent();
  int code() const;

 protected:
  // The right to add policies, asked however the screen was opened.
  void StartEvent() override;

 private:
  // The level that has the focus, read again after an event wrote below it.
  void Reload();
};

// Runs the screen modal; `code` comes back as it was given. A second call
// while the screen is open shows the open one.
void tpoliti(int& code);

// Registers the screen as the module "tpoliti", which the "Agregar" of the
// policy list and the main menu open.
void register_tpoliti();

}  // namespace brevant
