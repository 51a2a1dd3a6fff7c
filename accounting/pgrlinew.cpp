// pgrlinew: posts one journal line. It turns the posting into the three
// ledger amounts, keeps the entry header's totals, merges into an equal line
// of a summarised entry or inserts a numbered line, keeps the account's
// monthly balance in its branch, and audits postings into the blocked period
// and lines that cannot have a balance.
#include "accounting/accounting.h"

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <tuple>

#include "accounting/texts.h"
#include "currency/procedures/currency.h"
#include "daemon/session/session.h"
#include "runtime/data/bulk_insert.h"
#include "runtime/data/bulk_update.h"
#include "runtime/data/procedure.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/qvlib.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

using accounting::digits;

const StatementDef P16792 = {
    "P16792",
    "SELECT FIRST 1 Nro_asient, Tmn_debe, Tda_debe, Tmn_haber, Tda_haber, Fecha_asie, Asto_actua FROM CABAST "
    "WHERE Nro_asient = ? FOR UPDATE OF Tmn_debe, Tda_debe, Tmn_haber, Tda_haber",
    {b_long(6), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_date(), b_char(1)},
    {b_long(6)}};
const StatementDef P16793 = {"P16793",
                             "UPDATE CABAST SET Tmn_debe = ?, Tda_debe = ?, Tmn_haber = ?, Tda_haber = ? "
                             "WHERE Nro_asient = ?",
                             {},
                             {b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_long(6)}};
// Lines of equal side and account, lowest line number first.
const StatementDef P16795 = {"P16795",
                             "SELECT Nro_renglo, Nro_asient, Debe_haber, Cod_imputa FROM LINAST "
                             "WHERE Nro_asient = ? AND Debe_haber = ? AND Cod_imputa = ? "
                             "ORDER BY Nro_asient, Debe_haber, Cod_imputa, Nro_renglo",
                             {b_long(5), b_long(6), b_char(1), b_dec(8, 3)},
                             {b_long(6), b_char(1), b_dec(8, 3)},
                             10,
                             true};
const StatementDef P16794 = {
    "P16794",
    "SELECT FIRST 1 Cod_imputa, Debe_haber, Nro_asient, Cod_seccio, Cod_sector, CarpTipo, CarpNro, RengSucu, "
    "Fec_cotiza, Imp_mn, Imp_me, Dol_ajusta, Line_conce, Asto_compr, Nro_renglo FROM LINAST "
    "WHERE Nro_asient = ? AND Nro_renglo = ? FOR UPDATE OF Imp_mn, Imp_me, Dol_ajusta, Line_conce, Asto_compr",
    {b_dec(8, 3), b_char(1), b_long(6), b_short(3), b_short(3), b_char(4), b_long(9), b_short(3), b_date(),
     b_dec(14, 2), b_dec(12, 2), b_dec(12, 2), b_char(30), b_char(22), b_long(5)},
    {b_long(6), b_long(5)}};
const StatementDef P16796 = {"P16796",
                             "UPDATE LINAST SET Imp_mn = ?, Imp_me = ?, Dol_ajusta = ?, Line_conce = ?, "
                             "Asto_compr = ? WHERE Nro_asient = ? AND Nro_renglo = ?",
                             {},
                             {b_dec(14, 2), b_dec(12, 2), b_dec(12, 2), b_char(30), b_char(22), b_long(6),
                              b_long(5)}};
const StatementDef P16798 = {
    "P16798",
    "INSERT INTO LINAST (Nro_asient, Nro_renglo, Cod_imputa, Imp_mn, Imp_me, Debe_haber, Fec_cotiza, Dol_ajusta, "
    "Asto_compr, Line_conce, RengSucu, FechaAsien, CarpTipo, CarpNro, SinCotAuto, Cod_sector, Cod_seccio, "
    "AstoDeveng, Imp_mh, LNroAsAn) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
    {},
    {b_long(6), b_long(5), b_dec(8, 3), b_dec(14, 2), b_dec(12, 2), b_char(1), b_date(), b_dec(12, 2),
     b_char(22), b_char(30), b_short(3), b_date(), b_char(4), b_long(9), b_short(1), b_short(3), b_short(3),
     b_char(1)}};
const StatementDef P16799 = {
    "P16799",
    "SELECT FIRST 1 SucuCod, RubFecha, Cod_imputa, RubMnD, RubMeD, RubDaD, RubMnC, RubMeC, RubDaC FROM COSAME "
    "WHERE Cod_imputa = ? AND RubFecha = ? AND SucuCod = ? "
    "FOR UPDATE OF RubMnD, RubMeD, RubDaD, RubMnC, RubMeC, RubDaC",
    {b_short(3), b_date(), b_dec(8, 3), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2),
     b_dec(14, 2)},
    {b_dec(8, 3), b_date(), b_short(3)}};
const StatementDef P167910 = {"P167910",
                              "UPDATE COSAME SET RubMnD = ?, RubMeD = ?, RubDaD = ?, RubMnC = ?, RubMeC = ?, "
                              "RubDaC = ? WHERE Cod_imputa = ? AND RubFecha = ? AND SucuCod = ?",
                              {},
                              {b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2),
                               b_dec(14, 2), b_dec(8, 3), b_date(), b_short(3)}};
const StatementDef P167911 = {
    "P167911",
    "INSERT INTO COSAME (Cod_imputa, RubFecha, SucuCod, RubMnD, RubMnC, RubMeD, RubMeC, RubDaD, RubDaC, RubIPMD, "
    "RubIPMC, RubMhD, RubMhC, RubIPMH) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0)",
    {},
    {b_dec(8, 3), b_date(), b_short(3), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2),
     b_dec(14, 2)}};

// Folded postings: the header with its totals and line counter, locked once
// for the whole fold and written once at its end.
const StatementDef P167912 = {
    "P167912",
    "SELECT FIRST 1 Nro_asient, Tmn_debe, Tda_debe, Tmn_haber, Tda_haber, Fecha_asie, Asto_actua, Cult_numer "
    "FROM CABAST WHERE Nro_asient = ? FOR UPDATE OF Tmn_debe, Tda_debe, Tmn_haber, Tda_haber, Cult_numer",
    {b_long(6), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_date(), b_char(1), b_long(5)},
    {b_long(6)}};
const StatementDef P167913 = {"P167913",
                              "UPDATE CABAST SET Tmn_debe = ?, Tda_debe = ?, Tmn_haber = ?, Tda_haber = ?, "
                              "Cult_numer = ? WHERE Nro_asient = ?",
                              {},
                              {b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_long(5), b_long(6)}};
// The monthly balances of several accounts, months and branches at once,
// read for update: this text, then the key condition once per key.
const StatementDef P167914 = {
    "P167914",
    "SELECT SucuCod, RubFecha, Cod_imputa, RubMnD, RubMeD, RubDaD, RubMnC, RubMeC, RubDaC FROM COSAME WHERE ",
    {b_short(3), b_date(), b_dec(8, 3), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2), b_dec(14, 2),
     b_dec(14, 2)},
    {},
    10};
constexpr int k_balances_per_read = 16;

const StatementDef& balances_read(int keys) {
  std::string sql = P167914.sql;
  std::vector<Bind> params;
  for (int k = 0; k < keys; ++k) {
    sql += k == 0 ? "(" : " OR (";
    sql += "Cod_imputa = ? AND RubFecha = ? AND SucuCod = ?)";
    params.insert(params.end(), {b_dec(8, 3), b_date(), b_short(3)});
  }
  sql += " FOR UPDATE OF RubMnD, RubMeD, RubDaD, RubMnC, RubMeC, RubDaC";
  return made_statement(P167914, keys, sql, params, P167914.columns);
}

// PostgreSQL: the fold's postings added by the server to the balances of
// several keys that exist, in its exact decimals (a NULL sum counts as 0, as
// when it is read and written back); the place in the list of each key it
// found comes back. This text, then one row of values per key, then the
// join on the keys. The update is wrapped in a query so that the driver
// hands its rows back.
const StatementDef P167915 = {
    "P167915",
    "WITH added AS (UPDATE COSAME AS c SET RubMnD = COALESCE(c.RubMnD, 0) + v.mnd, "
    "RubMeD = COALESCE(c.RubMeD, 0) + v.med, RubDaD = COALESCE(c.RubDaD, 0) + v.dad, "
    "RubMnC = COALESCE(c.RubMnC, 0) + v.mnc, RubMeC = COALESCE(c.RubMeC, 0) + v.mec, "
    "RubDaC = COALESCE(c.RubDaC, 0) + v.dac FROM (VALUES ",
    {b_long(4)},
    {},
    10};

const StatementDef& balances_add(int keys) {
  std::string sql = P167915.sql;
  std::vector<Bind> params;
  for (int k = 0; k < keys; ++k) {
    sql += (k == 0 ? "(" : ", (") + std::to_string(k + 1);
    sql += ", CAST(? AS DECIMAL(8,3)), CAST(? AS DATE), CAST(? AS SMALLINT)";
    for (int i = 0; i < 6; ++i) sql += ", CAST(? AS DECIMAL(14,2))";
    sql += ")";
    params.insert(params.end(), {b_dec(8, 3), b_date(), b_short(3)});
    params.insert(params.end(), 6, b_dec(14, 2));
  }
  sql += ") AS v (n, imp, fec, suc, mnd, med, dad, mnc, mec, dac) "
         "WHERE c.Cod_imputa = v.imp AND c.RubFecha = v.fec AND c.SucuCod = v.suc "
         "RETURNING v.n) SELECT n FROM added";
  return made_statement(P167915, keys, sql, params, P167915.columns);
}

// The balances are summed by the server where its decimals are exact.
bool server_adds_balances() {
  int kind = 0;
  return QV_DB_GetDBMS(hconn_default, kind) && kind == k_dbms_postgresql;
}

// What the open fold holds: the headers and balances as read once and
// changed since, and the new lines still to be inserted.
struct FoldedHeader {
  bool found = false;
  Decimal mn_d, us_d, mn_h, us_h;
  Date date;
  std::string kind;
  long counter = 0;
  bool counter_checked = false;  // the lines above the counter were looked for
  bool changed = false;
};
struct FoldedBalance {
  bool found = false;
  Decimal read[6];   // MnD, MeD, DaD, MnC, MeC, DaC as read when written
  Decimal added[6];  // the fold's postings
};
}  // namespace

struct PostingFold::Rows {
  std::map<long, FoldedHeader> headers;
  std::map<std::tuple<Decimal, Date, long>, FoldedBalance> balances;
  BulkInsert lines{P16798, "PGRLINEW"};
};

namespace {
using Fold = PostingFold::Rows;

FoldedHeader& folded_header(Procedure& p, Fold& f, long entry) {
  auto [it, fresh] = f.headers.try_emplace(entry);
  FoldedHeader& h = it->second;
  if (fresh) {
    Statement header = p.statement(P167912);
    header.set(1, entry);
    h.found = p.first_row(header, [&](Statement& row) {
      h.mn_d = row.d(2);
      h.us_d = row.d(3);
      h.mn_h = row.d(4);
      h.us_h = row.d(5);
      h.date = row.date(6);
      h.kind = row.s(7);
      h.counter = row.i(8);
    });
  }
  return h;
}

// The next line number as psumras hands it out; the lines other programs
// wrote beyond the counter are looked for once, the fold's own are known.
long folded_line_number(Procedure& p, Fold& f, long entry) {
  FoldedHeader& h = folded_header(p, f, entry);
  if (!h.found) return 0;
  long next = h.counter + 1;
  if (!h.counter_checked) {
    next = free_line_after(entry, h.counter);
    h.counter_checked = true;
  }
  h.counter = next;
  h.changed = true;
  return next;
}

// The account's monthly balance in the branch, read for update: false when
// it has no row yet.
bool read_balance(Procedure& p, const Decimal& account, const Date& month_end, long branch, Decimal (&sums)[6]) {
  Statement balance = p.statement(P16799);
  balance.set(1, account).set(2, month_end).set(3, branch);
  return p.first_row(balance, [&](Statement& row) {
    for (int i = 0; i < 6; ++i) sums[i] = row.d(4 + i);
  });
}

// The fold's balances that exist, all locked together and noted as found:
// read, or with `add` given the fold's postings by the server.
void lock_balances(Procedure& p, std::map<std::tuple<Decimal, Date, long>, FoldedBalance>& balances, bool add) {
  auto it = balances.begin();
  while (it != balances.end()) {
    std::vector<decltype(it)> chunk;
    for (; it != balances.end() && static_cast<int>(chunk.size()) < k_balances_per_read; ++it) chunk.push_back(it);
    const int keys = static_cast<int>(chunk.size());
    Statement lock = p.statement(add ? balances_add(keys) : balances_read(keys));
    int parm = 1;
    for (auto c : chunk) {
      const auto& [account, month_end, branch] = c->first;
      lock.set(parm, account).set(parm + 1, month_end).set(parm + 2, branch);
      parm += 3;
      if (add)
        for (const Decimal& amount : c->second.added) lock.set(parm++, amount);
    }
    p.for_each(lock, [&](Statement& row) {
      if (add) {
        const long n = row.i(1);
        if (n >= 1 && n <= keys) chunk[n - 1]->second.found = true;
        return Row::Next;
      }
      auto found = balances.find({row.d(3), row.date(2), row.i(1)});
      if (found != balances.end()) {
        found->second.found = true;
        for (int i = 0; i < 6; ++i) found->second.read[i] = row.d(4 + i);
      }
      return Row::Next;
    });
  }
}

// Writes what the fold holds and forgets it: the new lines, each changed
// header, each balance (added to by the server where it can, else read and
// written back with the sum; inserted when it was missing; one that another
// program inserted meanwhile is read again and added to, so no posting is
// lost).
void write_fold(Fold& f) {
  Procedure p("PGRLINEW", {});
  f.lines.insert();
  for (auto& [entry, h] : f.headers) {
    if (!h.found || !h.changed) continue;
    p.statement(P167913).set(1, h.mn_d).set(2, h.us_d).set(3, h.mn_h).set(4, h.us_h).set(5, h.counter)
        .set(6, entry).execute();
  }
  f.headers.clear();
  const bool added = server_adds_balances();
  lock_balances(p, f.balances, added);
  BulkUpdate updates(P167910, "PGRLINEW");
  for (auto& [key, b] : f.balances) {
    const auto& [account, month_end, branch] = key;
    if (b.found && added) continue;
    if (!b.found) {
      Statement ins = p.statement(P167911);
      // Insert order: MnD, MnC, MeD, MeC, DaD, DaC.
      ins.set(1, account).set(2, month_end).set(3, branch).set(4, b.added[0]).set(5, b.added[3])
          .set(6, b.added[1]).set(7, b.added[4]).set(8, b.added[2]).set(9, b.added[5]);
      if (p.insert(ins) != k_qv_duplicate) continue;
      read_balance(p, account, month_end, branch, b.read);
    }
    updates.row();
    for (int i = 0; i < 6; ++i) updates.set(i + 1, b.read[i] + b.added[i]);
    updates.set(7, account).set(8, month_end).set(9, branch);
  }
  updates.update();
  f.balances.clear();
}


// The three ledger amounts of a posting, in national currency, the account's
// own currency and dollars.
struct LedgerAmounts {
  Decimal mn, me, us;
};

Decimal convert(const Decimal& amount, long from, long to, const Date& date) {
  Decimal out;
  pxchange(amount, from, to, date, "<", out);
  return out;
}

LedgerAmounts ledger_amounts(const LinePosting& l, long account_currency) {
  LedgerAmounts a;
  if (!l.given_only && (l.other_currency == 0 || l.given_mn.is_zero())) {
    a.mn = convert(l.amount, l.currency, k_national_currency, l.rate_date);
    a.us = convert(l.amount, l.currency, k_dollar, l.rate_date);
    if (account_currency != k_national_currency) a.me = convert(l.amount, l.currency, account_currency, l.rate_date);
  } else {
    a.mn = l.given_mn;
    a.us = l.given_us;
    if (account_currency == k_national_currency) {
      a.me = Decimal(0);
    } else if (account_currency == k_dollar && l.given_other <= Decimal(0) && l.given_us > Decimal(0)) {
      a.me = l.given_us;
    } else if (account_currency == l.other_currency && l.given_other > Decimal(0)) {
      a.me = l.given_other;
    } else {
      a.me = convert(l.given_mn, k_national_currency, account_currency, l.rate_date);
    }
  }
  a.mn = a.mn.round_cents();
  a.me = a.me.round_cents();
  a.us = a.us.round_cents();
  return a;
}

// The account as the "Null A:" record writes it: 7 characters, 2 decimals
// unless the number needs the room.
std::string account_text(const Decimal& account) {
  for (int decimals = 2; decimals >= 0; --decimals) {
    std::string t = account.to_string(decimals);
    if (t.size() <= 7 || decimals == 0) return std::string(t.size() < 7 ? 7 - t.size() : 0, ' ') + t;
  }
  return account.to_string(0);
}

// Adds a line's amounts to its entry header's totals (the fold's copy, or the
// stored row) and answers the entry's date and kind; an entry not found
// answers an empty date.
void add_to_header(Procedure& p, Fold* f, long entry, bool debit, const LedgerAmounts& a, Date& entry_date,
                   std::string& entry_kind) {
  if (f) {
    FoldedHeader& h = folded_header(p, *f, entry);
    if (!h.found) return;
    if (debit) {
      h.mn_d += a.mn;
      h.us_d += a.us;
    } else {
      h.mn_h += a.mn;
      h.us_h += a.us;
    }
    h.changed = true;
    entry_date = h.date;
    entry_kind = h.kind;
    return;
  }
  Statement header = p.statement(P16792);
  header.set(1, entry);
  Decimal mn_d, us_d, mn_h, us_h;
  const bool found = p.first_row(header, [&](Statement& row) {
    mn_d = row.d(2);
    us_d = row.d(3);
    mn_h = row.d(4);
    us_h = row.d(5);
    entry_date = row.date(6);
    entry_kind = row.s(7);
  });
  if (!found) return;
  if (debit) {
    mn_d += a.mn;
    us_d += a.us;
  } else {
    mn_h += a.mn;
    us_h += a.us;
  }
  p.statement(P16793).set(1, mn_d).set(2, us_d).set(3, mn_h).set(4, us_h).set(5, entry).execute();
}

// Adds a line's amounts to its account's balance of the entry's month for
// its branch (the fold's sums, or the stored row, made when there is none).
void add_to_balance(Procedure& p, Fold* f, const Decimal& account, const Date& entry_date, long branch, bool debit,
                    const LedgerAmounts& a) {
  const Date month_end = qvfeomvf(entry_date);
  const int base = debit ? 0 : 3;
  if (f) {
    FoldedBalance& b = f->balances[{account, month_end, branch}];
    b.added[base] += a.mn;
    b.added[base + 1] += a.me;
    b.added[base + 2] += a.us;
    return;
  }
  Decimal sums[6];  // MnD, MeD, DaD, MnC, MeC, DaC
  const bool found = read_balance(p, account, month_end, branch, sums);
  sums[base] += a.mn;
  sums[base + 1] += a.me;
  sums[base + 2] += a.us;
  if (found) {
    Statement up = p.statement(P167910);
    for (int i = 0; i < 6; ++i) up.set(i + 1, sums[i]);
    up.set(7, account).set(8, month_end).set(9, branch).execute();
  } else {
    Statement ins = p.statement(P167911);
    // Insert order: MnD, MnC, MeD, MeC, DaD, DaC.
    ins.set(1, account).set(2, month_end).set(3, branch).set(4, sums[0]).set(5, sums[3]).set(6, sums[1])
        .set(7, sums[4]).set(8, sums[2]).set(9, sums[5]);
    p.insert(ins);
  }
}

}  // namespace

void pgrlinew(LinePosting& posting, PostingFold* fold) {
  Procedure p("PGRLINEW", {});
  Fold* const f = fold ? &fold->rows() : nullptr;
  // Only the branch goes back to the caller.
  if (posting.branch >= 100) posting.branch = 99;
  LinePosting l = posting;

  // The workstation's user signs this call's audit records; it is looked up
  // when the first one is written.
  int user = 0;
  bool user_known = false;
  auto audit = [&](const std::string& text) {
    if (!user_known) {
      std::string user_name = " ";
      pgetusua(user, user_name);
      user_known = true;
    }
    paudit(user, text);
  };
  Date blocked;
  pfecbloq(blocked);

  std::string accrued = " ";
  if (l.other_currency == 90) {
    l.other_currency = 0;
    accrued = "A";
  }

  posting.posted_mn = posting.posted_us = Decimal();
  posting.posted_side = l.side;
  if (l.amount.is_zero() && l.given_mn.is_zero() && l.given_us.is_zero() && l.given_other.is_zero()) return;

  if (l.amount.sign() < 0 || l.given_mn.sign() < 0 || l.given_us.sign() < 0 || l.given_other.sign() < 0) {
    l.amount = l.amount.abs();
    l.given_mn = l.given_mn.abs();
    l.given_us = l.given_us.abs();
    l.given_other = l.given_other.abs();
    l.side = l.side == "D" ? "H" : "D";
  }
  const bool debit = l.side == "D";

  long account_currency = k_national_currency;
  pgetmone(l.account, account_currency);
  const LedgerAmounts a = ledger_amounts(l, account_currency);
  posting.posted_mn = a.mn;
  posting.posted_us = a.us;
  posting.posted_side = l.side;

  // Entry header totals.
  Date entry_date;
  std::string entry_kind;
  add_to_header(p, f, l.entry, debit, a, entry_date, entry_kind);

  Date stored_rate_date = l.rate_date;
  if (entry_kind != "D" &&
      (l.rate_date.month != entry_date.month || l.rate_date.year != entry_date.year)) {
    stored_rate_date = entry_date;
  }

  auto blocked_rule = [&](long line_number) {
    if (!blocked.empty() && entry_date < blocked) {
      audit("Violación de Bloqueo Asto. " + digits(l.entry) + " Lin. " + digits(line_number));
    }
  };

  const std::string folder_type = qv_rtrim(l.folder_type);
  bool merged = false;
  if (l.form == "R" && !l.account.is_zero() && !entry_date.empty() && l.branch != 0) {
    if (f) f->lines.insert();  // the candidates are read from the table
    Statement lines = p.statement(P16795);
    lines.set(1, l.entry).set(2, l.side).set(3, l.account);
    p.for_each(lines, [&](Statement& candidate) {
      Statement line = p.statement(P16794);
      line.set(1, l.entry).set(2, candidate.i(1));
      p.first_row(line, [&](Statement& row) {
        if (row.date(9) == stored_rate_date && row.i(8) == l.branch && row.i(7) == l.folder_number &&
            qv_rtrim(row.s(6)) == folder_type && row.i(5) == l.sector && row.i(4) == l.section) {
          const long number = row.i(15);
          const Decimal mn = row.d(10) + a.mn;
          const Decimal me = row.d(11) + a.me;
          const Decimal us = row.d(12) + a.us;
          blocked_rule(number);
          p.statement(P16796).set(1, mn).set(2, me).set(3, us).set(4, "").set(5, "").set(6, l.entry).set(7, number)
              .execute();
          merged = true;
        }
      });
      return merged ? Row::Leave : Row::Next;
    });
  }

  if (!merged) {
    long number = 0;
    if (f) {
      number = folded_line_number(p, *f, l.entry);
    } else {
      psumras(l.entry, number);
    }
    blocked_rule(number);
    auto values = [&](auto& ins) {
      ins.set(1, l.entry).set(2, number).set(3, l.account).set(4, a.mn).set(5, a.me).set(6, l.side)
          .set(7, stored_rate_date).set(8, a.us).set(9, fit_width(l.voucher, 22))
          .set(10, fit_width(l.description, 30)).set(11, l.branch).set(12, entry_date).set(13, l.folder_type)
          .set(14, l.folder_number).set(15, 1L).set(16, l.sector).set(17, l.section).set(18, accrued);
    };
    if (f) {
      values(f->lines.row());
    } else {
      Statement ins = p.statement(P16798);
      values(ins);
      p.insert(ins);
    }
  }

  if (l.account.is_zero() || entry_date.empty() || l.branch == 0) {
    audit("Null A:" + digits(l.entry) + " I:" + account_text(l.account) + " F:" + qvdtoc(entry_date) +
                     " S:" + digits(l.branch));
  } else {
    add_to_balance(p, f, l.account, entry_date, l.branch, debit, a);
  }
  p.commit();
}

PostingFold::PostingFold() : rows_(std::make_unique<Rows>()) {}
PostingFold::~PostingFold() = default;

void PostingFold::write() { write_fold(*rows_); }

}  // namespace brevant
