// wselctipo: the selection list of folder types.
#include "screens/models/wselctipo.h"

#include "runtime/forms/model/qvvalue.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

// The result bindings follow the select, description (30) then type (4), while the parameters
// follow the markers, type (4) then description (30). NVL turns a NULL column into a blank,
// because NULL like any pattern is never true and the row would drop out.
const StatementDef W13022 = {
    "W13022",
    "SELECT CarpTipoDe, CarpTipo FROM CARPTI WHERE (NVL(CarpTipo, ' ') like ?) AND (NVL(CarpTipoDe, ' ') like ?) ORDER BY CarpTipo",
    {b_char(30), b_char(4)},
    {b_char(4), b_char(30)},
    10};

// The filters stand in the order of the query's markers, so reordering one means reordering the
// other. query_column counts from 1 in the select's order: the type is the first column shown but
// is read from column 2.
QVListDefinition list_definition() {
  return {
      .object = 1302,
      .module = "WSELCTIPO",
      .program_name = "WSelCTipo",
      .caption = "Selección de Tipo de Carpeta",
      .help_context = 263446,
      .event_tag = "elCTi",
      .program_field = "V21",
      .query = &W13022,
      .filters = {
          {.var = "av17c674", .label = "Tipo de Carpeta", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(4, ' '), .width = 4, .upper = true, .field_width = 50},
          {.var = "av16c790", .label = "Descripción", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 250},
      },
      .attrs = {
          {.var = "a179carpti", .field = "sA179CarpT", .width = 4, .query_column = 2, .caption = " Tipo de Carpeta ",
           .column_width = 97},
          {.var = "a345carpti", .field = "sA345CarpT", .width = 30, .query_column = 1, .caption = " Descripción ",
           .column_width = 187},
      },
      .return_attr = "a179carpti",
      .agregar_button = false,
      .filter_left = 140,
  };
}

}  // namespace

CW1302::CW1302(const std::string& type) : QVWorkPanel(list_definition(), type) {
  // The type filter comes first but is field 17, the description field 16.
  filter_fields[0]->Name = "ccw1302v17";
  filter_fields[1]->Name = "ccw1302v16";
  grid->Height = 206;
}

std::string CW1302::type() const { return qv_text(result()); }

// The definition also sets agregar_button to false; this override answers with a message if the
// event runs all the same.
void CW1302::AgregarEvent() {
  qv_errmw(k_select_only_text);
  qv_refresh = 1;
}

void wselctipo(std::string& type) {
  CW1302 list(type);
  qv_run_modal(list);
  // Assigned on each return, so a caller cannot tell a closed list from one where the same type
  // was confirmed again.
  type = list.type();
}

}  // namespace brevant
