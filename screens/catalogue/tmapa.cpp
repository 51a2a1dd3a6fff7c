// tmapa: the correspondence map screen, declared on the transaction pattern.
#include "screens/catalogue/tmapa.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/qvmodules.h"
#include "runtime/forms/qvsubtrn.h"
#include "runtime/forms/qvworkpanel.h"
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

// The ids that delete every correspondence of a map, one per table.
struct MapRows {
  const char* table;
  const std::vector<QVTrnAttr>* attrs;
  const char* remove_all;
};
const MapRows k_map_rows[] = {
    {"MAPTAL", &k_sizes, "T031134"}, {"MAPVAR", &k_variants, "T031133"}, {"MAPCOL", &k_colours, "T031132"}};

const char* k_type_warning =
    "Causará la pérdida de la información guardada, definida en el mapa\r"
    "Personalizado o Escala al cambiarlo a Simple                      ";

// A simple map has no breakdown: its grids take no entry.
void grids_follow_type(QVTransaction& t) {
  bool breakdown = qv_rtrim(t.text("A2283MapaT")) != "S";
  for (CQvSubTrn* g : t.grids) g->Enabled = breakdown;
}

// The origin of a grid row must name a stored size, variant or colour.
std::function<bool(CQvSubTrn&)> origin_rule(const StatementDef& lookup, std::string var, std::string missing) {
  return [&lookup, var, missing](CQvSubTrn& row) {
    Statement s(lookup, "TMAPA", 0);
    s.set(1, row.number(var));
    int r = s.fetch_first();
    s.closable();
    if (r == k_qv_ok) return true;
    qv_errmw(missing);
    return false;
  };
}

QVTrnDefinition map_screen(CT311& screen) {
  return {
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
      .ids = {.lock_read = "T031111", .navigation = "T031112", .existence = "T031135", .insert = "T031113",
              .update = "T031114", .remove = "T031115"},
      .fields = {
          {.control = "CT311A857", .var = "A857MapaCo", .label = "Mapa", .left = 120, .top = 70, .width = 70},
          {.control = "CT311A859", .var = "A859MapaDe", .label = "Descripción", .left = 120, .top = 100, .width = 250,
           .upper = true},
          {.control = "CT311A2283", .var = "A2283MapaT", .label = "Tipo", .left = 120, .top = 130, .width = 130,
           .entries = {{std::string("S"), "Simple"}, {std::string("E"), "Escala"}, {std::string("P"), "Personalizada"}},
           // A stored scale or custom map turned simple loses its
           // correspondences, once the operator has agreed; Cancel puts the
           // old type back.
           .rule =
               [&screen](QVTransaction& t) {
                 std::string now = qv_rtrim(t.text("A2283MapaT"));
                 std::string was = qv_rtrim(screen.o2283mapat);
                 if (t.qv_mode != "UPD" || now != "S" || (was != "E" && was != "P")) {
                   grids_follow_type(t);
                   return true;
                 }
                 Answer a = op().message_box(screen.av14mensaj, "Aviso", Icon::Exclamation, Buttons::OkCancel,
                                             Answer::Cancel);
                 if (a != Answer::Ok) {
                   t.attr("A2283MapaT") = screen.o2283mapat;
                   if (auto* field = dynamic_cast<QVTrnCombo*>(t.control("CT311A2283"))) field->Show(screen.o2283mapat);
                   return true;
                 }
                 pmapasimple(qv_long(t.attr("A857MapaCo")));
                 for (CQvSubTrn* g : t.grids) g->LoadObj(3);
                 grids_follow_type(t);
                 return true;
               }},
      },
      .title_control = "CT311V10",
      .user_panel = {.user_code = "CT311V12", .branch_code = "CT311V13", .user_name = "CT311V9",
                     .workstation = "CT311V8", .branch_name = "CT311V7", .date = "CT311V18"},
      .program_control = "CT311V17",
      // The tables that name a map, checked before it is deleted.
      .checks = {
          {"T031128", "SELECT Cod_lista, Cod_prod FROM PRODPR WHERE PrecioMapa = ?", " Producto en Lista "},
          {"T031130", "SELECT MapaCod FROM PRMP WHERE MapaCod = ?", " Materia Prima "},
      },
      .key_rule =
          [](QVTransaction& t) {
            grids_follow_type(t);
            if (t.number("A857MapaCo") > Decimal(0)) return true;
            qv_errmw("Debe ingresar un código mayor que cero");
            return false;
          },
      .select = number_list(wselmapa),
      .on_load =
          [&screen](QVTransaction& t) {
            screen.o2283mapat = t.text("A2283MapaT");
            grids_follow_type(t);
          },
      .after_trn =
          [&screen](QVTransaction& t, const std::string& mode) {
            if (mode != "DLT") screen.o2283mapat = t.text("A2283MapaT");
          },
      .grids = {
          {.control = "cCT311S33",
           .level = 247,
           .table = "MAPTAL",
           .attrs = k_sizes,
           .ids = {.query = "T031119", .lock_read = "T03118", .update = "T031117", .remove = "T031118",
                   .remove_all = "T031134", .query_rows = 9},
           .columns = {{.var = "A2295Talle", .caption = " Origen ", .width = 70,
                        .rule = origin_rule(qv_trn_exists("T03119", "SELECT TalleCod FROM TALLES WHERE TalleNro = ?",
                                                          {qv_trn_bind_of(k_sizes[1])}),
                                            "A2295Talle", "No existe Talle"),
                        .prompt = number_list(wseltalle)},
                       {.var = "A2285Talle", .caption = " Destino ", .width = 70, .prompt = number_list(wseltalle)},
                       {.var = "A2287Talle", .caption = " Porcentaje ", .width = 90}},
           .left = 20,
           .top = 170,
           .width = 260,
           .height = 17 * 8,
           .insert = &qv_trn_statement(
               "T031116",
               "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (?, ?, ?, ?, 0)", k_sizes,
               {}, {"A857MapaCo", "A2295Talle", "A2285Talle", "A2287Talle"})},
          {.control = "cCT311S41",
           .level = 248,
           .table = "MAPVAR",
           .attrs = k_variants,
           .ids = {.query = "T031123", .lock_read = "T03115", .update = "T031121", .remove = "T031122",
                   .remove_all = "T031133", .query_rows = 9},
           .columns = {{.var = "A2296VariN", .caption = " Origen ", .width = 70,
                        .rule = origin_rule(qv_trn_exists("T03116", "SELECT VariCod FROM VARIAN WHERE VariNro = ?",
                                                          {qv_trn_bind_of(k_variants[1])}),
                                            "A2296VariN", "No existe Variante"),
                        .prompt = number_list(wselvari)},
                       {.var = "A2289VariN", .caption = " Destino ", .width = 70, .prompt = number_list(wselvari)},
                       {.var = "A2291VariP", .caption = " Porcentaje ", .width = 90}},
           .left = 300,
           .top = 170,
           .width = 260,
           .height = 17 * 8,
           .insert = &qv_trn_statement(
               "T031120", "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2, VariPct, VariSeq) VALUES (?, ?, ?, ?, 0)",
               k_variants, {}, {"A857MapaCo", "A2296VariN", "A2289VariN", "A2291VariP"})},
          {.control = "cCT311S50",
           .level = 249,
           .table = "MAPCOL",
           .attrs = k_colours,
           .ids = {.query = "T031127", .lock_read = "T03112", .update = "T031125", .remove = "T031126",
                   .remove_all = "T031132", .query_rows = 9},
           .columns = {{.var = "A2297ColrC", .caption = " Origen ", .width = 70,
                        .rule = origin_rule(qv_trn_exists("T03113", "SELECT ColrAbrv FROM COLOR WHERE ColrCod = ?",
                                                          {qv_trn_bind_of(k_colours[1])}),
                                            "A2297ColrC", "No existe Color"),
                        .prompt = number_list(wselcolr)},
                       {.var = "A2293ColrC", .caption = " Destino ", .width = 70, .prompt = number_list(wselcolr)}},
           .left = 580,
           .top = 170,
           .width = 190,
           .height = 17 * 8,
           .insert = &qv_trn_statement(
               "T031124", "INSERT INTO MAPCOL (MapaCod, ColrCod1, ColrCod2, ColrPct, ColrSeq) VALUES (?, ?, ?, 0, 0)",
               k_colours, {}, {"A857MapaCo", "A2297ColrC", "A2293ColrC"})},
      },
  };
}

}  // namespace

void pmapasimple(long map) {
  for (const MapRows& rows : k_map_rows) {
    Statement s(qv_trn_delete(rows.remove_all, rows.table, *rows.attrs, 1), "TMAPA", 0);
    s.set(1, Decimal(map));
    s.execute();
  }
}

CT311::CT311() : QVTransaction(map_screen(*this)), av14mensaj(k_type_warning) {}

void CT311::DoSelect() { ShowSelected(); }

void tmapa() {
  CT311 screen;
  qv_run_modal(screen);
}

void register_tmapa() {
  qv_register_module({.name = "tmapa",
                      .title = "Mapa",
                      .run = [](const QVValue&) { tmapa(); },
                      .screen = [] { return std::make_unique<CT311>(); }});
}

}  // namespace brevant
