// tkplazo: the due-date profiles screen. It keeps the PERFIL rows (plan
// type, payment mode, payment days, instalments, rates, grace and notes) on
// the transaction pattern, with the user panel in its header, and the term
// lines of each profile (PLAZOS: days of term and percentage of the amount)
// in a grid level under it. The lines of a profile must add up to 100 before
// the grid is left; leaving it also stores the profile's instalment count.
// A profile that due dates, purchase documents, folders, customers,
// creditors or policy items still name is not deleted.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/decimal.h"

namespace brevant {

inline const char* k_plazo_sum_text = "Los Porcentajes Deben Sumar 100";

// The sum of a profile's line percentages and its instalment count (the
// number of its lines), as they stand in this connection's transaction.
void psumapor(int code, Decimal& sum, int& instalments);

// The step every committed profile is handed to (its code, 0 and "V"); the
// code comes back unchanged. Without one registered nothing happens.
using ProfileCommitStep = std::function<void(int& code, int zero, const std::string& kind)>;
void set_profile_commit_step(ProfileCommitStep step);
void pintc9a10(int& code, int zero, const std::string& kind);

class CT284 : public QVTransaction {
 public:
  // 0 leaves the screen free; another code holds it on that profile.
  explicit CT284(int code);
  int av23cod;  // the entry code, given back unchanged

  Decimal av16sumpor;  // the last percentage sum
  int av24cuotas = 0;  // the last instalment count
  // The profile on screen was stored with a plan type the list lacks.
  bool stored_plan_invalid = false;
  // The instalment count before lines that don't add up changed it on
  // screen: what dropping their change shows again.
  std::optional<QVValue> count_before_sum;

  bool AfterAllLevels(int level) override;

  // The payment mode's lookup: false (and no change) when KMPAG lacks it.
  bool LookUpPaymentMode(bool quiet);
  // Modality "T" takes the instalment count as typed; any other skips it.
  void SetCountEntry();
  int code() const;
};

// Runs the screen modal; `code` comes back as it was given.
void tkplazo(int& code);

// Registers the screen as the module "tkplazo", which the "Agregar" of the
// profile list opens.
void register_tkplazo();

}  // namespace brevant
