// wseliva: the selection list of tax codes.
#include "screens/accounts/wseliva.h"

#include "runtime/forms/model/qvvalue.h"

namespace brevant {
namespace {

// Binds the tax-code query to the generic work panel and hands the chosen code back through the
// caller's reference. The panel takes its query, filters and columns from list_definition(), so
// the two must agree: the placeholders run in filter order, code then description, and each
// query_column is a 1-based position in the SELECT. NVL lets a row with a null description still
// match the bare "%" pattern.
const StatementDef W13662 = {
    "W13662",
    "SELECT Des_res_iv, Cod_iva FROM IVAS WHERE (Cod_iva >= ?) AND (NVL(Des_res_iv, ' ') like ?) ORDER BY Cod_iva ",
    {b_char(10), b_short(3)},
    {b_short(3), b_char(10)},
    8};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1366;
  d.module = "WSELIVA";
  d.program_name = "WSelIva";
  d.caption = "Seleccionar Ivas";
  d.help_context = 263510;
  d.event_tag = "elIva";
  d.program_field = "V21";
  d.query = &W13662;
  d.filters = {
      {.var = "AV16Codiva", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
       .width = 3, .field_width = 40},
      {.var = "AV17Nomiva", .label = "Nombre : :", .kind = QVListFilter::Kind::Prefix,
       .initial = std::string(10, ' '), .width = 10, .upper = true, .field_width = 100},
  };
  d.attrs = {
      {.var = "A2020Cod_i", .field = "sA2020Cod_", .type = 'N', .width = 3, .query_column = 2,
       .caption = " Código ", .column_width = 70, .help_topic = 329700},
      {.var = "A2014Des_r", .field = "sA2014Des_", .width = 10, .query_column = 1,
       .caption = " Descripción ", .column_width = 120, .help_topic = 329694},
  };
  d.return_attr = "A2020Cod_i";
  d.owner_screen = "tivas";
  return d;
}

}  // namespace

CW1366::CW1366(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1366::code() const { return qv_long(result()); }

void CW1366::AgregarEvent() {
  // Whether or not a code was added, the list reloads from its first row.
  qv_run_screen(definition().owner_screen, Decimal(0));
  // Set after the owner screen returns, so the reload picks up a row added there.
  qv_refresh = 1;
}

// The reference is written back even after Esc, when code() still answers the value passed in.
void wseliva(long& code) {
  CW1366 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
