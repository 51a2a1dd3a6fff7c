// wselgrup: the selection list of groups.
#include "screens/catalogue/wselgrup.h"

namespace brevant {
namespace {

// Lists GRUPOS through the shared number list, with a two-column query and a definition that ties
// it to the grid. Filters and markers share one order, code and then description, and CW1355 has
// no binding of its own. Groups with a null description count as blank in the LIKE, so they appear
// while the name filter is empty.
const StatementDef W13552 = {
    "W13552",
    "SELECT ProdGrupDe, ProdGrupCo FROM GRUPOS WHERE (ProdGrupCo >= ?) AND (NVL(ProdGrupDe, ' ') like ?) ORDER BY ProdGrupCo",
    {b_char(30), b_short(3)},
    {b_short(3), b_char(30)},
    9};

// ProdGrupCo is the second column read and the first shown, hence query_column 2 on the code.
// return_attr must name one of the attrs, here the code that goes back to the caller.
QVListDefinition list_definition() {
  return {
      .object = 1355,
      .module = "WSELGRUP",
      .program_name = "WSelGrup",
      .caption = "Seleccionar Grupos",
      .help_context = 263499,
      .event_tag = "elGru",
      .program_field = "V21",
      .query = &W13552,
      .filters = {
          {.var = "av16codgru", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 3, .field_width = 40},
          {.var = "av17nomgru", .label = "Nombre ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 220},
      },
      .attrs = {
          {.var = "a1105prodg", .field = "sA1105Prod", .type = 'N', .width = 3, .query_column = 2,
           .caption = " Código ", .column_width = 60, .help_topic = 328785},
          {.var = "a1147prodg", .field = "sA1147Prod", .width = 30, .query_column = 1, .caption = " Descripción ",
           .column_width = 220},
      },
      .return_attr = "a1105prodg",
      .owner_screen = "tprodgr",
  };
}

}  // namespace

CW1355::CW1355(long code) : NumberList(list_definition(), code) {}

void wselgrup(long& code) { run_number_list<CW1355>(code); }

}  // namespace brevant
