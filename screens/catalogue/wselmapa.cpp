// wselmapa: the selection list of correspondence maps.
#include "screens/catalogue/wselmapa.h"

namespace brevant {
namespace {

// Lists the maps of types S, E and P and spells the type out beside each one. The query brings the
// one-letter type into a zero-width column, LoadEvent turns it into text, and the definition shows
// that text as the third column. After "Agregar", AgregarEvent sets qv_refresh to 2 and
// FormRefresh uses that value to put the cursor back on its row number.
const StatementDef W13762 = {
    "W13762",
    "SELECT MapaTipo, MapaDes, MapaCod FROM MAPA WHERE (MapaCod >= ?) AND (NVL(MapaDes, ' ') like ?) AND "
    "(MapaTipo = 'S' or MapaTipo = 'E' or MapaTipo = 'P') ORDER BY MapaCod",
    {b_char(1), b_char(30), b_int(6)},
    {b_int(6), b_char(30)},
    9};

// av20tipo has no query_column because its text is worked out for each row. enter_column is the
// position in attrs: Enter goes from 1 to 2 to 3 and confirms there, so reordering the columns
// changes where it confirms.
QVListDefinition list_definition() {
  return {
      .object = 1376,
      .module = "WSELMAPA",
      .program_name = "WSelMapa",
      .caption = "SelMapa",
      .help_context = 263520,
      .event_tag = "elMap",
      .program_field = "V24",
      .query = &W13762,
      .filters = {
          {.var = "av18c755", .label = "Mapa  >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 6, .field_width = 60},
          {.var = "av17c756", .label = "Descripción  ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 220},
      },
      .attrs = {
          {.var = "a857mapaco", .field = "sA857MapaC", .type = 'N', .width = 6, .query_column = 3, .caption = " Mapa ",
           .column_width = 60},
          {.var = "a859mapade", .field = "sA859MapaD", .width = 30, .query_column = 2, .caption = " Descripción ",
           .column_width = 220},
          {.var = "av20tipo", .field = "VAV20Tipo", .width = 15, .caption = " Tipo ", .column_width = 110},
          {.var = "a2283mapat", .field = "sA2283Mapa", .width = 1, .query_column = 1, .column_width = 0},
      },
      .return_attr = "a857mapaco",
      .owner_screen = "tmapa",
      .enter_column = 3,  // the type
  };
}

}  // namespace

// The fallback is 15 blanks, the width of the Tipo column. The comparison is exact, so a small "s"
// also gives blanks.
std::string map_type_text(const std::string& type) {
  if (type == "S") return "Simple";
  if (type == "E") return "Escala";
  if (type == "P") return "Personalizado";
  return std::string(15, ' ');
}

CW1376::CW1376(long code) : NumberList(list_definition(), code) { keep_variable_names("v19"); }

void CW1376::StartEvent() {
  QVWorkPanel::StartEvent();
  tooltips[add->Name] = "Crear Nuevo Mapa (F6)";
  tooltips[confirm->Name] = "Confirmar el Mapa Seleccionado";
  tooltips[close_button->Name] = "Vuelve al Diálogo Anterior";
  tooltips[help->Name] = "Ayuda sobre este Diálogo";
}

void CW1376::LoadEvent() {
  // Must run before the base call, which appends the row; set later, the text would miss its own
  // row.
  av["av20tipo"] = map_type_text(qv_text(av["a2283mapat"]));
  QVWorkPanel::LoadEvent();
}

void CW1376::FormRefresh(bool setfocus, bool refreshform) {
  // Read before the base refresh, which can change both qv_refresh and the active row. 0 means
  // there is no place to keep.
  int keep = qv_refresh == 2 && grid ? grid->ActiveRow() : 0;
  QVWorkPanel::FormRefresh(setfocus, refreshform);
  // A qv_refresh that is still not 0 means the reload is not finished, and a released list has no
  // cursor to move.
  if (keep <= 0 || qv_refresh != 0 || released || !grid->table) return;
  // Held to the rows now present: from row 4 with 3 rows left it becomes 3, and an empty list
  // gives 0, which moves nothing.
  int row = keep <= grid->live_rows() ? keep : grid->live_rows();
  if (row > 0 && row != grid->ActiveRow()) {
    grid->table->go_position(row);
    // Loads the variables from the new row, so a confirmation returns the code under the cursor.
    // With 10, 20, 30 and the cursor on row 2, adding 5 leaves row 2 holding 10.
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

void wselmapa(long& code) { run_number_list<CW1376>(code); }

}  // namespace brevant
