// tvarian: the variants screen, declared on the transaction pattern.
#include "screens/catalogue/tvarian.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "screens/catalogue/wselvari.h"

namespace brevant {
namespace {

const std::vector<Bind> k_columns = {b_short(1), b_char(3), b_char(20)};
const StatementDef T05222 = {
    "T05222",
    "SELECT VariNro, VariCod, VariDes FROM VARIAN WHERE VariNro = ? FOR UPDATE OF VariCod, VariDes",
    k_columns,
    {b_short(1)}};
const StatementDef T05223 = {"T05223",
                             "SELECT VariNro, VariCod, VariDes FROM VARIAN WHERE VariNro >= ? ORDER BY VariNro",
                             k_columns,
                             {b_short(1)},
                             10};
const StatementDef T05224 = {
    "T05224", "INSERT INTO VARIAN (VariNro, VariCod, VariDes) VALUES (?, ?, ?)", {}, k_columns};
const StatementDef T05225 = {
    "T05225", "UPDATE VARIAN SET VariCod = ?, VariDes = ? WHERE VariNro = ?", {}, {b_char(3), b_char(20), b_short(1)}};
const StatementDef T05226 = {"T05226", "DELETE FROM VARIAN WHERE VariNro = ?", {}, {b_short(1)}};
const StatementDef T05227 = {
    "T05227", "SELECT MapaCod, VariNro1 FROM MAPVAR WHERE VariNro2 = ?", {b_int(9), b_short(1)}, {b_short(1)}};
const StatementDef T05228 = {
    "T05228", "SELECT MapaCod, VariNro1 FROM MAPVAR WHERE VariNro1 = ?", {b_int(9), b_short(1)}, {b_short(1)}};
const StatementDef T05229 = {"T05229", "SELECT Cod_prod FROM PRODUC WHERE VariNro = ?", {b_dec(15, 0)}, {b_short(1)}};
const StatementDef T052210 = {
    "T052210", "SELECT MastCod, VariNro FROM MASVAR WHERE VariNro = ?", {b_dec(15, 0), b_short(1)}, {b_short(1)}};
const StatementDef T052211 = {
    "T052211", "SELECT VariNro, VariCod, VariDes FROM VARIAN WHERE VariNro = ?", k_columns, {b_short(1)}};

QVTrnDefinition screen_definition() {
  QVTrnDefinition d;
  d.object = 522;
  d.module = "TVARIAN";
  d.program_name = "TVarian";
  d.caption = "Variantes";
  d.level = 373;
  d.table = "VARIAN";
  d.width = 599;
  d.height = 349;
  d.attrs = {
      {"a259varinr", 'N', 1, 0, Decimal(0)},
      {"a260varico", 'C', 3, 0, std::string(3, ' ')},
      {"a261varide", 'C', 20, 0, std::string(20, ' ')},
  };
  d.title_control = "CT522V6";
  d.program_control = "CT522V8";
  d.fields = {
      {"CT522A259", "a259varinr", "Variante", 150, 60, 50, false, {}, nullptr, nullptr},
      {"CT522A260", "a260varico", "Abrv. Variante", 150, 90, 40, true, {}, nullptr, nullptr},
      {"CT522A261", "a261varide", "Descripción", 150, 120, 180, false, {}, nullptr, nullptr},
  };
  d.lock_read = &T05222;
  d.navigation = &T05223;
  d.existence = &T052211;
  d.insert = &T05224;
  d.update = &T05225;
  d.remove = &T05226;
  d.checks = {{&T05227, " Variante en Mapa "},
              {&T05228, " Variante en Mapa "},
              {&T05229, " Producto "},
              {&T052210, " Variante en Maestro "}};
  d.key_rule = [](QVTransaction& t) {
    if (t.number("a259varinr") <= Decimal(0)) {
      qv_errmw("Debe ingresar un código mayor que cero");
      return false;
    }
    return true;
  };
  d.select = [](QVValue& key) {
    long code = qv_long(key);
    wselvari(code);
    key = Decimal(code);
  };
  return d;
}

}  // namespace

CT522::CT522() : QVTransaction(screen_definition()) {}

void CT522::DoSelect() { ShowSelected(); }

void tvarian() {
  CT522 screen;
  qv_run_modal(screen);
}

void register_tvarian() {
  qv_register_screen("tvarian", [](const QVValue&) { tvarian(); });
}

}  // namespace brevant
