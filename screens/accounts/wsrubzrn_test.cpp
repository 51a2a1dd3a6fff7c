// The outside account list over a real database: which accounts it offers
// under its prefix filters, the imputation handed back for a confirmed
// account (found, the last one read, or made with its account), and
// closing without a choice.
#include "screens/accounts/wsrubzrn.h"

#include "testing/screens/list_test.h"
#include "runtime/data/statement.h"
#include "runtime/forms/model/qvvalue.h"

namespace brevant {
namespace {

using lists_testing::column;
using lists_testing::ListTest;
using lists_testing::run_steps;

// Drives the outside account list against real tables and checks both what it shows and what it
// writes. run opens a fresh list, plays a script and returns the resulting code, while count reads
// how many imputations and accounts exist afterwards. The rows created in one run stay in the
// database for the next run of the same test.
class OutsideAccountList : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    // The rows cover each rule once: 120 is of type T, one description is in small letters, and
    // 900 has the lowest Tpcod, so it is listed first although its code is the highest of its
    // length.
    for (const char* row : {"'1', '110', 'D', 'CAJA'", "'1', '1105', 'D', 'CAJA MONEDA EXTRANJERA'",
                            "'1', '120', 'T', 'TOTAL BANCOS'", "'2', '111', 'D', 'BANCO_A'",
                            "'2', '2', 'D', 'caja minusculas'", "'0', '900', 'D', 'RESULTADOS'"})
      db_->exec(std::string("INSERT INTO YRUBROS (Tpcod, Rubcod, Rubtipo, Rubdsc) VALUES (") + row + ")");
  }
  long count(const std::string& table) {
    static const StatementDef k_count_i = {"T99201", "SELECT COUNT(*) FROM IMPUTA", {b_long()}, {}};
    static const StatementDef k_count_r = {"T99202", "SELECT COUNT(*) FROM RUBROS", {b_long()}, {}};
    // Any name other than "IMPUTA" counts RUBROS.
    Statement s(table == "IMPUTA" ? k_count_i : k_count_r, "TEST");
    s.fetch_first();
    long n = s.i(1);
    s.closable();
    return n;
  }
  // The code passed in is text so that decimals such as 55.5 stay exact. The visible codes are
  // collected only when the caller gives a string for them, and they are read after the script,
  // from the list's last state.
  Decimal run(const char* passed, const std::string& script, std::string* codes = nullptr) {
    QVApplication::get().reset();
    CW1522 list(Decimal::from_text(passed));
    FormDriver d(list);
    d.open();
    run_steps(d, list, script);
    if (codes) {
      codes->clear();
      for (const auto& c : column(*list.grid, "sA1041YRub")) *codes += (codes->empty() ? "" : ",") + c;
    }
    return list.code();
  }
};

// The expected order is by Tpcod first, then by code as text, so 1105 comes before 111. A typed
// underscore matches one character: 1_0 finds 110 and also 1105, because the pattern is still a
// prefix, while 1_1 finds just 111.
TEST_P(OutsideAccountList, OffersAccountsOfTypeDByPrefix) {
  struct Case {
    const char* script;
    const char* codes;
  } cases[] = {
      {"", "900,110,1105,111,2"},
      {"click ccw1522v16; type 11; tab; tab", "110,1105,111"},
      {"click ccw1522v16; type 12; tab; tab", ""},  // a total account is never offered
      {"click ccw1522v17; type CAJA; tab", "110,1105"},
      {"click ccw1522v17; type caja; tab", "2"},
      {"click ccw1522v17; type %EXTRANJERA; tab", "1105"},
      {"click ccw1522v16; type 1_0; tab; tab", "110,1105"},
      {"click ccw1522v16; type 1_1; tab; tab", "111"},
  };
  for (const auto& c : cases) {
    std::string codes;
    run("0", c.script, &codes);
    EXPECT_EQ(codes, c.codes) << c.script;
  }
}

TEST_P(OutsideAccountList, ConfirmingHandsBackTheImputationOfTheAccount) {
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro, YRubrCod) VALUES (9.001, 110, '110')");
  // This imputation exists but its code is 0, which sends account 900 down the creating path.
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro, YRubrCod) VALUES (0, 900, '900')");
  // The cases depend on their order, since the counts accumulate: 900 adds one row to each table
  // (3 and 1), 1105 another (4 and 2), and the repeated 1105 adds none because it now finds its
  // imputation.
  struct Case {
    const char* what;
    const char* script;
    const char* returned;
    long imputas_after;
    long rubros_after;
  } cases[] = {
      {"a mapped account gives its imputation", "down; enter", "9.001", 2, 0},
      {"an imputation 0 counts as none: one is made", "enter", "9", 3, 1},
      {"an unmapped account gets an account and an imputation", "down; down; enter", "11.05", 4, 2},
      {"confirming it again finds it", "down; down; enter", "11.05", 4, 2},
      {"esc hands back the value that came in", "down; down; down; esc", "55.5", 4, 2},
      {"salir likewise", "click ccw1522b5", "55.5", 4, 2},
      {"an empty list makes nothing", "click ccw1522v16; type 7; tab; tab; enter", "55.5", 4, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // No account maps to 55.5, so that value can only be the one passed in.
    EXPECT_EQ(run("55.5", c.script), Decimal::from_text(c.returned));
    EXPECT_EQ(count("IMPUTA"), c.imputas_after);
    EXPECT_EQ(count("RUBROS"), c.rubros_after);
  }
}

TEST_P(OutsideAccountList, AgregarIsHiddenAndOnlyReloads) {
  CW1522 list(Decimal(0));
  FormDriver d(list);
  d.open();
  EXPECT_FALSE(list.add->Visible);
  db_->exec("INSERT INTO YRUBROS (Tpcod, Rubcod, Rubtipo, Rubdsc) VALUES ('0', '100', 'D', 'ACTIVO')");
  run_steps(d, list, "down; key F6");
  // The new account shares Tpcod 0 with 900 and sorts before it, so it heads the list.
  EXPECT_EQ(column(*list.grid, "sA1041YRub"), lists_testing::split("100,900,110,1105,111,2"));
  // The cursor had moved down before F6; the reload puts it back on the first row.
  EXPECT_EQ(list.grid->ActiveRow(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, OutsideAccountList, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
