// pactlotes: applies the pending lot rows of one stock movement line to the
// lots, their stock per depot and the pallets, marks them applied and moves
// rows recorded under another depot to the movement's depot; then commits.
#include "costing/costing.h"

#include <vector>

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// A negative StkLStat marks a row as pending. The account is bound twice: 0 in both places makes
// the second test true and takes the rows of every account.
const StatementDef P00163 = {
    "P00163",
    "SELECT Cod_deposi, LoteCod, PallNro, SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin FROM STKLOT "
    "WHERE SisCod = ? AND StkMTipo = ? AND StkMNro = ? AND StkMLin = ? AND (StkMCuen = ? OR 0 = ?) "
    "AND StkLStat < 0 ORDER BY SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin",
    {b_int(3), b_char(15), b_int(6), b_char(3), b_char(7), b_int(7), b_int(6), b_int(3)},
    {b_char(3), b_char(7), b_int(7), b_int(3), b_int(6), b_int(6)},
    10,
    true};
// Reads one row again by its full key, for update, so that its status is judged on current data
// and not on what the scan fetched.
const StatementDef P00162 = {
    "P00162",
    "SELECT FIRST 1 SisCod, StkMTipo, StkMNro, StkMLin, StkLStat, StkMCuen, StkLCant, Cod_deposi, LoteCod, "
    "LoteProd, StkLBlts, PallNro, LoteMovFec FROM STKLOT WHERE SisCod = ? AND StkMTipo = ? AND StkMNro = ? "
    "AND StkMLin = ? AND StkMCuen = ? AND Cod_deposi = ? AND LoteCod = ? AND PallNro = ? "
    "FOR UPDATE OF StkLStat, StkLCant, StkLBlts, LoteMovFec",
    {b_char(3), b_char(7), b_int(7), b_int(3), b_int(2), b_int(6), b_dec(11, 3), b_int(3), b_char(15), b_int(15),
     b_int(6), b_int(6), b_date()},
    {b_char(3), b_char(7), b_int(7), b_int(3), b_int(6), b_int(3), b_char(15), b_int(6)}};
const StatementDef P00167 = {
    "P00167",
    "SELECT FIRST 1 LoteCod, Cod_prod, LoteCant, LoteBlts, LoteStkP, LoteStkB FROM LOTES "
    "WHERE Cod_prod = ? AND LoteCod = ? FOR UPDATE OF LoteCant, LoteBlts, LoteStkP, LoteStkB",
    {b_char(15), b_int(15), b_dec(11, 3), b_int(6), b_dec(11, 3), b_int(6)},
    {b_int(15), b_char(15)}};
const StatementDef P00168 = {
    "P00168",
    "UPDATE LOTES SET LoteCant = ?, LoteBlts = ?, LoteStkP = ?, LoteStkB = ? WHERE Cod_prod = ? AND LoteCod = ?",
    {},
    {b_dec(11, 3), b_int(6), b_dec(11, 3), b_int(6), b_int(15), b_char(15)}};
const StatementDef P00169 = {"P00169", "UPDATE PALLETS SET PallDepo = ? WHERE PallNro = ?", {}, {b_int(3), b_int(6)}};
const StatementDef P001610 = {
    "P001610", "INSERT INTO LOTDEP (Cod_prod, LoteCod, Cod_deposi, LoteStkD, LoteStBD) VALUES (?, ?, ?, ?, ?)", {},
    {b_int(15), b_char(15), b_int(3), b_dec(11, 3), b_int(6)}};
const StatementDef P001611 = {
    "P001611",
    "UPDATE LOTDEP SET LoteStkD = LoteStkD + ?, LoteStBD = LoteStBD + ? "
    "WHERE Cod_prod = ? AND LoteCod = ? AND Cod_deposi = ?",
    {},
    {b_dec(11, 3), b_int(6), b_int(15), b_char(15), b_int(3)}};
const StatementDef P00165 = {
    "P00165",
    "UPDATE STKLOT SET StkLStat = ?, StkLCant = ?, StkLBlts = ?, LoteMovFec = ? WHERE SisCod = ? AND StkMTipo = ? "
    "AND StkMNro = ? AND StkMLin = ? AND StkMCuen = ? AND Cod_deposi = ? AND LoteCod = ? AND PallNro = ?",
    {},
    {b_int(2), b_dec(11, 3), b_int(6), b_date(), b_char(3), b_char(7), b_int(7), b_int(3), b_int(6), b_int(3),
     b_char(15), b_int(6)}};
const StatementDef P00164 = {
    "P00164",
    "DELETE FROM STKLOT WHERE SisCod = ? AND StkMTipo = ? AND StkMNro = ? AND StkMLin = ? AND StkMCuen = ? "
    "AND Cod_deposi = ? AND LoteCod = ? AND PallNro = ?",
    {},
    {b_char(3), b_char(7), b_int(7), b_int(3), b_int(6), b_int(3), b_char(15), b_int(6)}};
// StkMCuen comes before StkMLin here, the reverse of the key order in P00162, P00164 and P00165;
// the bindings by position must follow it.
const StatementDef P00166 = {
    "P00166",
    "INSERT INTO STKLOT (SisCod, StkMTipo, StkMNro, StkMCuen, StkMLin, Cod_deposi, LoteCod, PallNro, LoteProd, "
    "LoteMovFec, StkLCant, StkLStat, StkLBlts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
    {},
    {b_char(3), b_char(7), b_int(7), b_int(6), b_int(3), b_int(3), b_char(15), b_int(6), b_int(15), b_date(),
     b_dec(11, 3), b_int(2), b_int(6)}};

// A row found under another depot: deleted there, written again applied in
// the movement's depot once the scan is over.
struct MovedRow {
  long product;
  std::string lot;
  long pallet;
  Decimal quantity;
  long packages;
  long account;
  long depot;  // where it was recorded
};

}  // namespace

// Each pending row goes through the same steps in one pass: lot totals, pallet, depot stock, then
// the row itself. Stock goes to the depot given here, whatever depot the row was recorded under.
// Applied rows have status 0, so a second call for the same line finds only what is still pending.
void pactlotes(const std::string& system, const std::string& doc_type, long doc_number, long account, long line,
               long depot, const Decimal& quantity, const Date& date) {
  Procedure p("PACTLOTES", {.commits = true, .cancellable = false});
  // Only the first four characters count, so longer types beginning with TMOV are transfers too; a
  // shorter type compares unequal.
  const bool transfer = doc_type.compare(0, 4, "TMOV") == 0;
  std::vector<MovedRow> moved;

  Statement scan = p.statement(P00163);
  scan.set(1, system).set(2, doc_type).set(3, doc_number).set(4, line).set(5, account).set(6, account);
  p.for_each(scan, [&](Statement& pending) {
    const long row_account = pending.i(7), row_depot = pending.i(1), pallet = pending.i(3);
    const std::string lot = pending.s(2);
    Statement row = p.statement(P00162);
    row.set(1, system).set(2, doc_type).set(3, doc_number).set(4, line).set(5, row_account).set(6, row_depot);
    row.set(7, lot).set(8, pallet);
    p.first_row(row, [&](Statement& r) {
      if (r.i(5) >= 0) return;  // applied meanwhile
      const Decimal qty = r.d(7);
      const long blts = r.i(11), product = r.i(10);
      // The row keeps its negative status. With a movement of -3, a row of +3 waits and a row of
      // -3 applies; a movement of 0 takes only rows of 0.
      if (transfer && quantity.sign() != qty.sign()) return;  // the other side of the transfer applies it

      Statement lote = p.statement(P00167);
      lote.set(1, product).set(2, lot);
      // Without a LOTES row the body does not run and no lot is created, yet the depot stock and
      // the row below are still handled.
      p.first_row(lote, [&](Statement& l) {
        Decimal cant = l.d(3), stkp = l.d(5) + qty;
        long lblts = l.i(4), stkb = l.i(6) + blts;
        // Sales leave LoteCant and LoteBlts as read and change only the stock pair: a lot of 10
        // with a row of -2 ends at LoteCant 10 and LoteStkP 8. Under another system both become 8.
        if (system != "VEN") {
          cant += qty;
          lblts += blts;
        }
        Statement upd = p.statement(P00168);
        upd.set(1, cant).set(2, lblts).set(3, stkp).set(4, stkb).set(5, product).set(6, lot);
        upd.execute();
      });

      // Only incoming goods carry the pallet to this depot; 0 means the row has no pallet.
      if (qty > Decimal(0) && pallet != 0) {
        Statement pall = p.statement(P00169);
        pall.set(1, depot).set(2, pallet);
        pall.execute();
      }

      Statement ins = p.statement(P001610);
      ins.set(1, product).set(2, lot).set(3, depot).set(4, qty).set(5, blts);
      // Insert first, add on a duplicate key: rows of 4 and 3 for a new lot store 4, then make it
      // 7.
      if (p.insert(ins) == k_qv_duplicate) {
        Statement add = p.statement(P001611);
        add.set(1, qty).set(2, blts).set(3, product).set(4, lot).set(5, depot);
        add.execute();
      }

      // The depot is part of the row's key. A row already under the right one is updated in place;
      // otherwise it has to be deleted and written anew.
      if (row_depot == depot) {
        Statement done = p.statement(P00165);
        done.set(1, 0L).set(2, qty).set(3, blts).set(4, date).set(5, system).set(6, doc_type).set(7, doc_number);
        done.set(8, line).set(9, row_account).set(10, row_depot).set(11, lot).set(12, pallet);
        done.execute();
      } else {
        moved.push_back({product, lot, pallet, qty, blts, row_account, row_depot});
        Statement del = p.statement(P00164);
        del.set(1, system).set(2, doc_type).set(3, doc_number).set(4, line).set(5, row_account).set(6, row_depot);
        del.set(7, lot).set(8, pallet);
        del.execute();
      }
    });
    return Row::Next;
  });

  for (const MovedRow& m : moved) {
    Statement ins = p.statement(P00166);
    ins.set(1, system).set(2, doc_type).set(3, doc_number).set(4, m.account).set(5, line).set(6, depot);
    ins.set(7, m.lot).set(8, m.pallet).set(9, m.product).set(10, date).set(11, m.quantity).set(12, 0L);
    ins.set(13, m.packages);
    // A row of that key already in the movement's depot stays as it is; the
    // moved row is then kept, applied, in the depot it came from, so the
    // record of what moved the lot is not lost.
    if (p.insert(ins) == k_qv_duplicate) {
      // Only the depot is bound again; the other values stay from the first attempt. The key is
      // free, as the scan deleted that row above.
      ins.set(6, m.depot);
      p.insert(ins);
    }
  }
  // Comes after the inserts, so that a moved row's delete and its new copy belong to the same
  // commit.
  p.end();
}

}  // namespace brevant
