// wselzona: the selection list of zones.
#include "screens/creditors/wselzona.h"

#include "runtime/forms/qvvalue.h"

namespace brevant {
namespace {

const StatementDef W15052 = {
    "W15052",
    "SELECT ZonaDesc, ZonaCod FROM ZONAS WHERE (ZonaCod >= ?) AND (ZonaDesc like ?) ORDER BY ZonaCod",
    {b_char(20), b_char(4)},
    {b_char(4), b_char(20)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1505;
  d.module = "WSELZONA";
  d.program_name = "WSelZona";
  d.caption = "Seleccionar Zona";
  d.help_context = 263649;
  d.event_tag = "elZon";
  d.program_field = "V21";
  d.query = &W15052;
  d.filters = {
      {"av16codzon", "Código >=", QVListFilter::Kind::CodeFrom, std::string(4, ' '), 4, true, 40},
      {"av17nomzon", "Nombre ::", QVListFilter::Kind::Prefix, std::string(20, ' '), 20, true, 160},
  };
  d.attrs = {
      {"a113zonaco", "sA113ZonaC", 'C', 4, 0, 2, " Código ", 55},
      {"a145zonade", "sA145ZonaD", 'C', 20, 0, 1, " Descripción ", 163},
  };
  d.return_attr = "a113zonaco";
  d.owner_screen = "tzonas";
  return d;
}

}  // namespace

CW1505::CW1505(const std::string& code) : QVWorkPanel(list_definition(), code) {}

std::string CW1505::code() const {
  return qv_text(result());
}

void wselzona(std::string& code) {
  CW1505 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
