// wselgrup: the selection list of groups.
#include "screens/catalogue/wselgrup.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W13552 = {
    "W13552",
    "SELECT ProdGrupDe, ProdGrupCo FROM GRUPOS WHERE (ProdGrupCo >= ?) AND (ProdGrupDe like ?) ORDER BY ProdGrupCo",
    {b_char(30), b_short(3)},
    {b_short(3), b_char(30)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1355;
  d.module = "WSELGRUP";
  d.program_name = "WSelGrup";
  d.caption = "Seleccionar Grupos";
  d.help_context = 263499;
  d.event_tag = "elGru";
  d.program_field = "V21";
  d.query = &W13552;
  d.filters = {
      {"av16codgru", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {"av17nomgru", "Nombre ::", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 220},
  };
  d.attrs = {
      {"a1105prodg", "sA1105Prod", 'N', 3, 0, 2, " Código ", 60},
      {"a1147prodg", "sA1147Prod", 'C', 30, 0, 1, " Descripción ", 220},
  };
  d.return_attr = "a1105prodg";
  d.owner_screen = "tprodgr";
  return d;
}

}  // namespace

CW1355::CW1355(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1355::code() const { return qv_long(result()); }

void wselgrup(long& code) {
  CW1355 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
