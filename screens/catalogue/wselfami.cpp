// wselfami: the selection list of product families.
#include "screens/catalogue/wselfami.h"

#include "runtime/forms/qvvalue.h"


namespace brevant {
namespace {

const StatementDef W13422 = {"W13422",
                             "SELECT FamiLiFiTe, FamiMastTe, FamiMastPi, Des_famili, Cod_famili FROM FAMILI WHERE "
                             "(Cod_famili >= ?) AND (Des_famili like ?) ORDER BY Cod_famili",
                             {b_char(1), b_dec(10, 0), b_dec(10, 0), b_char(30), b_short(3)},
                             {b_short(3), b_char(30)},
                             10};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1342;
  d.module = "WSELFAMI";
  d.program_name = "WSelFami";
  d.caption = "Seleccionar Familias";
  d.help_context = 263486;
  d.event_tag = "elFam";
  d.program_field = "V21";
  d.query = &W13422;
  d.filters = {
      {"av16codfam", "Código >=", QVListFilter::Kind::CodeFrom, Decimal(0), 3, false, 40},
      {"av17nomfam", "Nombre ::", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, true, 220},
  };
  d.attrs = {
      {"a236cod_fa", "sA236Cod_f", 'N', 3, 0, 5, " Código ", 50},
      {"a989des_fa", "sA989Des_f", 'C', 30, 0, 4, " Descripción ", 220},
      {"a1725famim", "sA1725Fami", 'N', 10, 0, 3, " Piso ", 80},
      {"a1726famim", "sA1726Fami", 'N', 10, 0, 2, " Techo ", 80},
      {"a1724famil", "sA1724Fami", 'C', 1, 0, 1, " FinTemp. ", 60},
  };
  d.return_attr = "a236cod_fa";
  d.owner_screen = "tfamili";
  return d;
}

}  // namespace

CW1342::CW1342(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1342::code() const { return qv_long(result()); }

void wselfami(long& code) {
  CW1342 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
