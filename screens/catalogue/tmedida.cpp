// tmedida: the measures screen's member table and statements.
#include "screens/catalogue/tmedida.h"

#include "screens/catalogue/wselmedi.h"

namespace brevant {
namespace {

const std::vector<Bind> k_medida_columns = {b_short(3), b_char(10)};

const StatementDef T03212 = {"T03212",
                             "SELECT Cod_medida, Des_medida FROM MEDIDA WHERE Cod_medida = ? FOR UPDATE OF Des_medida",
                             k_medida_columns, {b_short(3)}};
const StatementDef T03213 = {"T03213",
                             "SELECT Cod_medida, Des_medida FROM MEDIDA WHERE Cod_medida >= ? ORDER BY Cod_medida",
                             k_medida_columns, {b_short(3)}, 10};
const StatementDef T03214 = {"T03214", "INSERT INTO MEDIDA (Cod_medida, Des_medida) VALUES (?, ?)", {},
                             k_medida_columns};
const StatementDef T03215 = {"T03215", "UPDATE MEDIDA SET Des_medida = ? WHERE Cod_medida = ?", {},
                             {b_char(10), b_short(3)}};
const StatementDef T03216 = {"T03216", "DELETE FROM MEDIDA WHERE Cod_medida = ?", {}, {b_short(3)}};
const StatementDef T03217 = {"T03217", "SELECT Cod_famili, SFamCod FROM SUBFAM WHERE Cod_medida = ?",
                             {b_short(3), b_long(6)}, {b_short(3)}};
const StatementDef T03218 = {"T03218", "SELECT Cod_medida, Des_medida FROM MEDIDA WHERE Cod_medida = ?",
                             k_medida_columns, {b_short(3)}};

CatalogueScreenMember make_member() {
  CatalogueScreenMember m;
  m.object = 321;
  m.module = "TMEDIDA";
  m.program_name = "TMedida";
  m.caption = "Medidas";
  m.level = 251;
  m.table = "MEDIDA";
  m.key_var = "A764Cod_me";
  m.key_control = "CT321A764";
  m.key_label = "Medida";
  m.desc_var = "A765Des_me";
  m.desc_control = "CT321A765";
  m.desc_label = "Descripción Medida";
  m.desc_width = 10;
  m.title_control = "CT321V21";
  m.program_control = "CT321V24";
  m.lock_read = &T03212;
  m.navigation = &T03213;
  m.insert = &T03214;
  m.update = &T03215;
  m.remove = &T03216;
  m.subfamily_check = &T03217;
  m.existence = &T03218;
  m.range_label = "Medida";
  m.list = [](long& code) { wselmedi(code); };
  return m;
}

}  // namespace

const CatalogueScreenMember& tmedida_member() {
  static const CatalogueScreenMember member = make_member();
  return member;
}

CT321::CT321() : CatalogueScreen(tmedida_member()) {}

void tmedida() { run_catalogue_screen(tmedida_member()); }

void register_tmedida() {
  qv_register_screen("tmedida", [](const QVValue&) { tmedida(); });
}

}  // namespace brevant
