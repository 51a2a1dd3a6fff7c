// The measures, elaboration and packaging screens driven headless over a real
// database: codes inserted, found, changed and refused (a duplicate, a code
// below 0, an elaboration that is no section), the moves, a delete refused
// because a subfamily uses the code or done, the selection list, one form
// per screen, and the rows another workstation holds.
#include "testing/catalogue/measures_test_support.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "screens/catalogue/measures_lists.h"
#include "screens/catalogue/telabor.h"
#include "screens/catalogue/tempaqu.h"
#include "screens/catalogue/tmedida.h"
#include "testing/forms/mode_codes.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using measures_testing::CatalogueTest;
using lists_testing::run_steps;

const StatementDef k_read_medida = {"TTEST21", "SELECT Des_medida FROM MEDIDA WHERE Cod_medida = ?", {b_char(10)},
                                    {b_short(3)}};
const StatementDef k_read_elabor = {"TTEST22", "SELECT 'SI' FROM ELABOR WHERE ElabCod = ?", {b_char(2)},
                                    {b_short(3)}};
const StatementDef k_read_empaqu = {"TTEST23", "SELECT EmpaDes FROM EMPAQU WHERE EmpaCod = ?", {b_char(30)},
                                    {b_short(3)}};

// What differs between the three screens in these tests.
struct ScreenUnderTest {
  const char* name;
  std::function<std::unique_ptr<CatalogueScreen>()> make;
  const char* obj;       // "CT321"
  const char* key;       // the key field
  const char* desc;      // the description field
  const char* desc_var;  // its attribute
  const StatementDef* read;
  const char* table;
  const char* key_column;
  const char* subfam_column;
  const char* range_message;  // for a code below 0; "" when any code is taken
};

const ScreenUnderTest k_measures = {"measures", [] { return std::make_unique<CT321>(); }, "CT321", "CT321A764",
                                    "CT321A765", "A765Des_me", &k_read_medida, "MEDIDA", "Cod_medida",
                                    "Cod_medida", "Campo Medida fuera de rango"};
const ScreenUnderTest k_elaboration = {"elaboration", [] { return std::make_unique<CT183>(); }, "CT183",
                                       "CT183A992", "CT183A1015", "A1015ElabD", &k_read_elabor, "ELABOR",
                                       "ElabCod", "ElabCod", "Campo Elaboración fuera de rango"};
const ScreenUnderTest k_packaging = {"packaging", [] { return std::make_unique<CT184>(); }, "CT184", "CT184A991",
                                     "CT184A1014", "A1014EmpaD", &k_read_empaqu, "EMPAQU", "EmpaCod", "EmpaCod", ""};
const ScreenUnderTest* const k_screens[] = {&k_measures, &k_elaboration, &k_packaging};

// A stored row's description (the elaboration's "SI"), or "-" when absent.
std::string stored(const ScreenUnderTest& s, long code) {
  Statement st(*s.read, "TEST");
  if (st.set(1, code).fetch_first() != 0) return "-";
  return qv_rtrim(st.s(1));
}

std::string button(const ScreenUnderTest& s, int n) { return std::string("c") + s.obj + "B" + std::to_string(n); }

// A screen opened headless on a fresh application.
struct Opened {
  explicit Opened(const ScreenUnderTest& s) : screen((QVApplication::get().reset(), s.make())), d(*screen) {
    d.open();
  }
  std::unique_ptr<CatalogueScreen> screen;
  FormDriver d;
};

class CatalogueScreens : public CatalogueTest {
 protected:
  // Codes 0, 5 and 12 in `s`'s table; the elaborations are sections.
  void rows(const ScreenUnderTest& s) {
    const char* names[] = {"'CERO'", "'CINCO'", "'DOCE'"};
    const int codes[] = {0, 5, 12};
    for (int i = 0; i < 3; ++i) {
      std::string code = std::to_string(codes[i]);
      if (&s == &k_elaboration) {
        db_->exec("INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (" + code + ", " + names[i] + ")");
        db_->exec("INSERT INTO ELABOR (ElabCod) VALUES (" + code + ")");
      } else {
        db_->exec(std::string("INSERT INTO ") + s.table + " (" + s.key_column + ", " +
                  (&s == &k_measures ? "Des_medida" : "EmpaDes") + ") VALUES (" + code + ", " + names[i] + ")");
      }
    }
  }
  void subfamily_using(const ScreenUnderTest& s, int code) {
    static int subfamily = 100;
    db_->exec(std::string("INSERT INTO SUBFAM (Cod_famili, SFamCod, ") + s.subfam_column + ") VALUES (1, " +
              std::to_string(++subfamily) + ", " + std::to_string(code) + ")");
  }
  static std::string shown(const QVTransaction& t, const std::string& control) {
    return t.control(control) ? qv_rtrim(t.control(control)->text()) : "?";
  }
};

// Measures and packagings: a typed description.
TEST_P(CatalogueScreens, WriteFindChangeAndDeleteDescriptions) {
  for (const ScreenUnderTest* sp : {&k_measures, &k_packaging}) {
    const ScreenUnderTest& s = *sp;
    SCOPED_TRACE(s.name);
    Opened o(s);
    CatalogueScreen* screen = o.screen.get();
    FormDriver& d = o.d;
    EXPECT_EQ(screen->qv_mode, "INS");  // empty table: code 0, blank
    EXPECT_EQ(screen->code(), 0);
    EXPECT_EQ(d.focused(), s.key);
    EXPECT_EQ(shown(*screen, std::string(s.obj) + "V21"),
              "BREVANT DEMOSTRACION S.A.");

    // A new code: the description goes into capitals; a blank new record
    // follows the committed insert.
    d.run("type 5; tab; type kilo; tab");
    EXPECT_TRUE(d.boxes().empty());
    EXPECT_EQ(stored(s, 5), "KILO");
    EXPECT_EQ(screen->qv_after_trn, 0);
    EXPECT_EQ(screen->qv_mode, "INS");
    EXPECT_EQ(screen->code(), 0);
    EXPECT_EQ(d.focused(), s.key);

    // Code 0 is a code like any other, confirmed straight from the key.
    d.run("type 0; click " + button(s, 3));
    EXPECT_EQ(stored(s, 0), "");

    // Found by its code and changed.
    d.run("type 5; tab");
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_EQ(shown(*screen, s.desc), "KILO");
    d.run("type kilogramo; click " + button(s, 3));
    EXPECT_EQ(stored(s, 5), "KILOGRAMO");
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_EQ(screen->code(), 5);

    // An edit, then another stored code: No keeps the code and the edit.
    d.run("tab; type GRAMO; backtab; type 0");
    d.recorder().shown.clear();
    d.answer(Answer::No);
    d.run("tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"¿Descarta modificaciones? (S/N)"}));
    EXPECT_EQ(screen->code(), 5);
    EXPECT_EQ(shown(*screen, s.desc), "GRAMO");
    d.run("click " + button(s, 3));
    EXPECT_EQ(stored(s, 5), "GRAMO");
    EXPECT_EQ(stored(s, 0), "");

    // A code another workstation inserted after this one found it new.
    d.run("type 20; tab");
    EXPECT_EQ(screen->qv_mode, "INS");
    db_->exec(std::string("INSERT INTO ") + s.table + " VALUES (20, 'YA ESTABA')");
    d.recorder().shown.clear();
    d.run("type LITRO; click " + button(s, 3));
    ASSERT_FALSE(d.boxes().empty());
    EXPECT_EQ(d.boxes().front(), "Ya existe el registro");
    EXPECT_EQ(stored(s, 20), "YA ESTABA");
    EXPECT_EQ(screen->qv_after_trn, 0);
    d.esc();
    EXPECT_TRUE(screen->released);

    // Every write was committed: another workstation sees them.
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    EXPECT_EQ(other.query(std::string("SELECT COUNT(*) FROM ") + s.table), "3");
  }
}

// An elaboration is a section: its name comes from there and a code without
// a section is refused; a stored elaboration has nothing to write.
TEST_P(CatalogueScreens, ElaborationsAreSections) {
  db_->exec("INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (4, 'PANADERIA')");
  db_->exec("INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (8, 'CARNICERIA')");
  db_->exec("INSERT INTO ELABOR (ElabCod) VALUES (8)");
  db_->exec("INSERT INTO ELABOR (ElabCod) VALUES (9)");  // its section is gone
  CT183 screen;
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.code(), 8);
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(shown(screen, "CT183A1015"), "CARNICERIA");
  EXPECT_FALSE(screen.control("CT183A1015")->Enabled);

  // No section: refused whether or not ELABOR has the code.
  for (const char* code : {"5", "9"}) {
    SCOPED_TRACE(code);
    d.recorder().shown.clear();
    d.run(std::string("type ") + code + "; tab");
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"No existe \"Elab\".."});
    EXPECT_EQ(d.focused(), "CT183A992");
  }
  EXPECT_EQ(stored(k_elaboration, 5), "-");

  // A section not yet an elaboration: named, inserted, committed, and a
  // blank new record follows.
  d.recorder().shown.clear();
  d.run("type 4; tab");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(stored(k_elaboration, 4), "SI");
  EXPECT_EQ(screen.qv_after_trn, 0);
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.code(), 0);
  EXPECT_EQ(shown(screen, "CT183A1015"), "");

  // A stored elaboration confirmed: nothing written, the commit lets the
  // read's lock go, and the record stays in update mode.
  d.run("type 8; tab");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(screen.code(), 8);
  EXPECT_EQ(shown(screen, "CT183A1015"), "CARNICERIA");
  EXPECT_EQ(screen.qv_after_trn, 0);
  EXPECT_FALSE(screen.holds_lock());
  EXPECT_EQ(d.focused(), "CT183A992");

  // F4 puts the list's choice into the key without loading it.
  std::vector<long> passed;
  set_modal_runner([&](QVForm& form) {
    auto& list = dynamic_cast<CatalogueList&>(form);
    passed.push_back(std::get<Decimal>(list.av15codigo()).to_integer());
    FormDriver l(list);
    l.open();
    run_steps(l, list, "enter");  // the first listed: 4
  });
  d.run("key F4");
  EXPECT_EQ(passed, std::vector<long>{8});
  EXPECT_EQ(shown(screen, "CT183A992"), "4");
  EXPECT_EQ(shown(screen, "CT183A1015"), "CARNICERIA");
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("tab");  // now the key rule runs
  EXPECT_EQ(shown(screen, "CT183A1015"), "PANADERIA");
  d.esc();
}

// A code below 0: refused on measures and elaborations, taken on packagings.
TEST_P(CatalogueScreens, CodesBelowZero) {
  db_->exec("INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (-5, 'NEGATIVA')");
  for (const ScreenUnderTest* sp : k_screens) {
    const ScreenUnderTest& s = *sp;
    SCOPED_TRACE(s.name);
    Opened o(s);
    CatalogueScreen* screen = o.screen.get();
    FormDriver& d = o.d;
    d.run("type -5; tab");
    if (*s.range_message) {
      EXPECT_EQ(d.boxes(), std::vector<std::string>{s.range_message});
      EXPECT_EQ(d.focused(), s.key);
      EXPECT_EQ(screen->qv_mode, "INS");
      d.run("click " + button(s, 3));
      EXPECT_EQ(stored(s, -5), "-");
    } else {
      EXPECT_TRUE(d.boxes().empty());
      d.run("type BOLSA; click " + button(s, 3));
      EXPECT_EQ(stored(s, -5), "BOLSA");
    }
    d.esc();
  }
}

TEST_P(CatalogueScreens, Moves) {
  struct Move {
    const char* step;
    long code;
  };
  const Move moves[] = {{"click @B10", 12}, {"click @B12", 5}, {"key F7", 0},      {"key F7", 0},
                        {"key F8", 5},      {"click @B11", 12}, {"click @B11", 12}, {"click @B13", 0}};
  // A section that is no elaboration yet, for the new code typed below.
  db_->exec("INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (7, 'SIETE')");
  for (const ScreenUnderTest* sp : k_screens) {
    const ScreenUnderTest& s = *sp;
    SCOPED_TRACE(s.name);
    rows(s);
    Opened o(s);
    CatalogueScreen* screen = o.screen.get();
    FormDriver& d = o.d;
    EXPECT_EQ(screen->code(), 0);
    EXPECT_EQ(screen->qv_mode, "UPD");
    for (const Move& m : moves) {
      std::string step = m.step;
      if (step.find('@') != std::string::npos) step.replace(step.find('@'), 1, std::string("c") + s.obj);
      d.run(step);
      EXPECT_EQ(screen->code(), m.code) << step;
      EXPECT_EQ(screen->qv_mode, "UPD") << step;
      EXPECT_EQ(d.focused(), s.key) << step;
    }
    EXPECT_EQ(shown(*screen, s.desc), "CERO");
    // A new code typed, then "first": the lowest stored code in update mode.
    d.run("type 7; tab");
    EXPECT_EQ(screen->qv_mode, "INS");
    d.run(std::string("click c") + s.obj + "B13");
    EXPECT_EQ(screen->code(), 0);
    EXPECT_EQ(screen->qv_mode, "UPD");
    // F5 does nothing.
    d.run("key F5");
    EXPECT_EQ(screen->code(), 0);
    EXPECT_TRUE(d.boxes().empty());
    d.esc();
  }
}

TEST_P(CatalogueScreens, EmptyTablesChangeNothing) {
  for (const ScreenUnderTest* sp : k_screens) {
    const ScreenUnderTest& s = *sp;
    SCOPED_TRACE(s.name);
    Opened o(s);
    CatalogueScreen* screen = o.screen.get();
    FormDriver& d = o.d;
    for (int b : {11, 13, 10, 12, 5}) {
      d.run("click " + button(s, b));
      EXPECT_EQ(screen->code(), 0) << b;
      EXPECT_EQ(screen->qv_mode, "INS") << b;
      EXPECT_EQ(d.focused(), s.key) << b;
    }
    EXPECT_TRUE(d.boxes().empty());
    d.esc();
  }
}

TEST_P(CatalogueScreens, Deletes) {
  for (const ScreenUnderTest* sp : k_screens) {
    const ScreenUnderTest& s = *sp;
    SCOPED_TRACE(s.name);
    rows(s);
    subfamily_using(s, 5);
    Opened o(s);
    CatalogueScreen* screen = o.screen.get();
    FormDriver& d = o.d;

    // Used by a subfamily: refused, one box, the literal %1 included.
    d.run("click " + button(s, 11));
    ASSERT_EQ(screen->code(), 5);
    d.run("click " + button(s, 5));
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"Eliminación no válida, hay información en %1 SubFamilia "});
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_EQ(stored(s, 5), s.read == &k_read_elabor ? "SI" : "CINCO");

    // Declined: the stored record, in update mode.
    d.recorder().shown.clear();
    d.run("click " + button(s, 10));
    d.answer(Answer::No);
    d.run("click " + button(s, 5));
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"Realmente desea eliminar estos datos?"});
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_EQ(stored(s, 12), s.read == &k_read_elabor ? "SI" : "DOCE");

    // The highest code deleted: code 0 follows, in update mode since it is
    // stored; its description is read when its key is.
    d.answer(Answer::Yes);
    d.run("click " + button(s, 5));
    EXPECT_EQ(stored(s, 12), "-");
    EXPECT_EQ(screen->code(), 0);
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_FALSE(screen->holds_lock());
    d.run("type 0; tab");
    EXPECT_EQ(shown(*screen, s.desc), "CERO");

    // Code 0 deleted: code 5 follows.
    d.answer(Answer::Yes);
    d.run("click " + button(s, 5));
    EXPECT_EQ(stored(s, 0), "-");
    EXPECT_EQ(screen->code(), 5);
    d.esc();
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    EXPECT_EQ(other.query(std::string("SELECT COUNT(*) FROM ") + s.table), "1");
  }
}

// "Seleccionar" shows the record at or after the code the list hands back.
TEST_P(CatalogueScreens, Selection) {
  for (const ScreenUnderTest* sp : k_screens) {
    const ScreenUnderTest& s = *sp;
    SCOPED_TRACE(s.name);
    rows(s);
    std::vector<long> passed;
    std::string script;
    set_modal_runner([&](QVForm& form) {
      auto& list = dynamic_cast<CatalogueList&>(form);
      passed.push_back(std::get<Decimal>(list.av15codigo()).to_integer());
      FormDriver l(list);
      l.open();
      run_steps(l, list, script);
    });
    Opened o(s);
    CatalogueScreen* screen = o.screen.get();
    FormDriver& d = o.d;
    script = "down; down; enter";
    d.run("click " + button(s, 9));
    EXPECT_EQ(passed, std::vector<long>{0});
    EXPECT_EQ(screen->code(), 12);
    EXPECT_EQ(shown(*screen, s.desc), "DOCE");
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_EQ(d.focused(), s.key);

    // Closed without a choice on a code not stored: the next higher one.
    script = "down; esc";
    d.run("type 3; click " + button(s, 9));
    EXPECT_EQ(screen->code(), 5);
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_EQ(shown(*screen, s.desc), "CINCO");
    d.run("click " + button(s, 11));  // loaded: moving on asks nothing
    EXPECT_EQ(screen->code(), 12);
    EXPECT_TRUE(d.boxes().empty());
    d.esc();
    set_modal_runner(nullptr);
  }
}

// Running a screen whose form is open shows that form again: never a
// second one.
TEST_P(CatalogueScreens, OneFormPerScreen) {
  int runs = 0;
  set_modal_runner([&](QVForm& form) {
    ++runs;
    FormDriver d(form);
    d.open();
    tmedida();  // from a list the screen opened
    d.run("type 3; tab; type CAJA; tab; esc");
  });
  tmedida();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(stored(k_measures, 3), "CAJA");
  tmedida();
  EXPECT_EQ(runs, 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogueScreens, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// A row that another workstation holds is neither loaded nor deleted.
class CatalogueScreenLocks : public CatalogueScreens {};

TEST_P(CatalogueScreenLocks, HeldRow) {
  for (const ScreenUnderTest* sp : k_screens) {
    const ScreenUnderTest& s = *sp;
    SCOPED_TRACE(s.name);
    rows(s);
    RawConnection other(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(other.exec(std::string("SELECT * FROM ") + s.table + " WHERE " + s.key_column + " = 5 FOR UPDATE"))
        << other.last_error();
    Opened o(s);
    CatalogueScreen* screen = o.screen.get();
    FormDriver& d = o.d;
    d.run("type 5; tab");
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"Registro reservado por otro"});
    EXPECT_EQ(d.focused(), s.key);
    d.recorder().shown.clear();
    d.run("type 0; tab; click " + button(s, 11));  // moves to 5 without a lock
    ASSERT_EQ(screen->code(), 5);
    d.run("click " + button(s, 5));
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"Registro reservado por otro"});
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_NE(stored(s, 5), "-");
    d.esc();
    other.commit();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, CatalogueScreenLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
