// wselmedi: the measure list's member table and query.
#include "screens/catalogue/wselmedi.h"

namespace brevant {
namespace {

const StatementDef W13822 = {
    "W13822",
    "SELECT Des_medida, Cod_medida FROM MEDIDA WHERE (Cod_medida >= ?) AND (Des_medida LIKE ?) ORDER BY Cod_medida",
    {b_char(10), b_short(3)},
    {b_short(3), b_char(10)},
    10};

CatalogueListMember make_member() {
  CatalogueListMember m;
  m.object = 1382;
  m.module = "WSELMEDI";
  m.program_name = "WSelMedi";
  m.caption = "Seleccionar Medidas";
  m.help_context = 263526;
  m.event_tag = "elMed";
  m.code_filter = "av16codmed";
  m.name_filter = "av17nommed";
  m.code_var = "a764cod_me";
  m.code_field = "sA764Cod_m";
  m.name_var = "a765des_me";
  m.name_field = "sA765Des_m";
  m.name_width = 10;
  m.query = &W13822;
  m.owner_screen = "tmedida";
  return m;
}

}  // namespace

const CatalogueListMember& wselmedi_member() {
  static const CatalogueListMember member = make_member();
  return member;
}

CW1382::CW1382(long code) : CatalogueList(wselmedi_member(), code) {}

void wselmedi(long& code) { run_catalogue_list(wselmedi_member(), code); }

}  // namespace brevant
