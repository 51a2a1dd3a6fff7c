// ptienepermiso: whether the user logged on here may use a menu option: a
// right in RIGHTS, or an option OPCION does not list; a failed read grants
// nothing.
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef k_p27472 = {"P27472", "SELECT LogiWkSt, WkstUsua FROM LOGIN WHERE LogiWkSt = ? ORDER BY LogiWkSt",
                               {b_char(10), b_short(3)}, {b_char(10)}};
const StatementDef k_p27473 = {"P27473",
                               "SELECT MenuOpt, UsuaCod, MenuCod FROM RIGHTS WHERE MenuCod = ? AND UsuaCod = ? "
                               "AND MenuOpt = ? ORDER BY MenuCod, UsuaCod, MenuOpt",
                               {b_short(2), b_short(3), b_short(4)},
                               {b_short(4), b_short(3), b_short(2)},
                               10};
const StatementDef k_p27474 = {"P27474",
                               "SELECT MenuOpt, MenuCod FROM OPCION WHERE MenuCod = ? AND MenuOpt = ? "
                               "ORDER BY MenuCod, MenuOpt",
                               {b_short(2), b_short(4)},
                               {b_short(4), b_short(2)}};

bool data_error(const Statement& s) { return s.result() != k_qv_ok && s.result() != k_qv_no_data; }
}  // namespace

void ptienepermiso(int menu, int option, int& permitted) {
  permitted = 0;
  Procedure p("PTIENEPERMISO", {.cancellable = true});
  int user = 0;
  Statement login = p.statement(k_p27472);
  login.set(1, station_name());
  p.first_row(login, [&](Statement& row) { user = static_cast<int>(row.i(2)); });
  // A read that failed proves nothing: the answer stays "no right".
  if (data_error(login)) return;

  Statement rights = p.statement(k_p27473);
  rights.set(1, menu).set(2, user).set(3, option);
  bool granted = p.first_row(rights, [](Statement&) {});
  if (data_error(rights)) return;
  if (granted) {
    permitted = 1;
    return;
  }

  Statement listed = p.statement(k_p27474);
  listed.set(1, menu).set(2, option);
  bool subject = p.first_row(listed, [](Statement&) {});
  if (data_error(listed)) return;
  if (!subject) permitted = 1;
}

}  // namespace brevant
