// pkreamon: the MONEDA currency of an outside currency, under the next code.
#include "currency/procedures/currency.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P20122 = {"P20122", "SELECT Cod_moneda FROM MONEDA ORDER BY Cod_moneda", {b_short(2)}, {}, 10};

const StatementDef P20123 = {
    "P20123",
    "INSERT INTO MONEDA (Cod_moneda, Nom_moneda, Simbolo_mo, Redondeo_m, Diferencia, MoneCotiza, YMoneCod, "
    "MonEquDGI, ListaPreRe) VALUES (?, ?, ?, ?, ?, ?, ?, '', 0)",
    {},
    {b_short(2), b_char(15), b_char(5), b_dec(6, 3), b_dec(6, 3), b_char(1), b_char(3)}};

}  // namespace

void pkreamon(long& code, const std::string& outside_code, const std::string& outside_name) {
  Procedure p("PKREAMON", {true, true});
  long passed = code;
  Statement scan = p.statement(P20122);
  p.for_each(scan, [&](Statement& s) {
    code = s.i(1);
    return Row::Next;
  });
  // Without the highest code the new one could be any taken code.
  if (p.usercancel) {
    code = passed;
    return p.end();
  }
  code += 1;
  Statement insert = p.statement(P20123);
  insert.set(1, code)
      .set(2, fit_width(outside_name, 30).substr(0, 15))
      .set(3, fit_width(outside_code, 3))
      .set(4, Decimal(0))
      .set(5, Decimal(0))
      .set(6, "C")
      .set(7, fit_width(outside_code, 3));
  p.insert(insert);
  p.end();
}

}  // namespace brevant
