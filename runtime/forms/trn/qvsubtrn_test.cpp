// Grid levels on a small header table with lines under it, driven headless
// on either server: rows inserted on the insert row and committed when the
// focus reaches the header again, a typed key found among the rows, a key
// typed over and undone, an unfinished new row dropped, changed rows written
// on the row change, rules, deletes with their checks and the commit of a
// delete at closing, a line the database refuses, and rows another
// workstation holds.
#include "runtime/forms/trn/qvsubtrn.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/data/qvdatapr.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"
#include "testing/trn/linesscreen.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

class GridLevel : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP();
    create_lines_tables(*db_);
    other_ = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), true);
  }
  void TearDown() override {
    other_.reset();
    db_.reset();
    QVApplication::get().reset();
  }
  // The lines of a header as another workstation sees them: "10 DIEZ 1.50, 20 …".
  std::string stored(int code) {
    std::string out;
    for (int line = 1; line <= 99; ++line) {
      std::string where = " FROM QVT_LIN WHERE Code = " + std::to_string(code) + " AND Line = " +
                          std::to_string(line);
      std::string descr = other_->query("SELECT Descr" + where);
      if (descr.empty() && other_->query("SELECT Line" + where).empty()) continue;
      std::string qty = other_->query("SELECT Qty" + where);
      if (!out.empty()) out += ", ";
      out += std::to_string(line) + " " + descr + " " + Decimal::from_text(qty).to_string(2);
    }
    return out;
  }
  // The grid's rows on screen, the insert row as "_".
  static std::string shown(CQvSubTrn& g) {
    std::string out;
    int fl = g.table->field_index("A3Line"), fd = g.table->field_index("A4Descr"), fq = g.table->field_index("A5Qty");
    for (int p = 1; p <= g.live_rows(); ++p) {
      if (!out.empty()) out += ", ";
      Decimal line = std::get<Decimal>(g.table->cell(p, fl));
      if (line == Decimal(0) && p == g.live_rows()) {
        out += "_";
        continue;
      }
      out += line.to_string(0) + " " + qv_rtrim(std::get<std::string>(g.table->cell(p, fd))) + " " +
             std::get<Decimal>(g.table->cell(p, fq)).to_string(2);
    }
    return out;
  }
  // Opens the screen on header `code` and puts the focus in its grid.
  void into_grid(FormDriver& d, QVTransaction& screen, int code) {
    d.open();
    d.run("type " + std::to_string(code) + "; tab; tab");
    ASSERT_EQ(d.focused(), "cCT998S9") << (d.boxes().empty() ? "" : d.boxes().front());
    ASSERT_EQ(screen.qv_curr_level, 257);
  }
  static void down(QVTransaction& screen, int times = 1) {
    for (int i = 0; i < times; ++i) screen.KeyPress(qvkey::k_down);
  }
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<RawConnection> other_;
};

TEST_P(GridLevel, RowsLoadWithTheHeaderAndNewRowsAreCommittedAtTheHeader) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  EXPECT_EQ(shown(g), "10 DIEZ 1.50, 20 VEINTE 2.00, _");
  EXPECT_EQ(screen.qv_mode, "UPD");  // on the first row

  down(screen, 2);
  EXPECT_TRUE(g.on_insert_row());
  EXPECT_EQ(screen.qv_mode, "INS");
  // A new key gets the screen's defaults; the quantity typed replaces it.
  d.run("type 30; tab");
  EXPECT_EQ(g.number("A5Qty"), Decimal(1));
  d.run("type treinta; tab; type 3.25; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(shown(g), "10 DIEZ 1.50, 20 VEINTE 2.00, 30 TREINTA 3.25, _");
  EXPECT_TRUE(g.on_insert_row());  // a new insert row follows
  EXPECT_EQ(g.ActiveColumn, 1);
  EXPECT_EQ(screen.qv_after_trn, 1);
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 VEINTE 2.00");  // not committed yet

  d.esc();  // back to the header's key: the commit point
  EXPECT_EQ(d.focused(), "CT998A1");
  EXPECT_EQ(screen.qv_after_trn, 0);
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 VEINTE 2.00, 30 TREINTA 3.25");
}

TEST_P(GridLevel, AHeaderWithoutRowsShowsTheInsertRowOnly) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 2);
  CQvSubTrn& g = *screen.grids.front();
  EXPECT_EQ(shown(g), "_");
  EXPECT_EQ(screen.qv_mode, "INS");
}

TEST_P(GridLevel, ANewHeaderIsWrittenBeforeItsRows) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  d.open();
  d.run("type 7; tab; type siete; tab");
  ASSERT_EQ(d.focused(), "cCT998S9");
  EXPECT_EQ(screen.qv_mode, "INS");
  d.run("type 1; tab; type a; tab; type 2; tab; type 2; tab; type b; tab; type 1; tab; esc");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(other_->query("SELECT Name FROM QVT_HDR WHERE Code = 7"), "SIETE");
  EXPECT_EQ(stored(7), "1 A 2.00, 2 B 1.00");
  // Every inserted record is followed by a new empty one.
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(screen.number("A1Code"), Decimal(0));
  EXPECT_EQ(shown(*screen.grids.front()), "_");
}

TEST_P(GridLevel, RowMovesUndoOrDropUnfinishedEditsAndWriteChangedRows) {
  struct Case {
    const char* what;
    int start_row;       // 1-based
    const char* script;  // typed in the grid, then Up or Down
    int key;             // qvkey::k_up or k_down
    const char* shown;   // the grid afterwards
    const char* stored;  // the lines once committed
    int active_row;
  };
  const Case cases[] = {
      {"a key typed over is put back, nothing written", 1, "type 99", qvkey::k_down,
       "10 DIEZ 1.50, 20 VEINTE 2.00, _", "10 DIEZ 1.50, 20 VEINTE 2.00", 2},
      {"a changed column is written as the row is left", 1, "tab; type otro", qvkey::k_down,
       "10 OTRO 1.50, 20 VEINTE 2.00, _", "10 OTRO 1.50, 20 VEINTE 2.00", 2},
      {"an unfinished new row is dropped", 3, "type 40; tab; type x", qvkey::k_up,
       "10 DIEZ 1.50, 20 VEINTE 2.00, _", "10 DIEZ 1.50, 20 VEINTE 2.00", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("UPDATE QVT_LIN SET Descr = 'DIEZ' WHERE Code = 1 AND Line = 10");
    QVApplication::get().reset();
    QVTransaction screen(lines_screen());
    FormDriver d(screen);
    into_grid(d, screen, 1);
    CQvSubTrn& g = *screen.grids.front();
    down(screen, c.start_row - 1);
    d.run(c.script);
    screen.KeyPress(c.key);
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(shown(g), c.shown);
    EXPECT_EQ(g.ActiveRow(), c.active_row);
    d.run("esc; esc");
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(stored(1), c.stored);
  }
}

// A row changed and not written when the focus leaves the grid for the
// header: "¿Descarta modificaciones?" first. No keeps the row as typed and
// the focus in the grid, where the row can be finished; Sí drops it. A key
// typed alone asks nothing; closing the screen asks the same question.
TEST_P(GridLevel, LeavingTheGridAsksBeforeAnUnwrittenRowIsDropped) {
  struct Case {
    const char* what;
    int start_row;       // 1-based
    const char* script;  // typed in the grid
    const char* leave;   // "esc", or "click cCT998B4" (Salir)
    std::vector<Answer> answers;
    const char* focused;  // after leaving; "" the screen closed
    const char* shown;    // the grid then
    const char* then;     // typed afterwards, before the screen closes
    const char* stored;
  };
  const std::vector<std::string> asked{"¿Descarta modificaciones? (S/N)"};
  const Case cases[] = {
      {"a stored row, No", 1, "tab; type otro", "esc", {Answer::No}, "cCT998S9", "10 OTRO 1.50, 20 VEINTE 2.00, _",
       "tab; tab; esc", "10 OTRO 1.50, 20 VEINTE 2.00"},
      {"a stored row, Sí", 1, "tab; type otro", "esc", {Answer::Yes}, "CT998A1", "10 DIEZ 1.50, 20 VEINTE 2.00, _",
       "", "10 DIEZ 1.50, 20 VEINTE 2.00"},
      {"a new row, No", 3, "type 40; tab; type x", "esc", {Answer::No}, "cCT998S9",
       "10 DIEZ 1.50, 20 VEINTE 2.00, 40 X 1.00", "tab; tab; esc", "10 DIEZ 1.50, 20 VEINTE 2.00, 40 X 1.00"},
      {"a new row, Sí", 3, "type 40; tab; type x", "esc", {Answer::Yes}, "CT998A1", "10 DIEZ 1.50, 20 VEINTE 2.00, _",
       "", "10 DIEZ 1.50, 20 VEINTE 2.00"},
      {"a key typed alone, as on the header, is no change", 3, "type 40", "esc", {}, "CT998A1",
       "10 DIEZ 1.50, 20 VEINTE 2.00, _", "", "10 DIEZ 1.50, 20 VEINTE 2.00"},
      {"closing, Sí", 1, "tab; type otro", "click cCT998B4", {Answer::Yes}, "", "", "",
       "10 DIEZ 1.50, 20 VEINTE 2.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_->exec("UPDATE QVT_LIN SET Descr = 'DIEZ' WHERE Code = 1 AND Line = 10");
    db_->exec("DELETE FROM QVT_LIN WHERE Code = 1 AND Line = 40");
    QVApplication::get().reset();
    QVTransaction screen(lines_screen());
    FormDriver d(screen);
    into_grid(d, screen, 1);
    CQvSubTrn& g = *screen.grids.front();
    down(screen, c.start_row - 1);
    d.run(c.script);
    for (Answer a : c.answers) d.answer(a);
    d.run(c.leave);
    EXPECT_EQ(d.boxes(), c.answers.empty() ? std::vector<std::string>{} : asked);
    EXPECT_EQ(screen.released, !*c.focused);
    if (*c.focused) {
      EXPECT_EQ(d.focused(), c.focused);
      EXPECT_EQ(shown(g), c.shown);
      if (*c.then) d.run(c.then);
      d.run("click cCT998B4");
      EXPECT_TRUE(screen.released);
    }
    EXPECT_EQ(d.boxes(), c.answers.empty() ? std::vector<std::string>{} : asked);
    EXPECT_EQ(stored(1), c.stored);
  }
}

TEST_P(GridLevel, AKeyTypedOnTheInsertRowThatExistsGoesToItsRow) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  down(screen, 2);
  d.run("type 20; tab");
  EXPECT_EQ(g.ActiveRow(), 2);
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(g.text("A4Descr"), "VEINTE");
  EXPECT_EQ(shown(g), "10 DIEZ 1.50, 20 VEINTE 2.00, _");
  // The row goes on as an update of that row.
  d.run("type cambio; tab; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.run("esc");
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 CAMBIO 2.00");
}

TEST_P(GridLevel, RulesKeepTheFocusOnTheFailingColumn) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  down(screen, 2);
  d.run("type 50; tab; type x; tab; type 0; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Cantidad fuera de rango"}));
  EXPECT_EQ(g.ActiveColumn, 3);
  EXPECT_TRUE(g.on_insert_row());
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 VEINTE 2.00");
  // Mended, the row is written.
  d.run("type 5; tab; esc");
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 VEINTE 2.00, 50 X 5.00");
}

// A click on a cell of a stored row arrives in that cell, as Tab would:
// what is typed there is stored in it. A click on another row while the
// row being edited fails its rule leaves the focus on the failing cell.
TEST_P(GridLevel, AClickArrivesInTheCellClicked) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  g.ClickCell(2, 3);
  EXPECT_EQ(g.ActiveRow(), 2);
  EXPECT_EQ(g.ActiveColumn, 3);
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("type 7; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  g.ClickCell(1, 3);
  EXPECT_EQ(g.ActiveColumn, 3);
  d.type("0");
  g.ClickCell(2, 2);
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Cantidad fuera de rango"}));
  EXPECT_EQ(g.ActiveRow(), 1);
  EXPECT_EQ(g.ActiveColumn, 3);
  d.run("type 4; tab; esc");
  EXPECT_EQ(stored(1), "10 DIEZ 4.00, 20 VEINTE 7.00");
}

// Letters in a number cell: the cell shows them, Tab and the row moves give
// the message and keep the cell, the value stays; mended, the row goes on.
TEST_P(GridLevel, ANumberCellRefusesLettersAndKeepsTheFocus) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  d.run("tab; tab; type 2x");
  EXPECT_EQ(g.text(), "2x");
  for (int key : {qvkey::k_tab, qvkey::k_down}) screen.KeyPress(key);
  EXPECT_EQ(d.boxes(), (std::vector<std::string>(2, k_qv_not_a_number_text)));
  EXPECT_EQ(g.ActiveRow(), 1);
  EXPECT_EQ(g.ActiveColumn, 3);
  EXPECT_EQ(shown(g), "10 DIEZ 1.50, 20 VEINTE 2.00, _");
  d.run("type 2.5; tab");
  EXPECT_EQ(d.boxes().size(), 2u);
  EXPECT_EQ(g.ActiveRow(), 2);
  d.run("esc");
  EXPECT_EQ(stored(1), "10 DIEZ 2.50, 20 VEINTE 2.00");
}

TEST_P(GridLevel, DeletesAreCheckedAskedAndCommittedWhenTheScreenCloses) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();

  // On the insert row nothing happens.
  down(screen, 2);
  d.run("click cCT998B5");
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(d.focused(), "cCT998S9");

  // A row another table refers to stays.
  screen.KeyPress(qvkey::k_up);
  ASSERT_EQ(g.ActiveRow(), 2);
  d.run("click cCT998B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminación no válida, hay información en %1 Referencias "}));
  EXPECT_EQ(screen.qv_mode, "UPD");

  // Answered No, nothing goes; answered Yes, the row goes.
  screen.KeyPress(qvkey::k_up);
  d.recorder().shown.clear();
  d.answer(Answer::No);
  d.run("click cCT998B5");
  EXPECT_EQ(shown(g), "10 DIEZ 1.50, 20 VEINTE 2.00, _");
  d.answer(Answer::Yes);
  d.run("click cCT998B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?",
                                                 "Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(shown(g), "20 VEINTE 2.00, _");
  EXPECT_EQ(g.ActiveRow(), 1);
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 VEINTE 2.00");

  // Closed straight from the grid, the delete is committed.
  d.run("click cCT998B4");
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(stored(1), "20 VEINTE 2.00");
}

TEST_P(GridLevel, TheRowAboveTheInsertRowDeletedLeavesThePointerOnTheRowBefore) {
  db_->exec("DELETE FROM QVT_REF");
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  down(screen, 1);
  d.answer(Answer::Yes);
  d.run("click cCT998B5");
  EXPECT_EQ(shown(g), "10 DIEZ 1.50, _");
  EXPECT_EQ(g.ActiveRow(), 1);
  EXPECT_EQ(g.text("A4Descr"), "DIEZ");
}

TEST_P(GridLevel, DeletingTheHeaderTakesItsRows) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  d.open();
  d.answer(Answer::Yes);
  d.run("type 1; tab; click cCT998B5");
  EXPECT_EQ(other_->query("SELECT Name FROM QVT_HDR WHERE Code = 1"), "");
  EXPECT_EQ(stored(1), "");
  EXPECT_EQ(screen.number("A1Code"), Decimal(2));
  EXPECT_EQ(shown(*screen.grids.front()), "_");
}

TEST_P(GridLevel, PromptInACellHandsTheValueToTheRow) {
  QVTrnDefinition def = lines_screen();
  def.grids[0].columns[1].prompt = [](QVValue& v) { v = std::string("ELEGIDO"); };
  QVTransaction screen(def);
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  d.run("tab; key F4; tab; tab");
  EXPECT_EQ(g.ActiveRow(), 2);
  d.run("esc");
  EXPECT_EQ(stored(1), "10 ELEGIDO 1.50, 20 VEINTE 2.00");
}

// The quantity as a drop-down the user picks from: a cell shows its entry's
// text, typing picks the first entry it begins, a text no entry begins
// changes nothing, and a stored value no entry holds shows blank and is
// written back as it was.
TEST_P(GridLevel, ADropDownCellShowsItsEntryAndTakesThePickedOne) {
  QVTrnDefinition def = lines_screen();
  def.grids[0].columns[2].entries = {
      {Decimal(1), "Uno"}, {Decimal(2), "Dos"}, {Decimal(3), "Tres"}, {Decimal(30), "Treinta"}};
  QVTransaction screen(def);
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  EXPECT_EQ(g.cell_text(1, 3), "");  // 1.50: no entry holds it
  EXPECT_EQ(g.cell_text(2, 3), "Dos");
  EXPECT_TRUE(g.choices().empty());  // a typed cell
  d.run("tab; type otra; tab");
  EXPECT_EQ(g.choices(), (std::vector<std::string>{"Uno", "Dos", "Tres", "Treinta"}));
  EXPECT_EQ(g.text(), "");
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(g.ActiveRow(), 2);
  d.run("tab; tab; type t; tab");
  EXPECT_EQ(g.cell_text(2, 3), "Tres");
  // The insert row: its default, unchanged by a text no entry begins, then
  // an entry picked from the list.
  d.run("type 30; tab; tab");
  EXPECT_EQ(g.text(), "Uno");
  d.run("type x");
  EXPECT_EQ(g.text(), "Uno");
  d.run("type TREI");
  EXPECT_EQ(g.text(), "Treinta");
  g.choose(2);
  EXPECT_EQ(g.text(), "Dos");
  d.run("tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // Back on the first row, its value is the one stored.
  screen.KeyPress(qvkey::k_ctrl_home);
  EXPECT_EQ(g.number("A5Qty"), Decimal::from_text("1.50"));
  d.esc();
  EXPECT_EQ(stored(1), "10 OTRA 1.50, 20 VEINTE 3.00, 30  2.00");
}

// A grid keyed by a date, with a code whose name is looked up in another
// table: QVT_DAT (Code, Day, Ref) under the header, names in QVT_NAM.
QVTrnDefinition dated_screen() {
  QVTrnDefinition d = lines_screen();
  static const StatementDef k_rows = {
      "T098820", "SELECT Code, Day, Ref FROM QVT_DAT WHERE Code = ? AND Code = ? ORDER BY Code, Day",
      {b_short(2), b_date(), b_char(4)}, {b_short(2), b_short(2)}, 5};
  static const StatementDef k_lock = {
      "T098821", "SELECT Code, Day, Ref FROM QVT_DAT WHERE Code = ? AND Day = ? FOR UPDATE OF Ref",
      {b_short(2), b_date(), b_char(4)}, {b_short(2), b_date()}};
  static const StatementDef k_ins = {"T098822", "INSERT INTO QVT_DAT (Code, Day, Ref) VALUES (?, ?, ?)", {},
                                     {b_short(2), b_date(), b_char(4)}};
  static const StatementDef k_upd = {"T098823", "UPDATE QVT_DAT SET Ref = ? WHERE Code = ? AND Day = ?", {},
                                     {b_char(4), b_short(2), b_date()}};
  static const StatementDef k_del = {"T098824", "DELETE FROM QVT_DAT WHERE Code = ? AND Day = ?", {},
                                     {b_short(2), b_date()}};
  QVTrnGridDefinition& g = d.grids.front();
  g.table = "QVT_DAT";
  g.attrs = {{"A1Code", {}, 'N', 2, 0, Decimal(0)}, {"A6Day", "Day", 'D', 8, 0, Date()},
             {"A7Ref", "Ref", 'C', 4, 0, std::string()}};
  g.looked_up = {{"A8Name", {}, 'C', 12, 0, std::string()}};
  g.columns = {{.var = "A6Day", .caption = "Día", .width = 90},
               {.var = "A7Ref", .caption = "Ref", .width = 50, .upper = true,
                .lookup = {.id = "T098825", .sql = "SELECT Name FROM QVT_NAM WHERE Ref = ?", .shows = {"A8Name"},
                           .missing = "No existe \"Ref\".."}},
               {.var = "A8Name", .caption = "Nombre", .width = 100, .upper = true, .output = true}};
  g.query = &k_rows;
  g.lock_read = &k_lock;
  g.insert = &k_ins;
  g.update = &k_upd;
  g.remove = &k_del;
  g.remove_all = nullptr;
  g.checks.clear();
  g.defaults = nullptr;
  return d;
}

TEST_P(GridLevel, DateKeysAndLookedUpNamesLoadTypeAndWrite) {
  // Codes compare without their trailing blanks, as the schema's texts do.
  std::string rtrim = GetParam() == Backend::SQLite ? " COLLATE RTRIM" : "";
  db_->exec("CREATE TABLE QVT_DAT (Code SMALLINT NOT NULL, Day DATE NOT NULL, Ref CHAR(4)" + rtrim +
            ", PRIMARY KEY (Code, Day))");
  db_->exec("CREATE TABLE QVT_NAM (Ref CHAR(4)" + rtrim + " NOT NULL, Name CHAR(12), PRIMARY KEY (Ref))");
  db_->exec("INSERT INTO QVT_NAM VALUES ('A', 'ALFA')");
  db_->exec("INSERT INTO QVT_NAM VALUES ('B', 'BETA')");
  db_->exec("INSERT INTO QVT_DAT VALUES (1, '2026-03-01', 'A')");
  db_->exec("INSERT INTO QVT_DAT VALUES (1, '2026-04-01', 'X')");  // a name since gone
  QVTransaction screen(dated_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  auto rows = [&g] {
    std::string out;
    int fn = g.table->field_index("A8Name");
    for (int p = 1; p <= g.live_rows(); ++p) {
      if (!out.empty()) out += ", ";
      if (p == g.live_rows()) {
        out += "_";
        continue;
      }
      out += g.cell_text(p, 1) + " " + qv_rtrim(std::get<std::string>(g.table->cell(p, fn)));
    }
    return out;
  };
  // Every row shows its name as it loads; one without its record shows none.
  EXPECT_EQ(rows(), "01/03/2026 ALFA, 01/04/2026 , _");
  EXPECT_EQ(g.text(), "01/03/2026");

  // A new row: the date typed as day/month/year, a code that has no name is
  // refused with the lookup's message, a code with one shows it.
  screen.KeyPress(qvkey::k_down);
  screen.KeyPress(qvkey::k_down);
  d.run("type 15/03/2026; tab; type z; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"No existe \"Ref\".."}));
  EXPECT_EQ(g.ActiveColumn, 2);
  d.run("type b; tab");
  EXPECT_EQ(rows(), "01/03/2026 ALFA, 01/04/2026 , 15/03/2026 BETA, _");
  // A text that is no date is refused; a date left blank is the empty date.
  d.recorder().shown.clear();
  d.run("type 31/02/2026; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Día fuera de rango"}));
  d.type("");
  d.run("tab; type a; tab");
  EXPECT_EQ(rows(), "01/03/2026 ALFA, 01/04/2026 , 15/03/2026 BETA,  ALFA, _");
  d.esc();
  EXPECT_EQ(other_->query("SELECT Ref FROM QVT_DAT WHERE Code = 1 AND Day = '2026-03-15'"), "B");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVT_DAT WHERE Code = 1"), "4");

  // Reloaded, the empty date comes first; changing the code of a stored
  // row looks its name up again.
  d.run("tab; tab");
  ASSERT_EQ(d.focused(), "cCT998S9");
  EXPECT_EQ(rows(), " ALFA, 01/03/2026 ALFA, 15/03/2026 BETA, 01/04/2026 , _");
  screen.KeyPress(qvkey::k_down);
  d.run("tab; type b; tab");
  EXPECT_EQ(rows(), " ALFA, 01/03/2026 BETA, 15/03/2026 BETA, 01/04/2026 , _");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Campo Día fuera de rango"}));
  // A name looked up into a column in capitals shows in capitals; the row
  // keeps it as stored, as the header's fields do.
  db_->exec("INSERT INTO QVT_NAM VALUES ('C', 'Gama')");
  d.run("tab; type c; tab");
  EXPECT_EQ(rows(), " ALFA, 01/03/2026 BETA, 15/03/2026 Gama, 01/04/2026 , _");
  EXPECT_EQ(g.cell_text(3, 3), "GAMA");
}

TEST_P(GridLevel, AKeyTypedOverAndCompletedWritesANewRowAndKeepsTheOld) {
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  d.run("type 15; tab; type quince; tab; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // The grid shows the stored rows again, the new one current.
  EXPECT_EQ(shown(g), "10 DIEZ 1.50, 15 QUINCE 1.00, 20 VEINTE 2.00, _");
  EXPECT_EQ(g.ActiveRow(), 3);  // Tab past the row's end goes on to the next row
  d.run("esc");
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 15 QUINCE 1.00, 20 VEINTE 2.00");
}

// A grid of one column: the key is also the row's last column.
const StatementDef k_years = {"T098820",
                              "SELECT Code, Yr FROM QVT_YR WHERE Code = ? AND Code = ? ORDER BY Code, Yr",
                              {b_short(2), b_short(4)}, {b_short(2), b_short(2)}, 11};
const StatementDef k_year_lock = {"T098821", "SELECT Code, Yr FROM QVT_YR WHERE Code = ? AND Yr = ? FOR UPDATE OF Code",
                                  {b_short(2), b_short(4)}, {b_short(2), b_short(4)}};
const StatementDef k_year_ins = {"T098822", "INSERT INTO QVT_YR (Code, Yr) VALUES (?, ?)", {}, {b_short(2), b_short(4)}};
const StatementDef k_year_del = {"T098824", "DELETE FROM QVT_YR WHERE Code = ? AND Yr = ?", {}, {b_short(2), b_short(4)}};

TEST_P(GridLevel, AOneColumnGridWritesEachKeyAsItIsAccepted) {
  db_->exec("CREATE TABLE QVT_YR (Code SMALLINT NOT NULL, Yr SMALLINT NOT NULL, PRIMARY KEY (Code, Yr))");
  db_->exec("INSERT INTO QVT_YR VALUES (1, 2019)");
  QVTrnDefinition def = lines_screen();
  QVTrnGridDefinition& g = def.grids.front();
  g.attrs = {{"A1Code", {}, 'N', 2, 0, Decimal(0)}, {"A6Yr", {}, 'N', 4, 0, Decimal(0)}};
  QVTrnGridColumn year;
  year.var = "A6Yr";
  year.caption = "Año";
  g.columns = {year};
  g.query = &k_years;
  g.lock_read = &k_year_lock;
  g.insert = &k_year_ins;
  g.update = nullptr;
  g.remove = &k_year_del;
  g.remove_all = nullptr;
  g.checks.clear();
  g.defaults = nullptr;
  QVTransaction screen(def);
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& grid = *screen.grids.front();
  down(screen);
  d.run("type 2021; tab; type 2019; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(grid.live_rows(), 3);    // 2019, 2021 and the insert row
  EXPECT_EQ(grid.ActiveRow(), 1);    // the typed year is found among the rows
  EXPECT_EQ(screen.qv_mode, "UPD");
  d.run("esc");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVT_YR WHERE Code = 1"), "2");
  EXPECT_EQ(other_->query("SELECT Yr FROM QVT_YR WHERE Code = 1 AND Yr = 2021"), "2021");
}

// A line the database refuses (a trigger) after other lines of the same
// record were written: a line inserted, one inserted and deleted again, a
// stored one changed and then deleted. Nothing of them is stored while the
// refusal is said;
// allowed, the next Confirmar writes them again as they were last written
// (a line deleted after its insert or its change stays away) with the line
// refused, and the record's lines are stored as on screen.
TEST_P(GridLevel, ARefusedLineTakesTheRecordsEarlierLinesBackAndTheNextConfirmarWritesThemAgain) {
  const bool sqlite = GetParam() == Backend::SQLite;
  db_->exec("DELETE FROM QVT_REF");
  if (sqlite) {
    db_->exec("CREATE TRIGGER QVT_REFUSED BEFORE INSERT ON QVT_LIN WHEN NEW.Line = 40 "
              "BEGIN SELECT RAISE(ABORT, 'no'); END");
  } else {
    db_->exec("CREATE FUNCTION qvt_refused() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
              "RAISE EXCEPTION 'no se graba'; END $$");
    db_->exec("CREATE TRIGGER qvt_refused BEFORE INSERT ON QVT_LIN FOR EACH ROW WHEN (NEW.Line = 40) "
              "EXECUTE FUNCTION qvt_refused()");
  }
  QVTransaction screen(lines_screen());
  FormDriver d(screen);
  into_grid(d, screen, 1);
  CQvSubTrn& g = *screen.grids.front();
  down(screen, 2);
  d.run("type 30; tab; type treinta; tab; type 3.25; tab; type 50; tab; type cincuenta; tab; type 5; tab");
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  screen.KeyPress(qvkey::k_up);
  d.answer(Answer::Yes);
  d.run("click cCT998B5");  // 50 goes
  screen.KeyPress(qvkey::k_up);
  screen.KeyPress(qvkey::k_up);
  ASSERT_EQ(g.ActiveRow(), 1);
  d.recorder().shown.clear();
  d.run("tab; type otro; tab; tab");  // 10 changed
  ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
  screen.KeyPress(qvkey::k_up);
  ASSERT_EQ(g.ActiveRow(), 1);
  d.answer(Answer::Yes);
  d.run("click cCT998B5");  // and then deleted
  ASSERT_EQ(shown(g), "20 VEINTE 2.00, 30 TREINTA 3.25, _");
  d.recorder().shown.clear();
  down(screen, 2);
  d.run("type 40; tab; type cuarenta; tab; type 4; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_update_failed_text}));
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 VEINTE 2.00");
  EXPECT_EQ(shown(g), "20 VEINTE 2.00, 30 TREINTA 3.25, 40 CUARENTA 4.00");
  db_->exec(sqlite ? "DROP TRIGGER QVT_REFUSED" : "DROP TRIGGER qvt_refused ON QVT_LIN");
  d.run("click cCT998B3");
  EXPECT_EQ(d.boxes().size(), 1u) << d.boxes().back();
  d.run("click cCT998B4");
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(stored(1), "20 VEINTE 2.00, 30 TREINTA 3.25, 40 CUARENTA 4.00");
}

INSTANTIATE_TEST_SUITE_P(Backends, GridLevel, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Rows held by another workstation (PostgreSQL answers a held row at once).
class GridLevelLocks : public GridLevel {};

TEST_P(GridLevelLocks, AHeldRowIsReportedAndAViewedOneIsNotLeftLocked) {
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Descr FROM QVT_LIN WHERE Code = 1 AND Line = 10 FOR UPDATE"))
      << holder.last_error();
  {
    QVTransaction screen(lines_screen());
    FormDriver d(screen);
    into_grid(d, screen, 1);
    CQvSubTrn& g = *screen.grids.front();
    // What is typed over it stays typed; its write says it reserved.
    d.run("tab; type otro");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    d.run("tab; tab");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    EXPECT_EQ(g.ActiveColumn, 3);
    EXPECT_EQ(qv_upper(g.text("A4Descr")), "OTRO");

    // The delete of a held row is refused the same way (the move off the
    // line typed over says it reserved again, the line kept as typed).
    d.recorder().shown.clear();
    screen.KeyPress(qvkey::k_down);
    screen.KeyPress(qvkey::k_up);
    d.run("click cCT998B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro", "Registro reservado por otro"}));
    holder.commit();

    // Row 20 is read for update by its key's validation, then the screen closes.
    d.recorder().shown.clear();
    screen.KeyPress(qvkey::k_down);
    d.run("backtab; type visto");
    EXPECT_TRUE(screen.holds_lock());
    d.answer(Answer::Yes);  // the edit typed over it dropped
    d.run("click cCT998B4");
    EXPECT_TRUE(screen.released);
  }
  EXPECT_TRUE(holder.exec("SELECT Descr FROM QVT_LIN WHERE Code = 1 AND Line = 20 FOR UPDATE NOWAIT"))
      << holder.last_error();
  holder.commit();
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 VEINTE 2.00");  // the unwritten edit was dropped
}

// A header's delete refused after its first write keeps nothing of it: a
// row of a table deleted with it is back, and closing commits nothing.
TEST_P(GridLevelLocks, AHeaderDeleteRefusedAfterItsFirstWriteIsRolledBackWhole) {
  static const StatementDef refs = {"T098830", "SELECT Code, Line FROM QVT_REF WHERE Code = ? ORDER BY Code, Line",
                                    {b_short(2), b_short(3)}, {b_short(2)}, 10};
  static const StatementDef ref_lock = {"T098831", "SELECT Code, Line FROM QVT_REF WHERE Code = ? AND Line = ? FOR UPDATE",
                                        {b_short(2), b_short(3)}, {b_short(2), b_short(3)}};
  static const StatementDef ref_del = {"T098832", "DELETE FROM QVT_REF WHERE Code = ? AND Line = ?", {},
                                       {b_short(2), b_short(3)}};
  QVTrnDefinition def = lines_screen();
  def.cascades = {{.table = "QVT_REF", .rows = &refs, .lock_read = &ref_lock, .remove = &ref_del}};
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Descr FROM QVT_LIN WHERE Code = 1 AND Line = 10 FOR UPDATE"))
      << holder.last_error();
  {
    QVTransaction screen(def);
    FormDriver d(screen);
    d.open();
    d.answer(Answer::Yes);
    d.run("type 1; tab; click cCT998B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?",
                                                   "Registro reservado por otro"}));
    EXPECT_EQ(screen.qv_mode, "UPD");
    EXPECT_EQ(screen.qv_after_trn, 0);
    d.run("click cCT998B4");
    EXPECT_TRUE(screen.released);
  }
  holder.commit();
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVT_REF WHERE Code = 1"), "1");
  EXPECT_EQ(other_->query("SELECT Name FROM QVT_HDR WHERE Code = 1"), "UNO");
  EXPECT_EQ(stored(1), "10 DIEZ 1.50, 20 VEINTE 2.00");

  // Nothing held, it goes whole.
  QVTransaction screen(def);
  FormDriver d(screen);
  d.open();
  d.answer(Answer::Yes);
  d.run("type 1; tab; click cCT998B5");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVT_REF WHERE Code = 1"), "0");
  EXPECT_EQ(stored(1), "");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, GridLevelLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
