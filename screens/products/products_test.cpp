// The product selection over a real database: which products each list
// shows for the module, family and criteria it was given, what goes back to
// the caller, "Agregar" under forced sales prices, and how the selection
// dialog routes its criteria to a list.
#include <cstdlib>
#include <functional>

#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/support/qvmsg.h"
#include "pricing/pvprepre.h"
#include "testing/products/zero_code_rows.h"
#include "screens/products/wselprd2.h"
#include "screens/products/tprdnew.h"
#include "screens/products/wselprd3.h"
#include "screens/products/wselprd5.h"
#include "screens/products/wselprdacr.h"
#include "screens/products/wselprod.h"
#include "runtime/forms/panels/qvmodules.h"

namespace brevant {
namespace {

using lists_testing::k_no_rows;
using lists_testing::column;
using lists_testing::joined;
using lists_testing::ListTest;
using lists_testing::run_steps;



// Each flag has a fixed place in a five-character string, in the order C, V, S, P, T, and a flag
// that is not set leaves a blank there. So S, S, N, S, N gives "CV P ".
TEST(ProductAttributes, StringAndModulePresets) {
  EXPECT_EQ(attribute_string("S", "S", "N", "S", "N"), "CV P ");
  EXPECT_EQ(attribute_string("N", "N", "S", "N", "S"), "  S T");
  EXPECT_EQ(attribute_string("", "", "", "", ""), "     ");
  EXPECT_EQ(attribute_string("s", "S", "S", "S", "S"), " VSPT");  // only a capital S counts
  // Three blanks give a single blank, which filters nothing. An unknown module falls back to C,
  // and so does "ven", because the match is case-sensitive.
  const std::vector<std::pair<const char*, const char*>> presets = {
      {"VEN", "V"}, {"COM", "C"}, {"STK", "S"}, {"PDX", "P"}, {"   ", " "}, {"XYZ", "C"}, {"ven", "C"}};
  for (const auto& [module, attribute] : presets) EXPECT_EQ(attribute_for_module(module), attribute) << module;
}

// Runs its tests once per database backend. The expected row lists are worked out from the rows
// seeded in SetUp, so a change to one seed row can alter the results of many tests.
class ProductLists : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // A skip in the base SetUp returns from that function alone, so the seeding has to be stopped
    // here as well.
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
    for (const char* row : {"1, 'UNIDAD'", "2, 'KILO'"})
      db_->exec(std::string("INSERT INTO MEDIDA (Cod_medida, Des_medida) VALUES (") + row + ")");
    for (const char* row : {"1, 'FERRETERIA'", "2, 'ALIMENTOS'"})
      db_->exec(std::string("INSERT INTO FAMILI (Cod_famili, Des_famili) VALUES (") + row + ")");
    // The values follow the column order of the INSERT: family, subfamily, then the purchase,
    // sales, stock, production and cost flags. Subfamily 1/1 thus yields "CV P ", 1/2 yields "C S
    // T" and 2/1 yields " VS  ".
    for (const char* row : {"1, 1, 'S', 'S', 'N', 'S', 'N', 'TORNILLOS', 1",
                            "1, 2, 'S', 'N', 'S', 'N', 'S', 'HERRAMIENTAS', 1",
                            "2, 1, 'N', 'S', 'S', 'N', 'N', 'LACTEOS', 2"})
      db_->exec(std::string("INSERT INTO SUBFAM (Cod_famili, SFamCod, ComActua, VenActua, StkActua, PdxActua, "
                            "CstActua, SFamDesc, Cod_medida) VALUES (") +
                row + ")");
    // Three rows are special: 40 is withdrawn, 50 names subfamily 1/9, which is not stored and so
    // gives it no attributes, and 60 has an alternative code that fills all 15 characters.
    for (const char* row : {"10, 'TORNILLO 1/4', 'AB100', 1, 1, 'P-10', ' '",
                            "20, 'MARTILLO', 'ZX200', 1, 2, ' ', ' '",
                            "30, 'LECHE', 'AB050', 2, 1, ' ', ' '",
                            "40, 'TORNILLO 3/8', 'AB300', 1, 1, ' ', 'S'",
                            "50, 'SIN SUBFAMILIA', 'CC500', 1, 9, ' ', ' '",
                            "60, 'ABC EXACTO', 'ABCDEFGHIJKLMNO', 1, 1, ' ', ' '"})
      product(row);
  }
  // The name source, the registered screens and the environment variable belong to the process and
  // not to the fixture, so they would carry over into the next test if they were not undone here.
  void TearDown() override {
    set_company_name_source(nullptr);
    for (const char* m : {"tprdnew", "tbrlprdnew"}) qv_register_screen(m, nullptr);
    unsetenv("BREVANT_SWITCH_BRULO");
    ListTest::TearDown();
  }
  // The row is pasted into the SQL as it stands: the caller supplies seven values in column order,
  // with the quotes around texts.
  void product(const std::string& row) {
    db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod, ProdCodAlt, Cod_famili, SFamCod, DSTK_COD_P, DSTK_BAJA_) "
              "VALUES (" + row + ")");
  }
  // Writes row 0, the one pvprepre reads. It inserts and does not update, so a test that calls it
  // repeatedly empties PREFVE first.
  void forced_prices(const char* behaviour) {
    db_->exec(std::string("INSERT INTO PREFVE (PrefCod, PrefBeHave) VALUES (0, '") + behaviour + "')");
  }
  // Pads the alternative code to 15 characters and the name to 40. A full-width code such as
  // ABCDEFGHIJKLMNO gets no padding. Assigned code and supplier keep their defaults.
  static ProductCriteria criteria(const char* module, long code = 0, const char* alternative = "",
                                  const char* name = "") {
    ProductCriteria c;
    c.module = module;
    c.code = Decimal(code);
    c.alternative = alternative;
    c.alternative.resize(15, ' ');
    c.name = name;
    c.name.resize(40, ' ');
    return c;
  }
};

// The argument goes in and comes out: without a row 0 it keeps the caller's value, so row 1 with F
// changes nothing. The stored letter comes back as it is, a small f staying small.
TEST_P(ProductLists, PreferenceReadsRowZeroOnly) {
  std::string value = " ";
  pvprepre(value);
  EXPECT_EQ(value, " ") << "no row keeps what came in";
  db_->exec("INSERT INTO PREFVE (PrefCod, PrefBeHave) VALUES (1, 'F')");
  pvprepre(value);
  EXPECT_EQ(value, " ");
  forced_prices("f");
  pvprepre(value);
  EXPECT_EQ(value, "f");
}

// One list run: the criteria it starts with, the keys and clicks to play, and what must be seen
// afterwards.
struct ListCase {
  const char* what;
  const char* module;
  long code;
  const char* name;
  const char* script;
  const char* rows;
  // The code handed back: -1 when nothing was chosen, 0 when an empty list was confirmed.
  long returned;
  bool no_rows_message;
};

TEST_P(ProductLists, ListByCodeSelection) {
  // The rows follow from the subfamily flags. Sales gives 10 and 60 from 1/1 and 30 from 2/1;
  // costs gives 20 alone, from 1/2. Product 50 has no flags and appears when no attribute filters.
  // A lowest code of 25 leaves 30, 50 and 60, since 40 is withdrawn.
  const std::vector<ListCase> cases = {
      {"all behaviours, withdrawn left out", "   ", 0, "", "", "10,20,30,50,60", -1, false},
      {"sales", "VEN", 0, "", "", "10,30,60", -1, false},
      {"purchases", "COM", 0, "", "", "10,20,60", -1, false},
      {"stock", "STK", 0, "", "", "20,30", -1, false},
      {"production", "PDX", 0, "", "", "10,60", -1, false},
      {"an unknown module lists purchases", "XYZ", 0, "", "", "10,20,60", -1, false},
      {"costs typed as the attribute", "   ", 0, "", "click ccw1428v22; type Costos; tab; tab", "20", -1, false},
      {"a family", "   ", 0, "", "click ccw1428v27; type 2; tab", "30", -1, false},
      {"a family without products", "   ", 0, "", "click ccw1428v27; type 7; tab", "", -1, true},
      {"a lowest code", "   ", 25, "", "", "30,50,60", -1, false},
      {"a name prefix", "   ", 0, "TORNILLO", "", "10", -1, false},
      {"a _ in the name is a wildcard", "   ", 0, "_ECHE", "", "30", -1, false},
      {"confirming the second row hands back its code", "   ", 0, "", "down; enter", "10,20,30,50,60", 20, false},
      {"a double click confirms", "   ", 0, "", "dblclick 3", "10,20,30,50,60", 30, false},
      {"esc hands back what came", "   ", 0, "", "down; esc", "10,20,30,50,60", -1, false},
      {"confirming an empty list hands back 0", "   ", 0, "NADA", "enter", "", 0, true},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Drops the forms and the status bar of the previous case, so that its message cannot be taken
    // for one of this case.
    QVApplication::get().reset();
    qvtb_release();
    CW1428 list(criteria(c.module, c.code, "", c.name));
    FormDriver d(list);
    d.open();
    run_steps(d, list, c.script);
    EXPECT_EQ(joined(column(*list.grid, "sA333Cod_p")), c.rows);
    EXPECT_EQ(list.criteria().chosen, Decimal(c.returned));
    EXPECT_EQ(list.criteria().module, c.module);
    // The bar was released above and may not exist when the list has rows, so the pointer is
    // tested before the message is read.
    EXPECT_EQ(qvtb() && qvtb()->GetMessageValue() == k_no_rows, c.no_rows_message);
    EXPECT_TRUE(d.boxes().empty());
  }
}

TEST_P(ProductLists, ListByCodeRowContents) {
  qvtb_make();  // the status bar, as the main window has it
  // Stored in small letters by another program: listed in capitals.
  db_->exec("UPDATE PRODUC SET Des_prod = 'Leche', ProdCodAlt = 'ab050' WHERE Cod_prod = 30");
  CW1428 list(criteria("   "));
  FormDriver d(list);
  d.open();
  // Rows and columns count from 1. Product 30 has to be in row 3 for the next two checks to mean
  // anything, hence the ASSERT.
  ASSERT_EQ(list.grid->cell_text(3, 1), "30");
  EXPECT_EQ(list.grid->cell_text(3, 2), "AB050");
  EXPECT_EQ(list.grid->cell_text(3, 3), "LECHE");
  // Trailing blanks are dropped and leading ones kept, so " VS  " reads " VS". The empty fourth
  // entry is product 50, whose subfamily is not stored.
  EXPECT_EQ(joined(column(*list.grid, "VAV21Atrib")), "CV P,C S T, VS,,CV P");
  // The measure comes from the subfamily and not from the product: 30 shows KILO through subfamily
  // 2/1, and 50 shows none.
  EXPECT_EQ(joined(column(*list.grid, "sA765Des_m")), "UNIDAD,UNIDAD,KILO,,UNIDAD");
  EXPECT_EQ(joined(column(*list.grid, "sA1130DSTK")), "P-10,,,,");
  // The status line names the family (as wide as stored) and subfamily.
  run_steps(d, list, "down");
  ASSERT_NE(qvtb(), nullptr);
  EXPECT_EQ(qvtb()->GetMessageValue(), "FERRETERIA                     HERRAMIENTAS");
}

TEST_P(ProductLists, ListByAlternativeCodeSelection) {
  // The expected order is that of the alternative codes: AB050 is 30, AB100 is 10, ABCDEFGHIJKLMNO
  // is 60, CC500 is 50 and ZX200 is 20.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"AB", "30,10,60"},                       // a prefix, in alternative-code order
      {"ABCDEFGHIJKLMNO", "60"},                // the whole width matches that code only
      {"AB300", ""},                            // withdrawn
      {"A_1", "10"},                            // _ is a wildcard
      {"", "30,10,60,50,20"},                   // every code
  };
  for (const auto& [alternative, rows] : cases) {
    SCOPED_TRACE(alternative);
    QVApplication::get().reset();
    qvtb_release();
    // The code handed over filters nothing.
    CW1429 list(criteria("   ", 999, alternative));
    FormDriver d(list);
    d.open();
    EXPECT_EQ(joined(column(*list.grid, "sA333Cod_p")), rows);
    run_steps(d, list, "esc");
    // Escape leaves the criteria as they came: nothing chosen, and the code 999 still there for
    // the caller.
    EXPECT_EQ(list.criteria().chosen, Decimal(-1));
    EXPECT_EQ(list.criteria().code, Decimal(999));
  }
  // The three products under AB all have the sales flag, so the sales module lists the same rows
  // as a blank one.
  CW1429 list(criteria("VEN", 0, "AB"));
  FormDriver d(list);
  d.open();
  EXPECT_EQ(joined(column(*list.grid, "sA333Cod_p")), "30,10,60");
  // The second row is AB100, product 10.
  run_steps(d, list, "down; enter");
  EXPECT_EQ(list.criteria().chosen, Decimal(10)) << "the product code, not the alternative one";
}

struct AddCase {
  const char* what;
  const char* behaviour;  // PREFVE row 0; empty for none
  const char* module;
  const char* brulo;      // the installation switch
  const char* opened;     // the screen run, empty for none
  // True by default, so a case names it when the installation has no screen of its own.
  bool installation_screen = true;  // "tbrlprdnew" registered
};

// Plays each case on both lists, by code and by alternative code, since both offer the same key
// for adding.
TEST_P(ProductLists, AddUnderForcedPrices) {
  // Adding is refused when a capital F meets the module VEN. The other cases open a screen:
  // tbrlprdnew when the switch is 1 and that screen is registered, tprdnew otherwise.
  const std::vector<AddCase> cases = {
      {"forced sales prices refuse", "F", "VEN", "0", ""},
      {"forced prices allow purchases", "F", "COM", "0", "tprdnew"},
      {"forced prices allow every module", "F", "   ", "0", "tprdnew"},
      {"a small f is not forced", "f", "VEN", "0", "tprdnew"},
      {"no preference row", "", "VEN", "0", "tprdnew"},
      {"the installation variant", "", "VEN", "1", "tbrlprdnew"},
      {"the installation registers no screen of its own", "", "VEN", "1", "tprdnew", false},
      {"the installation's screen, switch off", "", "COM", "0", "tprdnew", true},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Row 0 of the previous case has to go first, both because forced_prices inserts and because
    // some cases need no row at all.
    db_->exec("DELETE FROM PREFVE");
    db_->exec("DELETE FROM PRODUC WHERE Cod_prod = 70");
    if (*c.behaviour) forced_prices(c.behaviour);
    setenv("BREVANT_SWITCH_BRULO", c.brulo, 1);
    std::string opened;
    for (const char* m : {"tprdnew", "tbrlprdnew"})
      qv_register_screen(m, [this, m, &opened](const QVValue&) {
        opened = m;
        product("70, 'TORNILLO NUEVO', 'AB070', 1, 1, ' ', ' '");
      });
    if (!c.installation_screen) qv_register_screen("tbrlprdnew", nullptr);
    for (int which = 0; which < 2; ++which) {
      opened.clear();
      // The first list's run may have added product 70 already; the second must start without it,
      // or its insert would meet an existing row.
      db_->exec("DELETE FROM PRODUC WHERE Cod_prod = 70");
      QVApplication::get().reset();
      qvtb_release();
      // Held through the common base, so the steps and checks below serve both lists.
      std::unique_ptr<ProductList> list;
      if (which == 0)
        list = std::make_unique<CW1428>(criteria(c.module));
      else
        list = std::make_unique<CW1429>(criteria(c.module, 0, "AB"));
      FormDriver d(*list);
      d.open();
      run_steps(d, *list, "key F6");
      EXPECT_EQ(opened, c.opened);
      // A message box is the sign of a refusal, and it must appear exactly when the case expects
      // no screen.
      bool refused = !d.boxes().empty();
      EXPECT_EQ(refused, std::string(c.opened).empty());
      if (refused) {
        EXPECT_NE(d.boxes().front().find(k_forced_price_refusal), std::string::npos);
      }
      // A product added that meets the filters is listed at once.
      std::string rows = joined(column(*list->grid, "sA333Cod_p"));
      // Product 70 is in subfamily 1/1 and its alternative code is AB070, so it passes the sales,
      // purchase and blank modules as well as the AB prefix. No other listed code contains the
      // digits 70.
      EXPECT_EQ(rows.find("70") != std::string::npos, !refused) << rows;
    }
  }
}


// What a list opened by the selection dialog was given.
struct Routed {
  std::string list;  // the list's form
  // A copy made while the list is still open, before its first row is confirmed or the list is
  // closed.
  ProductCriteria given;
  std::string rows;  // the products it listed
};

struct RouteCase {
  const char* what;
  const char* script;     // on the dialog
  const char* list_does;  // "enter" confirms its first row, "esc" closes it
  const char* routed;     // the list opened, empty for none
  const char* rows;       // what it listed
  bool dialog_open;       // the dialog still open after the script
  // 123 is the code the dialog starts with and keeps while no list has answered; -1 follows a list
  // closed without a choice.
  long code;              // what the caller holds once the dialog closed
};

// Runs the lists the dialog opens headless: each lists its rows, then
// confirms its first row or closes as the case says.
void route_lists(Routed& routed, const std::string& list_does) {
  // The action is captured by value because the runner is called after this function has returned.
  // The result is captured by reference, so it must live until the runner is cleared.
  set_modal_runner([&routed, list_does](QVForm& form) {
    QVApplication::get().open(form);
    QVApplication::get().activate(form);
    auto* list = dynamic_cast<ProductList*>(&form);
    // Inside the lambda a failed ASSERT leaves the runner alone; the test goes on with an empty
    // result and fails in its own checks.
    ASSERT_NE(list, nullptr);
    routed.list = form.Name;
    routed.given = list->criteria();
    routed.rows = joined(column(*list->grid, "sA333Cod_p"));
    if (list_does == "enter")
      list->EnterKey();
    else
      list->DoEscape();
  });
}

TEST_P(ProductLists, SelectionDialogRoutes) {
  // Supplier 5 gets 10, 20 and the withdrawn 40, which must stay out of the results. Supplier 7
  // gets 30, whose assigned code P-20 sorts after the P-10 of product 10.
  db_->exec("UPDATE PRODUC SET DSTK_PROVE = 5 WHERE Cod_prod IN (10, 20, 40)");
  db_->exec("UPDATE PRODUC SET DSTK_PROVE = 7, DSTK_COD_P = 'P-20' WHERE Cod_prod = 30");
  // An alternative code leads to CW1429 even beside a supplier, an assigned code to CW1441 with or
  // without one, a supplier alone to CW1442, and the rest to CW1428. A confirmed list closes the
  // dialog, even with code 0; a list left with esc returns -1 and keeps it open.
  const std::vector<RouteCase> cases = {
      {"nothing given: the list by code", "click ccw1440b4", "esc", "CW1428", "10,20,30,50,60", true, -1},
      {"a list closed without a choice, then the dialog", "click ccw1440b4; esc", "esc", "CW1428",
       "10,20,30,50,60", false, -1},
      {"closed before any confirmation", "click ccw1440v17; type LECHE; esc", "esc", "", "", false, 123},
      {"a name and a confirmed row", "click ccw1440v17; type leche; click ccw1440b4", "enter", "CW1428", "30",
       false, 30},
      {"a lowest code", "click ccw1440v16; type 55; click ccw1440b4", "enter", "CW1428", "60", false, 60},
      {"an empty list's 0 is a choice", "click ccw1440v17; type NADA; click ccw1440b4", "enter", "CW1428", "",
       false, 0},
      {"an alternative code", "click ccw1440v16; tab; type ab; click ccw1440b4", "enter", "CW1429", "30,10,60",
       false, 30},
      {"an alternative code with a leading blank is none", "click ccw1440v18; type  ab; click ccw1440b4",
       "esc", "CW1428", "10,20,30,50,60", true, -1},
      {"an alternative code wins over a supplier",
       "click ccw1440v16; tab; type ab; click ccw1440v28; type 5; click ccw1440b4", "enter", "CW1429",
       "30,10,60", false, 30},
      {"an assigned code with a supplier", "click ccw1440v27; type P-; click ccw1440v28; type 5; click ccw1440b4",
       "enter", "CW1441", "10", false, 10},
      {"an assigned code of any supplier, in assigned-code order", "click ccw1440v27; type P-; click ccw1440b4",
       "enter", "CW1441", "10,30", false, 10},
      {"a supplier alone, from a lowest code", "click ccw1440v16; type 15; click ccw1440v28; type 5; click ccw1440b4",
       "enter", "CW1442", "20", false, 20},
      {"a supplier's products, withdrawn left out", "click ccw1440v28; type 5; click ccw1440b4", "esc", "CW1442",
       "10,20", true, -1},
      // Tab or Enter out of the supplier field confirms; Shift+Tab and the
      // mouse only leave it.
      {"Tab out of the supplier", "click ccw1440v28; type 7; tab", "enter", "CW1442", "30", false, 30},
      {"Enter out of the supplier", "click ccw1440v28; type 7; enter", "enter", "CW1442", "30", false, 30},
      {"Tab out of an empty supplier: the list by code", "click ccw1440v28; tab", "esc", "CW1428",
       "10,20,30,50,60", true, -1},
      {"Shift+Tab out of the supplier", "click ccw1440v28; type 7; backtab", "enter", "", "", true, 123},
      {"a click away from the supplier", "click ccw1440v28; type 7; click ccw1440v17", "enter", "", "", true, 123},
      {"Tab out of the other fields", "click ccw1440v17; tab; tab; tab", "enter", "", "", true, 123},
      {"Enter in the other fields", "click ccw1440v17; enter; enter", "enter", "", "", true, 123},
  };
  for (const RouteCase& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    qvtb_release();
    Routed routed;
    route_lists(routed, c.list_does);
    CW1440 dialog(Decimal(123), "   ");
    FormDriver d(dialog);
    d.open();
    run_steps(d, dialog, c.script);
    EXPECT_EQ(routed.list, c.routed);
    EXPECT_EQ(routed.rows, c.rows);
    EXPECT_EQ(!dialog.released, c.dialog_open);
    // Cases that leave the dialog open close it here, so the code is read from a closed dialog in
    // each of them.
    if (!dialog.released) run_steps(d, dialog, "esc");
    EXPECT_EQ(dialog.code(), Decimal(c.code));
    if (!routed.list.empty()) {
      // The list must start with no choice made. Without a routed list there is nothing to
      // compare, hence the condition.
      EXPECT_EQ(routed.given.chosen, Decimal(-1));
      EXPECT_EQ(routed.given.module, "   ");
    }
    EXPECT_TRUE(d.boxes().empty());
    // The runner refers to this pass's local result, so it is removed before that goes out of
    // scope.
    set_modal_runner(nullptr);
  }
}

// What each list shows of the criteria it was given, and that it keeps
// them for the dialog.
TEST_P(ProductLists, SupplierListsShowTheirCriteria) {
  // Both products have supplier 5, but 20 has a blank assigned code, so the prefix P- leaves 10
  // alone.
  db_->exec("UPDATE PRODUC SET DSTK_PROVE = 5 WHERE Cod_prod IN (10, 20)");
  ProductCriteria c = criteria("   ", 0, "", "");
  // The helper does not take an assigned code, so the padding is written out here. The same padded
  // text must come back after esc.
  c.assigned = "P-              ";
  c.supplier = Decimal(5);
  {
    CW1441 list(c);
    FormDriver d(list);
    d.open();
    EXPECT_EQ(joined(column(*list.grid, "sA333Cod_p")), "10");
    // The field shows the prefix without its padding, while the criteria keep it.
    EXPECT_EQ(list.find("ccw1441v16")->text(), "P-");
    EXPECT_EQ(list.find("ccw1441v28")->text(), "5");
    // The supplier is shown but cannot be changed in the list.
    EXPECT_FALSE(list.find("ccw1441v28")->Enabled);
    EXPECT_EQ(list.attribute(), " ");
    run_steps(d, list, "esc");
    EXPECT_EQ(list.criteria().assigned, c.assigned);
    EXPECT_EQ(list.criteria().supplier, Decimal(5));
  }
  // Higher than any stored code, so the list is empty; it is also long enough to show the
  // grouping, 1 234 567.
  c.code = Decimal(1234567);
  CW1442 list(c);
  FormDriver d(list);
  d.open();
  EXPECT_EQ(joined(column(*list.grid, "sA333Cod_p")), "");
  EXPECT_EQ(list.find("ccw1442v15")->text(), "1 234 567");
  // find gives null for a name the form does not have: this list has no such field.
  EXPECT_EQ(list.find("ccw1442v16"), nullptr);
  EXPECT_FALSE(list.find("ccw1442v28")->Enabled);
}

// Rows other programs of the suite wrote may leave the alternative and the
// assigned code null: such a product is listed as one holding blanks. One
// they left without the withdrawal flag is listed by none of the lists.
TEST_P(ProductLists, NullCodesListAsBlanksAndANullWithdrawalFlagIsNotListed) {
  // Product 15 has null codes but a blank withdrawal flag; 16 has its alternative code but a null
  // flag. Both have supplier 5, so the supplier list meets them too.
  db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod, ProdCodAlt, Cod_famili, SFamCod, DSTK_COD_P, DSTK_BAJA_, "
            "DSTK_PROVE) VALUES (15, 'TUERCA', NULL, 1, 1, NULL, ' ', 5)");
  db_->exec("INSERT INTO PRODUC (Cod_prod, Des_prod, ProdCodAlt, Cod_famili, SFamCod, DSTK_BAJA_, DSTK_PROVE) "
            "VALUES (16, 'ARANDELA', 'AR016', 1, 1, NULL, 5)");
  // Gives the codes, then the alternative codes, in row order. An empty entry after the slash is a
  // product without an alternative code.
  auto rows = [](ProductList& list) {
    FormDriver d(list);
    d.open();
    return joined(column(*list.grid, "sA333Cod_p")) + " / " + joined(column(*list.grid, "sA526ProdC"));
  };
  ProductCriteria c = criteria("   ", 0, "", "");
  {
    CW1428 list(c);
    EXPECT_EQ(rows(list), "10,15,20,30,50,60 / AB100,,ZX200,AB050,CC500,ABCDEFGHIJKLMNO");
  }
  {
    CW1429 list(c);
    // A null code sorts as blanks, so 15 comes ahead of AB050.
    EXPECT_EQ(rows(list), "15,30,10,60,50,20 / ,AB050,AB100,ABCDEFGHIJKLMNO,CC500,ZX200");
  }
  {
    // The alternative code typed exactly, the name too: still not listed.
    ProductCriteria exact = criteria("   ", 0, "AR016", "ARANDELA");
    CW1429 list(exact);
    // Both columns are empty, which leaves the separator alone.
    EXPECT_EQ(rows(list), " / ");
  }
  {
    c.supplier = Decimal(5);
    CW1442 list(c);
    // The seeded products were given no supplier, and 16 is left out for its null flag, so 15
    // remains.
    EXPECT_EQ(rows(list), "15 / ");
  }
  {
    c.supplier = Decimal(0);
    CW1441 list(c);
    // With supplier 0 and no assigned code nothing is filtered. The order is by assigned code: the
    // blank ones first, by product code, then 10 with P-10.
    EXPECT_EQ(rows(list), "15,20,30,50,60,10 / ,ZX200,AB050,CC500,ABCDEFGHIJKLMNO,AB100");
  }
}

TEST_P(ProductLists, SelectionDialogAddAndSupplierPick) {
  forced_prices("F");
  std::string opened;
  qv_register_screen("tprdnew", [&](const QVValue&) { opened = "tprdnew"; });
  // With prices forced, the sales module is refused and the blank one is let through.
  for (const char* module : {"VEN", "   "}) {
    SCOPED_TRACE(module);
    opened.clear();
    QVApplication::get().reset();
    qvtb_release();
    CW1440 dialog(Decimal(123), module);
    FormDriver d(dialog);
    d.open();
    run_steps(d, dialog, "key F6");
    bool sales = std::string(module) == "VEN";
    // Exactly one of two things happens: the screen opens, or a message box explains the refusal.
    EXPECT_EQ(opened.empty(), sales);
    EXPECT_EQ(d.boxes().empty(), !sales);
    EXPECT_FALSE(dialog.released) << "adding never closes the dialog";
    run_steps(d, dialog, "esc");
    EXPECT_EQ(dialog.code(), Decimal(123));
  }
  // F4 picks a supplier from the creditors' list, found by name, and only
  // on the supplier field; a pick without a choice leaves 0, not the
  // supplier typed before. Without that list the supplier stays as typed.
  struct Pick {
    const char* what;
    bool registered;
    long chosen;  // what the creditors' list hands back
    const char* script;
    int asked;
    long supplier;
  };
  // The 7 typed before F4 tells the outcomes apart: 9 replaces it, a pick without a choice turns
  // it into 0, and without a list to call it stays.
  const std::vector<Pick> picks = {
      {"F4 elsewhere", true, 9, "click ccw1440v17; key F4", 0, 0},
      {"a creditor chosen", true, 9, "click ccw1440v28; type 7; key F4", 1, 9},
      {"closed without a choice", true, 0, "click ccw1440v28; type 7; key F4", 1, 0},
      {"the menu entry", true, 9, "click ccw1440v28; menu 6", 1, 9},
      {"no creditors' list yet", false, 9, "click ccw1440v28; type 7; key F4", 0, 7},
  };
  for (const Pick& p : picks) {
    SCOPED_TRACE(p.what);
    int asked = 0;
    // A start value no case uses, so the 0 expected below can come from nothing but the pick.
    Decimal given(-5);
    QVModule creditors{.name = "wselacre", .title = "Seleccionar Acreedores"};
    // Without a pick function the module is registered by name alone, which is the case where the
    // typed supplier stays.
    if (p.registered)
      creditors.pick = [&, chosen = p.chosen](QVValue& key) {
        ++asked;
        // The key goes in and comes out: the starting value is read before the chosen one
        // overwrites it.
        given = qv_number(key);
        key = Decimal(chosen);
      };
    qv_register_module(creditors);
    QVApplication::get().reset();
    qvtb_release();
    CW1440 dialog(Decimal(123), "   ");
    FormDriver d(dialog);
    d.open();
    run_steps(d, dialog, p.script);
    EXPECT_EQ(asked, p.asked);
    if (asked) {
      EXPECT_EQ(given, Decimal(0)) << "the list starts from 0 whatever was typed";
    }
    EXPECT_EQ(dialog.filter_value(CW1440::k_supplier), QVValue(Decimal(p.supplier)));
    EXPECT_FALSE(dialog.released);
  }
}

// "Agregar" of the dialog and of the lists opens the product screen
// registered by the products folder; a list then lists what was added.
TEST_P(ProductLists, AddOpensTheProductScreenAndTheListReloads) {
  register_tprdnew();
  // What the subfamily names beside its measure: the product screen looks
  // every one of them up.
  for (const char* row : product_testing::k_zero_code_rows) db_->exec(row);
  int screens = 0;
  // Plays the user of the product screen. The counter gives each run a code not yet stored, 71,
  // then 72, then 73, which is why the mode must be INS.
  set_modal_runner([&](QVForm& form) {
    auto* screen = dynamic_cast<CT403*>(&form);
    ASSERT_NE(screen, nullptr) << form.Name;
    ++screens;
    FormDriver d(form);
    d.open();
    d.run("type " + std::to_string(70 + screens) + "; tab");
    EXPECT_EQ(screen->qv_mode, "INS");
    d.run("tab; type TORNILLO NUEVO; tab");  // past the alternative code
    // Goes straight to the family field, so the script does not depend on how many fields lie
    // between it and the name.
    d.click("CT403A236");
    d.run("type 1; tab; type 1; tab");
    d.click("cCT403B3");
    // The message reads front() only when the check fails, that is, when there is at least one
    // box.
    EXPECT_TRUE(d.boxes().empty()) << d.boxes().front();
    // The screen stays open after storing, ready for another product, so it has to be closed for
    // control to return to the caller.
    d.run("esc");
    EXPECT_TRUE(form.released);
  });
  {
    CW1428 list(criteria("   ", 0, "", "TORNILLO"));
    FormDriver d(list);
    d.open();
    EXPECT_EQ(joined(column(*list.grid, "sA333Cod_p")), "10");
    run_steps(d, list, "down; key F6");
    EXPECT_EQ(screens, 1);
    // The new name begins with TORNILLO, so 71 meets the list's filter and appears without the
    // list being reopened.
    EXPECT_EQ(joined(column(*list.grid, "sA333Cod_p")), "10,71");
    EXPECT_EQ(joined(column(*list.grid, "sA347Des_p")), "TORNILLO 1/4,TORNILLO NUEVO");
    EXPECT_FALSE(list.released);
  }
  {
    CW1440 dialog(Decimal(123), "VEN");
    FormDriver d(dialog);
    d.open();
    // The dialog is driven by its button here, where the list above used the key.
    run_steps(d, dialog, "click ccw1440b8");
    EXPECT_EQ(screens, 2);
    EXPECT_FALSE(dialog.released);
    run_steps(d, dialog, "esc");
    EXPECT_EQ(dialog.code(), Decimal(123));
  }
  // Under the installation switch the system's product screen serves while
  // no installation registers one of its own, and the installation's once
  // one does: the dialog's "Agregar" is never silent.
  setenv("BREVANT_SWITCH_BRULO", "1", 1);
  int installation_screens = 0;
  // The order matters: once registered, the installation's screen stays, so the pass without it
  // has to come first.
  for (bool registered : {false, true}) {
    SCOPED_TRACE(registered ? "the installation's screen registered" : "none registered");
    if (registered) qv_register_screen("tbrlprdnew", [&](const QVValue&) { ++installation_screens; });
    QVApplication::get().reset();
    CW1440 dialog(Decimal(123), "COM");
    FormDriver d(dialog);
    d.open();
    run_steps(d, dialog, "click ccw1440b8");
    // The first pass raises the count from 2 to 3 through the system's screen. The second opens
    // the installation's screen, so the count stays at 3.
    EXPECT_EQ(screens, 3);
    EXPECT_EQ(installation_screens, registered ? 1 : 0);
    EXPECT_TRUE(d.boxes().empty());
    run_steps(d, dialog, "esc");
  }
}

// Supplies the backends as parameters; without it none of the TEST_P bodies above would run.
INSTANTIATE_TEST_SUITE_P(Backends, ProductLists, ::testing::ValuesIn(testing::all_backends()));

}  // namespace
}  // namespace brevant
