// tempaqu: the packaging screen's member table and statements.
#include "screens/catalogue/tempaqu.h"

#include "screens/catalogue/wselempa.h"

namespace brevant {
namespace {

const std::vector<Bind> k_empaqu_columns = {b_short(3), b_char(30)};

const StatementDef T01842 = {"T01842", "SELECT EmpaCod, EmpaDes FROM EMPAQU WHERE EmpaCod = ? FOR UPDATE OF EmpaDes",
                             k_empaqu_columns, {b_short(3)}};
const StatementDef T01843 = {"T01843", "SELECT EmpaCod, EmpaDes FROM EMPAQU WHERE EmpaCod >= ? ORDER BY EmpaCod",
                             k_empaqu_columns, {b_short(3)}, 10};
const StatementDef T01844 = {"T01844", "INSERT INTO EMPAQU (EmpaCod, EmpaDes) VALUES (?, ?)", {}, k_empaqu_columns};
const StatementDef T01845 = {"T01845", "UPDATE EMPAQU SET EmpaDes = ? WHERE EmpaCod = ?", {},
                             {b_char(30), b_short(3)}};
const StatementDef T01846 = {"T01846", "DELETE FROM EMPAQU WHERE EmpaCod = ?", {}, {b_short(3)}};
const StatementDef T01847 = {"T01847", "SELECT Cod_famili, SFamCod FROM SUBFAM WHERE EmpaCod = ?",
                             {b_short(3), b_long(6)}, {b_short(3)}};
const StatementDef T01848 = {"T01848", "SELECT EmpaCod, EmpaDes FROM EMPAQU WHERE EmpaCod = ?", k_empaqu_columns,
                             {b_short(3)}};

CatalogueScreenMember make_member() {
  CatalogueScreenMember m;
  m.object = 184;
  m.module = "TEMPAQU";
  m.program_name = "TEmpaqu";
  m.caption = "Empaque";
  m.level = 146;
  m.table = "EMPAQU";
  m.key_var = "A991EmpaCo";
  m.key_control = "CT184A991";
  m.key_label = "Empaque";
  m.desc_var = "A1014EmpaD";
  m.desc_control = "CT184A1014";
  m.desc_label = "Descripción Empaque";
  m.desc_width = 30;
  m.title_control = "CT184V21";
  m.program_control = "CT184V23";
  m.lock_read = &T01842;
  m.navigation = &T01843;
  m.insert = &T01844;
  m.update = &T01845;
  m.remove = &T01846;
  m.subfamily_check = &T01847;
  m.existence = &T01848;
  m.list = [](long& code) { wselempa(code); };
  return m;
}

}  // namespace

const CatalogueScreenMember& tempaqu_member() {
  static const CatalogueScreenMember member = make_member();
  return member;
}

CT184::CT184() : CatalogueScreen(tempaqu_member()) {}

void tempaqu() { run_catalogue_screen(tempaqu_member()); }

void register_tempaqu() {
  qv_register_screen("tempaqu", [](const QVValue&) { tempaqu(); });
}

}  // namespace brevant
