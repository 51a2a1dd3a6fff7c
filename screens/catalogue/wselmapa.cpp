// wselmapa: the selection list of correspondence maps.
#include "screens/catalogue/wselmapa.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W13762 = {
    "W13762",
    "SELECT MapaTipo, MapaDes, MapaCod FROM MAPA WHERE (MapaCod >= ?) AND (MapaDes like ?) AND "
    "(MapaTipo = 'S' or MapaTipo = 'E' or MapaTipo = 'P') ORDER BY MapaCod",
    {b_char(1), b_char(30), b_int(6)},
    {b_int(6), b_char(30)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1376;
  d.module = "WSELMAPA";
  d.program_name = "WSelMapa";
  d.caption = "SelMapa";
  d.help_context = 263520;
  d.event_tag = "elMap";
  d.program_field = "V24";
  d.query = &W13762;
  d.filters = {
      {"av18c755", "Mapa  >=", QVListFilter::Kind::CodeFrom, Decimal(0), 6, false, 60},
      {"av17c756", "Descripción  ::", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 220},
  };
  d.attrs = {
      {"a857mapaco", "sA857MapaC", 'N', 6, 0, 3, " Mapa ", 60},
      {"a859mapade", "sA859MapaD", 'C', 30, 0, 2, " Descripción ", 220},
      {"av20tipo", "VAV20Tipo", 'C', 15, 0, 0, " Tipo ", 110},
      {"a2283mapat", "sA2283Mapa", 'C', 1, 0, 1, "", 0},
  };
  d.return_attr = "a857mapaco";
  d.owner_screen = "tmapa";
  return d;
}

}  // namespace

std::string map_type_text(const std::string& type) {
  if (type == "S") return "Simple";
  if (type == "E") return "Escala";
  if (type == "P") return "Personalizado";
  return std::string(15, ' ');
}

CW1376::CW1376(long code) : QVWorkPanel(list_definition(), Decimal(code)) {
  // The title is V19 here, and the filters keep the names of their variables.
  title->Name = "ccw1376v19";
  filter_fields[0]->Name = "ccw1376v18";
  filter_fields[1]->Name = "ccw1376v17";
}

long CW1376::code() const { return qv_long(result()); }

void CW1376::StartEvent() {
  QVWorkPanel::StartEvent();
  tooltips[add->Name] = "Crear Nuevo Mapa (F6)";
  tooltips[confirm->Name] = "Confirmar el Mapa Seleccionado";
  tooltips[close_button->Name] = "Vuelve al Diálogo Anterior";
  tooltips[help->Name] = "Ayuda sobre este Diálogo";
}

void CW1376::LoadEvent() {
  av["av20tipo"] = map_type_text(qv_text(av["a2283mapat"]));
  QVWorkPanel::LoadEvent();
}

void CW1376::FormRefresh(bool setfocus, bool refreshform) {
  int keep = qv_refresh == 2 && grid ? grid->ActiveRow() : 0;
  QVWorkPanel::FormRefresh(setfocus, refreshform);
  if (keep <= 0 || qv_refresh != 0 || released || !grid->table) return;
  int row = keep <= grid->live_rows() ? keep : grid->live_rows();
  if (row > 0 && row != grid->ActiveRow()) {
    grid->table->go_position(row);
    grid->LoadVar();
  }
}

void CW1376::AgregarEvent() {
  grid->SaveGridPos();
  qv_run_screen(definition().owner_screen, Decimal(0));
  grid->RestoreGridPos();
  // The reload keeps the cursor on the same row number.
  qv_refresh = 2;
}

void wselmapa(long& code) {
  CW1376 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
