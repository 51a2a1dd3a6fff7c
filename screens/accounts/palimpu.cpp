// palimpu: the imputation of an account just created on the chart of accounts.
#include "screens/accounts/palimpu.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P00472 = {"P00472",
                             "SELECT FIRST 1 Cod_imputa FROM IMPUTA WHERE Cod_imputa = ? ORDER BY Cod_imputa",
                             {b_dec(8, 3)},
                             {b_dec(8, 3)}};

const StatementDef P00473 = {"P00473", "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro, YRubrCod) VALUES (?, ?, '')",
                             {},
                             {b_dec(8, 3), b_long()}};

}  // namespace

void palimpu(const Decimal& code, long account, std::string& ok) {
  Procedure p("PALIMPU", {.commits = true, .cancellable = false});
  ok = "N";
  Statement find = p.statement(P00472);
  find.set(1, code);
  if (p.first_row(find, [](Statement&) {})) {
    ok = "S";
    return p.end();
  }
  Statement insert = p.statement(P00473);
  insert.set(1, code).set(2, account);
  // A code taken meanwhile by another workstation is refused by the key:
  // nothing is written and the answer stays "N".
  p.insert(insert);
  p.end();
}

}  // namespace brevant
