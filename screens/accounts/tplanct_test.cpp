// The chart-of-accounts screen driven headless over a real database: the
// parent check of new codes, the key's range, the group-account values and
// skipped fields, the currency and folder-type rules, the write and the
// imputation dialog after each commit, the delete checks, the moves and the
// lists the screen opens.
#include "screens/accounts/tplanct.h"

#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "screens/accounts/pctrlrub.h"
#include "screens/accounts/wselrubro.h"
#include "screens/accounts/wverpadr.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using lists_testing::ListTest;
using lists_testing::run_steps;

const StatementDef k_read = {
    "TTEST1",
    "SELECT Tipo_cta_r, Nom_rubro, Dif_cambio, RubrCarpAb, RubCeCoEs, OrdOAF1, Cod_moneda, CarpTip FROM RUBROS "
    "WHERE Cod_rubro = ?",
    {b_char(1), b_char(30), b_char(1), b_char(1), b_char(1), b_short(4), b_short(2), b_char(4)},
    {b_long(9)}};

// One stored account as "type|name|exchange|aux|struct|line|currency|folder", or "".
std::string stored(long code) {
  Statement s(k_read, "TEST");
  if (s.set(1, code).fetch_first() != 0) return "";
  return qv_rtrim(s.s(1)) + "|" + qv_rtrim(s.s(2)) + "|" + qv_rtrim(s.s(3)) + "|" + qv_rtrim(s.s(4)) + "|" +
         qv_rtrim(s.s(5)) + "|" + std::to_string(s.i(6)) + "|" + std::to_string(s.i(7)) + "|" + qv_rtrim(s.s(8));
}

class Tplanct : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
    dialogs.clear();
    set_chart_of_accounts_links({nullptr, nullptr, [this](long& code, std::string& name) {
                                   dialogs.push_back(std::to_string(code) + " " + name);
                                 }});
    register_tplanct();
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda) VALUES (1, 'PESOS')");
    db_->exec("INSERT INTO CARPTI (CarpTipo, CarpTipoDe) VALUES ('CLIE', 'CLIENTES')");
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    set_chart_of_accounts_links({});
    qv_register_screen("tplanct", nullptr);
    ListTest::TearDown();
  }
  void account(long code, const std::string& name, int currency = 1) {
    db_->exec("INSERT INTO RUBROS (Cod_rubro, Tipo_cta_r, Nom_rubro, Dif_cambio, RubrCarpAb, RubCeCoEs, OrdOAF1, "
              "Cod_moneda, CarpTip) VALUES (" +
              std::to_string(code) + ", 'S', '" + name + "', 'G', 'S', 'S', 1120, " + std::to_string(currency) +
              ", 'CLIE')");
  }
  // The chain 1,0,00,00,000 .. 1,1,05,01,000.
  void tree() {
    account(100000000, "ACTIVO", 0);
    account(110000000, "ACTIVO CORRIENTE", 0);
    account(110500000, "DISPONIBLE", 0);
    account(110501000, "CAJAS", 0);
  }
  static std::string shown(const QVTransaction& t, const std::string& control) {
    return t.control(control) ? qv_rtrim(t.control(control)->text()) : "?";
  }
  std::vector<std::string> dialogs;
};

TEST_P(Tplanct, ParentCheck) {
  account(100000000, "ACTIVO");
  account(110000000, "ACTIVO CORRIENTE");
  account(110507000, "BANCOS");
  struct Case {
    long code;
    long result;
  } cases[] = {
      {300000000, 0},  // a Capitulo has no parent
      {110000000, 0},  // its Capitulo exists
      {120000000, 0},
      {210000000, 4},  // no 2,0,00,00,000
      {105000000, 3},  // a Rubro without SubCapitulo digit
      {110500000, 0},  // 1,1,00,00,000 exists
      {120500000, 3},
      {110070000, 2},  // a SubRubro without Rubro digits
      {110507000, 2},  // 1,1,05,00,000 missing
      {110500009, 1},  // a Cuenta without SubRubro digits
      {110507009, 0},  // its SubRubro exists, though 1,1,05,00,000 doesn't
      {110508001, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    long result = -1;
    pctrlrub(c.code, result);
    EXPECT_EQ(result, c.result);
  }
}

TEST_P(Tplanct, KeyValidation) {
  account(110000000, "ACTIVO CORRIENTE");  // stored without its Capitulo
  account(110507000, "BANCOS");
  account(99000000, "IMPORTADA");  // below the screen's range
  struct Case {
    const char* typed;
    const char* message;  // "" accepted
    const char* mode;
  } cases[] = {
      {"300000000", "", "INS"},
      {"110000000", "", "UPD"},  // stored: no parent check
      {"210000000", "No existe Capitulo para SubCapitulo", "INS"},
      {"105000000", "No existe SubCapitulo para Rubro", "INS"},
      {"110500000", "", "INS"},
      {"110070000", "No existe Rubro para SubRubro", "INS"},
      {"110500009", "No existe SubRubro para Cuenta", "INS"},
      {"110507009", "", "INS"},
      {"99999999", "Campo Rubro fuera de rango", "INS"},
      {"99000000", "Campo Rubro fuera de rango", "UPD"},  // read and shown first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QVApplication::get().reset();
    CT389 screen(0);
    FormDriver d(screen);
    d.open();
    d.run(std::string("type ") + c.typed + "; tab");
    std::vector<std::string> expected;
    if (*c.message) expected.push_back(c.message);
    EXPECT_EQ(d.boxes(), expected);
    EXPECT_EQ(screen.qv_mode, c.mode);
    EXPECT_EQ(d.focused(), *c.message ? "CT389A147" : "CT389A148");
  }
}

TEST_P(Tplanct, OpensOnTheLowestAccountAndHandsBackItsValue) {
  {
    CT389 screen(7);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(screen.qv_mode, "INS");  // empty chart
    EXPECT_EQ(screen.account(), 0);
  }
  QVApplication::get().reset();
  tree();
  CT389 screen(7);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(screen.account(), 100000000);
  EXPECT_EQ(shown(screen, "CT389V15"), "BREVANT DEMOSTRACION S.A.");
  d.run("click cCT389B10");  // last
  EXPECT_EQ(screen.account(), 110501000);
  d.run("click cCT389B11");  // next past the last: nothing changes
  EXPECT_EQ(screen.account(), 110501000);
  d.run("click cCT389B13");
  EXPECT_EQ(screen.account(), 100000000);

  // Run from a list's "Agregar" while it is open, no second screen is made.
  int screens = 0;
  set_modal_runner([&](QVForm& form) {
    ++screens;
    FormDriver d(form);
    d.open();
    EXPECT_TRUE(qv_run_screen("tplanct", Decimal(0)));
    d.run("esc");
  });
  long code = 7;
  tplanct(code);
  EXPECT_EQ(code, 7);
  EXPECT_EQ(screens, 1);
}

TEST_P(Tplanct, GroupAccountValuesAndSkippedFields) {
  CT389 screen(0);
  FormDriver d(screen);
  d.open();
  // A new Capitulo: currency, exchange class and type are passed over.
  d.run("type 300000000; tab; type pasivo; tab");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(d.focused(), "CT389A2529");
  EXPECT_EQ(shown(screen, "CT389A148"), "PASIVO");
  d.run("click cCT389B3");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(stored(300000000), "S|PASIVO|N|N|N|0|0|");
  EXPECT_TRUE(dialogs.empty());  // a group account gets no imputation
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.account(), 0);

  // Loaded again it is no longer "S"; confirming writes what it shows.
  d.run("type 300000000; tab");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(screen.text("A2528Tipo_"), "N");
  d.run("click cCT389B3");
  EXPECT_EQ(stored(300000000), "N|PASIVO|N|N|N|0|0|");

  // A stored group account with other values shows and writes the fixed ones.
  db_->exec("UPDATE RUBROS SET Dif_cambio = 'G', RubrCarpAb = 'S', RubCeCoEs = 'S' WHERE Cod_rubro = 300000000");
  d.run("click cCT389B13");
  EXPECT_EQ(screen.text("A1967Dif_c"), "N");
  EXPECT_EQ(screen.text("A369RubrCa"), "N");
  EXPECT_EQ(screen.text("A1969RubCe"), "N");
}

TEST_P(Tplanct, AccountRulesWriteAndImputationDialog) {
  tree();
  CT389 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 110501001; tab; type caja chica; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(d.focused(), "CT389A65");

  // Each refusal keeps the focus on the field it concerns.
  struct Case {
    const char* script;
    const char* message;
    const char* focus;
  } cases[] = {
      {"type 0; click cCT389B3", "Debe Especificarse Moneda", "CT389A65"},
      {"type 9; click cCT389B3", "No existe \"Moneda\"..", "CT389A65"},
      {"type 1; tab; tab; tab; tab; tab; type xxxx; click cCT389B3", "No existe \"carp\"..", "CT389A149"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    d.recorder().shown.clear();
    d.run(c.script);
    EXPECT_EQ(d.boxes(), std::vector<std::string>{c.message});
    EXPECT_EQ(d.focused(), c.focus);
    EXPECT_EQ(stored(110501001), "");
  }
  // A currency that exists and a blank folder type are taken.
  d.recorder().shown.clear();
  auto* folder = dynamic_cast<CQVTextBox*>(screen.control("CT389A149"));
  ASSERT_NE(folder, nullptr);
  folder->Value = std::string();
  d.run("click cCT389B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored(110501001), "S|CAJA CHICA|N|S|S|0|1|");
  // The dialog saw the new account before the screen cleared it.
  EXPECT_EQ(dialogs, std::vector<std::string>{"110501001 CAJA CHICA"});
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.account(), 0);

  // An update keeps the account on screen and offers the dialog again.
  d.run("type 110501001; tab");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(shown(screen, "CT389A496"), "PESOS");
  d.run("type caja central; click cCT389B3");
  EXPECT_EQ(stored(110501001), "S|CAJA CENTRAL|N|S|S|0|1|");
  EXPECT_EQ(dialogs.size(), 2u);
  EXPECT_EQ(dialogs.back(), "110501001 CAJA CENTRAL");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(screen.account(), 110501001);

  // A duplicate another workstation inserted meanwhile is refused.
  d.run("type 110501002; tab");
  account(110501002, "YA ESTABA");
  d.recorder().shown.clear();
  d.run("type nueva; tab; type 1; click cCT389B3");
  ASSERT_FALSE(d.boxes().empty());
  EXPECT_EQ(d.boxes().front(), "Ya existe el registro");
  EXPECT_EQ(stored(110501002), "S|YA ESTABA|G|S|S|1120|1|CLIE");
  EXPECT_EQ(dialogs.size(), 2u);
}

TEST_P(Tplanct, ClosingCommitsAPendingWrite) {
  tree();
  CT389 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 110501001; tab; type caja; tab; type 1; tab");
  // Written by the sweep of Confirm's focus: closing commits and offers the dialog.
  screen.ConfirmAll();
  d.run("esc");
  EXPECT_EQ(stored(110501001), "S|CAJA|N|S|S|0|1|");
  EXPECT_EQ(dialogs, std::vector<std::string>{"110501001 CAJA"});
}

TEST_P(Tplanct, DeleteChecksAndWhatFollows) {
  tree();
  account(110501001, "CAJA 1");
  account(110501002, "CAJA 2");
  account(110501003, "CAJA 3");
  db_->exec("INSERT INTO RESTRI (Cod_rubro, RestLin) VALUES (110501001, 1)");
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (11.001, 110501001)");
  db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (11.002, 110501002)");
  db_->exec("INSERT INTO AGRRUB (AgruCod, Cod_rubro) VALUES ('A1', 110501003)");
  struct Case {
    long code;
    const char* refused;
  } cases[] = {
      {110501001, " Restricción "},
      {110501002, " Imputacion "},
      {110501003, " AgrRub "},
  };
  CT389 screen(0);
  FormDriver d(screen);
  d.open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    d.run("type " + std::to_string(c.code) + "; tab");
    d.recorder().shown.clear();
    d.run("click cCT389B5");
    EXPECT_EQ(d.boxes(), std::vector<std::string>{std::string("Eliminación no válida, hay información en %1") +
                                                  c.refused});
    EXPECT_EQ(screen.qv_mode, "UPD");
    EXPECT_NE(stored(c.code), "");
  }
  // A middle account goes and the next one shows; the last one leaves a blank.
  db_->exec("DELETE FROM AGRRUB");
  d.run("type 110501000; tab");
  d.answer(Answer::Yes);
  d.run("click cCT389B5");
  EXPECT_EQ(stored(110501000), "");
  EXPECT_EQ(screen.account(), 110501001);
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("type 110501003; tab");
  d.answer(Answer::No);
  d.run("click cCT389B5");
  EXPECT_NE(stored(110501003), "");
  d.answer(Answer::Yes);
  d.run("click cCT389B5");
  EXPECT_EQ(stored(110501003), "");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.account(), 0);
  // No imputation is offered for an account that is gone.
  EXPECT_TRUE(dialogs.empty());
}

TEST_P(Tplanct, SelectionAndGroupLists) {
  tree();
  account(110501005, "CAJA 5");
  std::string script;
  set_modal_runner([&](QVForm& form) {
    auto& list = dynamic_cast<QVWorkPanel&>(form);
    FormDriver d(list);
    d.open();
    run_steps(d, list, script);
  });
  CT389 screen(0);
  FormDriver d(screen);
  d.open();
  // Seleccionar: the chosen account is loaded without a question.
  d.run("type 110501000; tab; type otro nombre");
  script = "tab; tab; ctrlend; enter";
  d.run("click cCT389B9");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(screen.account(), 110501005);
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(shown(screen, "CT389A148"), "CAJA 5");

  // The group list only puts the code into the key; validating it loads it.
  script = "down; enter";
  d.run("click cCT389B25");
  EXPECT_EQ(screen.account(), 110000000);
  EXPECT_EQ(shown(screen, "CT389A148"), "CAJA 5");
  d.run("click cCT389B3");
  EXPECT_EQ(shown(screen, "CT389A148"), "ACTIVO CORRIENTE");
  EXPECT_EQ(stored(110000000), "N|ACTIVO CORRIENTE|N|N|N|1120|0|CLIE");
  EXPECT_EQ(stored(110501005), "S|CAJA 5|G|S|S|1120|1|CLIE");
  // Closed without a choice: the key stays.
  script = "esc";
  d.run("click cCT389B25");
  EXPECT_EQ(screen.account(), 110000000);
}

// F4 opens the list of the field with the focus, and only on the currency
// and the folder type; the field takes the answer and its rule runs as the
// focus leaves it.
TEST_P(Tplanct, PromptsOfTheCurrencyAndTheFolderType) {
  tree();
  std::vector<std::string> asked;
  set_chart_of_accounts_links({[&](long& currency) {
                                 asked.push_back("currency " + std::to_string(currency));
                                 currency = 1;
                               },
                               [&](std::string& type) {
                                 asked.push_back("folder " + type);
                                 type = "CLIE";
                               },
                               nullptr});
  CT389 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("key F4; type 110501001; tab; key F4; type caja; tab; key F4; tab");
  EXPECT_EQ(asked, std::vector<std::string>{"currency 0"});
  EXPECT_EQ(shown(screen, "CT389A496"), "PESOS");
  d.run("tab; tab; tab; tab; key F4; tab");
  EXPECT_EQ(asked, (std::vector<std::string>{"currency 0", "folder "}));
  EXPECT_EQ(shown(screen, "CT389A2046"), "CLIENTES");
  d.run("click cCT389B3");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(stored(110501001), "S|CAJA|N|S|S|0|1|CLIE");
}

INSTANTIATE_TEST_SUITE_P(Backends, Tplanct, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// An account that another workstation holds is neither loaded nor deleted.
class TplanctLocks : public Tplanct {};

TEST_P(TplanctLocks, HeldAccount) {
  tree();
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("SELECT Nom_rubro FROM RUBROS WHERE Cod_rubro = 110500000 FOR UPDATE"))
      << other.last_error();
  CT389 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 110500000; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  EXPECT_EQ(d.focused(), "CT389A147");
  EXPECT_EQ(screen.account(), 110500000);
  EXPECT_EQ(shown(screen, "CT389A148"), "ACTIVO");  // the account shown before stays
}

INSTANTIATE_TEST_SUITE_P(Backends, TplanctLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
