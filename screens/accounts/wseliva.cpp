// wseliva: the selection list of tax codes.
#include "screens/accounts/wseliva.h"

#include "runtime/forms/qvvalue.h"

namespace brevant {
namespace {

const StatementDef W13662 = {
    "W13662",
    "SELECT Des_res_iv, Cod_iva FROM IVAS WHERE (Cod_iva >= ?) AND (Des_res_iv like ?) ORDER BY Cod_iva ",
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
      {"AV16Codiva", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {"AV17Nomiva", "Nombre : :", QVListFilter::Kind::Prefix, std::string(10, ' '), 10, true, 100},
  };
  d.attrs = {
      {"A2020Cod_i", "sA2020Cod_", 'N', 3, 0, 2, " Código ", 70},
      {"A2014Des_r", "sA2014Des_", 'C', 10, 0, 1, " Descripción ", 120},
  };
  d.return_attr = "A2020Cod_i";
  d.owner_screen = "tivas";
  return d;
}

}  // namespace

CW1366::CW1366(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1366::code() const {
  return qv_long(result());
}

void CW1366::AgregarEvent() {
  // Whether or not a code was added, the list reloads from its first row.
  qv_run_screen(definition().owner_screen, Decimal(0));
  qv_refresh = 1;
}

void wseliva(long& code) {
  CW1366 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
