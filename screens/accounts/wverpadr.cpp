// wverpadr: the list of group accounts.
#include "screens/accounts/wverpadr.h"

#include "runtime/data/qvdatapr.h"
#include "screens/accounts/pctrlrub.h"
#include "screens/accounts/wselrubro.h"

namespace brevant {
namespace {

// Lists the accounts that is_group_account accepts, from a lowest code and by name prefix. Unlike
// the plain account list, the SQL applies just the code limit; AcceptRow then tests each fetched
// row for the group rule and the name. BindQuery belongs to that split and must change together
// with the statement.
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
      {.var = "AV16Rubro", .label = "Rubro  >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
       .width = 9, .field_width = 100},
      {.var = "AV17Nomrub", .label = "Descripción : :", .kind = QVListFilter::Kind::Prefix,
       .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 220},
  };
  d.attrs = {
      {.var = "A147Cod_ru", .field = "sA147Cod_r", .type = 'N', .width = 9, .query_column = 2, .caption = " Rubro ",
       .column_width = 100, .help_topic = 327827},
      {.var = "A148Nom_ru", .field = "sA148Nom_r", .width = 30, .query_column = 1,
       .caption = " Nombre Rubro ", .column_width = 220, .help_topic = 327828},
  };
  d.return_attr = "A147Cod_ru";
  d.agregar_button = false;
  return d;
}

}  // namespace

CW1836::CW1836(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1836::code() const { return qv_long(result()); }

// The panel's own start runs first and the changes are laid over it. The title control holds its
// own copy of the text, so it is set again from the capitalised value and told to redraw.
void CW1836::StartEvent() {
  QVWorkPanel::StartEvent();
  // The company name in capitals; no Agregar button.
  av["av18tit"] = qv_upper(qv_text(av["av18tit"]));
  title->Value = av["av18tit"];
  title->changed();
  add->Visible = false;
  add->changed();
  tooltips.erase(add->Name);
}

// Opens no screen; F6 still arrives here with the button hidden, and just asks for a reload.
void CW1836::AgregarEvent() { qv_refresh = 1; }

bool CW1836::AcceptRow() {
  if (!is_group_account(qv_long(av["A147Cod_ru"]))) return false;
  // The padded filter is trimmed before "%" is added, so "PASIVO" accepts PASIVO and
  // PASIVO_CORRIENTE.
  return qv_cslke(qv_text(av["A148Nom_ru"]), qv_rtrim(qv_text(filter_value(1))) + "%");
}

// There are two filters but one placeholder, so the name must not be bound here.
void CW1836::BindQuery(Statement& query) { query.set(1, qv_long(filter_value(0))); }

void wverpadr(long& code) {
  CW1836 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
