// The imputation procedures over a real database: the free code pkrearub
// finds and the two rows it commits, the start of its search, palimpu's
// answer and row, and the outside-accounting setting pconaux reads.
#include "screens/accounts/pkrearub.h"

#include "testing/screens/list_test.h"
#include "runtime/data/statement.h"
#include "runtime/forms/model/qvvalue.h"
#include "screens/accounts/palimpu.h"
#include "screens/accounts/pconaux.h"
#include "testing/common/scripted_operator.h"

namespace brevant {
namespace {

using lists_testing::ListTest;

Decimal dec(const char* text) { return Decimal::from_text(text); }

class ImputationProcedures : public ListTest {
 protected:
  void imputa(const char* code, long account, const char* outside = "") {
    db_->exec(std::string("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro, YRubrCod) VALUES (") + code + ", " +
              std::to_string(account) + ", '" + outside + "')");
  }
  // "code account outside" of every IMPUTA row, in code order.
  std::vector<std::string> imputas() {
    static const StatementDef k_rows = {
        "T99101", "SELECT Cod_imputa, Cod_rubro, YRubrCod FROM IMPUTA ORDER BY Cod_imputa",
        {b_dec(8, 3), b_long(), b_char(9)}, {}, 10};
    std::vector<std::string> out;
    Statement s(k_rows, "TEST");
    for (int r = s.fetch_first(); r == 0; r = s.fetch_next())
      out.push_back(s.d(1).to_string(3) + " " + std::to_string(s.i(2)) + " " + qv_rtrim(s.s(3)));
    s.closable();
    return out;
  }
  // What another workstation sees: only committed rows.
  std::string seen_elsewhere(const std::string& sql) {
    brevant::testing::RawConnection other(db_->connect_string(), db_->session_setup(), true);
    return other.query(sql);
  }
  // "name currency" of an account; empty when there is none.
  std::string rubro(long account) {
    static const StatementDef k_row = {"T99102", "SELECT Nom_rubro, Cod_moneda FROM RUBROS WHERE Cod_rubro = ?",
                                       {b_char(30), b_short(2)}, {b_long()}};
    Statement s(k_row, "TEST");
    if (s.set(1, account).fetch_first() != 0) return "";
    std::string out = qv_rtrim(s.s(1)) + " " + std::to_string(s.i(2));
    s.closable();
    return out;
  }
};

TEST(OutsideCodes, TheSearchStartsFromTheNumberOverAHundred) {
  struct Case {
    const char* code;
    long account;
    const char* first;
  } cases[] = {
      {"123", 123, "1.23"},
      {"  4567   ", 4567, "45.67"},
      {"999999", 999999, "9999.99"},
      {"1234567", 1234567, "1234.56"},
      {"110501001", 110501001, "1105.01"},
      {"12AB", 12, "0.12"},
      {"", 0, "0"},
      {"ABC", 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(outside_account_number(c.code), c.account);
    EXPECT_EQ(first_candidate(c.code), dec(c.first));
  }
}

TEST_P(ImputationProcedures, PkrearubTakesTheFirstFreeCodeAndCommitsBothRows) {
  imputa("1.23", 5);
  imputa("1.24", 5);
  imputa("1.25", 5);
  imputa("1.27", 5);  // taken beyond the first free one: not reached
  Decimal code = dec("77");
  pkrearub(code, "123", "CAJA ZRN");
  EXPECT_EQ(code, dec("1.26"));
  EXPECT_EQ(seen_elsewhere("SELECT COUNT(*) FROM IMPUTA WHERE YRubrCod = '123'"), "1");
  EXPECT_EQ(seen_elsewhere("SELECT Nom_rubro FROM RUBROS WHERE Cod_rubro = 123"), "CAJA ZRN");
  EXPECT_EQ(imputas(), (std::vector<std::string>{"1.230 5 ", "1.240 5 ", "1.250 5 ", "1.260 123 123",
                                                 "1.270 5 "}));
  EXPECT_EQ(rubro(123), "CAJA ZRN 0");
}

TEST_P(ImputationProcedures, AnExistingAccountKeepsItsNameAndGetsTheImputation) {
  db_->exec("INSERT INTO RUBROS (Cod_rubro, Nom_rubro, Cod_moneda) VALUES (110501001, 'BANCO PROPIO', 2)");
  Decimal code;
  pkrearub(code, "110501001", "OTRO NOMBRE");
  EXPECT_EQ(code, dec("1105.01"));
  EXPECT_EQ(rubro(110501001), "BANCO PROPIO 2");
  EXPECT_EQ(imputas(), (std::vector<std::string>{"1105.010 110501001 110501001"}));
}

TEST_P(ImputationProcedures, ACancelledSearchInsertsTheNextCodeUntested) {
  struct Case {
    const char* what;
    std::vector<const char*> taken;
    const char* returned;
    long accounts;
  } cases[] = {
    // The code after the taken one is free: both rows are made with it.
    {"the next code is free", {"1.23"}, "1.24", 1},
    // It is taken too: handing it back would name another account, so
    // nothing is made.
    {"the next code is taken", {"1.23", "1.24"}, "0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("DELETE FROM IMPUTA");
    db_->exec("DELETE FROM RUBROS");
    for (const char* code : c.taken) imputa(code, 5);
    auto op = std::make_shared<ScriptedOperator>();
    OperatorScope scope(op);
    op->key(27);
    op->answer(Answer::Yes);
    Decimal code;
    pkrearub(code, "123", "CAJA ZRN");
    EXPECT_EQ(code, dec(c.returned));
    EXPECT_EQ(imputas().size(), c.taken.size() + (code.is_zero() ? 0 : 1));
    EXPECT_EQ(rubro(123).empty(), c.accounts == 0);
  }
}

TEST_P(ImputationProcedures, PalimpuAddsACodeOnlyWhenItIsNew) {
  imputa("10.001", 400);
  struct Case {
    const char* code;
    long account;
    const char* ok;
    size_t rows;
  } cases[] = {
      {"10.001", 400, "S", 1},  // the same account
      {"10.001", 500, "S", 1},  // another account
      {"10.002", 400, "N", 2},  // a second code for the account
      {"1.001", 600, "N", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    std::string ok = "X";
    palimpu(dec(c.code), c.account, ok);
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(imputas().size(), c.rows);
  }
  EXPECT_EQ(seen_elsewhere("SELECT COUNT(*) FROM IMPUTA"), "3");
  EXPECT_EQ(imputas(), (std::vector<std::string>{"1.001 600 ", "10.001 400 ", "10.002 400 "}));
}

TEST_P(ImputationProcedures, PconauxReadsTheSettingOfRowZero) {
  std::string setting = " ";
  pconaux(setting);
  EXPECT_EQ(setting, " ");  // no row 0: as it came
  db_->exec("INSERT INTO CONPRE (Con_pre, AuxZRN) VALUES (1, 'X')");
  pconaux(setting);
  EXPECT_EQ(setting, " ");
  db_->exec("INSERT INTO CONPRE (Con_pre, AuxZRN) VALUES (0, 'S')");
  pconaux(setting);
  EXPECT_EQ(setting, "S");
}

INSTANTIATE_TEST_SUITE_P(Backends, ImputationProcedures, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
