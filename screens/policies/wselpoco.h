// wselpoco: the selection list of commercial policies. It lists POLITI by
// code from a lowest code and by a description prefix (typed in capitals),
// hands back the code of the confirmed policy, and opens the policies screen
// from "Agregar" for users who may add policies.
#pragma once

#include "screens/terms/add_right.h"

namespace brevant {

// The right to add policies, asked by this list and by the policies screen.
inline const char* k_poli_no_right_text = "El Usuario No Tiene Permiso para Ingersar Politicas";
inline const AddRight k_policy_add_right = {115, 3, k_poli_no_right_text};

class CW1423 : public GuardedAddList {
 public:
  // `code` is the caller's policy; it neither filters nor positions the list.
  explicit CW1423(int code);
  // The confirmed code, or the code passed when the list closed without one.
  int code() const;
};

// Opens the list modal; afterwards `code` holds the confirmed policy (0 from
// an empty list), or what it held before when the list was closed without a
// choice.
void wselpoco(int& code);

}  // namespace brevant
