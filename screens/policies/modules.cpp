// The policies folder's modules, as the main menu offers them.
#include "screens/policies/modules.h"

#include "runtime/forms/panels/qvmodules.h"
#include "screens/policies/tpoliti.h"
#include "screens/policies/wselpoco.h"

namespace brevant {

void register_policies_modules() {
  register_tpoliti();
  qv_register_module({.name = "wselpoco",
                      .title = "Seleccionar Politica Comercial",
                      .run =
                          [](const QVValue&) {
                            int code = 0;
                            wselpoco(code);
                          },
                      // F4 on a creditor's policy.
                      .pick = qv_list_prompt(wselpoco)});
}

}  // namespace brevant
