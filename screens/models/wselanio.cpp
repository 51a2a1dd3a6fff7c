// wselanio: the selection list of a model's years.
#include "screens/models/wselanio.h"


namespace brevant {
namespace {

// The model alone orders the rows: the years come as the data store
// delivers them until the operator sorts the grid.
const StatementDef W12632 = {"W12632",
                             "SELECT Cod_modelo, ModeAnio FROM ANIOS WHERE Cod_modelo = ? ORDER BY Cod_modelo",
                             {b_char(15), b_short(4)},
                             {b_char(15)},
                             10};

QVListDefinition list_definition(const std::string& model) {
  return {
      .object = 1263,
      .module = "WSELANIO",
      .program_name = "WSelAnio",
      .caption = "Seleccionar Año de Variante",
      .help_context = 263407,
      .event_tag = "elAni",
      .program_field = "V20",
      .query = &W12632,
      // The model stands where a list has its filters, but is never entered.
      .filters = {{.var = "a532cod_mo", .kind = QVListFilter::Kind::Context, .initial = model, .width = 15,
                   .upper = true, .field_width = 130, .help_topic = 328212}},
      .attrs = {{.var = "a529modean", .field = "sA529ModeA", .type = 'N', .width = 4, .query_column = 2,
                 .caption = " Año de Variante del Modelo ", .column_width = 162, .help_topic = 328209}},
      .return_attr = "a529modean",
      .owner_screen = "tmodelo",
  };
}

}  // namespace

CW1263::CW1263(const std::string& model, long year)
    : QVWorkPanel(list_definition(model), Decimal(year)), model_(model) {
  QVFilterBox& box = *filter_fields.front();
  box.Name = "ccw1263a532";
  box.Enabled = false;
  // Eleven rows show fully, and a twelfth in part.
  grid->Height = 207;
}

std::string CW1263::model() const { return model_; }

long CW1263::year() const { return qv_long(result()); }

void CW1263::AgregarEvent() {
  grid->SaveGridPos();
  qv_run_screen(definition().owner_screen, model_);
  grid->RestoreGridPos();
  qv_refresh = 1;
}

void wselanio(std::string& model, long& year) {
  CW1263 list(model, year);
  qv_run_modal(list);
  model = list.model();
  year = list.year();
}

}  // namespace brevant
