// The rules the header, a sub-level and a grid share, one table of cases
// over the three levels of a small screen of groups, items and lines: the
// lookup chain (a row found, a value without its row, its step on a found
// row) and the delete's own question.
#include "runtime/forms/trn/qvlevelprotocol.h"

#include <gtest/gtest.h>

#include <memory>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "testing/db/test_db.h"
#include "testing/forms/formdriver.h"
#include "testing/trn/sublevelscreen.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;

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

class LevelProtocol : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP();
    create_sublevel_tables(*db_);
    // Codes compare without their trailing blanks, as the schema's texts do.
    std::string rtrim = GetParam() == Backend::SQLite ? " COLLATE RTRIM" : "";
    db_->exec("CREATE TABLE QVS_LBL (Ref CHAR(20)" + rtrim + " NOT NULL, Label CHAR(12), PRIMARY KEY (Ref))");
    db_->exec("CREATE TABLE QVS_LBN (Num SMALLINT NOT NULL, Label CHAR(12), PRIMARY KEY (Num))");
    db_->exec("INSERT INTO QVS_LBL VALUES ('UNO', 'Primero')");
    db_->exec("INSERT INTO QVS_LBL VALUES ('DIEZ', 'Decena')");
    db_->exec("INSERT INTO QVS_LBN VALUES (1, 'Linea uno')");
    other_ = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), true);
  }
  void TearDown() override {
    other_.reset();
    db_.reset();
    QVApplication::get().reset();
  }
  std::unique_ptr<TestDatabase> db_;
  std::unique_ptr<RawConnection> other_;
};

TEST_P(LevelProtocol, EveryLevelLooksUpByTheSameRules) {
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

TEST_P(LevelProtocol, EveryLevelAsksItsOwnDeleteQuestion) {
  struct Case {
    Level level;
    std::string question;
  };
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

INSTANTIATE_TEST_SUITE_P(Backends, LevelProtocol, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
