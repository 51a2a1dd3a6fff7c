// wselrubro: the selection list of accounts.
#include "screens/accounts/wselrubro.h"

#include "runtime/forms/model/qvvalue.h"

namespace brevant {
namespace {

// Lists accounts through the generic work panel but postpones the first load, so that a user can
// type a lowest code before the query runs. Activate leaves qv_refresh pending instead of loading,
// and SetFocus reads that same flag to keep the cursor in the first filter. The placeholders
// follow the filter order, code then name, while the SELECT returns the name first, hence
// query_column 2 for the code.
const StatementDef W14652 = {
    "W14652",
    "SELECT Nom_rubro, Cod_rubro FROM RUBROS WHERE (Cod_rubro >= ?) AND (NVL(Nom_rubro, ' ') like ?) ORDER BY Cod_rubro",
    {b_char(30), b_long(9)},
    {b_long(9), b_char(30)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1465;
  d.module = "WSELRUBRO";
  d.program_name = "WSelRubro";
  d.caption = "Selección de un Rubro";
  d.help_context = 263609;
  d.event_tag = "elRub";
  d.program_field = "V21";
  d.query = &W14652;
  d.filters = {
      {.var = "AV16Codrub", .label = "Rubro       >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
       .width = 9, .field_width = 100},
      {.var = "AV17Nomrub", .label = "Descripción ::", .kind = QVListFilter::Kind::Prefix,
       .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 220},
  };
  d.attrs = {
      {.var = "A147Cod_ru", .field = "sA147Cod_r", .type = 'N', .width = 9, .query_column = 2, .caption = " Rubro ",
       .column_width = 100, .help_topic = 327827},
      {.var = "A148Nom_ru", .field = "sA148Nom_r", .width = 30, .query_column = 1,
       .caption = " Descripción Rubro ", .column_width = 220, .help_topic = 327828},
  };
  d.return_attr = "A147Cod_ru";
  d.owner_screen = "tplanct";
  return d;
}

}  // namespace

CW1465::CW1465(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1465::code() const { return qv_long(result()); }

// Replaces the panel's opening while qv_init_activate is set; any later activation takes the
// panel's normal path.
void CW1465::Activate() {
  if (!qv_init_activate) {
    QVWorkPanel::Activate();
    return;
  }
  // The pattern's opening without its first load: the grid stays empty and
  // the code filter keeps the focus; the first refresh loads.
  if (!InitLevels(2)) {
    ReleaseAll();
    return;
  }
  qv_lastvld = title->qvobjorder - 1;
  LoadMenuBar();
  qv_curr_level = 2;
  if (qv_mode != Mode::display) add->Enabled = true;
  qv_force_refresh = true;
  RunEvent("START", [this] { StartEvent(); });
  // StartEvent can release the form, and the rest of the opening must not run on a released one.
  if (released) return;
  // Left pending on purpose: SetFocus tests it, and confirming before it is served returns 0.
  qv_refresh = 1;
  if (!qv_manual_setfocus && qv_setfocus_allowed && !filter_fields.empty()) focus_control(*filter_fields.front());
  qv_manual_setfocus = false;
  // Calls the form level directly, because the panel's own Activate would repeat the opening with
  // its load.
  QVForm::Activate();
  SetFKeys();
  if (QVToolBar* tb = qvtb()) tb->HideMode();
}

void CW1465::SetFocus() {
  if (qv_refresh != 0 && !filter_fields.empty() && filter_fields.front()->CanActivate())
    focus_control(*filter_fields.front());
  else
    QVWorkPanel::SetFocus();
}

void wselrubro(long& code) {
  CW1465 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
