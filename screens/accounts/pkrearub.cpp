// pkrearub: an account and its imputation made from an outside account.
#include "screens/accounts/pkrearub.h"

#include <cctype>

#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

const StatementDef P20132 = {"P20132",
                             "SELECT FIRST 1 Cod_imputa FROM IMPUTA WHERE Cod_imputa = ? ORDER BY Cod_imputa",
                             {b_dec(8, 3)},
                             {b_dec(8, 3)}};

const StatementDef P20133 = {"P20133", "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro, YRubrCod) VALUES (?, ?, ?)",
                             {},
                             {b_dec(8, 3), b_long(), b_char(9)}};

const StatementDef P20134 = {
    "P20134",
    "INSERT INTO RUBROS (Cod_rubro, Nom_rubro, Cod_moneda, Dif_cambio, Tipo_cta_r, RubrCarpAb, CarpTip, "
    "RubCeCoEs, OrdOAF1) VALUES (?, ?, 0, '', '', '', '', '', 0)",
    {},
    {b_long(), b_char(30)}};

// The highest code the imputation mask "9999.999" can show.
const Decimal k_highest_code = Decimal::from_text("9999.999");

std::string leading_digits(const std::string& code) {
  std::string t = qv_trim(code);
  size_t n = 0;
  while (n < t.size() && std::isdigit(static_cast<unsigned char>(t[n]))) ++n;
  return t.substr(0, n);
}

}  // namespace

long outside_account_number(const std::string& outside_code) {
  std::string digits = leading_digits(outside_code);
  return digits.empty() ? 0 : std::stol(digits);
}

Decimal first_candidate(const std::string& outside_code) {
  long number = outside_account_number(outside_code);
  if (number > 999999) number = std::stol(leading_digits(outside_code).substr(0, 6));
  return Decimal(number) / Decimal(100);
}

void pkrearub(Decimal& code, const std::string& outside_code, const std::string& outside_name) {
  Procedure p("PKREARUB", {.commits = true, .cancellable = true});
  const long account = outside_account_number(outside_code);
  const Decimal step = Decimal(1) / Decimal(100);
  Decimal candidate = first_candidate(outside_code);
  code = Decimal(0);

  Statement find = p.statement(P20132);
  Statement insert = p.statement(P20133);
  // The first free code; a code taken between the search and the insert
  // (another workstation) sends the search on rather than handing back a
  // code that names another account.
  while (candidate <= k_highest_code) {
    bool taken = false;
    if (!p.usercancel) {
      find.set(1, candidate);
      taken = p.first_row(find, [](Statement&) {});
    }
    if (taken) {
      qv_rptcw(k_cancel_question, k_cancel_text, p.usercancel);
      candidate += step;
      continue;
    }
    insert.set(1, candidate).set(2, account).set(3, fit_width(outside_code, 9));
    if (p.insert(insert) == k_qv_ok) {
      code = candidate;
      break;
    }
    // After a cancel the untested candidate was refused: nothing is made.
    if (p.usercancel) break;
    candidate += step;
  }
  if (code.is_zero()) return p.end();

  // An account of that number already in the chart is kept as it is.
  Statement account_insert = p.statement(P20134);
  account_insert.set(1, account).set(2, fit_width(outside_name, 30));
  p.insert(account_insert);
  p.end();
}

}  // namespace brevant
