// wselcolr: the selection list of colours.
#include "screens/catalogue/wselcolr.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W12942 = {
    "W12942",
    "SELECT ColrBlue, ColrGreen, ColrRed, ColrDes, ColrAbrv, ColrCod FROM COLOR WHERE (ColrCod >= ?) AND "
    "(ColrDes like ?) AND (ColrAbrv like ?) ORDER BY ColrCod",
    {b_short(3), b_short(3), b_short(3), b_char(30), b_char(4), b_short(4)},
    {b_short(4), b_char(30), b_char(4)},
    8};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1294;
  d.module = "WSELCOLR";
  d.program_name = "WSelColr";
  d.caption = "Selección de Colores";
  d.help_context = 263438;
  d.event_tag = "elCol";
  d.program_field = "V22";
  d.query = &W12942;
  d.filters = {
      {"av17c1177", "Color         >=", QVListFilter::Kind::CodeFrom, Decimal(0), 4, false, 50},
      {"av19c1179", "Abreviación ::", QVListFilter::Kind::Prefix, std::string(4, ' '), 4, true, 50},
      {"av16c1178", "Descripción :: ", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 220},
  };
  // Each component goes to the column of its own name, whatever the order
  // the query reads them in.
  d.attrs = {
      {"a262colrco", "sA262ColrC", 'N', 4, 0, 6, " Color ", 60},
      {"a263colrab", "sA263ColrA", 'C', 4, 0, 5, " Abreviación ", 80},
      {"a264colrde", "sA264ColrD", 'C', 30, 0, 4, " Descripción ", 220},
      {"a1187colrr", "sA1187Colr", 'N', 3, 0, 3, " R ", 40},
      {"a1189colrg", "sA1189Colr", 'N', 3, 0, 2, " G ", 40},
      {"a1188colrb", "sA1188Colr", 'N', 3, 0, 1, " B ", 40},
  };
  d.return_attr = "a262colrco";
  d.owner_screen = "tcolor";
  return d;
}

}  // namespace

CW1294::CW1294(long code) : QVWorkPanel(list_definition(), Decimal(code)) {
  // The filters keep the names of their variables.
  filter_fields[0]->Name = "ccw1294v17";
  filter_fields[1]->Name = "ccw1294v19";
  filter_fields[2]->Name = "ccw1294v16";
}

long CW1294::code() const { return qv_long(result()); }

void CW1294::BindQuery(Statement& query) {
  const auto& f = definition().filters;
  for (size_t i = 0; i < f.size(); ++i) av[f[i].var] = filter_value(i);
  query.set(1, qv_number(av[f[0].var]));
  query.set(2, qv_like_prefix(qv_text(av[f[2].var]), f[2].width));
  query.set(3, qv_like_prefix(qv_text(av[f[1].var]), f[1].width));
}

void CW1294::AgregarEvent() {
  grid->SaveGridPos();
  qv_run_screen(definition().owner_screen, Decimal(-1));
  grid->RestoreGridPos();
  qv_refresh = 1;
}

void wselcolr(long& code) {
  CW1294 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
