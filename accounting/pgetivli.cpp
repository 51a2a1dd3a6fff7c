// pgetivli: the sales account and tax code of a document line, from the
// line's certain list, the only sales list holding the product, the best
// scored sales list, or the product's subfamily. Doubtful choices leave an
// audit record.
#include "accounting/accounting.h"

#include <vector>

#include "accounting/texts.h"
#include "daemon/session/session.h"
#include "pricing/pricing.h"
#include "runtime/data/procedure.h"

namespace brevant {
namespace {

using accounting::right;

// Tries its sources in turn and stops at the first clear one. A tax code of 100 on entry asks for
// the line's own list; otherwise the lists holding the product are gathered, a single one is taken
// as it is, and several are scored against the line's list, currency and rate. tax_code and
// account are both input and output, so a path that assigns nothing leaves the caller's values.
// The audit is reached only on paths that do not return early.
constexpr long k_certain_list = 100;
constexpr size_t k_max_candidates = 99;

const StatementDef P15002 = {
    "P15002",
    "SELECT P.Cod_famili, P.SFamCod, P.Cod_prod, S.ProdIva, S.Ven_Imputa FROM PRODUC P "
    "LEFT OUTER JOIN SUBFAM S ON S.Cod_famili = P.Cod_famili AND S.SFamCod = P.SFamCod "
    "WHERE P.Cod_prod = ? ORDER BY P.Cod_prod",
    {b_short(3), b_long(6), b_dec(15, 0), b_short(3), b_dec(8, 3)},
    {b_dec(15, 0)}};
const StatementDef P15006 = {"P15006", P15002.sql, P15002.columns, P15002.params};
const StatementDef P15003 = {"P15003",
                             "SELECT Cod_lista, Cod_prod, Pcod_iva, Lista_impu FROM PRODPR "
                             "WHERE Cod_prod = ? AND Cod_lista = ? ORDER BY Cod_prod, Cod_lista",
                             {b_long(6), b_dec(15, 0), b_short(3), b_dec(8, 3)},
                             {b_dec(15, 0), b_long(6)},
                             10};
const StatementDef P15004 = {
    "P15004",
    "SELECT R.Cod_prod, R.Cod_lista, R.Lista_impu, R.Pcod_iva, L.ListaTipo, L.Cod_moneda FROM PRODPR R "
    "INNER JOIN LISTA L ON L.Cod_lista = R.Cod_lista WHERE R.Cod_prod = ? AND L.ListaTipo = ' ' "
    "ORDER BY R.Cod_prod, R.Cod_lista",
    {b_dec(15, 0), b_long(6), b_dec(8, 3), b_short(3), b_char(1), b_short(2)},
    {b_dec(15, 0)},
    10};
// Newest first, so the single row is the price in force at the date.
const StatementDef P15005 = {"P15005",
                             "SELECT FIRST 1 Cod_lista, Cod_prod, Fecha_prec, Precio_lis FROM FECHAP "
                             "WHERE Cod_lista = ? AND Cod_prod = ? AND Fecha_prec <= ? "
                             "ORDER BY Cod_lista, Cod_prod, Fecha_prec DESC",
                             {b_long(6), b_dec(15, 0), b_date(), b_dec(13, 4)},
                             {b_long(6), b_dec(15, 0), b_date()},
                             10};

struct Candidate {
  long list = 0;
  Decimal account;
  long currency = 0;
  long tax_code = 0;
  bool dated_price = false;
};

// The subfamily's tax code and account; both unchanged for a missing product.
void from_subfamily(Procedure& p, const StatementDef& def, long product, long& tax_code, Decimal& account) {
  Statement s = p.statement(def);
  s.set(1, product);
  p.first_row(s, [&](Statement& row) {
    tax_code = row.i(4);
    account = row.d(5);
  });
}

}  // namespace

void pgetivli(long list, long product, long& tax_code, long currency, long entry, Decimal& account,
              const Date& date, const Decimal& line_rate) {
  Procedure p("PGETIVLI", {.cancellable = true});

  // 100 acts as a marker here and is replaced by 1 at once; if the product is missing, that 1
  // stays and the search goes on below.
  if (tax_code == k_certain_list) {
    tax_code = 1;
    Statement s = p.statement(P15002);
    s.set(1, product);
    bool exists = p.first_row(s, [&](Statement& row) {
      tax_code = row.i(4);
      account = row.d(5);
    });
    // The subfamily's values stand as defaults, and the list's own row, if there is one, replaces
    // them.
    if (exists) {
      Statement in_list = p.statement(P15003);
      in_list.set(1, product).set(2, list);
      p.first_row(in_list, [&](Statement& row) {
        tax_code = row.i(3);
        account = row.d(4);
      });
      return;
    }
  }

  std::vector<Candidate> candidates;
  {
    Statement s = p.statement(P15004);
    s.set(1, product);
    std::vector<Candidate> read;
    p.for_each(s, [&](Statement& row) {
      read.push_back({row.i(2), row.d(3), row.i(6), row.i(4), false});
      // The row is stored before the test, so the scan ends with at most 99 candidates.
      return read.size() < k_max_candidates ? Row::Next : Row::Leave;
    });
    for (Candidate& c : read) {
      Statement price = p.statement(P15005);
      price.set(1, c.list).set(2, product).set(3, date);
      p.first_row(price, [&](Statement& row) { c.dated_price = row.d(4) > Decimal(0); });
    }
    candidates = std::move(read);
  }

  // A sole candidate wins without scoring, even if its currency or rate differs from the line's.
  if (candidates.size() == 1) {
    tax_code = candidates[0].tax_code;
    account = candidates[0].account;
    return;
  }

  // Scores run from 0 to 8. Matching list and currency gives 3 + 2 = 5, enough to be certain;
  // matching list with a price in force gives 3 + 1 = 4, taken but open to audit.
  int best_score = 0;
  const Candidate* best = nullptr;
  for (const Candidate& c : candidates) {
    int score = 0;
    if (c.list == list) score += 3;
    if (c.currency == currency) score += 2;
    Decimal rate;
    pgetiva(c.tax_code, date, date, rate);
    if (rate == line_rate) score += 2;
    if (c.dated_price) score += 1;
    // Strictly greater, so on a tie the lower list number stays.
    if (score > best_score) {
      best_score = score;
      best = &c;
    }
    if (p.usercancel) break;  // a cancelled scan scores only what it has
  }

  // account still holds the caller's value here: zero sends the choice to the subfamily whatever
  // the scores. With an account given, a best score of 1 keeps the caller's values.
  if (account.is_zero() || best_score == 0) {
    from_subfamily(p, P15006, product, tax_code, account);
  } else if (best_score >= 5) {
    tax_code = best->tax_code;
    account = best->account;
    return;
  } else if (best_score >= 2) {
    tax_code = best->tax_code;
    account = best->account;
  }

  // Without an entry number above 0 there is nothing to refer to, and no record is written.
  if (entry > 0) {
    int user = 0;
    std::string name = " ";
    pgetusua(user, name);
    paudit(user, "Impu dudosa: " + right(product, 15) + " en " + right(entry, 6));
  }
}

}  // namespace brevant
