// wselelab: the elaboration list's member table and query.
#include "screens/catalogue/wselelab.h"

namespace brevant {
namespace {

// Supplies the shared catalogue list with what is particular to elaborations: a joined query and a
// member table naming its variables, fields and owner screen. The name comes from SECCIO, and its
// LIKE has no NVL, so a section with a null description is not listed. Both the CW1330 constructor
// and wselelab() start from the same member.
const StatementDef W13302 = {
    "W13302",
    "SELECT SECCIO.Des_seccio AS ElabDes, ELABOR.ElabCod AS ElabCod FROM ELABOR "
    "INNER JOIN SECCIO ON SECCIO.Cod_seccio = ELABOR.ElabCod "
    "WHERE (ELABOR.ElabCod >= ?) AND (SECCIO.Des_seccio LIKE ?) ORDER BY ELABOR.ElabCod",
    {b_char(20), b_short(3)},
    {b_short(3), b_char(20)},
    9};

}  // namespace

// The static is built on the first call and lives until the program ends, so the returned
// reference stays valid for every list.
const CatalogueListMember& wselelab_member() {
  static const CatalogueListMember member = {
      .object = 1330,
      .module = "WSELELAB",
      .program_name = "WSelElab",
      .caption = "Seleccionar Elaboración",
      .help_context = 263474,
      .event_tag = "elEla",
      .code_filter = "av16codela",
      .name_filter = "av17nomela",
      .code_var = "a992elabco",
      .code_field = "sA992ElabC",
      .name_var = "a1015elabd",
      .name_field = "sA1015Elab",
      .name_width = 20,
      .query = &W13302,
      .owner_screen = "telabor",
      .code_topic = 328672,
  };
  return member;
}

CW1330::CW1330(long code) : CatalogueList(wselelab_member(), code) {}

void wselelab(long& code) { run_catalogue_list(wselelab_member(), code); }

}  // namespace brevant
