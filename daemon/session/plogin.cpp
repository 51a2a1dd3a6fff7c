// plogin: registers a user as logged on at this workstation, adding the
// workstation's LOGIN row when it has none; leaving also gives back its
// document number reservation.
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
// Reads the row FOR UPDATE, so it stays locked until the commit that follows the change.
const StatementDef k_p20522 = {
    "P20522", "SELECT FIRST 1 LogiWkSt, WkstUsua FROM LOGIN WHERE LogiWkSt = ? AND LogiWkSt = ? FOR UPDATE OF WkstUsua",
    {b_char(10), b_short(3)}, {b_char(10), b_char(10)}};
const StatementDef k_p20523 = {"P20523", "UPDATE LOGIN SET WkstUsua = ? WHERE LogiWkSt = ?", {},
                               {b_short(3), b_char(10)}};
const StatementDef k_p20524 = {
    "P20524",
    "INSERT INTO LOGIN (LogiWkSt, WkStDesc, WkstUsua, SucuCod, WKstModulo, WkstDTip, WkstDNro, RollNro, RollSer, "
    "WksSeNr, ResPedi, WkstRemoto, Cod_sector, Cod_seccio, WkStFPerPa, WkStFProPa, WkstDGIPat) "
    "VALUES (?, ?, ?, ?, ' ', ' ', 0, 0, ' ', ' ', 0, ' ', 0, 0, ' ', ' ', ' ')",
    {}, {b_char(10), b_char(30), b_short(3), b_short(3)}};
}  // namespace

// A user above 0 logs on and 0 leaves. An existing row takes whatever user is given and keeps its
// branch and description, since the update sets WkstUsua alone.
void plogin(int user) {
  Procedure p("PLOGIN", {.commits = true});
  const std::string station = station_name();
  // Comes before the row is read for update: preservar commits, and a commit in between would let
  // go of that lock.
  if (user == 0) preservar(std::string(7, ' '), 0);
  Statement row = p.statement(k_p20522);
  row.set(1, station).set(2, station);
  bool found = p.first_row(row, [&](Statement&) {
    Statement upd = p.statement(k_p20523);
    upd.set(1, user).set(2, station);
    upd.execute();
  });
  // Leaving, a negative user or a blank station name adds no row.
  if (!found && user > 0 && station != std::string(10, ' ')) {
    Statement ins = p.statement(k_p20524);
    // A workstation first seen here starts in branch 1.
    ins.set(1, station).set(2, "DETECTADA POR QOR").set(3, user).set(4, 1);
    p.insert(ins);
  }
  p.end();
}

}  // namespace brevant
