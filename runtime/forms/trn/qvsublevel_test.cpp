// Single-record sub-levels on a small screen of groups, their items (keyed
// by group, kind and number) and the item's lines in a grid, driven headless
// on either server: the key read with its lock and the mode by existence,
// moves within the group, the write and its commit at the header, the
// entered mark, deletes with their check and question, the lookups every
// level shares, a key put by a list read before any write, the grid under
// the item, a line the database refuses, and rows another workstation
// holds.
#include "runtime/forms/trn/qvsublevel.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/data/qvdatapr.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"
#include "testing/trn/sublevelscreen.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

class SubLevel : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP();
    create_sublevel_tables(*db_);
    other_ = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), true);
  }
  void TearDown() override {
    other_.reset();
    db_.reset();
    QVApplication::get().reset();
  }
  // An item as another workstation sees it: "DIEZ S", or "" when none.
  std::string stored(int code, const std::string& kind, int item) {
    std::string where = " FROM QVS_ITM WHERE Code = " + std::to_string(code) + " AND Kind = '" + kind +
                        "' AND Item = " + std::to_string(item);
    if (other_->query("SELECT Item" + where).empty()) return "";
    return qv_rtrim(other_->query("SELECT Descr" + where)) + " " + qv_rtrim(other_->query("SELECT Flag" + where));
  }
  // The item on screen: "A 10 DIEZ S".
  static std::string shown(QVTransaction& s) {
    return s.text("A3Kind") + " " + s.number("A4Item").to_string(0) + " " + s.text("A5Descr") + " " +
           s.text("A6Flag");
  }
  // Opens the screen on group `code` with the focus on the item's kind.
  void into_item(FormDriver& d, QVTransaction& screen, int code) {
    d.open();
    d.run("type " + std::to_string(code) + "; tab; tab");
    ASSERT_EQ(d.focused(), "CT997A3") << (d.boxes().empty() ? "" : d.boxes().front());
    ASSERT_EQ(screen.qv_curr_level, 301);
  }
  // Every new line (a row of QVS_ROW) refused by the database, by a trigger
  // of its own, until the trigger is dropped.
  void refuse_new_lines() {
    const bool sqlite = GetParam() == Backend::SQLite;
    if (!sqlite && !refusal_declared_)
      db_->exec("CREATE FUNCTION qvs_refused() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "RAISE EXCEPTION 'no se graba'; END $$");
    refusal_declared_ = true;
    db_->exec(sqlite ? "CREATE TRIGGER QVS_REFUSED BEFORE INSERT ON QVS_ROW BEGIN SELECT RAISE(ABORT, 'no'); END"
                     : "CREATE TRIGGER qvs_refused BEFORE INSERT ON QVS_ROW FOR EACH ROW EXECUTE FUNCTION qvs_refused()");
  }
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<RawConnection> other_;
  bool refusal_declared_ = false;
};

TEST_P(SubLevel, TheKeyIsReadAndDecidesTheModeWithinTheGroup) {
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  // The group's first item is shown, not yet read with its lock.
  EXPECT_EQ(shown(screen), "A 10 DIEZ S");
  EXPECT_EQ(screen.qv_mode, "UPD");

  struct Case {
    std::string kind;
    int item;
    std::string mode, shows;
  };
  const Case cases[] = {
      {"A", 20, "UPD", "A 20 VEINTE N"},
      {"B", 5, "UPD", "B 5 CINCO N"},
      {"B", 10, "INS", "B 10  N"},  // a new item gets the defaults
      {"a", 10, "UPD", "A 10 DIEZ S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind + std::to_string(c.item));
    d.recorder().shown.clear();
    screen.control("CT997A3")->SetFocus();
    d.run("type " + c.kind + "; tab; type " + std::to_string(c.item) + "; tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(d.focused(), "CT997A5");
    EXPECT_EQ(screen.qv_mode, c.mode);
    EXPECT_EQ(shown(screen), c.shows);
  }
  // Item 0 is new and refused by the key's rule; the focus stays.
  d.recorder().shown.clear();
  screen.control("CT997A3")->SetFocus();
  d.run("type A; tab; type 0; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"El Código debe ser Mayor que Cero"}));
  EXPECT_EQ(d.focused(), "CT997A4");
  // The key refused is read again when another is typed over it.
  d.recorder().shown.clear();
  d.run("type 20; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");

  // Group 2 has no items: a blank new one, and group 1's key of the same
  // item is no item of group 2.
  d.recorder().shown.clear();
  d.esc();
  EXPECT_EQ(d.focused(), "CT997A1");
  EXPECT_EQ(screen.qv_curr_level, 300);
  d.run("type 2; tab; tab; type A; tab; type 10; tab");
  EXPECT_EQ(screen.qv_mode, "INS");
  EXPECT_EQ(shown(screen), "A 10  N");
}

TEST_P(SubLevel, TheLevelsHeadingsStandWhereItPutsThem) {
  QVTransaction screen(sublevel_screen());
  struct Case {
    const char* name;
    const char* caption;
    int left, top, page;  // page 0: on the form
  } cases[] = {{"lblCT997Items", "Items:", 8, 100, 0}, {"lblCT997Nota", "Nota", 100, 50, 2}};
  CQVTab* frame = screen.sublevels.front()->frame;
  ASSERT_NE(frame, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QVControl* l = screen.control(c.name);
    ASSERT_NE(dynamic_cast<CQVLabel*>(l), nullptr);
    EXPECT_EQ(l->Caption, c.caption);
    EXPECT_EQ(l->Left, c.left);
    EXPECT_EQ(l->Top, c.top);
    bool on_page = false;
    for (int p = 1; p <= 2; ++p)
      for (int i = 1; i <= frame->QvPages(p).count(); ++i)
        if (frame->QvPages(p).at(i) == l) on_page = p == c.page;
    bool on_form = false;
    for (const auto& own : screen.controls()) on_form = on_form || own.get() == l;
    EXPECT_EQ(on_page, c.page != 0);
    EXPECT_EQ(on_form, c.page == 0);
  }
}

TEST_P(SubLevel, MovesRunWithinTheHeadersRecord) {
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  struct Step {
    void (QVTransaction::*move)();
    std::string shows;
  };
  const Step steps[] = {{&QVTransaction::DoNext, "A 20 VEINTE N"},     {&QVTransaction::DoNext, "B 5 CINCO N"},
                        {&QVTransaction::DoNext, "B 5 CINCO N"},       {&QVTransaction::DoPrevious, "A 20 VEINTE N"},
                        {&QVTransaction::DoFirst, "A 10 DIEZ S"},      {&QVTransaction::DoPrevious, "A 10 DIEZ S"},
                        {&QVTransaction::DoLast, "B 5 CINCO N"}};
  for (const Step& s : steps) {
    (screen.*s.move)();
    EXPECT_EQ(shown(screen), s.shows);
    EXPECT_EQ(screen.qv_mode, "UPD");
    EXPECT_EQ(screen.number("A1Code"), Decimal(1));  // the group stays
    EXPECT_EQ(d.focused(), "CT997A3");
  }
}

TEST_P(SubLevel, AWriteIsCommittedWhenAHeaderFieldTakesTheFocus) {
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  // An update: the last field passes the hidden write control.
  d.run("type A; tab; type 20; tab; type nuevo; tab; type s; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(screen.qv_after_trn, 1);
  EXPECT_EQ(screen.qv_atrn_mode, "UPD");
  // An insert, confirmed: the key then takes the focus with a new blank item.
  // An insert, confirmed: the grid under it takes the focus, and the
  // item's key then offers a new blank item.
  d.run("click CT997A3; type b; tab; type 7; tab");
  EXPECT_EQ(d.focused(), "CT997A5");  // the first page again
  d.run("type siete");
  d.run("click cCT997B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(d.focused(), "cCT997S9");
  d.esc();
  EXPECT_EQ(d.focused(), "CT997A3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(d.focused(), "CT997A3");
  EXPECT_EQ(shown(screen), " 0  ");
  EXPECT_EQ(screen.qv_mode, "INS");
  if (GetParam() == Backend::PostgreSQL) {
    EXPECT_EQ(stored(1, "B", 7), "");  // not committed yet
  }

  d.esc();  // the header's key: the commit point
  EXPECT_EQ(d.focused(), "CT997A1");
  EXPECT_EQ(screen.qv_after_trn, 0);
  EXPECT_EQ(screen.qv_curr_level, 300);
  EXPECT_EQ(stored(1, "A", 20), "NUEVO S");
  EXPECT_EQ(stored(1, "B", 7), "SIETE N");
}

// After an item is inserted, the new blank item that follows has its key
// validated first when a click reaches a later field of the level: the
// key's rule refuses the blank item with its message, and nothing typed
// from there is stored under it.
TEST_P(SubLevel, AClickIntoTheNewItemAfterAnInsertValidatesItsKeyFirst) {
  {
    QVTransaction screen(sublevel_screen());
    FormDriver d(screen);
    into_item(d, screen, 1);
    d.run("type b; tab; type 7; tab; type siete; click cCT997B3");
    ASSERT_EQ(d.focused(), "cCT997S9") << (d.boxes().empty() ? "" : d.boxes().front());
    ASSERT_TRUE(d.boxes().empty()) << d.boxes().front();
    d.run("click CT997A5");
    EXPECT_EQ(screen.qv_mode, "INS");
    EXPECT_EQ(d.boxes(), std::vector<std::string>{"El Código debe ser Mayor que Cero"});
    EXPECT_NE(d.focused(), "CT997A5");
    d.run("type otro; tab; type s; tab; tab");
    screen.ReleaseAll();
  }
  EXPECT_EQ(stored(1, "B", 7), "SIETE N");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_ITM WHERE Item = 0"), "0");
}

TEST_P(SubLevel, ALevelNotEnteredIsPassedUntouched) {
  // A stored value the item's rule refuses: validating the item would stop.
  other_->exec("UPDATE QVS_ITM SET Flag = 'X' WHERE Code = 1 AND Kind = 'A' AND Item = 10");
  {
    QVTransaction screen(sublevel_screen());
    FormDriver d(screen);
    d.open();
    d.run("type 1; tab; type cambiado");
    d.run("click cCT997B3");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(d.focused(), "CT997A3");  // the header confirmed goes on to the item
    EXPECT_FALSE(screen.sublevels.front()->qvinlvl);
    // The grid reached past the item's fields: they pass unchecked.
    d.run("click CT997A2; type otra vez");
    screen.focus_control(*screen.sublevels.front()->grids.front());
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(d.focused(), "cCT997S9");
    // Typing in the item's key enters it: its fields are checked then.
    d.run("click CT997A3; type A; tab; type 10; tab");
    d.run("click cCT997B3");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Marca S o N"}));
    EXPECT_EQ(d.focused(), "CT997A6");
    d.run("click cCT997B4");
  }
  EXPECT_EQ(qv_rtrim(other_->query("SELECT Name FROM QVS_GRP WHERE Code = 1")), "OTRA VEZ");
  EXPECT_EQ(stored(1, "A", 10), "DIEZ X");
}

TEST_P(SubLevel, DeletesAreCheckedAndTakeTheItemsLines) {
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  // A 20 is referred to: refused with the pattern's text.
  d.run("type A; tab; type 20; tab");
  d.run("click cCT997B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Eliminación no válida, hay información en %1 Referencias "}));
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(d.focused(), "CT997A3");

  // A 10 goes with its lines; the next item is shown.
  d.recorder().shown.clear();
  d.run("type A; tab; type 10; tab");
  d.answer(Answer::Yes);
  d.run("click cCT997B5");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?"}));
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");
  EXPECT_EQ(screen.qv_after_trn, 1);

  // The answer No keeps the item.
  d.recorder().shown.clear();
  d.run("type B; tab; type 5; tab");
  d.answer(Answer::No);
  d.run("click cCT997B5");
  EXPECT_EQ(shown(screen), "B 5 CINCO N");
  d.run("click cCT997B4");  // closing commits the delete
  EXPECT_EQ(stored(1, "A", 10), "");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_ROW WHERE Code = 1 AND Kind = 'A' AND Item = 10"), "0");
  EXPECT_EQ(stored(1, "B", 5), "CINCO N");
}

TEST_P(SubLevel, AKeyPutByAListIsReadBeforeAnythingIsWrittenUnderIt) {
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  d.run("type A; tab; type 10; tab; type otro; tab");
  EXPECT_EQ(screen.text("A5Descr"), "OTRO");
  // F4 on the item number hands back 20: A 10's values must not be written
  // under A 20's key.
  screen.control("CT997A4")->SetFocus();
  screen.DoPrompt();
  EXPECT_TRUE(screen.sublevels.front()->qvinlvl);
  d.answer(Answer::Yes);  // dropping A 10's unsaved change
  screen.sublevels.front()->WriteLevel();
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");
  // The selection at the level puts B 5, shown from the navigation; its
  // write reads it with its lock first.
  screen.DoSelect();
  EXPECT_EQ(shown(screen), "B 5 CINCO N");
  EXPECT_TRUE(screen.sublevels.front()->WriteLevel());
  d.run("click cCT997B4");
  EXPECT_EQ(stored(1, "A", 10), "DIEZ S");
  EXPECT_EQ(stored(1, "A", 20), "VEINTE N");
  EXPECT_EQ(stored(1, "B", 5), "CINCO N");
}

// F4 reaches the level's fields though no header field has a list.
TEST_P(SubLevel, F4OpensTheListOfTheLevelsField) {
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  d.run("type A; tab; key F4");
  EXPECT_EQ(d.focused(), "CT997A4");
  EXPECT_EQ(screen.number("A4Item"), Decimal(20));
  d.run("tab");
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");
  d.run("click cCT997B4");
}

TEST_P(SubLevel, ARecordTheLevelMayNotShowIsShownByNoMoveNorSelection) {
  // Kind B is kept out; the selection chooses B 5.
  QVTrnDefinition def = sublevel_screen();
  def.sublevels.front().show_rule = [](QVTransaction& t) {
    if (t.text("A3Kind") != "B") return true;
    qv_errmw("Tipo reservado");
    return false;
  };
  QVTransaction screen(def);
  FormDriver d(screen);
  into_item(d, screen, 1);
  d.run("type A; tab; type 20; tab");
  ASSERT_EQ(shown(screen), "A 20 VEINTE N");
  d.recorder().shown.clear();
  screen.DoSelect();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Tipo reservado"}));
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");
  d.recorder().shown.clear();
  screen.DoNext();
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Tipo reservado"}));
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");
  d.run("click cCT997B4");
}

TEST_P(SubLevel, TheGridUnderTheItemHoldsItsLines) {
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  CQvSubTrn& g = *screen.sublevels.front()->grids.front();
  EXPECT_EQ(g.live_rows(), 3);  // lines 1 and 2 of A 10, and the insert row
  // A new item has no lines.
  d.run("type B; tab; type 8; tab");
  EXPECT_EQ(g.live_rows(), 1);
  // A 10 again: a line typed on its insert row goes under the whole key.
  d.recorder().shown.clear();
  screen.control("CT997A3")->SetFocus();
  d.answer(Answer::Yes);
  d.run("type A; tab; type 10; tab; tab; tab");
  ASSERT_EQ(d.focused(), "cCT997S9") << (d.boxes().empty() ? "" : d.boxes().front());
  EXPECT_EQ(screen.qv_curr_level, 302);
  screen.KeyPress(qvkey::k_down);
  screen.KeyPress(qvkey::k_down);
  d.run("type 3; tab; type 4.5; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.esc();  // up to the item's key, then to the header's
  EXPECT_EQ(d.focused(), "CT997A3");
  EXPECT_EQ(screen.qv_curr_level, 301);
  d.esc();
  EXPECT_EQ(d.focused(), "CT997A1");
  EXPECT_EQ(Decimal::from_text(other_->query(
                "SELECT Qty FROM QVS_ROW WHERE Code = 1 AND Kind = 'A' AND Item = 10 AND Line = 3")),
            Decimal::from_text("4.5"));
  // A group without items shows a new blank one: its grid is not entered
  // before the item is stored.
  d.run("type 2; tab");
  screen.focus_control(g);
  EXPECT_EQ(d.focused(), "CT997A3");
  EXPECT_EQ(g.live_rows(), 1);
}

// Held on its caller's item, the level shows only that item, never the
// group's first one, stays on it for every move, creates it when missing
// and then goes on with it in update; the grid's follow-up step sees each
// row written and deleted.
TEST_P(SubLevel, AHeldItemIsTheOnlyOneTheLevelShows) {
  QVTrnDefinition def = sublevel_screen();
  def.sublevels.front().held_key = std::vector<QVValue>{std::string("A"), Decimal(20)};
  std::vector<std::string> steps;
  def.sublevels.front().grids.front().after_write = [&steps](CQvSubTrn& row, Mode mode) {
    steps.push_back(std::string(mode_code(mode)) + " " + row.number("A7Line").to_string(0));
  };
  QVTransaction screen(def);
  FormDriver d(screen);
  d.open();
  d.run("type 1; tab; tab");
  EXPECT_EQ(d.focused(), "CT997A5");  // the key can't be typed: the focus passes it
  EXPECT_TRUE(screen.control("CT997A3")->ReadOnly);
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");
  EXPECT_EQ(screen.qv_mode, "UPD");
  for (void (QVTransaction::*move)() : {&QVTransaction::DoFirst, &QVTransaction::DoNext, &QVTransaction::DoLast}) {
    (screen.*move)();
    EXPECT_EQ(shown(screen), "A 20 VEINTE N");
  }
  // A group without it: the item is created under the held key and, once
  // stored, read again in update.
  screen.key_field->SetFocus();
  d.run("type 2; tab; tab");
  EXPECT_EQ(shown(screen), "A 20  N");
  EXPECT_EQ(screen.qv_mode, "INS");
  d.run("type nuevo; tab; type s; tab");
  ASSERT_EQ(d.focused(), "cCT997S9") << (d.boxes().empty() ? "" : d.boxes().front());
  d.run("type 1; tab; type 3; tab");
  screen.KeyPress(qvkey::k_up);
  d.answer(Answer::Yes);
  screen.DoDelete();
  EXPECT_TRUE(d.boxes().size() == 1) << (d.boxes().empty() ? "" : d.boxes().back());
  EXPECT_EQ(steps, (std::vector<std::string>{"INS 1", "DLT 1"}));
  screen.control("CT997A5")->SetFocus();
  EXPECT_EQ(screen.qv_mode, "UPD");
  EXPECT_EQ(shown(screen), "A 20 NUEVO S");
  d.run("esc; esc");
  EXPECT_EQ(stored(2, "A", 20), "NUEVO S");
}

TEST_P(SubLevel, AfterACommitTheRecordIsReadAgainBeforeItsNextWrite) {
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  d.run("type A; tab; type 20; tab; type mio");
  // A program the screen ran committed the connection; another station
  // then changed the item.
  qv_commit();
  screen.sublevels.front()->LockLost();
  other_->exec("UPDATE QVS_ITM SET Descr = 'AJENO' WHERE Code = 1 AND Kind = 'A' AND Item = 20");
  d.run("click cCT997B3");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  d.run("click cCT997B4");
  EXPECT_EQ(stored(1, "A", 20), "AJENO N");
}

// Another station changes the item's flag while the clerk types its
// description: after a commit the screen ran (on both drivers: the lock
// went with it), or at once on SQLite, where the item is read without a
// lock. The item's write says "Registro reservado por otro" once and takes
// the item as it now is with the description typed over it; the next
// Confirmar stores the description with the other's flag kept.
TEST_P(SubLevel, AChangedItemIsMetOnceAndStoredOverTheOthersChange) {
  for (bool committed : {true, false}) {
    SCOPED_TRACE(committed ? "after a commit" : "meanwhile");
    if (!committed && GetParam() != Backend::SQLite) continue;  // the item's lock holds it there
    QVApplication::get().reset();
    other_->exec("UPDATE QVS_ITM SET Descr = 'VEINTE', Flag = 'N' WHERE Code = 1 AND Kind = 'A' AND Item = 20");
    QVTransaction screen(sublevel_screen());
    FormDriver d(screen);
    into_item(d, screen, 1);
    d.run("type A; tab; type 20; tab; type mio");
    if (committed) {
      qv_commit();
      screen.sublevels.front()->LockLost();
    }
    other_->exec("UPDATE QVS_ITM SET Flag = 'S' WHERE Code = 1 AND Kind = 'A' AND Item = 20");
    d.run("click cCT997B3");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
    EXPECT_EQ(shown(screen), "A 20 MIO S");
    d.run("click cCT997B3");
    d.run("click cCT997B4");
    EXPECT_EQ(d.boxes().size(), 1u) << d.boxes().back();
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(stored(1, "A", 20), "MIO S");
  }
}

// Another station deletes item A 20 while the clerk types its description
// (on SQLite, where the item is read without a lock): the item's write says
// "No se encontró el registro", never that it is reserved, and stores
// nothing; Salir asks once, Sí closes with the item still gone.
TEST_P(SubLevel, AnItemDeletedMeanwhileIsSaidGone) {
  if (GetParam() != Backend::SQLite) GTEST_SKIP() << "the item's lock holds it there";
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  into_item(d, screen, 1);
  d.run("type A; tab; type 20; tab; type mio");
  ASSERT_TRUE(other_->exec("DELETE FROM QVS_ROW WHERE Code = 1 AND Kind = 'A' AND Item = 20")) << other_->last_error();
  ASSERT_TRUE(other_->exec("DELETE FROM QVS_ITM WHERE Code = 1 AND Kind = 'A' AND Item = 20")) << other_->last_error();
  d.run("click cCT997B3");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_not_found_text}));
  d.answer(Answer::Yes);
  d.run("click cCT997B4");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_not_found_text, k_trn_discard_text}));
  EXPECT_TRUE(screen.released);
  EXPECT_EQ(stored(1, "A", 20), "");
}

// Group 1 opened shows its first item, A 10; another station then deletes
// it with its lines. The clerk types A 10: "No se encontró el registro",
// once, the item not made again. Salir, the close box or Esc asks
// "¿Descarta modificaciones? (S/N)": No keeps the screen, Sí closes it with
// A 10 still gone. Passing the key again after the message makes a new item, as
// a key never stored (B 10) makes one, without a word.
TEST_P(SubLevel, AnItemShownThenDeletedIsSaidGoneWhenItsKeyIsTyped) {
  enum class Way { salir, close_box, esc, again };
  for (Way way : {Way::salir, Way::close_box, Way::esc, Way::again}) {
    SCOPED_TRACE(static_cast<int>(way));
    QVApplication::get().reset();
    other_->exec("DELETE FROM QVS_ITM WHERE Code = 1 AND Kind = 'A' AND Item = 10");
    other_->exec("INSERT INTO QVS_ITM (Code, Kind, Item, Descr, Flag) VALUES (1, 'A', 10, 'DIEZ', 'S')");
    QVTransaction screen(sublevel_screen());
    FormDriver d(screen);
    into_item(d, screen, 1);
    ASSERT_EQ(shown(screen), "A 10 DIEZ S");
    ASSERT_TRUE(other_->exec("DELETE FROM QVS_ROW WHERE Code = 1 AND Kind = 'A' AND Item = 10")) << other_->last_error();
    ASSERT_TRUE(other_->exec("DELETE FROM QVS_ITM WHERE Code = 1 AND Kind = 'A' AND Item = 10")) << other_->last_error();
    d.run("type A; tab; type 10; tab");
    ASSERT_EQ(d.boxes(), (std::vector<std::string>{k_trn_not_found_text}));
    EXPECT_EQ(d.focused(), "CT997A4");
    std::vector<std::string> said{k_trn_not_found_text};
    if (way == Way::again) {
      // Told, the clerk passes the key again: a new item, as B 10 is.
      d.run("tab");
      EXPECT_EQ(d.boxes(), said);
      EXPECT_EQ(screen.qv_mode, "INS");
      EXPECT_EQ(shown(screen), "A 10  N");
      screen.control("CT997A3")->SetFocus();
      d.run("type B; tab; type 10; tab");
      EXPECT_EQ(d.boxes(), said);
      EXPECT_EQ(shown(screen), "B 10  N");
      screen.ReleaseAll();
      EXPECT_EQ(stored(1, "A", 10), "");
      continue;
    }
    auto leave = [&] {
      if (way == Way::salir) d.run("click cCT997B4");
      if (way == Way::close_box) screen.QueryUnload();
      if (way == Way::esc) d.esc();
    };
    d.answer(Answer::No);
    leave();
    said.push_back(k_trn_discard_text);
    EXPECT_EQ(d.boxes(), said);
    EXPECT_FALSE(screen.released);
    EXPECT_EQ(screen.qv_curr_level, 301);
    d.answer(Answer::Yes);
    leave();
    said.push_back(k_trn_discard_text);
    EXPECT_EQ(d.boxes(), said);
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(stored(1, "A", 10), "");
    EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_ROW WHERE Code = 1 AND Kind = 'A' AND Item = 10"), "0");
  }
}

// A level whose reads return, and whose insert takes, the columns in an
// order of their own (the item before the kind), and whose moves bound each
// key column on its own.
TEST_P(SubLevel, ColumnsInTheTablesOrderAndMovesBoundedColumnByColumn) {
  QVTrnDefinition def = sublevel_screen();
  QVTrnSubLevelDefinition& s = def.sublevels.front();
  s.column_order = {"A1Code", "A4Item", "A3Kind", "A5Descr", "A6Flag"};
  s.navigation_bounds = true;
  s.lock_read = &qv_trn_statement(
      "TSUB1", "SELECT Code, Item, Kind, Descr, Flag FROM QVS_ITM WHERE Code = ? AND Kind = ? AND Item = ? FOR UPDATE OF Descr, Flag",
      s.attrs, s.column_order, {"A1Code", "A3Kind", "A4Item"});
  s.navigation = &qv_trn_statement(
      "TSUB2",
      "SELECT Code, Item, Kind, Descr, Flag FROM QVS_ITM WHERE Code = ? AND Kind >= ? AND Item >= ? ORDER BY Code, Kind, Item",
      s.attrs, s.column_order, {"A1Code", "A3Kind", "A4Item"});
  s.insert = &qv_trn_statement("TSUB3", "INSERT INTO QVS_ITM (Code, Item, Kind, Descr, Flag) VALUES (?, ?, ?, ?, ?)",
                               s.attrs, {}, s.column_order);
  s.checks.clear();
  QVTransaction screen(def);
  FormDriver d(screen);
  into_item(d, screen, 1);
  EXPECT_EQ(shown(screen), "A 10 DIEZ S");
  screen.DoNext();
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");
  d.run("type A; tab; type 20; tab");
  EXPECT_EQ(shown(screen), "A 20 VEINTE N");  // read by its key
  // A new item stored column by column in the insert's order.
  screen.control("CT997A3")->SetFocus();
  d.run("type B; tab; type 30; tab; type treinta; tab; type s; tab");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  // Deleting A 20: the next item shown is the first whose kind and item are
  // each at or above A and 20, B 30; B 5 sorts before it but its item is
  // below 20.
  screen.control("CT997A3")->SetFocus();
  d.run("type A; tab; type 20; tab");
  d.answer(Answer::Yes);
  d.run("click cCT997B5");
  EXPECT_EQ(shown(screen), "B 30 TREINTA S");
  d.run("click cCT997B4");
  EXPECT_EQ(stored(1, "B", 30), "TREINTA S");
  EXPECT_EQ(stored(1, "A", 20), "");
}

// The rules the header, the sub-level and the grid share, one table of
// cases over the three levels: the lookup chain (a row found, a value
// without its row, its step on a found row) and the delete's own question.
enum class Level { header, sublevel, grid };
const char* name_of(Level l) { return l == Level::header ? "header" : l == Level::sublevel ? "sub-level" : "grid"; }

// Every level looks a label up by one of its values into a looked-up
// attribute whose new-record value is "?", and counts its found rows.
int found_steps = 0;

QVTrnLookup label_lookup(const char* id, const char* sql, const char* shows) {
  return {.id = id, .sql = sql, .shows = {shows}, .on_found = [](QVTransaction&) { ++found_steps; }};
}

QVTrnDefinition labelled_screen() {
  QVTrnDefinition d = sublevel_screen();
  d.looked_up = {{.var = "A9HLabel", .width = 12, .initial = std::string("?")}};
  d.fields[1].lookup = label_lookup("T099790", "SELECT Label FROM QVS_LBL WHERE Ref = ?", "A9HLabel");
  d.delete_question = "¿Elimina el grupo?";
  QVTrnSubLevelDefinition& s = d.sublevels.front();
  s.looked_up = {{.var = "A10SLabel", .width = 12, .initial = std::string("?")}};
  s.fields[2].lookup = label_lookup("T099791", "SELECT Label FROM QVS_LBL WHERE Ref = ?", "A10SLabel");
  s.delete_question = "¿Elimina el item?";
  QVTrnGridDefinition& g = s.grids.front();
  g.looked_up = {{.var = "A11GLabel", .width = 12, .initial = std::string("?")}};
  g.columns.front().lookup = label_lookup("T099792", "SELECT Label FROM QVS_LBN WHERE Num = ?", "A11GLabel");
  g.columns.push_back({.var = "A11GLabel", .caption = "Etiqueta", .upper = true, .output = true});
  g.delete_question = "¿Elimina la línea?";
  return d;
}

// The labels the levels of the labelled screen look up.
void create_label_tables(TestDatabase& db, Backend backend) {
  // Codes compare without their trailing blanks, as the schema's texts do.
  std::string rtrim = backend == Backend::SQLite ? " COLLATE RTRIM" : "";
  db.exec("CREATE TABLE QVS_LBL (Ref CHAR(20)" + rtrim + " NOT NULL, Label CHAR(12), PRIMARY KEY (Ref))");
  db.exec("CREATE TABLE QVS_LBN (Num SMALLINT NOT NULL, Label CHAR(12), PRIMARY KEY (Num))");
  db.exec("INSERT INTO QVS_LBL VALUES ('UNO', 'Primero')");
  db.exec("INSERT INTO QVS_LBL VALUES ('DIEZ', 'Decena')");
  db.exec("INSERT INTO QVS_LBN VALUES (1, 'Linea uno')");
}

TEST_P(SubLevel, EveryLevelLooksUpByTheSameRules) {
  create_label_tables(*db_, GetParam());
  QVTransaction screen(labelled_screen());
  FormDriver d(screen);
  d.open();
  QVSubLevel& sub = *screen.sublevels.front();
  CQvSubTrn& grid = *sub.grids.front();
  struct Case {
    Level level;
    QVValue value;       // the looked-up field's value
    std::string shows;   // what its looked-up attribute then holds
    int steps;           // the lookup's steps on a found row
  };
  const Case cases[] = {
      // Found: the value as stored (a column in capitals only shows it so),
      // and the lookup's step runs.
      {Level::header, std::string("UNO"), "Primero", 1},
      {Level::sublevel, std::string("DIEZ"), "Decena", 1},
      {Level::grid, Decimal(1), "Linea uno", 1},
      // No row: back to the attribute's value in a new record, no step.
      {Level::header, std::string("NADA"), "?", 0},
      {Level::sublevel, std::string("NADA"), "?", 0},
      {Level::grid, Decimal(9), "?", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(name_of(c.level)) + " " + qv_text(c.value));
    found_steps = 0;
    bool passed = false;
    if (c.level == Level::grid) {
      const QVTrnGridColumn& column = grid.definition().columns.front();
      grid.a[column.var] = c.value;
      grid.a["A11GLabel"] = std::string("x");
      passed = grid.LookUp(column, false);
      EXPECT_EQ(qv_text(grid.a["A11GLabel"]), c.shows);
    } else {
      const QVTrnField& field = c.level == Level::header ? screen.definition().fields[1]
                                                         : screen.definition().sublevels.front().fields[2];
      const std::string& shown = field.lookup.shows.front();
      screen.a[field.var] = c.value;
      screen.a[shown] = std::string("x");
      passed = screen.LookUp(field, false);
      EXPECT_EQ(qv_text(screen.a[shown]), c.shows);
    }
    EXPECT_TRUE(passed);  // no lookup here needs its row
    EXPECT_EQ(found_steps, c.steps);
  }
}

TEST_P(SubLevel, EveryLevelAsksItsOwnDeleteQuestion) {
  struct Case {
    Level level;
    std::string question;
  };
  create_label_tables(*db_, GetParam());
  const Case cases[] = {
      {Level::header, "¿Elimina el grupo?"},
      {Level::sublevel, "¿Elimina el item?"},
      {Level::grid, "¿Elimina la línea?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(name_of(c.level));
    QVApplication::get().reset();
    QVTransaction screen(labelled_screen());
    FormDriver d(screen);
    d.open();
    if (c.level != Level::header) {
      d.run("type 1; tab; tab");
      ASSERT_EQ(d.focused(), "CT997A3");
    }
    if (c.level == Level::grid) {
      d.run("type A; tab; type 10; tab; tab; tab");
      ASSERT_EQ(d.focused(), "cCT997S9") << (d.boxes().empty() ? "" : d.boxes().front());
    }
    d.recorder().shown.clear();
    d.answer(Answer::No);
    screen.DoDelete();
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{c.question}));
    EXPECT_EQ(screen.qv_mode, "UPD");
    screen.DoEscape();
  }
  // Answered No, nothing went.
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_GRP"), "2");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_ITM"), "3");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_ROW"), "2");
}

// A line the database refuses for a reason of its own (a trigger) under a
// new item of a group whose name was changed: nothing of the group is
// stored, neither its name nor the item, while the message is said nor
// after Salir (asked, answered Yes); allowed, the next Confirmar stores the
// group's name, the item and its line as typed.
TEST_P(SubLevel, ARefusedLineCommitsNothingOfTheGroupNorItsItem) {
  const bool sqlite = GetParam() == Backend::SQLite;
  auto group = [this] { return qv_rtrim(other_->query("SELECT Name FROM QVS_GRP WHERE Code = 1")); };
  auto lines = [this] { return other_->query("SELECT COUNT(*) FROM QVS_ROW WHERE Code = 1 AND Kind = 'B'"); };
  auto allow = [&] { db_->exec(sqlite ? "DROP TRIGGER QVS_REFUSED" : "DROP TRIGGER qvs_refused ON QVS_ROW"); };
  for (bool allowed : {false, true}) {
    SCOPED_TRACE(allowed ? "allowed" : "left");
    QVApplication::get().reset();
    refuse_new_lines();
    {
      QVTransaction screen(sublevel_screen());
      FormDriver d(screen);
      d.open();
      d.run("type 1; tab; type nuevo; tab");
      ASSERT_EQ(d.focused(), "CT997A3");
      d.run("type b; tab; type 7; tab; type siete; click cCT997B3");
      ASSERT_EQ(d.focused(), "cCT997S9") << (d.boxes().empty() ? "" : d.boxes().front());
      d.run("type 3; tab; type 4.5; tab");
      EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_trn_update_failed_text}));
      EXPECT_EQ(group(), "UNO");
      EXPECT_EQ(stored(1, "B", 7), "");
      EXPECT_EQ(shown(screen), "B 7 SIETE N");
      if (allowed) {
        allow();
        d.run("click cCT997B3");
        EXPECT_EQ(d.boxes().size(), 1u) << d.boxes().back();
      }
      d.answer(Answer::Yes);
      d.run("click cCT997B4");
      EXPECT_TRUE(screen.released);
    }
    if (!allowed) allow();
    EXPECT_EQ(group(), allowed ? "NUEVO" : "UNO");
    EXPECT_EQ(stored(1, "B", 7), allowed ? "SIETE N" : "");
    EXPECT_EQ(lines(), allowed ? "1" : "0");
  }
}

// After a line refused under a new item, Esc in the grid is Salir: it asks
// "¿Descarta modificaciones? (S/N)" once, and Yes closes the screen with
// nothing of the group stored; No keeps the item and its line as typed,
// the focus in the grid, and the next Esc asks again.
TEST_P(SubLevel, EscAfterARefusalIsSalir) {
  refuse_new_lines();
  const std::vector<std::vector<Answer>> cases = {{Answer::Yes}, {Answer::No, Answer::Yes}};
  for (const std::vector<Answer>& answers : cases) {
    SCOPED_TRACE(answers.size());
    QVApplication::get().reset();
    QVTransaction screen(sublevel_screen());
    FormDriver d(screen);
    d.open();
    d.run("type 1; tab; type nuevo; tab; type b; tab; type 7; tab; type siete; click cCT997B3");
    ASSERT_EQ(d.focused(), "cCT997S9") << (d.boxes().empty() ? "" : d.boxes().front());
    d.run("type 3; tab; type 4.5; tab");
    ASSERT_EQ(d.boxes(), (std::vector<std::string>{k_trn_update_failed_text}));
    for (Answer answer : answers) {
      d.answer(answer);
      d.esc();
      if (answer == Answer::No) {
        EXPECT_FALSE(screen.released);
        EXPECT_EQ(d.focused(), "cCT997S9");
        EXPECT_EQ(shown(screen), "B 7 SIETE N");
      }
    }
    std::vector<std::string> said{k_trn_update_failed_text};
    said.insert(said.end(), answers.size(), k_trn_discard_text);
    EXPECT_EQ(d.boxes(), said);
    EXPECT_TRUE(screen.released);
    EXPECT_EQ(qv_rtrim(other_->query("SELECT Name FROM QVS_GRP WHERE Code = 1")), "UNO");
    EXPECT_EQ(stored(1, "B", 7), "");
  }
}

// A new line 3 refused under item A 10 of group 1, group and item left as
// read. Salir or Esc from the grid asks "¿Descarta modificaciones? (S/N)"
// once, about the line: Yes closes with nothing stored. A click out of the
// grid (into the group's name or the item's description) asks it, answered
// Yes: the lines show as stored, and the group and the item, as read, are
// then nothing to ask about: Salir closes the screen without a word,
// nothing stored. An item typed differently (A 10's description, or a new
// item B 7) stays on screen as typed when the click goes back into it, and
// is still asked about, once: Yes closes with nothing stored, No keeps it
// on screen as typed.
TEST_P(SubLevel, AfterYesOnTheLinesALevelLeftAsReadAsksNothing) {
  struct Case {
    const char* what;
    const char* item;   // typed into the item's fields, then Tab into its grid
    const char* click;  // out of the grid, or none: the screen left from it
    bool esc;           // left by Esc, not Salir
    Answer answer;      // to the question on leaving, when one is asked
    bool asked;
    const char* shown;  // the item on screen after the click
  };
  const char* as_read = "type A; tab; type 10; tab; tab; tab";
  const char* renamed = "type A; tab; type 10; tab; type otro; tab; tab";
  const char* added = "type B; tab; type 7; tab; type siete; tab; tab";
  const Case cases[] = {
      {"Salir from the grid", as_read, nullptr, false, Answer::Yes, true, ""},
      {"Esc from the grid", as_read, nullptr, true, Answer::Yes, true, ""},
      {"the group's name", as_read, "CT997A2", false, Answer::No, false, "A 10 DIEZ S"},
      {"the item's description", as_read, "CT997A5", false, Answer::No, false, "A 10 DIEZ S"},
      {"renamed, the group's name, Yes", renamed, "CT997A2", false, Answer::Yes, true, "A 10 OTRO S"},
      {"renamed, the item's description, No", renamed, "CT997A5", false, Answer::No, true, "A 10 OTRO S"},
      {"new, the item's description, Yes", added, "CT997A5", false, Answer::Yes, true, "B 7 SIETE N"},
      {"new, the item's description, No", added, "CT997A5", false, Answer::No, true, "B 7 SIETE N"},
  };
  refuse_new_lines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    QVTransaction screen(sublevel_screen());
    FormDriver d(screen);
    d.open();
    d.run("type 1; tab; tab");
    ASSERT_EQ(d.focused(), "CT997A3");
    d.run(c.item);
    ASSERT_EQ(d.focused(), "cCT997S9") << (d.boxes().empty() ? "" : d.boxes().front());
    // A 10's two lines stored, then the insert row; B 7 has none.
    const bool stored_item = c.item != added;
    if (stored_item) {
      screen.KeyPress(qvkey::k_down);
      screen.KeyPress(qvkey::k_down);
    }
    d.run("type 3; tab; type 4.5; tab");
    ASSERT_EQ(d.boxes(), (std::vector<std::string>{k_trn_update_failed_text}));
    std::vector<std::string> said{k_trn_update_failed_text};
    if (c.click) {
      d.answer(Answer::Yes);
      d.run(std::string("click ") + c.click);
      said.push_back(k_trn_discard_text);
      ASSERT_EQ(d.boxes(), said);
      EXPECT_EQ(d.focused(), c.click);
      EXPECT_EQ(screen.sublevels.front()->grids.front()->live_rows(), stored_item ? 3 : 1);  // and the insert row
      EXPECT_EQ(shown(screen), c.shown);
    }
    d.answer(c.answer);
    if (c.esc)
      d.esc();
    else
      d.run("click cCT997B4");
    if (c.asked) said.push_back(k_trn_discard_text);
    EXPECT_EQ(d.boxes(), said);
    const bool kept = c.asked && c.answer == Answer::No;
    EXPECT_EQ(screen.released, !kept);
    if (kept) {
      EXPECT_EQ(shown(screen), c.shown);
      screen.ReleaseAll();
    }
    EXPECT_EQ(qv_rtrim(other_->query("SELECT Name FROM QVS_GRP WHERE Code = 1")), "UNO");
    EXPECT_EQ(stored(1, "A", 10), "DIEZ S");
    EXPECT_EQ(stored(1, "B", 7), "");
    EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_ROW WHERE Code = 1"), "2");
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, SubLevel, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

// Rows held by another workstation (PostgreSQL answers a held row at once).
class SubLevelLocks : public SubLevel {};

TEST_P(SubLevelLocks, AHeldItemIsReportedAndAFailedWriteKeepsTheEarlierOnePending) {
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Descr FROM QVS_ITM WHERE Code = 1 AND Kind = 'A' AND Item = 20 FOR UPDATE"))
      << holder.last_error();
  QVTransaction screen(sublevel_screen());
  FormDriver d(screen);
  d.open();
  d.run("type 1; tab; type nuevo; tab");
  ASSERT_EQ(d.focused(), "CT997A3");
  d.run("type A; tab; type 20; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Registro reservado por otro"}));
  EXPECT_EQ(d.focused(), "CT997A4");
  d.recorder().shown.clear();
  d.run("click cCT997B5");  // nor can it be deleted
  holder.commit();

  // The group's write awaits its commit; an item inserted meanwhile
  // elsewhere makes this insert fail, which leaves the group's pending.
  d.recorder().shown.clear();
  screen.control("CT997A3")->SetFocus();
  d.run("type C; tab; type 1; tab; type uno");
  ASSERT_EQ(screen.qv_mode, "INS");
  ASSERT_EQ(screen.qv_after_trn, 1);
  other_->exec("INSERT INTO QVS_ITM VALUES (1, 'C', 1, 'OTRO', 'N')");
  d.run("click cCT997B3");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Ya existe el registro"}));
  EXPECT_EQ(screen.qv_after_trn, 1);
  d.run("click cCT997B4");
  EXPECT_EQ(stored(1, "C", 1), "OTRO N");
  EXPECT_EQ(qv_rtrim(other_->query("SELECT Name FROM QVS_GRP WHERE Code = 1")), "NUEVO");
}

// An item's delete refused after its first write keeps nothing of it, and
// the item written before it is committed on its own.
TEST_P(SubLevelLocks, AnItemDeleteRefusedAfterItsFirstWriteIsRolledBackWhole) {
  db_->exec("CREATE TABLE QVS_NOTE (Code SMALLINT NOT NULL, Kind CHAR(1) NOT NULL, Item SMALLINT NOT NULL, "
            "Note SMALLINT NOT NULL, PRIMARY KEY (Code, Kind, Item, Note))");
  db_->exec("INSERT INTO QVS_NOTE VALUES (1, 'A', 10, 1)");
  static const StatementDef notes = {
      "T099740", "SELECT Code, Kind, Item, Note FROM QVS_NOTE WHERE Code = ? AND Kind = ? AND Item = ? "
                 "ORDER BY Code, Kind, Item, Note",
      {b_short(2), b_char(1), b_short(3), b_short(3)}, {b_short(2), b_char(1), b_short(3)}, 10};
  static const StatementDef note_lock = {
      "T099741", "SELECT Note FROM QVS_NOTE WHERE Code = ? AND Kind = ? AND Item = ? AND Note = ? FOR UPDATE",
      {b_short(3)}, {b_short(2), b_char(1), b_short(3), b_short(3)}};
  static const StatementDef note_del = {"T099742",
                                        "DELETE FROM QVS_NOTE WHERE Code = ? AND Kind = ? AND Item = ? AND Note = ?",
                                        {}, {b_short(2), b_char(1), b_short(3), b_short(3)}};
  QVTrnDefinition def = sublevel_screen();
  def.sublevels.front().cascades = {{.table = "QVS_NOTE", .rows = &notes, .lock_read = &note_lock, .remove = &note_del}};
  RawConnection holder(db_->connect_string(), db_->session_setup(), false);
  ASSERT_TRUE(holder.exec("SELECT Qty FROM QVS_ROW WHERE Code = 1 AND Kind = 'A' AND Item = 10 AND Line = 2 FOR UPDATE"))
      << holder.last_error();
  {
    QVTransaction screen(def);
    FormDriver d(screen);
    into_item(d, screen, 1);
    // An item written first awaits its commit.
    d.run("type B; tab; type 5; tab; type cinco b; tab; type s; tab");
    ASSERT_EQ(screen.qv_after_trn, 1) << (d.boxes().empty() ? "" : d.boxes().front());
    d.recorder().shown.clear();
    d.run("click CT997A3; type A; tab; type 10; tab");
    d.answer(Answer::Yes);
    d.run("click cCT997B5");
    EXPECT_EQ(d.boxes(), (std::vector<std::string>{"Realmente desea eliminar estos datos?",
                                                   "Registro reservado por otro"}));
    EXPECT_EQ(screen.qv_mode, "UPD");
    d.run("click cCT997B4");
  }
  holder.commit();
  EXPECT_EQ(stored(1, "B", 5), "CINCO B S");
  EXPECT_EQ(stored(1, "A", 10), "DIEZ S");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_NOTE"), "1");
  EXPECT_EQ(other_->query("SELECT COUNT(*) FROM QVS_ROW WHERE Code = 1 AND Kind = 'A' AND Item = 10"), "2");
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, SubLevelLocks, ::testing::Values(Backend::PostgreSQL),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
