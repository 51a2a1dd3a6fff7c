// wselloc: the selection list of localities.
#include "screens/creditors/wselloc.h"

#include "runtime/data/statement.h"
#include "runtime/forms/qvvalue.h"

namespace brevant {
namespace {

const StatementDef W13712 = {
    "W13712",
    "SELECT LocMTSS, Des_loc, Cod_loc FROM LOCALI WHERE (Cod_loc >= ?) AND (Des_loc like ?) ORDER BY Cod_loc",
    {b_short(4), b_char(30), b_long(5)},
    {b_long(5), b_char(30)},
    9};

const StatementDef P_NEWLOCA = {"PNEWLOC1", "SELECT FIRST 1 Cod_loc FROM LOCALI ORDER BY Cod_loc DESC",
                                {b_long(5)}, {}};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1371;
  d.module = "WSELLOC";
  d.program_name = "WSelLoc";
  d.caption = "Seleccionar Localidad";
  d.help_context = 263515;
  d.event_tag = "elLoc";
  d.program_field = "V22";
  d.query = &W13712;
  d.filters = {
      {"av16codloc", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 5, false, 50},
      {"av17nomloc", "Nombre : :", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 200},
  };
  d.attrs = {
      {"a76cod_loc", "sA76Cod_lo", 'N', 5, 0, 3, " Código ", 51},
      {"a107des_lo", "sA107Des_l", 'C', 30, 0, 2, " Descripción ", 157},
      {"a2253locmt", "sA2253LocM", 'N', 4, 0, 1, " MTSS ", 42},
  };
  d.return_attr = "a76cod_loc";
  d.owner_screen = "tploc";
  return d;
}

}  // namespace

void pnewloca(long& code) {
  Statement s(P_NEWLOCA, "PNEWLOCA");
  code = s.fetch_first() == 0 ? s.i(1) + 1 : 1;
  s.closable();
}

CW1371::CW1371(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1371::code() const { return qv_long(result()); }

void CW1371::AgregarEvent() {
  long fresh = 0;
  pnewloca(fresh);
  grid->SaveGridPos();
  qv_run_screen("tploc", Decimal(fresh));
  grid->RestoreGridPos();
  qv_refresh = 1;
}

void wselloc(long& code) {
  CW1371 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
