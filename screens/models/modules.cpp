// The registration of the models folder's screens and lists.
#include "screens/models/modules.h"

#include "runtime/forms/panels/qvmodules.h"
#include "screens/models/tcarpti.h"
#include "screens/models/tmarcas.h"
#include "screens/models/tmodelo.h"
#include "screens/models/wselanio.h"
#include "screens/models/wselctipo.h"
#include "screens/models/wselmark.h"
#include "screens/models/wselmode.h"

namespace brevant {

void register_tmarcas() {
  qv_register_module({.name = "tmarcas",
                      .title = "Marcas",
                      .run = qv_key_runner(tmarcas),
                      .screen = [] { return std::make_unique<CT315>(0); }});
}

void register_tmodelo() {
  qv_register_module({.name = "tmodelo",
                      .title = "Modelos",
                      .run = qv_key_runner(tmodelo),
                      .screen = [] { return std::make_unique<CT330>(std::string()); }});
}

void register_models_modules() {
  register_tmarcas();
  // The lists open with nothing chosen: the blank key of their width.
  qv_register_module({.name = "wselmark", .title = "Selección de Marcas", .run = [](const QVValue&) {
                        std::string code(10, ' ');
                        wselmark(code);
                      }});
  qv_register_module({.name = "wselmode", .title = "Selección de Modelos", .run = [](const QVValue&) {
                        std::string code(15, ' ');
                        wselmode(code);
                      }});
  qv_register_module({.name = "wselctipo", .title = "Selección de Tipo de Carpeta", .run = [](const QVValue&) {
                        std::string type(4, ' ');
                        wselctipo(type);
                      }});
  register_tmodelo();
  // The years of the model given as the key.
  qv_register_module({.name = "wselanio",
                      .title = "Seleccionar Año de Variante",
                      .run =
                          [](const QVValue& key) {
                            std::string model = qv_text(key);
                            long year = 0;
                            wselanio(model, year);
                          },
                      .key_type = 'C',
                      .key_width = 15,
                      .key_name = "Modelo"});
  // No caller gives the folder-types screen its mode here: it opens to
  // update, the given type (if any) held.
  qv_register_module({.name = "tcarpti",
                      .title = "Tipos de carpetas",
                      .run =
                          [](const QVValue& key) {
                            std::string type = qv_text(key), mode = "UPD";
                            tcarpti(type, mode);
                          },
                      .screen = [] { return std::make_unique<CT91>(std::string(), "UPD"); }});
}

}  // namespace brevant
