// tmapa: the correspondence map screen, declared on the transaction pattern.
#include "screens/catalogue/tmapa.h"

#include <algorithm>

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "screens/catalogue/classification_screens.h"
#include "screens/catalogue/wselcolr.h"
#include "screens/catalogue/wselmapa.h"
#include "screens/catalogue/wseltalle.h"
#include "screens/catalogue/wselvari.h"

namespace brevant {
namespace {

const QVTrnAttr k_map_code = {.var = "A857MapaCo", .column = "MapaCod", .type = 'N', .width = 6, .initial = Decimal(0)};

// The correspondence tables: the map, the origin, the destination and (for
// sizes and variants) the percentage. A row is inserted with its sequence
// (and a colour with its percentage) at 0.
const std::vector<QVTrnAttr> k_sizes = {
    k_map_code,
    {.var = "A2295Talle", .column = "TalleNro1", .type = 'N', .width = 3, .initial = Decimal(0)},
    {.var = "A2285Talle", .column = "TalleNro2", .type = 'N', .width = 3, .initial = Decimal(0)},
    {.var = "A2287Talle", .column = "TallePct", .type = 'N', .width = 7, .decimals = 2, .initial = Decimal(0)},
};
const std::vector<QVTrnAttr> k_variants = {
    k_map_code,
    {.var = "A2296VariN", .column = "VariNro1", .type = 'N', .width = 1, .initial = Decimal(0)},
    {.var = "A2289VariN", .column = "VariNro2", .type = 'N', .width = 1, .initial = Decimal(0)},
    {.var = "A2291VariP", .column = "VariPct", .type = 'N', .width = 7, .decimals = 2, .initial = Decimal(0)},
};
const std::vector<QVTrnAttr> k_colours = {
    k_map_code,
    {.var = "A2297ColrC", .column = "ColrCod1", .type = 'N', .width = 4, .initial = Decimal(0)},
    {.var = "A2293ColrC", .column = "ColrCod2", .type = 'N', .width = 4, .initial = Decimal(0)},
};

const char* k_map_definition_text =
    "    Selección de código, descripción y tipo ( simple, escala o personalizado) para el mismo. Definición de las "
    "correspondecias entre talles, variantes y colores. Como aumenta o disminuye la cantidad de insumo en relación a "
    "los valores de cada apertura.";
const char* k_type_warning =
    "Causará la pérdida de la información guardada, definida en el mapa\r"
    "Personalizado o Escala al cambiarlo a Simple                      ";

// A simple map has no breakdown: its grids take no entry.
void grids_follow_type(QVTransaction& t) {
  bool breakdown = qv_rtrim(t.text("A2283MapaT")) != "S";
  for (CQvSubTrn* g : t.grids) g->Enabled = breakdown;
}

// The three correspondence grids differ in their own declaration (table,
// column table, statement ids, page) and in what their origin and
// destination name: a stored size, variant or colour, whose code (or
// abbreviation) is looked up beside each and listed by `list`. An origin
// that names none is refused; a destination is only looked up.
struct Correspondence {
  QVTrnGridDefinition grid;
  QVTrnAttr origin_code, destination_code;  // the looked-up codes
  QVTrnLookup origin, destination;
  const char* percentage;  // the percentage's caption; none for colours
  void (*list)(long&);
  const char* heading;      // over the grid on its page
  const char* explanation;  // beside it
};

// A scale or custom map weighs every origin: its percentage can't be 0.
bool percentage_given(CQvSubTrn& g, const std::string& var) {
  if (qv_rtrim(g.screen().text("A2283MapaT")) == "S" || g.number(var) != Decimal(0)) return true;
  qv_errmw("No puede dejar en cero el procentaje");
  return false;
}

// The map's code and type as last read or written, which the warning
// before a map loses its breakdown compares with.
void note_stored(CT311& screen, QVTransaction& t) {
  screen.o2283mapat = t.text("A2283MapaT");
  screen.o857mapaco = qv_long(t.attr("A857MapaCo"));
}

QVTrnGridDefinition correspondence_grid(Correspondence c) {
  QVTrnGridDefinition& g = c.grid;
  g.looked_up = {c.origin_code, c.destination_code};
  c.origin.shows = {c.origin_code.var};
  c.origin.empty_too = true;
  c.destination.shows = {c.destination_code.var};
  g.columns = {{.var = g.attrs[1].var, .caption = " Origen ", .width = 70, .prompt = qv_list_prompt(c.list),
                .lookup = c.origin},
               {.var = c.origin_code.var, .caption = " Cód. ", .width = 60, .output = true},
               {.var = g.attrs[2].var, .caption = " Destino ", .width = 70, .prompt = qv_list_prompt(c.list),
                .lookup = c.destination},
               {.var = c.destination_code.var, .caption = " Cód. ", .width = 60, .output = true}};
  if (c.percentage)
    g.columns.push_back({.var = g.attrs[3].var, .caption = c.percentage, .width = 170,
                         .rule = [var = g.attrs[3].var](CQvSubTrn& grid) { return percentage_given(grid, var); }});
  g.left = 10;
  g.top = 30;
  g.width = 450;
  g.height = 17 * 14;
  return g;
}

// A correspondence page's heading over its grid and its explanation beside it.
std::vector<QVTrnLabel> page_texts(int page, const Correspondence& c) {
  std::string n = std::to_string(page);
  return {{.name = "lblCT311Pg" + n + "Head", .caption = c.heading, .left = 10, .top = 8, .width = 450, .page = page},
          {.name = "lblCT311Pg" + n + "Text", .caption = c.explanation, .left = 470, .top = 30, .width = 165,
           .page = page, .height = 17 * 14, .wrap = true}};
}

QVTrnAttr code_of(const char* var, int width) {
  return {.var = var, .width = width, .initial = std::string(static_cast<size_t>(width), ' ')};
}

// The size, variant and colour correspondences, one on each page.
std::vector<Correspondence> correspondences() {
  return {
      {.grid = {.control = "cCT311S33", .level = 247, .table = "MAPTAL", .attrs = k_sizes,
                .ids = {.query = "T031119", .lock_read = "T03118", .update = "T031117", .remove = "T031118",
                        .query_rows = 9},
                .page = 1,
                .existence = &qv_trn_statement("T031137",
                                               "SELECT MapaCod, TallePct, TalleNro1, TalleNro2 FROM MAPTAL WHERE "
                                               "MapaCod = ? AND TalleNro1 = ?",
                                               k_sizes, {"A857MapaCo", "A2287Talle", "A2295Talle", "A2285Talle"},
                                               {"A857MapaCo", "A2295Talle"}),
                .insert = &qv_trn_statement("T031116",
                                            "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, "
                                            "TalleSeq) VALUES (?, ?, ?, ?, 0)",
                                            k_sizes, {}, {"A857MapaCo", "A2295Talle", "A2285Talle", "A2287Talle"})},
       .origin_code = code_of("a2284talle", 3), .destination_code = code_of("a2286talle", 3),
       .origin = {.id = "T03119", .sql = "SELECT TalleCod FROM TALLES WHERE TalleNro = ?",
                  .missing = "No existe \"MapaTalle\".."},
       // A destination of 0 is none.
       .destination = {.id = "T031110", .sql = "SELECT TalleCod FROM TALLES WHERE TalleNro = ?",
                       .missing = "No existe \"MapaTalle2\".."},
       .percentage = " % Relación con Talle ", .list = wseltalle,
       .heading = "Correspondencias Talle a Talle :",
       .explanation = "    Indicación de los talles del insumo que se corresponden a los talles del producto "
                      "producido, para un proceso particular. El porcentaje implica cuanto aumenta o disminuye "
                      "la cantidad de insumo respecto a la cantidad usada para el que tiene 100%."},
      {.grid = {.control = "cCT311S41", .level = 248, .table = "MAPVAR", .attrs = k_variants,
                .ids = {.query = "T031123", .lock_read = "T03115", .update = "T031121", .remove = "T031122",
                        .query_rows = 9},
                .page = 2,
                .existence = &qv_trn_statement("T031136",
                                               "SELECT MapaCod, VariPct, VariNro1, VariNro2 FROM MAPVAR WHERE "
                                               "MapaCod = ? AND VariNro1 = ?",
                                               k_variants, {"A857MapaCo", "A2291VariP", "A2296VariN", "A2289VariN"},
                                               {"A857MapaCo", "A2296VariN"}),
                .insert = &qv_trn_statement("T031120",
                                            "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2, VariPct, "
                                            "VariSeq) VALUES (?, ?, ?, ?, 0)",
                                            k_variants, {}, {"A857MapaCo", "A2296VariN", "A2289VariN", "A2291VariP"})},
       .origin_code = code_of("a2288varic", 3), .destination_code = code_of("a2290varic", 3),
       .origin = {.id = "T03116", .sql = "SELECT VariCod FROM VARIAN WHERE VariNro = ?",
                  .missing = "No existe \"MapaVariante\".."},
       .destination = {.id = "T03117", .sql = "SELECT VariCod FROM VARIAN WHERE VariNro = ?",
                       .missing = "No existe \"MapaVariante2\".."},
       .percentage = " % Relación con Variante ", .list = wselvari,
       .heading = "Correspondencias Variante a Variante :",
       .explanation = "    Indicación de las variantes del insumo que se corresponden a las variantes del producto "
                      "producido, para un proceso particular. El porcentaje implica cuanto aumenta o disminuye "
                      "la cantidad de insumo respecto a la cantidad usada para el que tiene 100%."},
      {.grid = {.control = "cCT311S50", .level = 249, .table = "MAPCOL", .attrs = k_colours,
                .ids = {.query = "T031127", .lock_read = "T03112", .existence = "T031135", .update = "T031125",
                        .remove = "T031126", .query_rows = 9},
                .page = 3,
                .insert = &qv_trn_statement("T031124",
                                            "INSERT INTO MAPCOL (MapaCod, ColrCod1, ColrCod2, ColrPct, "
                                            "ColrSeq) VALUES (?, ?, ?, 0, 0)",
                                            k_colours, {}, {"A857MapaCo", "A2297ColrC", "A2293ColrC"})},
       .origin_code = code_of("a2292colra", 4), .destination_code = code_of("a2294colra", 4),
       .origin = {.id = "T03113", .sql = "SELECT ColrAbrv FROM COLOR WHERE ColrCod = ?",
                  .missing = "No existe \"MapaColor\".."},
       // Colour 0 too must be a stored colour.
       .destination = {.id = "T03114", .sql = "SELECT ColrAbrv FROM COLOR WHERE ColrCod = ?",
                       .missing = "No existe \"MapaColor2\"..", .empty_too = true},
       .percentage = nullptr, .list = wselcolr,
       .heading = "Correspondencias Color a Color :",
       .explanation = "    Indicación de los colores del insumo que se corresponden a los colores del producto "
                      "producido, para un proceso particular."},
  };
}

QVTrnDefinition map_screen(CT311& screen) {
  QVTrnDefinition d = {
      .object = 311,
      .module = "TMAPA",
      .program_name = "TMapa",
      .caption = "Mapa",
      .level = 246,
      .table = "MAPA",
      .width = 799,
      .height = 539,
      .attrs = {k_map_code,
                {.var = "A859MapaDe", .column = "MapaDes", .width = 30, .initial = std::string(30, ' ')},
                {.var = "A2283MapaT", .column = "MapaTipo", .width = 1, .initial = std::string("S")}},
      .ids = {.lock_read = "T031111", .navigation = "T031112", .existence = "T031138", .insert = "T031113",
              .update = "T031114", .remove = "T031115"},
      .fields = {
          {.control = "CT311A857", .var = "A857MapaCo", .label = "Mapa", .left = 120, .top = 70, .width = 70,
           .tooltip = "Código del mapa"},
          {.control = "CT311A859", .var = "A859MapaDe", .label = "Descripción", .left = 120, .top = 100, .width = 250,
           .upper = true, .tooltip = "Descripción del mapa"},
          {.control = "CT311A2283", .var = "A2283MapaT", .label = "Tipo", .left = 120, .top = 130, .width = 130,
           .entries = {{std::string("S"), "Simple"}, {std::string("E"), "Escala"}, {std::string("P"), "Personalizada"}},
           // Asks nothing itself: it acts on the answer the key's warning
           // got. Cancel puts the stored type back; OK empties the map's
           // correspondences, committed at once.
           .rule =
               [&screen](QVTransaction& t) {
                 if (screen.av11res == 2) {
                   t.attr("A2283MapaT") = screen.o2283mapat;
                   if (auto* field = dynamic_cast<QVTrnCombo*>(t.control("CT311A2283"))) field->Show(screen.o2283mapat);
                 } else if (screen.av11res == 1) {
                   // Refused by the database (said once), nothing goes and
                   // the stored type comes back, as at Cancel.
                   if (qv_trn_own_step(t, [&t] { pmapasimple(qv_long(t.attr("A857MapaCo"))); })) {
                     t.LockReleased();
                     for (CQvSubTrn* g : t.grids) g->LoadObj(3);
                   } else {
                     t.attr("A2283MapaT") = screen.o2283mapat;
                     if (auto* field = dynamic_cast<QVTrnCombo*>(t.control("CT311A2283"))) field->Show(screen.o2283mapat);
                   }
                 }
                 grids_follow_type(t);
                 return true;
               },
           .tooltip = "Tipo de mapa"},
      },
      .title_control = "CT311V10",
      .user_panel = {.user_code = "CT311V12", .branch_code = "CT311V13", .user_name = "CT311V9",
                     .workstation = "CT311V8", .branch_name = "CT311V7", .date = "CT311V18"},
      .program_control = "CT311V17",
      // The tables that name a map, checked before it is deleted.
      .checks = {
          {"T031128", "SELECT Cod_lista, Cod_prod FROM PRODPR WHERE PrecioMapa = ?", " Producto en Lista "},
          {"T031129", "SELECT Cod_prod FROM PRODUC WHERE PesoMapa = ?", " Producto "},
          {"T031130", "SELECT PrPrProd, PrPrTipo, PrPrInicio, PrPrMatP FROM PRMP WHERE MapaCod = ?",
           " Materia Prima "},
          {"T031131", "SELECT CarpClase FROM CLASES WHERE MapaCod = ?", " Clases "},
      },
      .delete_question = "Eliminar toda la información en Mapa ?",
      .key_rule =
          [&screen](QVTransaction& t) {
            screen.av11res = 0;
            if (t.qv_mode == Mode::insert) {
              screen.o2283mapat.assign(1, 'S');
              screen.o857mapaco = 0;
            }
            grids_follow_type(t);
            if (t.number("A857MapaCo") > Decimal(0)) return true;
            qv_errmw("Debe ingresar un código mayor que cero");
            return false;
          },
      // A stored scale or custom map turned simple, its key read again with
      // the change kept: the warning before it loses its breakdown.
      .key_kept =
          [&screen](QVTransaction& t) {
            screen.av11res = 0;
            if (qv_rtrim(t.text("A2283MapaT")) != "S" || qv_rtrim(screen.o2283mapat) == "S" ||
                qv_long(t.attr("A857MapaCo")) != screen.o857mapaco)
              return;
            Answer a = op().message_box(screen.av14mensaj, "Aviso", Icon::Exclamation, Buttons::OkCancel,
                                        Answer::Cancel);
            screen.av11res = a == Answer::Ok ? 1 : 2;
          },
      // A code that no map has is a new map at once: nothing is asked, and
      // the description and type typed for the map on screen are dropped.
      .new_key_drops_changes = true,
      .select = qv_list_prompt(wselmapa),
      .on_load =
          [&screen](QVTransaction& t) {
            note_stored(screen, t);
            screen.av11res = 0;
            grids_follow_type(t);
          },
      .after_write =
          [&screen](QVTransaction& t, Mode mode) {
            if (mode != Mode::remove) note_stored(screen, t);
          },
      .pages = {"Talles", "Variantes", "Colores"},
      .frame_left = 20,
      .frame_top = 170,
      .frame_width = 660,
      .frame_height = 330,
  };
  // What the screen is for, beside the map's fields.
  d.labels = {{.name = "lblCT311Def", .caption = "Definición del Mapa :", .left = 380, .top = 66, .width = 200},
              {.name = "lblCT311DefText", .caption = k_map_definition_text, .left = 380, .top = 84, .width = 316,
               .height = 84, .wrap = true}};
  int page = 0;
  for (Correspondence& c : correspondences()) {
    for (QVTrnLabel& l : page_texts(++page, c)) d.labels.push_back(std::move(l));
    c.grid.after_write = [&screen](CQvSubTrn& g, Mode) { note_stored(screen, g.screen()); };
    d.grids.push_back(correspondence_grid(std::move(c)));
  }
  // A map's correspondences go row by row before it, colours first, then
  // variants, then sizes, each row read with its lock first: a row held
  // elsewhere is waited for, or the delete given up whole.
  d.cascades = {qv_trn_grid_cascade(d.grids[2], "T031132"), qv_trn_grid_cascade(d.grids[1], "T031133"),
                qv_trn_grid_cascade(d.grids[0], "T031134")};
  return d;
}

}  // namespace

CT311::CT311() : QVTransaction(map_screen(*this)), av14mensaj(k_type_warning) {}

void CT311::DoSelect() { ShowSelected(); }

void CT311::SetLevel(int level) {
  QVTransaction::SetLevel(level);
  EnableSelectionButtons(level == 246);
}

void CT311::EnableSelectionButtons(bool enable) {
  for (CQVCommandButton* b : {first_button, previous_button, next_button, last_button, select_button})
    if (b) b->Enabled = enable;
}

void CT311::EscapeWithin() {
  CQvSubTrn* grid = current_grid();
  if (!grid) {
    QVTransaction::EscapeWithin();
    return;
  }
  // From one grid to the next (sizes, variants, colours), and from the last
  // back to the map's code; when the code can't take the focus the screen
  // closes. The clerk answering No to leaving what he typed stays where
  // he is: nothing further is tried.
  auto kept = [this, grid] { return released || focused() != grid || grid->typed_unwritten() || grid->has_undone(); };
  for (auto g = std::find(grids.begin(), grids.end(), grid) + 1; g < grids.end(); ++g) {
    if (!(*g)->CanActivate()) continue;
    (*g)->SetFocus();
    if (kept()) return;
  }
  key_field->SetFocus();
  if (!kept() && focused() != key_field) QueryUnload();
}

void tmapa() {
  CT311 screen;
  qv_run_modal(screen);
}

}  // namespace brevant
