// tprodgr: the product groups screen, declared on the transaction pattern.
#include "screens/catalogue/tprodgr.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "screens/catalogue/wselgrup.h"

namespace brevant {
namespace {

const std::vector<Bind> k_columns = {b_short(3), b_char(30)};
const StatementDef T04232 = {"T04232",
                             "SELECT ProdGrupCo, ProdGrupDe FROM GRUPOS WHERE ProdGrupCo = ? FOR UPDATE OF ProdGrupDe",
                             k_columns,
                             {b_short(3)}};
const StatementDef T04233 = {"T04233",
                             "SELECT ProdGrupCo, ProdGrupDe FROM GRUPOS WHERE ProdGrupCo >= ? ORDER BY ProdGrupCo",
                             k_columns,
                             {b_short(3)},
                             10};
const StatementDef T04234 = {"T04234", "INSERT INTO GRUPOS (ProdGrupCo, ProdGrupDe) VALUES (?, ?)", {}, k_columns};
const StatementDef T04235 = {
    "T04235", "UPDATE GRUPOS SET ProdGrupDe = ? WHERE ProdGrupCo = ?", {}, {b_char(30), b_short(3)}};
const StatementDef T04236 = {"T04236", "DELETE FROM GRUPOS WHERE ProdGrupCo = ?", {}, {b_short(3)}};
const StatementDef T04237 = {
    "T04237", "SELECT Cod_prod FROM PRODUC WHERE ProdGrupCo = ?", {b_dec(15, 0)}, {b_short(3)}};
const StatementDef T04238 = {"T04238", "SELECT MastCod FROM MASTER WHERE ProdGrupCo = ?", {b_dec(15, 0)}, {b_short(3)}};
const StatementDef T04239 = {
    "T04239", "SELECT ProdGrupCo, Nro_acreed FROM FAMPRO WHERE ProdGrupCo = ?", {b_short(3), b_long(6)}, {b_short(3)}};
const StatementDef T042310 = {
    "T042310", "SELECT ProdGrupCo, ProdGrupDe FROM GRUPOS WHERE ProdGrupCo = ?", k_columns, {b_short(3)}};

QVTrnDefinition screen_definition() {
  QVTrnDefinition d;
  d.object = 423;
  d.module = "TPRODGR";
  d.program_name = "TProdGr";
  d.caption = "Grupos";
  d.level = 168;
  d.table = "GRUPOS";
  d.width = 599;
  d.height = 349;
  d.attrs = {
      {"A1105ProdG", 'N', 3, 0, Decimal(0)},
      {"A1147ProdG", 'C', 30, 0, std::string(30, ' ')},
  };
  d.title_control = "CT423V17";
  d.program_control = "CT423V19";
  d.fields = {
      {"CT423A1105", "A1105ProdG", "Grupo", 150, 60, 50, false, {}, nullptr, nullptr},
      {"CT423A1147", "A1147ProdG", "Descripción", 150, 90, 270, true, {}, nullptr, nullptr},
  };
  d.lock_read = &T04232;
  d.navigation = &T04233;
  d.existence = &T042310;
  d.insert = &T04234;
  d.update = &T04235;
  d.remove = &T04236;
  d.checks = {{&T04237, " Producto "}, {&T04238, " Maestro "}, {&T04239, " Familia de Proveedores "}};
  d.key_rule = [](QVTransaction& t) {
    if (t.number("A1105ProdG") < Decimal(0)) {
      qv_errmw("Campo Grupo fuera de rango");
      return false;
    }
    return true;
  };
  d.select = [](QVValue& key) {
    long code = qv_long(key);
    wselgrup(code);
    key = Decimal(code);
  };
  return d;
}

}  // namespace

CT423::CT423(long dummy) : QVTransaction(screen_definition()), av16dumy(dummy) {}

void CT423::DoSelect() { ShowSelected(); }

void tprodgr(long& dummy) {
  CT423 screen(dummy);
  qv_run_modal(screen);
  dummy = screen.av16dumy;
}

void register_tprodgr() {
  qv_register_screen("tprodgr", [](const QVValue& key) {
    long dummy = qv_long(key);
    tprodgr(dummy);
  });
}

}  // namespace brevant
