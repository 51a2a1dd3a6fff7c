// ttalles: the sizes screen, declared on the classification shape.
#include "screens/catalogue/ttalles.h"

#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "screens/catalogue/wseltalle.h"

namespace brevant {

// Declares the upkeep screen for TALLES as data: one definition passes through
// classification_screen into the base class, and the constructor body stays empty. Each control in
// fields finds its attribute through the .var text, so the spellings in attrs and fields must
// agree. The checks are keyed on the size number, and MAPTAL is asked twice because a map can name
// a size in either TalleNro1 or TalleNro2. ttalles() then runs the finished screen.
CT507::CT507()
    : ClassificationScreen(classification_screen({
          .object = 507,
          .module = "TTALLES",
          .program_name = "TTalles",
          .caption = "Talles",
          .level = 363,
          .table = "TALLES",
          .attrs = {
              {.var = "A256TalleN", .column = "TalleNro", .type = 'N', .width = 3, .initial = Decimal(0)},
              {.var = "A257TalleC", .column = "TalleCod", .width = 3, .initial = std::string(3, ' ')},
              {.var = "A258TalleD", .column = "TalleDes", .width = 20, .initial = std::string(20, ' ')},
          },
          .ids = {.lock_read = "T05072", .navigation = "T05073", .existence = "T050711", .insert = "T05074",
                  .update = "T05075", .remove = "T05076"},
          .fields = {
              {.control = "CT507A256", .var = "A256TalleN", .label = "Talle", .width = 50},
              {.control = "CT507A257", .var = "A257TalleC", .label = "Abrv. Talle", .width = 40, .upper = true},
              {.control = "CT507A258", .var = "A258TalleD", .label = "Desc. Talle", .width = 180, .upper = true},
          },
          .title_control = "CT507V12",
          .program_control = "CT507V14",
          .checks = {
              {"T05077", "SELECT MapaCod, TalleNro1 FROM MAPTAL WHERE TalleNro2 = ?", " Talle en Mapa "},
              {"T05078", "SELECT MapaCod, TalleNro1 FROM MAPTAL WHERE TalleNro1 = ?", " Talle en Mapa "},
              {"T05079", "SELECT Cod_prod FROM PRODUC WHERE TalleNro = ?", " Producto "},
              {"T050710", "SELECT MastCod, TalleNro FROM MASTAL WHERE TalleNro = ?", " Talle en Maestro "},
          },
          .select = qv_list_prompt(wseltalle),
      })) {}

void ttalles() {
  // A new object for each run, so the attributes start from the initial values in the definition:
  // 0 for the number and blanks for the two texts.
  CT507 screen;
  // The screen lives on this stack frame, so nothing may keep a pointer to it once the modal run
  // has returned.
  qv_run_modal(screen);
}

}  // namespace brevant
