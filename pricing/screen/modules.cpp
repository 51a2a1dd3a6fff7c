// Registers the price-list modules under their names and menu titles.
#include "pricing/screen/modules.h"

#include "pricing/screen/price_dialogs.h"
#include "pricing/screen/tnewpri.h"
#include "pricing/screen/wctrpvpc.h"
#include "pricing/screen/wselprec.h"
#include "runtime/forms/panels/qvmodules.h"

namespace brevant {

void register_pricing_modules() {
  // Only the suite program registers its modules: there the price lookup
  // may ask the operator, and its option 1 opens the price-list screen;
  // unattended programs keep the silent default and never open a screen.
  install_price_dialogs();
  set_price_list_screen(tnewpri);
  install_price_control_dialog();
  qv_register_module({.name = "wselprec", .title = "Selección de Listas de Precios", .run = [](const QVValue&) {
                        long code = 0;
                        wselprec(code);
                      }});
  // From the menu or a list's "Agregar": the list given (0 none), no fixed
  // product, today's date for new dated prices, nothing to hand back.
  qv_register_module({.name = "tnewpri",
                      .title = "Precios Parametrizada",
                      .run =
                          [](const QVValue& key) {
                            long list = qv_long(key);
                            Decimal product(0), price(0);
                            Date date = clock().now().date;
                            long currency = -1;
                            tnewpri(list, product, date, currency, price);
                          },
                      .screen = [] {
                        return std::make_unique<CT344>(0, Decimal(0), clock().now().date, -1, Decimal(0));
                      }});
}

}  // namespace brevant
