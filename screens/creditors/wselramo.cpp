// wselramo: the selection list of lines of business.
#include "screens/creditors/wselramo.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W14532 = {
    "W14532",
    "SELECT Des_ramo, Cod_ramo FROM RAMOS WHERE (Cod_ramo >= ?) AND (Des_ramo like ?) ORDER BY Cod_ramo",
    {b_char(30), b_short(3)},
    {b_short(3), b_char(30)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1453;
  d.module = "WSELRAMO";
  d.program_name = "WSelramo";
  d.caption = "Selecciono Ramos";
  d.help_context = 263597;
  d.event_tag = "elram";
  d.program_field = "V21";
  d.query = &W14532;
  d.filters = {
      {"av16codram", "Código>=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {"av17nomram", "Nombre::", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 200},
  };
  d.attrs = {
      {"a118cod_ra", "sA118Cod_r", 'N', 3, 0, 2, " Código ", 46},
      {"a146des_ra", "sA146Des_r", 'C', 30, 0, 1, " Nombre ", 192},
  };
  d.return_attr = "a118cod_ra";
  d.owner_screen = "tramos";
  return d;
}

}  // namespace

CW1453::CW1453(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1453::code() const { return qv_long(result()); }

void wselramo(long& code) {
  CW1453 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
