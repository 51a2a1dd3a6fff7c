// pcargar2: loads the tax table of a sale: per tax code up to 20 its rates in
// force at a date and its sales tax accounts, and the second rates of the
// basic and minimum codes.
#include "accounting/accounting.h"

#include <vector>

#include "accounting/texts.h"
#include "runtime/data/procedure.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

// Empties both tables, reads the codes into memory, then fetches each code's accounts and rates
// with two further queries. The tax code itself is the row number. Whatever the database lacks
// stays at the zero left by the clearing.
const StatementDef P03402 = {"P03402",
                             "SELECT Cod_iva, Des_res_iv FROM IVAS WHERE Cod_iva <= 20 ORDER BY Cod_iva",
                             {b_short(3), b_char(10)}, {}, 10};
const StatementDef P03403 = {"P03403",
                             "SELECT Cod_iva, Cod_imputa, ItemIVA FROM IVAS2 WHERE Cod_iva = ? "
                             "ORDER BY Cod_iva, ItemIVA",
                             {b_short(3), b_dec(8, 3), b_char(2)}, {b_short(3)}, 10};
const StatementDef P03404 = {"P03404",
                             "SELECT Cod_iva, IvaFchVig, IvaPor, IvaPct1, IvaPct2 FROM IVAHIS "
                             "WHERE Cod_iva = ? AND IvaFchVig <= ? ORDER BY Cod_iva, IvaFchVig",
                             {b_short(3), b_date(), b_dec(5, 2), b_dec(6, 2), b_dec(6, 2)},
                             {b_short(3), b_date()},
                             10};

// Both lie above 20, so the rows filled per code cannot overwrite them.
constexpr int k_basic_row = 21;
constexpr int k_minimum_row = 23;

}  // namespace

void TaxTable::clear() {
  for (auto& row : cells_)
    for (Decimal& cell : row) cell = Decimal(0);
}

void ZrnTable::clear() {
  for (auto& row : cells_)
    for (std::string& cell : row) cell.clear();
}

void pcargar2(TaxTable& table, ZrnTable& zrn, const Date& date) {
  Procedure p("PCARGAR2", {});
  table.clear();
  zrn.clear();

  struct Code {
    long code;
    std::string description;
  };
  // The codes are gathered first so that this scan is over before the queries per code start.
  std::vector<Code> codes;
  Statement ivas = p.statement(P03402);
  p.for_each(ivas, [&](Statement& row) {
    codes.push_back({row.i(1), row.s(2)});
    return Row::Next;
  });

  for (const Code& c : codes) {
    // Codes below 1 have no row in the table.
    if (c.code < 1 || c.code > 20) continue;
    const int r = static_cast<int>(c.code);
    Statement items = p.statement(P03403);
    items.set(1, c.code);
    p.for_each(items, [&](Statement& row) {
      const std::string item = row.s(3);
      if (item == "IV") table.at(r, 4) = row.d(2);
      if (item == "IC") table.at(r, 5) = row.d(2);
      return Row::Next;
    });
    Statement rates = p.statement(P03404);
    rates.set(1, c.code).set(2, date);
    // Rows come oldest first and each overwrites the one before, so the latest rate in force
    // remains. With rates from 1 January and 1 June and a date in March, the query returns just
    // the January one.
    p.for_each(rates, [&](Statement& row) {
      table.at(r, 1) = row.d(3);
      table.at(r, 9) = row.d(4);
      table.at(r, 10) = row.d(5);
      return Row::Next;
    });
    // Only the first five characters count, so a description "BASICA" matches BASIC. The copies
    // must follow the rates loop, which fills column 10.
    const std::string kind = qv_trim(c.description.substr(0, 5));
    if (kind == "MINIM") table.at(k_minimum_row, 10) = table.at(r, 10);
    if (kind == "BASIC") table.at(k_basic_row, 10) = table.at(r, 10);
  }
}

}  // namespace brevant
