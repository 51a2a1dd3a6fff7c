// tmarcas: the brands screen, declared on the transaction pattern.
#include "screens/models/tmarcas.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "screens/models/wselmark.h"

namespace brevant {
namespace {

const std::vector<Bind> k_marcas_columns = {b_char(10), b_char(20)};

const StatementDef T03152 = {"T03152", "SELECT MarkCod, MarkDes FROM MARCAS WHERE MarkCod = ? FOR UPDATE OF MarkDes",
                             k_marcas_columns, {b_char(10)}};
const StatementDef T03153 = {"T03153", "SELECT MarkCod, MarkDes FROM MARCAS WHERE MarkCod >= ? ORDER BY MarkCod",
                             k_marcas_columns, {b_char(10)}, 10};
const StatementDef T03154 = {"T03154", "INSERT INTO MARCAS (MarkCod, MarkDes) VALUES (?, ?)", {}, k_marcas_columns};
const StatementDef T03155 = {"T03155", "UPDATE MARCAS SET MarkDes = ? WHERE MarkCod = ?", {},
                             {b_char(20), b_char(10)}};
const StatementDef T03156 = {"T03156", "DELETE FROM MARCAS WHERE MarkCod = ?", {}, {b_char(10)}};
const StatementDef T03157 = {"T03157", "SELECT Cod_modelo FROM COMODE WHERE MarkCod = ?", {b_char(15)},
                             {b_char(10)}};
const StatementDef T03158 = {"T03158", "SELECT MarkCod, MarkDes FROM MARCAS WHERE MarkCod = ?", k_marcas_columns,
                             {b_char(10)}};

QVTrnDefinition brands_screen() {
  QVTrnDefinition d;
  d.object = 315;
  d.module = "TMARCAS";
  d.program_name = "TMarcas";
  d.caption = "Marcas";
  d.level = 250;
  d.table = "MARCAS";
  d.width = 599;
  d.height = 349;
  d.attrs = {
      {"A534MarkCo", 'C', 10, 0, std::string()},
      {"A704MarkDe", 'C', 20, 0, std::string()},
  };
  d.title_control = "CT315V22";
  d.program_control = "CT315V24";
  d.fields = {
      {"CT315A534", "A534MarkCo", "Marca", 150, 60, 90, true, {}, nullptr, nullptr},
      {"CT315A704", "A704MarkDe", "Descripción", 150, 90, 170, false, {}, nullptr, nullptr},
  };
  d.lock_read = &T03152;
  d.navigation = &T03153;
  d.existence = &T03158;
  d.insert = &T03154;
  d.update = &T03155;
  d.remove = &T03156;
  d.checks = {{&T03157, " Modelo "}};
  d.select = [](QVValue& key) {
    std::string code = std::holds_alternative<std::string>(key) ? std::get<std::string>(key) : std::string();
    wselmark(code);
    key = code;
  };
  return d;
}

}  // namespace

CT315::CT315(long dummy) : QVTransaction(brands_screen()), av16dumy(dummy) {}

void CT315::DoSelect() { ShowSelected(); }

void tmarcas(long& dummy) {
  CT315 screen(dummy);
  qv_run_modal(screen);
  dummy = screen.av16dumy;
}

void register_tmarcas() {
  qv_register_screen("tmarcas", [](const QVValue& key) {
    long dummy = qv_long(key);
    tmarcas(dummy);
  });
}

}  // namespace brevant
