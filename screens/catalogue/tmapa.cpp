// tmapa: the correspondence map screen, declared on the transaction pattern.
#include "screens/catalogue/tmapa.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/qvsubtrn.h"
#include "runtime/forms/qvvalue.h"
#include "runtime/forms/qvworkpanel.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "screens/catalogue/wselcolr.h"
#include "screens/catalogue/wselmapa.h"
#include "screens/catalogue/wseltalle.h"
#include "screens/catalogue/wselvari.h"

namespace brevant {
namespace {

const std::vector<Bind> k_mapa_columns = {b_int(6), b_char(30), b_char(1)};

const StatementDef T031111 = {
    "T031111", "SELECT MapaCod, MapaDes, MapaTipo FROM MAPA WHERE MapaCod = ? FOR UPDATE OF MapaDes, MapaTipo",
    k_mapa_columns, {b_int(6)}};
const StatementDef T031112 = {"T031112", "SELECT MapaCod, MapaDes, MapaTipo FROM MAPA WHERE MapaCod >= ? ORDER BY MapaCod",
                              k_mapa_columns, {b_int(6)}, 10};
const StatementDef T031135 = {"T031135", "SELECT MapaCod, MapaDes, MapaTipo FROM MAPA WHERE MapaCod = ?",
                              k_mapa_columns, {b_int(6)}};
const StatementDef T031113 = {"T031113", "INSERT INTO MAPA (MapaCod, MapaDes, MapaTipo) VALUES (?, ?, ?)", {},
                              k_mapa_columns};
const StatementDef T031114 = {"T031114", "UPDATE MAPA SET MapaDes = ?, MapaTipo = ? WHERE MapaCod = ?", {},
                              {b_char(30), b_char(1), b_int(6)}};
const StatementDef T031115 = {"T031115", "DELETE FROM MAPA WHERE MapaCod = ?", {}, {b_int(6)}};
// The tables that name a map, checked before it is deleted.
const StatementDef T031128 = {"T031128", "SELECT Cod_lista, Cod_prod FROM PRODPR WHERE PrecioMapa = ?",
                              {b_int(9), b_dec(15, 0)}, {b_int(6)}};
const StatementDef T031130 = {"T031130", "SELECT MapaCod FROM PRMP WHERE MapaCod = ?", {b_int(6)}, {b_int(6)}};

// Sizes: the map, the origin size, the destination size, the percentage.
const std::vector<Bind> k_maptal_columns = {b_int(6), b_short(3), b_short(3), b_dec(7, 2)};
const StatementDef T03118 = {
    "T03118",
    "SELECT MapaCod, TalleNro1, TalleNro2, TallePct FROM MAPTAL WHERE MapaCod = ? AND TalleNro1 = ? FOR UPDATE OF "
    "TallePct, TalleNro2",
    k_maptal_columns, {b_int(6), b_short(3)}};
const StatementDef T031119 = {
    "T031119",
    "SELECT MapaCod, TalleNro1, TalleNro2, TallePct FROM MAPTAL WHERE (MapaCod = ?) AND (MapaCod = ?) ORDER BY "
    "MapaCod, TalleNro1",
    k_maptal_columns, {b_int(6), b_int(6)}, 9};
const StatementDef T031116 = {
    "T031116", "INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2, TallePct, TalleSeq) VALUES (?, ?, ?, ?, 0)", {},
    k_maptal_columns};
const StatementDef T031117 = {"T031117",
                              "UPDATE MAPTAL SET TalleNro2 = ?, TallePct = ? WHERE MapaCod = ? AND TalleNro1 = ?", {},
                              {b_short(3), b_dec(7, 2), b_int(6), b_short(3)}};
const StatementDef T031118 = {"T031118", "DELETE FROM MAPTAL WHERE MapaCod = ? AND TalleNro1 = ?", {},
                              {b_int(6), b_short(3)}};
const StatementDef T031134 = {"T031134", "DELETE FROM MAPTAL WHERE MapaCod = ?", {}, {b_int(6)}};
const StatementDef T03119 = {"T03119", "SELECT TalleCod FROM TALLES WHERE TalleNro = ?", {b_char(3)}, {b_short(3)}};

// Variants.
const std::vector<Bind> k_mapvar_columns = {b_int(6), b_short(1), b_short(1), b_dec(7, 2)};
const StatementDef T03115 = {
    "T03115",
    "SELECT MapaCod, VariNro1, VariNro2, VariPct FROM MAPVAR WHERE MapaCod = ? AND VariNro1 = ? FOR UPDATE OF "
    "VariPct, VariNro2",
    k_mapvar_columns, {b_int(6), b_short(1)}};
const StatementDef T031123 = {
    "T031123",
    "SELECT MapaCod, VariNro1, VariNro2, VariPct FROM MAPVAR WHERE (MapaCod = ?) AND (MapaCod = ?) ORDER BY MapaCod, "
    "VariNro1",
    k_mapvar_columns, {b_int(6), b_int(6)}, 9};
const StatementDef T031120 = {
    "T031120", "INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2, VariPct, VariSeq) VALUES (?, ?, ?, ?, 0)", {},
    k_mapvar_columns};
const StatementDef T031121 = {"T031121",
                              "UPDATE MAPVAR SET VariNro2 = ?, VariPct = ? WHERE MapaCod = ? AND VariNro1 = ?", {},
                              {b_short(1), b_dec(7, 2), b_int(6), b_short(1)}};
const StatementDef T031122 = {"T031122", "DELETE FROM MAPVAR WHERE MapaCod = ? AND VariNro1 = ?", {},
                              {b_int(6), b_short(1)}};
const StatementDef T031133 = {"T031133", "DELETE FROM MAPVAR WHERE MapaCod = ?", {}, {b_int(6)}};
const StatementDef T03116 = {"T03116", "SELECT VariCod FROM VARIAN WHERE VariNro = ?", {b_char(3)}, {b_short(1)}};

// Colours.
const std::vector<Bind> k_mapcol_columns = {b_int(6), b_short(4), b_short(4)};
const StatementDef T03112 = {
    "T03112", "SELECT MapaCod, ColrCod1, ColrCod2 FROM MAPCOL WHERE MapaCod = ? AND ColrCod1 = ? FOR UPDATE OF ColrCod2",
    k_mapcol_columns, {b_int(6), b_short(4)}};
const StatementDef T031127 = {
    "T031127",
    "SELECT MapaCod, ColrCod1, ColrCod2 FROM MAPCOL WHERE (MapaCod = ?) AND (MapaCod = ?) ORDER BY MapaCod, ColrCod1",
    k_mapcol_columns, {b_int(6), b_int(6)}, 9};
const StatementDef T031124 = {
    "T031124", "INSERT INTO MAPCOL (MapaCod, ColrCod1, ColrCod2, ColrPct, ColrSeq) VALUES (?, ?, ?, 0, 0)", {},
    k_mapcol_columns};
const StatementDef T031125 = {"T031125", "UPDATE MAPCOL SET ColrCod2 = ? WHERE MapaCod = ? AND ColrCod1 = ?", {},
                              {b_short(4), b_int(6), b_short(4)}};
const StatementDef T031126 = {"T031126", "DELETE FROM MAPCOL WHERE MapaCod = ? AND ColrCod1 = ?", {},
                              {b_int(6), b_short(4)}};
const StatementDef T031132 = {"T031132", "DELETE FROM MAPCOL WHERE MapaCod = ?", {}, {b_int(6)}};
const StatementDef T03113 = {"T03113", "SELECT ColrAbrv FROM COLOR WHERE ColrCod = ?", {b_char(4)}, {b_short(4)}};

const char* k_type_warning =
    "Causará la pérdida de la información guardada, definida en el mapa\r"
    "Personalizado o Escala al cambiarlo a Simple                      ";

// Whether the origin of a grid row names a stored size, variant or colour.
bool origin_exists(const StatementDef& lookup, const Decimal& origin) {
  Statement s(lookup, "TMAPA", 0);
  s.set(1, origin);
  int r = s.fetch_first();
  s.closable();
  return r == k_qv_ok;
}

// A list for a grid column (F4): the column's number in and out.
std::function<void(QVValue&)> number_prompt(void (*list)(long&)) {
  return [list](QVValue& v) {
    long n = qv_long(v);
    list(n);
    v = Decimal(n);
  };
}

// A simple map has no breakdown: its grids take no entry.
void grids_follow_type(QVTransaction& t) {
  bool breakdown = qv_rtrim(t.text("A2283MapaT")) != "S";
  for (CQvSubTrn* g : t.grids) g->Enabled = breakdown;
}

QVTrnGridColumn column(const char* var, const char* caption, int width) {
  QVTrnGridColumn c;
  c.var = var;
  c.caption = caption;
  c.width = width;
  return c;
}

QVTrnGridDefinition grid(const char* control, int level, const char* table, std::vector<QVTrnAttr> attrs,
                         const StatementDef& lookup, const char* missing, void (*list)(long&), int top) {
  QVTrnGridDefinition g;
  g.control = control;
  g.level = level;
  g.table = table;
  g.key_columns = 1;
  QVTrnGridColumn origin = column(attrs[1].var.c_str(), " Origen ", 70);
  std::string origin_var = attrs[1].var;
  const StatementDef* l = &lookup;
  std::string message = missing;
  origin.rule = [origin_var, l, message](CQvSubTrn& row) {
    if (origin_exists(*l, row.number(origin_var))) return true;
    qv_errmw(message);
    return false;
  };
  origin.prompt = number_prompt(list);
  QVTrnGridColumn destination = column(attrs[2].var.c_str(), " Destino ", 70);
  destination.prompt = number_prompt(list);
  g.columns = {origin, destination};
  if (attrs.size() > 3) g.columns.push_back(column(attrs[3].var.c_str(), " Porcentaje ", 90));
  g.attrs = std::move(attrs);
  g.left = 20;
  g.top = top;
  g.width = 260;
  g.height = 17 * 8;
  return g;
}

QVTrnDefinition map_screen(CT311& screen) {
  QVTrnDefinition d;
  d.object = 311;
  d.module = "TMAPA";
  d.program_name = "TMapa";
  d.caption = "Mapa";
  d.level = 246;
  d.table = "MAPA";
  d.width = 799;
  d.height = 539;
  d.attrs = {{"A857MapaCo", 'N', 6, 0, Decimal(0)},
             {"A859MapaDe", 'C', 30, 0, std::string(30, ' ')},
             {"A2283MapaT", 'C', 1, 0, std::string("S")}};
  d.title_control = "CT311V10";
  d.program_control = "CT311V17";
  d.user_panel = {"CT311V12", "CT311V13", "CT311V9", "CT311V8", "CT311V7", "CT311V18"};
  QVTrnField code;
  code.control = "CT311A857";
  code.var = "A857MapaCo";
  code.label = "Mapa";
  code.left = 120;
  code.top = 70;
  code.width = 70;
  QVTrnField name;
  name.control = "CT311A859";
  name.var = "A859MapaDe";
  name.label = "Descripción";
  name.left = 120;
  name.top = 100;
  name.width = 250;
  name.upper = true;
  QVTrnField type;
  type.control = "CT311A2283";
  type.var = "A2283MapaT";
  type.label = "Tipo";
  type.left = 120;
  type.top = 130;
  type.width = 130;
  type.entries = {{std::string("S"), "Simple"}, {std::string("E"), "Escala"}, {std::string("P"), "Personalizada"}};
  // A stored scale or custom map turned simple loses its correspondences,
  // once the operator has agreed; Cancel puts the old type back.
  type.rule = [&screen](QVTransaction& t) {
    std::string now = qv_rtrim(t.text("A2283MapaT"));
    std::string was = qv_rtrim(screen.o2283mapat);
    if (t.qv_mode != "UPD" || now != "S" || (was != "E" && was != "P")) {
      grids_follow_type(t);
      return true;
    }
    Answer a = op().message_box(screen.av14mensaj, "Aviso", Icon::Exclamation, Buttons::OkCancel, Answer::Cancel);
    if (a != Answer::Ok) {
      t.attr("A2283MapaT") = screen.o2283mapat;
      if (auto* field = dynamic_cast<QVTrnCombo*>(t.control("CT311A2283"))) field->Show(screen.o2283mapat);
      return true;
    }
    pmapasimple(static_cast<long>(t.number("A857MapaCo").to_integer()));
    for (CQvSubTrn* g : t.grids) g->LoadObj(3);
    grids_follow_type(t);
    return true;
  };
  d.fields = {code, name, type};
  d.lock_read = &T031111;
  d.navigation = &T031112;
  d.existence = &T031135;
  d.insert = &T031113;
  d.update = &T031114;
  d.remove = &T031115;
  d.checks = {{&T031128, " Producto en Lista "}, {&T031130, " Materia Prima "}};
  d.key_rule = [](QVTransaction& t) {
    grids_follow_type(t);
    if (t.number("A857MapaCo") > Decimal(0)) return true;
    qv_errmw("Debe ingresar un código mayor que cero");
    return false;
  };
  d.on_load = [&screen](QVTransaction& t) {
    screen.o2283mapat = t.text("A2283MapaT");
    grids_follow_type(t);
  };
  d.after_trn = [&screen](QVTransaction& t, const std::string& mode) {
    if (mode != "DLT") screen.o2283mapat = t.text("A2283MapaT");
  };
  d.select = [](QVValue& key) {
    long code = qv_long(key);
    wselmapa(code);
    key = Decimal(code);
  };

  QVTrnGridDefinition sizes = grid("cCT311S33", 247, "MAPTAL",
                                   {{"A857MapaCo", 'N', 6, 0, Decimal(0)},
                                    {"A2295Talle", 'N', 3, 0, Decimal(0)},
                                    {"A2285Talle", 'N', 3, 0, Decimal(0)},
                                    {"A2287Talle", 'N', 7, 2, Decimal(0)}},
                                   T03119, "No existe Talle", wseltalle, 170);
  sizes.query = &T031119;
  sizes.lock_read = &T03118;
  sizes.insert = &T031116;
  sizes.update = &T031117;
  sizes.remove = &T031118;
  sizes.remove_all = &T031134;
  QVTrnGridDefinition variants = grid("cCT311S41", 248, "MAPVAR",
                                      {{"A857MapaCo", 'N', 6, 0, Decimal(0)},
                                       {"A2296VariN", 'N', 1, 0, Decimal(0)},
                                       {"A2289VariN", 'N', 1, 0, Decimal(0)},
                                       {"A2291VariP", 'N', 7, 2, Decimal(0)}},
                                      T03116, "No existe Variante", wselvari, 170);
  variants.query = &T031123;
  variants.lock_read = &T03115;
  variants.insert = &T031120;
  variants.update = &T031121;
  variants.remove = &T031122;
  variants.remove_all = &T031133;
  variants.left = 300;
  QVTrnGridDefinition colours = grid("cCT311S50", 249, "MAPCOL",
                                     {{"A857MapaCo", 'N', 6, 0, Decimal(0)},
                                      {"A2297ColrC", 'N', 4, 0, Decimal(0)},
                                      {"A2293ColrC", 'N', 4, 0, Decimal(0)}},
                                     T03113, "No existe Color", wselcolr, 170);
  colours.query = &T031127;
  colours.lock_read = &T03112;
  colours.insert = &T031124;
  colours.update = &T031125;
  colours.remove = &T031126;
  colours.remove_all = &T031132;
  colours.left = 580;
  colours.width = 190;
  d.grids = {sizes, variants, colours};
  return d;
}

}  // namespace

void pmapasimple(long map) {
  for (const StatementDef* def : {&T031134, &T031133, &T031132}) {
    Statement s(*def, "TMAPA", 0);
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
  qv_register_screen("tmapa", [](const QVValue&) { tmapa(); });
}

}  // namespace brevant
