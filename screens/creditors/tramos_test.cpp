// The lines-of-business screen driven headless over a real database: insert,
// find and change, the range rule, the delete refused while a customer or a
// creditor holds the line of business, and the screen opened from the
// module registry on a line of business.
#include "screens/creditors/tramos.h"

#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "runtime/data/statement.h"
#include "screens/creditors/modules.h"

namespace brevant {
namespace {

using lists_testing::ListTest;

const StatementDef k_read = {"TRAMOS1", "SELECT Cod_ramo, Des_ramo FROM RAMOS WHERE Cod_ramo = ?",
                             {b_short(3), b_char(30)}, {b_short(3)}};

std::string stored(long code) {
  Statement s(k_read, "TEST");
  std::string out = s.set(1, code).fetch_first() == 0 ? qv_rtrim(s.s(2)) : "-";
  s.closable();
  return out;
}

class Tramos : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    ListTest::TearDown();
  }
  static std::string key_of(QVTransaction& t) { return t.number("A118Cod_ra").to_string(0); }
};

TEST_P(Tramos, InsertChangeAndRange) {
  CT447 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "INS");  // RAMOS is empty
  d.run("type 0; tab; type varios; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(stored(0), "VARIOS");  // code 0 is a line of business; names in capitals
  d.run("type 12; tab; type farmacia; tab");
  EXPECT_EQ(stored(12), "FARMACIA");
  d.run("type 12; tab");
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("type FARMACIAS; click cCT447B3");
  EXPECT_EQ(stored(12), "FARMACIAS");
  d.recorder().shown.clear();
  d.run("type -1; tab");
  EXPECT_EQ(d.boxes(), std::vector<std::string>{"Campo Ramo fuera de rango"});
  EXPECT_EQ(d.focused(), "CT447A118");
  d.esc();
}

TEST_P(Tramos, DeleteRefusedWhileHeld) {
  db_->exec("INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (1, 'UNO')");
  db_->exec("INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (2, 'DOS')");
  db_->exec("INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (3, 'TRES')");
  db_->exec("INSERT INTO DEUDOR (Nro_deudor, Cod_ramo) VALUES (10, 1)");
  db_->exec("INSERT INTO ACREED (Nro_acreed, Cod_ramo) VALUES (20, 2)");
  struct Case {
    long code;
    const char* message;
    const char* after;
  };
  const Case cases[] = {
      {1, "Eliminación no válida, hay información en %1 Deudor ", "UNO"},
      {2, "Eliminación no válida, hay información en %1 Acreedor ", "DOS"},
      {3, "Realmente desea eliminar estos datos?", "-"},
  };
  CT447 screen(0);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(key_of(screen), "1");  // the lowest code
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    d.run("type " + std::to_string(c.code) + "; tab");
    d.recorder().shown.clear();
    d.answer(Answer::Yes);
    d.run("click cCT447B5");
    EXPECT_EQ(d.boxes(), std::vector<std::string>{c.message});
    EXPECT_EQ(stored(c.code), c.after);
  }
  d.esc();
}

TEST_P(Tramos, OpenedFromTheRegistryOnALineOfBusinessTheKeyIsHeld) {
  db_->exec("INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (5, 'FERRETERIA')");
  db_->exec("INSERT INTO RAMOS (Cod_ramo, Des_ramo) VALUES (8, 'OCHO')");
  register_creditors_modules();
  int shown = 0;
  set_modal_runner([&shown](QVForm& f) {
    auto& screen = dynamic_cast<CT447&>(f);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(d.focused(), "CT447A146");  // the key is passed over
    EXPECT_EQ(key_of(screen), "5");
    EXPECT_EQ(screen.text("A146Des_ra"), "FERRETERIA");
    // Confirming writes the held line of business and no other.
    d.run("type FERRETERIAS; click cCT447B3");
    EXPECT_EQ(stored(5), "FERRETERIAS");
    EXPECT_EQ(stored(8), "OCHO");
    ++shown;
    d.esc();
  });
  EXPECT_TRUE(qv_run_screen("tramos", Decimal(5)));
  set_modal_runner(nullptr);
  EXPECT_EQ(shown, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Tramos, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
