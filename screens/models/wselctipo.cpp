// wselctipo: the selection list of folder types.
#include "screens/models/wselctipo.h"

#include "runtime/forms/qvvalue.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

const StatementDef W13022 = {
    "W13022",
    "SELECT CarpTipoDe, CarpTipo FROM CARPTI WHERE (CarpTipo like ?) AND (CarpTipoDe like ?) ORDER BY CarpTipo",
    {b_char(30), b_char(4)},
    {b_char(4), b_char(30)},
    10};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1302;
  d.module = "WSELCTIPO";
  d.program_name = "WSelCTipo";
  d.caption = "Selección de Tipo de Carpeta";
  d.help_context = 263446;
  d.event_tag = "elCTi";
  d.program_field = "V21";
  d.query = &W13022;
  d.filters = {
      {"av17c674", "Tipo de Carpeta", QVListFilter::Kind::Prefix, std::string(4, ' '), 4, true, 50},
      {"av16c790", "Descripción", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 250},
  };
  d.attrs = {
      {"a179carpti", "sA179CarpT", 'C', 4, 0, 2, " Tipo de Carpeta ", 97},
      {"a345carpti", "sA345CarpT", 'C', 30, 0, 1, " Descripción ", 187},
  };
  d.return_attr = "a179carpti";
  d.agregar_button = false;
  return d;
}

}  // namespace

CW1302::CW1302(const std::string& type) : QVWorkPanel(list_definition(), type) {
  // The type filter comes first but is field 17, the description field 16.
  filter_fields[0]->Name = "ccw1302v17";
  filter_fields[1]->Name = "ccw1302v16";
  grid->Height = 206;
}

std::string CW1302::type() const { return qv_text(result()); }

void CW1302::AgregarEvent() {
  qv_errmw(k_select_only_text);
  qv_refresh = 1;
}

void wselctipo(std::string& type) {
  CW1302 list(type);
  qv_run_modal(list);
  type = list.type();
}

}  // namespace brevant
