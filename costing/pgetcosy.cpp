// pgetcosy: a product's unit cost at a date by a cost criterion, read from the
// costs its stock movements carry (newest first, in widening windows), or
// recomputed from the last inventory when the stock preferences ask for it.
#include "costing/costing.h"

#include "currency/procedures/currency.h"
#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"

namespace brevant {
namespace {

const char* const k_program = "PGETCOSY";

const StatementDef P14012 = {"P14012", "SELECT FIRST 1 SPrfCod, SPrfAbrDsc FROM SPRF WHERE SPrfCod = 0",
                             {b_short(4), b_char(1)}, {}};
const StatementDef P14013 = {
    "P14013",
    "SELECT FIRST 1 PRODUC.Cod_famili, PRODUC.SFamCod, PRODUC.Cod_prod, SUBFAM.Com_imputa FROM PRODUC "
    "LEFT OUTER JOIN SUBFAM ON PRODUC.Cod_famili = SUBFAM.Cod_famili AND PRODUC.SFamCod = SUBFAM.SFamCod "
    "WHERE PRODUC.Cod_prod = ?",
    {b_int(3), b_int(6), b_int(15), b_dec(8, 3)},
    {b_int(15)}};

#define BREVANT_STKMOV_COLUMNS                                                                              \
  "SELECT StkMFech, Cod_prod, SisCod, StkMCMNPon, StkMCMOPon, StkMCUSPon, StkMTipo, StkMLogCan, StkMNro, " \
  "StkMCMNUCo, StkMCMOUCo, StkMCUSUCo, StkMOriCan, StkMCuen, StkMLin, Cod_deposi FROM STKMOV "
#define BREVANT_STKMOV_ORDER " ORDER BY Cod_prod, StkMFech DESC, StkMOriCan"

const std::vector<Bind> k_movement_columns = {
    b_date(),     b_int(15),   b_char(3),    b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_char(7), b_dec(11, 3),
    b_int(7),     b_dec(13, 4), b_dec(13, 4), b_dec(13, 4), b_dec(11, 3), b_int(6),     b_int(3),  b_int(3)};

const StatementDef P14014 = {
    "P14014", BREVANT_STKMOV_COLUMNS "WHERE Cod_prod = ? AND StkMFech <= ? AND StkMFech >= ?" BREVANT_STKMOV_ORDER,
    k_movement_columns, {b_int(15), b_date(), b_date()}, 10};
const StatementDef P14015 = {
    "P14015", BREVANT_STKMOV_COLUMNS "WHERE Cod_prod = ? AND StkMFech <= ? AND StkMFech >= ?" BREVANT_STKMOV_ORDER,
    k_movement_columns, {b_int(15), b_date(), b_date()}, 10};
// The oldest window is read at most until its bound of 450 movements
// without a cost is passed: 451 rows.
const StatementDef P14016 = {"P14016",
                             "SELECT FIRST 451 StkMFech, Cod_prod, SisCod, StkMCMNPon, StkMCMOPon, StkMCUSPon, StkMTipo, "
                             "StkMLogCan, StkMNro, StkMCMNUCo, StkMCMOUCo, StkMCUSUCo, StkMOriCan, StkMCuen, StkMLin, "
                             "Cod_deposi FROM STKMOV WHERE Cod_prod = ? AND StkMFech <= ?" BREVANT_STKMOV_ORDER,
                             k_movement_columns, {b_int(15), b_date()}, 10};
// The newest window again, as the scan's reads of it end: the first movement
// that carries an average cost (an index holds only those), how many
// movements there are up to one past the scan's bound, and the last one.
const StatementDef P14018 = {
    "P14018",
    "SELECT FIRST 1 StkMFech, Cod_prod, SisCod, StkMCMNPon, StkMCMOPon, StkMCUSPon FROM STKMOV "
    "WHERE Cod_prod = ? AND StkMFech <= ? AND StkMFech >= ? AND StkMCMNPon > 0" BREVANT_STKMOV_ORDER,
    {b_date(), b_int(15), b_char(3), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4)},
    {b_int(15), b_date(), b_date()}};
const StatementDef P14019 = {"P14019",
                             "SELECT FIRST 151 StkMFech FROM STKMOV WHERE Cod_prod = ? AND StkMFech <= ? AND StkMFech >= ?",
                             {b_date()}, {b_int(15), b_date(), b_date()}, 151};
// The same count for the second window, whose bound is 300 movements with
// those of the newest window.
const StatementDef P140111 = {"P140111",
                              "SELECT FIRST 301 StkMFech FROM STKMOV WHERE Cod_prod = ? AND StkMFech <= ? AND StkMFech >= ?",
                              {b_date()}, {b_int(15), b_date(), b_date()}, 301};
const StatementDef P140110 = {
    "P140110",
    "SELECT FIRST 1 StkMFech, Cod_prod, SisCod, StkMCMNPon, StkMCMOPon, StkMCUSPon FROM STKMOV "
    "WHERE Cod_prod = ? AND StkMFech <= ? AND StkMFech >= ? ORDER BY Cod_prod DESC, StkMFech, StkMOriCan DESC",
    {b_date(), b_int(15), b_char(3), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4)},
    {b_int(15), b_date(), b_date()}};
const StatementDef P14017 = {
    "P14017",
    "SELECT FIRST 1 CarpTipo, RasiNro, RasiTip FROM TRASIE WHERE RasiTip = ? AND RasiNro = ? AND CarpTipo = 'CIMP' "
    "ORDER BY RasiTip, RasiNro",
    {b_char(4), b_int(7), b_char(7)},
    {b_char(7), b_int(7)}};

#undef BREVANT_STKMOV_COLUMNS
#undef BREVANT_STKMOV_ORDER

bool begins_with(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The scan over the three windows, with the shared counter of movements read
// without finding a cost.
class Scan {
 public:
  Scan(Procedure& p, const std::string& criterion, bool folder_check, const std::string& exclusion_system,
       const Date& exclusion_date)
      : p_(p), criterion_(criterion), folder_check_(folder_check), excl_system_(exclusion_system),
        excl_date_(exclusion_date) {}

  // Reads one window; `limit` stops the reading once the counter exceeds it
  // (0: no limit inside the window).
  void window(Statement& s, int limit) {
    p_.for_each(s, [&](Statement& row) {
      if (!(row.date(1) == excl_date_ && begins_with(row.s(3), excl_system_))) take(row);
      if (mn > Decimal(0)) {
        found = true;
        return Row::Leave;
      }
      ++counter;
      return limit > 0 && counter > limit ? Row::Leave : Row::Next;
    });
  }

  Decimal mn, mo, us;
  bool found = false;
  int counter = 0;

 private:
  void take(Statement& row) {
    if (criterion_ == "POND" || criterion_ == "HIST") {
      mn = row.d(4);
      mo = row.d(5);
      us = row.d(6);
    } else if (criterion_ == "UCOM" && row.d(8) > Decimal(0) && is_purchase(row)) {
      mn = row.d(10);
      mo = row.d(11);
      us = row.d(12);
    }
  }
  bool is_purchase(Statement& row) {
    if (row.s(3) == "COM") return true;
    if (!begins_with(row.s(7), "TING")) return false;
    if (!folder_check_) return true;
    Statement t = p_.statement(P14017);
    t.set(1, row.s(7)).set(2, row.i(9));
    return p_.first_row(t, [](Statement&) {});
  }

  Procedure& p_;
  std::string criterion_;
  bool folder_check_;
  std::string excl_system_;
  Date excl_date_;
};

// The scan's answer from one of its first two windows (movements dated from
// `lower` to `upper`), read so that the work does not grow with the
// product's history: the first movement there with a cost ends the scan;
// without one, more than `bound` movements end it at the window's last
// movement. False when the scan must read on: the window holds at most
// `bound` movements (read in full then, as they are few), or the movement
// found is one the caller passes over (the scan then reads past it).
bool window_answer(Procedure& p, long product, const Date& upper, const Date& lower, int bound,
                   const StatementDef& count_def, const std::string& excl_system, const Date& excl_date,
                   Decimal& mn, Decimal& mo, Decimal& us) {
  bool passed_over = false;
  auto answer = [&](Statement& row) {
    passed_over = row.date(1) == excl_date && begins_with(row.s(3), excl_system);
    mn = row.d(4);
    mo = row.d(5);
    us = row.d(6);
  };
  auto usable = [&] {
    if (!passed_over) return true;
    mn = mo = us = Decimal();
    return false;
  };
  Statement first = p.statement(P14018);
  first.set(1, product).set(2, upper).set(3, lower);
  if (p.first_row(first, answer)) return usable();
  Statement few = p.statement(count_def);
  few.set(1, product).set(2, upper).set(3, lower);
  int count = 0;
  p.for_each(few, [&](Statement&) {
    ++count;
    return Row::Next;
  });
  if (count <= bound) return false;
  Statement last = p.statement(P140110);
  last.set(1, product).set(2, upper).set(3, lower);
  p.first_row(last, answer);
  return usable();
}

}  // namespace

void pgetcosy(long product, const std::string& criterion_in, const Date& date, Decimal& cost_mn, Decimal& cost_mo,
              Decimal& cost_us, const std::string& exclusion_system, const Date& exclusion_date) {
  Procedure p(k_program, {.commits = false, .cancellable = false});
  std::string criterion = fit_width(criterion_in, 4);
  bool folder_check = criterion == "URUT";
  if (folder_check) criterion = "UCOM";
  cost_mn = cost_mo = cost_us = Decimal();

  if (criterion == "FIFO") {
    pgetcosfifo(product, date, cost_mn, cost_mo, cost_us);
    return;
  }

  std::string abr;
  Statement pref = p.statement(P14012);
  p.first_row(pref, [&](Statement& row) { abr = row.s(2); });

  if (abr == "X") {
    Decimal quantity, avg_mn, avg_us, last_mn, last_us;
    long packages = 0;
    Date last_date;
    pcalc2015(date, "", product, quantity, packages, avg_mn, avg_us, last_mn, last_us, last_date);
    bool last_purchase = criterion == "UCOM";
    cost_mn = last_purchase ? last_mn : avg_mn;
    cost_us = last_purchase ? last_us : avg_us;
    long own = 0;
    Statement prod = p.statement(P14013);
    prod.set(1, product);
    p.first_row(prod, [&](Statement& row) { pgetmone(row.d(4), own); });
    if (own == k_national_currency)
      cost_mo = cost_mn;
    else if (own == k_dollar)
      cost_mo = cost_us;
    else
      pxchange(cost_mn, k_national_currency, own, date, "<=", cost_mo);
    return;
  }

  const Date m1 = qvfaddmw(date, -1), m6 = qvfaddmw(date, -6);
  Scan scan(p, criterion, folder_check, exclusion_system, exclusion_date);
  const bool averages = criterion == "POND" || criterion == "HIST";
  if (averages && window_answer(p, product, date, m1, 150, P14019, exclusion_system, exclusion_date, cost_mn,
                                cost_mo, cost_us))
    return;
  Statement w1 = p.statement(P14014);
  w1.set(1, product).set(2, date).set(3, m1);
  scan.window(w1, 0);
  if (!scan.found && scan.counter <= 150 && scan.mn.is_zero()) {
    if (averages && window_answer(p, product, m1, m6, 300 - scan.counter, P140111, exclusion_system,
                                  exclusion_date, cost_mn, cost_mo, cost_us))
      return;
    Statement w2 = p.statement(P14015);
    w2.set(1, product).set(2, m1).set(3, m6);
    scan.window(w2, 0);
    if (!scan.found && scan.counter <= 300 && scan.mn.is_zero()) {
      Statement w3 = p.statement(P14016);
      w3.set(1, product).set(2, m6);
      scan.window(w3, 450);
    }
  }
  cost_mn = scan.mn;
  cost_mo = scan.mo;
  cost_us = scan.us;
}

}  // namespace brevant
