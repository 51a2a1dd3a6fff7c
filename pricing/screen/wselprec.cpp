// wselprec: the selection list of price lists.
#include "pricing/screen/wselprec.h"

#include "runtime/forms/model/qvvalue.h"
#include "runtime/support/qvmsg.h"
#include "pricing/pvprepre.h"

namespace brevant {
namespace {

// A sales list may be stored with an empty type as well as with one blank:
// both count as blank.
const StatementDef W14352 = {
    "W14352",
    "SELECT LISTA.ListaTipo, LISTA.Cod_moneda, MONEDA.Simbolo_mo, LISTA.Des_lista, LISTA.Cod_lista FROM LISTA "
    "LEFT OUTER JOIN MONEDA ON MONEDA.Cod_moneda = LISTA.Cod_moneda WHERE (LISTA.Cod_lista >= ?) AND "
    "(NVL(LISTA.Des_lista, ' ') LIKE ?) AND ((CASE WHEN LISTA.ListaTipo = '' THEN ' ' ELSE LISTA.ListaTipo END) = ?) "
    "ORDER BY LISTA.Cod_lista",
    {b_char(1), b_short(2), b_char(5), b_char(10), b_long(6)},
    {b_long(6), b_char(10), b_char(1)},
    8};

// Position of the kind box in both the filters list and filter_controls; reordering the filters
// means changing it too.
const size_t k_kind = 2;

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1435;
  d.module = "WSELPREC";
  d.program_name = "WSelPrec";
  d.caption = "Seleccionar Lista de Precios";
  d.help_context = 263579;
  d.event_tag = "elPre";
  d.program_field = "V24";
  d.query = &W14352;
  // The filters follow the order of the query's three placeholders: lowest code, name pattern,
  // kind. A ticked kind box sends one blank, which also finds empty types because the query turns
  // '' into ' '; unticked it sends "C".
  d.filters = {
      {.var = "av16codpre", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
       .width = 6, .field_width = 60},
      {.var = "av17nompre", .label = "Nombre ::", .kind = QVListFilter::Kind::Prefix,
       .initial = std::string(10, ' '), .width = 10, .upper = true, .field_width = 100},
      {.var = "av23op", .label = "Listas de Ventas", .kind = QVListFilter::Kind::Check,
       .initial = std::string(" "), .width = 1, .field_width = 160, .unticked = std::string("C"),
       .ticked = std::string(" ")},
  };
  // query_column counts the SELECT's columns from 1, so the code is 5 and the currency symbol 3.
  // Changing the SELECT means renumbering here.
  d.attrs = {
      {.var = "a543cod_li", .field = "sA543Cod_l", .type = 'N', .width = 6, .query_column = 5,
       .caption = " Código ", .column_width = 70},
      {.var = "a535des_li", .field = "sA535Des_l", .width = 10, .query_column = 4,
       .caption = " Descripción  ", .column_width = 120},
      {.var = "a70simbolo", .field = "sA70Simbol", .width = 5, .query_column = 3, .caption = " Moneda ",
       .column_width = 70},
      {.var = "a65cod_mon", .field = "sA65Cod_mo", .type = 'N', .width = 2, .query_column = 2},
  };
  d.return_attr = "a543cod_li";
  d.owner_screen = "tnewpri";
  return d;
}

}  // namespace

CW1435::CW1435(long code) : QVWorkPanel(list_definition(), Decimal(code)) {
  filter_controls[k_kind]->Name = "ccw1435v23";
  av["av18sugier"] = std::string(" ");
}

long CW1435::code() const { return qv_long(result()); }

// The cast is unchecked and holds only while the filter at k_kind is of kind Check.
QVFilterCheck& CW1435::kind_box() const { return static_cast<QVFilterCheck&>(*filter_controls[k_kind]); }

// The preference is kept for AgregarEvent alone; whatever it is, the list starts on sales lists.
// The variable and the box are set to the same blank so that they agree.
void CW1435::StartEvent() {
  QVWorkPanel::StartEvent();
  std::string preference(1, ' ');
  pvprepre(preference);
  av["av18sugier"] = preference;
  av["av23op"] = std::string(" ");
  kind_box().SetValue(std::string(" "));
  kind_box().LoadOld();
}

// The refusal comes before the grid position is saved, so returning early leaves nothing to
// restore and asks for no reload.
void CW1435::AgregarEvent() {
  if (qv_text(av["av18sugier"]) == "F") {
    qv_errmw(k_wselprec_forced_text);
    return;
  }
  grid->SaveGridPos();
  qv_run_screen(definition().owner_screen, av["a543cod_li"]);
  grid->RestoreGridPos();
  qv_refresh = 1;
}

// The code is read back after the modal run, while the list object still exists; closing without a
// choice leaves 3 as 3.
void wselprec(long& code) {
  CW1435 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
