// The creditor field checks.
#include "screens/creditors/field_checks.h"

#include "runtime/data/statement.h"

namespace brevant {
namespace {

// Checks an identifier by its text alone in pctrlruc, and answers two questions from the database
// in pcrucacr and pgetder. The three are independent of each other, keep no state between calls
// and report through their last argument. Each lookup reads at most one row, and a fetch_first
// result of 0 means that there was one.
const StatementDef P06842 = {
    "P06842",
    "SELECT Nro_acreed, Ruc_acreed FROM ACREED WHERE (Ruc_acreed = ?) AND (Nro_acreed <> ?) "
    "ORDER BY Ruc_acreed, Nro_acreed",
    {b_long(6), b_char(14)},
    {b_char(14), b_long(6)},
    10};

// The left join keeps the imputation's row when RUBROS lacks its account, which tells a missing
// account from a missing imputation; an inner join would return no row for both.
const StatementDef P14262 = {
    "P14262",
    "SELECT T1.Cod_rubro, T1.Cod_imputa, T2.Nom_rubro FROM (IMPUTA T1 LEFT JOIN RUBROS T2 ON T2.Cod_rubro = "
    "T1.Cod_rubro) WHERE T1.Cod_imputa = ? ORDER BY T1.Cod_imputa",
    {b_long(9), b_dec(8, 3), b_char(30)},
    {b_dec(8, 3)}};

// A number read from text: leading blanks skipped, digits up to the first
// other character, 0 when there are none.
long leading_number(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  long n = 0;
  // An all-blank text leaves i at npos, so the loop is skipped and n stays 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

}  // namespace

void pctrlruc(const std::string& ruc_in, std::string& message) {
  std::string ruc = ruc_in;
  // Padding to 14 keeps the fixed positions read below within the string, even for an empty input.
  ruc.resize(14, ' ');
  message = "OK";
  if (ruc.find_first_not_of(' ') == std::string::npos) {
    message = "El RUC no puede ser nulo";
    return;
  }
  if (ruc[12] != ' ' || ruc[13] != ' ') {
    message = "En el RUC no puede tener mas de 12 digitos";
    return;
  }
  if (ruc.substr(8, 2) != "00") {
    message = "En el RUC las posiciones 9a. y 10a. deben ser 00";
    return;
  }
  // " 9" reads as 9 and passes the range; its blank is refused later by the digit loop. "A1" reads
  // as 0 and fails here.
  long head = leading_number(ruc.substr(0, 2));
  if (head < 1 || head > 21) {
    message = "En el RUC las dos primeras posiciones deben estar en el rango de 1 a 21";
    return;
  }
  if (ruc.substr(2, 6) == "000000") {
    message = "En el Ruc de la 3a. a la 8va. posición debe ser distinto de 000000";
    return;
  }
  static const int weights[11] = {4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
  int sum = 0;
  for (int i = 0; i < 12; ++i) {
    if (ruc[i] < '0' || ruc[i] > '9') {
      message = "En el Ruc todos los digitos tienen que ser numéricos";
      return;
    }
    // The twelfth digit is the check digit itself, so it must be numeric but is not weighted.
    if (i < 11) sum += (ruc[i] - '0') * weights[i];
  }
  // For 211234560019 the sum is 145, the remainder 2 and the expected digit 11 - 2 = 9, which
  // matches.
  int r = sum % 11;
  // A remainder of 1 leaves no valid check digit; the message then names 0.
  int expected = (r == 0 || r == 1) ? 0 : 11 - r;
  if (r == 1 || ruc[11] - '0' != expected)
    message = std::string("En el Ruc el digito verificador tiene que ser ") + static_cast<char>('0' + expected);
}

void pcrucacr(long creditor, const std::string& ruc, long& found) {
  found = 0;
  Statement s(P06842, "PCRUCACR");
  // Leaving out the creditor's own number keeps its stored row from counting as a duplicate.
  if (s.set(1, ruc).set(2, creditor).fetch_first() == 0) found = 1;
  s.closable();
}

void pgetder(const Decimal& imputation, std::string& name) {
  Statement s(P14262, "PGETDER");
  if (s.set(1, imputation).fetch_first() == 0) name = s.s(3);
  s.closable();
}

}  // namespace brevant
