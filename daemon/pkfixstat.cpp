// pkfixstat: a queued document's status.
#include "daemon/cycle.h"
#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P09022 = {"P09022", "UPDATE KVENTA SET kvenstatus = ? WHERE kventip = ? AND kvennro = ?", {},
                             {b_long(5), b_char(7), b_long(7)}};

}  // namespace

void pkfixstat(const std::string& type, long number, long status, const std::string&) {
  // The caller's audit record, written right after, commits the change.
  Procedure p("PKFIXSTAT", {});
  p.statement(P09022).set(1, status).set(2, type).set(3, number).execute();
}

}  // namespace brevant
