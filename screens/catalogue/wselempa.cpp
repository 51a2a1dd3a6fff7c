// wselempa: the packaging list's member table and query.
#include "screens/catalogue/wselempa.h"

namespace brevant {
namespace {

// Supplies the shared catalogue list with the query and member table for EMPAQU. NVL makes a null
// description a blank, so an empty name prefix still lets that packaging through. The CW1331
// constructor and wselempa() both take the one member built here.
const StatementDef W13312 = {
    "W13312",
    "SELECT EmpaDes, EmpaCod FROM EMPAQU WHERE (EmpaCod >= ?) AND (NVL(EmpaDes, ' ') LIKE ?) ORDER BY EmpaCod",
    {b_char(30), b_short(3)},
    {b_short(3), b_char(30)},
    9};

}  // namespace

// name_width is 30 to agree with the b_char(30) in both the result and the parameters of W13312;
// change them together.
const CatalogueListMember& wselempa_member() {
  static const CatalogueListMember member = {
      .object = 1331,
      .module = "WSELEMPA",
      .program_name = "WSelEmpa",
      .caption = "Seleccionar Empaque",
      .help_context = 263475,
      .event_tag = "elEmp",
      .code_filter = "av16codemp",
      .name_filter = "av17nomemp",
      .code_var = "a991empaco",
      .code_field = "sA991EmpaC",
      .name_var = "a1014empad",
      .name_field = "sA1014Empa",
      .name_width = 30,
      .query = &W13312,
      .owner_screen = "tempaqu",
      .code_topic = 328671,
  };
  return member;
}

CW1331::CW1331(long code) : CatalogueList(wselempa_member(), code) {}

void wselempa(long& code) { run_catalogue_list(wselempa_member(), code); }

}  // namespace brevant
