// wselmode: the selection list of vehicle models.
#include "screens/models/wselmode.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W13852 = {
    "W13852",
    "SELECT Des_modelo, Cod_modelo FROM COMODE WHERE (Cod_modelo >= ?) AND (Des_modelo like ?) "
    "ORDER BY Cod_modelo",
    {b_char(30), b_char(15)},
    {b_char(15), b_char(30)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1385;
  d.module = "WSELMODE";
  d.program_name = "WSelMode";
  d.caption = "Seleccionar Modelos";
  d.help_context = 263529;
  d.event_tag = "elMod";
  d.program_field = "V21";
  d.query = &W13852;
  d.filters = {
      {"av16codmod", "Código >=", QVListFilter::Kind::CodeFrom, std::string(15, ' '), 15, true, 130},
      {"av17nommod", "Nombre ::", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 250},
  };
  d.attrs = {
      {"a532cod_mo", "sA532Cod_m", 'C', 15, 0, 2, " Código ", 82},
      {"a533des_mo", "sA533Des_m", 'C', 30, 0, 1, " Descripción Modelos ", 157},
  };
  d.return_attr = "a532cod_mo";
  d.owner_screen = "tmodelo";
  return d;
}

}  // namespace

CW1385::CW1385(const std::string& code) : QVWorkPanel(list_definition(), code) {}

std::string CW1385::code() const { return qv_text(result()); }

void CW1385::AgregarEvent() {
  grid->SaveGridPos();
  // A blank model leaves the models screen free.
  qv_run_screen(definition().owner_screen, std::string(" "));
  grid->RestoreGridPos();
  qv_refresh = 1;
}

void wselmode(std::string& code) {
  CW1385 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
