// tcarpti: the folder-types screen, declared on the transaction pattern in
// its caller's mode.
#include "screens/models/tcarpti.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/switches.h"
#include "screens/models/wselctipo.h"

namespace brevant {
namespace {

const std::vector<Bind> k_carpti_columns = {b_char(4), b_char(30), b_dec(8, 3)};

const StatementDef T00912 = {
    "T00912", "SELECT CarpTipo, CarpTipoDe, CTipImputa FROM CARPTI WHERE CarpTipo = ?  FOR UPDATE OF CarpTipoDe, CTipImputa",
    k_carpti_columns, {b_char(4)}};
const StatementDef T00913 = {"T00913",
                             "SELECT CarpTipo, CarpTipoDe, CTipImputa FROM CARPTI WHERE CarpTipo >= ? ORDER BY CarpTipo ",
                             k_carpti_columns, {b_char(4)}, 10};
const StatementDef T009110 = {"T009110", "SELECT CarpTipo, CarpTipoDe, CTipImputa FROM CARPTI WHERE CarpTipo = ? ",
                              k_carpti_columns, {b_char(4)}};
// The sixteen further columns of a new type take their empty values.
const StatementDef T00914 = {
    "T00914",
    "INSERT INTO CARPTI (CarpTipo, CarpTipoDe, CTipImputa, CTiPrC1, CTiPrC3, CTiPrC2, CTiPct2, CTiPct3, CTiDef3, "
    "CTiCodIVA, CTiPlazCod, CTiTolImp, CTiPriorid, CTiNCred, CTiAjusPre, CTiPagParP, CTimnPago, CTidoPago, "
    "CTiMaestro) VALUES (?, ?, ?, 0, 0, 0, 0, 0, '', 0, 0, 0, '', '', '', '', 0, 0, '')",
    {}, k_carpti_columns};
const StatementDef T00915 = {"T00915", "UPDATE CARPTI SET CarpTipoDe=?, CTipImputa=?  WHERE CarpTipo = ?", {},
                             {b_char(30), b_dec(8, 3), b_char(4)}};
const StatementDef T00916 = {"T00916", "DELETE FROM CARPTI  WHERE CarpTipo = ?", {}, {b_char(4)}};
const StatementDef T00917 = {"T00917", "SELECT GeVPTipo FROM GETIP WHERE GeVPTipo = ? ", {b_char(4)}, {b_char(4)}};
const StatementDef T00918 = {"T00918", "SELECT CarpTipo, CarpNro FROM FOLDER WHERE CarpTipo = ? ",
                             {b_char(4), b_long(9)}, {b_char(4)}};
const StatementDef T00919 = {"T00919", "SELECT Cod_rubro FROM RUBROS WHERE CarpTip = ? ", {b_long(9)}, {b_char(4)}};

std::function<void(Decimal&)>& imputation_list() {
  static std::function<void(Decimal&)> list;
  return list;
}

bool known_mode(const std::string& mode) { return mode == "INS" || mode == "UPD" || mode == "DLT" || mode == "DSP"; }

QVTrnDefinition folder_types_screen(const std::string& type, const std::string& mode) {
  QVTrnDefinition d;
  d.object = 91;
  d.module = "TCARPTI";
  d.program_name = "TCarpTi";
  d.caption = "Tipos de carpetas";
  d.level = 78;
  d.table = "CARPTI";
  d.width = 599;
  d.height = 349;
  d.attrs = {{"A179CarpTi", 'C', 4, 0, std::string()},
             {"A345CarpTi", 'C', 30, 0, std::string()},
             {"A737CTipIm", 'N', 8, 3, Decimal(0)}};
  d.title_control = "CT91V7";
  d.program_control = "CT91V11";
  QVTrnField code{"CT91A179", "A179CarpTi", "Carpeta", 120, 60, 50, true, {}, nullptr, nullptr};
  QVTrnField description{"CT91A345", "A345CarpTi", "", 180, 60, 250, true, {}, nullptr, nullptr};
  QVTrnField imputation{"CT91A737", "A737CTipIm", "Imputación por Defecto", 180, 100, 90, false, {}, nullptr, nullptr};
  imputation.prompt = [](QVValue& value) {
    if (!imputation_list()) return;
    Decimal d = qv_number(value);
    imputation_list()(d);
    value = d;
  };
  d.fields = {code, description, imputation};
  d.lock_read = &T00912;
  d.navigation = &T00913;
  d.existence = &T009110;
  d.insert = &T00914;
  d.update = &T00915;
  d.remove = &T00916;
  d.checks = {{&T00917, " Tipo de Gestoria "}, {&T00918, " Carpeta "}, {&T00919, " Rubro "}};
  if (mode == "DSP")
    d.display_only = true;
  else
    d.entry_mode = mode.empty() ? std::string(" ") : mode;
  bool preset = known_mode(mode) && !qv_trim(type).empty();
  std::string given = qv_rtrim(type);
  // A given type is put back after every read and load, so no other type
  // can be worked on (the display mode only chooses the row shown).
  auto put_back = [preset, given, mode](QVTransaction& t) {
    if (preset && mode != "DSP") t.key() = given;
  };
  d.key_rule = [put_back](QVTransaction& t) {
    put_back(t);
    return true;
  };
  d.on_load = put_back;
  // Where the installation reserves it, "COAC" is never inserted.
  long reserved = pesbrulo();
  d.after_confirm = [reserved](QVTransaction& t) {
    if (reserved == 1 && t.qv_mode == "INS" && qv_trim(t.text("A179CarpTi")) == "COAC") {
      qv_errmw("Tipo Reservado por el Sistema");
      return false;
    }
    return true;
  };
  d.select = [](QVValue& key) {
    std::string c = std::holds_alternative<std::string>(key) ? std::get<std::string>(key) : std::string();
    wselctipo(c);
    key = c;
  };
  return d;
}

}  // namespace

void set_tcarpti_imputation_list(std::function<void(Decimal&)> list) { imputation_list() = std::move(list); }

CT91::CT91(const std::string& type, const std::string& mode)
    : QVTransaction(folder_types_screen(type, mode)), av8tipo(type), qv_1lvl_mode(mode) {
  preset_ = known_mode(mode) && !qv_trim(type).empty();
  if (preset_) {
    key() = qv_rtrim(type);
    key_field->ReadOnly = true;
  }
}

QVValue CT91::NewRecordKey() const {
  return preset_ ? QVValue(qv_rtrim(av8tipo)) : QVValue(std::string());
}

void tcarpti(std::string& type, std::string& mode) {
  CT91 screen(type, mode);
  qv_run_modal(screen);
  type = screen.av8tipo;
  mode = screen.qv_mode;
}

}  // namespace brevant
