// pgetuiff: the newest physical inventory of a depot before a date.
// pcalc2015: a product's quantity, averages and last purchase at the end of a
// date, recomputed from the last global inventory and the movements after it.
#include "costing/costing.h"

#include <cstdio>

#include "runtime/data/procedure.h"

namespace brevant {
namespace {

// Ascending order matters: the caller keeps the last row it sees. The date itself is excluded.
const StatementDef P16162 = {
    "P16162", "SELECT Cod_deposi, InvFFch FROM INVEFI WHERE Cod_deposi = ? AND InvFFch < ? ORDER BY Cod_deposi, InvFFch",
    {b_short(3), b_date()}, {b_short(3), b_date()}, 10};

const StatementDef P02572 = {
    "P02572",
    "SELECT FIRST 1 Cod_prod, Cod_deposi, InvFFch, InvFCant, InvFBlts, InvFPondMN, InvFPondMC, InvFUComMN, "
    "InvFUComMC, InvFUComFc FROM INVFIS WHERE InvFFch = ? AND Cod_deposi = 0 AND Cod_prod = ?",
    {b_int(15), b_short(3), b_date(), b_dec(11, 3), b_long(9), b_dec(13, 4), b_dec(13, 4), b_dec(13, 4),
     b_dec(13, 4), b_date()},
    {b_date(), b_int(15)}};

// The rows must come in StkmOrden order, since each average depends on the movements before it.
// Both limits are inclusive.
const StatementDef P02573 = {
    "P02573",
    "SELECT StkmOrden, Cod_prod, StkMLogCan, StkMBltCan, StkMCMNUCo, SisCod, StkMTipo, StkMCUSUCo, StkMFech, "
    "StkMNro, StkMCuen, StkMLin, Cod_deposi FROM STKMOV WHERE Cod_prod = ? AND StkmOrden >= ? AND StkmOrden <= ? "
    "ORDER BY Cod_prod, StkmOrden",
    {b_char(20), b_int(15), b_dec(11, 3), b_long(9), b_dec(13, 4), b_char(3), b_char(7), b_dec(13, 4), b_date(),
     b_int(7), b_int(6), b_int(3), b_short(3)},
    {b_int(15), b_char(20), b_char(20)},
    10};

bool begins_with(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Fixed widths make text order equal date order: 5 March 2024 gives 20240305.
std::string eight_digits(const Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year % 10000, d.month % 100, d.day % 100);
  return buf;
}

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

// Each row overwrites the result, so the newest date remains. With no inventory the caller's value
// stays as it was, which is why callers start from an empty Date.
void pgetuiff(long depot, const Date& date, Date& inventory_date) {
  Procedure p("PGETUIFF", {.commits = false, .cancellable = true});
  Statement s = p.statement(P16162);
  s.set(1, depot).set(2, date);
  p.for_each(s, [&](Statement& row) {
    inventory_date = row.date(2);
    return Row::Next;
  });
}

void pcalc2015(const Date& date, const std::string& order_key, long product, Decimal& quantity, long& packages,
               Decimal& average_mn, Decimal& average_us, Decimal& last_mn, Decimal& last_us, Date& last_date) {
  Procedure p("PCALC2015", {.commits = false, .cancellable = false});
  quantity = average_mn = average_us = last_mn = last_us = Decimal();
  packages = 0;
  last_date = Date();
  const bool keyed = !blank(order_key);

  Date end = date;
  // Without a date, the day is taken from an order key that begins with eight digits. The search
  // result is also at least 8 when every character is a digit, as npos is the largest value.
  if (date.empty() && keyed && order_key.size() >= 8 &&
      order_key.find_first_not_of("0123456789") >= 8) {
    end = Date(std::stoi(order_key.substr(0, 4)), std::stoi(order_key.substr(4, 2)), std::stoi(order_key.substr(6, 2)));
  }

  Date start;
  // The search excludes its date, so one day is added to let an inventory of the end day itself
  // count.
  pgetuiff(0, end.add_days(1), start);
  const bool from_inventory = !start.empty();
  if (from_inventory) {
    Statement inv = p.statement(P02572);
    inv.set(1, start).set(2, product);
    p.first_row(inv, [&](Statement& row) {
      quantity = row.d(4);
      packages = row.i(5);
      average_mn = row.d(6);
      average_us = row.d(7);
      last_mn = row.d(8);
      last_us = row.d(9);
      last_date = row.date(10);
    });
    if (average_mn < Decimal(0) || average_us < Decimal(0)) average_mn = average_us = Decimal();
  }

  Decimal total_mn = quantity * average_mn, total_us = quantity * average_us;
  bool fell_back = false;  // the stock or its value went to zero or below

  // The inventory day's movements are in its count: the lower bound skips them.
  const std::string lower = from_inventory ? eight_digits(start) + "z" : std::string();
  // The key takes precedence over the date. Otherwise the z, which sorts after digits, lets in the
  // keys that continue that day's digits.
  const std::string upper = keyed ? order_key : date.empty() ? std::string() : eight_digits(date) + "z";
  if (!keyed && date.empty()) return;

  Statement moves = p.statement(P02573);
  moves.set(1, product).set(2, lower).set(3, upper);
  p.for_each(moves, [&](Statement& m) {
    const Decimal qty = m.d(3);
    const Decimal uco_mn = m.d(5), uco_us = m.d(8);
    const std::string system = m.s(6), type = m.s(7);
    quantity += qty;
    packages += m.i(4);
    // Only such a row renews the last purchase price; transfers and rows without a price do not.
    const bool purchase = (system == "COM" || begins_with(system, "ST")) && qty > Decimal(0) &&
                          uco_mn > Decimal(0) && !begins_with(type, "TMOV");
    if (purchase) {
      last_mn = uco_mn;
      last_us = uco_us;
      last_date = m.date(9);
    }
    if (fell_back && quantity <= Decimal(0)) {
      total_mn = total_us = Decimal();
    } else if (purchase || system == "COM") {
      // COM rows that are no purchase, such as negative ones, also count at their own price.
      total_mn += qty * uco_mn;
      total_us += qty * uco_us;
    } else {
      // Valued at the running average, so the average does not move: 10 units worth 50 less 4
      // leave 6 worth 30, still 5 each.
      total_mn += qty * average_mn;
      total_us += qty * average_us;
    }
    if (total_mn < Decimal(0) || total_us < Decimal(0)) {
      average_mn = last_mn;
      average_us = last_us;
      fell_back = true;
    } else if (quantity > Decimal(0) && !fell_back) {
      average_mn = total_mn / quantity;
      average_us = total_us / quantity;
    } else if (quantity > Decimal(0)) {
      // Stock is back above zero, so all of it is revalued at the last purchase. From -2, a
      // purchase of 10 at 8 leaves 8 units worth 64; dividing the 80 just added by 8 would give
      // 10.
      fell_back = false;
      average_mn = last_mn;
      average_us = last_us;
      total_mn = quantity * average_mn;
      total_us = quantity * average_us;
    } else {
      // No stock is left to average over; the value restarts from zero and the flag makes the next
      // positive stock take the last purchase price.
      average_mn = last_mn;
      average_us = last_us;
      fell_back = true;
      total_mn = total_us = Decimal();
    }
    if (average_mn < Decimal(0) || average_us < Decimal(0)) average_mn = average_us = Decimal();
    return Row::Next;
  });
}

}  // namespace brevant
