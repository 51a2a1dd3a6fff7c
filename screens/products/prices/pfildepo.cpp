// pfildepo: the depot rows of a new product.
#include <vector>

#include "runtime/data/procedure.h"
#include "screens/products/prices/new_product_rows.h"

namespace brevant {
namespace {

const StatementDef P12232 = {
    "P12232",
    "SELECT Cod_prod, Stkmin_pro, Stkmax_pro FROM PRODUC WHERE (Cod_prod = ?) AND (Cod_prod = ?) "
    "FOR UPDATE OF Stkmax_pro",
    {b_dec(15, 0), b_dec(10, 2), b_dec(10, 2)},
    {b_dec(15, 0), b_dec(15, 0)}};
const StatementDef P12233 = {"P12233", "SELECT Cod_deposi, Des_deposi FROM DEPOSI ORDER BY Cod_deposi",
                             {b_short(3), b_char(30)}, {}, 10};
const StatementDef P12234 = {
    "P12234",
    "INSERT INTO STKDEP (Cod_prod, Cod_deposi, StkDMinimo, StkDUComFe, Stk_deposi, StkDCMNPon, StkDCMOPon, "
    "StkDCUSPon, StkDCMNUCo, StkDCMOUCo, StkDCUSUCo) VALUES (?, ?, ?, DATETIME( 0001-01-01) YEAR TO DAY, 0, 0, 0, "
    "0, 0, 0, 0)",
    {},
    {b_dec(15, 0), b_short(3), b_dec(11, 3)}};
const StatementDef P12235 = {"P12235", "UPDATE PRODUC SET Stkmax_pro=? WHERE Cod_prod = ?", {},
                             {b_dec(10, 2), b_dec(15, 0)}};

constexpr int k_rows_per_commit = 100;

}  // namespace

void pfildepo(Decimal& product) {
  Procedure p("PFILDEPO", {.commits = false});
  Statement read = p.statement(P12232);
  read.set(1, product).set(2, product);
  if (read.fetch_first() == k_qv_ok) {
    const Decimal minimum = read.d(2);
    Decimal maximum = read.d(3);
    if (maximum == Decimal(0)) maximum = Decimal(100);
    // The maximum is written while the product's row lock still holds: the
    // commits of the depot loop would let it go.
    p.statement(P12235).set(1, maximum).set(2, product).execute();

    // Every depot is read before the first commit, which would end the
    // query's cursor on some servers.
    std::vector<long> depots;
    Statement all = p.statement(P12233);
    p.for_each(all, [&](Statement& row) {
      depots.push_back(row.i(1));
      return Row::Next;
    });
    int counter = 0;
    for (long depot : depots) {
      Statement insert = p.statement(P12234);
      insert.set(1, product).set(2, depot).set(3, minimum);
      p.insert(insert);  // a depot that has the row keeps it as it is
      if (++counter > k_rows_per_commit) {
        p.commit();
        counter = 1;
      }
    }
  }
  read.closable();
  p.commit();
}

}  // namespace brevant
