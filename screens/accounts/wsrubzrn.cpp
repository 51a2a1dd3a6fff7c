// wsrubzrn: the outside-system account list.
#include "screens/accounts/wsrubzrn.h"

#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/support/qvmsg.h"
#include "screens/accounts/pkrearub.h"

namespace brevant {
namespace {

// Lists the outside accounts of type D and turns the confirmed one into an imputation code. Rows
// come from W15222 and pass AcceptRow again before they show; on Enter, lookup searches IMPUTA
// through W15223, and pkrearub supplies a code when that finds none. The code then travels through
// the panel's result to code() and the caller's reference.
const StatementDef W15222 = {"W15222",
                             "SELECT Tpcod, Rubcod, Rubtipo, Rubdsc FROM YRUBROS WHERE Rubtipo = 'D' and NVL(Rubcod, ' ') like ? "
                             "and NVL(Rubdsc, ' ') like ? ORDER BY Tpcod, Rubcod",
                             {b_char(1), b_char(9), b_char(1), b_char(30)},
                             {b_char(9), b_char(30)},
                             9};

const StatementDef W15223 = {"W15223",
                             "SELECT YRubrCod, Cod_imputa FROM IMPUTA WHERE YRubrCod = ? ORDER BY YRubrCod",
                             {b_char(9), b_dec(8, 3)},
                             {b_char(9)},
                             9};

QVListDefinition list_definition() {
  QVListDefinition d;
  d.object = 1522;
  d.module = "WSRUBZRN";
  d.program_name = "WSRubZRN";
  d.caption = "Seleccionar Rubro ZRN";
  d.help_context = 263666;
  d.event_tag = "RubZRN";
  d.program_field = "V21";
  d.query = &W15222;
  // Both filters are prefixes, the code one included: typing 11 lists 110, 1105 and 111. Neither
  // sets upper, so text is compared as typed.
  d.filters = {
      {.var = "av16codrub", .label = "Código >=", .kind = QVListFilter::Kind::Prefix,
       .initial = std::string(9, ' '), .width = 9, .field_width = 80},
      {.var = "av17desrub", .label = "Nombre : :", .kind = QVListFilter::Kind::Prefix,
       .initial = std::string(30, ' '), .width = 30, .field_width = 220},
  };
  // The third attribute has no caption or column width; it is there because AcceptRow reads the
  // account type from it.
  d.attrs = {
      {.var = "a1041yrubr", .field = "sA1041YRub", .width = 9, .query_column = 2, .caption = " Rubro ",
       .column_width = 80},
      {.var = "a3159yrubr", .field = "sA3159YRub", .width = 30, .query_column = 4,
       .caption = " Descripción ", .column_width = 300},
      {.var = "a3160yrubr", .field = "sA3160YRub", .width = 1, .query_column = 3},
  };
  // Not one of the attributes above: EnterEvent fills it.
  d.return_attr = "a119cod_im";
  d.agregar_button = true;
  return d;
}

}  // namespace

CW1522::CW1522(const Decimal& code) : QVWorkPanel(list_definition(), code) {}

// Stays a Decimal because imputation codes have up to three decimals, such as 9.001, which a long
// would cut.
Decimal CW1522::code() const { return qv_number(result()); }

void CW1522::StartEvent() {
  QVWorkPanel::StartEvent();
  add->Visible = false;
  add->changed();
}

// The outside list adds nothing: "Agregar" reloads it under the filters.
void CW1522::AgregarEvent() { qv_refresh = 1; }

// Each row is tested once more, capitals counting, as the deployed
// server's LIKE does; a row that fails is skipped.
bool CW1522::AcceptRow() {
  // Filter values are padded to their width, so the blanks are trimmed before the "%" is added:
  // "11" gives "11%", and a blank filter gives "%", which accepts any text. Wildcards typed by the
  // user keep working.
  return qv_text(av["a3160yrubr"]) == "D" &&
         qv_cslke(qv_text(av["a1041yrubr"]), qv_rtrim(qv_text(filter_value(0))) + "%") &&
         qv_cslke(qv_text(av["a3159yrubr"]), qv_rtrim(qv_text(filter_value(1))) + "%");
}

// Reads every match and keeps overwriting found, so the last row wins. A cancel ends the loop
// early with the value read so far.
Decimal CW1522::lookup(const std::string& outside_code) {
  Decimal found;
  bool cancel = false;
  Statement s(W15223, "WSRUBZRN");
  int r = s.set(1, fit_width(outside_code, 9)).fetch_first();
  while (r == k_qv_ok) {
    found = s.d(2);
    qv_rptcw(k_cancel_question, k_cancel_text, cancel);
    if (cancel) break;
    r = s.fetch_next();
  }
  s.closable();
  return found;
}

void CW1522::EnterEvent() {
  // An empty list has no outside account to map: the caller's code stays
  // (a blank code would find every imputation of the chart-of-accounts
  // screen, or create an account 0).
  if (grid->live_rows() == 0) {
    ReleaseAll();
    return;
  }
  std::string outside = qv_text(av["a1041yrubr"]);
  Decimal code = lookup(outside);
  // Zero covers both no matching row and a row whose imputation is 0; either way pkrearub is
  // called and its answer in code is used.
  if (code.is_zero()) pkrearub(code, outside, qv_text(av["a3159yrubr"]));
  av["a119cod_im"] = code;
  av15codigo() = code;
  ReleaseAll();
}

void wsrubzrn(Decimal& code) {
  CW1522 list(code);
  qv_run_modal(list);
  code = list.code();
}

}  // namespace brevant
