// The brands screen driven headless over a real database: a brand inserted,
// found by its key, changed, a duplicate refused, a delete refused by a
// model or done, the moves over the brands, the selection list and the
// locks it meets.
#include "screens/models/tmarcas.h"

#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "screens/models/wselmark.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using lists_testing::ListTest;
using lists_testing::run_steps;

const StatementDef k_read = {"TTEST1", "SELECT MarkCod, MarkDes FROM MARCAS WHERE MarkCod = ?",
                             {b_char(10), b_char(20)}, {b_char(10)}};

// One stored brand as "CODE|NAME" (trailing blanks cut), or "" when absent.
std::string stored(const std::string& code) {
  Statement s(k_read, "TEST");
  if (s.set(1, code).fetch_first() != 0) return "";
  return qv_rtrim(s.s(1)) + "|" + qv_rtrim(s.s(2));
}

class Tmarcas : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
    register_tmarcas();
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    qv_register_screen("tmarcas", nullptr);
    ListTest::TearDown();
  }
  void brands() {
    for (const char* row : {"'CHEV', 'CHEVROLET'", "'FIAT', 'FIAT ITALIA'", "'FORD', 'FORD MOTOR'"})
      db_->exec(std::string("INSERT INTO MARCAS (MarkCod, MarkDes) VALUES (") + row + ")");
  }
  static std::string value(const QVTransaction& t, const std::string& control) {
    return t.control(control) ? qv_rtrim(t.control(control)->text()) : "?";
  }
  static std::string key_of(QVTransaction& t) { return qv_rtrim(t.text("A534MarkCo")); }
};

TEST_P(Tmarcas, InsertFindChangeDuplicateAndDelete) {
  CT315 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "INS");  // empty table
  EXPECT_EQ(d.focused(), "CT315A534");
  EXPECT_EQ(value(screen, "CT315V22"), "BREVANT DEMOSTRACION S.A.");

  // A new brand: the code goes into capitals, the name stays as typed.
  d.run("type fiat; tab; type Fiat Italia; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(d.focused(), "CT315A534");
  EXPECT_EQ(stored("FIAT"), "FIAT|Fiat Italia");
  EXPECT_EQ(screen.qv_after_trn, 0);  // committed as the focus reached the key
  EXPECT_EQ(screen.qv_mode, "INS");   // and a blank new brand follows
  EXPECT_EQ(key_of(screen), "");

  // Confirmed straight from the key: a brand with a blank name.
  d.run("type ford; click cCT315B3");
  EXPECT_EQ(stored("FORD"), "FORD|");

  // A move from the blank new brand shows the brand it finds.
  d.run("click cCT315B13");
  EXPECT_EQ(key_of(screen), "FIAT");
  EXPECT_EQ(screen.qv_mode, "UPD");

  // Found by its key and changed.
  d.run("type fiat; tab");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT315A704"), "Fiat Italia");
  d.run("type FIAT AUTO; click cCT315B3");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(d.focused(), "CT315A534");
  EXPECT_EQ(screen.qv_mode, "UPD");  // the brand stays on screen
  EXPECT_EQ(key_of(screen), "FIAT");
  EXPECT_EQ(stored("FIAT"), "FIAT|FIAT AUTO");

  // A code another workstation inserted after this one found it new.
  d.run("type vw; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  db_->exec("INSERT INTO MARCAS (MarkCod, MarkDes) VALUES ('VW', 'YA ESTABA')");
  d.run("type VOLKSWAGEN; click cCT315B3");
  ASSERT_FALSE(d.boxes().empty());
  EXPECT_EQ(d.boxes().front(), "Ya existe el registro");
  EXPECT_EQ(stored("VW"), "VW|YA ESTABA");
  EXPECT_EQ(screen.qv_after_trn, 0);

  // A brand a model names is kept; one without models goes.
  db_->exec("INSERT INTO COMODE (Cod_modelo, Des_modelo, MarkCod) VALUES ('PALIO', 'PALIO 1.4', 'FIAT')");
  d.recorder().shown.clear();
  d.answer(Answer::Yes);     // the unsaved new brand is dropped
  d.run("click cCT315B13");  // first: FIAT
  ASSERT_EQ(key_of(screen), "FIAT");
  d.recorder().shown.clear();
  d.run("click cCT315B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminación no válida, hay información en %1 Modelo "}));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(stored("FIAT"), "FIAT|FIAT AUTO");

  d.recorder().shown.clear();
  d.run("click cCT315B11");  // next: FORD
  ASSERT_EQ(key_of(screen), "FORD");
  d.answer(Answer::Yes);
  d.run("click cCT315B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(stored("FORD"), "");
  EXPECT_EQ(key_of(screen), "VW");  // the next higher code
  EXPECT_EQ(screen.qv_mode, "UPD");

  // Deleting the highest code leaves a blank new brand.
  d.answer(Answer::Yes);
  d.run("click cCT315B5");
  EXPECT_EQ(stored("VW"), "");
  EXPECT_EQ(key_of(screen), "");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_FALSE(screen.holds_lock());
  d.esc();
  EXPECT_TRUE(screen.released);

  // Every delete and write was committed: another workstation sees them.
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  EXPECT_EQ(other.query("SELECT MarkDes FROM MARCAS WHERE MarkCod = 'FIAT'"), "FIAT AUTO");
  EXPECT_EQ(other.query("SELECT COUNT(*) FROM MARCAS"), "1");
}

TEST_P(Tmarcas, DeclinedDeleteAndUnwrittenChanges) {
  brands();
  CT315 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(key_of(screen), "CHEV");  // the lowest code
  EXPECT_EQ(screen.qv_mode, "UPD");

  d.answer(Answer::No);
  d.run("click cCT315B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(stored("CHEV"), "CHEV|CHEVROLET");
  EXPECT_EQ(screen.qv_mode, "UPD");

  // An edited name, then another existing code: No keeps the earlier code
  // and the edit, and the next confirm writes it under the earlier code.
  d.run("tab; type CHEVY; backtab; type ford");
  d.recorder().shown.clear();
  d.answer(Answer::No);
  d.run("tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"¿Descarta modificaciones? (S/N)"}));
  EXPECT_EQ(key_of(screen), "CHEV");
  EXPECT_EQ(value(screen, "CT315A704"), "CHEVY");
  d.run("click cCT315B3");
  EXPECT_EQ(stored("CHEV"), "CHEV|CHEVY");
  EXPECT_EQ(stored("FORD"), "FORD|FORD MOTOR");
  d.esc();
}

TEST_P(Tmarcas, MovesOverTheBrands) {
  struct Move {
    const char* step;
    const char* key;
  };
  const Move moves[] = {{"click cCT315B10", "FORD"}, {"click cCT315B12", "FIAT"}, {"key F7", "CHEV"},
                        {"key F7", "CHEV"},          {"key F8", "FIAT"},          {"click cCT315B11", "FORD"},
                        {"click cCT315B11", "FORD"}, {"click cCT315B13", "CHEV"}};
  brands();
  CT315 screen(0);
  FormDriver d(screen);
  d.open();
  for (const Move& m : moves) {
    d.run(m.step);
    EXPECT_EQ(key_of(screen), m.key) << m.step;
    EXPECT_EQ(screen.qv_mode, "UPD") << m.step;
    EXPECT_EQ(d.focused(), "CT315A534") << m.step;
  }
  EXPECT_EQ(value(screen, "CT315A704"), "CHEVROLET");

  // F2 twice shows and hides the program name.
  EXPECT_FALSE(screen.program_field->Visible);
  d.run("key F2");
  EXPECT_TRUE(screen.program_field->Visible);
  EXPECT_EQ(value(screen, "CT315V24"), "TMarcas");
  d.run("key F2");
  EXPECT_FALSE(screen.program_field->Visible);
  EXPECT_TRUE(d.boxes().empty());
}

TEST_P(Tmarcas, EmptyTableMovesChangeNothing) {
  CT315 screen(0);
  FormDriver d(screen);
  d.open();
  for (const char* step : {"click cCT315B11", "click cCT315B13", "click cCT315B10", "click cCT315B5"}) {
    d.run(step);
    EXPECT_EQ(key_of(screen), "") << step;
    EXPECT_EQ(screen.qv_mode, "INS") << step;
  }
  EXPECT_TRUE(d.boxes().empty());
}

// "Seleccionar" opens the brand list with the code on screen and shows the
// brand it hands back; a list closed without a choice shows the brand at
// or after the code.
TEST_P(Tmarcas, SelectionThroughTheBrandList) {
  brands();
  std::vector<std::string> passed;
  std::string script;
  set_modal_runner([&](QVForm& form) {
    auto& list = dynamic_cast<CW1378&>(form);
    passed.push_back(qv_rtrim(std::get<std::string>(list.av15codigo())));
    FormDriver d(list);
    d.open();
    run_steps(d, list, script);
  });
  CT315 screen(0);
  FormDriver d(screen);
  d.open();
  script = "down; down; enter";
  d.run("click cCT315B9");
  EXPECT_EQ(passed, std::vector<std::string>{"CHEV"});
  EXPECT_EQ(key_of(screen), "FORD");
  EXPECT_EQ(value(screen, "CT315A704"), "FORD MOTOR");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(d.focused(), "CT315A534");

  script = "down; esc";
  d.run("type e; click cCT315B9");
  EXPECT_EQ(key_of(screen), "FIAT");  // at or after "E"
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(value(screen, "CT315A704"), "FIAT ITALIA");
  // The brand shown counts as loaded: moving on asks nothing.
  d.run("click cCT315B11");
  EXPECT_EQ(key_of(screen), "FORD");
  EXPECT_TRUE(d.boxes().empty());
  d.esc();
}

// The caller's number comes back as given, and the list's "Agregar" opens
// the screen.
TEST_P(Tmarcas, CallerContractAndAgregar) {
  set_modal_runner([](QVForm& form) {
    FormDriver d(form);
    d.open();
    d.run("type peugeot; tab; type PEUGEOT SA; click cCT315B3; esc");
  });
  long dummy = 7;
  tmarcas(dummy);
  EXPECT_EQ(dummy, 7);
  EXPECT_EQ(stored("PEUGEOT"), "PEUGEOT|PEUGEOT SA");

  std::vector<std::string> opened;
  set_modal_runner([&](QVForm& form) {
    opened.push_back(form.Name.empty() ? "?" : (dynamic_cast<CT315*>(&form) ? "CT315" : "other"));
    QVApplication::get().open(form);
    QVApplication::get().activate(form);
    form.ReleaseAll();
  });
  CW1378 list(std::string(10, ' '));
  FormDriver d(list);
  d.open();
  run_steps(d, list, "click ccw1378b8");
  EXPECT_EQ(opened, std::vector<std::string>{"CT315"});
}

INSTANTIATE_TEST_SUITE_P(Backends, Tmarcas, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// A brand that another workstation holds is neither loaded nor deleted.
class TmarcasLocks : public Tmarcas {};

TEST_P(TmarcasLocks, HeldBrand) {
  brands();
  RawConnection other(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(other.exec("SELECT MarkDes FROM MARCAS WHERE MarkCod = 'FIAT' FOR UPDATE")) << other.last_error();
  CT315 screen(0);
  FormDriver d(screen);
  d.open();
  d.run("type fiat; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  EXPECT_EQ(d.focused(), "CT315A534");
  d.recorder().shown.clear();
  d.run("type chev; tab; click cCT315B11");  // moves to FIAT without a lock
  ASSERT_EQ(key_of(screen), "FIAT");
  d.run("click cCT315B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(stored("FIAT"), "FIAT|FIAT ITALIA");
  d.esc();
  other.commit();
}

INSTANTIATE_TEST_SUITE_P(Backends, TmarcasLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
