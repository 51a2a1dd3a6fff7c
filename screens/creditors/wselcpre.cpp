// wselcpre: the selection list of supplier price lists.
#include "screens/creditors/wselcpre.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W12982 = {
    "W12982",
    "SELECT ListaTipo, Des_lista, Cod_lista FROM LISTA WHERE (Cod_lista >= ?) AND (Des_lista like ?) "
    "AND (ListaTipo = 'C') ORDER BY Cod_lista",
    {b_char(1), b_char(10), b_long(6)},
    {b_long(6), b_char(10)},
    9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1298;
  d.module = "WSELCPRE";
  d.program_name = "WSelCPre";
  d.caption = "Seleccionar Lista de Precios";
  d.help_context = 263442;
  d.event_tag = "elCPr";
  d.program_field = "V22";
  d.query = &W12982;
  d.filters = {
      {"av16codpre", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 6, false, 40},
      {"av17nompre", "Nombre ::", QVListFilter::Kind::Prefix, std::string(10, ' '), 10, true, 94},
  };
  d.attrs = {
      {"a543cod_li", "sA543Cod_l", 'N', 6, 0, 3, " Código ", 56},
      {"a535des_li", "sA535Des_l", 'C', 10, 0, 2, " Descripción  ", 167},
      {"a536listat", "sA536Lista", 'C', 1, 0, 1, "", 0},
  };
  d.return_attr = "a543cod_li";
  d.agregar_button = false;  // no screen behind it: "Agregar" reloads
  return d;
}

}  // namespace

CW1298::CW1298(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1298::code() const { return qv_long(result()); }

void wselcpre(long& code) {
  CW1298 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
