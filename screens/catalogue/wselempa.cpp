// wselempa: the packaging list's member table and query.
#include "screens/catalogue/wselempa.h"

namespace brevant {
namespace {

const StatementDef W13312 = {
    "W13312",
    "SELECT EmpaDes, EmpaCod FROM EMPAQU WHERE (EmpaCod >= ?) AND (EmpaDes LIKE ?) ORDER BY EmpaCod",
    {b_char(30), b_short(3)},
    {b_short(3), b_char(30)},
    9};

CatalogueListMember make_member() {
  CatalogueListMember m;
  m.object = 1331;
  m.module = "WSELEMPA";
  m.program_name = "WSelEmpa";
  m.caption = "Seleccionar Empaque";
  m.help_context = 263475;
  m.event_tag = "elEmp";
  m.code_filter = "av16codemp";
  m.name_filter = "av17nomemp";
  m.code_var = "a991empaco";
  m.code_field = "sA991EmpaC";
  m.name_var = "a1014empad";
  m.name_field = "sA1014Empa";
  m.name_width = 30;
  m.query = &W13312;
  m.owner_screen = "tempaqu";
  return m;
}

}  // namespace

const CatalogueListMember& wselempa_member() {
  static const CatalogueListMember member = make_member();
  return member;
}

CW1331::CW1331(long code) : CatalogueList(wselempa_member(), code) {}

void wselempa(long& code) { run_catalogue_list(wselempa_member(), code); }

}  // namespace brevant
