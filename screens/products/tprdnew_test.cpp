// The product screen driven headless over a real database: what it opens
// on, a new product with its defaults, audit record and follow-up steps,
// finding and changing a product, a code typed while inserting, a duplicate
// stored meanwhile by another workstation, the refused delete, a product
// held elsewhere and costs a stock posting changed while the screen held
// the product.
#include "screens/products/tprdnew.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvmenubar.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/datetime.h"
#include "screens/products/master_tools.h"
#include "screens/products/prices/new_product_rows.h"
#include "testing/forms/mode_codes.h"
#include "testing/products/zero_code_rows.h"
#include "screens/products/wfiltro.h"
#include "screens/products/wselprod.h"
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
    // What the subfamilies' codes and imputations name, code 0 included:
    // the subfamily field looks every one of them up.
    for (const char* row : product_testing::with_zero_code_rows(
             {"INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.001, 41101)",
              "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (41101, 'Ventas de bebidas')"}))
      db_->exec(row);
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
              "Cod_famili, SFamCod, ProdReUT, Cosmn_prod, Stk_prod, DSTK_BAJA_, ProdTR, Stkmax_pro) VALUES (" +
              std::to_string(code) + ", '2020-01-01', 1, 1, '" + name + "', '', " + std::to_string(master) +
              ", 1, " + std::to_string(subfamily) + ", ' ', 12.5, 40, 'S', 9, 100)");
  }
  // A new product's key, description, family 1 and subfamily typed, and
  // the stock maximum its subfamily asks for; the focus then stands after
  // the maximum.
  static void fill_new(FormDriver& d, CT403& screen, const std::string& key, const std::string& description,
                       int subfamily) {
    d.run("type " + key + "; tab; tab; type " + description + "; tab; tab; type 1; tab; type " +
          std::to_string(subfamily) + "; tab");
    screen.control("CT403A1118")->SetFocus();
    d.run("type 100; tab");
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

TEST_P(Tprdnew, TheHeaderPanelShowsWhoWorksWhere) {
  set_user_panel_source([](QVUserPanel& p) {
    p.user = 4;
    p.user_name = "ANA";
    p.workstation = "CAJA1";
    p.branch = 2;
    p.branch_name = "SUCURSAL CENTRO NORTE";
    p.company = "BREVANT DEMOSTRACION S.A.";
  });
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(value(screen, "CT403V20"), "SUCURSAL CENTRO");
  EXPECT_EQ(value(screen, "CT403V16"), "BREVANT DEMOSTRACION S.A.");
  EXPECT_FALSE(screen.control("CT403V25")->Visible);  // the codes hidden
  EXPECT_FALSE(screen.control("CT403V26")->Visible);
  EXPECT_EQ(screen.number("a333cod_pr"), Decimal(0));
  EXPECT_EQ(screen.tooltips["CT403V22"], "Nombre de Usuario para Qor");
  EXPECT_EQ(screen.tooltips.count("CT403V33"), 0u);
  EXPECT_EQ(screen.tooltips["CT403V16"], "Nombre de la Empresa");
  EXPECT_EQ(screen.panel.user, 4);  // the audit's user
}

// Left open past midnight, the panel keeps its date until a key is
// validated or a product loaded.
TEST_P(Tprdnew, ThePanelsDateIsTodaysAgainAtEachKeyAndLoad) {
  product(12, "DOCE");
  product(30, "TREINTA");
  auto now = std::make_shared<ManualClock>(DateTime(Date(2026, 12, 27), 23, 59, 0));
  struct Restore {
    std::shared_ptr<Clock> previous;
    ~Restore() { set_clock(previous); }
  } restore{set_clock(now)};
  {
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    const std::string opened = value(screen, "CT403V33");
    now->set(DateTime(Date(2026, 12, 28), 0, 1, 0));
    EXPECT_EQ(value(screen, "CT403V33"), opened);
    d.run("type 30; tab");
    const std::string next_day = value(screen, "CT403V33");
    EXPECT_NE(next_day, opened);
    now->set(DateTime(Date(2026, 12, 29), 0, 1, 0));
    d.click("cCT403B12");  // a move loads the product before
    EXPECT_EQ(value(screen, "CT403A333"), "12");
    EXPECT_NE(value(screen, "CT403V33"), next_day);
    d.esc();
  }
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
  d.run("tab; type AGUA MINERAL; tab; tab; type 1; tab; type 10; tab");
  EXPECT_EQ(d.focused(), "CT403A1105");
  // A subfamily that keeps stock needs a maximum above the minimum.
  screen.control("CT403A1118")->SetFocus();
  d.run("type 100; tab");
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

// The depot and price rows of a new product refused by the database, by a
// rule of its own on STKDEP or PRODPR (an immediate trigger). (On SQLite
// the screen holds the database's write lock from the product's insert to
// the commit: no other program takes it between.) Said once, the
// screen stays on the new product as typed, nothing of it stored (the close
// box asks, No keeping it), the prices screen not opened; the rule gone,
// Confirmar stores the product with its rows.
TEST_P(Tprdnew, ANewProductsRowsRefusedKeepTheProductAsTyped) {
  const bool sqlite = GetParam() == Backend::SQLite;
  db_->exec("INSERT INTO DEPOSI (Cod_deposi, Des_deposi) VALUES (1, 'CENTRAL')");
  db_->exec("INSERT INTO LISTA (Cod_lista, ListaTipo) VALUES (1, ' ')");
  set_product_steps({.pfildepo = [this](Decimal& c) {
                       steps_.push_back("pfildepo");
                       pfildepo(c);
                     },
                     .pfillist =
                         [this](Decimal& c, int& tax, Decimal& unit, Decimal& imp) {
                           steps_.push_back("pfillist");
                           pfillist(c, tax, unit, imp);
                         },
                     .tprecpa = [this](Decimal&) { steps_.push_back("tprecpa"); }});
  struct Case {
    const char* what;
    const char* table;  // the rule's
  };
  const Case cases[] = {{"the depot rows", "STKDEP"}, {"the price rows", "PRODPR"}};
  auto refuse = [&](const Case& c) {
    if (sqlite) {
      db_->exec(std::string("CREATE TRIGGER t_no BEFORE INSERT ON ") + c.table +
                " BEGIN SELECT RAISE(ABORT, 'regla'); END");
    } else {
      db_->exec("CREATE OR REPLACE FUNCTION f_no() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "RAISE EXCEPTION 'regla'; END $$");
      db_->exec(std::string("CREATE TRIGGER t_no BEFORE INSERT ON ") + c.table +
                " FOR EACH ROW EXECUTE FUNCTION f_no()");
    }
  };
  auto allow = [&](const Case& c) {
    db_->exec(sqlite ? std::string("DROP TRIGGER t_no") : std::string("DROP TRIGGER t_no ON ") + c.table);
  };
  int code = 600;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string key = std::to_string(++code);
    steps_.clear();
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    fill_new(d, screen, key, "AGUA", 10);
    refuse(c);
    d.click("cCT403B3");
    ASSERT_EQ(d.boxes().size(), 1u);
    EXPECT_NE(d.boxes().front().find("regla"), std::string::npos) << d.boxes().front();
    ASSERT_FALSE(screen.released);
    EXPECT_EQ(value(screen, "CT403A333"), key);
    EXPECT_EQ(value(screen, "CT403A347"), "AGUA");
    EXPECT_EQ(std::count(steps_.begin(), steps_.end(), "tprecpa"), 0);
    allow(c);
    EXPECT_EQ(stored(code, "COUNT(*)"), "0");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM STKDEP WHERE Cod_prod = " + key), "0");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = " + key), "0");
    d.recorder().shown.clear();
    d.answer(Answer::No);
    screen.QueryUnload();
    EXPECT_EQ(d.boxes(), std::vector<std::string>{k_trn_discard_text});
    ASSERT_FALSE(screen.released);
    d.recorder().shown.clear();
    d.click("cCT403B3");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(stored(code, "COUNT(*)"), "1");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM STKDEP WHERE Cod_prod = " + key), "1");
    EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODPR WHERE Cod_prod = " + key), "1");
    EXPECT_EQ(steps_.back(), "tprecpa");
    if (!screen.released) screen.ReleaseAll();
  }
}

TEST_P(Tprdnew, AProductOfAnUnsoldSubfamilyGetsOnlyItsDepots) {
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  fill_new(d, screen, "502", "ENVASE", 20);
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
  d.run("type 12; tab; tab; type DOCE NUEVO");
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

// The screen's events in its menu, in their order, and on their keys: F7
// is "Modelos" where other screens have the previous record, F12 the
// master's choice.
TEST_P(Tprdnew, TheMenuAndTheKeysRunTheScreensEvents) {
  product(12, "DOCE", 10, 7);
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  screen.LoadMenuBar();
  const std::pair<const char*, const char*> events[] = {
      {"Panel Id On/Off", "DoU122"}, {"Modelos", "DoU132"}, {"Elegir Inteligente", "DoU142"},
      {"ReplPeso", "DoU152"},        {"Sigue", "DoU162"},   {"Inicio", "DoU172"}};
  int number = 4;
  for (const auto& [caption, run] : events) {
    const QVMenuOption* entry = screen.qvmenubar.option("ID_" + std::to_string(number++));
    ASSERT_NE(entry, nullptr) << caption;
    EXPECT_EQ(entry->caption, caption);
    EXPECT_EQ(entry->exec, run);
  }
  EXPECT_EQ(screen.qvmenubar.option("ID_10"), nullptr);
  auto& keys = QVApplication::get().key_bindings;
  EXPECT_EQ(keys["F4"], "DoPrompt");
  EXPECT_EQ(keys["F7"], "DoU132");
  EXPECT_EQ(keys["F12"], "DoU142");
  EXPECT_EQ(keys["F8"], "DoNext");
  // The bottom row's buttons, left to right in the tab order.
  const char* buttons[] = {"cCT403B140", "cCT403B141", "cCT403B142"};
  for (int i = 0; i < 3; ++i) {
    QVControl* b = screen.control(buttons[i]);
    ASSERT_NE(b, nullptr) << buttons[i];
    EXPECT_EQ(b->Top, screen.Height - 36);
    EXPECT_EQ(b->Left, 20 + 94 * i);
    if (i > 0) {
      EXPECT_EQ(b->TabIndex, screen.control(buttons[i - 1])->TabIndex + 1);
    }
  }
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

// The bottom row's buttons: each runs its event and gives the focus back to
// the field that had it; "Maestro" chooses among the master's products only
// when that field is the key.
TEST_P(Tprdnew, TheBottomButtonsRunTheirEventAndGiveTheFocusBack) {
  product(12, "DOCE", 10, 7);
  product(40, "CUARENTA", 10, 7);
  db_->exec("UPDATE PRODUC SET DSTK_BAJA_ = ' ' WHERE Cod_prod = 40");
  std::vector<std::string> opened;
  set_modal_runner([&](QVForm& form) {
    opened.push_back(form.Name);
    QVApplication::get().open(form);
    QVApplication::get().activate(form);
    if (auto* panel = dynamic_cast<QVWorkPanel*>(&form)) panel->EnterKey();
    if (auto* filter = dynamic_cast<CW573*>(&form)) filter->QueryUnload();  // closed unconfirmed
  });
  struct Case {
    const char* button;
    const char* field;  // the field that has the focus before the click
    const char* typed;  // typed into it first, when not empty
    std::vector<std::string> opened;
    const char* step;  // the models screen's call, when it is made
    const char* key;   // the key afterwards
  };
  const Case cases[] = {
      {"cCT403B140", "CT403A347", "", {"CW573"}, "", "12"},
      {"cCT403B141", "CT403A347", "", {}, "tprdold 12", "12"},
      {"cCT403B141", "CT403A333", "", {}, "tprdold 12", "12"},
      // The master typed into the key becomes the product chosen among its
      // products.
      {"cCT403B142", "CT403A333", "7", {"CW1434"}, "", "40"},
      {"cCT403B142", "CT403A347", "", {}, "", "12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " from " + c.field);
    opened.clear();
    steps_.clear();
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    screen.control(c.field)->SetFocus();
    if (*c.typed) d.run(std::string("type ") + c.typed);
    ASSERT_EQ(d.focused(), c.field);
    d.click(c.button);
    EXPECT_EQ(opened, c.opened);
    EXPECT_EQ(steps_, *c.step ? std::vector<std::string>{c.step} : std::vector<std::string>{});
    EXPECT_EQ(value(screen, "CT403A333"), c.key);
    EXPECT_EQ(d.focused(), c.field);
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    d.esc();
  }
  set_modal_runner(nullptr);
}

// The five pages, typed through with Tab: past each page's last field the
// next page turns, and past the comment the product is written; every
// column typed is read back as stored.
TEST_P(Tprdnew, AProductTypedAcrossTheFivePagesIsStoredColumnByColumn) {
  for (const char* row : {"INSERT INTO TALLES (TalleNro, TalleCod, TalleDes) VALUES (1, 'm', 'mediano')",
                          "INSERT INTO VARIAN (VariNro, VariCod, VariDes) VALUES (2, 'ROJ', 'Rojo')",
                          "INSERT INTO COLOR (ColrCod, ColrDes) VALUES (3, 'Azul')",
                          "INSERT INTO ORIGEN (OrigNro, OrigDes) VALUES (4, 'NACIONAL')"})
    db_->exec(row);
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  // The key stands first on the first page.
  ASSERT_GE(screen.frame->QvPages(1).count(), 1);
  EXPECT_EQ(screen.frame->QvPages(1).at(1)->Name, "CT403A333");
  d.run("type 1234567; tab");
  EXPECT_EQ(value(screen, "CT403A333"), "1 234 567");
  EXPECT_EQ(d.focused(), "CT403A526");
  Date today = clock().now().date;
  char shown[16];
  std::snprintf(shown, sizeof shown, "%02d/%02d/%04d", today.day, today.month, today.year);
  EXPECT_EQ(value(screen, "CT403A1107"), shown);  // entered today, with the century
  d.run("type alt-1; tab; type agua con gas; tab; type agua g; tab; type 1; tab; type 10; tab");
  EXPECT_EQ(value(screen, "CT403A989"), "BEBIDAS");
  EXPECT_EQ(value(screen, "CT403A255"), "GASEOSAS");
  d.run("type 0; tab");
  EXPECT_EQ(value(screen, "CT403A1147"), "SIN GRUPO");
  EXPECT_EQ(screen.frame->ActivePage, 2);
  EXPECT_EQ(d.focused(), "CT403A1112");
  // What the subfamily hands down shows on the last page.
  EXPECT_EQ(dynamic_cast<CQvCheckBox*>(screen.control("CT403A993"))->state, 1);
  EXPECT_EQ(dynamic_cast<CQvCheckBox*>(screen.control("CT403A512"))->state, 0);
  EXPECT_EQ(dynamic_cast<CQvCheckBox*>(screen.control("CT403A513"))->state, 0);
  EXPECT_EQ(value(screen, "CT403A1000"), "4.001");
  EXPECT_EQ(value(screen, "CT403A1001"), "41,101");
  EXPECT_EQ(value(screen, "CT403A1002"), "VENTAS DE BEBIDAS");
  EXPECT_EQ(value(screen, "CT403A765"), "UNIDAD");
  // Atributos: no master, so the weight map is passed over.
  d.run("type 1.5; tab; type 2.25; tab; type 3.5; tab");
  EXPECT_EQ(d.focused(), "CT403A256");
  d.run("type 1; tab");
  // The names beside the codes in capitals, the variant's as stored.
  EXPECT_EQ(value(screen, "CT403A257"), "M");
  EXPECT_EQ(value(screen, "CT403A258"), "MEDIANO");
  d.run("type 2; tab; type 3; tab; type 4; tab; type 77; tab");
  EXPECT_EQ(value(screen, "CT403A261"), "Rojo");
  EXPECT_EQ(value(screen, "CT403A264"), "AZUL");
  EXPECT_EQ(value(screen, "CT403A267"), "NACIONAL");
  ASSERT_EQ(d.focused(), "CT403A1128");
  dynamic_cast<CQvComboBox*>(screen.control("CT403A1128"))->pick(1);  // "Si"
  d.run("tab; type 2; tab; type 30; tab; type 1.5; tab");
  EXPECT_EQ(screen.frame->ActivePage, 3);
  // Stock.
  d.run("type 6; tab; type 99; tab; type 1234.5; tab");
  EXPECT_EQ(value(screen, "CT403A1117"), "1,234.50");
  d.run("type 5; tab; type 2000; tab; type 7; tab");
  EXPECT_EQ(screen.frame->ActivePage, 4);
  ASSERT_EQ(d.focused(), "CT403A1109");
  screen.control("CT403A1109")->type_text("Linea uno\nLinea dos");
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // Written and committed; a blank product follows on the first page.
  EXPECT_EQ(d.focused(), "CT403A333");
  EXPECT_EQ(screen.frame->ActivePage, 1);
  EXPECT_EQ(screen.qv_mode, "INS");
  const std::vector<std::pair<const char*, const char*>> columns = {
      {"ProdCodAlt", "ALT-1"}, {"Des_prod", "AGUA CON GAS"}, {"ProdDetAbr", "AGUA G"}, {"Cod_famili", "1"},
      {"SFamCod", "10"}, {"ProdGrupCo", "0"}, {"ProdMastCo", "0"}, {"ProdPeso", "1.5"}, {"ProdVol", "2.25"},
      {"ProdIMEBA", "3.5"}, {"PesoMapa", "0"}, {"TalleNro", "1"}, {"VariNro", "2"}, {"ColrCod", "3"},
      {"OrigNro", "4"}, {"PartiCod", "77"}, {"ProdReUT", "S"}, {"PridUPre", "2"}, {"ProdMargen", "30"},
      {"ProdReinE", "1.5"}, {"ProdFactor", "6"}, {"ProdMult", "99"}, {"Stkmin_pro", "1234.5"},
      {"ProdStkMed", "5"}, {"Stkmax_pro", "2000"}, {"ProdTR", "7"}, {"ProdComent", "Linea uno\nLinea dos"}};
  for (const auto& [column, expected] : columns)
    EXPECT_EQ(num(stored(1234567, column)), expected) << column;
  char iso[16];
  std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", today.year, today.month, today.day);
  EXPECT_EQ(stored(1234567, "Prod_fecha"), iso);
}

TEST_P(Tprdnew, EachFieldRefusesWithItsMessage) {
  struct Case {
    const char* what;
    std::vector<const char*> setup;
    const char* control;
    const char* typed;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"an alternative code another product holds",
       {"INSERT INTO PRODUC (Cod_prod, ProdCodAlt) VALUES (900, 'X-1')"}, "CT403A526", "x-1",
       k_prd_alt_used_text},
      {"a family without its row", {}, "CT403A236", "9", "No existe \"Familia\".."},
      {"a negative family, after its lookup", {"INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (-1, 'MAL')"},
       "CT403A236", "-1", "Campo Familia fuera de rango"},
      {"a subfamily not in the family", {}, "CT403A253", "99", "No existe \"SubFamilia\".."},
      {"a subfamily whose measure is missing",
       {"INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, Cod_medida) VALUES (1, 31, 'SIN MEDIDA', 5)"},
       "CT403A253", "31", "No existe \"Medida\".."},
      {"a subfamily whose consumption account is missing",
       {"INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (9, 999)",
        "INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, Cmo_imputa) VALUES (1, 32, 'SIN CUENTA', 9)"},
       "CT403A253", "32", "No existe \"RubCons\".."},
      {"a group without its row", {}, "CT403A1105", "5", "No existe \"Grupo\".."},
      {"a negative weight", {}, "CT403A1112", "-1", "Campo Peso del Producto fuera de rango"},
      {"a negative volume", {}, "CT403A1115", "-1", "Campo Volumen del producto fuera de rango"},
      {"a size without its row", {}, "CT403A256", "9", "No existe \"Talle\".."},
      {"a variant without its row", {}, "CT403A259", "9", "No existe \"Variante\".."},
      {"a colour without its row", {}, "CT403A262", "9", "No existe \"Color\".."},
      {"an origin without its row", {}, "CT403A265", "9", "No existe \"Origen\".."},
      {"a price unit below 1", {}, "CT403A932", "0.5", "Campo PridUPre fuera de rango"},
      {"a factor of 0", {}, "CT403A1106", "0", "Debe Indicarse Factor"},
      {"a negative factor", {}, "CT403A1106", "-1", "Campo Factor fuera de rango"},
      {"a negative multiple", {}, "CT403A1110", "-1", "Campo Producto del que es Múltiplo fuera de rango"},
      {"a negative minimum", {}, "CT403A1117", "-1", "Campo Stock Mínimo fuera de rango"},
      {"a negative critical stock", {}, "CT403A1119", "-1", "Campo Stock Crítico fuera de rango"},
      {"a negative maximum", {}, "CT403A1118", "-1", "Campo Stock Máximo fuera de rango"},
      {"a maximum not above the minimum", {}, "CT403A1118", "0",
       "Error: El Stock Máximo debe ser Mayor que el Mínimo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* row : c.setup) db_->exec(row);
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    d.run("type 801; tab; tab; tab; tab; type 1; tab; type 10; tab");
    ASSERT_EQ(d.focused(), "CT403A1105");
    screen.control(c.control)->SetFocus();
    ASSERT_EQ(d.focused(), c.control);
    d.run(std::string("type ") + c.typed + "; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(d.focused(), c.control);  // the refused field keeps the focus
    d.esc();
  }
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODUC WHERE Cod_prod = 801"), "0");
}

// A field on a later page, reached by a click or a page turned, first
// validates what stands before it: a refused field is never passed by.
TEST_P(Tprdnew, ALaterPageNeverLetsARefusedFieldThrough) {
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 901; tab");  // the family left at 0, which FAMILI lacks
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (attempt == 0)
      screen.frame->Activate(3);
    else
      screen.control("CT403A1118")->SetFocus();
    EXPECT_EQ(d.boxes().size(), static_cast<size_t>(attempt + 1));
    EXPECT_EQ(d.boxes().back(), "No existe \"Familia\"..");
    EXPECT_EQ(d.focused(), "CT403A236");
    EXPECT_EQ(screen.frame->ActivePage, 1);
  }
  d.click("cCT403B3");
  EXPECT_EQ(d.boxes().back(), "No existe \"Familia\"..");
  EXPECT_EQ(seen("SELECT COUNT(*) FROM PRODUC WHERE Cod_prod = 901"), "0");
}

TEST_P(Tprdnew, TheSubfamilyIsValidatedAgainAfterTheFamilyChanged) {
  db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (2, 'LACTEOS')");
  db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, StkActua, PdxActua) "
            "VALUES (2, 40, 'QUESOS', 'N', 'S')");
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 801; tab; tab; tab; tab; type 1; tab; type 10; tab");
  EXPECT_EQ(value(screen, "CT403A255"), "GASEOSAS");
  screen.control("CT403A1118")->SetFocus();
  d.run("type 100; tab; type 5; tab");  // a replenishment time typed first
  screen.control("CT403A236")->SetFocus();
  d.run("type 2; tab");
  EXPECT_EQ(d.focused(), "CT403A253");
  EXPECT_EQ(value(screen, "CT403A255"), "GASEOSAS");  // the family alone changes nothing of it
  d.run("tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"SubFamilia\".."}));
  EXPECT_EQ(d.focused(), "CT403A253");
  d.recorder().shown.clear();
  d.run("type 40; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(value(screen, "CT403A255"), "QUESOS");
  EXPECT_EQ(screen.text("a511stkact"), "N");
  EXPECT_EQ(screen.number("a1116prodt"), Decimal(0));  // a produced subfamily has no replenishment time
  EXPECT_EQ(dynamic_cast<CQvCheckBox*>(screen.control("CT403A506"))->state, 1);
  d.click("cCT403B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(num(stored(801, "Cod_famili")), "2");
  EXPECT_EQ(num(stored(801, "SFamCod")), "40");
  EXPECT_EQ(num(stored(801, "ProdTR")), "0");
}

TEST_P(Tprdnew, TheSkipConditionsFollowTheMasterAndTheSubfamily) {
  db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, StkActua, PdxActua) VALUES (1, 50, 'SIN STOCK', 'N', 'N')");
  db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, SFamDesc, StkActua, PdxActua) VALUES (1, 51, 'OTRA', 'X', 'N')");
  db_->exec("INSERT INTO MAPA (MapaCod, MapaDes) VALUES (3, 'MAPA TRES')");
  product(21, "SIN MAESTRO", 10);
  product(22, "CON MAESTRO", 10, 7);
  product(23, "PRODUCIDO", 20);
  product(24, "SIN STOCK", 50);
  product(25, "OTRA", 51);
  const std::vector<std::string> no_master = {"CT403A1112", "CT403A1115", "CT403A1108", "CT403A256", "CT403A259",
                                              "CT403A262", "CT403A265", "CT403A268", "CT403A1128", "CT403A932",
                                              "CT403A960", "CT403A1126", "CT403A1106", "CT403A1110", "CT403A1117",
                                              "CT403A1119", "CT403A1118", "CT403A1116", "CT403A1109"};
  auto without = [&no_master](std::vector<std::string> gone, std::vector<std::pair<size_t, std::string>> added = {}) {
    std::vector<std::string> v;
    for (const std::string& c : no_master)
      if (std::find(gone.begin(), gone.end(), c) == gone.end()) v.push_back(c);
    for (const auto& [at, c] : added) v.insert(v.begin() + static_cast<long>(at), c);
    return v;
  };
  struct Case {
    int code;
    std::vector<std::string> visited;  // from the weight to the comment
  };
  const std::vector<Case> cases = {
      {21, no_master},
      {22, without({"CT403A256", "CT403A259", "CT403A262", "CT403A265", "CT403A268", "CT403A1110"},
                   {{3, "CT403A1113"}})},
      {23, without({"CT403A1116"})},
      {24, without({"CT403A1117", "CT403A1119", "CT403A1118"})},
      {25, no_master},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    d.run("type " + std::to_string(c.code) + "; tab");
    ASSERT_EQ(screen.qv_mode, "UPD");
    screen.control("CT403A1112")->SetFocus();
    std::vector<std::string> visited = {d.focused()};
    while (d.focused() != "CT403A1109" && visited.size() < 30) {
      d.run("tab");
      visited.push_back(d.focused());
    }
    EXPECT_EQ(visited, c.visited);
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    if (c.code == 23) {
      EXPECT_EQ(value(screen, "CT403A1116"), "0");
    }
    d.esc();
  }
  // A neither-nor stock flag leaves a maximum not above the minimum alone.
  {
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    d.run("type 25; tab");
    screen.control("CT403A1117")->SetFocus();
    d.run("type 500; tab; tab; tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    d.esc();
  }
  // A product of a master never stops on its group, whose rule still runs.
  db_->exec("UPDATE PRODUC SET ProdGrupCo = 5, PesoMapa = 3 WHERE Cod_prod = 22");
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 22; tab; tab; tab; tab; tab");
  ASSERT_EQ(d.focused(), "CT403A253");
  d.run("tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"Grupo\".."}));
  EXPECT_EQ(d.focused(), "CT403A253");  // the nearest field before it that takes the focus
  EXPECT_EQ(value(screen, "CT403A1114"), "MAPA TRES");
  d.esc();
}

TEST_P(Tprdnew, AStoredProductsFactorChangedWarnsAndIsWritten) {
  product(12, "DOCE");
  db_->exec("UPDATE PRODUC SET ProdFactor = 12 WHERE Cod_prod = 12");
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 12; tab");
  d.click("cCT403B42");  // page by page, with the pages' buttons
  d.click("cCT403B56");
  EXPECT_EQ(screen.frame->ActivePage, 3);
  screen.control("CT403A1106")->SetFocus();
  d.run("type 12; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();  // the stored factor again: no warning
  screen.control("CT403A1106")->SetFocus();
  d.run("type 6; tab");
  ASSERT_EQ(d.recorder().shown.size(), 1u);
  const Shown& warning = d.recorder().shown.front();
  EXPECT_EQ(warning.text, screen.av24mensaj);
  EXPECT_EQ(warning.text.size(), 163u + 1u);  // its accented letter takes two bytes
  EXPECT_EQ(warning.title, "Nuevo Producto");
  EXPECT_EQ(warning.icon, Icon::Exclamation);
  EXPECT_EQ(d.focused(), "CT403A1110");  // accepted
  d.recorder().shown.clear();
  d.click("cCT403B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(num(stored(12, "ProdFactor")), "6");
  EXPECT_EQ(screen.frame->ActivePage, 1);  // every commit brings the first page back
  // Read again with the factor written: no warning.
  d.run("type 12; tab");
  screen.control("CT403A1106")->SetFocus();
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // The pages' buttons: "Sigue" on to the last, "Inicio" back to the first.
  for (const char* button : {"cCT403B86", "cCT403B102"}) d.click(button);
  EXPECT_EQ(screen.frame->ActivePage, 5);
  d.click("cCT403B118");
  EXPECT_EQ(screen.frame->ActivePage, 1);
  // A move from another page shows the next product on the first page, the
  // key on it taking the focus.
  screen.control("CT403A1106")->SetFocus();
  screen.DoFirst();
  EXPECT_EQ(screen.frame->ActivePage, 1);
  EXPECT_EQ(d.focused(), "CT403A333");
  d.esc();
}

// Page "Herencia SubFamilia" shows what the subfamily hands down and takes
// no input: blank on a new product, read again at every load (a subfamily
// changed meanwhile shows changed), replaced when another subfamily is
// entered, of which only the key is stored.
TEST_P(Tprdnew, TheInheritedPageFollowsTheSubfamily) {
  const char* boxes[] = {"CT403A931", "CT403A506", "CT403A994", "CT403A511", "CT403A993", "CT403A512", "CT403A513"};
  auto ticked = [&boxes](CT403& screen) {
    std::string states;
    for (const char* c : boxes) states += dynamic_cast<CQvCheckBox*>(screen.control(c))->state == 1 ? "x" : ".";
    return states;
  };
  {
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(ticked(screen), ".......");
    EXPECT_EQ(screen.text("a513piezac"), "");
    EXPECT_EQ(value(screen, "CT403A1000"), "0.000");
    EXPECT_EQ(value(screen, "CT403A1001"), "0");
    EXPECT_EQ(qv_rtrim(value(screen, "CT403A1002")), "");
    EXPECT_EQ(value(screen, "CT403A930"), "0");
  }
  product(12, "DOCE");
  product(30, "TREINTA", 20);
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  ASSERT_EQ(value(screen, "CT403A333"), "12");
  EXPECT_EQ(ticked(screen), "x.xxx..");
  EXPECT_EQ(value(screen, "CT403A1002"), "VENTAS DE BEBIDAS");
  EXPECT_EQ(value(screen, "CT403A930"), "2");
  // A click on a box changes nothing.
  screen.frame->Activate(5);
  d.click("CT403A993");
  EXPECT_EQ(ticked(screen), "x.xxx..");
  EXPECT_EQ(screen.text("a993venact"), "S");
  // Changed on the families screens: shown at the product's next load.
  db_->exec("UPDATE SUBFAM SET LoteActua = 'S', Ven_Imputa = 0 WHERE Cod_famili = 1 AND SFamCod = 10");
  d.click("cCT403B11");
  ASSERT_EQ(value(screen, "CT403A333"), "30");
  EXPECT_EQ(ticked(screen), "xxxx...");
  d.click("cCT403B12");
  ASSERT_EQ(value(screen, "CT403A333"), "12");
  EXPECT_EQ(ticked(screen), "x.xxxx.");
  EXPECT_EQ(value(screen, "CT403A1000"), "0.000");
  EXPECT_EQ(value(screen, "CT403A1002"), "SIN CUENTA");
  // Another subfamily entered replaces the page; the write stores its key.
  screen.control("CT403A253")->SetFocus();
  d.run("type 20; tab");
  EXPECT_EQ(ticked(screen), "xxxx...");
  EXPECT_EQ(value(screen, "CT403A930"), "0");
  d.click("cCT403B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored(12, "SFamCod"), "20");
  d.esc();
}

// A requirement another program stored as neither "S" nor "N" is refused
// when its rules run; choosing an item stores it and runs them at once.
TEST_P(Tprdnew, TheRequirementIsChosenFromItsList) {
  product(12, "DOCE");
  db_->exec("UPDATE PRODUC SET ProdReUT = 'X' WHERE Cod_prod = 12");
  CT403 screen(Decimal(0));
  FormDriver d(screen);
  d.open();
  d.run("type 12; tab");
  screen.control("CT403A932")->SetFocus();  // past the requirement
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Requiere especificaciones? fuera de rango"}));
  EXPECT_EQ(d.focused(), "CT403A1128");
  auto* requirement = dynamic_cast<CQvComboBox*>(screen.control("CT403A1128"));
  ASSERT_NE(requirement, nullptr);
  EXPECT_EQ(requirement->GetText(1), "Si");
  EXPECT_EQ(requirement->GetText(2), "No");
  requirement->pick(1);
  EXPECT_EQ(screen.text("a1128prodr"), "S");
  EXPECT_EQ(d.boxes().size(), 1u);
  // The choice counts as the last field validated.
  EXPECT_EQ(screen.frame->QvPages(2).at(screen.frame->qv_lastfdvld), requirement);
  d.click("cCT403B3");
  EXPECT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(stored(12, "ProdReUT"), "S");
}

TEST_P(Tprdnew, F4OnEveryFieldWithAPrompt) {
  product(21, "SIN MAESTRO", 10);
  product(22, "CON MAESTRO", 10, 7);
  db_->exec("UPDATE PRODUC SET ProdMult = 55 WHERE Cod_prod = 21");
  std::vector<std::string> opened;
  set_modal_runner([&opened](QVForm& form) {
    opened.push_back(form.Name);
    // The router searches and its list comes back without a choice.
    if (auto* router = dynamic_cast<CW1440*>(&form)) {
      QVApplication::get().open(form);
      router->EnterEvent();
    }
  });
  struct Case {
    int product;
    const char* control;
    const char* list;
  };
  const std::vector<Case> cases = {
      {21, "CT403A236", "CW1342"},  {21, "CT403A253", "CW1472"}, {21, "CT403A1105", "CW1355"},
      {22, "CT403A1113", "CW1376"}, {21, "CT403A256", "CW1489"}, {21, "CT403A259", "CW1501"},
      {21, "CT403A262", "CW1294"},  {21, "CT403A265", "CW1410"}, {21, "CT403A1110", "CW1440"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    CT403 screen(Decimal(0));
    FormDriver d(screen);
    d.open();
    d.run("type " + std::to_string(c.product) + "; tab");
    std::string before = value(screen, c.control);
    opened.clear();
    d.run("key F4");
    EXPECT_TRUE(opened.empty());  // not from the alternative code
    screen.control(c.control)->SetFocus();
    ASSERT_EQ(d.focused(), c.control);
    d.run("key F4");
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.front(), c.list);
    // Closed without a choice, or -1 from the router: the value stays.
    EXPECT_EQ(value(screen, c.control), before);
    d.esc();
  }
  set_modal_runner(nullptr);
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
  d.run("type 12; tab; tab; type DOCE BIS");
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
  fill_new(d, screen, "600", "MIO", 10);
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
