// The procedures of the policies screen's events.
#include "screens/policies/policy_procedures.h"

#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/qvmsg.h"
#include "screens/catalogue/wselfami.h"
#include "screens/catalogue/wselsfam.h"

namespace brevant {
namespace {

// Every call answers at once: a row held elsewhere is reported, not waited for.
const char* k_module = "PCOPIARP";

// The first brace list describes the columns read back and the second the parameters, so the
// inserts below leave the first one empty.
const StatementDef k_policy = {"PCOPIARP1", "SELECT PoliCod FROM POLITI WHERE PoliCod = ? ", {b_short(3)},
                               {b_short(3)}};
// The column order is a contract with pcopiarp, which reads the results by position, 1 for PlazCod
// through 6 for SFamCPct.
const StatementDef k_rows = {"PCOPIARP2",
                             "SELECT PlazCod, PlazSug, PlazRecF, PlazDesF, SFamVPct, SFamCPct FROM POLITE "
                             "WHERE PoliCod = ? AND PoliMoneda = ? AND Cod_famili = ? AND SFamCod = ? ORDER BY PlazCod ",
                             {b_short(3), b_char(1), b_dec(7, 3), b_dec(7, 3), b_dec(5, 2), b_dec(5, 2)},
                             {b_short(3), b_short(2), b_short(3), b_long(6)},
                             10};
const StatementDef k_key = {"PCOPIARP3",
                            "SELECT PoliCod FROM POLMSF WHERE PoliCod = ? AND PoliMoneda = ? AND Cod_famili = ? "
                            "AND SFamCod = ? ",
                            {b_short(3)},
                            {b_short(3), b_short(2), b_short(3), b_long(6)}};
// Currency comes last here, not second, so bind_key does not fit this statement and its caller
// sets the four values by hand.
const StatementDef k_key_insert = {"PCOPIARP4",
                                   "INSERT INTO POLMSF (PoliCod, Cod_famili, SFamCod, PoliMoneda) VALUES (?, ?, ?, ?)",
                                   {},
                                   {b_short(3), b_short(3), b_long(6), b_short(2)}};
const StatementDef k_row = {"PCOPIARP5",
                            "SELECT PlazCod FROM POLITE WHERE PoliCod = ? AND PoliMoneda = ? AND Cod_famili = ? "
                            "AND SFamCod = ? AND PlazCod = ? ",
                            {b_short(3)},
                            {b_short(3), b_short(2), b_short(3), b_long(6), b_short(3)}};
// The first four parameters follow key order so that bind_key can fill them; PlazCod is parameter
// 10 here but 5 in k_row.
const StatementDef k_row_insert = {"PCOPIARP6",
                                   "INSERT INTO POLITE (PoliCod, PoliMoneda, Cod_famili, SFamCod, PlazSug, PlazRecF, "
                                   "PlazDesF, SFamVPct, SFamCPct, PlazCod) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                   {},
                                   {b_short(3), b_short(2), b_short(3), b_long(6), b_char(1), b_dec(7, 3),
                                    b_dec(7, 3), b_dec(5, 2), b_dec(5, 2), b_short(3)}};

// One source row held in memory. The fields stand in the column order of k_rows, because pcopiarp
// fills them by position.
struct ProfileRow {
  long code;
  std::string suggested;
  Decimal surcharge, discount, sales, collection;
};

// The statement's parameters from the policy key, in key order.
void bind_key(Statement& s, int policy, int currency, long family, long subfamily) {
  // Fills positions 1 to 4 only; a statement with more parameters needs the rest set by its
  // caller, from 5 on.
  s.set(1, static_cast<long>(policy)).set(2, static_cast<long>(currency)).set(3, family).set(4, subfamily);
}

// Only k_qv_ok counts as found. The statement is closed before the answer is returned, so callers
// can go straight on to an insert.
bool exists(Statement& s) {
  int r = s.fetch_first();
  s.closable();
  return r == k_qv_ok;
}

// A refused write is reported; nothing after it is written.
bool written(Statement& s) {
  int r = s.execute();
  s.closable();
  if (r == k_qv_ok) return true;
  qv_errmw(r == k_qv_locked ? k_trn_locked_text : k_trn_update_failed_text);
  return false;
}

// The local static is built on first use, so a generator can be installed at any point, even
// during start-up of other static objects.
PolicyDefaults& defaults() {
  static PolicyDefaults generator;
  return generator;
}

}  // namespace

// Both references are assigned together, after both lists have returned a choice. With 3 and 12
// held, choosing family 5 and then leaving the second list keeps 3 and 12, not 5 with 12. Zero
// counts as a choice.
void wselfsf(long& family, long& subfamily) {
  // No code is negative: a value that comes back so was not chosen.
  long chosen_family = -1;
  wselfami(chosen_family);
  if (chosen_family < 0) return;
  long chosen_subfamily = -1;
  wselsfam(chosen_family, chosen_subfamily);
  if (chosen_subfamily < 0) return;
  family = chosen_family;
  subfamily = chosen_subfamily;
}

// Copies one subfamily's rows to another within the same policy and currency. Having nothing to
// copy is a success; false means a write was refused and the user already told. There is no commit
// or rollback here, so inserts made before a refusal are not undone by this function.
bool pcopiarp(int policy, int currency, long source_family, long source_subfamily, long family, long subfamily) {
  {
    Statement s(k_policy, k_module, 0);
    s.set(1, static_cast<long>(policy));
    if (!exists(s)) return true;
  }
  // The source is read completely and its cursor closed before any insert, since the rows go back
  // into the same table.
  std::vector<ProfileRow> rows;
  {
    Statement s(k_rows, k_module, 0);
    bind_key(s, policy, currency, source_family, source_subfamily);
    for (int r = s.fetch_first(); r == k_qv_ok; r = s.fetch_next())
      rows.push_back({s.i(1), s.s(2), s.d(3), s.d(4), s.d(5), s.d(6)});
    s.closable();
  }
  // Leaving here keeps an empty source from creating a POLMSF key with no POLITE rows under it.
  if (rows.empty()) return true;
  {
    Statement s(k_key, k_module, 0);
    bind_key(s, policy, currency, family, subfamily);
    if (!exists(s)) {
      Statement insert(k_key_insert, k_module, 0);
      insert.set(1, static_cast<long>(policy)).set(2, family).set(3, subfamily).set(4, static_cast<long>(currency));
      if (!written(insert)) return false;
    }
  }
  // With source codes 1, 2 and 3 and a target already holding 2, only 1 and 3 are inserted; a
  // repeated run adds nothing.
  for (const ProfileRow& row : rows) {
    Statement s(k_row, k_module, 0);
    bind_key(s, policy, currency, family, subfamily);
    s.set(5, row.code);
    if (exists(s)) continue;  // the target's own values stay
    Statement insert(k_row_insert, k_module, 0);
    bind_key(insert, policy, currency, family, subfamily);
    insert.set(5, row.suggested).set(6, row.surcharge).set(7, row.discount).set(8, row.sales).set(9, row.collection);
    insert.set(10, row.code);
    if (!written(insert)) return false;
  }
  return true;
}

// Replaces whatever generator was installed before; an empty one turns ppolidef into a no-op.
void set_policy_defaults(PolicyDefaults generator) { defaults() = std::move(generator); }

// With no generator installed, the caller's policy is left unchanged.
void ppolidef(int& policy) {
  if (defaults()) defaults()(policy);
}

}  // namespace brevant
