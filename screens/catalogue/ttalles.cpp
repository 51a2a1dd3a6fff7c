// ttalles: the sizes screen, declared on the transaction pattern.
#include "screens/catalogue/ttalles.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/qvmsg.h"
#include "screens/catalogue/wseltalle.h"

namespace brevant {
namespace {

const std::vector<Bind> k_columns = {b_short(3), b_char(3), b_char(20)};
const StatementDef T05072 = {
    "T05072",
    "SELECT TalleNro, TalleCod, TalleDes FROM TALLES WHERE TalleNro = ? FOR UPDATE OF TalleCod, TalleDes",
    k_columns,
    {b_short(3)}};
const StatementDef T05073 = {"T05073",
                             "SELECT TalleNro, TalleCod, TalleDes FROM TALLES WHERE TalleNro >= ? ORDER BY TalleNro",
                             k_columns,
                             {b_short(3)},
                             10};
const StatementDef T05074 = {
    "T05074", "INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (?, ?, ?)", {}, k_columns};
const StatementDef T05075 = {"T05075",
                             "UPDATE TALLES SET TalleCod = ?, TalleDes = ? WHERE TalleNro = ?",
                             {},
                             {b_char(3), b_char(20), b_short(3)}};
const StatementDef T05076 = {"T05076", "DELETE FROM TALLES WHERE TalleNro = ?", {}, {b_short(3)}};
const StatementDef T05077 = {
    "T05077", "SELECT MapaCod, TalleNro1 FROM MAPTAL WHERE TalleNro2 = ?", {b_int(9), b_short(3)}, {b_short(3)}};
const StatementDef T05078 = {
    "T05078", "SELECT MapaCod, TalleNro1 FROM MAPTAL WHERE TalleNro1 = ?", {b_int(9), b_short(3)}, {b_short(3)}};
const StatementDef T05079 = {"T05079", "SELECT Cod_prod FROM PRODUC WHERE TalleNro = ?", {b_dec(15, 0)}, {b_short(3)}};
const StatementDef T050710 = {
    "T050710", "SELECT MastCod, TalleNro FROM MASTAL WHERE TalleNro = ?", {b_dec(15, 0), b_short(3)}, {b_short(3)}};
const StatementDef T050711 = {
    "T050711", "SELECT TalleNro, TalleCod, TalleDes FROM TALLES WHERE TalleNro = ?", k_columns, {b_short(3)}};

QVTrnDefinition screen_definition() {
  QVTrnDefinition d;
  d.object = 507;
  d.module = "TTALLES";
  d.program_name = "TTalles";
  d.caption = "Talles";
  d.level = 363;
  d.table = "TALLES";
  d.width = 599;
  d.height = 349;
  d.attrs = {
      {"A256TalleN", 'N', 3, 0, Decimal(0)},
      {"A257TalleC", 'C', 3, 0, std::string(3, ' ')},
      {"A258TalleD", 'C', 20, 0, std::string(20, ' ')},
  };
  d.title_control = "CT507V12";
  d.program_control = "CT507V14";
  d.fields = {
      {"CT507A256", "A256TalleN", "Talle", 150, 60, 50, false, {}, nullptr, nullptr},
      {"CT507A257", "A257TalleC", "Abrv. Talle", 150, 90, 40, true, {}, nullptr, nullptr},
      {"CT507A258", "A258TalleD", "Desc. Talle", 150, 120, 180, true, {}, nullptr, nullptr},
  };
  d.lock_read = &T05072;
  d.navigation = &T05073;
  d.existence = &T050711;
  d.insert = &T05074;
  d.update = &T05075;
  d.remove = &T05076;
  d.checks = {{&T05077, " Talle en Mapa "},
              {&T05078, " Talle en Mapa "},
              {&T05079, " Producto "},
              {&T050710, " Talle en Maestro "}};
  d.select = [](QVValue& key) {
    long code = qv_long(key);
    wseltalle(code);
    key = Decimal(code);
  };
  return d;
}

}  // namespace

CT507::CT507() : QVTransaction(screen_definition()) {}

void CT507::DoSelect() { ShowSelected(); }

void ttalles() {
  CT507 screen;
  qv_run_modal(screen);
}

void register_ttalles() {
  qv_register_screen("ttalles", [](const QVValue&) { ttalles(); });
}

}  // namespace brevant
