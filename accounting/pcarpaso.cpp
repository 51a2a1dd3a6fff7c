// pcarpaso: the folder associated with a folder.
#include "accounting/accounting.h"

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// Looks a folder up by type and number and hands back the type and number of its associated folder
// through the two reference parameters, which keep the caller's values when no row matches.
const StatementDef P03472 = {"P03472",
                             "SELECT CarpTipo, CarpNro, AsoCarpTip, AsoCarpNro FROM FOLDER "
                             "WHERE CarpTipo = ? AND CarpNro = ?",
                             {b_char(4), b_long(9), b_char(4), b_long(9)},
                             {b_char(4), b_long(9)}};

}  // namespace

void pcarpaso(const std::string& type, long number, std::string& assoc_type, long& assoc_number) {
  Procedure p("PCARPASO", {.cancellable = true});
  Statement s = p.statement(P03472);
  s.set(1, type).set(2, number);
  p.first_row(s, [&](Statement& row) {
    assoc_type = row.s(3);
    assoc_number = row.i(4);
  });
}

}  // namespace brevant
