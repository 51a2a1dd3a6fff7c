// The price-list selection list over a real database: what the caller gets
// back, which lists the code, name and kind filters let through, the
// currency symbol beside each list, and "Agregar", refused while sales
// prices are forced and otherwise opening the price-list screen.
#include "pricing/screen/wselprec.h"

#include "testing/screens/list_test.h"

namespace brevant {
namespace {

using lists_testing::column;
using lists_testing::joined;
using lists_testing::k_no_rows;
using lists_testing::ListTest;
using lists_testing::run_steps;

// Each test fills the tables itself through these helpers, so a test that needs no preference
// leaves PREFVE as the base fixture set it up.
class Wselprec : public ListTest {
 protected:
  // The rows are chosen so that filters overlap: ABPROV shares the prefix AB with ABASTO and ABC
  // but has type C, and 300 has type X, which neither state of the kind box lets through. List 57
  // uses currency 9, which gets no MONEDA row below.
  void lists() {
    for (const char* row : {"1, 1, 'MAYORISTA', ' '", "2, 2, 'ABASTO', ' '", "57, 9, 'ABC', ' '",
                            "100001, 1, 'PROV000001', 'C'", "100002, 2, 'ABPROV', 'C'", "300, 1, 'OTRA', 'X'"})
      db_->exec(std::string("INSERT INTO LISTA (Cod_lista, Cod_moneda, Des_lista, ListaTipo) VALUES (") + row +
                ")");
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (1, '$')");
    db_->exec("INSERT INTO MONEDA (Cod_moneda, Simbolo_mo) VALUES (2, 'U$S')");
  }
  // "F" makes the screen refuse "Agregar"; "S" lets it open the price-list screen.
  void preference(const char* behaviour) {
    db_->exec(std::string("INSERT INTO PREFVE (PrefCod, PrefBeHave) VALUES (0, '") + behaviour + "')");
  }
};

// The rows are inserted once and shared by all the cases, so a script here must not change LISTA,
// or later cases would see other codes.
TEST_P(Wselprec, SelectionContract) {
  lists();
  struct Case {
    const char* what;
    const char* script;  // after the list has opened with 57
    long returned;
    const char* codes;
    bool no_rows_message;
  };
  const Case cases[] = {
      {"the incoming code neither filters nor positions; esc gives it back", "esc", 57, "1,2,57", false},
      {"confirming the second row", "down; enter", 2, "1,2,57", false},
      {"a lowest code", "click ccw1435v16; type 2; tab; tab; tab; enter", 2, "2,57", false},
      {"a prefix typed in small letters", "click ccw1435v17; type ab; tab; tab; enter", 2, "2,57", false},
      {"supplier lists once the box is cleared", "click ccw1435v23; tab; down; enter", 100002, "100001,100002",
       false},
      {"sales lists again once it is ticked again", "click ccw1435v23; tab; click ccw1435v23; tab", 57, "1,2,57",
       false},
      {"a name no list has: an empty grid confirms 0", "click ccw1435v17; type ZZ; tab; tab; enter", 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The message bar outlives a screen, so it is dropped with the application state before each
    // case; otherwise a no-rows text from one case could be counted in the next.
    QVApplication::get().reset();
    qvtb_release();
    CW1435 list(57);
    FormDriver d(list);
    d.open();
    run_steps(d, list, c.script);
    EXPECT_EQ(joined(column(*list.grid, "sA543Cod_l")), c.codes);
    EXPECT_EQ(list.code(), c.returned);
    // The bar may not exist after the release above, so it is tested before its message is read.
    bool shown = qvtb() && qvtb()->GetMessageValue() == k_no_rows;
    EXPECT_EQ(shown, c.no_rows_message);
    EXPECT_TRUE(d.boxes().empty());
  }
}

TEST_P(Wselprec, CurrencySymbolAndListsStoredWithAnEmptyType) {
  lists();
  // Written with an empty type by a statement of its own; its currency has
  // no MONEDA row.
  db_->exec("INSERT INTO LISTA (Cod_lista, Cod_moneda, Des_lista, ListaTipo) VALUES (3, 7, 'NUEVA', '')");
  CW1435 list(0);
  FormDriver d(list);
  d.open();
  EXPECT_EQ(joined(column(*list.grid, "sA543Cod_l")), "1,2,3,57");
  // One symbol per row in code order: lists 3 and 57 have currencies 7 and 9, without a MONEDA
  // row, so they stay in the grid with an empty symbol, which gives the two trailing commas.
  EXPECT_EQ(joined(column(*list.grid, "sA70Simbol")), "$,U$S,,");
  EXPECT_EQ(list.kind_box().state, 1);
  EXPECT_EQ(list.kind_box().Caption, "Listas de Ventas");
}

TEST_P(Wselprec, AgregarRefusedWhilePricesAreForced) {
  lists();
  preference("F");
  int opened = 0;
  qv_register_screen("tnewpri", [&](const QVValue&) { ++opened; });
  CW1435 list(0);
  FormDriver d(list);
  d.open();
  run_steps(d, list, "click ccw1435b8; key F6; menu 5");
  // The button, F6 and menu entry 5 must each show the same refusal, hence three boxes.
  EXPECT_EQ(d.boxes(), (std::vector<std::string>(3, k_wselprec_forced_text)));
  EXPECT_EQ(opened, 0);
  // The handler holds a reference to a local of this test, so it is removed before that local
  // goes.
  qv_register_screen("tnewpri", nullptr);
}

TEST_P(Wselprec, AgregarOpensThePriceListScreenOnTheCurrentListAndReloads) {
  lists();
  preference("S");
  std::vector<long> opened;
  // Stands in for the real screen: it records the key it was opened with and adds list 5, so a
  // grid that did not reload would still show 1,2,57.
  qv_register_screen("tnewpri", [&](const QVValue& key) {
    opened.push_back(qv_long(key));
    db_->exec("INSERT INTO LISTA (Cod_lista, Cod_moneda, Des_lista, ListaTipo) VALUES (5, 1, 'NUEVA', ' ')");
  });
  CW1435 list(0);
  FormDriver d(list);
  d.open();
  // The grid opens on list 1; one step down makes list 2 current, the key expected below.
  run_steps(d, list, "down; click ccw1435b8");
  EXPECT_EQ(opened, (std::vector<long>{2}));
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(joined(column(*list.grid, "sA543Cod_l")), "1,2,5,57");
  qv_register_screen("tnewpri", nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, Wselprec, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
