// wverpadr: the list of group accounts.
#include "screens/accounts/wverpadr.h"

#include "runtime/data/qvdatapr.h"
#include "screens/accounts/pctrlrub.h"
#include "screens/accounts/wselrubro.h"

namespace brevant {
namespace {

const StatementDef W18362 = {"W18362",
                             "SELECT Nom_rubro, Cod_rubro FROM RUBROS WHERE Cod_rubro >= ? ORDER BY Cod_rubro ",
                             {b_char(30), b_long(9)},
                             {b_long(9)},
                             8};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1836;
  d.module = "WVERPADR";
  d.program_name = "WVerPadr";
  d.caption = "Seleccionar Rubros Padres";
  d.help_context = 263980;
  d.event_tag = "erPad";
  d.program_field = "V21";
  d.query = &W18362;
  d.filters = {
      {"AV16Rubro", "Rubro  >=", QVListFilter::Kind::CodeFrom, Decimal(0), 9, false, 100},
      {"AV17Nomrub", "Descripción : :", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 220},
  };
  d.attrs = {
      {"A147Cod_ru", "sA147Cod_r", 'N', 9, 0, 2, " Rubro ", 100},
      {"A148Nom_ru", "sA148Nom_r", 'C', 30, 0, 1, " Nombre Rubro ", 220},
  };
  d.return_attr = "A147Cod_ru";
  d.agregar_button = false;
  return d;
}

}  // namespace

CW1836::CW1836(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1836::code() const { return qv_long(result()); }

void CW1836::StartEvent() {
  QVWorkPanel::StartEvent();
  // The company name in capitals; no Agregar button.
  av["av18tit"] = qv_upper(std::get<std::string>(av["av18tit"]));
  title->Value = av["av18tit"];
  title->changed();
  add->Visible = false;
  add->changed();
  tooltips.erase(add->Name);
}

void CW1836::AgregarEvent() { qv_refresh = 1; }

bool CW1836::AcceptRow() {
  if (!is_group_account(qv_long(av["A147Cod_ru"]))) return false;
  std::string pattern = qv_rtrim(qv_text(filter_value(1))) + "%";
  return qv_cslke(qv_text(av["A148Nom_ru"]), pattern);
}

void CW1836::BindQuery(Statement& query) { query.set(1, qv_long(filter_value(0))); }

void wverpadr(long& code) {
  CW1836 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
