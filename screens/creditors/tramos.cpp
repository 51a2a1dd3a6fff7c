// tramos: the lines-of-business screen, declared on the transaction pattern.
#include "screens/creditors/tramos.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "screens/creditors/wselramo.h"

namespace brevant {
namespace {

const std::vector<Bind> k_ramos_columns = {b_short(3), b_char(30)};
const StatementDef T04472 = {"T04472", "SELECT Cod_ramo, Des_ramo FROM RAMOS WHERE Cod_ramo = ?  FOR UPDATE OF Des_ramo",
                             k_ramos_columns, {b_short(3)}};
const StatementDef T04473 = {"T04473", "SELECT Cod_ramo, Des_ramo FROM RAMOS WHERE Cod_ramo >= ? ORDER BY Cod_ramo ",
                             k_ramos_columns, {b_short(3)}, 10};
const StatementDef T04474 = {"T04474", "INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (?, ?)", {}, k_ramos_columns};
const StatementDef T04475 = {"T04475", "UPDATE RAMOS SET Des_ramo=?  WHERE Cod_ramo = ?", {},
                             {b_char(30), b_short(3)}};
const StatementDef T04476 = {"T04476", "DELETE FROM RAMOS  WHERE Cod_ramo = ?", {}, {b_short(3)}};
const StatementDef T04477 = {"T04477", "SELECT Nro_deudor FROM DEUDOR WHERE Cod_ramo = ? ", {b_long(9)},
                             {b_short(3)}};
const StatementDef T04478 = {"T04478", "SELECT Nro_acreed FROM ACREED WHERE Cod_ramo = ? ", {b_long(6)},
                             {b_short(3)}};
const StatementDef T04479 = {"T04479", "SELECT Cod_ramo, Des_ramo FROM RAMOS WHERE Cod_ramo = ? ", k_ramos_columns,
                             {b_short(3)}};

QVTrnDefinition lines_of_business_screen(long entry_code) {
  QVTrnDefinition d;
  d.object = 447;
  d.module = "TRAMOS";
  d.program_name = "TRamos";
  d.caption = "Ramos";
  d.level = 324;
  d.table = "RAMOS";
  d.width = 520;
  d.height = 300;
  d.attrs = {
      {"A118Cod_ra", 'N', 3, 0, Decimal(0)},
      {"A146Des_ra", 'C', 30, 0, std::string(30, ' ')},
  };
  d.title_control = "CT447V22";
  d.program_control = "CT447V24";
  d.fields = {
      {"CT447A118", "A118Cod_ra", "Ramo", 150, 60, 40, false, {}, nullptr, nullptr},
      {"CT447A146", "A146Des_ra", "Descripción Ramo", 150, 90, 220, true, {}, nullptr, nullptr},
  };
  d.lock_read = &T04472;
  d.navigation = &T04473;
  d.existence = &T04479;
  d.insert = &T04474;
  d.update = &T04475;
  d.remove = &T04476;
  d.checks = {{&T04477, " Deudor "}, {&T04478, " Acreedor "}};
  d.key_rule = [entry_code](QVTransaction& t) {
    if (entry_code != 0) t.key() = Decimal(entry_code);
    if (t.number("A118Cod_ra") < Decimal(0)) {
      qv_errmw("Campo Ramo fuera de rango");
      return false;
    }
    return true;
  };
  d.on_load = [entry_code](QVTransaction& t) {
    if (entry_code != 0) t.key() = Decimal(entry_code);
  };
  d.select = [](QVValue& key) {
    long code = qv_long(key);
    wselramo(code);
    key = Decimal(code);
  };
  return d;
}

}  // namespace

CT447::CT447(long code) : QVTransaction(lines_of_business_screen(code)), av15codram(code) {
  if (code != 0) {
    key() = Decimal(code);
    key_field->ReadOnly = true;
  }
}

void CT447::DoSelect() { ShowSelected(); }

void tramos(long& code) {
  long entry = code;
  CT447 screen(entry);
  qv_run_modal(screen);
  code = screen.av15codram;
}

void register_tramos() {
  qv_register_screen("tramos", [](const QVValue& key) {
    long code = qv_long(key);
    tramos(code);
  });
}

}  // namespace brevant
