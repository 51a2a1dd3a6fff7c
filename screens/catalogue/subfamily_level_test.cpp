// The subfamily level as both family screens hold it, headless on either
// server: each flag's two stored values and the refusal of a third, the
// four accounts with their reads and requirements, each field's lookup
// before its range, the fields passed over, and discount subfamilies
// without the right.
#include "screens/catalogue/subfamily_level.h"

#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "testing/forms/formdriver.h"
#include "screens/catalogue/discount_subfamilies.h"
#include "screens/catalogue/family_records.h"
#include "screens/catalogue/tfamili.h"
#include "screens/catalogue/tfamipa.h"
#include "screens/catalogue/wselsfam.h"
#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using lists_testing::ScreenTest;

// Chooses the screen under test: Families opens CT215 and SingleFamily opens CT216. Most tests run
// the same cases over both values, so a case that holds on one screen only has to say so.
enum class On { Families, SingleFamily };
const char* name_of(On on) { return on == On::Families ? "tfamili" : "tfamipa"; }

// Either screen on family 1: at its subfamily key, or at the family's first
// field.
class Opened {
 public:
  // CT216 is built already on family 1, while CT215 starts at 0 and has the 1 typed into its key.
  // From there CT215 goes down to the subfamily key by its B3 button and CT216 by a Tab. With
  // subfamilies false neither step is taken, and the focus stays among the family's own fields.
  explicit Opened(On on, bool subfamilies = true) : p_(on == On::Families ? "CT215" : "CT216") {
    if (on == On::Families) {
      auto* s = new CT215(0);
      screen_.reset(s);
      // The state is taken here, while the screen's concrete type is still known: screen_ holds it
      // only as a QVTransaction, which gives no way to reach it in this class.
      state_ = &s->subfamily_state();
    } else {
      auto* s = new CT216(1);
      screen_.reset(s);
      state_ = &s->subfamily_state();
    }
    d_ = std::make_unique<FormDriver>(*screen_);
    d_->open();
    if (on == On::Families) {
      d_->run("type 1; tab");
      if (subfamilies) d_->click("cCT215B3");
    } else if (subfamilies) {
      d_->run("tab");
    }
  }
  // The driver works on a reference to the screen, so it has to go first. The member order would
  // give the same result; the explicit resets keep it so if the members are ever moved.
  ~Opened() {
    d_.reset();
    screen_.reset();
  }
  // Turns a suffix both screens share into a control's full name: "A764" is "CT215A764" on one and
  // "CT216A764" on the other. Buttons are mostly clicked with a further "c" in front, as in
  // "cCT215B5".
  std::string c(const std::string& suffix) const { return p_ + suffix; }
  FormDriver& d() { return *d_; }
  QVTransaction& screen() { return *screen_; }
  SubfamilyState& state() { return *state_; }
  // Subfamily `code` read for update, and what it said.
  std::vector<std::string> load(int code) {
    // Clearing the recorder first makes the returned boxes those of this read alone. The code is
    // typed wherever the focus stands, so the subfamily key must have it; the Tab that leaves the
    // key is what starts the read. A code with no row is no error: it leaves the screen in "INS"
    // mode.
    d_->recorder().shown.clear();
    d_->run("type " + std::to_string(code) + "; tab");
    return d_->boxes();
  }
  // Boxes shown earlier are not cleared here, so a caller that compares them must have seen none
  // since the last clear. On a screen opened with subfamilies false, the same button confirms the
  // family's fields.
  void confirm() { d_->click("c" + p_ + "B3"); }
  // Closes the screen, dropping what was not written; what was is committed.
  void close() {
    // The answer is set before the click because the question, if there is one, comes up while the
    // click is being handled. Tests read the database after this call, since a write or a delete
    // is seen by other readers only once the screen has closed.
    d_->answer(Answer::Yes);
    d_->click("c" + p_ + "B4");
  }

 private:
  std::string p_;
  std::unique_ptr<QVTransaction> screen_;
  // Not owned: it points into the screen held by screen_ and is good only as long as that is.
  SubfamilyState* state_ = nullptr;
  std::unique_ptr<FormDriver> d_;
};

// Gives each test a family 1 with subfamilies 10 and 20 and just enough rows in the related tables
// for both to pass every check. Tests vary row 10 through reset, drive a screen over it, close the
// screen and then look at the row with stored.
class SubfamilyLevel : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    // A skip raised in the base SetUp returns from that function only, so without this test the
    // inserts below would run on a fixture that was not set up.
    if (IsSkipped()) return;
    // No row 0 in MEDIDA, EMPAQU, IVAS, ELABOR or SECCIO: a code 0 there has
    // no exemption unless its rule gives one. IMPUTA holds a row 0, which an
    // imputation of 0 never reads.
    for (const char* sql : {
             "INSERT INTO MEDIDA VALUES (1, 'UNIDAD')", "INSERT INTO MEDIDA VALUES (-1, 'NEGATIVA')",
             "INSERT INTO EMPAQU VALUES (2, 'CAJA')", "INSERT INTO IVAS VALUES (2, 'BASICO')",
             "INSERT INTO IVAS VALUES (21, 'ALTO')", "INSERT INTO ELABOR VALUES (4)", "INSERT INTO ELABOR VALUES (5)",
             "INSERT INTO ELABOR VALUES (-1)", "INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (4, 'PANADERIA')",
             "INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (6, 'SOLO SECCION')",
             "INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (-1, 'NEGATIVA')", "INSERT INTO KPROMO VALUES (3)",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (110101001, 'COMPRAS')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (410101002, 'VENTAS')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (510101003, 'COSTOS')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (520101004, 'CONSUMOS')",
             "INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (900000000, 'CERO')",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (1.001, 110101001)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (2.002, 410101002)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (3.003, 510101003)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (4.004, 520101004)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (0, 900000000)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (0.5, 110101001)",
             "INSERT INTO IMPUTA (Cod_imputa, Cod_rubro) VALUES (6.006, 999)",
             "INSERT INTO FAMILI (Cod_famili, Des_famili, FamiPct, FamiLiFiTe, FamiMastPi, FamiMastTe, FamiPrdTes, "
             "FamiProdIn, FamiRango, FamiDecima) VALUES (1, 'ALMACEN', 0, ' ', 0, 0, 0, 0, ' ', 'N')"})
      db_->exec(sql);
    reset("");
    // Subfamily 20 differs from 10 in its code and description alone, yet it is the one refused
    // when the discount right is 0. Tests that change its description put it back before going on.
    subfamily(20, "DESCUENTO");
  }
  // Subfamily `code` of family 1, every flag "N", each account its own.
  void subfamily(int code, const char* name) {
    // Each code stored here exists in the tables filled by SetUp: measure 1, packaging 2,
    // elaboration 4, tax 2 and the four imputations. The promotion, supplier and adjustment
    // product are 0, which is accepted. An untouched row therefore loads and confirms without a
    // message, and a message in a test comes from what its case changed.
    db_->exec("INSERT INTO SUBFAM (Cod_famili, SFamCod, PiezActua, StkActua, ComActua, VenActua, PdxActua, "
              "ORDCActua, PPRCActua, CstActua, LoteActua, SFamTipo, SFamAbrv, SFamDesc, SFamPrior, SFamReinE, "
              "SFamCodPro, SFamIVACta, SFamProdAj, SfamPromAb, SFamPadre, SFamD2, Cod_medida, EmpaCod, ElabCod, "
              "kPrmCod, Com_imputa, Ven_Imputa, Cst_Imputa, Cmo_imputa, ProdIva) VALUES (1, " +
              std::to_string(code) + ", ' ', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'N', 'OT', 'AB', '" + name +
              "', ' ', 0, 0, 0, 0, ' ', 0, ' ', 1, 2, 4, 0, 1.001, 2.002, 3.003, 4.004, 2)");
  }
  // Subfamily 10 as stored at the start, with `set` ("ComActua = 'X'") over it.
  void reset(const std::string& set) {
    // The row is deleted and inserted again, not just updated, so that nothing from the previous
    // case stays in it. The argument is the body of an SQL SET clause and may name several columns
    // separated by commas; an empty one leaves the plain row.
    db_->exec("DELETE FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 10");
    subfamily(10, "ARROZ");
    if (!set.empty()) db_->exec("UPDATE SUBFAM SET " + set + " WHERE Cod_famili = 1 AND SFamCod = 10");
  }
  std::string stored(const char* table, const char* column) {
    // FAMILI is keyed by the family alone, SUBFAM by the family and the subfamily. Trailing blanks
    // are trimmed from the result, so a flag stored as a blank is compared as "", and "" is also
    // what the tests expect once the row is gone.
    std::string where = std::string(table) == "FAMILI" ? " WHERE Cod_famili = 1"
                                                       : " WHERE Cod_famili = 1 AND SFamCod = 10";
    return qv_rtrim(seen(std::string("SELECT ") + column + " FROM " + table + where));
  }
};

// Each flag is turned both ways through the database. ComActua starts at "N"; a click and a
// confirm store "S"; a new screen then loads that "S", and a click and a confirm store "N" again.
// The second click thus also proves that the value written first is read back as ticked.
TEST_P(SubfamilyLevel, EachFlagStoresItsTwoValuesAndAThirdIsRefusedOrKept) {
  struct Case {
    On on;
    const char* control;  // its suffix
    const char* table;
    const char* column;
    const char* clear;
    const char* ticked;
    const char* third;    // a value stored elsewhere
    const char* message;  // its refusal; "" loaded and written back as it is
    const char* setup;    // what else the row holds
  };
  // The third values are picked to be near misses where that matters: a lower-case "s" for
  // StkActua shows that case counts, and a blank for PdxActua shows that a blank is not taken for
  // "N". PiezActua needs LoteActua = 'S' on the families screen, where the piece flag is kept only
  // with lots.
  const Case cases[] = {
      {On::Families, "A931", "SUBFAM", "ComActua", "N", "S", "X", "Campo Se Compra fuera de rango", ""},
      {On::Families, "A506", "SUBFAM", "PdxActua", "N", "S", " ", "Campo Se Produce fuera de rango", ""},
      {On::Families, "A994", "SUBFAM", "CstActua", "N", "S", "X", "Campo Se Costea fuera de rango", ""},
      {On::Families, "A511", "SUBFAM", "StkActua", "N", "S", "s", "Campo Se Stockea fuera de rango", ""},
      {On::Families, "A993", "SUBFAM", "VenActua", "N", "S", "X", "Campo Se Vende fuera de rango", ""},
      {On::Families, "A512", "SUBFAM", "LoteActua", "N", "S", "X", "Campo Abre por Lotes fuera de rango", ""},
      {On::Families, "A995", "SUBFAM", "ORDCActua", "N", "S", "X", "Campo Se incluye en ORDC fuera de rango", ""},
      {On::Families, "A996", "SUBFAM", "PPRCActua", "N", "S", "X", "Campo Se incluye en PPRC fuera de rango", ""},
      // " Seriado" only with lots; " Desactiva Promociones" blank or "X".
      {On::Families, "A513", "SUBFAM", "PiezActua", " ", "S", "X", "", "LoteActua = 'S'"},
      {On::Families, "A1734", "SUBFAM", "SfamPromAb", " ", "X", "S", "", ""},
      // The family's boxes; "Acepta Decimales" stores a blank ticked.
      {On::Families, "A1724", "FAMILI", "FamiLiFiTe", " ", "S", "X", "", ""},
      {On::Families, "A1732", "FAMILI", "FamiDecima", "N", " ", "S", "", ""},
      {On::SingleFamily, "A931", "SUBFAM", "ComActua", "N", "S", "X", "Campo Se Compra fuera de rango", ""},
      {On::SingleFamily, "A506", "SUBFAM", "PdxActua", "N", "S", " ", "Campo Se Produce fuera de rango", ""},
      {On::SingleFamily, "A994", "SUBFAM", "CstActua", "N", "S", "X", "Campo Se Costea fuera de rango", ""},
      {On::SingleFamily, "A511", "SUBFAM", "StkActua", "N", "S", "s", "Campo Se Stockea fuera de rango", ""},
      {On::SingleFamily, "A993", "SUBFAM", "VenActua", "N", "S", "X", "Campo Se Vende fuera de rango", ""},
      {On::SingleFamily, "A512", "SUBFAM", "LoteActua", "N", "S", "X", "Campo Abre por Lotes fuera de rango", ""},
      {On::SingleFamily, "A995", "SUBFAM", "ORDCActua", "N", "S", "X", "Campo Se incluye en ORDC fuera de rango",
       ""},
      {On::SingleFamily, "A996", "SUBFAM", "PPRCActua", "N", "S", "X", "Campo Se incluye en PPRC fuera de rango",
       ""},
      // " Ubicación" without lots here.
      {On::SingleFamily, "A513", "SUBFAM", "PiezActua", " ", "S", "N", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name_of(c.on)) + " " + c.column);
    bool family = std::string(c.table) == "FAMILI";
    // A SUBFAM case rebuilds the whole row, with its setup columns added to the SET list. The
    // single FAMILI row is updated in place, because the subfamilies of every case stand under it.
    auto store = [&](const char* value) {
      std::string set = std::string(c.column) + " = '" + value + "'";
      if (family)
        db_->exec("UPDATE FAMILI SET " + set + " WHERE Cod_famili = 1");
      else
        reset(*c.setup ? set + ", " + c.setup : set);
    };
    // Each click on the box turns it over; what it shows is written.
    store(c.clear);
    for (const char* expected : {c.ticked, c.clear}) {
      SCOPED_TRACE(std::string("'") + expected + "'");
      // A flag of the family is reached from the family's first field, so the screen is then left
      // above the subfamily level and no subfamily is loaded.
      Opened s(c.on, !family);
      if (!family) {
        ASSERT_EQ(s.load(10), std::vector<std::string>{});
      }
      s.d().click(s.c(c.control));
      s.confirm();
      EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
      s.close();
      // Both sides are trimmed because some flags use a blank as one of their two values:
      // FamiDecima ticked is " ", which stored returns as "".
      EXPECT_EQ(stored(c.table, c.column), qv_rtrim(expected));
    }
    // A value of neither: refused by the flag's rule, or (without one)
    // written back untouched while the box was not left.
    store(c.third);
    {
      Opened s(c.on, !family);
      if (!family) {
        ASSERT_EQ(s.load(10), std::vector<std::string>{});
      }
      s.confirm();
      if (*c.message) {
        EXPECT_EQ(s.d().boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(s.d().focused(), s.c(c.control));
      } else {
        EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
      }
      s.close();
      // The same value is expected on both paths, for different reasons: a refused confirm writes
      // nothing, and an accepted one writes back the value that was loaded, since the box was
      // never clicked.
      EXPECT_EQ(stored(c.table, c.column), qv_rtrim(c.third));
    }
    // The FAMILI row is not rebuilt between cases, so the odd value is taken out here; otherwise
    // it would still be there for the cases that follow.
    if (family) store(c.clear);
  }
}

TEST_P(SubfamilyLevel, EachImputationReadsItsAccountAndNameAndIsRequiredByItsFlags) {
  struct Case {
    const char* what;
    const char* control;     // the imputation's suffix
    SubfamAccount which;
    const char* typed;
    const char* setup;       // the stored row's flags and imputations
    const char* message;     // "" accepted
    // Account and name are compared after a refusal too, because they show how far the lookup got
    // before it stopped.
    long account;            // shown after the rule
    const char* name;
  };
  using W = SubfamAccount;
  // Typing 6.006 finds account 999 in IMPUTA, so 999 is already shown when RUBROS has no such row,
  // and the name stays that of the row loaded before. Typing 0.5 gets through both steps, to
  // 110101001 and "COMPRAS", and is refused only by the range; in the sales field this replaces
  // 410101002 and "VENTAS" although the value is not accepted.
  const Case cases[] = {
      {"purchases", "A997", W::Purchases, "1.001", "", "", 110101001, "COMPRAS"},
      {"sales", "A1000", W::Sales, "2.002", "", "", 410101002, "VENTAS"},
      {"cost of sales", "A1003", W::CostOfSales, "3.003", "", "", 510101003, "COSTOS"},
      {"consumption", "A1008", W::Consumption, "4.004", "", "", 520101004, "CONSUMOS"},
      // 0 names no account, though IMPUTA has a row 0.
      {"purchases 0", "A997", W::Purchases, "0", "", "", 0, ""},
      {"sales 0", "A1000", W::Sales, "0", "", "", 0, ""},
      {"cost of sales 0", "A1003", W::CostOfSales, "0", "", "", 0, ""},
      {"consumption 0", "A1008", W::Consumption, "0", "", "", 0, ""},
      // Not in IMPUTA: the account shown before stays.
      {"purchases missing", "A997", W::Purchases, "9.999", "", "No existe \"ComPrd\"..", 110101001, "COMPRAS"},
      {"sales missing", "A1000", W::Sales, "9.999", "", "No existe \"VenPrd\"..", 410101002, "VENTAS"},
      {"cost missing", "A1003", W::CostOfSales, "9.999", "", "No existe \"CosPrd\"..", 510101003, "COSTOS"},
      {"consumption missing", "A1008", W::Consumption, "9.999", "", "No existe \"RubCons\"..", 520101004,
       "CONSUMOS"},
      // Its account not in RUBROS: the new account shows, the name stays.
      {"purchases account missing", "A997", W::Purchases, "6.006", "", "No existe \"ComPrd\"..", 999, "COMPRAS"},
      {"consumption account missing", "A1008", W::Consumption, "6.006", "", "No existe \"RubCons\"..", 999,
       "CONSUMOS"},
      // Found, but between 0 and 1.
      {"purchases below 1", "A997", W::Purchases, "0.5", "", "Campo Codigo de Imputación fuera de rango",
       110101001, "COMPRAS"},
      {"sales below 1", "A1000", W::Sales, "0.5", "", "Campo Ven Imputacion fuera de rango", 110101001,
       "COMPRAS"},
      {"cost below 1", "A1003", W::CostOfSales, "0.5", "", "Campo Cst Imputacion fuera de rango", 110101001,
       "COMPRAS"},
      {"consumption below 1", "A1008", W::Consumption, "0.5", "", "Campo  fuera de rango", 110101001, "COMPRAS"},
      // The requirements.
      {"purchases 0 while bought", "A997", W::Purchases, "0", "ComActua = 'S'", k_purchases_required_text, 0, ""},
      {"purchases 0 while stocked", "A997", W::Purchases, "0", "StkActua = 'S'", k_purchases_required_text, 0,
       ""},
      {"sales 0 while sold: accepted", "A1000", W::Sales, "0", "VenActua = 'S'", "", 0, ""},
      {"sales 0 while sold: refused on the cost", "A1003", W::CostOfSales, "3.003",
       "VenActua = 'S', Ven_Imputa = 0", k_sales_required_text, 510101003, "COSTOS"},
      {"cost 0 while sold", "A1003", W::CostOfSales, "0", "VenActua = 'S'", k_sales_required_text, 0, ""},
      {"consumption 0 while everything", "A1008", W::Consumption, "0",
       "ComActua = 'S', StkActua = 'S', VenActua = 'S'", "", 0, ""},
  };
  for (On on : {On::Families, On::SingleFamily}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name_of(on)) + " " + c.what);
      reset(c.setup);
      Opened s(on);
      ASSERT_EQ(s.load(10), std::vector<std::string>{});
      s.d().click(s.c(c.control));
      // Moving to the field must say nothing by itself, or a message seen after the typing could
      // belong to some other field.
      ASSERT_EQ(s.d().boxes(), std::vector<std::string>{});
      s.d().run(std::string("type ") + c.typed + "; tab");
      if (*c.message) {
        EXPECT_EQ(s.d().boxes(), std::vector<std::string>{c.message});
        EXPECT_EQ(s.d().focused(), s.c(c.control));
      } else {
        EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
      }
      const SubfamAccountDef& def = subfam_account(c.which);
      EXPECT_EQ(s.screen().number(def.account), Decimal(c.account));
      EXPECT_EQ(s.screen().text(def.name), c.name);
      s.close();
    }
  }
}

// The order of the checks shows in which message comes first for a value that fails both. Measure
// -1 has a row in MEDIDA and is refused by the range, while -2 has none and is refused as missing
// although it is below 0 as well. Tax 21 and 30 make the same pair at the upper end.
TEST_P(SubfamilyLevel, EachFieldLooksUpBeforeItsRangeAndRequirement) {
  struct Case {
    const char* what;
    bool families_only;
    const char* setup;
    const char* control;  // where the refusal stops; "" nothing is refused
    const char* message;
  };
  // An elaboration needs a row in both ELABOR and SECCIO: 5 is only in the first, 6 only in the
  // second, and both get the same message, while the usual 4 is in both. A 0 is accepted for the
  // elaboration unless the subfamily is produced, but never for the measure, tax or packaging. The
  // supplier case sets the kind to "CT" because the field is passed over for "OT".
  const Case cases[] = {
      // The measure: 0 has no exemption; a negative code in MEDIDA is out of range.
      {"measure 0", false, "Cod_medida = 0", "A764", "No existe \"Medida\".."},
      {"measure below 0", false, "Cod_medida = -1", "A764", "Campo Medida fuera de rango"},
      {"measure below 0, missing", false, "Cod_medida = -2", "A764", "No existe \"Medida\".."},
      {"tax 0", false, "ProdIva = 0", "A930", "No existe \"prodiva\".."},
      {"tax above 20", false, "ProdIva = 21", "A930", "Campo ProdIva fuera de rango"},
      {"tax above 20, missing", false, "ProdIva = 30", "A930", "No existe \"prodiva\".."},
      {"elaboration without section", false, "ElabCod = 5", "A992", "No existe \"Elaboracion\".."},
      {"section without elaboration", false, "ElabCod = 6", "A992", "No existe \"Elaboracion\".."},
      {"elaboration below 0", false, "ElabCod = -1", "A992", "Campo Elaboración fuera de rango"},
      {"elaboration 0 while produced", false, "ElabCod = 0, PdxActua = 'S'", "A992", "Debe Indicarse Elaboración"},
      {"elaboration 0, not produced", false, "ElabCod = 0", "", ""},
      {"packaging 0", false, "EmpaCod = 0", "A991", "No existe \"Empaque\".."},
      // The general promotion, on the key.
      {"promotion missing", false, "kPrmCod = 7", "A253", "No existe \"Promoción General\".."},
      {"promotion found", false, "kPrmCod = 3", "", ""},
      // The families screen's own fields.
      {"supplier below 0", true, "SFamCodPro = -5, SFamTipo = 'CT'", "A1012",
       "Campo Venta por Cuenta Ajena fuera de rango"},
      {"adjustment product missing", true, "SFamProdAj = 5", "A1733", "Producto para Ajuste Financiero Incorrecto"},
      {"adjustment product below 0", true, "SFamProdAj = -3", "", ""},
      {"no kind", true, "SFamTipo = ' '", "", ""},
  };
  for (On on : {On::Families, On::SingleFamily}) {
    for (const Case& c : cases) {
      // The single-family screen has no controls for these columns and keeps them as stored, so it
      // has nothing to refuse in them.
      if (c.families_only && on != On::Families) continue;
      SCOPED_TRACE(std::string(name_of(on)) + " " + c.what);
      reset(c.setup);
      Opened s(on);
      std::vector<std::string> boxes = s.load(10);
      // The promotion is checked as the key is left, so a missing one is already reported by the
      // read. The other refusals come only when the row is confirmed, which is tried just when the
      // read said nothing.
      if (boxes.empty()) {
        s.confirm();
        boxes = s.d().boxes();
      }
      if (*c.message) {
        EXPECT_EQ(boxes, std::vector<std::string>{c.message});
        EXPECT_EQ(s.d().focused(), s.c(c.control));
      } else {
        EXPECT_EQ(boxes, std::vector<std::string>{});
      }
      s.close();
    }
  }
  // Written without a kind, a subfamily is stored as "Otros".
  EXPECT_EQ(stored("SUBFAM", "SFamTipo"), "OT");
}

// Each case goes forward with Tab and back with Shift+Tab, since a field has to be skipped in both
// directions. A skipped field must also keep its stored value through a confirm, which is why the
// hidden priority and supplier are given the values "A" and 44 beforehand.
TEST_P(SubfamilyLevel, FieldsArePassedOverWhileTheirConditionFails) {
  struct Case {
    On on;
    const char* setup;
    const char* from;  // Tab from here, Shift+Tab back
    const char* to;
  };
  // Conditions come in pairs, once failing and once met. On the families screen Tab from A512 goes
  // to A995 without lots and to A513 with them. The screens order their fields differently: the
  // priority A1006 comes after A996 on one and after A1011 on the other, so the two need cases of
  // their own.
  const Case cases[] = {
      // The measure's name, and the adjustment product's description.
      {On::Families, "", "A764", "A1736"},
      {On::Families, "", "A1733", "A1735"},
      // " Seriado" only with lots.
      {On::Families, "LoteActua = 'N'", "A512", "A995"},
      {On::Families, "LoteActua = 'S'", "A512", "A513"},
      // "Prioridad" only when sold; it keeps what it holds.
      {On::Families, "VenActua = 'N', SFamPrior = 'A'", "A996", "A930"},
      {On::Families, "VenActua = 'S', SFamPrior = 'A'", "A996", "A1006"},
      // "Proveedor" only for third parties' goods.
      {On::Families, "SFamTipo = 'OT', SFamCodPro = 44", "A812", "A1733"},
      {On::Families, "SFamTipo = 'CT', SFamCodPro = 44", "A812", "A1012"},
      {On::SingleFamily, "", "A764", "A931"},
      {On::SingleFamily, "VenActua = 'N', SFamPrior = 'A'", "A1011", "A992"},
      {On::SingleFamily, "VenActua = 'S', SFamPrior = 'A'", "A1011", "A1006"},
      // " Ubicación" does not follow the lots here.
      {On::SingleFamily, "LoteActua = 'N'", "A512", "A513"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name_of(c.on)) + " " + c.setup + " " + c.from);
    reset(c.setup);
    Opened s(c.on);
    ASSERT_EQ(s.load(10), std::vector<std::string>{});
    s.screen().control(s.c(c.from))->SetFocus();
    ASSERT_EQ(s.d().focused(), s.c(c.from));
    s.d().tab();
    EXPECT_EQ(s.d().focused(), s.c(c.to));
    s.d().back_tab();
    EXPECT_EQ(s.d().focused(), s.c(c.from));
    EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
    // Passing a field over leaves its value.
    s.confirm();
    EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
    s.close();
    bool priority = std::string(c.setup).find("SFamPrior") != std::string::npos;
    // Cases that do not set the priority have the blank of the plain row, which stored trims to
    // "".
    EXPECT_EQ(stored("SUBFAM", "SFamPrior"), priority ? "A" : "");
    if (std::string(c.setup).find("SFamCodPro") != std::string::npos) {
      EXPECT_EQ(stored("SUBFAM", "SFamCodPro"), "44");
    }
  }
}

TEST_P(SubfamilyLevel, DiscountSubfamiliesNeedTheRightOnBothScreens) {
  struct Case {
    int right;
    int code;
    bool refused;
  };
  const Case cases[] = {{0, 20, true}, {0, 10, false}, {1, 20, false}, {9, 20, false}};
  for (On on : {On::Families, On::SingleFamily}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name_of(on)) + " " + std::to_string(c.right) + " " + std::to_string(c.code));
      Opened s(on);
      // The right is consulted when the key is left, so it has to be in place before the load.
      s.state().right = c.right;
      EXPECT_EQ(s.load(c.code),
                c.refused ? std::vector<std::string>{k_discount_subfamily_text} : std::vector<std::string>{});
      s.close();
    }
    // Nor is one shown by a move.
    SCOPED_TRACE(name_of(on));
    Opened s(on);
    s.state().right = 0;
    ASSERT_EQ(s.load(10), std::vector<std::string>{});
    s.d().recorder().shown.clear();
    s.screen().DoNext();
    EXPECT_EQ(s.d().boxes(), std::vector<std::string>{k_discount_subfamily_text});
    // The move finds subfamily 20, which comes next after 10, and is refused before anything of it
    // reaches the screen: the description is still that of 10.
    EXPECT_EQ(s.screen().text(subfam_var("SFamDesc")), "ARROZ");
    s.close();
  }
}

TEST_P(SubfamilyLevel, DeletesAreRefusedByTheFirstReferenceInTheirOrder) {
  // Each level's references in the order they are examined; a case holds
  // one of them and every later one, so only the first may be named.
  struct Reference {
    // An empty insert marks a reference that needs no row of its own, as the family's subfamilies
    // are there already.
    const char* insert;
    const char* named;
  };
  const Reference subfamily[] = {
      {"INSERT INTO PRODUC (Cod_prod, Cod_famili, SFamCod) VALUES (900, 1, 10)", " Producto "},
      {"INSERT INTO SECIMP (Cod_sector, Cod_famili, SFamCod) VALUES (1, 1, 10)", " Imputación en Sector/Subfam "},
      {"INSERT INTO SEGMENTO (SegmId, Nro_acreed, Cod_famili, SFamCod) VALUES (1, 5, 1, 10)", " Segmentos "},
      {"INSERT INTO POLMSF (PoliCod, PoliMoneda, Cod_famili, SFamCod) VALUES (1, 1, 1, 10)",
       " Subfamilia en Política "},
  };
  // Family 1 always has its subfamilies.
  const Reference family[] = {
      {"INSERT INTO MASTER (MastCod, Cod_famili) VALUES (1, 1)", " Maestro "},
      {"INSERT INTO BRLP (Cod_famili, BRLPYear, BRLPMes) VALUES (1, 2026, 12)", " Presupuesto ded Compras "},
      {"", " SubFamilia "},
  };
  // References left by the previous case are removed first. With first = 1 the tables SECIMP,
  // SEGMENTO and POLMSF then hold a row and PRODUC does not, so the message must name the sector
  // imputation and none of the two after it.
  auto clear = [this] {
    for (const char* table : {"PRODUC", "SECIMP", "SEGMENTO", "POLMSF", "MASTER", "BRLP"})
      db_->exec(std::string("DELETE FROM ") + table);
  };
  for (On on : {On::Families, On::SingleFamily}) {
    for (bool at_family : {false, true}) {
      const Reference* refs = at_family ? family : subfamily;
      size_t n = at_family ? std::size(family) : std::size(subfamily);
      for (size_t first = 0; first < n; ++first) {
        SCOPED_TRACE(std::string(name_of(on)) + refs[first].named);
        clear();
        for (size_t i = first; i < n; ++i)
          if (*refs[i].insert) db_->exec(refs[i].insert);
        // One delete button serves both levels: it removes the subfamily once one is loaded and
        // the family while the focus is still on the family's fields.
        Opened s(on, !at_family);
        if (!at_family) {
          ASSERT_EQ(s.load(10), std::vector<std::string>{});
        }
        s.d().click(s.c("B5").insert(0, "c"));
        EXPECT_EQ(s.d().boxes(),
                  std::vector<std::string>{std::string("Eliminación no válida, hay información en %1") +
                                           refs[first].named});
        s.close();
        EXPECT_EQ(stored("SUBFAM", "SFamDesc"), "ARROZ");
        EXPECT_EQ(qv_rtrim(seen("SELECT Des_famili FROM FAMILI WHERE Cod_famili = 1")), "ALMACEN");
      }
    }
    // Without references the subfamily goes, committed as the screen closes.
    SCOPED_TRACE(name_of(on));
    clear();
    {
      Opened s(on);
      ASSERT_EQ(s.load(10), std::vector<std::string>{});
      s.d().answer(Answer::Yes);
      s.d().click(s.c("B5").insert(0, "c"));
      EXPECT_EQ(s.d().boxes(), std::vector<std::string>{"Realmente desea eliminar estos datos?"});
      // The question has been answered Yes, but the delete is not committed yet, so this read
      // still finds the row. The same read after close finds nothing.
      EXPECT_EQ(stored("SUBFAM", "SFamDesc"), "ARROZ");
      s.close();
    }
    EXPECT_EQ(stored("SUBFAM", "SFamDesc"), "");
    // The second screen's cases need subfamily 10 again.
    reset("");
  }
}

TEST_P(SubfamilyLevel, ASubfamilyChosenFromTheListIsReadBeforeItIsWritten) {
  // The list of family 1's subfamilies: the second row, 20, is chosen.
  QVModalRunner previous = set_modal_runner([](QVForm& form) {
    auto& list = dynamic_cast<CW1472&>(form);
    FormDriver d(list);
    d.open();
    lists_testing::run_steps(d, list, "down; enter");
  });
  for (On on : {On::Families, On::SingleFamily}) {
    for (int right : {9, 0}) {
      SCOPED_TRACE(std::string(name_of(on)) + " " + std::to_string(right));
      {
        Opened s(on);
        s.state().right = right;
        ASSERT_EQ(s.load(10), std::vector<std::string>{});
        s.d().click(s.c("B9").insert(0, "c"));
        if (right == 0) {
          // Without the right the discount subfamily is not shown.
          EXPECT_EQ(s.d().boxes(), std::vector<std::string>{k_discount_subfamily_text});
          EXPECT_EQ(s.screen().text(subfam_var("SFamDesc")), "ARROZ");
          s.close();
          // Nothing was chosen, so the checks of the written row below do not apply.
          continue;
        }
        EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
        EXPECT_EQ(s.screen().number(subfam_var("SFamCod")), Decimal(20));
        EXPECT_EQ(s.screen().text(subfam_var("SFamDesc")), "DESCUENTO");
        // "UPD" shows that the chosen row was really read. Had only the code been put in the key,
        // a confirm would write the other fields of subfamily 10 over 20.
        EXPECT_EQ(s.screen().qv_mode, "UPD");
        s.d().click(s.c("A255"));
        s.d().run("type elegida");
        s.confirm();
        EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
        s.close();
      }
      // The description was typed in lower case and is stored in capitals.
      EXPECT_EQ(qv_rtrim(seen("SELECT SFamDesc FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 20")), "ELEGIDA");
      EXPECT_EQ(stored("SUBFAM", "SFamDesc"), "ARROZ");
      // Gives subfamily 20 its first description back, as the next screen expects to load
      // "DESCUENTO".
      db_->exec("UPDATE SUBFAM SET SFamDesc = 'DESCUENTO' WHERE Cod_famili = 1 AND SFamCod = 20");
    }
    // The key's own button puts the code only: the key reads it when left.
    for (int right : {9, 0}) {
      SCOPED_TRACE(std::string(name_of(on)) + " the key's button " + std::to_string(right));
      Opened s(on);
      s.state().right = right;
      ASSERT_EQ(s.load(10), std::vector<std::string>{});
      s.screen().control(s.c("A253"))->SetFocus();
      s.d().click(on == On::Families ? "CT215B39" : "cCT216B54");
      EXPECT_EQ(s.d().focused(), s.c("A253"));  // the button gives the focus back
      // For a moment the key and the rest of the screen belong to different rows: the code is 20
      // and the description still that of 10. Leaving the key settles it by reading 20.
      EXPECT_EQ(s.screen().number(subfam_var("SFamCod")), Decimal(20));
      EXPECT_EQ(s.screen().text(subfam_var("SFamDesc")), "ARROZ");
      s.d().recorder().shown.clear();
      s.d().run("tab");
      // Unlike a choice from the screen's list, the read through the key shows the new description
      // under either right. Without the right the message comes as well and the focus is held on
      // the key, A253, instead of going on to A254.
      EXPECT_EQ(s.screen().text(subfam_var("SFamDesc")), "DESCUENTO");
      EXPECT_EQ(s.d().boxes(),
                right == 0 ? std::vector<std::string>{k_discount_subfamily_text} : std::vector<std::string>{});
      EXPECT_EQ(s.d().focused(), right == 0 ? s.c("A253") : s.c("A254"));
      s.close();
    }
  }
  // The runner is shared by all forms, so the earlier one is put back for the tests that follow.
  set_modal_runner(previous);
}

// Passing the check at the read is not enough: the right is examined again at the write and at the
// delete. It starts at 1 so that subfamily 20 can be loaded, and then drops to 0 with the row
// still on the screen.
TEST_P(SubfamilyLevel, WithoutTheRightALoadedDiscountSubfamilyIsNeitherWrittenNorDeleted) {
  for (On on : {On::Families, On::SingleFamily}) {
    SCOPED_TRACE(name_of(on));
    Opened s(on);
    s.state().right = 1;
    ASSERT_EQ(s.load(20), std::vector<std::string>{});
    // Leaves a changed description waiting, so that the confirm has something to write.
    s.d().run("tab; type otra");
    // The right withdrawn while it is shown.
    s.state().right = 0;
    s.d().recorder().shown.clear();
    s.confirm();
    EXPECT_EQ(s.d().boxes(), std::vector<std::string>{k_discount_subfamily_text});
    s.d().recorder().shown.clear();
    s.d().answer(Answer::Yes);
    s.d().click(s.c("B5").insert(0, "c"));
    // The refusal is the only box, so the right is checked before the question whether to delete
    // is asked.
    EXPECT_EQ(s.d().boxes(), std::vector<std::string>{k_discount_subfamily_text});
    s.close();
    EXPECT_EQ(qv_rtrim(seen("SELECT SFamDesc FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 20")), "DESCUENTO");
  }
}

TEST_P(SubfamilyLevel, MovesStayWithinTheFamily) {
  subfamily(30, "TREINTA");
  db_->exec("INSERT INTO FAMILI (Cod_famili, Des_famili, FamiPct, FamiLiFiTe, FamiMastPi, FamiMastTe, FamiPrdTes, "
            "FamiProdIn, FamiRango, FamiDecima) VALUES (2, 'OTRA', 0, ' ', 0, 0, 0, 0, ' ', 'N')");
  // Subfamily 15 of family 2 lies between 10 and 20. A move that looked at the code alone would go
  // from 20 back to 15 and show "AJENA"; keeping to the family it goes to 10. The remaining
  // columns are copied from subfamily 10, so the row is valid in all else.
  db_->exec("INSERT INTO SUBFAM SELECT 2, 15, PiezActua, StkActua, ComActua, VenActua, PdxActua, ORDCActua, "
            "PPRCActua, CstActua, LoteActua, SFamTipo, SFamAbrv, 'AJENA', SFamPrior, SFamReinE, SFamCodPro, "
            "SFamIVACta, SFamProdAj, SfamPromAb, SFamPadre, SFamD2, Cod_medida, EmpaCod, ElabCod, kPrmCod, "
            "Com_imputa, Ven_Imputa, Cst_Imputa, Cmo_imputa, ProdIva FROM SUBFAM WHERE Cod_famili = 1 AND "
            "SFamCod = 10");
  // From subfamily 20: each move and the code it shows.
  struct Case {
    const char* move;
    long shows;
  };
  const Case cases[] = {{"next", 30}, {"previous", 10}, {"first", 10}, {"last", 30}};
  for (On on : {On::Families, On::SingleFamily}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(name_of(on)) + " " + c.move);
      Opened s(on);
      ASSERT_EQ(s.load(20), std::vector<std::string>{});
      std::string m = c.move;
      QVTransaction& t = s.screen();
      if (m == "next") t.DoNext();
      if (m == "previous") t.DoPrevious();
      if (m == "first") t.DoFirst();
      if (m == "last") t.DoLast();
      EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
      EXPECT_EQ(t.number(subfam_var("SFamCod")), Decimal(c.shows));
      EXPECT_EQ(t.number(subfam_var("Cod_famili")), Decimal(1));
      EXPECT_EQ(t.qv_mode, "UPD");
      s.close();
    }
    SCOPED_TRACE(name_of(on));
    Opened s(on);
    // From a new subfamily a move shows the one it finds, for update.
    ASSERT_EQ(s.load(25), std::vector<std::string>{});
    ASSERT_EQ(s.screen().qv_mode, "INS");
    s.screen().DoNext();
    EXPECT_EQ(s.screen().text(subfam_var("SFamDesc")), "TREINTA");
    EXPECT_EQ(s.screen().qv_mode, "UPD");
    // Past the last one nothing changes.
    s.screen().DoNext();
    EXPECT_EQ(s.screen().text(subfam_var("SFamDesc")), "TREINTA");
    s.close();
  }
}

TEST_P(SubfamilyLevel, ANewSubfamilyIsOfOtherGoodsFromTheStart) {
  for (On on : {On::Families, On::SingleFamily}) {
    SCOPED_TRACE(name_of(on));
    {
      Opened s(on);
      ASSERT_EQ(s.load(30), std::vector<std::string>{});
      ASSERT_EQ(s.screen().qv_mode, "INS");
      EXPECT_EQ(s.screen().text(subfam_var("SFamTipo")), "OT");
      // Passing through the list keeps it.
      s.d().run("tab; type nueva; tab; type 1");
      for (const char* field : {"A930", "A991"}) {
        s.screen().control(s.c(field))->SetFocus();
        s.d().run("type 2");
      }
      // Entering the list of kinds and leaving it without a choice must not blank the "OT" the new
      // row started with.
      s.screen().control(s.c("A812"))->SetFocus();
      s.d().run("tab");
      EXPECT_EQ(s.screen().text(subfam_var("SFamTipo")), "OT");
      s.confirm();
      EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
      s.close();
    }
    EXPECT_EQ(qv_rtrim(seen("SELECT SFamTipo FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 30")), "OT");
    // The code has to be free again, or the second screen would load this row for update instead
    // of starting a new one.
    db_->exec("DELETE FROM SUBFAM WHERE Cod_famili = 1 AND SFamCod = 30");
  }
}

TEST_P(SubfamilyLevel, F4OpensEachFieldsListAndTheFieldTakesItsAnswer) {
  // Each list answers its own code; its rule runs when the field is left.
  struct List {
    const char* name;
    long answer;
  };
  // Each list answers with a number of its own, so the value in the field tells which list was
  // opened. The answers are ones the fields' rules would refuse, such as tax 21, above the range,
  // and imputation 3, which has no row in IMPUTA. That no message follows F4 shows that the rules
  // wait until the field is left.
  for (const List& l : {List{"wseliva", 21}, List{"wselacre", 44}, List{"wselprod", 777}, List{"wselimpu", 3}})
    qv_register_module({.name = l.name, .pick = [answer = l.answer](QVValue& v) { v = Decimal(answer); }});
  struct Case {
    bool families_only;
    const char* control;
    const char* column;
    long after;  // the field's value after F4
  };
  const Case cases[] = {
      {false, "A930", "ProdIva", 21},     {false, "A997", "Com_imputa", 3}, {false, "A1000", "Ven_Imputa", 3},
      {false, "A1003", "Cst_Imputa", 3},  {false, "A1008", "Cmo_imputa", 3}, {true, "A1012", "SFamCodPro", 44},
      {true, "A1733", "SFamProdAj", 777},
      // No list: the key, the abbreviation, the refund.
      {false, "A253", "SFamCod", 10},     {false, "A1011", "SFamReinE", 0},
  };
  for (On on : {On::Families, On::SingleFamily}) {
    for (const Case& c : cases) {
      if (c.families_only && on != On::Families) continue;
      SCOPED_TRACE(std::string(name_of(on)) + " " + c.control);
      // With another kind the supplier field A1012 is passed over and could not take the focus.
      reset("SFamTipo = 'CT'");
      Opened s(on);
      ASSERT_EQ(s.load(10), std::vector<std::string>{});
      s.screen().control(s.c(c.control))->SetFocus();
      ASSERT_EQ(s.d().focused(), s.c(c.control));
      s.d().fkey(4);
      EXPECT_EQ(s.screen().number(subfam_var(c.column)), Decimal(c.after));
      EXPECT_EQ(s.d().boxes(), std::vector<std::string>{});
      EXPECT_EQ(s.d().focused(), s.c(c.control));
      s.close();
    }
  }
}

// Runs every test once on each server, with the server's name in the test's name so that a failure
// tells which one it came from.
INSTANTIATE_TEST_SUITE_P(Backends, SubfamilyLevel, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
