// The account a financial instrument's movement takes when it enters a
// state: the bank account's for the instrument type, else the instrument
// type's own in that currency.
#include "receivables/receivables.h"
#include "runtime/data/procedure.h"

namespace brevant {

namespace {
const char* const k_type_sql =
    "SELECT FIRST 1 Cod_moneda, OpFiTipo, OpFiStatus, OFSt_imput FROM OFSTIM "
    "WHERE OpFiStatus = ? AND OpFiTipo = ? AND Cod_moneda = ?";
const StatementDef k_type = {"P22282", k_type_sql, {b_int(2), b_char(7), b_int(2), b_dec(8, 3)},
                             {b_int(2), b_char(7), b_int(2)}};
// The parameters run bank, account, type, state, the reverse of the selected columns. The account
// wanted is the fifth column.
const StatementDef k_bank = {"P22283",
                             "SELECT FIRST 1 OfBcStat, OfBcTipo, BCtaNro, Bco_cod, ImpuCHEQ FROM BANTSI "
                             "WHERE Bco_cod = ? AND BCtaNro = ? AND OfBcTipo = ? AND OfBcStat = ?",
                             {b_int(2), b_char(4), b_char(12), b_int(3), b_dec(8, 3)},
                             {b_int(3), b_char(12), b_char(4), b_int(2)}};
const StatementDef k_type_fallback = {"P22284", k_type_sql, {b_int(2), b_char(7), b_int(2), b_dec(8, 3)},
                                      {b_int(2), b_char(7), b_int(2)}};

bool blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }
}  // namespace

// The account is both input and output: when no row is found, the value passed in stays.
void pofstimp(long state, const std::string& instrument_type, long currency, long bank,
              const std::string& bank_account, Decimal& account) {
  Procedure p("POFSTIMP", {.commits = false, .cancellable = false});
  auto by_type = [&](const StatementDef& def) {
    Statement s = p.statement(def);
    s.set(1, state).set(2, instrument_type).set(3, currency);
    p.first_row(s, [&](Statement& row) { account = row.d(4); });
  };
  // Both must be empty to go straight to the instrument type. A bank number with a blank account
  // still looks for the bank's row with a blank account.
  if (bank == 0 && blank(bank_account)) {
    by_type(k_type);
    return;
  }
  Statement s = p.statement(k_bank);
  // The bank table keys on four letters of the type, so "CHEQUEA" is looked up as "CHEQ"; a
  // shorter type passes whole.
  s.set(1, bank).set(2, bank_account).set(3, instrument_type.substr(0, 4)).set(4, state);
  p.first_row(s, [&](Statement& row) { account = row.d(5); });
  // Tests the value, not whether a row was found: a bank row holding 0 falls back to the type,
  // while a passed 9.5 with no bank row is kept.
  if (account.is_zero()) by_type(k_type_fallback);
}

}  // namespace brevant
