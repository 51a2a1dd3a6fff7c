// wsmonzrn: the outside-system currency list.
#include "currency/lists/wsmonzrn.h"

#include "currency/procedures/currency.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

const StatementDef W15132 = {
    "W15132",
    "SELECT MonCod, Mondes FROM YMONEDA WHERE NVL(MonCod, ' ') like ? and NVL(Mondes, ' ') like ? ORDER BY MonCod",
    {b_char(3), b_char(30)},
    {b_char(3), b_char(30)},
    9};

const StatementDef W15133 = {"W15133",
                             "SELECT YMoneCod, Cod_moneda FROM MONEDA WHERE YMoneCod = ? ORDER BY YMoneCod",
                             {b_char(3), b_short(2)},
                             {b_char(3)},
                             9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1513;
  d.module = "WSMONZRN";
  d.program_name = "WSMonZRN";
  d.caption = "Seleccionar Moneda ZRN";
  d.help_context = 263657;
  d.event_tag = "MonZRN";
  d.program_field = "V21";
  d.query = &W15132;
  d.filters = {
      {"av16codmon", "Código >=", QVListFilter::Kind::Prefix, std::string(3, ' '), 3, false, 40},
      {"av17nommon", "Nombre : :", QVListFilter::Kind::Prefix, std::string(30, ' '), 30, false, 220},
  };
  d.attrs = {
      {"a2337ymone", "sA2337YMon", 'C', 3, 0, 1, " Código ", 70},
      {"a3158ymone", "sA3158YMon", 'C', 30, 0, 2, " Descripción ", 300},
  };
  d.return_attr = "a65cod_mon";
  d.agregar_button = false;
  return d;
}

}  // namespace

CW1513::CW1513(long code) : QVWorkPanel(list_definition(), Decimal(code)) {}

long CW1513::code() const {
  return qv_long(result());
}

void CW1513::StartEvent() {
  QVWorkPanel::StartEvent();
  add->Visible = false;
  add->changed();
}

// The outside list adds nothing: "Agregar" reloads it under the filters.
void CW1513::AgregarEvent() { qv_refresh = 1; }

// Each row is tested once more, case counting, as the server's LIKE would;
// a row that fails is skipped and does not count towards the row cap.
bool CW1513::AcceptRow() {
  return qv_cslke(qv_text(av["a2337ymone"]), qv_rtrim(qv_text(filter_value(0))) + "%") &&
         qv_cslke(qv_text(av["a3158ymone"]), qv_rtrim(qv_text(filter_value(1))) + "%");
}

long CW1513::lookup(const std::string& outside_code) {
  long found = 0;
  bool cancel = false;
  Statement s(W15133, "WSMONZRN");
  int r = s.set(1, outside_code).fetch_first();
  while (r == k_qv_ok) {
    found = s.i(2);
    qv_rptcw(k_cancel_question, k_cancel_text, cancel);
    if (cancel) break;
    r = s.fetch_next();
  }
  s.closable();
  return found;
}

void CW1513::EnterEvent() {
  // An empty list has no outside currency to map: the caller's code stays.
  if (grid->live_rows() == 0) {
    ReleaseAll();
    return;
  }
  QVValue passed = av15codigo();
  av15codigo() = Decimal(0);
  std::string outside = qv_text(av["a2337ymone"]);
  long code = lookup(outside);
  if (code == 0) {
    long created = 0;
    pkreamon(created, outside, qv_text(av["a3158ymone"]));
    // The code handed back must name the currency that points to the
    // outside one; a refused insert (a code taken meanwhile) names another.
    code = lookup(outside);
    if (code == 0) {
      av15codigo() = passed;
      if (created != 0) qv_errmw(k_duplicate_text);
      return;
    }
  }
  av["a65cod_mon"] = Decimal(code);
  av15codigo() = Decimal(code);
  ReleaseAll();
}

void wsmonzrn(long& code) {
  CW1513 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
