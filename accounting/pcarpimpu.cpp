// pcarpimpu: the account of a folder, kept in the folder's own row.
#include "accounting/accounting.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

const StatementDef P03482 = {"P03482",
                             "SELECT CarpTipo, CarpNro, Carpimputa FROM FOLDER WHERE CarpTipo = ? AND CarpNro = ?",
                             {b_char(4), b_long(9), b_dec(8, 3)},
                             {b_char(4), b_long(9)}};

}  // namespace

void pcarpimpu(const std::string& type, long number, Decimal& account) {
  Procedure p("PCARPIMPU", {});
  account = Decimal(0);
  Statement s = p.statement(P03482);
  s.set(1, type).set(2, number);
  p.first_row(s, [&](Statement& row) { account = row.d(3); });
}

}  // namespace brevant
