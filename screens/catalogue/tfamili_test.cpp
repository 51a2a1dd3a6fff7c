// The families and subfamilies screen headless on either server: a new
// family with subfamilies committed at the family level, the family's
// rules, the subfamily's key checks, flags and lookups, the deletes with
// their checks in order, the sales imputation offered to the price lists,
// and rows another workstation holds.
#include "screens/catalogue/tfamili.h"

#include <cstdlib>

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/settings.h"
#include "screens/catalogue/discount_subfamilies.h"
#include "screens/catalogue/family_records.h"
#include "screens/catalogue/pimpupr.h"
#include "screens/catalogue/wselfami.h"
#include "screens/catalogue/wselsfam.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using lists_testing::ScreenTest;

class Families : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    // What a subfamily's fields look up: measures, packagings, tax codes,
    // sections and elaborations, and two accounts with their imputations.
    db_->exec("INSERT INTO MEDIDA VALUES (1, 'UNIDAD')");
    db_->exec("INSERT INTO EMPAQU VALUES (0, 'SIN EMPAQUE')");
    db_->exec("INSERT INTO EMPAQU VALUES (2, 'CAJA')");
    db_->exec("INSERT INTO IVAS VALUES (0, 'EXENTO')");
    db_->exec("INSERT INTO IVAS VALUES (2, 'BASICO')");
    db_->exec("INSERT INTO IVAS VALUES (25, 'OTRO')");
    db_->exec("INSERT INTO ELABOR VALUES (4)");
    db_->exec("INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (4, 'PANADERIA')");
    db_->exec("INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (110101001, 'MERCADERIAS')");
    db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 110101001)");
    db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.001, 110101001)");
    db_->exec("INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (5.001, 110101001)");
    db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod) VALUES (777, 'AJUSTE')");
    // Family 1 with subfamilies 10 and 20; family 3 without.
    db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili, FamiPct, FamiLiFiTe, FamiMastPi, FamiMastTe, FamiPrdTes, "
              "FamiProdIn, FamiRango, FamiDecima) VALUES (1, 'ALMACEN', 12.50, ' ', 0, 0, 0, 0, ' ', 'N')");
    db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili, FamiPct, FamiLiFiTe, FamiMastPi, FamiMastTe, FamiPrdTes, "
              "FamiProdIn, FamiRango, FamiDecima) VALUES (3, 'BAZAR', 0, ' ', 0, 0, 0, 0, ' ', 'N')");
    subfamily(1, 10, "ARROZ", "4.001");
    subfamily(1, 20, "FIDEOS", "0");
  }
  void subfamily(int family, int code, const char* name, const char* sales) {
    db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, PiezActua, StkActua, ComActua, VenActua, PdxActua, "
              "ORDCActua, PPRCActua, CstActua, LoteActua, SFamTipo, SFamAbrv, SFamDesc, SFamPrior, SFamReinE, "
              "SFamCodPro, SFamIVACta, SFamProdAj, SfamPromAb, SFamPadre, SFamD2, Cod_medida, EmpaCod, ElabCod, "
              "kPrmCod, Com_imputa, Ven_Imputa, Cst_Imputa, Cmo_imputa, ProdIva) VALUES (" +
              std::to_string(family) + ", " + std::to_string(code) +
              ", ' ', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'OT', 'AB', '" + name +
              "', ' ', 0, 0, 7, 0, ' ', 0, ' ', 1, 0, 0, 0, 0, " + sales + ", 0, 0, 0)");
  }
  // A subfamily as another workstation sees it: "ARROZ N 4.001", "" none.
  std::string stored(int family, int code) {
    std::string where =
        " FROM SUBFAM WHERE Cod_famili = " + std::to_string(family) + " AND SFamCod = " + std::to_string(code);
    if (seen("SELECT SFamCod" + where).empty()) return "";
    return qv_rtrim(seen("SELECT SFamDesc" + where)) + " " + qv_rtrim(seen("SELECT ComActua" + where)) + " " +
           Decimal::from_text(seen("SELECT Ven_Imputa" + where)).to_string(3);
  }
  // Opens the screen and puts the focus on family `code`'s subfamily key.
  void into_subfamilies(FormDriver& d, CT215& screen, int code) {
    d.open();
    d.run("type " + std::to_string(code) + "; tab");
    d.click("cCT215B3");
    ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
    ASSERT_EQ(d.focused(), "CT215A253");
    ASSERT_EQ(screen.qv_curr_level, 98);
  }
};

TEST_P(Families, ANewFamilyWithSubfamiliesIsCommittedAtTheFamilyLevel) {
  CT215 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 5; tab; type ferreteria");
  d.click("cCT215B3");  // the family is written; the subfamily's key is next
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  ASSERT_EQ(d.focused(), "CT215A253");
  EXPECT_EQ(screen.qv_mode, "INS");
  // A subfamily with its measure, a ticked flag and its purchase account.
  d.run("type 1; tab; type tor; tab; type tornillos; tab; type 1; tab");
  EXPECT_EQ(screen.text(k_subfam_measure_name), "UNIDAD");
  d.click("CT215A931");  // " Compras"
  d.click("cCT215B3");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_purchases_required_text}));
  EXPECT_EQ(d.focused(), "CT215A997");
  d.recorder().shown.clear();
  d.run("type 1.001; tab");
  EXPECT_EQ(screen.text("A999Com_NR"), "MERCADERIAS");
  d.click("cCT215B3");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  // Written, not yet committed; the key offers a new blank subfamily.
  EXPECT_EQ(d.focused(), "CT215A253");
  EXPECT_EQ(screen.number(subfam_var("SFamCod")), Decimal(0));
  EXPECT_EQ(stored(5, 1), "");
  d.run("type 2; tab; tab; type clavos; tab; type 1");
  d.click("cCT215B3");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();  // the family's key: the commit point
  EXPECT_EQ(d.focused(), "CT215A236");
  EXPECT_EQ(qv_rtrim(seen("SELECT Des_famili FROM FAMILI WHERE Cod_famili = 5")), "FERRETERIA");
  EXPECT_EQ(qv_rtrim(seen("SELECT FamiDecima FROM FAMILI WHERE Cod_famili = 5")), "N");
  EXPECT_EQ(stored(5, 1), "TORNILLOS S 0.000");
  EXPECT_EQ(stored(5, 2), "CLAVOS N 0.000");
  // A new subfamily's kind and packaging as the screen writes them.
  EXPECT_EQ(qv_rtrim(seen("SELECT SFamTipo FROM SUBFAM WHERE Cod_famili = 5 AND SFamCod = 2")), "OT");
  EXPECT_EQ(qv_rtrim(seen("SELECT StkActua FROM SUBFAM WHERE Cod_famili = 5 AND SFamCod = 2")), "N");
  // After a new family the family level offers a blank one.
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.number(subfam_var("Cod_famili")), Decimal(0));
}

TEST_P(Families, AStoredFamilyLoadsItsFirstSubfamilyAndMovesWithinIt) {
  CT215 screen(0);
  FormDriver d(screen);
  into_subfamilies(d, screen, 1);
  EXPECT_EQ(screen.text(subfam_var("SFamDesc")), "ARROZ");
  EXPECT_EQ(screen.text("A1002Ven_N"), "MERCADERIAS");  // the sales account's name
  screen.DoNext();
  EXPECT_EQ(screen.text(subfam_var("SFamDesc")), "FIDEOS");
  screen.DoNext();
  EXPECT_EQ(screen.text(subfam_var("SFamDesc")), "FIDEOS");
  screen.DoFirst();
  EXPECT_EQ(screen.text(subfam_var("SFamDesc")), "ARROZ");
  EXPECT_EQ(screen.qv_mode, "UPD");
  // A code of another family is new here; code 0 is refused.
  d.run("type 30; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  d.recorder().shown.clear();
  screen.control("CT215A253")->SetFocus();
  d.run("type 0; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"El Código debe ser Mayor que Cero"}));
  // The family's stored commission percentage survives its update.
  d.recorder().shown.clear();
  d.esc();
  d.run("type 1; tab; type almacen central");
  d.click("cCT215B3");
  d.click("cCT215B4");
  EXPECT_EQ(qv_rtrim(seen("SELECT Des_famili FROM FAMILI WHERE Cod_famili = 1")), "ALMACEN CENTRAL");
  EXPECT_EQ(Decimal::from_text(seen("SELECT FamiPct FROM FAMILI WHERE Cod_famili = 1")), Decimal::from_text("12.5"));
}

TEST_P(Families, TheSubfamilysFieldsCheckTheirValues) {
  struct Case {
    const char* field;  // the control the value is typed into
    const char* value;
    const char* message;  // "" passes
  };
  const Case cases[] = {
      {"CT215A764", "9", "No existe \"Medida\".."},
      {"CT215A930", "7", "No existe \"prodiva\".."},
      {"CT215A930", "25", "Campo ProdIva fuera de rango"},  // the lookup comes first
      {"CT215A930", "2", ""},
      {"CT215A992", "9", "No existe \"Elaboracion\".."},
      {"CT215A992", "4", ""},
      {"CT215A991", "9", "No existe \"Empaque\".."},
      {"CT215A991", "2", ""},
      {"CT215A1733", "5", "Producto para Ajuste Financiero Incorrecto"},
      {"CT215A1733", "777", ""},
      {"CT215A997", "9.009", "No existe \"ComPrd\".."},
  };
  CT215 screen(0);
  FormDriver d(screen);
  into_subfamilies(d, screen, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.value);
    d.recorder().shown.clear();
    screen.control("CT215A253")->SetFocus();
    d.answer(Answer::Yes);  // the previous case's change is dropped
    d.run("type 10; tab");
    d.recorder().shown.clear();
    d.click(c.field);
    d.run(std::string("type ") + c.value);
    d.click("cCT215B3");
    if (*c.message) {
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
      EXPECT_EQ(d.focused(), c.field);
    } else {
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    }
  }
  EXPECT_EQ(screen.text(k_subfam_product_name), "AJUSTE");
  EXPECT_EQ(screen.tooltips["CT215A991"], "CAJA");
}

TEST_P(Families, TheEventsOpenTheirListOnlyFromTheirField) {
  qv_register_module({.name = "wselprod", .pick = [](QVValue& v) { v = Decimal(777); }});
  CT215 screen(0);
  FormDriver d(screen);
  into_subfamilies(d, screen, 1);
  d.run("type 10; tab");
  d.click("CT215A1011");
  d.click("CT215B74");  // 'SELPRODUCTO' from another field: nothing
  EXPECT_EQ(screen.number(subfam_var("SFamProdAj")), Decimal(0));
  d.click("CT215A1733");
  d.click("CT215B74");
  EXPECT_EQ(screen.number(subfam_var("SFamProdAj")), Decimal(777));
  EXPECT_EQ(d.focused(), "CT215A1733");
  // 'SELPADRE' from the parent only: the family's subfamilies, 20 chosen;
  // the family and the subfamily's own code stay.
  QVModalRunner previous = set_modal_runner([](QVForm& form) {
    auto& list = dynamic_cast<CW1472&>(form);
    FormDriver ld(list);
    ld.open();
    lists_testing::run_steps(ld, list, "down; enter");
  });
  d.click("CT215A1011");
  d.click("CT215B79");
  EXPECT_EQ(screen.number(subfam_var("SFamPadre")), Decimal(0));
  d.click("CT215A1735");
  d.click("CT215B79");
  set_modal_runner(previous);
  EXPECT_EQ(screen.number(subfam_var("SFamPadre")), Decimal(20));
  EXPECT_EQ(screen.number(subfam_var("SFamCod")), Decimal(10));
  EXPECT_EQ(screen.number(subfam_var("Cod_famili")), Decimal(1));
  EXPECT_EQ(d.focused(), "CT215A1735");
  d.click("cCT215B4");
}

TEST_P(Families, WithoutTheRightDiscountSubfamiliesAreRefused) {
  subfamily(1, 200, "DESCUENTO", "0");
  struct Case {
    int code;
    bool refused;
  };
  const Case cases[] = {{20, true}, {200, true}, {205, true}, {2, false}, {21, false}, {120, false}, {302, false}};
  CT215 screen(0);
  FormDriver d(screen);
  into_subfamilies(d, screen, 1);
  screen.subfamily_state().right = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    d.recorder().shown.clear();
    screen.control("CT215A253")->SetFocus();
    d.run("type " + std::to_string(c.code) + "; tab");
    EXPECT_EQ(d.boxes(), c.refused ? std::vector<std::string>{k_discount_subfamily_text} : std::vector<std::string>{});
  }
  // A move does not show one either: 20 and 200 are passed by.
  d.recorder().shown.clear();
  screen.control("CT215A253")->SetFocus();
  d.run("type 10; tab");
  screen.DoNext();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_discount_subfamily_text}));
  EXPECT_EQ(screen.text(subfam_var("SFamDesc")), "ARROZ");
  // With the right every code passes.
  screen.subfamily_state().right = 1;
  d.recorder().shown.clear();
  screen.control("CT215A253")->SetFocus();
  d.run("type 20; tab");
  EXPECT_TRUE(d.boxes().empty());
  d.click("cCT215B4");
}

TEST_P(Families, DeletesAreRefusedInTheirOrderAndAllowedWithoutReferences) {
  // Subfamily 10 has a product, a sector imputation and a policy line:
  // the product is named first.
  db_->exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (900, 1, 10)");
  db_->exec("INSERT INTO SECIMP (Cod_sector, Cod_famili, SFamCod) VALUES (1, 1, 10)");
  db_->exec("INSERT INTO MASTER (MastCod, Cod_famili) VALUES (1, 1)");
  CT215 screen(0);
  FormDriver d(screen);
  into_subfamilies(d, screen, 1);
  d.run("type 10; tab");
  d.click("cCT215B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminación no válida, hay información en %1 Producto "}));
  // Subfamily 20 goes; the deletion is committed when the screen closes.
  d.recorder().shown.clear();
  d.run("type 20; tab");
  d.answer(Answer::Yes);
  d.click("cCT215B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  // The family: the master comes before its subfamily.
  d.recorder().shown.clear();
  d.esc();
  d.run("type 1; tab");
  d.click("cCT215B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminación no válida, hay información en %1 Maestro "}));
  // Family 3 has nothing: it goes at once.
  d.recorder().shown.clear();
  screen.key_field->SetFocus();
  d.run("type 3; tab");
  d.answer(Answer::Yes);
  d.click("cCT215B5");
  EXPECT_EQ(seen("SELECT Cod_famili FROM FAMILI WHERE Cod_famili = 3"), "");
  d.click("cCT215B4");
  EXPECT_EQ(stored(1, 20), "");
  EXPECT_EQ(stored(1, 10), "ARROZ N 4.001");
}

TEST_P(Families, AChangedSalesImputationIsOfferedToThePriceLists) {
  db_->exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (1234, 1, 10)");
  db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Lista_impu) VALUES (7, 1234, 4.001)");
  struct Case {
    int code;
    const char* sales;
    Answer answer;
    bool asked;
    const char* list_imputation;
  };
  // From 4.001 to 5.001 asks and Yes carries it; from 0 nothing is asked;
  // the next change starts from the imputation written (5.001), and No
  // leaves the rows.
  const Case cases[] = {{10, "5.001", Answer::Yes, true, "5.001"},
                        {20, "5.001", Answer::Yes, false, "5.001"},
                        {10, "1.001", Answer::No, true, "5.001"}};
  CT215 screen(0);
  FormDriver d(screen);
  into_subfamilies(d, screen, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    d.recorder().shown.clear();
    screen.control("CT215A253")->SetFocus();
    d.run("type " + std::to_string(c.code) + "; tab");
    d.click("CT215A1000");
    d.run(std::string("type ") + c.sales);
    if (c.asked) d.answer(c.answer);
    d.click("cCT215B3");
    bool asked = false;
    for (const std::string& box : d.boxes()) asked = asked || box == k_pimpupr_question;
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(Decimal::from_text(seen("SELECT Lista_impu FROM PRODPR WHERE Cod_lista = 7 AND Cod_prod = 1234")),
              Decimal::from_text(c.list_imputation));
  }
  // Every answer committed the subfamily's update with it.
  EXPECT_EQ(stored(1, 10), "ARROZ N 1.001");
  d.click("cCT215B4");
}

TEST_P(Families, CancelToThePriceListsLeavesTheirRowsAndCommitsTheSubfamily) {
  db_->exec("INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (1234, 1, 10)");
  db_->exec("INSERT INTO PRODPR (Cod_lista, Cod_prod, Lista_impu) VALUES (7, 1234, 4.001)");
  CT215 screen(0);
  FormDriver d(screen);
  into_subfamilies(d, screen, 1);
  d.recorder().shown.clear();
  d.run("type 10; tab");
  d.click("CT215A1000");
  d.run("type 5.001");
  d.answer(Answer::Cancel);
  d.click("cCT215B3");
  bool asked = false;
  for (const std::string& box : d.boxes()) asked = asked || box == k_pimpupr_question;
  EXPECT_TRUE(asked);
  EXPECT_EQ(Decimal::from_text(seen("SELECT Lista_impu FROM PRODPR WHERE Cod_lista = 7 AND Cod_prod = 1234")),
            Decimal::from_text("4.001"));
  // The update is committed with the question, before the family's commit.
  EXPECT_EQ(stored(1, 10), "ARROZ N 5.001");
  d.click("cCT215B4");
}

TEST_P(Families, OpenedOnAFamilyTheScreenStaysOnIt) {
  struct Case {
    long code;
    const char* mode;     // "" closed
    const char* focused;
    const char* message;  // "" none
    const char* name;
  };
  const Case cases[] = {
      {0, "INS", "CT215A236", "", ""},
      {1, "UPD", "CT215A989", "", "ALMACEN"},  // read at once, its key not entered
      {7, "INS", "CT215A989", "", ""},
      {2, "INS", "CT215A989", "", ""},  // not family 3's fields under 2
      {-1, "", "", "Campo Familia fuera de rango", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CT215 screen(c.code);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(d.boxes(), *c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    if (!*c.mode) {
      EXPECT_TRUE(screen.released);
      continue;
    }
    EXPECT_EQ(screen.qv_mode, c.mode);
    EXPECT_EQ(d.focused(), c.focused);
    EXPECT_EQ(screen.number(subfam_var("Cod_famili")), Decimal(c.code));
    EXPECT_EQ(screen.text(screen.definition().fields[1].var), c.name);
    d.click("cCT215B4");
  }
  // From the blank family a move shows the one it finds, for update.
  CT215 screen(0);
  FormDriver d(screen);
  d.open();
  screen.DoNext();
  EXPECT_EQ(screen.number(subfam_var("Cod_famili")), Decimal(1));
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.click("cCT215B4");
}

TEST_P(Families, AFamilyChosenFromTheListIsShownForUpdate) {
  // The families list from family 1: the second row, 3, is chosen.
  QVModalRunner previous = set_modal_runner([](QVForm& form) {
    auto& list = dynamic_cast<CW1342&>(form);
    FormDriver d(list);
    d.open();
    lists_testing::run_steps(d, list, "down; enter");
  });
  CT215 screen(0);
  FormDriver d(screen);
  d.open();
  d.click("cCT215B9");
  set_modal_runner(previous);
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(screen.number(subfam_var("Cod_famili")), Decimal(3));
  EXPECT_EQ(screen.text(screen.definition().fields[1].var), "BAZAR");
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("click CT215A989; type bazar nuevo");
  d.click("cCT215B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.click("cCT215B4");
  EXPECT_EQ(qv_rtrim(seen("SELECT Des_famili FROM FAMILI WHERE Cod_famili = 3")), "BAZAR NUEVO");
}

TEST_P(Families, TheInterestProductIsHiddenWhileTheInstallationSaysSo) {
  db_->exec("UPDATE FAMILI SET FamiProdIn = 777 WHERE Cod_famili = 1");
  for (const char* value : {"0", "1"}) {
    SCOPED_TRACE(value);
    setenv("BREVANT_SWITCH_TINEX", value, 1);
    reload_settings();
    bool hidden = std::string(value) == "1";
    {
      CT215 screen(0);
      FormDriver d(screen);
      d.open();
      for (const char* name : {"CT215A1729", "CT215A1730", "lblCT215A1729"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(screen.control(name)->Visible, !hidden);
      }
      // Passed over, and written back as it was loaded.
      d.run("type 1; tab");
      screen.control("CT215A1727")->SetFocus();
      d.run("tab");
      EXPECT_EQ(d.focused(), hidden ? "CT215A253" : "CT215A1729");
      d.click("cCT215B4");
    }
    EXPECT_EQ(seen("SELECT FamiProdIn FROM FAMILI WHERE Cod_famili = 1"), "777");
  }
  unsetenv("BREVANT_SWITCH_TINEX");
  reload_settings();
}

TEST_P(Families, TheMastersRangeEndsAtOrAboveItsStart) {
  struct Case {
    const char* from;
    const char* to;
    const char* message;  // "" passes
  };
  const Case cases[] = {{"500", "499", "Verificar Rango"}, {"500", "500", ""}, {"0", "0", ""}, {"1", "900", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    CT215 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("type 1; tab");
    d.recorder().shown.clear();
    d.click("CT215A1725");
    d.run(std::string("type ") + c.from + "; tab; type " + c.to + "; tab");
    if (*c.message) {
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
      EXPECT_EQ(d.focused(), "CT215A1726");
      d.click("cCT215B3");  // nothing is written past the refused range
      EXPECT_EQ(seen("SELECT FamiMastPi FROM FAMILI WHERE Cod_famili = 1"), "0");
    } else {
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
      EXPECT_NE(d.focused(), "CT215A1726");
    }
  }
}

// A subfamily's delete waits for the family's commit: it is the clerk's
// work. Another station changes the subfamily or renames the family before
// it; the commit at Salir meets it, says so once and keeps the screen, and
// every later way out (Salir, Esc, the close box) asks before the delete is
// dropped: No stays, Si leaves with the subfamily stored as the other left
// it. (PostgreSQL holds the deleted row: the other station waits instead.)
TEST_P(Families, ADeleteMetAtTheCommitIsSaidAndAskedAboutAtEveryWayOut) {
  if (GetParam() != Backend::SQLite) GTEST_SKIP() << "the deleted row is held there";
  enum class Out { salir, esc, close_box };
  struct Case {
    const char* change;
    Out out;
    const char* left;  // subfamily 10 as stored afterwards
  };
  const Case cases[] = {
      {"UPDATE SUBFAM SET SFamDesc = 'OTRA' WHERE Cod_famili = 1 AND SFamCod = 10", Out::salir, "OTRA N 4.001"},
      {"UPDATE SUBFAM SET SFamDesc = 'OTRA' WHERE Cod_famili = 1 AND SFamCod = 10", Out::esc, "OTRA N 4.001"},
      {"UPDATE FAMILI SET Des_famili = 'OTRA' WHERE Cod_famili = 1", Out::close_box, "ARROZ N 4.001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.change) + " " + std::to_string(static_cast<int>(c.out)));
    CT215 screen(0);
    FormDriver d(screen);
    into_subfamilies(d, screen, 1);
    d.run("type 10; tab");
    d.answer(Answer::Yes);
    d.click("cCT215B5");
    ASSERT_EQ(d.boxes(), (std::vector<std::string>{k_trn_delete_question}));
    other_->exec(c.change);
    d.recorder().shown.clear();
    d.click("cCT215B4");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
    ASSERT_FALSE(screen.released);
    auto out = [&](Answer a) {
      d.recorder().shown.clear();
      d.answer(a);
      if (c.out == Out::salir) d.click("cCT215B4");
      if (c.out == Out::esc) d.esc();
      if (c.out == Out::close_box) screen.QueryUnload();
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_discard_text}));
    };
    out(Answer::No);
    ASSERT_FALSE(screen.released);
    out(Answer::Yes);
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
    EXPECT_EQ(stored(1, 10), c.left);
    EXPECT_EQ(stored(1, 20), "FIDEOS N 0.000");
    // As it was, for the next case.
    other_->exec("UPDATE SUBFAM SET SFamDesc = 'ARROZ' WHERE Cod_famili = 1 AND SFamCod = 10");
    other_->exec("UPDATE FAMILI SET Des_famili = 'ALMACEN' WHERE Cod_famili = 1");
  }
}

// A delete a rollback took back is made again with the clerk's next work:
// subfamily 10 deleted, waiting for the commit; then either the delete of
// 20 over another station's change (said reserved, then Si), or, after the
// commit met a renamed family and said so, a write of 20. Salir stores both.
TEST_P(Families, ADeleteTakenBackIsMadeAgainWithTheNextWork) {
  if (GetParam() != Backend::SQLite) GTEST_SKIP() << "the deleted row is held there";
  for (bool write : {false, true}) {
    SCOPED_TRACE(write ? "a write of 20" : "a delete of 20");
    if (write) {
      subfamily(1, 10, "ARROZ", "4.001");
      subfamily(1, 20, "FIDEOS", "0");
    }
    CT215 screen(0);
    FormDriver d(screen);
    into_subfamilies(d, screen, 1);
    d.run("type 10; tab");
    d.answer(Answer::Yes);
    d.click("cCT215B5");
    ASSERT_EQ(d.boxes(), (std::vector<std::string>{k_trn_delete_question}));
    ASSERT_EQ(screen.number(subfam_var("SFamCod")), Decimal(20));
    d.recorder().shown.clear();
    if (!write) {
      other_->exec("UPDATE SUBFAM SET SFamDesc = 'OTRA' WHERE Cod_famili = 1 AND SFamCod = 20");
      d.answer(Answer::Ok);
      d.answer(Answer::Yes);
      d.click("cCT215B5");
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text, k_trn_delete_question}));
    } else {
      other_->exec("UPDATE FAMILI SET Des_famili = 'OTRA' WHERE Cod_famili = 1");
      d.click("cCT215B4");
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
      ASSERT_FALSE(screen.released);
      d.recorder().shown.clear();
      screen.control("CT215A253")->SetFocus();
      d.run("type 20; tab; tab; type fideos finos; tab");
      d.click("cCT215B3");
      EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    }
    d.click("cCT215B4");
    EXPECT_TRUE(screen.released);
    if (!screen.released) screen.ReleaseAll();
    EXPECT_EQ(stored(1, 10), "");
    EXPECT_EQ(stored(1, 20), write ? "FIDEOS FINOS N 0.000" : "");
    EXPECT_EQ(qv_rtrim(seen("SELECT Des_famili FROM FAMILI WHERE Cod_famili = 1")), write ? "OTRA" : "ALMACEN");
  }
}

// Rows another workstation holds or has just written (PostgreSQL answers a
// held row at once).
class FamiliesLocks : public Families {};

TEST_P(FamiliesLocks, AHeldFamilyIsRefusedAtItsKey) {
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Des_famili FROM FAMILI WHERE Cod_famili = 1 FOR UPDATE")) << holder.last_error();
  CT215 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 1; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
  EXPECT_EQ(d.focused(), "CT215A236");
  // Once let go it is read for update.
  holder.commit();
  d.recorder().shown.clear();
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.click("cCT215B4");
  // Opened on a family, the screen holds it from the start.
  CT215 fixed(1);
  FormDriver f(fixed);
  f.open();
  ASSERT_EQ(fixed.qv_mode, "UPD");
  EXPECT_FALSE(holder.exec("SELECT Des_famili FROM FAMILI WHERE Cod_famili = 1 FOR UPDATE NOWAIT"));
  holder.commit();
  f.click("cCT215B4");
}

TEST_P(FamiliesLocks, AHeldSubfamilyAndADuplicateInsertLeaveTheFamilysWrite) {
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT SFamDesc FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 20 FOR UPDATE"))
      << holder.last_error();
  CT215 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 1; tab; type almacen nuevo");
  d.click("cCT215B3");
  ASSERT_EQ(d.focused(), "CT215A253");
  d.run("type 20; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_locked_text}));
  EXPECT_EQ(d.focused(), "CT215A253");
  holder.commit();
  // A subfamily inserted elsewhere after its key was found new.
  d.recorder().shown.clear();
  screen.control("CT215A253")->SetFocus();
  d.run("type 40; tab; tab; type nueva; tab; type 1");
  ASSERT_EQ(screen.qv_mode, "INS");
  subfamily(1, 40, "AJENA", "0");
  d.click("cCT215B3");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_exists_text}));
  EXPECT_EQ(screen.qv_after_trn, 1);  // the family's write still awaits its commit
  d.click("cCT215B4");
  EXPECT_EQ(qv_rtrim(seen("SELECT Des_famili FROM FAMILI WHERE Cod_famili = 1")), "ALMACEN NUEVO");
  EXPECT_EQ(stored(1, 40), "AJENA N 0.000");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, FamiliesLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

INSTANTIATE_TEST_SUITE_P(Backends, Families, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
