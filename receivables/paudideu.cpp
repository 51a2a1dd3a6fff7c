// Appends one dated, numbered line to a customer's notes, numbered from the
// customer's counter, with the name of the user logged on here. Commits.
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvconnect.h"

namespace brevant {

namespace {
const StatementDef k_login = {"P01362", "SELECT FIRST 1 LogiWkSt, WkstUsua FROM LOGIN WHERE LogiWkSt = ?",
                              {b_char(10), b_int(3)},
                              {b_char(10)}};
const StatementDef k_user = {"P01363", "SELECT FIRST 1 UsuaCod, UsuaNom FROM USUARI WHERE UsuaCod = ?",
                             {b_int(3), b_char(10)},
                             {b_int(3)}};
const StatementDef k_counter = {"P01364",
                                "SELECT FIRST 1 Nro_deudor, Deu_ult_li FROM DEUDOR WHERE Nro_deudor = ? "
                                "FOR UPDATE OF Deu_ult_li",
                                {b_long(6), b_long(6)},
                                {b_long(6)}};
const StatementDef k_set_counter = {"P01365", "UPDATE DEUDOR SET Deu_ult_li = ? WHERE Nro_deudor = ?", {},
                                    {b_long(6), b_long(6)}};
const StatementDef k_insert = {"P01366",
                               "INSERT INTO DEULIN (Nro_deudor, Deu_linea, Deu_texto, DeudFecMov, DeudFunc, DeudStat) "
                               "VALUES (?, ?, ?, ?, ?, ?)",
                               {},
                               {b_long(6), b_long(6), b_char(70), b_date(), b_char(10), b_int(1)}};
}  // namespace

void paudideu(long client, std::string& note) {
  Procedure p("PAUDIDEU", {.commits = true, .cancellable = true});

  long user = 0;
  Statement login = p.statement(k_login);
  login.set(1, qvwrkst(128));
  p.first_row(login, [&](Statement& row) { user = row.i(2); });

  // Texts are cut or padded to their column's width in characters when they
  // are sent.
  std::string user_name(10, ' ');
  Statement usuari = p.statement(k_user);
  usuari.set(1, user);
  p.first_row(usuari, [&](Statement& row) { user_name = row.s(2); });

  // The counter is taken and moved on at once, under the row's lock, so two
  // writers never get the same number.
  long line = 0;
  Statement counter = p.statement(k_counter);
  counter.set(1, client);
  p.first_row(counter, [&](Statement& row) {
    line = row.i(2) + 1;
    Statement upd = p.statement(k_set_counter);
    upd.set(1, line).set(2, client);
    upd.execute();
  });

  long status = 2;
  if (!note.empty() && note[0] == '.') {
    note.erase(0, 1);
    status = 1;
  }

  Statement ins = p.statement(k_insert);
  ins.set(1, client).set(2, line).set(3, note).set(4, p.qv_date).set(5, user_name);
  ins.set(6, status);
  p.insert(ins);
  p.end();
}

}  // namespace brevant
