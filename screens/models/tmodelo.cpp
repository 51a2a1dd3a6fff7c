// tmodelo: the vehicle models screen and its years grid, declared on the
// transaction pattern.
#include "screens/models/tmodelo.h"

#include "runtime/forms/qvsubtrn.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "screens/models/wselmark.h"
#include "screens/models/wselmode.h"

namespace brevant {
namespace {

const std::vector<Bind> k_comode_columns = {b_char(15), b_char(30), b_char(10)};
const std::vector<Bind> k_anios_columns = {b_char(15), b_short(4)};

// The model and one year of it, read for update.
const StatementDef T03302 = {
    "T03302", "SELECT Cod_modelo, ModeAnio FROM ANIOS WHERE Cod_modelo = ? AND ModeAnio = ?  FOR UPDATE OF Cod_modelo",
    k_anios_columns, {b_char(15), b_short(4)}};
const StatementDef T03303 = {
    "T03303",
    "SELECT Cod_modelo, Des_modelo, MarkCod FROM COMODE WHERE Cod_modelo = ?  FOR UPDATE OF Des_modelo, MarkCod",
    k_comode_columns, {b_char(15)}};
const StatementDef T03304 = {"T03304", "SELECT MarkDes FROM MARCAS WHERE MarkCod = ? ", {b_char(20)}, {b_char(10)}};
const StatementDef T03305 = {
    "T03305", "SELECT Cod_modelo, Des_modelo, MarkCod FROM COMODE WHERE Cod_modelo >= ? ORDER BY Cod_modelo ",
    k_comode_columns, {b_char(15)}, 10};
const StatementDef T03306 = {"T03306", "INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES (?, ?, ?)", {},
                             k_comode_columns};
const StatementDef T03307 = {"T03307", "UPDATE COMODE SET Des_modelo=?, MarkCod=?  WHERE Cod_modelo = ?", {},
                             {b_char(30), b_char(10), b_char(15)}};
const StatementDef T03308 = {"T03308", "DELETE FROM COMODE  WHERE Cod_modelo = ?", {}, {b_char(15)}};
const StatementDef T03309 = {"T03309", "INSERT INTO ANIOS (Cod_modelo, ModeAnio) VALUES (?, ?)", {},
                             {b_char(15), b_short(4)}};
const StatementDef T033010 = {"T033010", "DELETE FROM ANIOS  WHERE Cod_modelo = ? AND ModeAnio = ?", {},
                              {b_char(15), b_short(4)}};
const StatementDef T033011 = {
    "T033011",
    "SELECT Cod_modelo, ModeAnio FROM ANIOS WHERE (Cod_modelo = ?) AND (Cod_modelo = ?) ORDER BY Cod_modelo, ModeAnio ",
    k_anios_columns, {b_char(15), b_char(15)}, 11};
// The tables checked before a delete: a model's years; a year's vehicles,
// folders and product models.
const StatementDef T033012 = {"T033012", "SELECT Cod_modelo, ModeAnio FROM ANIOS WHERE Cod_modelo = ? ",
                              k_anios_columns, {b_char(15)}};
const StatementDef T033013 = {"T033013", "SELECT FichaCod, VehPadron FROM BIEVEH WHERE Cod_modelo = ? AND ModeAnio = ? ",
                              {b_char(14), b_char(10)}, {b_char(15), b_short(4)}};
const StatementDef T033014 = {"T033014", "SELECT CarpTipo, CarpNro FROM FOLDER WHERE Cod_modelo = ? AND ModeAnio = ? ",
                              {b_char(4), b_long(9)}, {b_char(15), b_short(4)}};
const StatementDef T033015 = {"T033015", "SELECT Cod_prod, Cod_modelo FROM PROMOD WHERE Cod_modelo = ? AND ModeAnio = ? ",
                              {b_dec(15, 0), b_char(15)}, {b_char(15), b_short(4)}};
const StatementDef T033017 = {"T033017", "SELECT Cod_modelo, Des_modelo, MarkCod FROM COMODE WHERE Cod_modelo = ? ",
                              k_comode_columns, {b_char(15)}};

// The brand's name, or blanks when the brand is missing.
bool brand_name(QVTransaction& t) {
  Statement s(T03304, "TMODELO", 0);
  s.set(1, t.text("A534MarkCo"));
  int r = s.fetch_first();
  t.attr("A704MarkDe") = r == k_qv_ok ? qv_rtrim(s.s(1)) : std::string();
  s.closable();
  return r == k_qv_ok;
}

QVTrnField field(const char* control, const char* var, const char* label, int left, int top, int width) {
  QVTrnField f;
  f.control = control;
  f.var = var;
  f.label = label;
  f.left = left;
  f.top = top;
  f.width = width;
  f.upper = true;
  return f;
}

QVTrnDefinition models_screen(const std::string& entry) {
  QVTrnDefinition d;
  d.object = 330;
  d.module = "TMODELO";
  d.program_name = "TModelo";
  d.caption = "Modelos";
  d.level = 256;
  d.table = "COMODE";
  d.width = 799;
  d.height = 539;
  d.attrs = {{"A532Cod_mo", {}, 'C', 15, 0, std::string()},
             {"A533Des_mo", {}, 'C', 30, 0, std::string()},
             {"A534MarkCo", {}, 'C', 10, 0, std::string()}};
  d.looked_up = {{"A704MarkDe", {}, 'C', 20, 0, std::string()}};
  d.title_control = "CT330V16";
  d.program_control = "CT330V23";
  d.user_panel = {"CT330V18", "CT330V17", "CT330V19", "CT330V20", "CT330V21", "CT330V24"};
  QVTrnField brand = field("CT330A534", "A534MarkCo", "Marca", 120, 130, 90);
  brand.rule = [](QVTransaction& t) {
    if (brand_name(t)) {
      t.ShowField("CT330A704");
      return true;
    }
    qv_errmw("No existe \"Marca\"..");
    return false;
  };
  brand.prompt = [](QVValue& code) {
    std::string c = std::holds_alternative<std::string>(code) ? std::get<std::string>(code) : std::string();
    wselmark(c);
    code = c;
  };
  QVTrnField brand_shown = field("CT330A704", "A704MarkDe", "", 220, 130, 160);
  brand_shown.upper = false;
  brand_shown.output = true;
  d.fields = {field("CT330A532", "A532Cod_mo", "Modelo", 120, 70, 130),
              field("CT330A533", "A533Des_mo", "Descripción", 120, 100, 250), brand, brand_shown};
  d.lock_read = &T03303;
  d.navigation = &T03305;
  d.existence = &T033017;
  d.insert = &T03306;
  d.update = &T03307;
  d.remove = &T03308;
  d.checks = {{.display = " Años de Modelo ", .statement = &T033012}};
  d.key_rule = [entry](QVTransaction& t) {
    if (!qv_trim(entry).empty()) t.key() = entry;
    return true;
  };
  // Every load shows the brand's name, and the model the screen is held on.
  d.on_load = [entry](QVTransaction& t) {
    if (!qv_trim(entry).empty()) t.key() = entry;
    brand_name(t);
  };
  d.select = [](QVValue& key) {
    std::string code = std::holds_alternative<std::string>(key) ? std::get<std::string>(key) : std::string();
    wselmode(code);
    key = code;
  };

  QVTrnGridDefinition years;
  years.control = "CT330S32";
  years.level = 257;
  years.table = "ANIOS";
  years.attrs = {{"A532Cod_mo", {}, 'C', 15, 0, std::string()}, {"A529ModeAn", {}, 'N', 4, 0, Decimal(0)}};
  years.key_columns = 1;
  QVTrnGridColumn year;
  year.var = "A529ModeAn";
  year.caption = " Variante ";
  year.width = 90;
  year.rule = [](CQvSubTrn& grid) {
    Decimal y = grid.number("A529ModeAn");
    if (y >= Decimal(1900) && y <= Decimal(2100)) return true;
    qv_errmw("Campo Año de Variante del Modelo fuera de rango");
    return false;
  };
  years.columns = {year};
  years.left = 120;
  years.top = 170;
  years.width = 130;
  years.height = 17 * 13;
  years.query = &T033011;
  years.lock_read = &T03302;
  years.insert = &T03309;
  years.update = nullptr;  // a year has no column that could change
  years.remove = &T033010;
  years.checks = {{.display = " Vehiculos ", .statement = &T033013}, {.display = " Carpeta ", .statement = &T033014}, {.display = " Producto Modelo ", .statement = &T033015}};
  d.grids.push_back(years);
  return d;
}

}  // namespace

CT330::CT330(const std::string& model) : QVTransaction(models_screen(model)), av15model(model) {
  if (!qv_trim(model).empty()) {
    // Held on the given model: the key is validated as the focus passes it
    // and can't be typed over.
    key() = qv_rtrim(model);
    key_field->ReadOnly = true;
  }
}

void tmodelo(std::string& model) {
  std::string entry = model;
  CT330 screen(entry);
  qv_run_modal(screen);
  model = screen.av15model;
}

void register_tmodelo() {
  qv_register_screen("tmodelo", [](const QVValue& key) {
    std::string code = std::holds_alternative<std::string>(key) ? std::get<std::string>(key) : std::string();
    tmodelo(code);
  });
}

}  // namespace brevant
