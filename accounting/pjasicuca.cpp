// pjasicuca: records the capital part of an instalment paid on a customer's
// capital folder: the customer's paid-in capital, and four lines "cuota
// capital" in the day's cash entry; a return of capital leaves a note on the
// customer instead of lines.
#include "accounting/accounting.h"

#include "accounting/texts.h"
#include "daemon/session/session.h"
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

using accounting::right;

const StatementDef P18362 = {"P18362",
                             "SELECT FIRST 1 F.CarpNro, F.CarpTipo, C.CTiPrC1, F.CarpCli FROM FOLDER F "
                             "INNER JOIN CARPTI C ON C.CarpTipo = F.CarpTipo WHERE F.CarpTipo = ? AND F.CarpNro = ? "
                             "ORDER BY F.CarpTipo, F.CarpNro",
                             {b_long(9), b_char(4), b_dec(15, 0), b_long(6)},
                             {b_char(4), b_long(9)}};
// Additive, so no read of the customer precedes it; a capital never set
// counts as 0.
const StatementDef P18363 = {"P18363",
                             "UPDATE DEUDOR SET DeudCapInt = NVL(DeudCapInt, 0) + ? WHERE Nro_deudor = ?", {},
                             {b_dec(14, 2), b_long(6)}};
const StatementDef P18364 = {"P18364",
                             "SELECT FIRST 1 ConNroPant, Con_pre, Cod_imputa, Cod_sector, Cod_seccio FROM CONAUT "
                             "WHERE Con_pre = 0 AND ConNroPant = ? ORDER BY Con_pre, ConNroPant",
                             {b_short(2), b_short(4), b_dec(8, 3), b_short(3), b_short(3)},
                             {b_short(2)}};

}  // namespace

void pjasicuca(const std::string& folder_type, long folder_number, const Decimal& amount, const Date& entry_date,
               const std::string& doc_type, long doc_number) {
  Procedure p("PJASICUCA", {.commits = true, .cancellable = true});
  long product = 0, customer = 0;
  Statement folder = p.statement(P18362);
  folder.set(1, folder_type).set(2, folder_number);
  p.first_row(folder, [&](Statement& row) {
    product = row.i(3);
    customer = row.i(4);
  });
  p.statement(P18363).set(1, amount).set(2, customer).execute();
  if (amount.is_zero()) return p.end();

  int station_branch = 0;
  pgetsucu(station_branch);
  long branch = station_branch;
  const std::string voucher = doc_type + "  " + right(doc_number, 6);

  if (amount < Decimal(0)) {
    std::string note = "Devuelve capital integrado " + qv_trim(voucher) + " por " + amount.abs().to_string(2);
    paudideu(customer, note);
    return p.end();
  }

  long entry = 0, user = 0;
  std::string form;
  pcassis("CYF", "S", entry_date, branch, entry, form, user);
  Decimal account;
  pgetvenimp(product, account);
  long sector = 0, section = 0;

  auto post = [&](const std::string& side) {
    LinePosting l;
    l.entry = entry;
    l.account = account;
    l.amount = amount;
    l.rate_date = entry_date;
    l.currency = 1;
    l.side = side;
    l.description = "cuota capital";
    l.voucher = voucher;
    l.branch = branch;
    l.folder_type = folder_type;
    l.folder_number = 0;
    l.sector = sector;
    l.section = section;
    l.form = "R";
    pgrlinew(l);
    branch = l.branch;
  };
  post("D");
  // An item without a row keeps the account, sector and section before it.
  const struct {
    long item;
    const char* side;
  } items[] = {{39, "H"}, {6, "D"}, {5, "H"}};
  for (const auto& it : items) {
    Statement conaut = p.statement(P18364);
    conaut.set(1, it.item);
    p.first_row(conaut, [&](Statement& row) {
      account = row.d(3);
      sector = row.i(4);
      section = row.i(5);
    });
    post(it.side);
  }
  p.end();
}

}  // namespace brevant
