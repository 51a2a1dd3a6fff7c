// The account of an instrument's movement by bank account or instrument
// type, and bank names.
#include "receivables/receivables.h"

#include "testing/receivables/test_fixture.h"

using namespace brevant;
using namespace brevant::receivables_testing;

namespace {

class Accounts : public ReceivablesDb {
 protected:
  void SetUp() override {
    ReceivablesDb::SetUp();
    if (IsSkipped()) return;
    // Each row carries a different account, so the result alone tells which row was read.
    exec("INSERT INTO OFSTIM (OpFiStatus, OpFiTipo, Cod_moneda, OFSt_imput) VALUES (3, 'CHEQUEA', 1, 111.001)");
    // A decoy: were the type cut to four letters in this table too, the answer would be 555.005
    // instead of 111.001.
    exec("INSERT INTO OFSTIM (OpFiStatus, OpFiTipo, Cod_moneda, OFSt_imput) VALUES (3, 'CHEQ   ', 1, 555.005)");
    exec("INSERT INTO BANTSI (Bco_cod, BCtaNro, OfBcTipo, OfBcStat, ImpuCHEQ) VALUES (7, 'CTA1        ', 'CHEQ', 3, 333.003)");
    // Found by bank 7 with an empty account, which is a different key from CTA1.
    exec("INSERT INTO BANTSI (Bco_cod, BCtaNro, OfBcTipo, OfBcStat, ImpuCHEQ) VALUES (7, '            ', 'CHEQ', 3, 444.004)");
    // A row that exists but holds 0, to separate "no row" from "no account": both lead to the
    // type's 111.001 when 0 is passed.
    exec("INSERT INTO BANTSI (Bco_cod, BCtaNro, OfBcTipo, OfBcStat, ImpuCHEQ) VALUES (8, 'CTA2        ', 'CHEQ', 3, 0)");
    exec("INSERT INTO DBBANC (Bco_cod, Bco_des) VALUES (7, 'BANCO REPUBLICA')");
  }
};

TEST_P(Accounts, BankAccountFirstThenInstrumentType) {
  struct Case {
    const char* name;
    long state;
    const char* type;
    long currency;
    long bank;
    const char* bank_account;
    // The account before the call. Values such as 5.5 and 9.5 occur in no table, so getting them
    // back shows that nothing was overwritten.
    const char* passed;
    const char* expected;
  } cases[] = {
      {"no bank: the seven-letter type", 3, "CHEQUEA", 1, 0, "", "0", "111.001"},
      {"no bank, no row: as passed", 3, "CHEQUEA", 2, 0, "   ", "5.5", "5.5"},
      {"bank account by the type's first four letters", 3, "CHEQUEA", 1, 7, "CTA1", "0", "333.003"},
      {"any type beginning with those letters", 3, "CHEQUEZ", 1, 7, "CTA1", "0", "333.003"},
      {"a bank with an empty account reads the bank's blank account", 3, "CHEQUEA", 1, 7, "", "0", "444.004"},
      {"a bank row with account 0: the type decides", 3, "CHEQUEA", 1, 8, "CTA2", "0", "111.001"},
      {"no bank row, 0 passed: the type decides", 3, "CHEQUEA", 1, 9, "X", "0", "111.001"},
      {"no bank row, a value passed: kept", 3, "CHEQUEA", 1, 9, "X", "9.5", "9.5"},
      {"another state finds nothing", 4, "CHEQUEA", 1, 7, "CTA1", "1", "1"},
  };
  for (const auto& c : cases) {
    Decimal account = dec(c.passed);
    pofstimp(c.state, c.type, c.currency, c.bank, c.bank_account, account);
    EXPECT_EQ(account, dec(c.expected)) << c.name;
  }
}

// Bank 7 returns its name padded to 25 characters. Bank 8 has a BANTSI row but none in DBBANC, so
// the name passed in must survive.
TEST_P(Accounts, BankName) {
  std::string name = "sin nombre";
  pgetbcod(7, name);
  EXPECT_EQ(name, fit_width("BANCO REPUBLICA", 25));
  std::string kept = "sin nombre";
  pgetbcod(8, kept);
  EXPECT_EQ(kept, "sin nombre");
}

INSTANTIATE_TEST_SUITE_P(Backends, Accounts, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
