// Registers the currency screen and lists under their names and menu titles.
#include "currency/screen/modules.h"

#include "currency/lists/wselmone.h"
#include "currency/lists/wsmonzrn.h"
#include "currency/screen/tpmoned.h"
#include "runtime/forms/panels/qvmodules.h"

namespace brevant {

// Puts the currency screen and the two currency lists in the module registry, where each is run by
// its name.
void register_currency_modules() {
  register_tpmoned();
  // The menu needs no choice back: the list gets a local code starting at 0, dropped when it
  // closes.
  qv_register_module({.name = "wselmone", .title = "Selección de Monedas", .run = [](const QVValue&) {
                        long code = 0;
                        wselmone(code);
                      }});
  qv_register_module({.name = "wsmonzrn", .title = "Monedas del Sistema Externo", .run = [](const QVValue&) {
                        long code = 0;
                        wsmonzrn(code);
                      }});
}

}  // namespace brevant
