// The products folder's modules, as the main menu offers them; the lists the
// dialog routes to go by their own captions.
#include "screens/products/modules.h"

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/model/qvvalue.h"
#include "screens/products/models/tprdold.h"
#include "screens/products/prices/new_product_rows.h"
#include "screens/products/prices/tprecpa.h"
#include "screens/products/tprdnew.h"
#include "screens/products/wselprd2.h"
#include "screens/products/wselprd3.h"
#include "screens/products/wselprd5.h"
#include "screens/products/wselprdacr.h"
#include "screens/products/wselprdmast.h"
#include "screens/products/wselprod.h"

namespace brevant {
namespace {

// A product list opened from the menu: every product, nothing chosen.
template <void (*list)(ProductCriteria&)>
void run_list(const QVValue&) {
  ProductCriteria criteria;
  list(criteria);
}

}  // namespace

void register_products_modules() {
  register_tprdnew();
  // The selection dialog hands the chosen product to whoever asks by name.
  auto pick_filtered = [](QVValue& key, const std::string& type) {
    Decimal code = qv_number(key);
    wselprod(code, type);
    key = code;
  };
  auto pick = [pick_filtered](QVValue& key) { pick_filtered(key, "   "); };
  qv_register_module({.name = "wselprod",
                      .title = "Selección de Productos",
                      .run =
                          [pick](const QVValue& key) {
                            QVValue code = key;
                            pick(code);
                          },
                      .pick = pick,
                      .pick_filtered = pick_filtered,
                      .key_type = 'N',
                      .key_width = 15,
                      .key_name = "Producto"});
  qv_register_module({.name = "wselprd2", .title = "Selecc.Producto x Código", .run = run_list<wselprd2>});
  qv_register_module({.name = "wselprd3", .title = "Selecc.Producto x Cód.Altern.", .run = run_list<wselprd3>});
  qv_register_module({.name = "wselprd5", .title = "Selecc.Producto x Cód.Asignado", .run = run_list<wselprd5>});
  qv_register_module({.name = "wselprdacr", .title = "Selecc.Producto x Proveedor", .run = run_list<wselprdacr>});
  // The products of a master, as the product screen's "Maestro" opens it
  // on the first price list.
  qv_register_module({.name = "wselprdmast",
                      .title = "Seleccionar prod. de maestro",
                      .run =
                          [](const QVValue& key) {
                            Decimal master = qv_number(key);
                            wselprdmast(master, 1);
                          },
                      .key_type = 'N',
                      .key_width = 15,
                      .key_name = "Producto"});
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
