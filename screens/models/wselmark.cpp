// wselmark: the selection list of vehicle brands.
#include "screens/models/wselmark.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W13782 = {
    "W13782",
    "SELECT MarkDes, MarkCod FROM MARCAS WHERE (MarkCod >= ?) AND (MarkDes like ?) ORDER BY MarkCod",
    {b_char(20), b_char(10)},
    {b_char(10), b_char(20)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1378;
  d.module = "WSELMARK";
  d.program_name = "WSelMark";
  d.caption = "Seleccionar Marcas";
  d.help_context = 263522;
  d.event_tag = "elMar";
  d.program_field = "V21";
  d.query = &W13782;
  d.filters = {
      {"av16codmar", "Código >=", QVListFilter::Kind::CodeFrom, std::string(10, ' '), 10, true, 90},
      {"av17nommar", "Nombre ::", QVListFilter::Kind::Prefix, std::string(20, ' '), 20, false, 170},
  };
  d.attrs = {
      {"a534markco", "sA534MarkC", 'C', 10, 0, 2, " Código ", 57},
      {"a704markde", "sA704MarkD", 'C', 20, 0, 1, " Descripción ", 107},
  };
  d.return_attr = "a534markco";
  d.owner_screen = "tmarcas";
  return d;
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
