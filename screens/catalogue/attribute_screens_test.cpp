// The groups, origins, sizes and variants screens driven headless over a
// real database: a record inserted (texts in capitals where the screen says
// so), found by its number, changed, a duplicate refused, the delete refused
// by every table that names the record, a delete done, the key rules, the
// moves, the selection list, and a record held by another workstation.
#include <functional>
#include <memory>

#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/data/statement.h"
#include "screens/catalogue/torigen.h"
#include "screens/catalogue/tprodgr.h"
#include "screens/catalogue/ttalles.h"
#include "screens/catalogue/tvarian.h"
#include "screens/catalogue/wselgrup.h"
#include "screens/catalogue/wseltalle.h"
#include "screens/catalogue/wselvari.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using lists_testing::ListTest;
using lists_testing::run_steps;

// Runs four record screens through the same tests, each described by one Screen entry: a maker,
// control names, texts to type and the SQL to check them with. The tests loop over screens(); the
// fixture's helpers turn an entry into rows, button names and key scripts, and stored() reads the
// table back without going through the screen. Application state is reset before a looped screen
// is made, so nothing carries over from the previous round. The lock suite runs on PostgreSQL
// alone, where a second connection holds a row with FOR UPDATE.
const std::string k_refused = "Eliminación no válida, hay información en %1";

// One way another table can name record 5, with the end of the refusal it must cause; the blanks
// around the display text are part of the comparison.
struct Reference {
  const char* insert;  // a row naming record 5
  const char* display;
};

// The typed texts, the stored string, the columns of the read statement and texts_columns must
// keep one common order. records() writes one value for each column that read selects, so
// texts_columns must name exactly as many.
struct Screen {
  const char* name;
  std::function<std::unique_ptr<QVTransaction>()> make;
  const char* object;  // "CT423": the buttons are c<object>B3 ...
  const char* key_var;
  std::vector<const char*> text_controls;
  std::vector<const char*> typed;  // what is typed into them
  const char* stored;              // what the table then holds, "A|B"
  StatementDef read;               // the texts of one record
  const char* table;
  const char* key_column;
  const char* texts_columns;  // for a direct insert
  std::vector<Reference> references;
};

// Built once, on first use. KeyRules and SelectionThroughTheList pick entries by position (0
// groups, 1 origins, 2 sizes, 3 variants), so a new entry belongs at the end.
const std::vector<Screen>& screens() {
  static const std::vector<Screen> all = {
      {"groups",
       [] { return std::make_unique<CT423>(0); },
       "CT423",
       "A1105ProdG",
       {"CT423A1147"},
       {"ropa de nino"},
       "ROPA DE NINO",
       {"TGRP", "SELECT ProdGrupDe FROM GRUPOS WHERE ProdGrupCo = ?", {b_char(30)}, {b_short(3)}},
       "GRUPOS",
       "ProdGrupCo",
       "ProdGrupDe",
       {{"INSERT INTO PRODUC (Cod_prod, ProdGrupCo) VALUES (100, 5)", " Producto "},
        {"INSERT INTO MASTER (MastCod, ProdGrupCo) VALUES (200, 5)", " Maestro "},
        {"INSERT INTO FAMPRO (ProdGrupCo, Nro_acreed) VALUES (5, 123456)", " Familia de Proveedores "}}},
      {"origins",
       [] { return std::make_unique<CT363>(); },
       "CT363",
       "A265OrigNr",
       {"CT363A266", "CT363A267"},
       {"uy", "uruguay"},
       "UY|URUGUAY",
       {"TORI", "SELECT OrigCod, OrigDes FROM ORIGEN WHERE OrigNro = ?", {b_char(2), b_char(20)}, {b_short(2)}},
       "ORIGEN",
       "OrigNro",
       "OrigCod, OrigDes",
       {{"INSERT INTO PRODUC (Cod_prod, OrigNro) VALUES (100, 5)", " Producto "},
        {"INSERT INTO MASORI (MastCod, OrigNro) VALUES (200, 5)", " Origen en Maestro "}}},
      {"sizes",
       [] { return std::make_unique<CT507>(); },
       "CT507",
       "A256TalleN",
       {"CT507A257", "CT507A258"},
       {"xl", "extra grande"},
       "XL|EXTRA GRANDE",
       {"TTAL", "SELECT TalleCod, TalleDes FROM TALLES WHERE TalleNro = ?", {b_char(3), b_char(20)}, {b_short(3)}},
       "TALLES",
       "TalleNro",
       "TalleCod, TalleDes",
       {{"INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2) VALUES (1, 9, 5)", " Talle en Mapa "},
        {"INSERT INTO MAPTAL (MapaCod, TalleNro1, TalleNro2) VALUES (1, 5, 9)", " Talle en Mapa "},
        {"INSERT INTO PRODUC (Cod_prod, TalleNro) VALUES (100, 5)", " Producto "},
        {"INSERT INTO MASTAL (MastCod, TalleNro) VALUES (200, 5)", " Talle en Maestro "}}},
      {"variants",
       [] { return std::make_unique<CT522>(); },
       "CT522",
       "a259varinr",
       {"CT522A260", "CT522A261"},
       {"lis", "Lisa"},
       "LIS|Lisa",  // the description is kept as typed
       {"TVAR", "SELECT VariCod, VariDes FROM VARIAN WHERE VariNro = ?", {b_char(3), b_char(20)}, {b_short(1)}},
       "VARIAN",
       "VariNro",
       "VariCod, VariDes",
       {{"INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2) VALUES (1, 9, 5)", " Variante en Mapa "},
        {"INSERT INTO MAPVAR (MapaCod, VariNro1, VariNro2) VALUES (1, 5, 9)", " Variante en Mapa "},
        {"INSERT INTO PRODUC (Cod_prod, VariNro) VALUES (100, 5)", " Producto "},
        {"INSERT INTO MASVAR (MastCod, VariNro) VALUES (200, 5)", " Variante en Maestro "}}},
  };
  return all;
}

// One stored record's texts joined by "|" (trailing blanks cut), "" when absent.
std::string stored(const Screen& s, long key) {
  Statement st(s.read, "TEST");
  // Any result other than 0 from the fetch counts as no record.
  if (st.set(1, Decimal(key)).fetch_first() != 0) return "";
  std::string out;
  // Statement columns count from 1. The separator goes in even when a text is blank, so a blank
  // record reads as "" with one text column and as "|" with two.
  for (size_t i = 1; i <= s.read.columns.size(); ++i) out += (i > 1 ? "|" : "") + qv_rtrim(st.s(static_cast<int>(i)));
  return out;
}

// Gives the screens a fixed company name and undoes, after each case, what was set outside the
// screen under test.
class AttributeScreens : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // A skip in the base set-up only returns from that function, so it has to be checked here
    // before anything more is set.
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    // OpenedFromTheirLists registers some of these screens; a null entry takes the registration
    // away so that it does not reach the next case.
    for (const char* m : {"tprodgr", "torigen", "ttalles", "tvarian"}) qv_register_screen(m, nullptr);
    ListTest::TearDown();
  }
  // Records 3, 5 and 8 with texts "T<n>".
  void records(const Screen& s) {
    int columns = static_cast<int>(s.read.columns.size());
    for (int n : {3, 5, 8}) {
      std::string values = std::to_string(n);
      // With two text columns, record 3 gets the values "3, 'T3', 'T3'".
      for (int c = 0; c < columns; ++c) values += ", 'T" + std::to_string(n) + "'";
      db_->exec(std::string("INSERT INTO ") + s.table + " (" + s.key_column + ", " + s.texts_columns + ") VALUES (" +
                values + ")");
    }
  }
  // As the tests use them: B3 confirms, B5 deletes, B9 opens the list, B10 and B13 go to the
  // highest and lowest number, B11 and B12 to the next and previous one.
  static std::string button(const Screen& s, const char* b) { return std::string("c") + s.object + b; }
  static long key_of(QVTransaction& t) {
    const auto* d = std::get_if<Decimal>(&t.key());
    // A key that is not a Decimal gives -1000, a number that no check here expects, so a wrong key
    // type fails the comparison.
    return d ? static_cast<long>(d->to_integer()) : -1000;
  }
  static std::string entry(const Screen& s) {
    std::string script;
    // Each step starts with "; " so that the script can follow the step that types the number. For
    // origins it is "; type uy; tab; type uruguay; tab".
    for (const char* v : s.typed) script += std::string("; type ") + v + "; tab";
    return script;
  }
};

// The steps build on one another: record 5 is added, changed and deleted, and record 7, added on
// the way, is the one left to show after the delete.
TEST_P(AttributeScreens, InsertFindChangeDuplicateAndDelete) {
  for (const Screen& s : screens()) {
    SCOPED_TRACE(s.name);
    QVApplication::get().reset();
    qvtb_release();
    auto screen = s.make();
    FormDriver d(*screen);
    d.open();
    EXPECT_EQ(screen->qv_mode, "INS");  // empty table
    EXPECT_EQ(key_of(*screen), 0);
    EXPECT_EQ(qv_rtrim(screen->title), "BREVANT DEMOSTRACION S.A.");

    // A new record; tabbing past the last field writes it, and the key
    // taking the focus commits it and clears the screen for the next one.
    d.run("type 5; tab" + entry(s));
    // The text after << is evaluated only when the check fails, and then there is a box to take it
    // from.
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(stored(s, 5), s.stored);
    EXPECT_EQ(screen->qv_after_trn, 0);
    EXPECT_EQ(screen->qv_mode, "INS");
    EXPECT_EQ(key_of(*screen), 0);

    // Found by its number, changed in place.
    d.run("type 5; tab");
    EXPECT_EQ(screen->qv_mode, "UPD");
    ASSERT_NE(screen->control(s.text_controls.front()), nullptr);
    d.run(std::string("type ca; click ") + button(s, "B3"));
    EXPECT_TRUE(d.boxes().empty());
    // Confirming with the button keeps the record on screen, unlike tabbing past the last field,
    // which cleared it above.
    EXPECT_EQ(screen->qv_mode, "UPD");
    EXPECT_EQ(key_of(*screen), 5);
    // Only the first text was retyped, so the part from the "|" on must survive: "UY|URUGUAY"
    // becomes "CA|URUGUAY". Groups have a single text, and the rest is empty.
    std::string rest = std::string(s.stored).find('|') == std::string::npos
                           ? ""
                           : std::string(s.stored).substr(std::string(s.stored).find('|'));
    EXPECT_EQ(stored(s, 5), "CA" + rest);

    // A number another workstation inserted after this one found it new.
    d.run("type 7; tab");
    EXPECT_EQ(screen->qv_mode, "INS");
    // Inserted behind the screen's back, after it had looked for 7 and switched to INS; its
    // confirmation must now run into the existing key. No texts are given, so they read back
    // blank.
    db_->exec(std::string("INSERT INTO ") + s.table + " (" + s.key_column + ") VALUES (7)");
    d.run(std::string("type NUEVO; click ") + button(s, "B3"));
    ASSERT_FALSE(d.boxes().empty());
    EXPECT_EQ(d.boxes().front(), "Ya existe el registro");
    EXPECT_EQ(screen->qv_after_trn, 0);
    // The row of the other workstation keeps its blank texts; NUEVO has not been written over
    // them.
    EXPECT_EQ(stored(s, 7), std::string(s.read.columns.size() == 1 ? "" : "|"));

    // Every table that names the record keeps it, with its own text.
    d.answer(Answer::Yes);  // the refused new record may be dropped
    // Rows 5 and 7 exist, so going to the lowest number brings record 5 back.
    d.run("click " + button(s, "B13"));
    // A Yes left over would answer the delete question further down.
    d.recorder().answers.clear();
    ASSERT_EQ(key_of(*screen), 5);
    // Each reference stands alone while the delete is tried, so the text must come from that very
    // table. Maps name a size or variant in two columns; each is tried in turn, with 9 in the
    // other.
    for (const Reference& r : s.references) {
      SCOPED_TRACE(r.insert);
      db_->exec(r.insert);
      d.recorder().shown.clear();
      d.run("click " + button(s, "B5"));
      // The refusal is the only box: the references are looked up before the user is asked to
      // confirm.
      EXPECT_EQ(d.boxes(), std::vector<std::string>{k_refused + r.display});
      EXPECT_EQ(screen->qv_mode, "UPD");
      EXPECT_NE(stored(s, 5), "");
      // Clears every table the references use, whichever screen is running, so the next insert is
      // again the only one naming record 5.
      for (const char* t : {"PRODUC", "MASTER", "FAMPRO", "MASORI", "MASTAL", "MASVAR", "MAPTAL", "MAPVAR"})
        db_->exec(std::string("DELETE FROM ") + t);
    }

    // Declined, then done: the next higher record is shown.
    d.recorder().shown.clear();
    d.answer(Answer::No);
    d.run("click " + button(s, "B5"));
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"Realmente desea eliminar estos datos?"});
    EXPECT_NE(stored(s, 5), "");
    d.answer(Answer::Yes);
    d.run("click " + button(s, "B5"));
    EXPECT_EQ(stored(s, 5), "");
    EXPECT_EQ(key_of(*screen), 7);
    EXPECT_EQ(screen->qv_mode, "UPD");
    // The record now shown was reached by the delete and not typed, and it is not held.
    EXPECT_FALSE(screen->holds_lock());
    d.esc();
    EXPECT_TRUE(screen->released);
    // Another connection counts what has been committed: the delete of 5 must be final, leaving
    // only record 7.
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    EXPECT_EQ(other.query(std::string("SELECT COUNT(*) FROM ") + s.table), "1");
  }
}

// The number's own rules: a group code is at least 0, a variant above 0;
// origins and sizes take any number their field holds.
TEST_P(AttributeScreens, KeyRules) {
  // The screen is a position in screens(); an empty message means that the number is accepted.
  struct Case {
    size_t screen;
    const char* typed;
    const char* message;  // "" accepted
  };
  const Case cases[] = {
      {0, "-1", "Campo Grupo fuera de rango"},
      {0, "0", ""},
      {1, "0", ""},
      {2, "-5", ""},
      {2, "999", ""},
      {3, "0", "Debe ingresar un código mayor que cero"},
      {3, "9", ""},
  };
  for (const Case& c : cases) {
    const Screen& s = screens()[c.screen];
    SCOPED_TRACE(std::string(s.name) + " " + c.typed);
    QVApplication::get().reset();
    qvtb_release();
    auto screen = s.make();
    FormDriver d(*screen);
    d.open();
    d.run(std::string("type ") + c.typed + "; tab");
    if (*c.message) {
      EXPECT_EQ(d.boxes(), std::vector<std::string>{c.message});
      // A refused number keeps the focus in its own field. Only groups and variants have refused
      // cases, hence the two names.
      EXPECT_EQ(d.focused(), std::string(s.object) + (c.screen == 0 ? "A1105" : "A259"));
    } else {
      EXPECT_TRUE(d.boxes().empty());
      // An accepted number lets the tab through to the first text.
      EXPECT_EQ(d.focused(), s.text_controls.front());
    }
    d.esc();
  }
  // A variant number has one digit, a group code three.
  {
    CT522 screen;
    FormDriver d(screen);
    d.open();
    d.run("type 12");
    EXPECT_EQ(screen.number("a259varinr"), Decimal(0));
    d.esc();
  }
}

TEST_P(AttributeScreens, MovesOverTheRecords) {
  for (const Screen& s : screens()) {
    SCOPED_TRACE(s.name);
    records(s);
    QVApplication::get().reset();
    qvtb_release();
    auto screen = s.make();
    FormDriver d(*screen);
    d.open();
    EXPECT_EQ(key_of(*screen), 3);  // the lowest number
    EXPECT_EQ(screen->qv_mode, "UPD");
    // The buttons with the number each must lead to, over records 3, 5 and 8. The repeated B12 at
    // 3 and B11 at 8 show that a move past either end stays on the record; the last move jumps
    // from 8 to 3.
    const std::pair<const char*, long> moves[] = {{"B10", 8}, {"B12", 5}, {"B12", 3}, {"B12", 3},
                                                  {"B11", 5}, {"B11", 8}, {"B11", 8}, {"B13", 3}};
    for (const auto& [b, key] : moves) {
      d.run("click " + button(s, b));
      EXPECT_EQ(key_of(*screen), key) << b;
      EXPECT_EQ(screen->qv_mode, "UPD") << b;
    }
    // The texts must have followed the key on the way back to record 3.
    EXPECT_EQ(qv_rtrim(screen->control(s.text_controls.front())->text()), "T3");
    EXPECT_TRUE(d.boxes().empty());
    d.esc();
  }
}

// "Seleccionar" opens the screen's list with the number on screen and shows
// the record at or after what comes back; the origins screen has no list.
TEST_P(AttributeScreens, SelectionThroughTheList) {
  // A passed value of -1 means that no list may open; shown is the number on screen afterwards.
  struct Case {
    size_t screen;
    const char* list_script;
    long passed, shown;
  };
  const Case cases[] = {{0, "down; enter", 3, 5},
                        {0, "down; esc", 3, 3},
                        {2, "down; down; enter", 3, 8},
                        {3, "down; enter", 3, 5},
                        {1, "", -1, 3}};
  for (const Case& c : cases) {
    const Screen& s = screens()[c.screen];
    SCOPED_TRACE(std::string(s.name) + " " + c.list_script);
    // Groups come up twice, and records() would otherwise insert 3, 5 and 8 a second time.
    db_->exec(std::string("DELETE FROM ") + s.table);
    records(s);
    std::vector<long> passed;
    // Plays the user in place of the modal loop: it notes the number the list was opened with,
    // then drives the list by the script of the case.
    set_modal_runner([&](QVForm& form) {
      auto& list = dynamic_cast<QVWorkPanel&>(form);
      passed.push_back(static_cast<long>(std::get<Decimal>(list.av15codigo()).to_integer()));
      FormDriver ld(list);
      ld.open();
      run_steps(ld, list, c.list_script);
    });
    QVApplication::get().reset();
    qvtb_release();
    auto screen = s.make();
    FormDriver d(*screen);
    d.open();
    d.run("click " + button(s, "B9"));
    // For origins the runner must not have been called at all, so the expected vector is empty.
    EXPECT_EQ(passed, c.passed < 0 ? std::vector<long>{} : std::vector<long>{c.passed});
    EXPECT_EQ(key_of(*screen), c.shown);
    EXPECT_EQ(screen->qv_mode, "UPD");
    // Whether a row was chosen, the list was left or none opened, the focus ends on the number
    // field.
    EXPECT_EQ(d.focused(), std::string(s.object) + (c.screen == 0   ? "A1105"
                                                    : c.screen == 1 ? "A265"
                                                    : c.screen == 2 ? "A256"
                                                                    : "A259"));
    // The runner refers to `passed` and to the case of this round, so it is removed before they go
    // out of scope.
    set_modal_runner(nullptr);
    d.esc();
  }
}

// The list's "Agregar" runs the registered screen; the groups screen hands
// its number back as given.
TEST_P(AttributeScreens, OpenedFromTheirLists) {
  // The lists reach these screens by name, so they must be registered before the first F6.
  register_tprodgr();
  register_ttalles();
  register_tvarian();
  std::vector<std::string> opened;
  // Called at two levels: first for the list, whose F6 opens the registered screen and so calls it
  // again, then for that screen. The cast tells them apart.
  set_modal_runner([&](QVForm& form) {
    if (dynamic_cast<QVWorkPanel*>(&form)) {
      FormDriver ld(form);
      ld.open();
      ld.run("key F6; esc");
      return;
    }
    opened.push_back(dynamic_cast<QVTransaction&>(form).definition().caption);
    FormDriver d(form);
    d.open();
    // The second tab leaves the only text of the groups screen and so writes record 4; sizes and
    // variants still have a second text to go.
    d.run("type 4; tab; type nuevo; tab; esc");
  });
  long code = 9;
  wselgrup(code);
  wseltalle(code);
  wselvari(code);
  // Each list is left with esc, so the 9 passes through all three calls unchanged, whatever was
  // added meanwhile.
  EXPECT_EQ(code, 9);
  EXPECT_EQ(opened, (std::vector<std::string>{"Grupos", "Talles", "Variantes"}));
  EXPECT_EQ(stored(screens()[0], 4), "NUEVO");
  long dummy = 7;
  // From here on a form is only opened and left, to see that tprodgr gives back the 7 it got.
  set_modal_runner([](QVForm& form) {
    FormDriver d(form);
    d.open();
    d.esc();
  });
  tprodgr(dummy);
  EXPECT_EQ(dummy, 7);
}

INSTANTIATE_TEST_SUITE_P(Backends, AttributeScreens, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// A record another workstation holds is neither loaded nor deleted.
class AttributeScreensLocks : public AttributeScreens {};

// Typing a number and deleting both ask for the record's lock and are refused; moving only reads,
// which is how the screen gets to the held record for the delete.
TEST_P(AttributeScreensLocks, HeldRecord) {
  for (const Screen& s : screens()) {
    SCOPED_TRACE(s.name);
    records(s);
    // The row stays locked until the commit at the end of the round, because this connection keeps
    // its transaction open.
    RawConnection other(db_->connect_string(), db_->session_setup(), false);
    ASSERT_TRUE(other.exec(std::string("SELECT * FROM ") + s.table + " WHERE " + s.key_column + " = 5 FOR UPDATE"))
        << other.last_error();
    QVApplication::get().reset();
    qvtb_release();
    auto screen = s.make();
    FormDriver d(*screen);
    d.open();
    d.run("type 5; tab");
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"Registro reservado por otro"});
    d.recorder().shown.clear();
    d.run("type 3; tab; click " + button(s, "B11"));  // moves to 5 without a lock
    ASSERT_EQ(key_of(*screen), 5);
    d.run("click " + button(s, "B5"));
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"Registro reservado por otro"});
    EXPECT_EQ(screen->qv_mode, "UPD");
    // The refused delete has left the texts that records() wrote.
    EXPECT_EQ(stored(s, 5), s.read.columns.size() == 1 ? "T5" : "T5|T5");
    d.esc();
    other.commit();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, AttributeScreensLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
