// wselpoco: the selection list of commercial policies.
#include "screens/policies/wselpoco.h"

#include "runtime/forms/model/qvvalue.h"

namespace brevant {
namespace {

// The two type lists follow the SQL: the first matches the selected columns, description then
// code, and the second the placeholders, lowest code then description pattern. Reordering either
// part of the statement means reordering its list too.
const StatementDef W14232 = {
    "W14232", "SELECT PoliDes, PoliCod FROM POLITI WHERE (PoliCod >= ?) AND (PoliDes like ?) ORDER BY PoliCod",
    {b_char(40), b_short(3)}, {b_short(3), b_char(40)}, 9};

QVListDefinition list_definition() {
  // Filters stand in placeholder order. The grid shows the code first although the query selects
  // it second, so query_column, counted from 1, ties each attribute to its column: 2 for PoliCod,
  // 1 for PoliDes.
  return {
      .object = 1423,
      .module = "WSELPOCO",
      .program_name = "WSelPoCo",
      .caption = "Seleccionar Politica Comercial",
      .help_context = 263567,
      .event_tag = "elPoC",
      .program_field = "V10",
      .query = &W14232,
      .filters = {{.var = "av13codigo", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom,
                   .initial = Decimal(0), .width = 3, .field_width = 40},
                  {.var = "av11detall", .label = "Detalle ::", .kind = QVListFilter::Kind::Prefix,
                   .initial = std::string(40, ' '), .width = 40, .upper = true, .field_width = 300}},
      .attrs = {{.var = "a126polico", .field = "sA126PoliC", .type = 'N', .width = 3, .query_column = 2,
                 .caption = " Código de Politica ", .column_width = 130},
                {.var = "a151polide", .field = "sA151PoliD", .width = 40, .query_column = 1,
                 .caption = " Descripción de Politica ", .column_width = 320}},
      .return_attr = "a126polico",
      .owner_screen = "tpoliti",
  };
}

}  // namespace

// The caller's code goes to the base apart from the definition, whose code filter starts at 0
// whatever is passed.
CW1423::CW1423(int code) : GuardedAddList(list_definition(), Decimal(code), k_policy_add_right) {}

int CW1423::code() const { return static_cast<int>(qv_long(result())); }

void wselpoco(int& code) {
  CW1423 list(code);
  qv_run_modal(list);
  // Read only after the modal run has ended, while the local list still exists.
  code = list.code();
}

}  // namespace brevant
