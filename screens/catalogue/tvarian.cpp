// tvarian: the variants screen, declared on the classification shape.
#include "screens/catalogue/tvarian.h"

#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/panels/qvworkpanel.h"

#include "runtime/support/qvmsg.h"
#include "screens/catalogue/wselvari.h"

namespace brevant {

// Declares the upkeep screen for VARIAN as one definition handed to the base class, with a rule on
// the key beside the usual tables. Controls reach their attributes through matching .var texts,
// here in small letters. The checks look a variant up by number in both columns of MAPVAR, in
// PRODUC and in MASVAR. Only the abbreviation sets .upper, which is why the description keeps its
// small letters. tvarian() runs the screen.
CT522::CT522()
    : ClassificationScreen(classification_screen({
          .object = 522,
          .module = "TVARIAN",
          .program_name = "TVarian",
          .caption = "Variantes",
          .level = 373,
          .table = "VARIAN",
          .attrs = {
              {.var = "a259varinr", .column = "VariNro", .type = 'N', .width = 1, .initial = Decimal(0)},
              {.var = "a260varico", .column = "VariCod", .width = 3, .initial = std::string(3, ' ')},
              {.var = "a261varide", .column = "VariDes", .width = 20, .initial = std::string(20, ' ')},
          },
          .ids = {.lock_read = "T05222", .navigation = "T05223", .existence = "T052211", .insert = "T05224",
                  .update = "T05225", .remove = "T05226"},
          .fields = {
              {.control = "CT522A259", .var = "a259varinr", .label = "Variante", .width = 50},
              {.control = "CT522A260", .var = "a260varico", .label = "Abrv. Variante", .width = 40, .upper = true},
              {.control = "CT522A261", .var = "a261varide", .label = "Descripción", .width = 180},
          },
          .title_control = "CT522V6",
          .program_control = "CT522V8",
          .checks = {
              {"T05227", "SELECT MapaCod, VariNro1 FROM MAPVAR WHERE VariNro2 = ?", " Variante en Mapa "},
              {"T05228", "SELECT MapaCod, VariNro1 FROM MAPVAR WHERE VariNro1 = ?", " Variante en Mapa "},
              {"T05229", "SELECT Cod_prod FROM PRODUC WHERE VariNro = ?", " Producto "},
              {"T052210", "SELECT MastCod, VariNro FROM MASVAR WHERE VariNro = ?", " Variante en Maestro "},
          },
          .key_rule =
              [](QVTransaction& t) {
                // The attribute starts at 0, so a number left untouched fails here. With a width
                // of one digit, 1 to 9 are what can pass: 1 > 0 returns true without a message, 0
                // falls through to the refusal.
                if (t.number("a259varinr") > Decimal(0)) return true;
                // The rule shows its own message before it returns false, so the user learns why
                // the key was refused.
                qv_errmw("Debe ingresar un código mayor que cero");
                return false;
              },
          .select = qv_list_prompt(wselvari),
      })) {}

void tvarian() {
  CT522 screen;
  qv_run_modal(screen);
}

}  // namespace brevant
