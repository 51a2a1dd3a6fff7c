// wselmone: the selection list of currencies.
#include "currency/lists/wselmone.h"

#include "runtime/forms/model/qvvalue.h"

namespace brevant {
namespace {

// NVL lets a currency without a name match a pattern of wildcards alone, where a null would fail
// every LIKE. The parameters are code first, then name, the same order as the filters in
// list_definition.
const StatementDef W13862 = {
    "W13862",
    "SELECT Nom_moneda, Cod_moneda FROM MONEDA WHERE (Cod_moneda >= ?) AND (NVL(Nom_moneda, ' ') like ?) "
    "ORDER BY Cod_moneda",
    {b_char(15), b_short(2)},
    {b_short(2), b_char(15)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1386;
  d.module = "WSELMONE";
  d.program_name = "WSelMone";
  d.caption = "Seleccionar Monedas";
  d.help_context = 263530;
  d.event_tag = "elMon";
  d.program_field = "V22";
  d.query = &W13862;
  d.filters = {
      {"av16codmon", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 2, false, 40},
      {"av17nommon", "Nombre : :", QVListFilter::Kind::Prefix, std::string(15, ' '), 15, true, 140},
  };
  d.attrs = {
      {"a65cod_mon", "sA65Cod_mo", 'N', 2, 0, 2, " Código ", 70},
      {"a496nom_mo", "sA496Nom_m", 'C', 15, 0, 1, " Nombre de Moneda ", 200},
  };
  // The list hands back the code and not the name, which is why code() can turn result() into a
  // number.
  d.return_attr = "a65cod_mon";
  d.owner_screen = "tpmoned";
  return d;
}

}  // namespace

CW1386::CW1386(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1386::code() const {
  return qv_long(result());
}

// The code goes both ways: it is given to the panel at the start and replaced once the modal run
// ends.
void wselmone(long& code) {
  CW1386 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
