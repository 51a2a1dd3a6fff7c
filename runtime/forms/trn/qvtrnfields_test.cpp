// The field kinds a transaction screen declares beyond plain text boxes,
// over a small table on both stores: numbers through a picture that groups
// their digits, a check box with its pair of values (a blank one among
// them), a long text on several lines with its limit, a field passed over
// while its condition holds (its rule still runs), a later page that first
// validates the fields before it, a page's own button, which Tab passes by
// to turn the page, a name shown in capitals, and a drop-down list whose
// choice with the mouse validates it at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "testing/forms/formdriver.h"
#include "runtime/support/qvmsg.h"

namespace brevant {
namespace {

using brevant::testing::Backend;
using brevant::testing::TestDatabase;

const char* k_kind_range = "Campo Clase fuera de rango";

const StatementDef k_get = {"T09957", "SELECT Amount, Flag, Note, Kind FROM QVT_FLD WHERE Code = ?",
                            {b_long(9), b_char(1), b_text(20), b_short(2)}, {b_short(2)}};

QVTrnDefinition fields_screen(std::vector<std::string>& events) {
  QVTrnDefinition d{
      .object = 995,
      .module = "TCAMPOS",
      .program_name = "TCampos",
      .caption = "Campos",
      .level = 300,
      .table = "QVT_FLD",
      .attrs = {{.var = "A1Code", .column = "Code", .type = 'N', .width = 2, .initial = Decimal(0)},
                {.var = "A2Amount", .column = "Amount", .type = 'N', .width = 9, .initial = Decimal(0)},
                {.var = "A3Flag", .column = "Flag", .width = 1, .initial = std::string()},
                {.var = "A4Note", .column = "Note", .type = 'M', .width = 20, .initial = std::string()},
                {.var = "A5Kind", .column = "Kind", .type = 'N', .width = 2, .initial = Decimal(0)}},
      .ids = {.lock_read = "T09950", .navigation = "T09951", .existence = "T09952", .insert = "T09953",
              .update = "T09954", .remove = "T09955"},
      .looked_up = {{.var = "A6Account", .type = 'N', .width = 9, .initial = Decimal(0)},
                    {.var = "A7Label", .width = 20, .initial = std::string()}},
      .fields = {{.control = "CT995A1", .var = "A1Code", .label = "Código", .left = 120, .top = 50, .width = 40},
                 {.control = "CT995A2", .var = "A2Amount", .label = "Importe", .left = 120, .top = 10, .page = 1,
                  .mask = "999 999 999", .tooltip = "Importe del registro"},
                 {.control = "CT995A6", .var = "A6Account", .left = 220, .top = 10, .page = 1, .output = true,
                  .mask = "9,9,99,99,999"},
                 {.control = "CT995A7", .var = "A7Label", .left = 330, .top = 10, .upper = true, .page = 1,
                  .output = true},
                 {.control = "CT995A3", .var = "A3Flag", .label = " Ubicación", .left = 120, .top = 40, .page = 1,
                  .check_values = {" ", "S"}},
                 {.control = "CT995A5", .var = "A5Kind", .label = "Clase", .left = 120, .top = 70,
                  .range = {.min = Decimal(0)}, .page = 1,
                  .skip = [](QVTransaction& t) { return t.text("A3Flag") == "S"; }},
                 {.control = "CT995A4", .var = "A4Note", .label = "Notas", .left = 120, .top = 10, .width = 200,
                  .page = 2}},
      .title_control = "CT995V1",
      .program_control = "CT995V2",
      .actions = {{.name = "U162", .caption = "Sigue", .button = "cCT995B20", .left = 300, .top = 100,
                   .page = 1, .tooltip = "Sigue",
                   .run = [&events](QVTransaction& t) {
                     events.push_back("SIGUE");
                     t.frame->Activate(2);
                   }}},
      .pages = {"Uno", "Dos"},
  };
  // The amount's rule shows the account it maps to, grouped by its picture,
  // and the account's name, in capitals.
  d.fields[1].rule = [](QVTransaction& t) {
    t.attr("A6Account") = t.number("A2Amount") * Decimal(10) + Decimal(1);
    t.ShowField("CT995A6");
    t.attr("A7Label") = std::string("Cuenta Mayor");
    t.ShowField("CT995A7");
    return true;
  };
  return d;
}

class TransactionFields : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    db_ = std::make_unique<TestDatabase>(GetParam());
    if (!db_->available()) GTEST_SKIP();
    db_->exec("CREATE TABLE QVT_FLD (Code SMALLINT NOT NULL, Amount INTEGER, Flag CHAR(1), Note TEXT, "
              "Kind SMALLINT, PRIMARY KEY (Code))");
    db_->exec("INSERT INTO QVT_FLD VALUES (1, 1234567, 'S', 'LINEA 1', -4)");
    db_->exec("INSERT INTO QVT_FLD VALUES (2, 5, ' ', '', 3)");
    db_->exec("INSERT INTO QVT_FLD VALUES (3, 0, 'X', '', 0)");
  }
  void TearDown() override {
    db_.reset();
    QVApplication::get().reset();
  }
  struct Row {
    std::string amount, flag, note, kind;
  };
  static Row row(long code) {
    Statement s(k_get, "TEST");
    if (s.set(1, code).fetch_first() != 0) return {};
    return {std::to_string(s.i(1)), s.s(2), qv_rtrim(s.s(3)), std::to_string(s.i(4))};
  }
  std::unique_ptr<TestDatabase> db_;
  std::vector<std::string> events_;
};

TEST_P(TransactionFields, APictureGroupsTheDigitsShownAndTyped) {
  QVTransaction screen(fields_screen(events_));
  FormDriver d(screen);
  d.open();
  EXPECT_EQ(screen.control("CT995A2")->text(), "1 234 567");
  EXPECT_EQ(screen.tooltips["CT995A2"], "Importe del registro");
  struct Case {
    const char* typed;
    const char* shown;    // the field after it is left
    const char* account;  // the shown account, 9,9,99,99,999
    const char* stored;
  };
  const Case cases[] = {
      {"12 345 678", "12 345 678", "1,2,34,56,781", "12345678"},  // the separators typed
      {"9876", "9 876", "98,761", "9876"},                        // or left out
      {"1234567890", "9 876", "98,761", "9876"},                  // more digits than the picture holds
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    d.run("type 2; tab");
    ASSERT_EQ(d.focused(), "CT995A2");
    d.run(std::string("type ") + c.typed + "; tab");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(screen.control("CT995A2")->text(), c.shown);
    EXPECT_EQ(screen.control("CT995A6")->text(), c.account);
    d.click("cCT995B3");
    EXPECT_EQ(row(2).amount, c.stored);
  }
  d.esc();
}

TEST_P(TransactionFields, ACheckBoxShowsAndWritesItsPairOfValues) {
  QVTransaction screen(fields_screen(events_));
  FormDriver d(screen);
  d.open();
  auto* box = dynamic_cast<CQvCheckBox*>(screen.control("CT995A3"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Caption, " Ubicación");
  EXPECT_EQ(screen.control("lblCT995A3"), nullptr);  // its label is its caption
  struct Case {
    long code;
    int state;            // as loaded
    const char* written;  // after one click and a confirm
  };
  // Blank unticked, "S" ticked; a value of neither leaves the box as it
  // was (unticked by the record before) and a click then ticks it.
  const Case cases[] = {{2, 0, "S"}, {2, 1, " "}, {3, 0, "S"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    screen.key_field->SetFocus();
    d.run("type " + std::to_string(c.code) + "; tab");
    EXPECT_EQ(box->state, c.state);
    d.click("CT995A3");
    d.click("cCT995B3");
    EXPECT_EQ(qv_rtrim(row(c.code).flag), qv_rtrim(c.written));
  }
  d.esc();
}

TEST_P(TransactionFields, AStoredValueOfNeitherStateStaysUntilTheBoxIsLeft) {
  QVTransaction screen(fields_screen(events_));
  FormDriver d(screen);
  d.open();
  struct Case {
    const char* script;   // after record 3 ("X") is loaded
    const char* written;  // after a confirm
  };
  // Swept over by the confirm the field keeps what it holds, so its rule
  // sees it; leaving the box stores the box's state, ticked as record 1
  // shown at the opening left it.
  const Case cases[] = {{"type 7", "X"}, {"type 8; tab; tab", "S"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    db_->exec("UPDATE QVT_FLD SET Flag = 'X' WHERE Code = 3");
    screen.key_field->SetFocus();
    d.run("type 3; tab");
    ASSERT_EQ(d.focused(), "CT995A2");
    d.run(c.script);
    d.click("cCT995B3");
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    EXPECT_EQ(qv_rtrim(row(3).flag), qv_rtrim(c.written));
  }
  d.esc();
}

TEST_P(TransactionFields, ALongTextStopsAtItsLimitAndAtANul) {
  EXPECT_EQ(qv_long_text(std::string("ABC\0DEF", 7), 0), "ABC");
  EXPECT_EQ(qv_long_text("ÁRBOL", 2), "Á");  // never half a character
  EXPECT_EQ(qv_long_text("12345", 5), "12345");
  QVTransaction screen(fields_screen(events_));
  FormDriver d(screen);
  d.open();
  auto* note = dynamic_cast<CQVEditBox*>(screen.control("CT995A4"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Value, "LINEA 1");
  d.run("type 2; tab");
  screen.frame->Activate(2);
  ASSERT_EQ(d.focused(), "CT995A4");
  note->type_text("primera\nsegunda linea y mucho mas");
  EXPECT_EQ(note->Value, "primera\nsegunda line");
  note->type_text(std::string("corta\0resto", 11));
  EXPECT_EQ(note->Value, "corta");
  d.click("cCT995B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(row(2).note, "corta");
  d.esc();
}

TEST_P(TransactionFields, ASkippedFieldIsPassedOverYetItsRuleRuns) {
  QVTransaction screen(fields_screen(events_));
  FormDriver d(screen);
  d.open();
  // Product 2: the flag blank, the class entered.
  d.run("type 2; tab; tab; tab");
  EXPECT_EQ(d.focused(), "CT995A5");
  d.run("backtab");
  EXPECT_EQ(d.focused(), "CT995A3");
  // Ticked: Tab passes the class on to the next page, and Shift+Tab back.
  d.click("CT995A3");
  d.run("tab");
  EXPECT_EQ(d.focused(), "CT995A4");
  EXPECT_EQ(screen.frame->ActivePage, 2);
  d.run("backtab");
  EXPECT_EQ(d.focused(), "CT995A3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  d.click("cCT995B3");
  EXPECT_EQ(row(2).flag, "S");
  // Product 1 holds a class out of range behind a ticked flag: the rule
  // refuses it as the focus passes, and the focus stays before it.
  d.run("type 1; tab; tab; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_kind_range}));
  EXPECT_EQ(d.focused(), "CT995A3");
  d.recorder().shown.clear();
  d.click("cCT995B3");  // nor is the record written with it
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_kind_range}));
  EXPECT_EQ(row(1).kind, "-4");
  // Unticked, the class takes the focus and is mended.
  d.click("CT995A3");
  d.run("tab; type 6; tab");
  EXPECT_EQ(d.focused(), "CT995A4");
  d.click("cCT995B3");
  EXPECT_EQ(row(1).kind, "6");
  d.esc();
}

// Entering a later page first validates what stands before it on the
// pages not validated yet: a refused field is never passed by.
TEST_P(TransactionFields, ALaterPageValidatesTheFieldsBeforeIt) {
  QVTransaction screen(fields_screen(events_));
  FormDriver d(screen);
  d.open();
  d.run("type 2; tab; tab; tab; type -1; tab");
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_kind_range}));
  ASSERT_EQ(d.focused(), "CT995A5");
  screen.control("CT995A4")->SetFocus();  // a click on the next page's field
  EXPECT_EQ(d.boxes().size(), 2u);
  EXPECT_EQ(d.focused(), "CT995A5");
  EXPECT_EQ(screen.frame->ActivePage, 1);
  screen.frame->Activate(2);  // or on its tab
  EXPECT_EQ(d.boxes().size(), 3u);
  EXPECT_EQ(d.focused(), "CT995A5");
  d.click("cCT995B3");
  EXPECT_EQ(d.boxes().size(), 4u);
  EXPECT_EQ(row(2).kind, "3");
  // Mended, the page is reached and the record written.
  d.run("type 1; tab");
  EXPECT_EQ(d.focused(), "CT995A4");
  d.click("cCT995B3");
  EXPECT_EQ(row(2).kind, "1");
  d.esc();
}

TEST_P(TransactionFields, APagesButtonIsNoTabStopYetItsClickRunsItsEvent) {
  QVTransaction screen(fields_screen(events_));
  FormDriver d(screen);
  d.open();
  CQVCommandButton* next = dynamic_cast<CQVCommandButton*>(screen.control("cCT995B20"));
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(next->TabStop);
  EXPECT_EQ(screen.tooltips["cCT995B20"], "Sigue");
  d.run("type 2; tab; tab; tab; tab");
  EXPECT_EQ(d.focused(), "CT995A4");  // Tab past the class: the next page
  EXPECT_TRUE(events_.empty());
  screen.frame->Activate(1);
  d.click("cCT995B20");
  EXPECT_EQ(events_, (std::vector<std::string>{"SIGUE"}));
  EXPECT_EQ(screen.frame->ActivePage, 2);
  d.esc();
}

// A name shown only in capitals is shown so, and its attribute stays as
// it was read, whatever validation sweeps over the field.
TEST_P(TransactionFields, ANameShownInCapitalsKeepsItsValue) {
  QVTransaction screen(fields_screen(events_));
  FormDriver d(screen);
  d.open();
  d.run("type 2; tab; type 4; tab");
  EXPECT_EQ(screen.control("CT995A7")->text(), "CUENTA MAYOR");
  d.click("cCT995B3");
  EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
  EXPECT_EQ(screen.text("A7Label"), "Cuenta Mayor");
  d.esc();
}

// A drop-down list that validates on a choice with the mouse runs its
// rules at once; passed, it is not validated again when it is left, and
// refused, it is.
TEST_P(TransactionFields, AListChosenWithTheMouseCountsAsValidated) {
  struct Case {
    bool click_validates;
    int item;            // the item picked: 2 "Tres", 3 "Negativo"
    int runs_on_pick;    // the rule's runs once the item is picked
    size_t boxes_on_pick;
    int runs_on_leave;   // and after Tab
    size_t boxes_on_leave;
    const char* focused;  // after Tab
  };
  const Case cases[] = {
      {true, 2, 1, 0, 1, 0, "CT995A4"},
      {false, 2, 0, 0, 1, 0, "CT995A4"},
      {true, 3, 0, 1, 0, 2, "CT995A5"},  // the range refuses it before the rule
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.click_validates) + " " + std::to_string(c.item));
    int runs = 0;
    QVTrnDefinition def = fields_screen(events_);
    QVTrnField& kind = def.fields[5];
    ASSERT_EQ(kind.var, "A5Kind");
    kind.entries = {{Decimal(0), "Cero"}, {Decimal(3), "Tres"}, {Decimal(-1), "Negativo"}};
    kind.click_validates = c.click_validates;
    kind.skip = nullptr;
    kind.rule = [&runs](QVTransaction&) {
      ++runs;
      return true;
    };
    QVTransaction screen(std::move(def));
    FormDriver d(screen);
    d.open();
    d.run("type 2; tab; tab; tab");
    ASSERT_EQ(d.focused(), "CT995A5");
    dynamic_cast<CQvComboBox*>(screen.control("CT995A5"))->pick(c.item);
    EXPECT_EQ(runs, c.runs_on_pick);
    EXPECT_EQ(d.boxes().size(), c.boxes_on_pick);
    d.run("tab");
    EXPECT_EQ(runs, c.runs_on_leave);
    EXPECT_EQ(d.boxes().size(), c.boxes_on_leave);
    EXPECT_EQ(d.focused(), c.focused);
    d.esc();
  }
}

// A choice refused after one that passed is validated again when the list
// is left: the refused value never gets past it.
TEST_P(TransactionFields, ARefusedChoiceAfterAGoodOneIsValidatedAgain) {
  QVTrnDefinition def = fields_screen(events_);
  QVTrnField& kind = def.fields[5];
  ASSERT_EQ(kind.var, "A5Kind");
  kind.entries = {{Decimal(0), "Cero"}, {Decimal(3), "Tres"}, {Decimal(-1), "Negativo"}};
  kind.click_validates = true;
  kind.skip = nullptr;
  QVTransaction screen(std::move(def));
  FormDriver d(screen);
  d.open();
  d.run("type 2; tab; tab; tab");
  ASSERT_EQ(d.focused(), "CT995A5");
  auto* list = dynamic_cast<CQvComboBox*>(screen.control("CT995A5"));
  list->pick(2);
  EXPECT_TRUE(d.boxes().empty());
  list->pick(3);  // its range refuses it
  EXPECT_EQ(d.boxes().size(), 1u);
  d.run("tab");
  EXPECT_EQ(d.boxes().size(), 2u);
  EXPECT_EQ(d.focused(), "CT995A5");
  d.esc();
}

INSTANTIATE_TEST_SUITE_P(Backends, TransactionFields, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
