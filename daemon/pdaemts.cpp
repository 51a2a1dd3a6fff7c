// pdaemts: the daemon's heartbeat and the escalation code of a late sibling.
#include "daemon/cycle.h"
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P09012 = {"P09012",
                             "UPDATE USUARI SET UsuaPwdFec = ?, Escalon = ? WHERE UsuaCod = ?",
                             {},
                             {b_date(), b_dec(9, 2), b_short(3)}};
// Another workstation registered under the daemon's user.
const StatementDef P09013 = {"P09013",
                             "SELECT FIRST 1 LogiWkSt FROM LOGIN WHERE WkstUsua = ? AND LogiWkSt <> ? ORDER BY LogiWkSt",
                             {b_char(10)},
                             {b_short(3), b_char(10)}};
const StatementDef P09014 = {"P09014", "UPDATE USUARI SET EscaCod = ? WHERE UsuaCod = ?", {}, {b_short(4), b_short(3)}};

}  // namespace

void pdaemts(int user, long& abort) {
  Procedure p("PDAEMTS", {.commits = true});
  DateTime now = clock().now();
  bool other = p.first_row(p.statement(P09013).set(1, user).set(2, station_name()), [](Statement&) {});
  if (other) {
    abort = -1;
    return p.end();
  }
  Decimal tenths = Decimal(now.seconds_of_day() * 10 + now.millisecond / 100);
  p.statement(P09012).set(1, now.date).set(2, tenths).set(3, user).execute();
  p.end();
}

void pdaemts_escalation(int user, long code) {
  Procedure p("PDAEMTS", {.commits = true});
  p.statement(P09014).set(1, code).set(2, user).execute();
  p.end();
}

void pevento(const std::string& kind, int user, const std::string&, long, int raised_by, const std::string& message,
             const std::string&) {
  // An alarm event is kept as an audit record of the raising daemon.
  std::string code = std::to_string(user);
  paudit(raised_by, kind + " " + code + " " + message);
}

}  // namespace brevant
