// wselplaz: the selection list of due-date profiles.
#include "screens/terms/wselplaz.h"

#include "daemon/session/session.h"
#include "runtime/forms/qvvalue.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

const StatementDef W14202 = {
    "W14202",
    "SELECT PlazDesc, PlazTip, PlazCod FROM PERFIL WHERE (PlazCod >= ?) AND (PlazDesc like ?) ORDER BY PlazCod",
    {b_char(30), b_char(1), b_short(3)},
    {b_short(3), b_char(30)},
    8};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1420;
  d.module = "WSELPLAZ";
  d.program_name = "WSelPlaz";
  d.caption = "Seleccionar Perfiles";
  d.help_context = 263564;
  d.event_tag = "elPla";
  d.program_field = "V24";
  d.query = &W14202;
  d.filters = {
      {"av17plazco", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {"av16nombre", "Nombre ::", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, false, 250},
  };
  d.attrs = {
      {"a122plazco", "sA122PlazC", 'N', 3, 0, 3, " Código ", 60},
      {"a1279plazt", "sA1279Plaz", 'C', 240, 0, 2, " Tipo ", 130},
      {"a150plazde", "sA150PlazD", 'C', 30, 0, 1, " Descripción ", 230},
  };
  d.return_attr = "a122plazco";
  d.owner_screen = "tkplazo";
  return d;
}

}  // namespace

std::string plan_type_text(const std::string& type) {
  std::string t = qv_trim(type);
  if (t == "F") return "Fecha de Factura";
  if (t == "C") return "Comercial";
  if (t == "X") return "Fijo";
  if (t == "T") return "por Cierre";
  return std::string();
}

CW1420::CW1420(int code) : QVWorkPanel(list_definition(), Decimal(code)) {}

int CW1420::code() const {
  return static_cast<int>(qv_long(result()));
}

void CW1420::StartEvent() {
  QVWorkPanel::StartEvent();
  av19kpermi = 0;
  ptienepermiso(960, 87, av19kpermi);
  // Hidden, not disabled: F6 and the menu still ask, and are refused.
  add->Visible = av19kpermi == 1;
  add->changed();
}

void CW1420::LoadEvent() {
  auto it = av.find("a1279plazt");
  if (it != av.end()) it->second = plan_type_text(qv_text(it->second));
  QVWorkPanel::LoadEvent();
}

void CW1420::AgregarEvent() {
  if (av19kpermi != 1) {
    qv_errmw(k_plaz_no_right_text);
    return;
  }
  qv_run_screen(definition().owner_screen, Decimal(0));
  // The grid starts again from its first row with the same filters.
  qv_refresh = 1;
}

void wselplaz(int& code) {
  CW1420 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
