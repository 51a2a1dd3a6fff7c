// The tab page frame on a small form: a field before it, three pages and a
// field after it. Every rule logs its control, so the tests see what was
// validated, in which order, and where the focus went.
#include "runtime/forms/model/qvtab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvsubfile.h"
#include "testing/forms/formdriver.h"
#include "testing/forms/mode_codes.h"

namespace brevant {
namespace {

class TabForm : public QVForm {
 public:
  std::vector<std::string> log;
  std::set<std::string> failing;
  CQVTab* frame = nullptr;

  TabForm() : QVForm("CTTAB", "Páginas") {
    DeclareLevel(1, 0);
    qv_curr_level = 1;
    qv_mode = Mode::update;
    field(Add<CQVTextBox>("before", std::string()));
    frame = &Add<CQVTab>("frame");
    frame->Width = 300;
    const std::vector<std::vector<std::string>> pages = {{"p1a", "p1b"}, {"p2a", "p2b", "p2off"}, {"p3a"}};
    for (size_t p = 0; p < pages.size(); ++p) {
      CQVTabPage& page = frame->QvAddPage(static_cast<int>(p) + 1, "Page" + std::to_string(p + 1));
      for (const std::string& n : pages[p]) {
        CQVTextBox& box = page.Add<CQVTextBox>(n, std::string());
        field(box);
        if (n == "p2off") box.Enabled = false;  // passed over, still validated
      }
    }
    field(Add<CQVTextBox>("after", std::string()));
    Init();
  }

 private:
  void field(CQVTextBox& box) {
    box.qv_level = 1;
    box.Width = 80;
    box.rules.valid = [this, name = box.Name] {
      log.push_back(name);
      return failing.count(name) == 0;
    };
  }
};

class Tab : public ::testing::Test {
 protected:
  void SetUp() override { QVApplication::get().reset(); }
  void TearDown() override { QVApplication::get().reset(); }
  static std::string joined(const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& s : v) out += (out.empty() ? "" : ",") + s;
    return out;
  }
};

// Tab into the frame runs the rule of the field before it first: that rule
// may be what lets the page's first control take the focus (a grid a
// header's choice enables), and a refusal keeps the focus where it was.
TEST_F(Tab, TabIntoTheFrameValidatesWhatStandsBeforeIt) {
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "taken");
    TabForm form;
    QVControl& first = *form.find("p1a");
    first.Enabled = false;
    form.find("before")->rules.valid = [&form, &first, refuse] {
      form.log.push_back("before");
      first.Enabled = !refuse;
      return !refuse;
    };
    FormDriver d(form);
    d.open();
    d.run("tab");
    EXPECT_EQ(d.focused(), refuse ? "before" : "p1a");
    EXPECT_EQ(form.log.front(), "before");
  }
}

TEST_F(Tab, TabWalksThePagesValidatingInSequence) {
  TabForm form;
  FormDriver d(form);
  d.open();
  ASSERT_EQ(d.focused(), "before");
  struct Step {
    const char* key;
    const char* focus;
    int page;
  };
  const Step steps[] = {{"tab", "p1a", 1}, {"tab", "p1b", 1}, {"tab", "p2a", 2}, {"tab", "p2b", 2},
                        {"tab", "p3a", 3}, {"tab", "after", 3}, {"backtab", "p3a", 3}};
  for (const Step& s : steps) {
    d.run(s.key);
    EXPECT_EQ(d.focused(), s.focus) << s.key;
    EXPECT_EQ(form.frame->ActivePage, s.page) << s.focus;
  }
  // Every control once, in page order; the disabled one when passed over.
  EXPECT_EQ(joined(form.log), "before,p1a,p1b,p2a,p2b,p2off,p3a");
}

// Back on a validated page, by its tab, by a click on a field or by
// Shift+Tab, the field the focus reaches and those after it are validated
// again on the way forward: a rule that now refuses stops Tab and a jump
// past the frame.
TEST_F(Tab, APageComeBackToIsValidatedAgainFromTheFocus) {
  struct Case {
    const char* what;
    std::function<void(TabForm&, FormDriver&)> back;
    const char* forward;
  };
  const Case cases[] = {
      {"by its tab, then Tab", [](TabForm& f, FormDriver&) { f.frame->Activate(1); }, "tab"},
      {"by its tab, then a click past the frame", [](TabForm& f, FormDriver&) { f.frame->Activate(1); },
       "click after"},
      {"by a click on the field, then Tab", [](TabForm&, FormDriver& d) { d.click("p1b"); }, "tab"},
      {"by Shift+Tab, then Tab", [](TabForm&, FormDriver& d) { d.run("backtab"); }, "tab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TabForm form;
    FormDriver d(form);
    d.open();
    d.run("tab; tab; tab");
    ASSERT_EQ(d.focused(), "p2a");
    c.back(form, d);
    ASSERT_EQ(d.focused(), "p1b");
    ASSERT_EQ(form.frame->ActivePage, 1);
    form.failing.insert("p1b");
    form.log.clear();
    d.run(c.forward);
    EXPECT_EQ(joined(form.log), "p1b");
    EXPECT_EQ(d.focused(), "p1b");
    EXPECT_EQ(form.frame->ActivePage, 1);
  }
}

TEST_F(Tab, JumpsValidateWhatTheyPass) {
  struct Case {
    const char* what;
    const char* target;
    const char* failing;
    const char* log;
    const char* focus;
    int page;
  };
  const Case cases[] = {
      {"over the frame", "after", "", "before,p1a,p1b,p2a,p2b,p2off,p3a", "after", 1},
      {"over the frame, stopped on page 2", "after", "p2b", "before,p1a,p1b,p2a,p2b", "p2b", 2},
      {"into page 2", "p2b", "", "before,p1a,p1b,p2a", "p2b", 2},
      {"into page 2, stopped on page 1", "p2b", "p1b", "before,p1a,p1b", "p1b", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    TabForm form;
    if (*c.failing) form.failing.insert(c.failing);
    FormDriver d(form);
    d.open();
    QVControl* target = form.find(c.target);
    if (!target) target = form.frame->QvPages(2).at(2);
    form.focus_control(*target);
    EXPECT_EQ(joined(form.log), c.log);
    EXPECT_EQ(d.focused(), c.focus);
    EXPECT_EQ(form.frame->ActivePage, c.page);
  }
}

TEST_F(Tab, PagesTurnAndRememberTheirFocus) {
  TabForm form;
  FormDriver d(form);
  d.open();
  d.run("tab; tab; tab; tab; tab");  // to p3a
  ASSERT_EQ(d.focused(), "p3a");
  form.KeyPress(qvkey::k_ctrl_tab);  // the last page wraps to the first
  EXPECT_EQ(form.frame->ActivePage, 1);
  EXPECT_EQ(d.focused(), "p1b");     // back from a later page: its last control
  EXPECT_TRUE(form.frame->QvPages(1).bold);
  EXPECT_FALSE(form.frame->QvPages(3).bold);

  form.qv_insert = true;  // inserting: the first control instead
  form.frame->Activate(3);
  form.frame->Activate(1);
  EXPECT_EQ(d.focused(), "p1a");

  EXPECT_EQ(form.frame->PageExist("page2"), 2);
  EXPECT_EQ(form.frame->PageExist("Page9"), 0);
  EXPECT_TRUE(form.frame->ValidObj());  // the frame's own check: every page
  EXPECT_EQ(form.frame->qv_lastpgvld, 3);
}

TEST_F(Tab, ClearSavedFocusMakesEveryPageForgetItsControl) {
  TabForm form;
  FormDriver d(form);
  d.open();
  d.run("tab; tab; tab; tab; tab");  // through pages 1 and 2 to p3a
  ASSERT_EQ(d.focused(), "p3a");
  ASSERT_GT(form.frame->QvPages(1).qv_last_focus, 0);
  ASSERT_GT(form.frame->QvPages(3).qv_last_focus, 0);
  form.frame->ClearSavedFocus();
  for (int p = 1; p <= 3; ++p) EXPECT_EQ(form.frame->QvPages(p).qv_last_focus, -1) << p;
}


TEST_F(Tab, ShiftTabFromAfterTheFrameLandsOnTheLastFieldOfTheActivePage) {
  TabForm form;
  FormDriver d(form);
  d.open();
  d.run("tab; tab; tab; tab");  // to p2b
  ASSERT_EQ(d.focused(), "p2b");
  form.focus_control(*form.find("after"));
  ASSERT_EQ(d.focused(), "after");
  ASSERT_EQ(form.frame->ActivePage, 2);
  d.run("backtab");  // p2off cannot take the focus
  EXPECT_EQ(d.focused(), "p2b");
  EXPECT_EQ(form.frame->ActivePage, 2);
}

TEST_F(Tab, FailureOnAnEarlierPageMakesThatPageTheActiveOne) {
  struct Case {
    const char* what;
    std::function<void(TabForm&, FormDriver&)> act;
  };
  const Case cases[] = {
      {"turning to page 2", [](TabForm& f, FormDriver&) { f.frame->Activate(2); }},
      {"Ctrl+Tab", [](TabForm& f, FormDriver&) { f.KeyPress(qvkey::k_ctrl_tab); }},
      {"jumping over the frame while page 2 is active",
       [](TabForm& f, FormDriver& d) {
         f.failing.clear();
         d.run("tab; tab; tab");  // to p2a
         f.focus_control(*f.find("before"));
         f.failing.insert("p1b");
         f.focus_control(*f.find("after"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    TabForm form;
    form.failing.insert("p1b");
    FormDriver d(form);
    d.open();
    d.run("tab");  // to p1a
    std::vector<int> notified;  // the active page each time the view is told
    form.frame->on_changed = [&] { notified.push_back(form.frame->ActivePage); };
    c.act(form, d);
    EXPECT_EQ(d.focused(), "p1b");
    EXPECT_EQ(form.frame->ActivePage, 1);
    EXPECT_TRUE(form.frame->QvPages(1).bold);
    EXPECT_FALSE(form.frame->QvPages(2).bold);
    EXPECT_EQ(form.frame->qvoldpage, 1);
    ASSERT_FALSE(notified.empty());
    EXPECT_EQ(notified.back(), 1);
  }
}

// A grid on a page that counts its reloads.
class CountingGrid : public CQvSubFile {
 public:
  explicit CountingGrid(std::string name) : CQvSubFile(std::move(name)) {
    fields = {{"n", 'N', 3, 0}};
    AddColumn("N", "n", 40);
  }
  int loads = 0;
  std::string mode_seen;
  void LoadRec(int oper, int& err) override {
    if (oper == 1) {
      ++loads;
      if (form) mode_seen = mode_code(form->qv_mode);
    }
    err = 100;
  }
};

TEST_F(Tab, APendingRefreshReloadsTheGridsOfTheFirstPageTurnedTo) {
  TabForm form;
  CountingGrid& on2 = form.frame->QvPages(2).Add<CountingGrid>("grid2");
  CountingGrid& on3 = form.frame->QvPages(3).Add<CountingGrid>("grid3");
  on2.Init();
  on3.Init();
  FormDriver d(form);
  d.open();
  form.qv_mode = Mode::insert;
  form.qv_refresh = 1;
  form.frame->Activate(2);
  EXPECT_EQ(on2.loads, 1);
  EXPECT_EQ(on2.mode_seen, "UPD");
  EXPECT_EQ(form.qv_mode, "INS");  // given back after the reload
  EXPECT_EQ(form.qv_refresh, 0);
  form.frame->Activate(3);
  EXPECT_EQ(on3.loads, 0);  // the refresh was used up on page 2
  form.qv_refresh = 1;
  form.frame->Activate(3);  // already the page shown: not a turn
  EXPECT_EQ(on3.loads, 0);
}

// A page whose first control that can take the focus is a grid marks that
// grid as holding the focus; a grid after a field, or page 0, marks nothing.
// The frame answers the form's top level.
TEST_F(Tab, TheFirstGridOfAPageTakesTheFocusMarkAndTheFrameAnswersTheTopLevel) {
  TabForm form;
  CountingGrid& behind = form.frame->QvPages(2).Add<CountingGrid>("grid2");
  CQVTabPage& fourth = form.frame->QvAddPage(4, "Page4");
  CountingGrid& first = fourth.Add<CountingGrid>("grid4");
  behind.Width = first.Width = 120;
  behind.Init();
  first.Init();
  FormDriver d(form);
  d.open();
  behind.qv_focusingrid = false;
  first.qv_focusingrid = false;
  CQVTabPage& page1 = form.frame->QvPages(1);
  page1.ActivateFirstGrid(0);
  page1.ActivateFirstGrid(2);
  EXPECT_FALSE(behind.qv_focusingrid);
  EXPECT_FALSE(first.qv_focusingrid);
  page1.ActivateFirstGrid(4);
  EXPECT_TRUE(first.qv_focusingrid);
  form.qv_top_level = 7;
  EXPECT_EQ(form.frame->GetLevel(), 7);
}

// Tabs that don't fit the frame's width wrap to further rows; the row of
// the active tab stands next to the pages (the bottom row) and the others
// turn above it in their order.
TEST(TabRows, TabsWrapAndTheActiveRowStandsNextToThePages) {
  struct Case {
    const char* what;
    std::vector<int> widths;
    int width;
    int active;
    std::vector<QVTabPlace> places;  // row from the top, left
  };
  const Case cases[] = {
      {"all on one row", {50, 60, 70}, 200, 1, {{0, 0}, {0, 50}, {0, 110}}},
      {"a tab that would pass the edge begins a row; the first row active at the bottom",
       {50, 60, 70, 80}, 150, 0, {{1, 0}, {1, 50}, {0, 0}, {0, 70}}},
      {"the second row active", {50, 60, 70, 80}, 150, 3, {{0, 0}, {0, 50}, {1, 0}, {1, 70}}},
      {"exactly the frame's width still fits", {75, 75}, 150, 0, {{0, 0}, {0, 75}}},
      {"a tab wider than the frame stands alone", {40, 200, 40}, 150, 0, {{2, 0}, {0, 0}, {1, 0}}},
      {"three rows, the middle one active: the last on top, the first above it", {100, 100, 100}, 150, 1,
       {{1, 0}, {2, 0}, {0, 0}}},
      {"no active tab: the rows in order", {100, 100}, 150, -1, {{0, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<QVTabPlace> got = qv_tab_rows(c.widths, c.width, c.active);
    EXPECT_EQ(got, c.places);
    int rows = 0;
    for (const QVTabPlace& p : c.places) rows = std::max(rows, p.row + 1);
    EXPECT_EQ(qv_tab_row_count(got), rows);
  }
}

}  // namespace
}  // namespace brevant
