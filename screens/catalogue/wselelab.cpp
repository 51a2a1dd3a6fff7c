// wselelab: the elaboration list's member table and query.
#include "screens/catalogue/wselelab.h"

namespace brevant {
namespace {

const StatementDef W13302 = {
    "W13302",
    "SELECT SECCIO.Des_seccio AS ElabDes, ELABOR.ElabCod AS ElabCod FROM ELABOR "
    "INNER JOIN SECCIO ON SECCIO.Cod_seccio = ELABOR.ElabCod "
    "WHERE (ELABOR.ElabCod >= ?) AND (SECCIO.Des_seccio LIKE ?) ORDER BY ELABOR.ElabCod",
    {b_char(20), b_short(3)},
    {b_short(3), b_char(20)},
    9};

CatalogueListMember make_member() {
  CatalogueListMember m;
  m.object = 1330;
  m.module = "WSELELAB";
  m.program_name = "WSelElab";
  m.caption = "Seleccionar Elaboración";
  m.help_context = 263474;
  m.event_tag = "elEla";
  m.code_filter = "av16codela";
  m.name_filter = "av17nomela";
  m.code_var = "a992elabco";
  m.code_field = "sA992ElabC";
  m.name_var = "a1015elabd";
  m.name_field = "sA1015Elab";
  m.name_width = 20;
  m.query = &W13302;
  m.owner_screen = "telabor";
  return m;
}

}  // namespace

const CatalogueListMember& wselelab_member() {
  static const CatalogueListMember member = make_member();
  return member;
}

CW1330::CW1330(long code) : CatalogueList(wselelab_member(), code) {}

void wselelab(long& code) { run_catalogue_list(wselelab_member(), code); }

}  // namespace brevant
