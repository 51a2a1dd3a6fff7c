// The transaction pattern on a small table of two columns, where a second
// connection holds rows: refused updates and deletes are reported and not
// taken as written, a delete waiting on a held row can be given up, and a
// record only looked at is not left locked when its screen closes; a key of
// two columns whose first one the caller fixes.
#include "runtime/forms/trn/qvtransaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

const StatementDef k_lock = {"T09992", "SELECT Code, Name FROM QVT_CUR WHERE Code = ? FOR UPDATE OF Name",
                             {b_short(2), b_char(10)}, {b_short(2)}};
// A key read that takes no lock: the row can be held elsewhere while shown.
const StatementDef k_plain = {"T099930", "SELECT Code, Name FROM QVT_CUR WHERE Code = ?",
                              {b_short(2), b_char(10)}, {b_short(2)}};
const StatementDef k_nav = {"T09993", "SELECT Code, Name FROM QVT_CUR WHERE Code >= ? ORDER BY Code",
                            {b_short(2), b_char(10)}, {b_short(2)}, 10};
const StatementDef k_ins = {"T09994", "INSERT INTO QVT_CUR (Code, Name) VALUES (?, ?)", {},
                            {b_short(2), b_char(10)}};
const StatementDef k_upd = {"T09995", "UPDATE QVT_CUR SET Name = ? WHERE Code = ?", {}, {b_char(10), b_short(2)}};
const StatementDef k_del = {"T09996", "DELETE FROM QVT_CUR WHERE Code = ?", {}, {b_short(2)}};
const StatementDef k_get = {"T09997", "SELECT Name FROM QVT_CUR WHERE Code = ?", {b_char(10)}, {b_short(2)}};

QVTrnDefinition small_screen(bool locking_key_read) {
  QVTrnDefinition d;
  d.object = 999;
  d.module = "TPRUEBA";
  d.program_name = "TPrueba";
  d.caption = "Prueba";
  d.level = 300;
  d.table = "QVT_CUR";
  d.attrs = {{"A1Code", {}, 'N', 2, 0, Decimal(0)}, {"A2Name", {}, 'C', 10, 0, std::string()}};
  d.title_control = "CT999V1";
  d.program_control = "CT999V2";
  d.fields = {{.control = "CT999A1", .var = "A1Code", .label = "Código", .left = 120, .top = 50, .width = 40},
              {.control = "CT999A2", .var = "A2Name", .label = "Nombre", .left = 120, .top = 80, .width = 100}};
  d.lock_read = locking_key_read ? &k_lock : &k_plain;
  d.navigation = &k_nav;
  d.existence = &k_plain;
  d.insert = &k_ins;
  d.update = &k_upd;
  d.remove = &k_del;
  return d;
}

class Transaction : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    db_ = std::make_unique<TestDatabase>(Backend::PostgreSQL);
    if (!db_->available()) GTEST_SKIP();
    db_->exec("CREATE TABLE QVT_CUR (Code SMALLINT NOT NULL, Name CHAR(10), PRIMARY KEY (Code))");
    db_->exec("INSERT INTO QVT_CUR VALUES (1, 'UNO')");
    db_->exec("INSERT INTO QVT_CUR VALUES (2, 'DOS')");
    other_ = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), false);
  }
  void TearDown() override {
    other_.reset();
    db_.reset();
    QVApplication::get().reset();
  }
  void hold(int code) {
    ASSERT_TRUE(other_->exec("SELECT Name FROM QVT_CUR WHERE Code = " + std::to_string(code) + " FOR UPDATE"))
        << other_->last_error();
  }
  static std::string name_of(long code) {
    Statement s(k_get, "TEST");
    return s.set(1, code).fetch_first() == 0 ? qv_rtrim(s.s(1)) : "";
  }
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<RawConnection> other_;
};

TEST_F(Transaction, RefusedUpdateIsReportedNotTakenAsWritten) {
  QVTransaction screen(small_screen(false));
  FormDriver d(screen);
  d.open();
  ASSERT_EQ(screen.qv_mode, "UPD");
  hold(1);
  d.run("tab; type OTRO; click cCT999B3");
  // Validation starts again at the key, which asks before dropping the change.
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro", "¿Descarta modificaciones? (S/N)"}));
  EXPECT_EQ(screen.qv_after_trn, 0);
  EXPECT_EQ(d.focused(), "CT999A2");  // back on the last field, the change kept
  EXPECT_EQ(screen.text("A2Name"), "OTRO");

  other_->commit();
  EXPECT_EQ(name_of(1), "UNO");
}

TEST_F(Transaction, DeleteWaitingOnAHeldRowCanBeGivenUp) {
  QVTransaction screen(small_screen(false));
  FormDriver d(screen);
  d.open();
  hold(1);
  d.answer(Answer::Yes);
  d.answer(Answer::Retry);
  d.answer(Answer::Cancel);
  d.run("click cCT999B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?", "QVT_CUR   reservado por otro",
                                                 "QVT_CUR   reservado por otro"}));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(d.focused(), "CT999A1");
  other_->commit();
  EXPECT_EQ(name_of(1), "UNO");

  // Retried once the row is free, the delete goes on and is committed.
  d.recorder().shown.clear();
  hold(1);
  d.recorder().on_shown = [this](const Shown& s) {
    if (s.text == "QVT_CUR   reservado por otro") other_->commit();
  };
  d.answer(Answer::Yes);
  d.answer(Answer::Retry);
  d.run("click cCT999B5");
  EXPECT_EQ(d.boxes().size(), 2u);
  EXPECT_EQ(name_of(1), "");
  EXPECT_EQ(screen.number("A1Code"), Decimal(2));  // the next record
  EXPECT_FALSE(screen.holds_lock());
}

TEST_F(Transaction, ClosingLetsGoOfAViewedRecordAndCommitsAWrite) {
  {
    QVTransaction screen(small_screen(true));
    FormDriver d(screen);
    d.open();
    d.run("type 2; tab");
    EXPECT_TRUE(screen.holds_lock());
    d.esc();
    EXPECT_TRUE(screen.released);
  }
  EXPECT_TRUE(other_->exec("SELECT Name FROM QVT_CUR WHERE Code = 2 FOR UPDATE NOWAIT")) << other_->last_error();
  other_->commit();
  {
    // Written, then closed before any commit point: the close commits.
    QVTransaction screen(small_screen(true));
    FormDriver d(screen);
    d.open();
    d.run("type 2; tab; type CAMBIO; tab; click cCT999B4");
    EXPECT_TRUE(screen.released);
  }
  RawConnection reader(db_->connect_string(), db_->session_setup(), true);
  EXPECT_TRUE(reader.exec("UPDATE QVT_CUR SET Name = Name WHERE Code = 2 AND Name = 'CAMBIO'"));
  EXPECT_EQ(name_of(2), "CAMBIO");
}

// Selection lists, display mode and the keys, on either server.
class TransactionActions : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP();
    db_->exec("CREATE TABLE QVT_CUR (Code SMALLINT NOT NULL, Name CHAR(10), PRIMARY KEY (Code))");
    for (const char* row : {"1, 'UNO'", "2, 'DOS'", "5, 'CINCO'"})
      db_->exec(std::string("INSERT INTO QVT_CUR VALUES (") + row + ")");
  }
  void TearDown() override {
    db_.reset();
    QVApplication::get().reset();
  }
  std::unique_ptr<TestDatabase> db_;
};

TEST_P(TransactionActions, PromptAndSelectHandTheValueBack) {
  QVTrnDefinition def = small_screen(true);
  std::vector<std::string> asked;
  def.fields[1].prompt = [&asked](QVValue& v) {
    asked.push_back(std::get<std::string>(v));
    v = std::string("ELEGIDO");
  };
  struct Case {
    const char* what;
    long chosen;   // what the screen's list answers; 0 closed without a choice
    long shown;    // the key afterwards
    const char* name;
  };
  const Case cases[] = {{"a stored key is shown", 5, 5, "CINCO"},
                        {"closed without a choice", 0, 1, "UNO"},
                        {"a key with no record stays typed", 4, 4, "UNO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    QVTrnDefinition with_select = def;
    with_select.select = [&c](QVValue& key) {
      if (c.chosen != 0) key = Decimal(c.chosen);
    };
    QVTransaction screen(with_select);
    FormDriver d(screen);
    d.open();
    d.run("click cCT999B9");
    EXPECT_EQ(d.focused(), "CT999A1");
    EXPECT_EQ(screen.number("A1Code"), Decimal(c.shown));
    EXPECT_EQ(screen.text("A2Name"), c.name);
    d.esc();
  }
  // F4 on the name hands the list's answer to the field; on the key nothing.
  QVTransaction screen(def);
  FormDriver d(screen);
  d.open();
  d.run("key F4");
  EXPECT_TRUE(asked.empty());
  d.run("tab; key F4");
  EXPECT_EQ(asked, (std::vector<std::string>{"UNO"}));
  EXPECT_EQ(screen.text("A2Name"), "ELEGIDO");
  EXPECT_FALSE(screen.control("CT999A2")->qv_field_saved);
  d.run("key F5");  // no action on a transaction
  EXPECT_TRUE(d.boxes().empty());
}

TEST_P(TransactionActions, DisplayOnlyNeverWrites) {
  QVTrnDefinition def = small_screen(true);
  def.display_only = true;
  QVTransaction screen(def);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "DSP");
  EXPECT_FALSE(screen.control("CT999A2")->Enabled);
  d.run("type 3; tab");  // at or after 3
  EXPECT_EQ(screen.number("A1Code"), Decimal(5));
  EXPECT_FALSE(screen.holds_lock());
  d.run("click cCT999B5; key F2");
  EXPECT_FALSE(screen.program_field->Visible);
  EXPECT_TRUE(d.boxes().empty());
  d.esc();
  Statement s(k_get, "TEST");
  ASSERT_EQ(s.set(1, 5L).fetch_first(), 0);
  EXPECT_EQ(qv_rtrim(s.s(1)), "CINCO");
}

// Fields on the pages of a tab frame: the code on the form, the name on the
// first page and the city on the second.
const StatementDef k_pg_lock = {"T09922", "SELECT Code, Name, City FROM QVT_PAG WHERE Code = ? FOR UPDATE OF Name, City",
                                {b_short(2), b_char(10), b_char(10)}, {b_short(2)}};
const StatementDef k_pg_nav = {"T09923", "SELECT Code, Name, City FROM QVT_PAG WHERE Code >= ? ORDER BY Code",
                               {b_short(2), b_char(10), b_char(10)}, {b_short(2)}, 10};
const StatementDef k_pg_exists = {"T09928", "SELECT Code, Name, City FROM QVT_PAG WHERE Code = ?",
                                  {b_short(2), b_char(10), b_char(10)}, {b_short(2)}};
const StatementDef k_pg_ins = {"T09924", "INSERT INTO QVT_PAG (Code, Name, City) VALUES (?, ?, ?)", {},
                               {b_short(2), b_char(10), b_char(10)}};
const StatementDef k_pg_upd = {"T09925", "UPDATE QVT_PAG SET Name = ?, City = ? WHERE Code = ?", {},
                               {b_char(10), b_char(10), b_short(2)}};
const StatementDef k_pg_del = {"T09926", "DELETE FROM QVT_PAG WHERE Code = ?", {}, {b_short(2)}};
const StatementDef k_pg_get = {"T09927", "SELECT Name, City FROM QVT_PAG WHERE Code = ?", {b_char(10), b_char(10)},
                               {b_short(2)}};

QVTrnDefinition paged_screen() {
  QVTrnDefinition d;
  d.object = 997;
  d.module = "TPAGINAS";
  d.program_name = "TPaginas";
  d.caption = "Paginas";
  d.level = 300;
  d.table = "QVT_PAG";
  d.attrs = {{"A1Code", {}, 'N', 2, 0, Decimal(0)}, {"A2Name", {}, 'C', 10, 0, std::string()},
             {"A3City", {}, 'C', 10, 0, std::string()}};
  d.title_control = "CT997V1";
  d.program_control = "CT997V2";
  d.fields = {{.control = "CT997A1", .var = "A1Code", .label = "Código", .left = 120, .top = 50, .width = 40, .page = 0},
              {.control = "CT997A2", .var = "A2Name", .label = "Nombre", .left = 120, .top = 10, .width = 100, .page = 1},
              {.control = "CT997A3", .var = "A3City", .label = "Ciudad", .left = 120, .top = 10, .width = 100, .page = 2}};
  d.pages = {"General", "Dirección"};
  d.lock_read = &k_pg_lock;
  d.navigation = &k_pg_nav;
  d.existence = &k_pg_exists;
  d.insert = &k_pg_ins;
  d.update = &k_pg_upd;
  d.remove = &k_pg_del;
  return d;
}

TEST_P(TransactionActions, FieldsOnTabPagesAreShownValidatedAndWritten) {
  db_->exec("CREATE TABLE QVT_PAG (Code SMALLINT NOT NULL, Name CHAR(10), City CHAR(10), PRIMARY KEY (Code))");
  db_->exec("INSERT INTO QVT_PAG VALUES (1, 'UNO', 'SALTO')");
  QVTransaction screen(paged_screen());
  FormDriver d(screen);
  d.open();
  ASSERT_NE(screen.frame, nullptr);
  EXPECT_EQ(screen.frame->QvPages(2).Caption, "Dirección");
  EXPECT_EQ(screen.control("CT997A3")->text(), "SALTO");  // the record reaches the pages' fields
  EXPECT_EQ(screen.control("lblCT997A3") != nullptr, true);

  d.run("type 4; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(d.focused(), "CT997A2");
  EXPECT_EQ(screen.frame->ActivePage, 1);
  d.run("type cuatro; tab");
  EXPECT_EQ(d.focused(), "CT997A3");
  EXPECT_EQ(screen.frame->ActivePage, 2);
  d.run("type rivera; tab");  // past the last page: the level is written
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(d.focused(), "CT997A1");
  Statement s(k_pg_get, "TEST");
  ASSERT_EQ(s.set(1, 4L).fetch_first(), 0);
  EXPECT_EQ(qv_rtrim(s.s(1)), "cuatro");
  EXPECT_EQ(qv_rtrim(s.s(2)), "rivera");
  s.closable();

  // A change on a page counts as unsaved when another key is typed.
  d.run("type 1; tab; type otro; backtab");
  ASSERT_EQ(d.focused(), "CT997A1");
  d.answer(Answer::No);
  d.run("type 4; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"¿Descarta modificaciones? (S/N)"}));
  EXPECT_EQ(screen.number("A1Code"), Decimal(1));
  EXPECT_EQ(screen.control("CT997A2")->text(), "otro");
  d.esc();
}

TEST_P(TransactionActions, TheUserPanelShowsWhoWorksWhere) {
  QVTrnDefinition def = small_screen(true);
  def.user_panel = {"CT999V17", "CT999V18", "CT999V19", "CT999V20", "CT999V21", "CT999V25"};
  set_user_panel_source([](QVUserPanel& p) {
    p.user = 7;
    p.user_name = "ANA";
    p.workstation = "CAJA2";
    p.branch = 3;
    p.branch_name = "SUCURSAL CENTRO";
    p.company = "BREVANT DEMOSTRACION S.A.";
  });
  auto previous = set_clock(std::make_shared<ManualClock>(DateTime{Date(2026, 12, 21), 9, 30, 0, 0}));
  {
    QVTransaction screen(def);
    FormDriver d(screen);
    d.open();
    struct Shown {
      const char* control;
      const char* text;
      bool visible;
    };
    const Shown shown[] = {{"CT999V1", "BREVANT DEMOSTRACION S.A.", true}, {"CT999V17", "7", false},
                           {"CT999V18", "3", false},       {"CT999V19", "ANA", true},
                           {"CT999V20", "CAJA2", true},    {"CT999V21", "SUCURSAL CENTRO", true}};
    for (const Shown& s : shown) {
      SCOPED_TRACE(s.control);
      ASSERT_NE(screen.control(s.control), nullptr);
      EXPECT_EQ(screen.control(s.control)->text(), s.text);
      EXPECT_EQ(screen.control(s.control)->Visible, s.visible);
      EXPECT_FALSE(screen.control(s.control)->Enabled);
    }
    EXPECT_EQ(screen.qv_date, Date(2026, 12, 21));
    EXPECT_EQ(screen.tooltips["CT999V20"], "Nombre de la Estación de Trabajo");
    EXPECT_EQ(screen.tooltips["CT999V25"], "Fecha del Puesto");
    ASSERT_NE(screen.control("lblCT999V21"), nullptr);
    EXPECT_EQ(screen.control("lblCT999V21")->Caption, "Sucursal");
    // The panel is never in the way: Tab goes from the key to the name.
    d.run("tab");
    EXPECT_EQ(d.focused(), "CT999A2");
    d.esc();
  }
  set_clock(previous);
  set_user_panel_source(nullptr);
}

TEST_P(TransactionActions, TheStepAfterEachCommitGetsTheWritesMode) {
  QVTrnDefinition def = small_screen(true);
  std::vector<std::string> after;
  def.after_trn = [&after](QVTransaction&, Mode mode) { after.emplace_back(mode_code(mode)); };
  {
    QVTransaction screen(def);
    FormDriver d(screen);
    d.open();
    d.run("type 7; tab; type siete; tab");  // inserted, committed as the key takes the focus
    d.run("type 1; tab; type otro; tab");   // updated, the same
    d.answer(Answer::Yes);
    d.run("type 7; tab; click cCT999B5");  // deleted and committed at once
    d.run("type 2; tab; type cambio; tab; click cCT999B4");  // committed by the close
  }
  EXPECT_EQ(after, (std::vector<std::string>{"INS", "UPD", "DLT", "UPD"}));
}

// A screen held on a key that has no record yet creates it, and goes on
// with it: a second change updates the stored record.
TEST_P(TransactionActions, AHeldKeyGoesOnWithTheRecordItInserted) {
  QVTrnDefinition def = small_screen(true);
  def.held_key = Decimal(7);
  QVTransaction screen(def);
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.qv_mode, "INS");
  d.run("type siete; click cCT999B3");
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(screen.text("A2Name"), "siete");
  d.run("click CT999A2; type otro; click cCT999B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.run("click cCT999B4");
  EXPECT_TRUE(screen.released);
  Statement s(k_get, "TEST");
  EXPECT_EQ(s.set(1, 7L).fetch_first(), 0);
  EXPECT_EQ(qv_rtrim(s.s(1)), "otro");
}

// An action's button runs its action and gives the focus back to the field
// that had it.
TEST_P(TransactionActions, AnActionsButtonGivesTheFocusBack) {
  QVTrnDefinition def = small_screen(true);
  int ran = 0;
  def.actions = {{.name = "U132", .caption = "Accion", .button = "cCT999B20", .left = 300, .top = 50,
                  .run = [&ran](QVTransaction&) { ++ran; }}};
  QVTransaction screen(def);
  FormDriver d(screen);
  d.open();
  d.run("tab");
  ASSERT_EQ(d.focused(), "CT999A2");
  d.click("cCT999B20");
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(d.focused(), "CT999A2");
  d.esc();
}

// Opened on its key's own record: a key without one starts a new record
// under it rather than showing the next stored one.
TEST_P(TransactionActions, AScreenOpenedOnItsKeyShowsThatRecordOrANewOne) {
  struct Case {
    bool on_key;
    long start;
    const char* mode;
    long shown;
    const char* name;
  };
  const Case cases[] = {{true, 0, "INS", 0, ""},  {true, 2, "UPD", 2, "DOS"},   {true, 3, "INS", 3, ""},
                        {false, 0, "UPD", 1, "UNO"}, {false, 3, "UPD", 5, "CINCO"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.on_key) + " " + std::to_string(c.start));
    QVApplication::get().reset();
    QVTrnDefinition def = small_screen(true);
    def.opens_on_key = c.on_key;
    def.start_key = Decimal(c.start);
    QVTransaction screen(def);
    FormDriver d(screen);
    d.open();
    EXPECT_EQ(screen.qv_mode, c.mode);
    EXPECT_EQ(screen.number("A1Code"), Decimal(c.shown));
    EXPECT_EQ(screen.text("A2Name"), c.name);
    d.esc();
  }
}

TEST_P(TransactionActions, AStoredValueNoEntryShowsIsKeptUnlessAnEntryIsPicked) {
  QVTrnDefinition def = small_screen(true);
  def.fields[1].entries = {{std::string("UNO"), "Uno"}, {std::string("DOS"), "Dos"}};
  {
    QVTransaction screen(def);
    FormDriver d(screen);
    d.open();
    d.run("type 5; tab; tab");  // CINCO is none of the entries; passing the list writes the record
    EXPECT_EQ(d.focused(), "CT999A1");
    d.esc();
  }
  Statement s(k_get, "TEST");
  ASSERT_EQ(s.set(1, 5L).fetch_first(), 0);
  EXPECT_EQ(qv_rtrim(s.s(1)), "CINCO");
  s.closable();
  {
    QVTransaction screen(def);
    FormDriver d(screen);
    d.open();
    d.run("type 5; tab");
    auto* list = dynamic_cast<CQvComboBox*>(screen.control("CT999A2"));
    ASSERT_NE(list, nullptr);
    list->pick(2);  // the user chooses "Dos"
    d.run("tab; esc");
  }
  ASSERT_EQ(s.set(1, 5L).fetch_first(), 0);
  EXPECT_EQ(qv_rtrim(s.s(1)), "DOS");
}

// A key of two columns whose first the caller fixes: QVT_PL rows of
// owner 1 are the screen's, owner 2's are never reached; its grid's rows
// carry both key columns.
QVTrnDefinition owned_screen() {
  QVTrnDefinition d;
  d.object = 997;
  d.module = "TDUENO";
  d.program_name = "TDueno";
  d.caption = "Por dueño";
  d.level = 301;
  d.table = "QVT_PL";
  d.attrs = {{.var = "a1", .column = "Owner", .type = 'N', .width = 2, .initial = Decimal(0)},
             {.var = "a2", .column = "Item", .type = 'N', .width = 3, .initial = Decimal(0)},
             {.var = "a3", .column = "Name", .width = 10, .initial = std::string()}};
  d.key_columns = 2;
  d.ids = {.lock_read = "T09931", .navigation = "T09932", .existence = "T09933", .insert = "T09934",
           .update = "T09935", .remove = "T09936"};
  d.title_control = "CT997V1";
  d.program_control = "CT997V2";
  d.fields = {{.control = "CT997A2", .var = "a2", .label = "Item", .left = 120, .top = 50, .width = 40},
              {.control = "CT997A3", .var = "a3", .label = "Nombre", .left = 120, .top = 80, .width = 100}};
  d.held_key = QVValue(Decimal(1));
  d.grids = {{.control = "CT997S1",
              .level = 302,
              .table = "QVT_PLD",
              .attrs = {{.var = "a1", .column = "Owner", .type = 'N', .width = 2, .initial = Decimal(0)},
                        {.var = "a2", .column = "Item", .type = 'N', .width = 3, .initial = Decimal(0)},
                        {.var = "a4", .column = "Seq", .type = 'N', .width = 3, .initial = Decimal(0)}},
              .ids = {.query = "T09937", .lock_read = "T09938", .insert = "T09939", .remove = "T099310",
                      .remove_all = "T099311"},
              .columns = {{.var = "a4", .caption = "Sec", .width = 50}}}};
  return d;
}

TEST_P(TransactionActions, AKeyWhoseFirstColumnIsFixedStaysInsideIt) {
  db_->exec("CREATE TABLE QVT_PL (Owner SMALLINT NOT NULL, Item SMALLINT NOT NULL, Name CHAR(10), "
            "PRIMARY KEY (Owner, Item))");
  db_->exec("CREATE TABLE QVT_PLD (Owner SMALLINT NOT NULL, Item SMALLINT NOT NULL, Seq SMALLINT NOT NULL, "
            "PRIMARY KEY (Owner, Item, Seq))");
  for (const char* row : {"1, 3, 'TRES'", "1, 7, 'SIETE'", "2, 1, 'AJENO'", "2, 5, 'AJENO'", "2, 9, 'AJENO'"})
    db_->exec(std::string("INSERT INTO QVT_PL VALUES (") + row + ")");
  for (const char* row : {"1, 3, 1", "1, 3, 2", "2, 3, 9"}) db_->exec(std::string("INSERT INTO QVT_PLD VALUES (") + row + ")");
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  QVTransaction screen(owned_screen());
  FormDriver d(screen);
  d.open();
  // The first of the owner's records, with its own rows only.
  EXPECT_EQ(screen.number("a2"), Decimal(3));
  EXPECT_EQ(screen.text("a3"), "TRES");
  EXPECT_EQ(screen.grids.front()->live_rows(), 3);  // 1, 2 and the insert row
  struct Move {
    const char* button;
    int item;
  };
  const Move moves[] = {{"cCT997B11", 7}, {"cCT997B11", 7}, {"cCT997B12", 3}, {"cCT997B12", 3},
                        {"cCT997B10", 7}, {"cCT997B13", 3}};
  for (const Move& m : moves) {
    SCOPED_TRACE(std::string(m.button) + " " + std::to_string(m.item));
    d.click(m.button);
    EXPECT_EQ(screen.number("a2"), Decimal(m.item));
    EXPECT_EQ(screen.number("a1"), Decimal(1));
  }
  // An item another owner has is a new record of this owner.
  d.run("type 5; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.text("a3"), "");
  d.run("type cinco; tab");
  d.click("cCT997B3");
  d.esc();  // from the grid back to the key: the commit
  EXPECT_EQ(other.query("SELECT Name FROM QVT_PL WHERE Owner = 1 AND Item = 5"), "cinco");
  EXPECT_EQ(other.query("SELECT Name FROM QVT_PL WHERE Owner = 2 AND Item = 5"), "AJENO");
  // A change and a delete touch the owner's record alone; the next record
  // after a delete is the owner's next.
  d.run("type 3; tab; type otro; tab");
  d.click("cCT997B3");
  d.esc();
  EXPECT_EQ(other.query("SELECT Name FROM QVT_PL WHERE Owner = 1 AND Item = 3"), "otro");
  d.run("type 3; tab");
  d.answer(Answer::Yes);
  d.click("cCT997B5");
  EXPECT_EQ(other.query("SELECT COUNT(*) FROM QVT_PL WHERE Item = 3"), "0");
  EXPECT_EQ(other.query("SELECT COUNT(*) FROM QVT_PLD WHERE Item = 3"), "1");  // owner 2's row stays
  EXPECT_EQ(screen.number("a2"), Decimal(5));
  EXPECT_EQ(other.query("SELECT COUNT(*) FROM QVT_PL WHERE Owner = 2"), "3");
  d.esc();
}

// A column another program keeps changes between the read and the write
// (a running figure): the write goes through and leaves it as that program
// stored it; a change of a column the screen writes still refuses it.
TEST_P(TransactionActions, AKeptColumnChangedElsewhereIsNoConflict) {
  if (GetParam() != Backend::SQLite)
    GTEST_SKIP() << "the server's row lock keeps every other change out until the commit: no such change can happen";
  db_->exec("CREATE TABLE QVT_KEP (Code SMALLINT NOT NULL, Name CHAR(10), Cost DECIMAL(9,2), PRIMARY KEY (Code))");
  db_->exec("INSERT INTO QVT_KEP VALUES (1, 'UNO', 10)");
  db_->exec("INSERT INTO QVT_KEP VALUES (2, 'DOS', 20)");
  const std::vector<QVTrnAttr> attrs = {
      {.var = "A1Code", .column = "Code", .type = 'N', .width = 2, .initial = Decimal(0)},
      {.var = "A2Name", .column = "Name", .width = 10, .initial = std::string()},
      {.var = "A3Cost", .column = "Cost", .type = 'N', .width = 9, .decimals = 2, .initial = Decimal(0),
       .kept = true}};
  QVTrnDefinition def = small_screen(true);
  def.table = "QVT_KEP";
  def.attrs = attrs;
  def.ids = {.lock_read = "T0KEP1", .navigation = "T0KEP2", .existence = "T0KEP3", .insert = "T0KEP4",
             .update = "T0KEP5", .remove = "T0KEP6"};
  def.lock_read = def.navigation = def.existence = def.insert = def.update = def.remove = nullptr;
  RawConnection other(db_->connect_string(), db_->session_setup(), true);
  QVTransaction screen(def);
  FormDriver d(screen);
  d.open();
  d.run("type 1; tab; type primero");
  ASSERT_TRUE(other.exec("UPDATE QVT_KEP SET Cost = 11 WHERE Code = 1")) << other.last_error();
  d.run("tab");
  d.run("type 2; tab; type segundo");
  ASSERT_TRUE(other.exec("UPDATE QVT_KEP SET Name = 'OTRO' WHERE Code = 2")) << other.last_error();
  d.run("tab");
  ASSERT_FALSE(d.boxes().empty());
  EXPECT_EQ(d.boxes().front(), k_trn_locked_text);
  d.answer(Answer::Yes);  // the refused change is dropped
  d.run("click cCT999B4");
  EXPECT_EQ(other.query("SELECT COUNT(*) FROM QVT_KEP WHERE Code = 1 AND RTRIM(Name) = 'primero' AND Cost = 11"),
            "1");
  EXPECT_EQ(other.query("SELECT RTRIM(Name) FROM QVT_KEP WHERE Code = 2"), "OTRO");
}

// A screen ended by ReleaseAll (not by its close) lets go of what it held,
// as its close does: a record it only looked at, or one it wrote.
// Another program writes the record at once, and a second screen of this
// process takes it and shows what was written, with no "reservado".
TEST_P(TransactionActions, ReleaseAllLetsGoOfTheRecordForTheNextScreen) {
  const bool sqlite = GetParam() == Backend::SQLite;
  struct Case {
    const char* what;
    const char* steps;
    const char* kept;  // the record's name after the screen
    bool locked;       // a lock read held when ReleaseAll comes (PostgreSQL)
  } cases[] = {{"looked at", "type 2; tab", "DOS", true}, {"written", "type 2; tab; type CAMBIO; tab", "CAMBIO", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      QVTransaction screen(small_screen(true));
      FormDriver d(screen);
      d.open();
      d.run(c.steps);
      EXPECT_EQ(screen.holds_lock(), c.locked && !sqlite);
      screen.ReleaseAll();
      EXPECT_TRUE(screen.released);
      EXPECT_FALSE(screen.holds_lock());
    }
    RawConnection other(db_->connect_string(), db_->session_setup(), false);
    if (!sqlite) {
      EXPECT_TRUE(other.exec("SELECT Name FROM QVT_CUR WHERE Code = 2 FOR UPDATE NOWAIT")) << other.last_error();
    }
    EXPECT_EQ(other.query("SELECT RTRIM(Name) FROM QVT_CUR WHERE Code = 2"), c.kept);
    EXPECT_TRUE(other.exec("UPDATE QVT_CUR SET Name = 'AJENO' WHERE Code = 2")) << other.last_error();
    other.commit();
    QVTransaction screen(small_screen(true));
    FormDriver d(screen);
    d.open();
    d.run("type 2; tab");
    EXPECT_TRUE(screen.holds_lock() || sqlite);
    EXPECT_EQ(d.boxes(), std::vector<std::string>{});
    EXPECT_EQ(screen.text("A2Name"), "AJENO");
    d.esc();
  }
}

// A write the store refuses for a reason of its own (a trigger): the
// insert, the update and the delete each say so, store nothing and leave
// the record on screen as typed; the screen closes with Salir (after its
// question, for a record typed and not stored), and the
// program goes on writing (on PostgreSQL the refused statement did not
// spoil the transaction).
TEST_P(TransactionActions, AWriteTheStoreRefusesKeepsTheRecordOnScreen) {
  const bool sqlite = GetParam() == Backend::SQLite;
  if (!sqlite)
    db_->exec("CREATE FUNCTION qvt_refused() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "RAISE EXCEPTION 'no se cambia'; END $$");
  struct Case {
    const char* what;
    const char* event;
    const char* steps;
    const char* message;
    const char* name;  // the name on screen afterwards
  } cases[] = {
      {"insert", "INSERT", "type 7; tab; type NUEVO; tab", k_trn_update_failed_text, "NUEVO"},
      {"update", "UPDATE", "type 2; tab; type CAMBIO; tab", k_trn_update_failed_text, "CAMBIO"},
      {"delete", "DELETE", "type 2; tab; click cCT999B5", k_trn_delete_failed_text, "DOS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    const std::string event = c.event;
    if (sqlite)
      db_->exec("CREATE TRIGGER QVT_REFUSED BEFORE " + event +
                " ON QVT_CUR BEGIN SELECT RAISE(ABORT, 'no se cambia'); END");
    else
      db_->exec("CREATE TRIGGER qvt_refused BEFORE " + event +
                " ON QVT_CUR FOR EACH ROW EXECUTE FUNCTION qvt_refused()");
    {
      QVTransaction screen(small_screen(true));
      FormDriver d(screen);
      d.open();
      if (event == "DELETE") d.answer(Answer::Yes);  // the delete's question
      d.run(c.steps);
      // Said, whatever the pattern asks after it (the discard question,
      // answered No by default, keeps what was typed).
      const std::vector<std::string> said = d.boxes();
      EXPECT_NE(std::find(said.begin(), said.end(), c.message), said.end());
      EXPECT_FALSE(screen.released);
      EXPECT_EQ(screen.text("A2Name"), c.name);
      // A record typed and not stored: Salir asks first, answered Yes.
      if (event != "DELETE") d.answer(Answer::Yes);
      d.run("click cCT999B4");
      EXPECT_TRUE(screen.released);
    }
    db_->exec(sqlite ? "DROP TRIGGER QVT_REFUSED" : "DROP TRIGGER qvt_refused ON QVT_CUR");
    RawConnection other(db_->connect_string(), db_->session_setup(), true);
    EXPECT_EQ(other.query("SELECT COUNT(*) FROM QVT_CUR"), "3");
    EXPECT_EQ(other.query("SELECT RTRIM(Name) FROM QVT_CUR WHERE Code = 2"), "DOS");
    // The next write of the program is stored as ever.
    QVTransaction screen(small_screen(true));
    FormDriver d(screen);
    d.open();
    d.run("type 5; tab; type " + std::string(c.what) + "; tab; click cCT999B4");
    EXPECT_EQ(d.boxes(), std::vector<std::string>{});
    EXPECT_EQ(other.query("SELECT RTRIM(Name) FROM QVT_CUR WHERE Code = 5"), c.what);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, TransactionActions, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// A field must name one of the screen's attributes: a key or another field
// naming none is a fault of the screen's declaration, refused as it is built
// rather than bound to the key's attribute.
TEST(TransactionDeclaration, AFieldOnAnUnknownAttributeIsRefused) {
  QVApplication::get().reset();
  for (size_t field : {0u, 1u}) {
    SCOPED_TRACE(field);
    QVTrnDefinition d = small_screen(false);
    d.fields[field].var = "A9None";
    EXPECT_THROW(QVTransaction screen(d), std::logic_error);
  }
  QVTransaction fine(small_screen(false));
  EXPECT_EQ(fine.definition().fields.size(), 2u);
  fine.ReleaseAll();
  QVApplication::get().reset();
}

// A column other programs keep is read and inserted, never updated; a
// level whose other columns are all kept has nothing to update.
TEST(TransactionStatements, KeptColumnsStayOutOfTheUpdate) {
  const QVTrnAttr code{.var = "a1", .column = "Code", .type = 'N', .width = 2, .initial = Decimal(0)};
  const QVTrnAttr name{.var = "a2", .column = "Name", .width = 10, .initial = std::string()};
  const QVTrnAttr cost{.var = "a3", .column = "Cost", .type = 'N', .width = 9, .decimals = 2,
                       .initial = Decimal(0), .kept = true};
  const StatementDef* update = qv_trn_update("T0KEPT1", "QVT_K", {code, cost, name}, 1);
  ASSERT_NE(update, nullptr);
  EXPECT_STREQ(update->sql, "UPDATE QVT_K SET Name = ? WHERE Code = ?");
  EXPECT_EQ(update->params.size(), 2u);
  EXPECT_STREQ(qv_trn_select("T0KEPT2", "QVT_K", {code, cost, name}, 1, false).sql,
               "SELECT Code, Cost, Name FROM QVT_K WHERE Code = ?");
  EXPECT_STREQ(qv_trn_insert("T0KEPT3", "QVT_K", {code, cost, name}).sql,
               "INSERT INTO QVT_K (Code, Cost, Name) VALUES (?, ?, ?)");
  EXPECT_EQ(qv_trn_update("T0KEPT4", "QVT_K", {code, cost}, 1), nullptr);
}

}  // namespace
}  // namespace brevant
