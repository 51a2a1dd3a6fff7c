// The single-family screen headless on either server: the commission and
// subfamilies written on one page and committed at the family level, the
// columns it has no field for kept, a family deleted closing it, and a
// stored flag of neither value refused by its rule.
#include "screens/catalogue/tfamipa.h"

#include "runtime/forms/trn/qvsublevel.h"
#include "testing/forms/formdriver.h"
#include "screens/catalogue/family_records.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using lists_testing::ScreenTest;

class SingleFamily : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    for (const char* sql : {
             "INSERT INTO MEDIDA VALUES (1, 'UNIDAD')", "INSERT INTO EMPAQU VALUES (0, 'SIN EMPAQUE')",
             "INSERT INTO IVAS VALUES (0, 'EXENTO')",
             "INSERT INTO FAMILI (Cod_famili, Des_famili, FamiPct, FamiLiFiTe, FamiMastPi, FamiMastTe, FamiPrdTes, "
             "FamiProdIn, FamiRango, FamiDecima) VALUES (1, 'ALMACEN', 1.00, 'S', 10, 20, 0, 0, 'R1', 'S')",
             "INSERT INTO FAMILI (Cod_famili, Des_famili, FamiPct, FamiLiFiTe, FamiMastPi, FamiMastTe, FamiPrdTes, "
             "FamiProdIn, FamiRango, FamiDecima) VALUES (3, 'BAZAR', 0, ' ', 0, 0, 0, 0, ' ', 'N')",
             // Subfamily 10 holds a supplier, a parent and a second line this screen has no field for.
             "INSERT INTO SUBFAM (Cod_famili, SFamCod, PiezActua, StkActua, ComActua, VenActua, PdxActua, ORDCActua, "
             "PPRCActua, CstActua, LoteActua, SFamTipo, SFamAbrv, SFamDesc, SFamPrior, SFamReinE, SFamCodPro, "
             "SFamIVACta, SFamProdAj, SfamPromAb, SFamPadre, SFamD2, Cod_medida, EmpaCod, ElabCod, kPrmCod, "
             "Com_imputa, Ven_Imputa, Cst_Imputa, Cmo_imputa, ProdIva) VALUES (1, 10, ' ', 'N', 'N', 'N', 'N', 'N', "
             "'N', 'N', 'N', 'OT', 'AB', 'ARROZ', ' ', 0, 44, 7, 0, 'X', 5, 'LINEA DOS', 1, 0, 0, 0, 0, 0, 0, 0, 0)"})
      db_->exec(sql);
  }
};

TEST_P(SingleFamily, TheCommissionAndSubfamiliesAreWrittenOnOnePage) {
  CT216 screen(1);
  FormDriver d(screen);
  d.open();
  ASSERT_EQ(d.focused(), "CT216A990");  // the family itself is never typed
  EXPECT_EQ(screen.text(subfam_var("SFamDesc")), "ARROZ");
  d.run("type 7.5; tab");
  ASSERT_EQ(d.focused(), "CT216A253");
  // Subfamily 10 changed; 30 new, with " Ubicación" ticked without lots.
  d.run("type 10; tab; tab; type arroz largo");
  d.click("cCT216B3");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.run("type 30; tab; tab; type nueva; tab; type 1");
  d.click("CT216A513");
  d.click("cCT216B3");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.click("cCT216B4");
  auto sub = [this](int code, const char* column) {
    return qv_rtrim(seen(std::string("SELECT ") + column + " FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = " +
                         std::to_string(code)));
  };
  EXPECT_EQ(Decimal::from_text(seen("SELECT FamiPct FROM FAMILI WHERE Cod_famili = 1")), Decimal::from_text("7.5"));
  // What the screen shows no field for stays as stored.
  EXPECT_EQ(qv_rtrim(seen("SELECT FamiDecima FROM FAMILI WHERE Cod_famili = 1")), "S");
  EXPECT_EQ(qv_rtrim(seen("SELECT FamiRango FROM FAMILI WHERE Cod_famili = 1")), "R1");
  EXPECT_EQ(sub(10, "SFamDesc"), "ARROZ LARGO");
  EXPECT_EQ(sub(10, "SFamD2"), "LINEA DOS");
  EXPECT_EQ(sub(10, "SFamCodPro"), "44");
  EXPECT_EQ(sub(10, "SFamPadre"), "5");
  EXPECT_EQ(sub(10, "SFamIVACta"), "7");
  EXPECT_EQ(sub(30, "SFamDesc"), "NUEVA");
  EXPECT_EQ(sub(30, "PiezActua"), "S");  // independent of the lots here
  EXPECT_EQ(sub(30, "LoteActua"), "N");
  EXPECT_EQ(sub(30, "SFamPadre"), "0");
  EXPECT_EQ(sub(30, "SFamTipo"), "OT");
}

// Esc at the subfamily level gives the focus to the commission percentage,
// the first family field that takes entry (the family code is never
// typed), committing what was written; a second Esc closes the screen.
TEST_P(SingleFamily, EscAtTheSubfamilyLevelReturnsToThePercentage) {
  CT216 screen(1);
  FormDriver d(screen);
  d.open();
  d.run("type 7.5; tab");
  ASSERT_EQ(d.focused(), "CT216A253");
  d.run("type 10; tab");
  ASSERT_NE(screen.current_sublevel(), nullptr);
  d.esc();
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(d.focused(), "CT216A990");
  EXPECT_EQ(screen.current_sublevel(), nullptr);
  EXPECT_FALSE(screen.released);
  EXPECT_EQ(Decimal::from_text(seen("SELECT FamiPct FROM FAMILI WHERE Cod_famili = 1")), Decimal::from_text("7.5"));
  d.esc();
  EXPECT_TRUE(screen.released);
}

TEST_P(SingleFamily, ACommittedDeleteOfTheFamilyClosesTheScreen) {
  CT216 screen(3);
  FormDriver d(screen);
  d.open();
  ASSERT_EQ(d.focused(), "CT216A990");
  d.answer(Answer::Yes);
  d.click("cCT216B5");
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(seen("SELECT Cod_famili FROM FAMILI WHERE Cod_famili = 3"), "");
}

TEST_P(SingleFamily, AStoredFlagOtherThanSOrNIsRefusedWithItsMessage) {
  struct Case {
    const char* column;
    const char* stored;
    const char* control;
    const char* message;
  };
  const Case cases[] = {
      {"ComActua", "X", "CT216A931", "Campo Se Compra fuera de rango"},
      {"PdxActua", " ", "CT216A506", "Campo Se Produce fuera de rango"},
      {"CstActua", "X", "CT216A994", "Campo Se Costea fuera de rango"},
      {"StkActua", "s", "CT216A511", "Campo Se Stockea fuera de rango"},
      {"VenActua", "X", "CT216A993", "Campo Se Vende fuera de rango"},
      {"LoteActua", "X", "CT216A512", "Campo Abre por Lotes fuera de rango"},
      {"ORDCActua", "X", "CT216A995", "Campo Se incluye en ORDC fuera de rango"},
      {"PPRCActua", "X", "CT216A996", "Campo Se incluye en PPRC fuera de rango"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    db_->exec(std::string("UPDATE SUBFAM SET ") + c.column + " = '" + c.stored +
              "' WHERE Cod_famili = 1 AND SFamCod = 10");
    {
      CT216 screen(1);
      FormDriver d(screen);
      d.open();
      d.run("tab");
      ASSERT_EQ(d.focused(), "CT216A253");
      d.recorder().shown.clear();
      d.run("type 10; tab");
      d.click("cCT216B3");
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.message}));
      EXPECT_EQ(d.focused(), c.control);
      d.recorder().shown.clear();
      d.answer(Answer::Yes);
      d.esc();
      d.esc();
    }
    EXPECT_EQ(qv_rtrim(seen(std::string("SELECT ") + c.column + " FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 10")),
              qv_rtrim(c.stored));
    db_->exec(std::string("UPDATE SUBFAM SET ") + c.column + " = 'N' WHERE Cod_famili = 1 AND SFamCod = 10");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, SingleFamily, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
