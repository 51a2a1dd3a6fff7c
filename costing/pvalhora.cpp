// pvalhora: the hourly labour value of a job position from last month's
// payroll of the employees who hold it.
#include "costing/costing.h"

#include "runtime/data/procedure.h"
#include "runtime/support/qvdates.h"

namespace brevant {
namespace {

// Adds up pay and hours from the payroll lines of everyone in a position for the previous month
// and divides one by the other. P28532 finds the employees with their daily hours; P28533 then
// reads each one's lines, where the formula number decides what counts.
const StatementDef P28532 = {
    "P28532",
    "SELECT T1.Cod_horari, T2.Hxd_horari, T1.Cod_cargo, T1.Fecegr_per, T1.Cod_per FROM PERSON T1 LEFT OUTER JOIN "
    "HORARI T2 ON T2.Cod_horari = T1.Cod_horari WHERE T1.Cod_cargo = ? ORDER BY T1.Cod_cargo, T1.Cod_per",
    {b_long(9), b_dec(7, 2), b_long(5), b_date(), b_long(6)},
    {b_long(5)},
    10};
const StatementDef P28533 = {
    "P28533",
    "SELECT T1.Cod_hade, T1.Fech_liq, T1.Cod_per, T1.Liq_tipo, T2.Form_hade, T1.Liq_total, T1.Liq_cantid FROM "
    "SUEUNI T1 INNER JOIN HABYDE T2 ON T2.Cod_hade = T1.Cod_hade WHERE T1.Cod_per = ? AND T1.Fech_liq >= ? AND "
    "T1.Fech_liq <= ? ORDER BY T1.Cod_per, T1.Fech_liq",
    {b_short(4), b_date(), b_long(6), b_char(3), b_short(4), b_dec(15, 2), b_dec(11, 2)},
    {b_long(6), b_date(), b_date()},
    10};

}  // namespace

void pvalhora(long, long position, Decimal& value) {
  Procedure p("PVALHORA", {.commits = false, .cancellable = true});
  value = Decimal();
  // On 15 March, two months back is 15 January; the day after that month's end is 1 February, and
  // last becomes the end of February.
  const Date first = qvfeomvf(qvfaddmw(p.qv_date, -2)).add_days(1);
  const Date last = qvfeomvf(first);
  Decimal amount, hours;

  struct Employee {
    long code;
    Decimal day_hours;
  };
  std::vector<Employee> employees;
  Statement people = p.statement(P28532);
  people.set(1, position);
  p.for_each(people, [&](Statement& row) {
    const Date left = row.date(4);
    // An empty leaving date means still employed; someone who left during the month still counts.
    if (!left.empty() && left < first) return Row::Next;
    employees.push_back({row.i(5), row.d(2)});
    return Row::Next;
  });

  for (const Employee& e : employees) {
    if (p.usercancel) break;
    Statement lines = p.statement(P28533);
    lines.set(1, e.code).set(2, first).set(3, last);
    p.for_each(lines, [&](Statement& row) {
      if (row.s(4).rfind("R", 0) == 0) return Row::Next;
      const long formula = row.i(5);
      const Decimal total = row.d(6), quantity = row.d(7);
      if (formula == 1) {
        amount += total;
        // Quantity 1 at 8 hours a day adds 240 hours; under formula 2 it adds 8.
        hours += quantity * Decimal(30) * e.day_hours;
      } else if (formula == 2) {
        amount += total;
        hours += quantity * e.day_hours;
      } else if (formula == 3 || formula == 4 || formula == 20) {
        amount += total;
        hours += quantity;
      } else if (formula >= 5 && formula <= 19) {
        // Raises the pay without adding hours, so the hourly value goes up.
        amount += total;
      } else if (formula == 40) {
        amount -= total;
        hours -= quantity;
      }
      return Row::Next;
    });
  }
  // Without positive hours the value stays at the zero set above, which also avoids dividing by
  // zero.
  if (hours > Decimal(0)) value = amount / hours;
}

}  // namespace brevant
