// Registers every screen and selection list of the catalogue folder.
#include "screens/catalogue/modules.h"

#include "runtime/forms/qvmodules.h"
#include "screens/catalogue/tcolor.h"
#include "screens/catalogue/telabor.h"
#include "screens/catalogue/tempaqu.h"
#include "screens/catalogue/tmapa.h"
#include "screens/catalogue/tmedida.h"
#include "screens/catalogue/torigen.h"
#include "screens/catalogue/tprodgr.h"
#include "screens/catalogue/ttalles.h"
#include "screens/catalogue/tvarian.h"
#include "screens/catalogue/wselcolr.h"
#include "screens/catalogue/wselelab.h"
#include "screens/catalogue/wselempa.h"
#include "screens/catalogue/wselfami.h"
#include "screens/catalogue/wselgrup.h"
#include "screens/catalogue/wselmapa.h"
#include "screens/catalogue/wselmedi.h"
#include "screens/catalogue/wselorig.h"
#include "screens/catalogue/wselsfam.h"
#include "screens/catalogue/wseltalle.h"
#include "screens/catalogue/wselvari.h"

namespace brevant {
namespace {

// The lists keyed by a number, opened with nothing chosen.
struct ListModule {
  const char* name;
  const char* title;
  void (*run)(long&);
};
const ListModule k_lists[] = {
    {"wselgrup", "Seleccionar Grupos", wselgrup},
    {"wselorig", "Selección de Orígenes", wselorig},
    {"wseltalle", "Selección de Talles", wseltalle},
    {"wselvari", "Selección de Variantes", wselvari},
    {"wselcolr", "Selección de Colores", wselcolr},
    {"wselfami", "Seleccionar Familias", wselfami},
    {"wselmedi", "Selección de Medidas", wselmedi},
    {"wselelab", "Selección de Elaboración", wselelab},
    {"wselempa", "Selección de Empaque", wselempa},
    {"wselmapa", "Selección de Mapas", wselmapa},
};

}  // namespace

void register_catalogue_modules() {
  for (void (*screen)() : {register_tprodgr, register_torigen, register_ttalles, register_tvarian, register_tcolor,
                           register_tmedida, register_telabor, register_tempaqu, register_tmapa})
    screen();
  for (const ListModule& list : k_lists)
    qv_register_module({.name = list.name, .title = list.title, .run = [run = list.run](const QVValue&) {
                          long code = 0;
                          run(code);
                        }});
  qv_register_module({.name = "wselsfam", .title = "Seleccionar SubFamilia", .run = [](const QVValue&) {
                        long family = 0, subfamily = 0;
                        wselsfam(family, subfamily);
                      }});
}

}  // namespace brevant
