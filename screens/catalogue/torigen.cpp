// torigen: the origins screen, declared on the transaction pattern.
#include "screens/catalogue/torigen.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

const std::vector<Bind> k_columns = {b_short(2), b_char(2), b_char(20)};
const StatementDef T03632 = {
    "T03632",
    "SELECT OrigNro, OrigCod, OrigDes FROM ORIGEN WHERE OrigNro = ? FOR UPDATE OF OrigCod, OrigDes",
    k_columns,
    {b_short(2)}};
const StatementDef T03633 = {"T03633",
                             "SELECT OrigNro, OrigCod, OrigDes FROM ORIGEN WHERE OrigNro >= ? ORDER BY OrigNro",
                             k_columns,
                             {b_short(2)},
                             10};
const StatementDef T03634 = {
    "T03634", "INSERT INTO ORIGEN (OrigNro, OrigCod, OrigDes) VALUES (?, ?, ?)", {}, k_columns};
const StatementDef T03635 = {
    "T03635", "UPDATE ORIGEN SET OrigCod = ?, OrigDes = ? WHERE OrigNro = ?", {}, {b_char(2), b_char(20), b_short(2)}};
const StatementDef T03636 = {"T03636", "DELETE FROM ORIGEN WHERE OrigNro = ?", {}, {b_short(2)}};
const StatementDef T03637 = {"T03637", "SELECT Cod_prod FROM PRODUC WHERE OrigNro = ?", {b_dec(15, 0)}, {b_short(2)}};
const StatementDef T03638 = {
    "T03638", "SELECT MastCod, OrigNro FROM MASORI WHERE OrigNro = ?", {b_dec(15, 0), b_short(2)}, {b_short(2)}};
const StatementDef T03639 = {
    "T03639", "SELECT OrigNro, OrigCod, OrigDes FROM ORIGEN WHERE OrigNro = ?", k_columns, {b_short(2)}};

QVTrnDefinition screen_definition() {
  QVTrnDefinition d;
  d.object = 363;
  d.module = "TORIGEN";
  d.program_name = "TOrigen";
  d.caption = "Origenes";
  d.level = 277;
  d.table = "ORIGEN";
  d.width = 599;
  d.height = 349;
  d.attrs = {
      {"A265OrigNr", 'N', 2, 0, Decimal(0)},
      {"A266OrigCo", 'C', 2, 0, std::string(2, ' ')},
      {"A267OrigDe", 'C', 20, 0, std::string(20, ' ')},
  };
  d.title_control = "CT363V6";
  d.program_control = "CT363V8";
  d.fields = {
      {"CT363A265", "A265OrigNr", "Número de origen", 150, 60, 50, false, {}, nullptr, nullptr},
      {"CT363A266", "A266OrigCo", "Código", 150, 90, 40, true, {}, nullptr, nullptr},
      {"CT363A267", "A267OrigDe", "Descripción", 150, 120, 180, true, {}, nullptr, nullptr},
  };
  d.lock_read = &T03632;
  d.navigation = &T03633;
  d.existence = &T03639;
  d.insert = &T03634;
  d.update = &T03635;
  d.remove = &T03636;
  d.checks = {{&T03637, " Producto "}, {&T03638, " Origen en Maestro "}};
  return d;
}

}  // namespace

CT363::CT363() : QVTransaction(screen_definition()) {}

void torigen() {
  CT363 screen;
  qv_run_modal(screen);
}

void register_torigen() {
  qv_register_screen("torigen", [](const QVValue&) { torigen(); });
}

}  // namespace brevant
