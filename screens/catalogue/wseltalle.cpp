// wseltalle: the selection list of sizes.
#include "screens/catalogue/wseltalle.h"

namespace brevant {
namespace {

// Describes a selection list over TALLES as data, one query and one table of filters and columns,
// and leaves the behaviour to NumberList. The filters stand in the order of the query's parameters
// and the columns point into its select list by position, so the query and the definition have to
// change together. A call to wseltalle runs a CW1489 built from both through run_number_list.
const StatementDef W14892 = {"W14892",
                             "SELECT TalleDes, TalleCod, TalleNro FROM TALLES WHERE (TalleNro >= ?) AND (TalleCod like "
                             "?) AND (NVL(TalleDes, ' ') like ?) ORDER BY TalleNro",
                             {b_char(20), b_char(3), b_short(3)},
                             {b_short(3), b_char(3), b_char(20)},
                             9};

// The columns are shown in the reverse of the order they are selected: TalleNro is selected third,
// hence query_column 3, but stands first in the grid. return_attr has to name one of these
// columns, here the number.
QVListDefinition list_definition() {
  return {
      .object = 1489,
      .module = "WSELTALLE",
      .program_name = "WSelTalle",
      .caption = "Selección de Talles",
      .help_context = 263633,
      .event_tag = "elTal",
      .program_field = "V22",
      .query = &W14892,
      .filters = {
          {.var = "av18c208", .label = "Talle         >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 3, .field_width = 40},
          {.var = "av17c209", .label = "Abreviación ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(3, ' '), .width = 3, .upper = true, .field_width = 50},
          {.var = "av16c210", .label = "Descripción ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(20, ' '), .width = 20, .upper = true, .field_width = 160},
      },
      .attrs = {
          {.var = "a256tallen", .field = "sA256Talle", .type = 'N', .width = 3, .query_column = 3, .caption = " Talle ",
           .column_width = 60},
          {.var = "a257tallec", .field = "sA257Talle", .width = 3, .query_column = 2, .caption = " Abreviación "},
          {.var = "a258talled", .field = "sA258Talle", .width = 20, .query_column = 1, .caption = " Descripción ",
           .column_width = 160},
      },
      .return_attr = "a256tallen",
      .owner_screen = "ttalles",
  };
}

}  // namespace

CW1489::CW1489(long code) : NumberList(list_definition(), code) { keep_variable_names("v19"); }

// `code` is passed on by reference and is the only way the choice gets back to the caller.
void wseltalle(long& code) { run_number_list<CW1489>(code); }

}  // namespace brevant
