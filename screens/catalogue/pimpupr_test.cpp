// The family screens' two procedures over a real database: the default
// imputation of an automatic-accounts item, and the sales imputation carried
// into the price rows that still hold the previous one.
#include "screens/catalogue/pimpupr.h"

#include <cstdlib>

#include "runtime/data/statement.h"
#include "runtime/support/settings.h"
#include "screens/catalogue/ptraimpc.h"
#include "testing/common/scripted_operator.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using lists_testing::ListTest;

Decimal dec(const char* text) { return Decimal::from_text(text); }

class FamilyProcedures : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    // Family 3, subfamily 7: product 1234 in lists 7 and 8 at the previous
    // imputation and in list 9 at another; product 55 in list 7. Product 99
    // of subfamily 8 holds the previous imputation too and is not touched.
    db_->exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (1234, 3, 7)");
    db_->exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (55, 3, 7)");
    db_->exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (99, 3, 8)");
    price(7, 1234, "4.101");
    price(8, 1234, "4.101");
    price(9, 1234, "4.555");
    price(7, 55, "4.101");
    price(7, 99, "4.101");
  }
  void price(long list, long product, const char* imputation) {
    db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Lista_impu) VALUES (" + std::to_string(list) + ", " +
              std::to_string(product) + ", " + imputation + ")");
  }
  // "list/product=imputation" of every price row, as another workstation
  // sees them (only what was committed).
  std::string committed_prices() {
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    std::string out;
    for (const char* key : {"7 AND Cod_prod = 1234", "8 AND Cod_prod = 1234", "9 AND Cod_prod = 1234",
                            "7 AND Cod_prod = 55", "7 AND Cod_prod = 99"}) {
      std::string v = other.query(std::string("SELECT Lista_impu FROM PRODPR WHERE Cod_lista = ") + key);
      out += (out.empty() ? "" : " ") + Decimal::from_text(v).to_string(3);
    }
    return out;
  }
};

TEST_P(FamilyProcedures, PtraimpcReadsTheItemOfRowSetZero) {
  db_->exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (1, 29, 7.777)");
  db_->exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (0, 28, 8.888)");
  Decimal imputation = dec("5");
  ptraimpc(29, imputation);
  EXPECT_EQ(imputation, Decimal());  // no item 29 at row set 0
  db_->exec("INSERT INTO CONAUT (Con_pre, ConNroPant, Cod_imputa) VALUES (0, 29, 9999.999)");
  ptraimpc(29, imputation);
  EXPECT_EQ(imputation, dec("9999.999"));
}

TEST_P(FamilyProcedures, OnlyYesChangesThePricesAndEveryAnswerCommits) {
  struct Case {
    Answer answer;
    const char* prices;
  } cases[] = {
      {Answer::No, "4.101 4.101 4.555 4.101 4.101"},
      {Answer::Cancel, "4.101 4.101 4.555 4.101 4.101"},
      {Answer::Yes, "5.202 5.202 4.555 5.202 4.101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    auto op = std::make_shared<ScriptedOperator>();
    OperatorScope scope(op);
    op->answer(c.answer);
    // The caller's own write, not yet committed, is committed with the call.
    static const StatementDef k_write = {
        "T99201", "INSERT INTO SUBFAM (Cod_famili, SFamCod, Ven_Imputa) VALUES (3, ?, 5.202)", {}, {b_long(6)}};
    Statement write(k_write, "TEST");
    ASSERT_EQ(write.set(1, 10L + static_cast<int>(c.answer)).execute(), 0);
    pimpupr(3, 7, dec("4.101"), dec("5.202"));
    EXPECT_EQ(committed_prices(), c.prices);
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM SUBFAM WHERE SFamCod = " +
                          std::to_string(10 + static_cast<int>(c.answer))),
              "1");
    ASSERT_EQ(op->boxes().size(), 1u);
    EXPECT_EQ(op->boxes()[0].text, k_pimpupr_question);
    EXPECT_EQ(op->boxes()[0].title, k_pimpupr_title);
    EXPECT_EQ(op->boxes()[0].buttons, Buttons::YesNoCancel);
    EXPECT_EQ(op->boxes()[0].default_answer, Answer::No);
    ASSERT_FALSE(op->statuses().empty());
    EXPECT_EQ(op->statuses().back(), "");  // the status line is cleared
    if (c.answer == Answer::Yes) {
      std::vector<std::string> shown(op->statuses().begin(), op->statuses().end() - 1);
      EXPECT_EQ(shown, (std::vector<std::string>{"Modifica Producto            1234 Lista      7",
                                                 "Modifica Producto            1234 Lista      8",
                                                 "Modifica Producto              55 Lista      7"}));
    }
  }
}

TEST_P(FamilyProcedures, EscAfterTheFirstProductKeepsWhatWasChanged) {
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  op->answer(Answer::Yes);
  op->key(27);
  op->answer(Answer::Yes);  // cancels the program
  pimpupr(3, 7, dec("4.101"), dec("5.202"));
  // Rows come in the data store's order within the subfamily and the
  // product: the first one is changed and committed, no other.
  std::string prices = committed_prices();
  size_t changed = 0;
  for (size_t at = prices.find("5.202"); at != std::string::npos; at = prices.find("5.202", at + 1)) ++changed;
  EXPECT_EQ(changed, 1u) << prices;
  EXPECT_NE(prices.find("4.555"), std::string::npos);
}

TEST_P(FamilyProcedures, AnotherWorkstationsRowIsLeftAfterTheLockWait) {
  if (GetParam() != Backend::PostgreSQL) GTEST_SKIP() << "SQLite holds no row locks";
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("UPDATE PRODPR SET Lista_impu = 4.101 WHERE Cod_lista = 8 AND Cod_prod = 1234"));
  setenv("BREVANT_LOCK_WAIT_SECONDS", "0", 1);
  reload_settings();
  auto op = std::make_shared<ScriptedOperator>();
  OperatorScope scope(op);
  op->answer(Answer::Yes);
  pimpupr(3, 7, dec("4.101"), dec("5.202"));
  unsetenv("BREVANT_LOCK_WAIT_SECONDS");
  reload_settings();
  holder.commit();
  EXPECT_EQ(committed_prices(), "5.202 4.101 4.555 5.202 4.101");
}

INSTANTIATE_TEST_SUITE_P(Backends, FamilyProcedures, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
