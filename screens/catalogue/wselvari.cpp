// wselvari: the selection list of variants.
#include "screens/catalogue/wselvari.h"

namespace brevant {
namespace {

// Describes a selection list over VARIAN as data that NumberList turns into a working screen, with
// wselvari as the entry point that runs it. Values typed in the filters go to the query's
// parameters in the same order, and fetched columns reach the grid by their position in the select
// list. NVL turns a null abbreviation or description into a blank, since a null would fail the
// like and drop the row from the list.
const StatementDef W15012 = {"W15012",
                             "SELECT VariDes, VariCod, VariNro FROM VARIAN WHERE (VariNro >= ?) AND (NVL(VariCod, ' ') like ?) "
                             "AND (NVL(VariDes, ' ') like ?) ORDER BY VariNro",
                             {b_char(20), b_char(3), b_short(1)},
                             {b_short(1), b_char(3), b_char(20)},
                             8};

// The number is one digit wide here and in the query's bindings, so both have to grow together.
// Only the abbreviation filter sets upper; the description is compared in the case it was typed.
QVListDefinition list_definition() {
  return {
      .object = 1501,
      .module = "WSELVARI",
      .program_name = "WSelVari",
      .caption = "Selección de Variantes",
      .help_context = 263645,
      .event_tag = "elVar",
      .program_field = "V22",
      .query = &W15012,
      .filters = {
          {.var = "av18c211", .label = "Variante    >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 1, .field_width = 30},
          {.var = "av17c212", .label = "Abreviación ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(3, ' '), .width = 3, .upper = true, .field_width = 50},
          {.var = "av16c213", .label = "Descripción ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(20, ' '), .width = 20, .field_width = 160},
      },
      .attrs = {
          {.var = "a259varinr", .field = "sA259VariN", .type = 'N', .width = 1, .query_column = 3,
           .caption = " Variante ", .column_width = 60},
          {.var = "a260varico", .field = "sA260VariC", .width = 3, .query_column = 2, .caption = " Abreviación "},
          {.var = "a261varide", .field = "sA261VariD", .width = 20, .query_column = 1, .caption = " Descripción ",
           .column_width = 160},
      },
      .return_attr = "a259varinr",
      .owner_screen = "tvarian",
  };
}

}  // namespace

CW1501::CW1501(long code) : NumberList(list_definition(), code) { keep_variable_names("v19"); }

// The caller's variable is both the starting code and the place for the result.
void wselvari(long& code) { run_number_list<CW1501>(code); }

}  // namespace brevant
