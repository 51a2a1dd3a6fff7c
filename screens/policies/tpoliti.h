// tpoliti: the commercial policies screen. It keeps the POLITI rows (code,
// description, status) on the transaction pattern, with the user panel in
// its header; a policy that customers, creditors or its own keys still name
// is not deleted. 'COPIAR DESDE' copies another family and subfamily's
// profile rows to the key shown and 'GENERAR' has the policy's default
// content generated; both reload what the screen shows.
#pragma once

#include "runtime/forms/qvtransaction.h"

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
