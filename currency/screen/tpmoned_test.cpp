// The currency screen driven headless over a real database: a currency
// inserted, found by its key, changed, a duplicate refused, deletes refused
// by a referring table or done, moves, and the locks it takes and lets go.
#include "currency/screen/tpmoned.h"

#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "currency/lists/wselmone.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "runtime/forms/model/qvsubfile.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using lists_testing::ScreenTest;

const StatementDef k_read = {
    "TTEST1",
    "SELECT Cod_moneda, Nom_moneda, Simbolo_mo, MonEquDGI, Redondeo_m, ListaPreRe, Diferencia, "
    "MoneCotiza, YMoneCod FROM MONEDA WHERE Cod_moneda = ?",
    {b_short(2), b_char(15), b_char(5), b_char(3), b_dec(6, 3), b_dec(6, 3), b_dec(6, 3), b_char(1),
     b_char(3)},
    {b_short(2)}};

// One stored currency as text: "5|DOLAR|US$|USD|0.010|0.000|0.500|C|   ", or "" when absent.
std::string stored(long code) {
  Statement s(k_read, "TEST");
  if (s.set(1, code).fetch_first() != 0) return "";
  std::string out = std::to_string(s.i(1));
  for (int c = 2; c <= 4; ++c) out += "|" + qv_rtrim(s.s(c));
  for (int c = 5; c <= 7; ++c) out += "|" + s.d(c).to_string(3);
  out += "|" + s.s(8) + "|" + s.s(9);
  return out;
}

class Tpmoned : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    ScreenTest::TearDown();
  }
  void currencies() {
    db_->exec("INSERT INTO MONEDA VALUES (1, 'PESO URUGUAYO', '$', 'UYU', 1.000, 0.010, 0.000, 'C', 'UYU')");
    db_->exec("INSERT INTO MONEDA VALUES (2, 'DOLAR', 'US$', 'USD', 0.010, 0.000, 0.500, 'A', 'USD')");
    db_->exec("INSERT INTO MONEDA VALUES (4, 'EURO', 'E', 'EUR', 0.010, 0.000, 0.000, 'Z', '   ')");
  }
  static std::string key_of(QVTransaction& t) { return t.number("A65Cod_mon").to_string(0); }
};

TEST_P(Tpmoned, InsertFindChangeDuplicateAndDelete) {
  CT395 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "INS");  // empty table
  EXPECT_EQ(d.focused(), "CT395A65");
  EXPECT_EQ(value(screen, "CT395V22"), "BREVANT DEMOSTRACION S.A.");

  // Insert: only code and name typed; the name goes into capitals.
  d.run("type 5; tab; type dolar; tab; tab; tab; tab; tab; tab; tab");
  EXPECT_EQ(d.focused(), "CT395A65");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored(5), "5|DOLAR|||0.000|0.000|0.000|C|   ");
  EXPECT_EQ(screen.qv_after_trn, 0);  // committed as the focus reached the key
  EXPECT_EQ(screen.qv_mode, "INS");   // and a new empty record follows
  EXPECT_EQ(key_of(screen), "0");

  // Found by its key and changed.
  d.run("type 5; tab");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT395A496"), "DOLAR");
  d.run("tab; type us$; tab; tab; type 0.01; click cCT395B3");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(d.focused(), "CT395A65");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(stored(5), "5|DOLAR|us$||0.010|0.000|0.000|C|   ");

  // A code that another workstation inserted after this one found it new.
  d.run("type 7; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  db_->exec("INSERT INTO MONEDA (Cod_moneda, Nom_moneda, MoneCotiza) VALUES (7, 'YA ESTABA', 'C')");
  d.run("type real; click cCT395B3");
  // Validation starts again at the key, which now finds the row: the typed
  // values are kept unless the user drops them.
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Ya existe el registro", "¿Descarta modificaciones? (S/N)"}));
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.qv_after_trn, 0);
  EXPECT_EQ(stored(7), "7|YA ESTABA|||0.000|0.000|0.000|C|   ");

  // A referenced currency is kept; an unreferenced one goes.
  db_->exec("INSERT INTO COTIZA (Cod_moneda, Fecha_coti) VALUES (5, '2026-01-02')");
  d.recorder().shown.clear();
  d.answer(Answer::Yes);     // the unsaved new record is dropped
  d.run("click cCT395B13");  // first: 5
  EXPECT_EQ(key_of(screen), "5");
  d.run("click cCT395B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"¿Descarta modificaciones? (S/N)",
                                                 "Eliminación no válida, hay información en %1 Cotizacion "}));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_NE(stored(5), "");

  d.recorder().shown.clear();
  d.run("click cCT395B10");  // last: 7
  EXPECT_EQ(key_of(screen), "7");
  d.answer(Answer::Yes);
  d.run("click cCT395B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(stored(7), "");
  EXPECT_EQ(key_of(screen), "0");  // no higher code: a blank new record
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_FALSE(screen.holds_lock());
  d.esc();
  EXPECT_TRUE(screen.released);
}

// The first referring table in check order names the refusal.
TEST_P(Tpmoned, DeleteRefusedByTheFirstReferringTable) {
  struct Case {
    const char* what;
    std::vector<std::string> rows;  // inserted for currency 2
    const char* shown;
  };
  const Case cases[] = {
      {"a replacement value", {"INSERT INTO VREPO (Cod_prod, VRepoFech, VRepoMone) VALUES (1, '2026-01-01', 2)"},
       " Valor Reposicion "},
      {"several: the first in order",
       {"INSERT INTO COTIZA (Cod_moneda, Fecha_coti) VALUES (2, '2026-01-01')",
        "INSERT INTO LISTA (Cod_lista, Cod_moneda) VALUES (3, 2)",
        "INSERT INTO PERSON (Cod_per, PCMoneda) VALUES (9, 2)"},
       " Funcionario "},
      {"an accounting parameter", {"INSERT INTO CONPRE (Con_pre, Cod_moneda) VALUES (1, 2)"},
       " Parametro Contabilidad "},
      {"the last table checked", {"INSERT INTO AUXRUB (AuxRTipo, AuxRNro, Cod_moneda) VALUES ('A', 1, 2)"},
       " Auxiliar para rubros "},
  };
  currencies();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& sql : c.rows) db_->exec(sql);
    QVApplication::get().reset();
    CT395 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("click cCT395B11");  // next after 1: 2
    ASSERT_EQ(key_of(screen), "2");
    d.run("click cCT395B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{std::string("Eliminación no válida, hay información en %1") + c.shown}));
    EXPECT_EQ(screen.qv_mode, "UPD");
    EXPECT_NE(stored(2), "");
    d.esc();
    for (const char* t : {"VREPO", "COTIZA", "LISTA", "PERSON", "CONPRE", "AUXRUB"}) db_->exec(std::string("DELETE FROM ") + t);
  }
}

TEST_P(Tpmoned, KeyRulesMovesAndLoadedValues) {
  currencies();
  CT395 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(key_of(screen), "1");  // the lowest code
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT395A2333"), "UYU");

  struct Move {
    const char* step;
    const char* key;
  };
  const Move moves[] = {{"click cCT395B10", "4"}, {"click cCT395B12", "2"}, {"key F7", "1"},
                        {"key F7", "1"},          {"key F8", "2"},          {"click cCT395B11", "4"},
                        {"click cCT395B11", "4"}, {"click cCT395B13", "1"}};
  for (const Move& m : moves) {
    d.run(m.step);
    EXPECT_EQ(key_of(screen), m.key) << m.step;
  }
  // EURO is stored with a quotation kind outside the list.
  d.run("click cCT395B10");
  EXPECT_EQ(d.boxes().back(), "Cotiza por fuera de rango");
  EXPECT_EQ(screen.text("A1418MoneC"), "C");

  // The key's own rules keep the cursor on it.
  const std::pair<const char*, const char*> keys[] = {{"0", "La Moneda no Puede ser Cero"},
                                                      {"-3", "Campo Moneda fuera de rango"}};
  for (const auto& [typed, message] : keys) {
    d.recorder().shown.clear();
    d.run(std::string("type ") + typed + "; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{message}));
    EXPECT_EQ(d.focused(), "CT395A65");
  }

  // Unsaved changes ask before another record is shown; No keeps them.
  d.run("type 2; tab; tab; type XX; backtab; backtab");
  d.recorder().shown.clear();
  d.answer(Answer::No);
  d.run("click cCT395B13");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"¿Descarta modificaciones? (S/N)"}));
  EXPECT_EQ(key_of(screen), "2");
  EXPECT_EQ(value(screen, "CT395A70"), "XX");

  // F2 twice shows and hides the program name.
  EXPECT_FALSE(screen.program_field->Visible);
  d.run("key F2");
  EXPECT_TRUE(screen.program_field->Visible);
  EXPECT_EQ(value(screen, "CT395V24"), "TpMoned");
  d.run("key F2");
  EXPECT_FALSE(screen.program_field->Visible);
}

// The caller's code comes back as given, and "Agregar" of the list opens the screen.
TEST_P(Tpmoned, CallerContractAndAgregar) {
  currencies();
  long code = 0;
  set_modal_runner([](QVForm& form) {
    FormDriver d(form);
    d.open();
    d.run("type 9; tab; type franco; click cCT395B3; esc");
  });
  tpmoned(code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(stored(9), "9|FRANCO|||0.000|0.000|0.000|C|   ");

  // Opened on one currency, the key stays on it.
  set_modal_runner([](QVForm& form) {
    FormDriver d(form);
    d.open();
    auto& t = static_cast<QVTransaction&>(form);
    EXPECT_EQ(t.number("A65Cod_mon"), Decimal(2));
    EXPECT_TRUE(t.key_field->ReadOnly);
    d.esc();
  });
  code = 2;
  tpmoned(code);
  EXPECT_EQ(code, 2);

  bool opened = false;
  set_modal_runner([&opened](QVForm& form) {
    if (dynamic_cast<CT395*>(&form)) opened = true;
    QVApplication::get().open(form);
    QVApplication::get().activate(form);
    form.ReleaseAll();
  });
  register_tpmoned();  // other tests put their own screen under the name
  EXPECT_TRUE(qv_run_screen("tpmoned", Decimal(0)));
  EXPECT_TRUE(opened);
}

// Numbers are taken only as wide as their columns (the code two digits, the
// rounding steps three before the point), so nothing typed overflows one.
TEST_P(Tpmoned, NumbersKeepToTheirMasks) {
  currencies();
  CT395 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("tab; tab; tab; tab");
  ASSERT_EQ(d.focused(), "CT395A2334");
  const std::pair<const char*, const char*> typed[] = {
      {"12.5", "12.500"}, {"5000", "12.500"}, {"999.999", "999.999"}, {"1000", "999.999"}, {"0.25", "0.250"}};
  for (const auto& [text, kept] : typed) {
    d.type(text);
    EXPECT_EQ(value(screen, "CT395A2334"), kept) << text;
  }
  d.run("click cCT395B3");
  EXPECT_EQ(stored(1), "1|PESO URUGUAYO|$|UYU|0.250|0.010|0.000|C|UYU");
  ASSERT_EQ(d.focused(), "CT395A65");
  d.run("type 123");
  EXPECT_EQ(value(screen, "CT395A65"), "1");
}

// A currency only looked at holds nothing once its screen has closed (on
// SQLite the key read holds the whole database).
TEST_P(Tpmoned, ViewedCurrencyIsLetGoOnClose) {
  currencies();
  {
    CT395 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("type 2; tab; esc");
    EXPECT_TRUE(screen.released);
  }
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  if (GetParam() == Backend::PostgreSQL) {
    ASSERT_TRUE(other.exec("SET lock_timeout = '2s'"));
  }
  EXPECT_TRUE(other.exec("UPDATE MONEDA SET Simbolo_mo = 'U$S' WHERE Cod_moneda = 2")) << other.last_error();
}

INSTANTIATE_TEST_SUITE_P(Backends, Tpmoned, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Locks between workstations: a currency held elsewhere is not opened, and
// one only looked at is let go when the screen closes.
class TpmonedLocks : public Tpmoned {};

TEST_P(TpmonedLocks, HeldCurrencyAndReleasedLock) {
  currencies();
  {
    RawConnection other(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(other.exec("SELECT Nom_moneda FROM MONEDA WHERE Cod_moneda = 2 FOR UPDATE")) << other.last_error();
    CT395 screen(0);
    FormDriver d(screen);
    d.open();
    d.run("type 2; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    EXPECT_EQ(d.focused(), "CT395A65");
    EXPECT_EQ(key_of(screen), "2");
    EXPECT_EQ(value(screen, "CT395A496"), "PESO URUGUAYO");  // nothing read
    d.recorder().shown.clear();
    d.run("type 1; tab; click cCT395B11");  // moves to 2 without a lock
    d.run("click cCT395B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.esc();
    other.commit();
  }
  // Only viewed, then closed: another connection may take the row at once.
  CT395 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type 2; tab");
  EXPECT_TRUE(screen.holds_lock());
  d.esc();
  EXPECT_FALSE(screen.holds_lock());
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  EXPECT_TRUE(other.exec("SELECT Nom_moneda FROM MONEDA WHERE Cod_moneda = 2 FOR UPDATE NOWAIT")) << other.last_error();
  other.commit();
}

INSTANTIATE_TEST_SUITE_P(Backends, TpmonedLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
