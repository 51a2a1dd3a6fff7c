// The policy selection list over a real database: what the caller gets back,
// which policies the filters let through (the description typed in
// capitals), "Agregar" with and without the right to add policies, and the
// list opened by name as another screen's prompt.
#include "screens/policies/wselpoco.h"

#include "runtime/forms/panels/qvmodules.h"
#include "screens/policies/modules.h"
#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using lists_testing::check_cases;
using lists_testing::column;
using lists_testing::ListCase;
using lists_testing::ListTest;
using lists_testing::run_steps;
using lists_testing::split;

// Runs the CW1423 policy list against each backend with the same five rows, coded 0, 3, 5, 8 and
// 12. The tests drive the list with short key and click scripts, then check the code handed back
// and the codes left in the grid. They build it with 9, which no row has, so a 9 coming back shows
// that the caller's value was kept. The screen registry is shared beyond a single test, so a test
// that registers a handler for "tpoliti" relies on the teardown to clear it.
class Wselpoco : public ListTest {
 protected:
  // The base set-up can mark the test as skipped. Its return does not end this method, so the
  // check must come before db_ is used.
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    // Every status is listed.
    for (const char* row : {"0, 'CONTADO', 0", "3, 'ABC MAYORISTA', 1", "5, 'ABCD', 99", "8, 'MINORISTA', 2",
                            "12, 'XABC', 0"})
      db_->exec(std::string("INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (") + row + ")");
  }
  // The handlers registered by the tests capture their locals by reference and would dangle if
  // they outlived the test body.
  void TearDown() override {
    qv_register_screen("tpoliti", nullptr);
    ListTest::TearDown();
  }
};

TEST_P(Wselpoco, SelectionContract) {
  // Each case holds a name, the script, the code expected back, the codes expected in the grid and
  // whether that grid is empty. The prefix ABC keeps 3 and 5 but not 12, whose description XABC
  // has it only further in. On an empty list Enter and Esc differ: the first gives 0, the second
  // leaves 9.
  const ListCase cases[] = {
      {"the opening lists every policy from 0", "", "9", "0,3,5,8,12", false},
      {"confirming the first row hands back 0", "enter", "0", "0,3,5,8,12", false},
      {"confirming after moving down", "down; down; enter", "5", "0,3,5,8,12", false},
      {"a double click confirms its row", "dblclick 4", "8", "0,3,5,8,12", false},
      {"esc returns the caller's value", "down; esc", "9", "0,3,5,8,12", false},
      {"a lowest code", "click ccw1423v16; type 5; tab; tab; enter", "5", "5,8,12", false},
      {"a description prefix", "click ccw1423v17; type ABC; tab", "9", "3,5", false},
      {"a prefix typed in lower case is taken in capitals", "click ccw1423v17; type abc m; tab", "9", "3", false},
      {"both filters at once", "click ccw1423v16; type 4; tab; type abc; tab; enter", "5", "5", false},
      {"an empty list confirms 0", "click ccw1423v16; type 13; tab; tab; enter", "0", "", true},
      {"an empty list closed keeps the value", "click ccw1423v16; type 13; tab; tab; esc", "9", "", true},
  };
  check_cases<CW1423>({std::begin(cases), std::end(cases)}, [] { return std::make_unique<CW1423>(9); }, "sA126PoliC",
                      [](const CW1423& list) { return std::to_string(list.code()); });
}

TEST_P(Wselpoco, AgregarOpensThePoliciesScreenWithZeroAndReloads) {
  std::vector<QVValue> opened;
  // The handler takes the place of the policies screen: it records the key it was opened with and
  // adds policy 4, so a reloaded grid must show 4 between 3 and 5.
  qv_register_screen("tpoliti", [&](const QVValue& key) {
    opened.push_back(key);
    db_->exec("INSERT INTO POLITI (PoliCod, PoliDes, PoliStatus) VALUES (4, 'NUEVA', 0)");
  });
  CW1423 list(9);
  FormDriver d(list);
  d.open();
  EXPECT_TRUE(list.add->Visible);
  // Two moves down make policy 5 the current row, so the 0 checked below cannot be the key of the
  // selected row.
  run_steps(d, list, "down; down; click ccw1423b8");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_TRUE(qv_equal_exact(opened[0], QVValue(Decimal(0))));
  EXPECT_EQ(column(*list.grid, "sA126PoliC"), split("0,3,4,5,8,12"));
  EXPECT_TRUE(d.boxes().empty());
  // Adding a policy does not choose it: leaving with Esc still gives the caller's 9.
  run_steps(d, list, "esc");
  EXPECT_EQ(list.code(), 9);
}

TEST_P(Wselpoco, WithoutTheRightAgregarIsRefusedEveryWay) {
  // The pair is listed and only another user holds it.
  db_->exec("INSERT INTO OPCION (MenuCod, MenuOpt) VALUES (115, 3)");
  db_->exec("INSERT INTO RIGHTS (MenuCod, UsuaCod, MenuOpt) VALUES (115, 77, 3)");
  bool opened = false;
  qv_register_screen("tpoliti", [&](const QVValue&) { opened = true; });
  CW1423 list(9);
  FormDriver d(list);
  d.open();
  EXPECT_FALSE(list.add->Visible);
  // With the button hidden, the function key and the menu action still reach the command. Each
  // must show the refusal once, hence the same text twice in the expected boxes.
  d.fkey(6);
  list.RunAction("DoU13elPoC");  // the menu entry "Agregar"
  EXPECT_EQ(d.boxes(), (std::vector<std::string>{k_poli_no_right_text, k_poli_no_right_text}));
  EXPECT_FALSE(opened);
  EXPECT_FALSE(list.released);
  EXPECT_EQ(column(*list.grid, "sA126PoliC"), split("0,3,5,8,12"));
}

TEST_P(Wselpoco, AnotherScreenPicksAPolicyByName) {
  register_policies_modules();
  // The runner drives the form from inside qv_pick. The cast to a reference throws if the name
  // opened some other kind of form.
  QVModalRunner previous = set_modal_runner([](QVForm& form) {
    auto& list = dynamic_cast<CW1423&>(form);
    FormDriver d(list);
    d.open();
    run_steps(d, list, "down; enter");
  });
  // Starting from 12 makes the change visible: one step down from the first row, 0, reaches 3.
  QVValue v = Decimal(12);
  EXPECT_TRUE(qv_pick("wselpoco", v));
  // The runner is global, so the previous one goes back. The EXPECT above does not stop the test
  // on failure, so this line is still reached.
  set_modal_runner(previous);
  EXPECT_TRUE(qv_equal_exact(v, QVValue(Decimal(3))));
}

INSTANTIATE_TEST_SUITE_P(Backends, Wselpoco, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
