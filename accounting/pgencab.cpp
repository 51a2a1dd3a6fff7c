// pgencab: writes the header of a new journal entry, with zero totals and no
// lines yet.
#include "accounting/accounting.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P12852 = {
    "P12852",
    "INSERT INTO CABAST (Nro_asient, Fecha_asie, Tipo_diari, UltPie, UsuaCod, CSucuCod, Asto_actua, NroAsAn, "
    "AnNroAs, CajaUlti, Tmn_debe, Tmn_haber, Tda_debe, Tda_haber, Cult_numer) "
    "VALUES (?, ?, ?, 1, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0, 0)",
    {},
    {b_long(6), b_date(), b_short(1), b_short(3), b_short(3), b_char(1)}};

}  // namespace

void pgencab(long entry, const Date& date, long journal_type, long user, long branch, const std::string& kind) {
  Procedure p("PGENCAB", {.commits = true});
  Statement ins = p.statement(P12852);
  ins.set(1, entry).set(2, date).set(3, journal_type).set(4, user).set(5, branch).set(6, kind);
  p.insert(ins);
  p.end();
}

}  // namespace brevant
