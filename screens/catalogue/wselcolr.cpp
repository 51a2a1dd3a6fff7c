// wselcolr: the selection list of colours.
#include "screens/catalogue/wselcolr.h"

namespace brevant {
namespace {

// Lists COLOR through a statement, a definition that maps its result onto the grid, and a class
// that fills its three parameters. wselcolr() runs the list with the caller's code. CW1294 binds
// the query itself because the filters stand in another order than the statement's markers, and
// its "Agregar" brackets the owner screen with a save and a restore of the grid position. NVL
// turns a null text into a blank; a null would fail any LIKE and hide the colour.
const StatementDef W12942 = {
    "W12942",
    "SELECT ColrBlue, ColrGreen, ColrRed, ColrDes, ColrAbrv, ColrCod FROM COLOR WHERE (ColrCod >= ?) AND "
    "(NVL(ColrDes, ' ') like ?) AND (NVL(ColrAbrv, ' ') like ?) ORDER BY ColrCod",
    {b_short(3), b_short(3), b_short(3), b_char(30), b_char(4), b_short(4)},
    {b_short(4), b_char(30), b_char(4)},
    8};

// query_column counts the SELECT list from 1: ColrBlue is 1 and ColrCod is 6, so the code, first
// on the grid, reads column 6. A change to the SELECT list must be followed here and in the
// statement's result types.
QVListDefinition list_definition() {
  return {
      .object = 1294,
      .module = "WSELCOLR",
      .program_name = "WSelColr",
      .caption = "Selección de Colores",
      .help_context = 263438,
      .event_tag = "elCol",
      .program_field = "V22",
      .query = &W12942,
      .filters = {
          {.var = "av17c1177", .label = "Color         >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 4, .field_width = 50},
          {.var = "av19c1179", .label = "Abreviación ::", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(4, ' '), .width = 4, .upper = true, .field_width = 50},
          {.var = "av16c1178", .label = "Descripción :: ", .kind = QVListFilter::Kind::Prefix,
           .initial = std::string(30, ' '), .width = 30, .upper = true, .field_width = 220},
      },
      // Each component goes to the column of its own name, whatever the order
      // the query reads them in.
      .attrs = {
          {.var = "a262colrco", .field = "sA262ColrC", .type = 'N', .width = 4, .query_column = 6, .caption = " Color ",
           .column_width = 60, .help_topic = 327942},
          {.var = "a263colrab", .field = "sA263ColrA", .width = 4, .query_column = 5, .caption = " Abreviación "},
          {.var = "a264colrde", .field = "sA264ColrD", .width = 30, .query_column = 4, .caption = " Descripción ",
           .column_width = 220},
          {.var = "a1187colrr", .field = "sA1187Colr", .type = 'N', .width = 3, .query_column = 3, .caption = " R ",
           .column_width = 40},
          {.var = "a1189colrg", .field = "sA1189Colr", .type = 'N', .width = 3, .query_column = 2, .caption = " G ",
           .column_width = 40},
          {.var = "a1188colrb", .field = "sA1188Colr", .type = 'N', .width = 3, .query_column = 1, .caption = " B ",
           .column_width = 40},
      },
      .return_attr = "a262colrco",
      .owner_screen = "tcolor",
  };
}

}  // namespace

CW1294::CW1294(long code) : NumberList(list_definition(), code) { keep_variable_names(); }

void CW1294::BindQuery(Statement& query) {
  const auto& f = definition().filters;
  // Copies every filter into its variable first, because the three bindings below read from av and
  // not from the controls.
  for (size_t i = 0; i < f.size(); ++i) av[f[i].var] = filter_value(i);
  query.set(1, qv_number(av[f[0].var]));
  // Marker 2 is the description, which is filter 2, and marker 3 the abbreviation, filter 1. Each
  // prefix is built with its own filter's width, 30 and 4, matching the parameter types of the
  // statement.
  query.set(2, qv_like_prefix(qv_text(av[f[2].var]), f[2].width));
  query.set(3, qv_like_prefix(qv_text(av[f[1].var]), f[1].width));
}

void CW1294::AgregarEvent() {
  grid->SaveGridPos();
  // -1 asks for a new colour; the map list passes 0 to its own owner screen instead.
  qv_run_screen(definition().owner_screen, Decimal(-1));
  grid->RestoreGridPos();
  // Set after the colour screen has returned, so the reload can find what was added there.
  qv_refresh = 1;
}

void wselcolr(long& code) { run_number_list<CW1294>(code); }

}  // namespace brevant
