// The products folder's modules, as the main menu offers them; the two
// lists the dialog routes to go by their own captions.
#include "screens/products/modules.h"

#include "runtime/forms/qvmodules.h"
#include "screens/products/models/tprdold.h"
#include "screens/products/prices/new_product_rows.h"
#include "screens/products/prices/tprecpa.h"
#include "screens/products/tprdnew.h"
#include "screens/products/wselprd2.h"
#include "screens/products/wselprd3.h"
#include "screens/products/wselprod.h"

namespace brevant {

void register_products_modules() {
  register_tprdnew();
  qv_register_module({.name = "wselprod", .title = "Selección de Productos", .run = [](const QVValue&) {
                        Decimal code(0);
                        wselprod(code, "   ");
                      }});
  qv_register_module({.name = "wselprd2", .title = "Selecc.Producto x Código", .run = [](const QVValue&) {
                        ProductCriteria criteria;
                        wselprd2(criteria);
                      }});
  qv_register_module({.name = "wselprd3", .title = "Selecc.Producto x Cód.Altern.", .run = [](const QVValue&) {
                        ProductCriteria criteria;
                        wselprd3(criteria);
                      }});
  register_tprdold();
  register_tprecpa();
  // The product screen's steps: a product it has not stored yet gets no
  // bare row from the models screen, so that its own insert goes through.
  set_product_steps({.pfildepo = [](Decimal& code) { pfildepo(code); },
                     .pfillist = [](Decimal& code, int& tax, Decimal& unit, Decimal& imputation) {
                       pfillist(code, tax, unit, imputation);
                     },
                     .tprecpa = [](Decimal& code) { tprecpa(code); },
                     .tprdold = [](Decimal& code) { tprdold(code, false); }});
}

}  // namespace brevant
