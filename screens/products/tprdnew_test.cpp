// The product screen driven headless over a real database: what it opens
// on, a new product with its defaults, audit record and follow-up steps,
// finding and changing a product, a code typed while inserting, a duplicate
// stored meanwhile by another workstation, the refused delete, a product
// held elsewhere and costs a stock posting changed while the screen held
// the product.
#include "screens/products/tprdnew.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/testing/formdriver.h"
#include "screens/products/master_tools.h"
#include "screens/products/wfiltro.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;

class Tprdnew : public lists_testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    show_user_panel();
    db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (1, 'BEBIDAS')");
    db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, StkActua, VenActua, ComActua, CstActua, "
              "LoteActua, PiezActua, PdxActua, Ven_Imputa, ProdIva) "
              "VALUES (1, 10, 'GASEOSAS', 'S', 'S', 'S', 'S', 'N', ' ', 'N', 4.001, 2)");
    db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, StkActua, VenActua, ComActua, CstActua, "
              "LoteActua, PiezActua, PdxActua, Ven_Imputa, ProdIva) "
              "VALUES (1, 20, 'ENVASES', 'S', 'N', 'S', 'S', 'N', ' ', 'S', 0, 0)");
    db_->exec("INSERT INTO MASTER (MastCod, MastDes) VALUES (7, 'REFRESCOS')");
    set_product_steps({.pfildepo = [this](Decimal& c) { steps_.push_back("pfildepo " + c.to_string(0)); },
                       .pfillist =
                           [this](Decimal& c, int& tax, Decimal& unit, Decimal& imp) {
                             steps_.push_back("pfillist " + c.to_string(0) + " " + std::to_string(tax) + " " +
                                              unit.to_string(0) + " " + imp.to_string(3));
                             unit = Decimal(5);  // taken back by the screen
                           },
                       .tprecpa = [this](Decimal& c) { steps_.push_back("tprecpa " + c.to_string(0)); },
                       .tprdold = [this](Decimal& c) { steps_.push_back("tprdold " + c.to_string(0)); },
                       .pgrbprco = [this](Decimal& c) { steps_.push_back("pgrbprco " + c.to_string(0)); }});
  }
  void TearDown() override {
    set_product_steps({});
    ScreenTest::TearDown();
  }
  // A stored product, entered long ago.
  void product(int code, const std::string& name, int subfamily = 10, int master = 0) {
    db_->exec("INSERT INTO PRODUC (Cod_prod, Prod_fecha, ProdFactor, PridUPre, Des_prod, ProdCodAlt, ProdMastCo, "
              "Cod_famili, SFamCod, ProdReUT, Cosmn_prod, Stk_prod, DSTK_BAJA_, ProdTR) VALUES (" +
              std::to_string(code) + ", '2020-01-01', 1, 1, '" + name + "', '', " + std::to_string(master) +
              ", 1, " + std::to_string(subfamily) + ", ' ', 12.5, 40, 'S', 9)");
  }
  std::string stored(int code, const std::string& column) {
    return seen("SELECT " + column + " FROM PRODUC WHERE Cod_prod = " + std::to_string(code));
  }
  std::string audits() { return seen("SELECT COUNT(*) FROM AUDITO WHERE AudiTexto LIKE 'Alta producto%'"); }
  static std::string num(const std::string& text) {
    auto d = Decimal::parse(text);
    return d ? d->to_string(-1) : text;
  }
  std::vector<std::string> steps_;
};

TEST_P(Tprdnew, OpensOnTheLowestProductOrOnANewOne) {
  {
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(screen.qv_mode, "INS");
    EXPECT_EQ(value(screen, "CT403A333"), "0");
    EXPECT_EQ(value(screen, "CT403V22"), "ANA");
    EXPECT_EQ(d.focused(), "CT403A333");
  }
  product(30, "TREINTA");
  product(12, "DOCE", 20);
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT403A333"), "12");
  EXPECT_EQ(value(screen, "CT403A347"), "DOCE");
  // The names beside the codes; a produced subfamily shows no replenishment time.
  EXPECT_EQ(value(screen, "CT403A989"), "BEBIDAS");
  EXPECT_EQ(value(screen, "CT403A255"), "ENVASES");
  EXPECT_EQ(screen.text("a1116prodt"), "");
  EXPECT_EQ(screen.number("a1116prodt"), Decimal(0));
  EXPECT_EQ(screen.text("a1128prodr"), "N");  // a blank requirement shows "N"
  EXPECT_FALSE(screen.replicate_button->Enabled);
  // The moves: next, previous, last.
  d.click("cCT403B11");
  EXPECT_EQ(value(screen, "CT403A333"), "30");
  EXPECT_EQ(value(screen, "CT403A255"), "GASEOSAS");
  d.click("cCT403B12");
  EXPECT_EQ(value(screen, "CT403A333"), "12");
  d.click("cCT403B10");
  EXPECT_EQ(value(screen, "CT403A333"), "30");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
}

TEST_P(Tprdnew, OpenedForAProductTheKeyIsFixed) {
  product(12, "DOCE");
  struct Case {
    long code;
    const char* mode;
    const char* name;
  };
  for (const Case& c : std::vector<Case>{{12, "UPD", "DOCE"}, {77, "INS", ""}}) {
    SCOPED_TRACE(c.code);
    CT403 screen{Decimal(c.code)};
    FormDriver d(screen);
    d.open();
    // The key is validated as it gets the focus, and the focus passes on.
    EXPECT_EQ(screen.qv_mode, c.mode);
    EXPECT_EQ(value(screen, "CT403A333"), std::to_string(c.code));
    EXPECT_EQ(value(screen, "CT403A347"), c.name);
    EXPECT_NE(d.focused(), "CT403A333");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    d.esc();
    EXPECT_EQ(screen.av27prod, Decimal(c.code));  // handed back as given
  }
}

TEST_P(Tprdnew, WithoutTheRightTheScreenNeverShowsAProduct) {
  product(12, "DOCE");
  // The option is subject to rights, and this workstation's user has none.
  db_->exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (2150, 12)");
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_prd_no_right_text}));
  EXPECT_TRUE(screen.released);
}

TEST_P(Tprdnew, ANewProductIsStoredWithItsDefaultsAuditAndFollowUps) {
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 501; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.number("a1106prodf"), Decimal(1));
  EXPECT_EQ(screen.number("a932pridup"), Decimal(1));
  d.run("type AGUA MINERAL; tab; tab; tab; type 1; tab; type 10; tab");
  EXPECT_EQ(d.focused(), "CT403A1105");
  d.click("cCT403B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(d.focused(), "CT403A333");
  // Committed, with the defaults of a new product and of the columns the
  // suite's other programs keep.
  EXPECT_EQ(stored(501, "Des_prod"), "AGUA MINERAL");
  EXPECT_EQ(num(stored(501, "ProdFactor")), "1");
  EXPECT_EQ(num(stored(501, "PridUPre")), "1");
  EXPECT_EQ(stored(501, "ProdReUT"), "N");
  EXPECT_EQ(stored(501, "DSTK_FECUL"), "0001-01-01");
  EXPECT_EQ(stored(501, "ProdUCOMFe"), "0001-01-01");
  EXPECT_EQ(num(stored(501, "Stk_prod")), "0");
  EXPECT_EQ(stored(501, "CASE WHEN DSTK_BAJA_ = '' OR DSTK_BAJA_ = ' ' THEN 'blank' ELSE 'other' END"), "blank");
  EXPECT_EQ(stored(501, "COUNT(*)"), "1");
  EXPECT_EQ(audits(), "1");
  EXPECT_EQ(seen("SELECT AudiTexto FROM AUDITO"), "Alta producto 501 - AGUA MINERAL");
  // A sold subfamily: depots, price rows (the price unit taken back), prices
  // screen, then the step after the audit.
  EXPECT_EQ(steps_, (std::vector<std::string>{"pfildepo 501", "pfillist 501 2 1 4.001", "tprecpa 501",
                                              "pgrbprco 501"}));
  EXPECT_EQ(num(stored(501, "PridUPre")), "1");  // written before the steps
  // A blank record follows.
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT403A333"), "0");
}

TEST_P(Tprdnew, AProductOfAnUnsoldSubfamilyGetsOnlyItsDepots) {
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 502; tab; type ENVASE; tab; tab; tab; type 1; tab; type 20; tab");
  d.click("cCT403B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(steps_, (std::vector<std::string>{"pfildepo 502", "pgrbprco 502"}));
}

TEST_P(Tprdnew, KeyRulesAndTheRefusedDelete) {
  product(12, "DOCE");
  struct Case {
    const char* name;
    const char* key;
    std::vector<std::string> boxes;
    const char* mode;
  };
  const std::vector<Case> cases = {
      {"a negative code", "-3", {k_prd_range_text}, "INS"},
      {"code 0 without a product 0", "0", {k_prd_null_text}, "INS"},
      {"a new code", "77", {}, "INS"},
      {"an existing code typed while inserting loads it", "12", {}, "UPD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    d.run("type 99; tab");  // inserting
    ASSERT_EQ(screen.qv_mode, "INS");
    d.recorder().shown.clear();
    screen.key_field->SetFocus();
    d.run(std::string("type ") + c.key + "; tab");
    EXPECT_EQ(d.boxes(), c.boxes);
    EXPECT_EQ(screen.qv_mode, c.mode);
    d.esc();
  }
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 12; tab; type CAMBIADO");
  screen.DoDelete();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_prd_no_delete_text}));
  EXPECT_EQ(screen.qv_mode, "DLT");
  EXPECT_EQ(d.focused(), "CT403A333");
  // Leaving the key loads the product again, without asking.
  d.run("tab");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(stored(12, "COUNT(*)"), "1");
  d.esc();
}

TEST_P(Tprdnew, AChangedProductKeepsWhatOtherProgramsKeep) {
  product(12, "DOCE");
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 12; tab; type DOCE NUEVO");
  d.click("cCT403B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored(12, "Des_prod"), "DOCE NUEVO");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT403A333"), "12");
  // Withdrawn and stocked as before; entered long ago: no audit, no steps.
  EXPECT_EQ(stored(12, "DSTK_BAJA_"), "S");
  EXPECT_EQ(num(stored(12, "Stk_prod")), "40");
  EXPECT_EQ(audits(), "0");
  EXPECT_TRUE(steps_.empty());
}

TEST_P(Tprdnew, TheMasterDescriptionAndTheReplicationButtonFollowTheProduct) {
  product(12, "DOCE", 10, 7);
  product(13, "TRECE", 10, 99);
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(value(screen, "CT403V28"), "REFRESCOS");
  EXPECT_TRUE(screen.replicate_button->Enabled);
  d.click("cCT403B11");
  // A master MASTER lacks shows blank, not the last product's.
  EXPECT_EQ(value(screen, "CT403V28"), "");
  EXPECT_TRUE(screen.replicate_button->Enabled);
}

TEST_P(Tprdnew, TheScreensEvents) {
  product(12, "DOCE", 10, 7);
  product(40, "CUARENTA", 10, 7);
  db_->exec("UPDATE PRODUC SET DSTK_BAJA_ = ' ' WHERE Cod_prod = 40");
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  // 'PANEL ID ON/OFF' shows and hides the program name.
  EXPECT_FALSE(screen.program_field->Visible);
  screen.RunAction("DoU122");
  EXPECT_TRUE(screen.program_field->Visible);
  // 'SIGUE' turns the pages up to the last; 'INICIO' goes four back.
  for (int i = 0; i < 5; ++i) screen.NextPageEvent();
  EXPECT_EQ(screen.frame->ActivePage, 5);
  screen.FirstPageEvent();
  EXPECT_EQ(screen.frame->ActivePage, 1);
  screen.FirstPageEvent();
  EXPECT_EQ(screen.frame->ActivePage, 1);
  // 'ELEGIR INTELIGENTE' only from the key: the master typed there becomes
  // the product chosen among its products.
  std::vector<std::string> opened;
  set_modal_runner([&](QVForm& form) {
    opened.push_back(form.Name);
    QVApplication::get().open(form);
    QVApplication::get().activate(form);
    if (auto* panel = dynamic_cast<QVWorkPanel*>(&form)) panel->EnterKey();
    if (auto* filter = dynamic_cast<CW573*>(&form)) filter->DoEnter();
  });
  d.run("tab");
  ASSERT_NE(d.focused(), "CT403A333");
  screen.RunAction("DoU142");
  EXPECT_TRUE(opened.empty());
  screen.key_field->SetFocus();
  d.run("type 7");
  screen.RunAction("DoU142");
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(value(screen, "CT403A333"), "40");  // the master's one product not dropped
  // 'REPLPESO' with the filter confirmed replicates the weight on screen.
  d.run("tab");
  EXPECT_EQ(screen.qv_mode, "UPD");
  screen.attr("a1112prodp") = Decimal(3);
  db_->exec("INSERT INTO MASTSF (MastCod, SFamCod) VALUES (7, 10)");
  db_->exec("UPDATE MASTER SET Cod_famili = 1, ProdGrupCo = 0 WHERE MastCod = 7");
  db_->exec("UPDATE PRODUC SET ProdGrupCo = 0");
  opened.clear();
  screen.ReplicateEvent();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(num(stored(12, "ProdPeso")), "3");
  // 'MODELOS' hands the code on and takes it back.
  screen.ModelsEvent();
  EXPECT_EQ(steps_.back(), "tprdold 40");
  d.esc();
}

INSTANTIATE_TEST_SUITE_P(Backends, Tprdnew, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Row locks between workstations are the server's (SQLite's whole-file
// lock keeps the other workstation out altogether).
class TprdnewLocks : public Tprdnew {};

TEST_P(TprdnewLocks, AProductHeldElsewhereIsRefused) {
  product(12, "DOCE");
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("SELECT Cod_prod FROM PRODUC WHERE Cod_prod = 12 FOR UPDATE")) << other.last_error();
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 12; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
  d.recorder().shown.clear();
  screen.DoDelete();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
  other.commit();
}

TEST_P(TprdnewLocks, CostsPostedAfterACalledProgramsCommitAreLeftAlone) {
  product(12, "DOCE");
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 12; tab; type DOCE BIS");
  // The models screen commits on the shared connection: the lock ends and a
  // stock posting elsewhere changes the costs.
  set_product_steps({.tprdold = [](Decimal&) { qv_commit(); }});
  screen.ModelsEvent();
  ASSERT_TRUE(other_->exec("UPDATE PRODUC SET Cosmn_prod = 99.5, Stk_prod = 41 WHERE Cod_prod = 12"));
  other_->commit();
  d.click("cCT403B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored(12, "Des_prod"), "DOCE BIS");
  EXPECT_EQ(num(stored(12, "Cosmn_prod")), "99.5");
  EXPECT_EQ(num(stored(12, "Stk_prod")), "41");
}

TEST_P(TprdnewLocks, ADuplicateStoredMeanwhileIsRefusedAndTheValuesStay) {
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 600; tab; type MIO");
  other_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (600, 'AJENO')");
  other_->commit();
  d.click("cCT403B3");
  // Refused; the key, validated again, now names a stored product, and the
  // record typed stays unless the user agrees to drop it.
  ASSERT_FALSE(d.boxes().empty());
  EXPECT_EQ(d.boxes().front(), k_trn_exists_text);
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(value(screen, "CT403A347"), "MIO");
  EXPECT_EQ(stored(600, "Des_prod"), "AJENO");
  EXPECT_TRUE(steps_.empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, TprdnewLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
