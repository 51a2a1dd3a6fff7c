// The terms folder's modules, as the main menu offers them.
#include "screens/terms/modules.h"

#include "runtime/forms/panels/qvmodules.h"
#include "screens/terms/tkplazo.h"
#include "screens/terms/wselmpag.h"
#include "screens/terms/wselplaz.h"

namespace brevant {

void register_terms_modules() {
  // Unlike the two lists below, this module's runner uses the key it is given, so running
  // "tkplazo" with 7 opens the screen held on profile 7.
  register_tkplazo();
  qv_register_module({.name = "wselplaz", .title = "Selección de Perfiles", .run = [](const QVValue&) {
                        // The key passed in is ignored: the list starts from 0, and whatever it
                        // leaves in this local is dropped on return.
                        int code = 0;
                        wselplaz(code);
                      }});
  qv_register_module({.name = "wselmpag", .title = "Selección de Modos de Pago", .run = [](const QVValue&) {
                        int code = 0;
                        wselmpag(code);
                      }});
}

}  // namespace brevant
