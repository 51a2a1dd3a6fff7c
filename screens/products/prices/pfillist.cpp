// pfillist: the price-list rows of a new product.
#include <vector>

#include "runtime/data/procedure.h"
#include "screens/products/prices/new_product_rows.h"

namespace brevant {
namespace {

const StatementDef P12272 = {"P12272", "SELECT PrefCod, PrefLiPrID FROM PREFVE WHERE PrefCod = 0 ORDER BY PrefCod",
                             {b_short(4), b_long(6)}, {}};
// The left join answers for a product even when its subfamily has no row; columns 4 and 5 are then
// null.
const StatementDef P12273 = {
    "P12273",
    "SELECT T1.Cod_famili, T1.SFamCod, T1.Cod_prod, T2.ProdIva, T2.Ven_Imputa FROM (PRODUC T1 LEFT JOIN SUBFAM T2 "
    "ON T2.Cod_famili = T1.Cod_famili AND T2.SFamCod = T1.SFamCod) WHERE T1.Cod_prod = ? ORDER BY T1.Cod_prod",
    {b_short(3), b_long(6), b_dec(15, 0), b_short(3), b_dec(8, 3)},
    {b_dec(15, 0)}};
const StatementDef P12274 = {
    "P12274", "SELECT Cod_lista, ListaTipo FROM LISTA WHERE (Cod_lista <> ?) AND (ListaTipo = ' ') ORDER BY Cod_lista",
    {b_long(6), b_char(1)}, {b_long(6)}, 10};
// The parameters are list, product, unit divisor, tax code, the 'N' flag and imputation, in that
// order; the rest are fixed zeros and the empty date.
const StatementDef P12275 = {
    "P12275",
    "INSERT INTO PRODPR (Cod_lista, Cod_prod, Upre_venta, Pcod_iva, PromAble, Lista_impu, Precio_vig, VigFecha, "
    "VigPromo, PromoPct, CodCaPro, Cod_imesi, Upre_imesi, PrecioMapa) VALUES (?, ?, ?, ?, ?, ?, 0, DATETIME( "
    "0001-01-01) YEAR TO DAY, 0, 0, 0, 0, 0, 0)",
    {},
    {b_long(6), b_dec(15, 0), b_dec(12, 4), b_short(3), b_char(1), b_dec(8, 3)}};

constexpr int k_rows_per_commit = 100;

}  // namespace

void pfillist(Decimal& product, int& tax, Decimal& price_unit, Decimal& imputation) {
  Procedure p("PFILLIST", {.commits = true});
  // Stays 0 when the preferences have no row, and the list query then leaves out only a list coded
  // 0.
  long excluded = 0;
  Statement prefs = p.statement(P12272);
  p.first_row(prefs, [&](Statement& r) { excluded = r.i(2); });

  if (tax == 0 || imputation == Decimal(0)) {
    Statement subfamily = p.statement(P12273);
    subfamily.set(1, product);
    // Each value is filled on its own: with tax 2 and imputation 0, the tax stays 2 and only the
    // imputation comes from the subfamily.
    p.first_row(subfamily, [&](Statement& r) {
      if (tax == 0) tax = static_cast<int>(r.i(4));
      if (imputation == Decimal(0)) imputation = r.d(5);
    });
  }
  if (price_unit <= Decimal(0)) price_unit = Decimal(1);

  // Every list is read before the first commit, which would end the
  // query's cursor on some servers.
  std::vector<long> lists;
  Statement sales = p.statement(P12274);
  sales.set(1, excluded);
  p.for_each(sales, [&](Statement& row) {
    lists.push_back(row.i(1));
    return Row::Next;
  });
  // Starting at 1 makes the first commit fall after exactly 100 lists, when the counter reaches
  // 101. Lists that already hold the product count too.
  int counter = 1;
  for (long list : lists) {
    Statement insert = p.statement(P12275);
    insert.set(1, list).set(2, product).set(3, price_unit).set(4, static_cast<long>(tax)).set(5, "N").set(6, imputation);
    p.insert(insert);  // a list that holds the product keeps its row as it is
    if (++counter > k_rows_per_commit) {
      p.commit();
      counter = 1;
    }
  }
  // Covers the last, incomplete batch, and runs even when no list was found.
  p.commit();
  p.end();
}

}  // namespace brevant
