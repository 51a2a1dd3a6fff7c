// preservar: this workstation's reservation of a document number in its
// LOGIN row, stamped with the time of the change.
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"

namespace brevant {

namespace {
// Locks the three columns that the update below sets, so type, number and stamp change together.
const StatementDef k_p25582 = {"P25582",
                               "SELECT FIRST 1 LogiWkSt, WkstDTip, WkstDNro, WksSeNr FROM LOGIN "
                               "WHERE LogiWkSt = ? AND LogiWkSt = ? FOR UPDATE OF WkstDTip, WkstDNro, WksSeNr",
                               {b_char(10), b_char(7), b_long(7), b_char(30)},
                               {b_char(10), b_char(10)}};
const StatementDef k_p25583 = {"P25583",
                               "UPDATE LOGIN SET WkstDTip = ?, WkstDNro = ?, WksSeNr = ? WHERE LogiWkSt = ?",
                               {},
                               {b_char(7), b_long(7), b_char(30), b_char(10)}};
}  // namespace

// One reservation per workstation: a new one replaces the last, and a blank type with number 0
// clears it, as plogin does on leaving. The type is cut or padded to 7 characters, so "COLOR" is
// stored with two blanks after it.
void preservar(const std::string& type, int number) {
  Procedure p("PRESERVAR", {.commits = true, .cancellable = true});
  const std::string station = station_name();
  Statement row = p.statement(k_p25582);
  row.set(1, station).set(2, station);
  // The update runs only when the workstation has a row; none is added here.
  p.first_row(row, [&](Statement&) {
    Statement upd = p.statement(k_p25583);
    // dd/mm/yyyy hh:mm:ss
    upd.set(1, fit_width(type, 7)).set(2, number).set(3, fit_width(qvdtttoc(clock().now()), 30)).set(4, station);
    upd.execute();
  });
  // Reached with or without a row, so the caller's pending work is committed either way.
  p.end();
}

}  // namespace brevant
