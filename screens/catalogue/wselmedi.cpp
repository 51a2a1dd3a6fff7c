// wselmedi: the measure list's member table and query.
#include "screens/catalogue/wselmedi.h"

namespace brevant {
namespace {

// Supplies the shared catalogue list with the query and member table for MEDIDA. The query filters
// by lowest code and description prefix, reading a null description as a blank so its unit stays
// listed. The CW1382 constructor and wselmedi() share the member.
const StatementDef W13822 = {
    "W13822",
    "SELECT Des_medida, Cod_medida FROM MEDIDA WHERE (Cod_medida >= ?) AND (NVL(Des_medida, ' ') LIKE ?) ORDER BY Cod_medida",
    {b_char(10), b_short(3)},
    {b_short(3), b_char(10)},
    10};

}  // namespace

// Built once, on the first call, and never changed afterwards. It holds the address of W13822,
// which also has static lifetime, so the pointer cannot outlive the statement.
const CatalogueListMember& wselmedi_member() {
  static const CatalogueListMember member = {
      .object = 1382,
      .module = "WSELMEDI",
      .program_name = "WSelMedi",
      .caption = "Seleccionar Medidas",
      .help_context = 263526,
      .event_tag = "elMed",
      .code_filter = "av16codmed",
      .name_filter = "av17nommed",
      .code_var = "a764cod_me",
      .code_field = "sA764Cod_m",
      .name_var = "a765des_me",
      .name_field = "sA765Des_m",
      .name_width = 10,
      .query = &W13822,
      .owner_screen = "tmedida",
      .code_topic = 328444,
      .name_topic = 328445,
  };
  return member;
}

CW1382::CW1382(long code) : CatalogueList(wselmedi_member(), code) {}

void wselmedi(long& code) { run_catalogue_list(wselmedi_member(), code); }

}  // namespace brevant
