// tpoliti: the commercial policies screen, declared on the transaction pattern.
#include "screens/policies/tpoliti.h"

#include "runtime/forms/qvmodules.h"
#include "runtime/forms/qvopenforms.h"
#include "runtime/support/qvmsg.h"
#include "screens/policies/policy_procedures.h"
#include "screens/policies/wselpoco.h"

namespace brevant {
namespace {

const char* k_module = "TPOLITI";

// POLITI in its column order, the key first.
const std::vector<QVTrnAttr> k_politi = {
    {.var = "a126polico", .column = "PoliCod", .type = 'N', .width = 3, .initial = Decimal(0)},
    {.var = "a151polide", .column = "PoliDes", .width = 40, .initial = std::string(40, ' ')},
    {.var = "a1274polis", .column = "PoliStatus", .type = 'N', .width = 2, .initial = Decimal(0)},
};
const std::vector<std::string> k_row = {"a126polico", "a151polide", "a1274polis"};
const std::vector<std::string> k_key = {"a126polico"};

const StatementDef& T03968() {
  return qv_trn_statement(
      "T03968", "SELECT PoliCod, PoliDes, PoliStatus FROM POLITI WHERE PoliCod = ?  FOR UPDATE OF PoliDes, PoliStatus",
      k_politi, k_row, k_key);
}
const StatementDef& T03969() {
  return qv_trn_statement("T03969", "SELECT PoliCod, PoliDes, PoliStatus FROM POLITI WHERE PoliCod >= ? ORDER BY PoliCod ",
                          k_politi, k_row, k_key, 10);
}
const StatementDef& T039626() {
  return qv_trn_statement("T039626", "SELECT PoliCod, PoliDes, PoliStatus FROM POLITI WHERE PoliCod = ? ", k_politi,
                          k_row, k_key);
}
const StatementDef& T039610() {
  return qv_trn_statement("T039610", "INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (?, ?, ?)", k_politi,
                          {}, k_row);
}
const StatementDef& T039611() {
  return qv_trn_statement("T039611", "UPDATE POLITI SET PoliDes=?, PoliStatus=?  WHERE PoliCod = ?", k_politi, {},
                          {"a151polide", "a1274polis", "a126polico"});
}
const StatementDef& T039612() {
  return qv_trn_statement("T039612", "DELETE FROM POLITI  WHERE PoliCod = ?", k_politi, {}, k_key);
}

QVTrnDefinition policies_screen(CT396* self, int entry) {
  QVTrnDefinition d{
      .object = 396,
      .module = k_module,
      .program_name = "TPoliti",
      .caption = "Politicas Comerciales",
      .level = 119,
      .table = "POLITI",
      .width = 799,
      .height = 539,
      .attrs = k_politi,
      .fields = {
          {.control = "CT396A126", .var = "a126polico", .label = "Política", .left = 110, .top = 80, .width = 40,
           .range = {.min = Decimal(0), .name = "Código de Politica"}},
          {.control = "CT396A151", .var = "a151polide", .left = 160, .top = 80, .width = 300, .upper = true},
          {.control = "CT396A1274", .var = "a1274polis", .label = "Status", .left = 110, .top = 110, .width = 30},
      },
      .title_control = "CT396V9",
      .user_panel = {.user_code = "CT396V10", .branch_code = "CT396V11", .user_name = "CT396V8",
                     .workstation = "CT396V7", .branch_name = "CT396V6", .date = "CT396V17"},
      .program_control = "CT396V16",
      .lock_read = &T03968(),
      .navigation = &T03969(),
      .existence = &T039626(),
      .insert = &T039610(),
      .update = &T039611(),
      .remove = &T039612(),
      // Customers and creditors that carry the policy, and its own keys, in
      // this order: a policy's keys are deleted one by one first.
      .checks = {{"T039620", "SELECT Nro_deudor FROM DEUDOR WHERE PoliCod = ? ", " Deudor "},
                 {"T039621", "SELECT Nro_acreed FROM ACREED WHERE PoliCod = ? ", " Acreedor "},
                 {"T039622", "SELECT PoliCod, PoliMoneda, Cod_famili, SFamCod FROM POLMSF WHERE PoliCod = ? ",
                  " Subfamilia en Política "}},
      .actions = {{.name = "U132", .caption = "Copiar desde", .button = "cCT396B47", .left = 705, .top = 222,
                   .width = 84, .run = [self](QVTransaction&) { self->CopyEvent(); }},
                  {.name = "U142", .caption = "Generar", .button = "cCT396B49", .left = 705, .top = 252,
                   .width = 84, .run = [self](QVTransaction&) { self->GenerateEvent(); }}},
  };
  if (entry != 0) d.held_key = Decimal(entry);
  d.select = [](QVValue& key) {
    int code = static_cast<int>(qv_long(key));
    wselpoco(code);
    key = Decimal(code);
  };
  return d;
}

}  // namespace

CT396::CT396(int code) : QVTransaction(policies_screen(this, code)), av12cod(code) {}

int CT396::code() const {
  auto it = a.find("a126polico");
  return it == a.end() ? 0 : static_cast<int>(qv_long(it->second));
}

void CT396::StartEvent() {
  if (!holds_add_right(k_policy_add_right)) {
    ReleaseAll();
    return;
  }
  QVTransaction::StartEvent();
  tooltips[definition().user_panel.user_name] = "Nombre de Usuario para QOR";
  tooltips["cCT396B47"] = "Copiar desde";
  tooltips["cCT396B49"] = "Genera Política por Defecto";
}

void CT396::DoSelect() {
  // Only the header picks a policy; the list's choice is shown without
  // asking about changes on screen.
  if (current_grid()) return;
  ShowSelected();
}

void CT396::Reload() {
  // The policy at or after the code shown, or a new one when none follows.
  if (MV(5) == 0) {
    MV(6);
    SaveMode("UPD", "");
  } else {
    for (const QVTrnAttr& at : definition().attrs) attr(at.var) = at.initial;
    SaveMode("INS", "");
  }
  ShowRecord();
}

void CT396::CopyEvent() {
  // Without a key level there is no subfamily shown to copy to.
  long subfamily = qv_long(attr("a253sfamco"));
  if (subfamily == 0) return;
  long family = qv_long(attr("a236cod_fa"));
  wselfsf(av14fami, av13subf);
  if (av13subf > 0 && (av13subf != subfamily || av14fami != family)) {
    pcopiarp(code(), static_cast<int>(qv_long(attr("a1278polim"))), av14fami, av13subf, family, subfamily);
    Reload();
  } else {
    qv_errmw(k_poli_copy_choice_text);
  }
}

void CT396::GenerateEvent() {
  int policy = code();
  ppolidef(policy);
  attr("a126polico") = Decimal(policy);
  Reload();
}

void tpoliti(int& code) {
  if (QVOpenForms<CT396>::find()) return;
  CT396 screen(code);
  QVOpenForms<CT396>::opened(&screen);
  qv_run_modal(screen);
  QVOpenForms<CT396>::closed(&screen);
  code = screen.av12cod;
}

void register_tpoliti() {
  qv_register_module({.name = "tpoliti",
                      .title = "Politicas Comerciales",
                      .run =
                          [](const QVValue& key) {
                            int code = static_cast<int>(qv_long(key));
                            tpoliti(code);
                          },
                      .screen = [] { return std::make_unique<CT396>(0); }});
}

}  // namespace brevant
