// paudit: one audit record in AUDITO, for the user given or the one logged
// on here; its time to the millisecond is part of the key, so a record
// whose time is taken is written again once the clock moves on.
#include <cstdio>

#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const StatementDef k_p01412 = {
    "P01412", "INSERT INTO AUDITO (AudiFecha, AudiHora, UsuaCod, LogiWkSt, AudiTexto) VALUES (?, ?, ?, ?, ?)",
    {}, {b_date(), b_char(12), b_short(3), b_char(10), b_char(80)}};

std::string time_text(const DateTime& t) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", t.hour % 100, t.minute % 100, t.second % 100,
                t.millisecond % 1000);
  return buf;
}
}  // namespace

void paudit(int user, const std::string& text) {
  Procedure p("PAUDIT", {.commits = true});
  int who = user;
  if (who <= 0 || who > 999) {
    who = 0;
    std::string name(10, ' ');
    pgetusua(who, name);
  }
  const std::string station = station_name();
  const std::string line = fit_width(text, 80);
  Statement ins = p.statement(k_p01412);
  DateTime last;
  for (bool first = true;; first = false) {
    // Day and time come from one reading, so a record written just after
    // midnight carries the new day with its time.
    DateTime now = clock().now();
    if (!first && now == last) {
      // The key is the time: wait for the clock to move on.
      clock().sleep(0.001);
      now = clock().now();
    }
    last = now;
    ins.set(1, now.date).set(2, time_text(now)).set(3, who).set(4, station).set(5, line);
    if (p.insert(ins) != k_qv_duplicate || p.usercancel) break;
  }
  p.end();
}

}  // namespace brevant
