// The department, country and account-status selection lists.
#include "screens/creditors/geography_lists.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W13282 = {
    "W13282",
    "SELECT DepMTSS, Des_dep, Cod_dep FROM DEPART WHERE (Cod_dep >= ?) AND (Des_dep like ?) AND (Cod_dep <= 30) "
    "ORDER BY Cod_dep ",
    {b_short(4), b_char(30), b_short(3)},
    {b_short(3), b_char(30)},
    9};

const StatementDef W14122 = {
    "W14122",
    "SELECT PaiMTSS, Des_pais, Cod_pais FROM PAISES WHERE (Cod_pais >= ?) AND (Des_pais like ?) ORDER BY Cod_pais ",
    {b_long(5), b_char(30), b_short(3)},
    {b_short(3), b_char(30)},
    9};

const StatementDef W13032 = {
    "W13032",
    "SELECT CueSDet, CueSCod FROM CUESTT WHERE (CueSCod >= ?) AND (CueSDet like ?) ORDER BY CueSCod ",
    {b_char(25), b_short(3)},
    {b_short(3), b_char(25)},
    10};

QVListDefinition departments() {
  QVListDefinition d;
  d.object = 1328;
  d.module = "WSELDPTO";
  d.program_name = "WSelDpto";
  d.caption = "Seleccionar Departamentos";
  d.help_context = 263472;
  d.event_tag = "elDpt";
  d.program_field = "V21";
  d.query = &W13282;
  d.filters = {
      {"av17depcod", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {"av16depnom", "Nombre : :", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 200},
  };
  d.attrs = {
      {"a75cod_dep", "sA75Cod_de", 'N', 3, 0, 3, " Código ", 50},
      {"a106des_de", "sA106Des_d", 'C', 30, 0, 2, " Descripción ", 200},
      {"a1461depmt", "sA1461DepM", 'N', 4, 0, 1, " MTSS ", 50},
  };
  d.return_attr = "a75cod_dep";
  d.owner_screen = "tpdep";
  return d;
}

QVListDefinition countries() {
  QVListDefinition d = departments();
  d.object = 1412;
  d.module = "WSELPAIS";
  d.program_name = "WSelPais";
  d.caption = "Seleccionar Pais";
  d.help_context = 263556;
  d.event_tag = "elPai";
  d.query = &W14122;
  d.filters[0].var = "av16codpai";
  d.filters[1].var = "av17nompai";
  d.attrs = {
      {"a112cod_pa", "sA112Cod_p", 'N', 3, 0, 3, " Código ", 50},
      {"a144des_pa", "sA144Des_p", 'C', 30, 0, 2, " Descripción ", 200},
      {"a2481paimt", "sA2481PaiM", 'N', 5, 0, 1, " MTSS ", 50},
  };
  d.return_attr = "a112cod_pa";
  d.owner_screen = "tppais";
  return d;
}

QVListDefinition statuses() {
  QVListDefinition d;
  d.object = 1303;
  d.module = "WSELCUST";
  d.program_name = "WSelCuSt";
  d.caption = "Seleccionar Status de Cuenta";
  d.help_context = 263447;
  d.event_tag = "elCuS";
  d.program_field = "V19";
  d.query = &W13032;
  d.filters = {
      {"av17c1388", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {"av16c1389", "Detalle ::", QVListFilter::Kind::Prefix, std::string(25, ' '), 25, true, 180},
  };
  d.attrs = {
      {"a142cuesco", "sA142CueSC", 'N', 3, 0, 2, " Código de Status de Cuenta ", 163},
      {"a153cuesde", "sA153CueSD", 'C', 25, 0, 1, " Detalle de Status de Cuenta ", 210},
  };
  d.return_attr = "a142cuesco";
  d.owner_screen = "tcuestt";
  return d;
}

}  // namespace

CW1328::CW1328(long code) : QVWorkPanel(departments(), Decimal(code)) {}
long CW1328::code() const { return qv_long(result()); }
CW1412::CW1412(long code) : QVWorkPanel(countries(), Decimal(code)) {}
long CW1412::code() const { return qv_long(result()); }
CW1303::CW1303(long code) : QVWorkPanel(statuses(), Decimal(code)) {}
long CW1303::code() const { return qv_long(result()); }

void wseldpto(long& code) {
  CW1328 list(code);
  qv_run_modal(list);
  code = list.code();
}

void wselpais(long& code) {
  CW1412 list(code);
  qv_run_modal(list);
  code = list.code();
}

void wselcust(long& code) {
  CW1303 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
