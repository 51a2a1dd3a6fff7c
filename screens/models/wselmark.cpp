// wselmark: the selection list of vehicle brands.
#include "screens/models/wselmark.h"


namespace brevant {
namespace {

// The code filter is a lower bound, not a pattern: from 'FIAT' the list runs on to 'FORD' and
// beyond, and leaves out 'BMW'. MarkCod is compared without NVL, so a row with a NULL code is not
// listed, while one with a NULL name can be.
const StatementDef W13782 = {
    "W13782",
    "SELECT MarkDes, MarkCod FROM MARCAS WHERE (MarkCod >= ?) AND (NVL(MarkDes, ' ') like ?) ORDER BY MarkCod",
    {b_char(20), b_char(10)},
    {b_char(10), b_char(20)},
    9};

// return_attr must name the var of one of the attrs, here the code, which the select returns
// second. The widths 10 and 20 repeat those bound in W13782 and have to change with them.
QVListDefinition list_definition() {
  return {
      .object = 1378,
      .module = "WSELMARK",
      .program_name = "WSelMark",
      .caption = "Seleccionar Marcas",
      .help_context = 263522,
      .event_tag = "elMar",
      .program_field = "V21",
      .query = &W13782,
      .filters = {
          {.var = "av16codmar", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom,
           .initial = std::string(10, ' '), .width = 10, .upper = true, .field_width = 90},
          {.var = "av17nommar", .label = "Nombre ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(20, ' '), .width = 20, .field_width = 170},
      },
      .attrs = {
          {.var = "a534markco", .field = "sA534MarkC", .width = 10, .query_column = 2, .caption = " Código ",
           .column_width = 57, .help_topic = 328214},
          {.var = "a704markde", .field = "sA704MarkD", .width = 20, .query_column = 1, .caption = " Descripción ",
           .column_width = 107},
      },
      .return_attr = "a534markco",
      .owner_screen = "tmarcas",
  };
}

}  // namespace

CW1378::CW1378(const std::string& code) : QVWorkPanel(list_definition(), code) {}

std::string CW1378::code() const { return qv_text(result()); }

void wselmark(std::string& code) {
  CW1378 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
