// Registers the price-list modules under their names and menu titles.
#include "pricing/screen/modules.h"

#include "pricing/screen/price_dialogs.h"
#include "pricing/screen/wctrpvpc.h"
#include "pricing/screen/wselprec.h"
#include "runtime/forms/qvmodules.h"

namespace brevant {

void register_pricing_modules() {
  // Only the suite program registers its modules: there the price lookup
  // may ask the operator; unattended programs keep the silent default.
  install_price_dialogs();
  install_price_control_dialog();
  qv_register_module({.name = "wselprec", .title = "Selección de Listas de Precios", .run = [](const QVValue&) {
                        long code = 0;
                        wselprec(code);
                      }});
}

}  // namespace brevant
