// The products folder's modules, as the main menu offers them; the two
// lists the dialog routes to go by their own captions.
#include "screens/products/modules.h"

#include "runtime/forms/qvmodules.h"
#include "screens/products/tprdnew.h"
#include "screens/products/wselprd2.h"
#include "screens/products/wselprd3.h"
#include "screens/products/wselprod.h"

namespace brevant {

void register_products_modules() {
  register_tprdnew();
  qv_register_module({.name = "wselprod",
                      .title = "Selección de Productos",
                      .run =
                          [](const QVValue&) {
                            Decimal code(0);
                            wselprod(code, "   ");
                          },
                      // Products of every module; the field takes what comes back.
                      .pick = [](QVValue& value) {
                        Decimal code = qv_number(value);
                        wselprod(code, "   ");
                        value = code;
                      }});
  qv_register_module({.name = "wselprd2", .title = "Selecc.Producto x Código", .run = [](const QVValue&) {
                        ProductCriteria criteria;
                        wselprd2(criteria);
                      }});
  qv_register_module({.name = "wselprd3", .title = "Selecc.Producto x Cód.Altern.", .run = [](const QVValue&) {
                        ProductCriteria criteria;
                        wselprd3(criteria);
                      }});
}

}  // namespace brevant
