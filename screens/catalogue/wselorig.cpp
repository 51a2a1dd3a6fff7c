// wselorig: the selection list of origins.
#include "screens/catalogue/wselorig.h"

namespace brevant {
namespace {

// Lists ORIGEN through the shared number list, filtered by lowest number and by prefixes of
// description and abbreviation. The filters stand in the order of the statement's markers, so
// CW1410 needs no binding of its own, unlike the colour list. Both texts pass through NVL, since a
// null in either would otherwise hide the origin even with empty filters.
const StatementDef W14102 = {"W14102",
                             "SELECT OrigDes, OrigCod, OrigNro FROM ORIGEN WHERE (OrigNro >= ?) AND (NVL(OrigDes, ' ') like ?) "
                             "AND (NVL(OrigCod, ' ') like ?) ORDER BY OrigNro",
                             {b_char(20), b_char(2), b_short(2)},
                             {b_short(2), b_char(20), b_char(2)},
                             8};

// Filters and columns follow different orders: the description is the second filter but the last
// column. Moving a filter means moving its marker and parameter type in W14102 too, or a
// 20-character description prefix would meet the 2-character abbreviation.
QVListDefinition list_definition() {
  return {
      .object = 1410,
      .module = "WSELORIG",
      .program_name = "WSelOrig",
      .caption = "Selección de Orígenes",
      .help_context = 263554,
      .event_tag = "elOri",
      .program_field = "V22",
      .query = &W14102,
      .filters = {
          {.var = "av18c221", .label = "Origen    >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 2, .field_width = 40},
          {.var = "av17c222", .label = "Descripción ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(20, ' '), .width = 20, .upper = true, .field_width = 160},
          {.var = "av16c250", .label = "Abreviación ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(2, ' '), .width = 2, .upper = true, .field_width = 40},
      },
      .attrs = {
          {.var = "a265orignr", .field = "sA265OrigN", .type = 'N', .width = 2, .query_column = 3,
           .caption = " Origen ", .column_width = 60},
          {.var = "a266origco", .field = "sA266OrigC", .width = 2, .query_column = 2, .caption = " Abreviación "},
          {.var = "a267origde", .field = "sA267OrigD", .width = 20, .query_column = 1, .caption = " Descripción ",
           .column_width = 160},
      },
      .return_attr = "a265orignr",
      .owner_screen = "torigen",
  };
}

}  // namespace

CW1410::CW1410(long code) : NumberList(list_definition(), code) { keep_variable_names("v19"); }

// The caller's variable is passed by reference, so the confirmed OrigNro, named by return_attr,
// arrives in it.
void wselorig(long& code) { run_number_list<CW1410>(code); }

}  // namespace brevant
