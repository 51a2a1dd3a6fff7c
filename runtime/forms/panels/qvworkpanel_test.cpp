// The work panel's filters over a small table: a drop-down filter starts on
// its preset item, is changed by typing or picking, reloads the rows once it
// is left changed and only then; filters and columns show numbers through
// their masks and take them typed with or without separators; controls are
// named as the list declares them; a filter that confirms on Tab or Enter.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;

const StatementDef k_rows = {"WTST01",
                             "SELECT Code, Kind FROM TSTKIND WHERE Kind LIKE ? AND Code >= ? ORDER BY Code",
                             {b_long(9), b_char(1)},
                             {b_char(1), b_long(9)},
                             9};

QVListDefinition kinds_list() {
  return {
      .object = 9001,
      .module = "WTST01",
      .program_name = "WTst01",
      .caption = "Clases",
      .event_tag = "elTst",
      .title_field = "V23",
      .grid_field = "S16",
      .query = &k_rows,
      .filters = {
          {.var = "av22kind", .label = "Clase", .kind = QVListFilter::Kind::Choice, .initial = std::string("B"),
           .width = 1, .field_width = 100,
           .choices = {{std::string("A"), "Altas"}, {std::string("B"), "Bajas"}, {std::string("%"), "Todas"}},
           .control = "V22"},
          {.var = "av27code", .label = "Código >=", .kind = QVListFilter::Kind::CodeFrom, .initial = Decimal(0),
           .width = 6, .field_width = 70, .control = "V27", .mask = "999,999"},
      },
      .attrs = {
          {.var = "a1code", .field = "sA1Code", .type = 'N', .width = 9, .query_column = 1, .caption = " Código ",
           .mask = "999,999,999"},
          {.var = "a2kind", .field = "sA2Kind", .width = 1, .query_column = 2, .caption = " Clase "},
      },
      .return_attr = "a1code",
  };
}

// Counts the selections the list runs.
class KindsList : public QVWorkPanel {
 public:
  explicit KindsList(QVListDefinition d = kinds_list()) : QVWorkPanel(std::move(d), Decimal(-1)) {}
  void BindQuery(Statement& query) override {
    ++selections;
    QVWorkPanel::BindQuery(query);
  }
  int selections = 0;
};

std::string codes(const QVWorkPanel& list) {
  std::string out;
  for (int r = 1; r <= list.grid->live_rows(); ++r) out += (r > 1 ? ";" : "") + list.grid->cell_text(r, 1);
  return out;
}

class WorkPanelFilters : public ::testing::Test {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    db_ = std::make_unique<TestDatabase>(Backend::SQLite);
    ASSERT_TRUE(db_->available());
    db_->exec("CREATE TABLE TSTKIND (Code INTEGER, Kind CHAR(1))");
    db_->exec("INSERT INTO TSTKIND (Code, Kind) VALUES (5, 'A'), (1234, 'B'), (7, 'B'), (2500000, 'A')");
  }
  void TearDown() override { QVApplication::get().reset(); }
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(WorkPanelFilters, DropDownChoosesAndReloadsOnLeaving) {
  struct Case {
    const char* what;
    const char* script;  // after the list opened on "Bajas"
    const char* shown;   // the drop-down's chosen text
    const char* rows;
    int selections;      // 1: only the first
  };
  const std::vector<Case> cases = {
      {"opens on the preset item", "", "Bajas", "7;1,234", 1},
      {"typed and left", "click ccw9001v22; type t; tab; tab", "Todas", "5;7;1,234;2,500,000", 2},
      {"typed in capitals or not, by the text's beginning", "click ccw9001v22; type ALT; tab; tab", "Altas",
       "5;2,500,000", 2},
      {"a text no item begins with changes nothing", "click ccw9001v22; type x; tab; tab", "Bajas", "7;1,234", 1},
      {"chosen again, left unchanged: no selection", "click ccw9001v22; type b; tab; tab", "Bajas", "7;1,234", 1},
      {"changed, and left for the grid by a click", "click ccw9001v22; type a; click ccw9001s16", "Altas",
       "5;2,500,000", 2},
      {"changed twice before leaving: one selection", "click ccw9001v22; type a; type t; tab; tab", "Todas",
       "5;7;1,234;2,500,000", 2},
      {"changed and changed back before leaving", "click ccw9001v22; type a; type b; tab; tab", "Bajas", "7;1,234",
       1},
      {"not left yet: the rows stay", "click ccw9001v22; type a", "Altas", "7;1,234", 1},
      {"left for the next filter: the rows follow on entering the grid", "click ccw9001v22; type a; tab",
       "Altas", "7;1,234", 1},
      {"Renovar takes the choice even before leaving", "click ccw9001v22; type a; key F5", "Altas",
       "5;2,500,000", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    KindsList list;
    FormDriver d(list);
    d.open();
    d.run(c.script);
    auto* combo = list.filter_combo(0);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->items[static_cast<size_t>(combo->ListIndex - 1)], c.shown);
    EXPECT_EQ(codes(list), c.rows);
    EXPECT_EQ(list.selections, c.selections);
    EXPECT_TRUE(d.boxes().empty());
  }
}

TEST_F(WorkPanelFilters, DropDownPresetAndPicks) {
  // An initial value no item holds starts on the first item.
  QVListDefinition d = kinds_list();
  d.filters[0].initial = std::string("Z");
  KindsList list(d);
  FormDriver driver(list);
  driver.open();
  ASSERT_NE(list.filter_combo(0), nullptr);
  EXPECT_EQ(list.filter_value(0), QVValue(std::string("A")));
  EXPECT_EQ(codes(list), "5;2,500,000");
  EXPECT_EQ(list.filter_box(0), nullptr);
  EXPECT_EQ(list.filter_combo(1), nullptr);
  // A value put by the list is what the next leaving compares with.
  list.put_filter(0, std::string("B "));
  EXPECT_EQ(list.filter_value(0), QVValue(std::string("B")));
  EXPECT_EQ(list.av["av22kind"], QVValue(std::string("B")));
  driver.run("click ccw9001v22; tab; tab");
  EXPECT_EQ(list.selections, 1);
  list.put_filter(0, std::string("Q"));  // no such item: the choice stays
  EXPECT_EQ(list.filter_value(0), QVValue(std::string("B")));
  // Picked as the mouse does, then confirmed from the grid.
  driver.run("click ccw9001v22");
  list.filter_combo(0)->pick(3);
  driver.run("click ccw9001s16");
  EXPECT_EQ(codes(list), "5;7;1,234;2,500,000");
  list.KeyPress(qvkey::k_down);
  driver.run("enter");
  EXPECT_TRUE(list.released);
  EXPECT_EQ(list.result(), QVValue(Decimal(7)));
}

TEST_F(WorkPanelFilters, NamesAndMasks) {
  KindsList list;
  FormDriver d(list);
  d.open();
  for (const char* name : {"ccw9001v23", "ccw9001v22", "ccw9001v27", "ccw9001s16", "ccw9001l22", "ccw9001l27"})
    EXPECT_NE(list.find(name), nullptr) << name;
  EXPECT_EQ(list.find("ccw9001v16"), nullptr);
  EXPECT_EQ(list.title_var(), "av23tit");
  QVFilterBox* code = list.filter_box(1);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->text(), "0");
  // Typed with the mask's separators or blanks, or without; shown through it.
  const std::vector<std::pair<const char*, const char*>> typed = {
      {"1,000", "1,000"}, {"7", "7"}, {"999999", "999,999"}, {"", "0"}};
  for (const auto& [text, shown] : typed) {
    d.run("click ccw9001v27");
    d.type(text);
    d.run("tab");
    EXPECT_EQ(code->text(), shown) << text;
  }
  d.run("click ccw9001v27; type 1,000; tab");
  EXPECT_EQ(codes(list), "1,234");
  EXPECT_EQ(list.grid->cell_text(1, 2), "B");
  // A text that is no number is shown as typed and refused on leaving.
  d.run("click ccw9001v27; type 1x; tab");
  EXPECT_EQ(code->text(), "1x");
  EXPECT_EQ(d.focused(), "ccw9001v27");
  EXPECT_EQ(d.boxes().size(), 1u);
}

// Letters in a number filter, refused on leaving: Salir closes the list as
// Esc does, the letters let go, never asking again at every press.
TEST_F(WorkPanelFilters, SalirLetsANumberFiltersLettersGo) {
  KindsList list;
  FormDriver d(list);
  d.open();
  d.run("click ccw9001v27; type abc; tab");
  ASSERT_EQ(d.boxes().size(), 1u);
  ASSERT_EQ(d.focused(), "ccw9001v27");
  d.click("ccw9001b5");
  EXPECT_TRUE(list.released);
  EXPECT_EQ(d.boxes().size(), 1u);
}

TEST_F(WorkPanelFilters, AFilterThatConfirmsOnTabOrEnter) {
  struct Case {
    const char* what;
    const char* script;
    bool confirmed;
    const char* focus;  // while the list stays open
    size_t boxes;
  };
  const std::vector<Case> cases = {
      {"Tab out of it", "click ccw9001v27; type 5; tab", true, "", 0},
      {"Enter out of it", "click ccw9001v27; enter", true, "", 0},
      {"Shift+Tab only leaves it", "click ccw9001v27; type 5; backtab", false, "ccw9001v22", 0},
      {"a click elsewhere only leaves it", "click ccw9001v27; type 5; click ccw9001v22", false, "ccw9001v22", 0},
      {"a text that is no number confirms nothing", "click ccw9001v27; type 5x; tab", false, "ccw9001v27", 1},
      {"Tab out of another filter", "click ccw9001v22; tab", false, "ccw9001v27", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    QVListDefinition def = kinds_list();
    def.filters[1].confirms = true;
    KindsList list(def);
    FormDriver d(list);
    d.open();
    d.run(c.script);
    EXPECT_EQ(list.released, c.confirmed);
    if (c.confirmed) {
      EXPECT_EQ(list.result(), QVValue(Decimal(7)));  // the row shown, as Confirmar gives it
    } else {
      EXPECT_EQ(d.focused(), c.focus);
      EXPECT_EQ(list.result(), QVValue(Decimal(-1)));
    }
    EXPECT_EQ(d.boxes().size(), c.boxes);
  }
}

// The list's topic on Ayuda and on F1 outside the grid, a column's own
// topic on F1 while one of its cells has the focus.
TEST_F(WorkPanelFilters, HelpAtTheListsContextOrTheCellsTopic) {
  struct Case {
    const char* what;
    const char* script;
    const char* url;
    int topic_after;
  };
  const std::vector<Case> cases = {
      {"Ayuda: the list's context", "click ccw9001b6", "https://ayuda.example/263530", 0},
      {"Ayuda from a cell with its own topic", "click ccw9001s16; click ccw9001b6",
       "https://ayuda.example/263530", 0},
      {"F1 in a filter", "click ccw9001v27; key F1", "https://ayuda.example/263530", 263530},
      {"F1 in the grid, on a column with a topic", "click ccw9001s16; key F1", "https://ayuda.example/328013",
       328013},
  };
  setenv("BREVANT_HELP_URL", "https://ayuda.example/{topic}", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    QVListDefinition def = kinds_list();
    def.help_context = 263530;
    def.attrs[0].help_topic = 328013;
    KindsList list(def);
    FormDriver d(list);
    d.open();
    d.run(c.script);
    EXPECT_EQ(d.recorder().urls(), std::vector<std::string>{c.url});
    EXPECT_EQ(QVApplication::get().help_topic, c.topic_after);
  }
  unsetenv("BREVANT_HELP_URL");
}

// A prefix filter is the typed text cut to the filter's width in characters
// and padded with '%' to it: a letter past the width is never cut in half.
// The dispatch by option name runs the list's events by their bar texts,
// whatever their case, and the standard options; an unknown name runs
// nothing.
TEST_F(WorkPanelFilters, MenuOptionsRunByName) {
  KindsList list;
  FormDriver d(list);
  d.open();
  ASSERT_EQ(codes(list), "7;1,234");
  const bool shown = list.program_field->Visible;
  EXPECT_TRUE(list.MB_Local_Run("panel id on/off"));
  EXPECT_NE(list.program_field->Visible, shown);
  EXPECT_TRUE(list.MB_Local_Run("QV_LAST"));
  EXPECT_EQ(list.grid->ActiveRow(), 2);
  EXPECT_TRUE(list.MB_Local_Run("qv_first"));
  EXPECT_EQ(list.grid->ActiveRow(), 1);
  EXPECT_TRUE(list.MB_Local_Run("QV_TOOLBAR"));
  EXPECT_FALSE(list.MB_Local_Run("QV_NOSUCH"));
  EXPECT_FALSE(list.released);
  EXPECT_TRUE(list.MB_Local_Run("QV_CONFIRM"));
  EXPECT_TRUE(list.released);
  EXPECT_EQ(qv_number(list.result()), Decimal(7));
}

TEST(WorkPanelPrefix, CutsAndPadsInCharacters) {
  struct Case {
    const char* typed;
    int width;
    const char* like;
  } cases[] = {
      {"ABC  ", 5, "ABC%%"},
      {"ABCDEFGHIJKLMNÑ", 15, "ABCDEFGHIJKLMNÑ"},
      {"ABCDEFGHIJKLMNÑÑ", 15, "ABCDEFGHIJKLMNÑ"},
      {"ÑANDÚ", 3, "ÑAN"},
      {"Ñ", 3, "Ñ%%"},
      {"", 2, "%%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(qv_like_prefix(c.typed, c.width), c.like);
  }
}

}  // namespace
}  // namespace brevant
