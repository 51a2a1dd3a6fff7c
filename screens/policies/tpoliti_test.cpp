// The commercial policies screen driven headless over a real database: how
// it opens, a new policy and a changed one, the key's range, a duplicate
// code, the delete refused by each reference in its order and allowed once
// nothing names the policy, the select action, the events and the right to
// add policies, and a policy held by another workstation.
#include "screens/policies/tpoliti.h"

#include "runtime/forms/panels/qvmodules.h"
#include "screens/policies/modules.h"
#include "screens/policies/policy_procedures.h"
#include "screens/policies/wselpoco.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using lists_testing::run_steps;
using lists_testing::ScreenTest;

class Tpoliti : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    show_user_panel();
  }
  void TearDown() override {
    set_policy_defaults(nullptr);
    ScreenTest::TearDown();
  }
  void policy(int code, const std::string& desc, int status = 0) {
    db_->exec("INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (" + std::to_string(code) + ", '" + desc +
              "', " + std::to_string(status) + ")");
  }
  std::string stored(int code, const std::string& column = "PoliDes") {
    return seen("SELECT " + column + " FROM POLITI WHERE PoliCod = " + std::to_string(code));
  }
};

TEST_P(Tpoliti, OpensOnTheLowestPolicyOrOnANewOne) {
  {
    CT396 screen(0);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(screen.qv_mode, "INS");
    EXPECT_EQ(value(screen, "CT396A126"), "0");
    EXPECT_EQ(value(screen, "CT396V8"), "ANA");
    EXPECT_EQ(value(screen, "CT396V9"), "BREVANT DEMOSTRACION S.A.");
    EXPECT_EQ(screen.tooltips["CT396V8"], "Nombre de Usuario para QOR");
    EXPECT_EQ(screen.tooltips["cCT396B49"], "Genera Política por Defecto");
    d.esc();
  }
  policy(7, "SIETE");
  policy(3, "TRES", 4);
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT396A126"), "3");
  EXPECT_EQ(value(screen, "CT396A151"), "TRES");
  EXPECT_EQ(value(screen, "CT396A1274"), "4");
  d.click("cCT396B11");  // next
  EXPECT_EQ(value(screen, "CT396A126"), "7");
  d.click("cCT396B11");  // nothing after the last
  EXPECT_EQ(value(screen, "CT396A126"), "7");
  d.click("cCT396B13");  // first
  EXPECT_EQ(value(screen, "CT396A126"), "3");
  d.esc();
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(screen.av12cod, 0);
}

TEST_P(Tpoliti, ANewPolicyAndAChangedOneAreStored) {
  policy(3, "TRES");
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  // A new code: blank description, status 0; the description in capitals.
  d.run("type 5; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT396A1274"), "0");
  d.run("type mayorista; tab; type 99; click cCT396B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // Written and on to the policy's keys; committed as the focus comes back.
  EXPECT_EQ(d.focused(), "CT396A1278");
  EXPECT_EQ(screen.qv_after_trn, 1);
  EXPECT_EQ(stored(5), "");
  d.esc();
  EXPECT_EQ(d.focused(), "CT396A126");
  EXPECT_EQ(stored(5), "MAYORISTA");
  EXPECT_EQ(stored(5, "PoliStatus"), "99");
  // After an insert the header starts a new policy.
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT396A126"), "0");
  // An existing code loads it for update; its change is stored.
  d.run("type 3; tab; type contado; tab; type 0; click cCT396B3; esc");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored(3), "CONTADO");
  EXPECT_EQ(stored(3, "PoliStatus"), "0");
  d.esc();
}

TEST_P(Tpoliti, TheKeysRangeAndADuplicateCode) {
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type -1; tab");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{"Campo Código de Politica fuera de rango"});
  EXPECT_EQ(d.focused(), "CT396A126");
  d.recorder().shown.clear();
  // Another workstation stores the same new code first.
  d.run("type 8; tab; type ocho");
  other_->exec("INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (8, 'OTRA', 0)");
  d.click("cCT396B3");
  // The level is validated again from the key, which now finds the other's
  // policy under the unsaved description; nothing is pending.
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_exists_text, k_trn_discard_text}));
  EXPECT_EQ(d.focused(), "CT396A1274");
  EXPECT_EQ(screen.qv_after_trn, 0);
  EXPECT_EQ(stored(8), "OTRA");
  screen.ReleaseAll();
}

TEST_P(Tpoliti, TheDeleteIsRefusedByEachReferenceInOrder) {
  policy(4, "CUATRO");
  policy(9, "NUEVE");
  db_->exec("INSERT INTO DEUDOR (Nro_deudor, PoliCod) VALUES (1, 4)");
  db_->exec("INSERT INTO ACREED (Nro_acreed, PoliCod) VALUES (2, 4)");
  db_->exec("INSERT INTO POLMSF (PoliCod, PoliMoneda, Cod_famili, SFamCod) VALUES (4, 1, 3, 10)");
  const std::string refused = k_trn_refused_text;
  struct Step {
    const char* removed;  // the reference gone before the next try
    std::string refusal;
  };
  const Step steps[] = {{"DELETE FROM DEUDOR", refused + " Deudor "},
                        {"DELETE FROM ACREED", refused + " Acreedor "},
                        {"DELETE FROM POLMSF", refused + " Subfamilia en Política "}};
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.refusal);
    d.recorder().shown.clear();
    d.click("cCT396B5");
    EXPECT_EQ(d.boxes(), std::vector<std::string>{s.refusal});
    EXPECT_EQ(screen.qv_mode, "UPD");
    EXPECT_EQ(stored(4), "CUATRO");
    db_->exec(s.removed);
  }
  // Nothing names it now: asked, deleted, committed; the next policy shows.
  d.recorder().shown.clear();
  d.answer(Answer::No);
  d.click("cCT396B5");
  EXPECT_EQ(stored(4), "CUATRO");
  d.answer(Answer::Yes);
  d.click("cCT396B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_delete_question, k_trn_delete_question}));
  EXPECT_EQ(stored(4), "");
  EXPECT_EQ(value(screen, "CT396A126"), "9");
  // The last one deleted: a new policy with code 0.
  d.answer(Answer::Yes);
  d.click("cCT396B5");
  EXPECT_EQ(stored(9), "");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT396A126"), "0");
  d.esc();
}

TEST_P(Tpoliti, SelectShowsTheChosenPolicyWithoutAsking) {
  policy(3, "TRES");
  policy(7, "SIETE");
  QVModalRunner previous = set_modal_runner([](QVForm& form) {
    auto& list = dynamic_cast<CW1423&>(form);
    FormDriver d(list);
    d.open();
    run_steps(d, list, "down; enter");
  });
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("tab; type cambiado");  // unsaved, yet no question
  d.click("cCT396B9");
  set_modal_runner(previous);
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(value(screen, "CT396A126"), "7");
  EXPECT_EQ(value(screen, "CT396A151"), "SIETE");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(d.focused(), "CT396A126");
  screen.ReleaseAll();
}

TEST_P(Tpoliti, GenerateHandsTheCodeOnAndReloads) {
  policy(3, "TRES");
  std::vector<int> asked;
  set_policy_defaults([&](int& p) {
    asked.push_back(p);
    db_->exec("UPDATE POLITI SET PoliDes = 'GENERADA' WHERE PoliCod = 3");
  });
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  d.click("cCT396B49");
  EXPECT_EQ(asked, std::vector<int>{3});
  EXPECT_EQ(value(screen, "CT396A151"), "GENERADA");
  EXPECT_EQ(screen.qv_mode, "UPD");
  // Without a subfamily shown the copy asks nothing and says nothing.
  int opened = 0;
  QVModalRunner previous = set_modal_runner([&](QVForm& form) {
    ++opened;
    form.ReleaseAll();
  });
  d.click("cCT396B47");
  set_modal_runner(previous);
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(d.boxes().empty());
  screen.ReleaseAll();
}

TEST_P(Tpoliti, TheRightToAddPoliciesIsAskedHoweverTheScreenIsOpened) {
  register_policies_modules();
  int shown = 0;
  QVModalRunner previous = set_modal_runner([&](QVForm& form) {
    auto& screen = dynamic_cast<CT396&>(form);
    FormDriver d(screen);
    d.open();
    if (!screen.released) {
      ++shown;
      // Opened again while open: the same screen, no second one.
      int code = 0;
      tpoliti(code);
      screen.ReleaseAll();
    }
  });
  EXPECT_TRUE(qv_run_screen("tpoliti", Decimal(0)));
  EXPECT_EQ(shown, 1);
  db_->exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (115, 3)");
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_poli_no_right_text});
  set_modal_runner(previous);
  EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Tpoliti, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// A policy held by another workstation is neither opened nor deleted.
class TpolitiLocks : public Tpoliti {};

TEST_P(TpolitiLocks, APolicyHeldElsewhereIsRefused) {
  policy(2, "DOS");
  policy(6, "SEIS");
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("SELECT PoliDes FROM POLITI WHERE PoliCod = 6 FOR UPDATE")) << other.last_error();
  CT396 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 6; tab");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_locked_text});
  EXPECT_EQ(d.focused(), "CT396A126");
  EXPECT_EQ(value(screen, "CT396A151"), "DOS");
  d.recorder().shown.clear();
  d.run("type 2; tab; click cCT396B11; click cCT396B5");  // moved to without a lock
  EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_locked_text});
  EXPECT_EQ(stored(6), "SEIS");
  other.commit();
  screen.ReleaseAll();
}

INSTANTIATE_TEST_SUITE_P(Backends, TpolitiLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
