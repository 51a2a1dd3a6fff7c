// telabor: the elaboration screen's member table and statements. ELABOR
// holds the code alone, so there is no update.
#include "screens/catalogue/telabor.h"

#include "screens/catalogue/wselelab.h"

namespace brevant {
namespace {

const StatementDef T01832 = {"T01832", "SELECT ElabCod FROM ELABOR WHERE ElabCod = ? FOR UPDATE OF ElabCod",
                             {b_short(3)}, {b_short(3)}};
const StatementDef T01833 = {"T01833", "SELECT Des_seccio AS ElabDes FROM SECCIO WHERE Cod_seccio = ?",
                             {b_char(20)}, {b_short(3)}};
const StatementDef T01834 = {"T01834", "SELECT ElabCod FROM ELABOR WHERE ElabCod >= ? ORDER BY ElabCod",
                             {b_short(3)}, {b_short(3)}, 10};
const StatementDef T01835 = {"T01835", "INSERT INTO ELABOR (ElabCod) VALUES (?)", {}, {b_short(3)}};
const StatementDef T01836 = {"T01836", "DELETE FROM ELABOR WHERE ElabCod = ?", {}, {b_short(3)}};
const StatementDef T01837 = {"T01837", "SELECT Cod_famili, SFamCod FROM SUBFAM WHERE ElabCod = ?",
                             {b_short(3), b_long(6)}, {b_short(3)}};
const StatementDef T01838 = {"T01838", "SELECT ElabCod FROM ELABOR WHERE ElabCod = ?", {b_short(3)},
                             {b_short(3)}};

CatalogueScreenMember make_member() {
  CatalogueScreenMember m;
  m.object = 183;
  m.module = "TELABOR";
  m.program_name = "TElabor";
  m.caption = "Elaboración";
  m.level = 145;
  m.table = "ELABOR";
  m.key_var = "A992ElabCo";
  m.key_control = "CT183A992";
  m.key_label = "Elaboración";
  m.desc_var = "A1015ElabD";
  m.desc_control = "CT183A1015";
  m.desc_label = "Descripción Elaboración";
  m.desc_width = 20;
  m.desc_stored = false;
  m.title_control = "CT183V17";
  m.program_control = "CT183V20";
  m.lock_read = &T01832;
  m.name_lookup = &T01833;
  m.navigation = &T01834;
  m.insert = &T01835;
  m.remove = &T01836;
  m.subfamily_check = &T01837;
  m.existence = &T01838;
  m.range_label = "Elaboración";
  m.list = [](long& code) { wselelab(code); };
  m.list_on_key = true;
  return m;
}

}  // namespace

const CatalogueScreenMember& telabor_member() {
  static const CatalogueScreenMember member = make_member();
  return member;
}

CT183::CT183() : CatalogueScreen(telabor_member()) {}

void telabor() { run_catalogue_screen(telabor_member()); }

void register_telabor() {
  qv_register_screen("telabor", [](const QVValue&) { telabor(); });
}

}  // namespace brevant
