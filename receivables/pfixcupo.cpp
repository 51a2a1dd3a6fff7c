// Coupon settlement: every pending coupon of a number whose value matches the
// amount paid with it is marked redeemed, with who, when and in which
// document. Commits.
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {
// Collects only the FichaCod values under which the coupon number occurs; together with the
// number, each one addresses a row for k_lock.
const StatementDef k_coupons = {"P12363",
                                "SELECT FichaCod, CupNro FROM CUPONES WHERE CupNro = ? ORDER BY CupNro",
                                {b_char(14), b_char(14)},
                                {b_char(14)},
                                10};
// The FOR UPDATE list names the same six columns that k_update writes, so the two must change
// together.
const StatementDef k_lock = {"P12362",
                             "SELECT FIRST 1 CupNro, CupStat, CupkImp, CupCajero, CupStamp2, CupkFch2, CupkTip2, "
                             "CupkNro2, FichaCod FROM CUPONES WHERE FichaCod = ? AND CupNro = ? "
                             "FOR UPDATE OF CupStat, CupCajero, CupStamp2, CupkFch2, CupkTip2, CupkNro2",
                             {b_char(14), b_int(2), b_dec(12, 2), b_int(3), b_datetime(), b_date(), b_char(7),
                              b_long(7), b_char(14)},
                             {b_char(14), b_char(14)}};
const StatementDef k_update = {"P12364",
                               "UPDATE CUPONES SET CupStat = ?, CupCajero = ?, CupStamp2 = ?, CupkFch2 = ?, "
                               "CupkTip2 = ?, CupkNro2 = ? WHERE FichaCod = ? AND CupNro = ?",
                               {},
                               {b_int(2), b_int(3), b_datetime(), b_date(), b_char(7), b_long(7), b_char(14),
                                b_char(14)}};
// Only a coupon at -1 can be redeemed; one already at 0 keeps its cashier, stamp and document when
// the procedure is run again.
constexpr long k_pending = -1;
constexpr long k_redeemed = 0;
}  // namespace

void pfixcupo(const std::string& coupon, const Decimal& amount, long user, const DateTime& stamp,
              const std::string& doc_type, long doc_number) {
  Procedure p("PFIXCUPO", {.commits = true, .cancellable = false});
  // Both sides are compared without decimals, so a coupon of 100.20 matches a payment of 100.40.
  const Decimal paid = amount.round_whole();

  // The rows are read in full first: the for-update reads below work on the
  // same connection.
  std::vector<std::string> files;
  Statement all = p.statement(k_coupons);
  all.set(1, coupon);
  p.for_each(all, [&](Statement& row) {
    files.push_back(row.s(1));
    return Row::Next;
  });

  for (const std::string& file : files) {
    Statement lock = p.statement(k_lock);
    lock.set(1, file).set(2, coupon);
    // A row gone since the first read is skipped, though its statement is still closed below.
    if (lock.fetch_first() == k_qv_ok) {
      // Loaded with the stored values because the update writes all six columns whether or not the
      // coupon matches; a coupon that does not match gets its own values back.
      long status = lock.i(2), cashier = lock.i(4), number = lock.i(8);
      DateTime when = lock.dt(5);
      Date day = lock.date(6);
      std::string type = lock.s(7);
      if (status == k_pending && lock.d(3).round_whole() == paid) {
        status = k_redeemed;
        cashier = user;
        when = stamp;
        // Taken from the same stamp, so the redemption day and time agree.
        day = stamp.date;
        type = doc_type;
        number = doc_number;
      }
      Statement upd = p.statement(k_update);
      upd.set(1, status).set(2, cashier).set(3, when).set(4, day).set(5, type).set(6, number);
      upd.set(7, file).set(8, coupon);
      upd.execute();
    }
    // Closed only after the update, so the row is read and rewritten under one open for-update
    // statement.
    lock.close();
    qv_rptcw(k_cancel_question, k_cancel_text, p.usercancel);
    // A cancel takes effect between coupons: the one in hand is complete, later ones stay as they
    // were, and p.end() still runs.
    if (p.usercancel) break;
  }
  p.end();
}

}  // namespace brevant
