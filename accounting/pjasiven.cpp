// pjasiven: posts a document settled by financial instruments into a given
// journal entry: the customer line for the document's total, one line per
// financial movement that names the document, and the exchange difference
// between the two.
#include "accounting/accounting.h"

#include <vector>

#include "accounting/texts.h"
#include "currency/procedures/currency.h"
#include "daemon/session/session.h"
#include "runtime/data/procedure.h"

namespace brevant {
namespace {

using accounting::begins;
using accounting::right;

// The document's key is written twice in the WHERE clause, so four parameters are bound: type,
// number, type, number.
const StatementDef P18412 = {
    "P18412",
    "SELECT FIRST 1 DocuNro, DocuTip, DocuMoneda, DocuFchEmi, DocuPend, DocuTotal, Nro_deudor, SucuCod, "
    "DocuAfcTip, DocuComent, DocuNAsie FROM DOCUME WHERE DocuTip = ? AND DocuNro = ? AND DocuTip = ? "
    "AND DocuNro = ? FOR UPDATE OF DocuNAsie",
    {b_long(7), b_char(7), b_short(2), b_date(), b_dec(12, 2), b_dec(12, 2), b_long(6), b_short(3), b_char(7),
     b_char(60), b_long(6)},
    {b_char(7), b_long(7), b_char(7), b_long(7)}};
const StatementDef P18413 = {"P18413", "SELECT Cod_imputa, Nom_deudor FROM DEUDOR WHERE Nro_deudor = ?",
                             {b_dec(8, 3), b_char(30)}, {b_long(6)}};
// Both joins are outer, so a ticket line still comes back when its product or subfamily has no
// row; the order by line number decides which flagged line is met first.
const StatementDef P18414 = {
    "P18414",
    "SELECT K.Cod_prod, P.Cod_famili, P.SFamCod, K.kvennro, K.kventip, K.kvenflag, S.Ven_Imputa, K.kvennrolin "
    "FROM KVENTA1 K LEFT OUTER JOIN PRODUC P ON P.Cod_prod = K.Cod_prod "
    "LEFT OUTER JOIN SUBFAM S ON S.Cod_famili = P.Cod_famili AND S.SFamCod = P.SFamCod "
    "WHERE K.kventip = ? AND K.kvennro = ? ORDER BY K.kventip, K.kvennro, K.kvennrolin",
    {b_dec(15, 0), b_short(3), b_long(6), b_long(7), b_char(7), b_char(1), b_dec(8, 3), b_long(9)},
    {b_char(7), b_long(7)},
    10};
const StatementDef P18415 = {"P18415", "UPDATE DOCUME SET DocuNAsie = ? WHERE DocuTip = ? AND DocuNro = ?", {},
                             {b_long(6), b_char(7), b_long(7)}};
const StatementDef P18416 = {"P18416",
                             "SELECT FIRST 1 ConNroPant, Con_pre, Cod_imputa, Cod_sector, Cod_seccio FROM CONAUT "
                             "WHERE Con_pre = 0 AND ConNroPant = ? ORDER BY Con_pre, ConNroPant",
                             {b_short(2), b_short(4), b_dec(8, 3), b_short(3), b_short(3)},
                             {b_short(2)}};
// Movements in instrument and movement order, so their lines come in the same
// order on every store.
const StatementDef P18417 = {
    "P18417",
    "SELECT M.SisCod, M.OpFiAsocNr, M.OpFiAsocTi, M.Cod_imputa, M.OFMvImport, O.OpFiImport, M.OpFiEmitNr, "
    "M.OpFiNro, M.OpFiTipo, M.OpFiMovimi FROM OFMOV M INNER JOIN OPFI O ON O.OpFiTipo = M.OpFiTipo "
    "AND O.OpFiNro = M.OpFiNro AND O.OpFiEmitNr = M.OpFiEmitNr "
    "WHERE M.OpFiAsocTi = ? AND M.OpFiAsocNr = ? AND M.SisCod = 'VEN' "
    "ORDER BY M.OpFiAsocTi, M.OpFiAsocNr, M.OpFiTipo, M.OpFiNro, M.OpFiEmitNr, M.OpFiMovimi",
    {b_char(3), b_char(14), b_char(7), b_dec(8, 3), b_dec(12, 2), b_dec(12, 2), b_long(6), b_char(14), b_char(7),
     b_short(3)},
    {b_char(7), b_char(14)},
    10,
    true};
const StatementDef P18418 = {"P18418",
                             "SELECT FIRST 1 OpFiEmitNr, OpFiNro, OpFiTipo, OpFiLibrad, Cod_moneda FROM OPFI "
                             "WHERE OpFiTipo = ? AND OpFiNro = ? AND OpFiEmitNr = ? "
                             "ORDER BY OpFiTipo, OpFiNro, OpFiEmitNr",
                             {b_long(6), b_char(14), b_char(7), b_char(30), b_short(2)},
                             {b_char(7), b_char(14), b_long(6)}};

// Filled by brace initialisation from a row of P18417, so the order of the members must match the
// order of the values pushed there.
struct Movement {
  Decimal account;
  Decimal amount;
  std::string type, number;
  long emitter = 0;
};

}  // namespace

// Only a previous status of -1 posts the customer line and the movements. With another status the
// two totals stay at zero, the document's own entry number is written back and the exchange
// difference is skipped. The form goes unchanged onto each line posted here.
void pjasiven(const std::string& doc_type, long doc_number, long entry, long previous_status,
              const Decimal& /*previous_pending*/, const std::string& form, const std::string& exchange_switch) {
  Procedure p("PJASIVEN", {});
  Decimal document_total;
  Decimal movements_total;

  long currency = 0, customer = 0, branch = 0, posted_entry = 0;
  Date issued;
  Decimal total;
  std::string affected_type, comment;
  Statement doc = p.statement(P18412);
  doc.set(1, doc_type).set(2, doc_number).set(3, doc_type).set(4, doc_number);
  const bool found = p.first_row(doc, [&](Statement& row) {
    currency = row.i(3);
    issued = row.date(4);
    total = row.d(6);
    customer = row.i(7);
    branch = row.i(8);
    affected_type = row.s(9);
    comment = row.s(10);
    posted_entry = row.i(11);
  });
  // Nothing has been written at this point, so an unknown document leaves the entry untouched.
  if (!found) return;

  Decimal account;
  std::string name;
  Statement deudor = p.statement(P18413);
  deudor.set(1, customer);
  p.first_row(deudor, [&](Statement& row) {
    account = row.d(1);
    name = row.s(2);
  });
  // Six characters of customer number, a space and 23 of the name make a concept of 30 characters.
  const std::string customer_concept = right(customer, 6) + " " + name.substr(0, 23);
  const std::string doc_voucher = doc_type + right(doc_number, 7);
  // Financial movements hold the document number as 14 characters of text, so the number is
  // widened to match that column before the search.
  const std::string association = right(doc_number, 14);
  long line_branch = branch;
  // The branch falls back in steps: the document's own, then the workstation's, then 1.
  if (line_branch == 0) {
    int station_branch = 0;
    pgetsucu(station_branch);
    line_branch = station_branch != 0 ? station_branch : 1;
  }

  const std::string affected4 = affected_type.substr(0, 4);
  // A document that affects nothing, or a ticket, may name that ticket in its comment: the type in
  // the first seven characters, the number in the next seven.
  if ((affected4 == "    " || affected4 == "TICK") && begins(comment, "TICK")) {
    const std::string ticket_type = comment.substr(0, 7);
    const long ticket_number = Decimal::from_text(comment.substr(7, 7)).to_integer();
    Statement lines = p.statement(P18414);
    lines.set(1, ticket_type).set(2, ticket_number);
    p.for_each(lines, [&](Statement& row) {
      // The first line flagged "C" gives its subfamily's sales account and ends the reading; if no
      // line has the flag, the customer's account stays.
      if (row.s(6) == "C") {
        account = row.d(7);
        return Row::Leave;
      }
      return Row::Next;
    });
  }
  pauxrub("DXV", customer, currency, account);

  // For a refund the customer line is a debit and the movements are credits; for other documents
  // it is the reverse.
  const bool refund = begins(doc_type, "DEVO");
  const std::string movement_side = refund ? "H" : "D";
  // Each line shares the entry, the issue date and the form. The branch is read back after the
  // posting, so a branch changed there is carried to the next line.
  auto post = [&](const Decimal& line_account, const Decimal& amount, long amount_currency, const std::string& side,
                  const std::string& line_concept, const std::string& voucher, long sector, long section) {
    LinePosting l;
    l.entry = entry;
    l.account = line_account;
    l.amount = amount;
    l.rate_date = issued;
    l.currency = amount_currency;
    l.side = side;
    l.description = line_concept;
    l.voucher = voucher;
    l.branch = line_branch;
    l.sector = sector;
    l.section = section;
    l.form = form;
    pgrlinew(l);
    line_branch = l.branch;
  };

  long store_entry = posted_entry;
  if (previous_status == -1) {
    document_total = total;
    post(account, total, currency, refund ? "D" : "H", customer_concept, doc_voucher, 0, 0);
    store_entry = entry;
    // The movements are read in full first: every posting commits.
    std::vector<Movement> movements;
    Statement moves = p.statement(P18417);
    moves.set(1, doc_type).set(2, association);
    p.for_each(moves, [&](Statement& row) {
      // A movement without an amount of its own counts for the instrument's whole amount: 0 on an
      // instrument of 500 posts 500.
      Decimal amount = row.d(5).is_zero() ? row.d(6) : row.d(5);
      movements.push_back({row.d(4), amount, row.s(9), row.s(8), row.i(7)});
      return Row::Next;
    });
    for (const Movement& m : movements) {
      long instrument_currency = 0;
      Statement opfi = p.statement(P18418);
      opfi.set(1, m.type).set(2, m.number).set(3, m.emitter);
      p.first_row(opfi, [&](Statement& row) { instrument_currency = row.i(5); });
      const std::string voucher = fit_width(m.type, 7) + fit_width(m.number, 14) + right(m.emitter, 6);
      post(m.account, m.amount, instrument_currency, movement_side, customer_concept, voucher, 0, 0);
      // The line is posted in the instrument's currency, but the total is kept in the document's,
      // converted at the issue date, so that the two totals can be compared.
      if (instrument_currency == currency) {
        movements_total += m.amount;
      } else {
        Decimal converted;
        pxchange(m.amount, instrument_currency, currency, issued, "<", converted);
        movements_total += converted;
      }
    }
  }
  // Runs for every document found: after a posting it stores the given entry, otherwise the number
  // the document already had.
  p.statement(P18415).set(1, store_entry).set(2, doc_type).set(3, doc_number).execute();

  if (exchange_switch != "S" || document_total == movements_total) return;
  Decimal amount;
  std::string side;
  long item = 0;
  // The difference goes on the side that is short. For a plain document of 1000 against movements
  // of 980, credits exceed debits by 20, so 20 is debited with item 1; movements of 1030 give a
  // credit of 30 with item 2. A refund exchanges both sides and items.
  if (document_total > movements_total) {
    amount = document_total - movements_total;
    side = movement_side;
    item = refund ? 2 : 1;
  } else {
    amount = movements_total - document_total;
    side = accounting::other_side(movement_side);
    item = refund ? 1 : 2;
  }
  // With a movement total of zero the item is exchanged but the side is kept: a plain document of
  // 500 debits 500 with item 2 instead of item 1.
  if (movements_total.is_zero()) item = item == 1 ? 2 : 1;
  Decimal item_account;
  long sector = 0, section = 0;
  Statement conaut = p.statement(P18416);
  conaut.set(1, item);
  p.first_row(conaut, [&](Statement& row) {
    item_account = row.d(3);
    sector = row.i(4);
    section = row.i(5);
  });
  post(item_account, amount, currency, side, "Por Diferencia de Cambio", doc_type + " " + right(doc_number, 6),
       sector, section);
}

}  // namespace brevant
