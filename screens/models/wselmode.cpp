// wselmode: the selection list of vehicle models.
#include "screens/models/wselmode.h"


namespace brevant {
namespace {

// Parameters are bound code (15) first and description (30) second, the reverse of the selected
// columns. The code is a lower bound in the same order the rows are sorted by, so 'FIESTA' starts
// the list at that model or, if it is absent, at the next code after it.
const StatementDef W13852 = {
    "W13852",
    "SELECT Des_modelo, Cod_modelo FROM COMODE WHERE (Cod_modelo >= ?) AND (NVL(Des_modelo, ' ') like ?) "
    "ORDER BY Cod_modelo",
    {b_char(30), b_char(15)},
    {b_char(15), b_char(30)},
    9};

QVListDefinition list_definition() {
  return {
      .object = 1385,
      .module = "WSELMODE",
      .program_name = "WSelMode",
      .caption = "Seleccionar Modelos",
      .help_context = 263529,
      .event_tag = "elMod",
      .program_field = "V21",
      .query = &W13852,
      .filters = {
          {.var = "av16codmod", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom,
           .initial = std::string(15, ' '), .width = 15, .upper = true, .field_width = 130},
          {.var = "av17nommod", .label = "Nombre ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 250},
      },
      .attrs = {
          {.var = "a532cod_mo", .field = "sA532Cod_m", .width = 15, .query_column = 2, .caption = " Código ",
           .column_width = 82, .help_topic = 328212},
          {.var = "a533des_mo", .field = "sA533Des_m", .width = 30, .query_column = 1,
           .caption = " Descripción Modelos ", .column_width = 157},
      },
      .return_attr = "a532cod_mo",
      .owner_screen = "tmodelo",
  };
}

}  // namespace

CW1385::CW1385(const std::string& code) : QVWorkPanel(list_definition(), code) {}

std::string CW1385::code() const { return qv_text(result()); }

// Only this step differs from a plain list: the screen named by owner_screen is run with a blank
// key rather than the model the list stands on.
void CW1385::AgregarEvent() {
  // Saved before the other screen runs and restored once it returns, so the user comes back to the
  // same place in the grid.
  grid->SaveGridPos();
  // A blank model leaves the models screen free.
  qv_run_screen(definition().owner_screen, std::string(" "));
  grid->RestoreGridPos();
  // Raised last, after the models screen has returned, so that the reload can pick up a model just
  // added there.
  qv_refresh = 1;
}

void wselmode(std::string& code) {
  CW1385 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
