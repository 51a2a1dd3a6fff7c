// The classification lists over a real database: what the caller gets back
// (a confirmed number, 0 from an empty list, or its own value), which rows
// the filters let through and in what order, the colour components in their
// own columns, a subfamily's flags, and what "Agregar" opens.
#include <functional>
#include <memory>

#include "testing/forms/mode_codes.h"
#include "testing/screens/list_test.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "screens/catalogue/tcolor.h"
#include "screens/catalogue/wselcolr.h"
#include "screens/catalogue/wselfami.h"
#include "screens/catalogue/wselgrup.h"
#include "screens/catalogue/wselorig.h"
#include "screens/catalogue/wselsfam.h"
#include "screens/catalogue/wseltalle.h"
#include "screens/catalogue/wselvari.h"

namespace brevant {
namespace {

using lists_testing::joined;
using lists_testing::k_no_rows;

using lists_testing::column;
using lists_testing::ListTest;
using lists_testing::run_steps;

// Tests each list with a table of cases: check_cases opens a new list, plays a script on it, and
// compares the rows left in the grid and the code handed back. The rows are inserted directly by
// the fixture's rows(). Where the caller's own variable matters, the test calls the list's
// function instead and installs a modal runner that plays the user. What "Agregar" opens is
// followed through screens registered by name, and those registrations are taken away again after
// the case.
struct Case {
  const char* what;
  const char* script;  // after the list has opened
  long returned;       // what the caller's variable holds afterwards
  const char* rows;    // the grid's rows, by key, comma separated
};

// Needs a maker for the list, the grid column that holds its key, and a way to read its code. The
// list is driven directly and not run modal, so the code can also be read from one that a script
// leaves open; it is then still the caller's.
template <class List>
void check_cases(const std::vector<Case>& cases, const std::function<std::unique_ptr<List>()>& make,
                 const std::string& key_field, const std::function<long(const List&)>& returned) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A message left by the case before would spoil the check for the "no rows" message below.
    QVApplication::get().reset();
    qvtb_release();
    std::unique_ptr<List> list = make();
    FormDriver d(*list);
    d.open();
    run_steps(d, *list, c.script);
    std::string rows = joined(column(*list->grid, key_field));
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(returned(*list), c.returned);
    // The message must be there exactly when the grid is empty.
    bool shown = qvtb() && qvtb()->GetMessageValue() == k_no_rows;
    EXPECT_EQ(shown, rows.empty());
    EXPECT_TRUE(d.boxes().empty());
  }
}

// Fixes the company name the lists show and removes, after each case, the screens that two of the
// tests register.
class ClassificationLists : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // The base may have skipped the case, and its return alone does not stop this set-up.
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "BREVANT DEMOSTRACION S.A."; });
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    for (const char* m : {"tcolor", "tfamipa"}) qv_register_screen(m, nullptr);
    ListTest::TearDown();
  }
  // Each value is the inside of one VALUES list, in the order of the columns given.
  void rows(const char* table, const char* columns, std::initializer_list<const char*> values) {
    for (const char* v : values)
      db_->exec(std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + v + ")");
  }
};

TEST_P(ClassificationLists, Groups) {
  // Group 0 is a real record here: the 0 in the first case is the confirmed first row, the 0 in
  // the last case stands for an empty list.
  rows("GRUPOS", "ProdGrupCo, ProdGrupDe",
       {"0, 'GENERAL'", "4, 'ROPA'", "12, 'ROPA DE NINO'", "30, 'CALZADO'", "999, 'VARIOS'"});
  const char* all = "0,4,12,30,999";
  // The list is opened with 12, which is not its first row, so a list positioned on the caller's
  // code would fail the first case. Rows count from 1 for a double click: the fourth of 0, 4, 12,
  // 30, 999 is 30.
  check_cases<CW1355>(
      {
          {"the caller's code positions nothing: the first row", "enter", 0, all},
          {"two rows down", "down; down; enter", 12, all},
          {"a double click", "dblclick 4", 30, all},
          {"esc hands back the caller's code", "down; esc", 12, all},
          {"a lowest code", "click ccw1355v16; type 5; tab; tab; enter", 12, "12,30,999"},
          {"a name prefix typed in small letters", "click ccw1355v17; type ropa; tab; down; enter", 12, "4,12"},
          {"a name filling the width matches only that name",
           "click ccw1355v17; type ROPAXXXXXXXXXXXXXXXXXXXXXXXXXX; tab", 12, ""},
          {"an empty list hands back 0", "click ccw1355v16; type 1; tab; type z; tab; enter", 0, ""},
      },
      [] { return std::make_unique<CW1355>(12); }, "sA1105Prod", [](const CW1355& l) { return l.code(); });
}

TEST_P(ClassificationLists, OriginsSizesAndVariants) {
  rows("ORIGEN", "OrigNro, OrigCod, OrigDes", {"1, 'UY', 'URUGUAY'", "2, 'AR', 'ARGENTINA'", "7, 'BR', 'BRASIL'"});
  // The tabs in a script lead from the filter typed in to the grid, where enter confirms: three
  // from the number, two from the description, one from the abbreviation. The 55 is no stored
  // number, so it can come back only through esc.
  check_cases<CW1410>(
      {
          {"first row", "enter", 1, "1,2,7"},
          {"a lowest number", "click ccw1410v18; type 2; tab; tab; tab; enter", 2, "2,7"},
          {"a description prefix", "click ccw1410v17; type b; tab; tab; enter", 7, "7"},
          {"an abbreviation prefix", "click ccw1410v16; type ar; tab; enter", 2, "2"},
          {"esc", "esc", 55, "1,2,7"},
      },
      [] { return std::make_unique<CW1410>(55); }, "sA265OrigN", [](const CW1410& l) { return l.code(); });

  rows("TALLES", "TalleNro, TalleCod, TalleDes",
       {"-5, 'XS', 'MUY CHICO'", "1, 'S', 'CHICO'", "2, 'M', 'MEDIANO'", "3, 'L', 'GRANDE'", "40, 'XL', 'EXTRA'"});
  // "x" fits both XS and XL, but XS has number -5 and stays below the lowest number 0, so only 40
  // is left.
  check_cases<CW1489>(
      {
          {"from number 0: the negative size is not listed", "enter", 1, "1,2,3,40"},
          {"an abbreviation prefix: the first filter after the number", "click ccw1489v17; type x; tab; tab; enter", 40,
           "40"},
          {"a description prefix", "click ccw1489v16; type gr; tab; enter", 3, "3"},
          {"esc", "down; esc", 9, "1,2,3,40"},
      },
      [] { return std::make_unique<CW1489>(9); }, "sA256Talle", [](const CW1489& l) { return l.code(); });

  rows("VARIAN", "VariNro, VariCod, VariDes", {"1, 'LIS', 'Lisa'", "2, 'RAY', 'Rayada'", "3, 'LUN', 'LUNARES'"});
  // The abbreviation is compared in capitals, so "l" finds LIS and LUN. The description is not:
  // "Ra" finds Rayada and "RA" finds nothing, which hands back 0.
  check_cases<CW1501>(
      {
          {"first row", "enter", 1, "1,2,3"},
          {"an abbreviation prefix in small letters", "click ccw1501v17; type l; tab; tab; down; enter", 3, "1,3"},
          {"the description is compared as typed", "click ccw1501v16; type Ra; tab; enter", 2, "2"},
          {"in other letters it finds nothing", "click ccw1501v16; type RA; tab; enter", 0, ""},
          {"a lowest number", "click ccw1501v18; type 3; tab; tab; tab; enter", 3, "3"},
      },
      [] { return std::make_unique<CW1501>(4); }, "sA259VariN", [](const CW1501& l) { return l.code(); });
}

// The query reads the description before the abbreviation and the
// components blue first: each still reaches its own filter and column.
TEST_P(ClassificationLists, Colours) {
  rows("COLOR", "ColrCod, ColrAbrv, ColrDes, ColrRed, ColrBlue, ColrGreen",
       {"1, 'ROJO', 'ROJO FUERTE', 200, 10, 20", "25, 'AZUL', 'AZUL MARINO', 0, 128, 0",
        "30, 'AZRO', 'ROSA AZULADO', 250, 220, 180"});
  // The texts are chosen to show a mix-up of the two filters: "az" begins the abbreviations of 25
  // and 30, but only the description of 25.
  check_cases<CW1294>(
      {
          {"first row", "enter", 1, "1,25,30"},
          {"a lowest code", "click ccw1294v17; type 25; tab; tab; tab; enter", 25, "25,30"},
          {"an abbreviation prefix", "click ccw1294v19; type az; tab; tab; down; enter", 30, "25,30"},
          {"a description prefix", "click ccw1294v16; type ros; tab; enter", 30, "30"},
          {"esc", "esc", 77, "1,25,30"},
      },
      [] { return std::make_unique<CW1294>(77); }, "sA262ColrC", [](const CW1294& l) { return l.code(); });
  CW1294 list(0);
  FormDriver d(list);
  d.open();
  // Red, then green, then blue. The first colour has 200, 20 and 10, three different values, so
  // two swapped columns would show.
  EXPECT_EQ(joined(column(*list.grid, "sA1187Colr")), "200,0,250");
  EXPECT_EQ(joined(column(*list.grid, "sA1189Colr")), "20,0,180");
  EXPECT_EQ(joined(column(*list.grid, "sA1188Colr")), "10,128,220");
}

TEST_P(ClassificationLists, Families) {
  rows("FAMILI", "Cod_famili, Des_famili, FamiMastPi, FamiMastTe, FamiLiFiTe",
       {"1, 'ALMACEN', 1000, 1999, ' '", "2, 'BEBIDAS', 2000, 2999, 'S'", "10, 'ALFAJORES', 0, 0, ' '"});
  // "al" finds ALMACEN and ALFAJORES, and the rows come by code and not by name: down from 1
  // reaches 10.
  check_cases<CW1342>(
      {
          {"first row", "enter", 1, "1,2,10"},
          {"a name prefix in small letters", "click ccw1342v17; type al; tab; down; enter", 10, "1,10"},
          {"a lowest code", "click ccw1342v16; type 2; tab; tab; enter", 2, "2,10"},
          {"esc", "esc", 5, "1,2,10"},
      },
      [] { return std::make_unique<CW1342>(5); }, "sA236Cod_f", [](const CW1342& l) { return l.code(); });
  CW1342 list(0);
  FormDriver d(list);
  d.open();
  EXPECT_EQ(joined(column(*list.grid, "sA1726Fami")), "1999,2999,0");
  // A blank flag counts as an empty entry, so three rows with only the second set join to ",S,".
  EXPECT_EQ(joined(column(*list.grid, "sA1724Fami")), ",S,");
  // Without the families screen registered "Agregar" opens nothing.
  run_steps(d, list, "key F6");
  // The list stays open after F6, so the same one is used again below.
  EXPECT_FALSE(list.released);
  // With it, the screen to add a family (code 0).
  std::vector<long> opened;
  // The registry outlives the case: the runner, which refers to `opened`, goes with it.
  struct Unregister {
    // Being declared after `opened`, this object is destroyed before it, also when the test ends
    // early.
    ~Unregister() { qv_register_screen("tfamili", nullptr); }
  } unregister;
  qv_register_screen(
      "tfamili", [&](const QVValue& key) { opened.push_back(static_cast<long>(std::get<Decimal>(key).to_integer())); });
  run_steps(d, list, "key F6");
  // One call, with 0, although the list stands on an existing family.
  EXPECT_EQ(opened, std::vector<long>{0});
}

TEST_P(ClassificationLists, SubfamiliesOfOneFamily) {
  // Code 15 belongs to family 2 and must not turn up in family 1. The 999999 checks that the code
  // filter takes six digits.
  rows("SUBFAM", "Cod_famili, SFamCod, SFamAbrv, SFamDesc, ComActua, VenActua, StkActua, PdxActua, CstActua",
       {"1, 10, 'ARROZ', 'ARROZ BLANCO', 'S', 'N', 'S', 'N', 'S'", "1, 20, 'AZUC', 'AZUCAR', 's', 'S', ' ', 'S', 'N'",
        "1, 999999, 'ULT', 'ULTIMA', 'N', 'N', 'N', 'N', 'N'",
        "2, 15, 'AGUA', 'AGUA MINERAL', 'S', 'S', 'S', 'S', 'S'"});
  struct Sub {
    const char* what;
    long family;
    const char* script;
    long returned;
    const char* rows;
  };
  const Sub cases[] = {
      {"only the family's rows", 1, "enter", 10, "10,20,999999"},
      {"a name prefix", 1, "click ccw1472v17; type az; tab; enter", 20, "20"},
      {"the highest code", 1, "click ccw1472v16; type 999999; tab; tab; enter", 999999, "999999"},
      {"esc hands back both as given", 1, "down; esc", 7, "10,20,999999"},
      {"a family without subfamilies hands back 0", 3, "enter", 0, ""},
  };
  for (const Sub& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    qvtb_release();
    // No subfamily has code 7, so a 7 afterwards is the caller's own value and not a chosen row.
    long family = c.family, sub = 7;
    set_modal_runner([&](QVForm& form) {
      auto& list = dynamic_cast<CW1472&>(form);
      FormDriver d(list);
      d.open();
      run_steps(d, list, c.script);
      // Checked inside the runner, because wselsfam hands back only the two codes and not the
      // list.
      EXPECT_EQ(joined(column(*list.grid, "sA253SFamC")), c.rows);
    });
    wselsfam(family, sub);
    EXPECT_EQ(family, c.family);
    EXPECT_EQ(sub, c.returned);
  }
  set_modal_runner(nullptr);
  CW1472 list(1, 0);
  FormDriver d(list);
  d.open();
  // The middle entry starts with a blank: the purchase flag of row 20 is a small "s", which does
  // not count. Row 999999 has five times "N" and gives an empty entry.
  EXPECT_EQ(joined(column(*list.grid, "VAV19atrib")), "C S T, V P,");  // trailing blanks cut
  EXPECT_EQ(subfamily_attributes("S", "N", "S", "N", "S"), "C S T");
  // The result has one place for each flag, in the order C, V, S, P, T, and only a capital "S"
  // fills it. Called directly, it keeps its blanks at the end.
  EXPECT_EQ(subfamily_attributes("s", " ", "S", "S", "x"), "  SP ");

  // "Agregar" opens the single-family screen on the listed family.
  std::vector<long> opened;
  qv_register_screen(
      "tfamipa", [&](const QVValue& key) { opened.push_back(static_cast<long>(std::get<Decimal>(key).to_integer())); });
  run_steps(d, list, "key F6");
  // The screen gets the family, 1, and not the code of the subfamily under the cursor.
  EXPECT_EQ(opened, std::vector<long>{1});
}

// "Agregar" of the colour list opens the colour screen to add a colour
// under the next free code, and the list shows it afterwards.
TEST_P(ClassificationLists, ColourListAddsAColour) {
  // With 4 as the only code, the next free one is 5.
  rows("COLOR", "ColrCod, ColrAbrv, ColrDes, ColrRed, ColrBlue, ColrGreen", {"4, 'NEGR', 'NEGRO', 0, 0, 0"});
  register_tcolor();
  std::vector<std::string> modes;
  // Serves the list and the colour screen that its F6 opens from within; the cast decides which
  // one is being run.
  set_modal_runner([&](QVForm& form) {
    if (auto* list = dynamic_cast<CW1294*>(&form)) {
      FormDriver d(*list);
      d.open();
      // After the screen closes, ctrlend goes to the last row, which is the new colour once the
      // list has been read again.
      run_steps(d, *list, "key F6; ctrlend; enter");
      return;
    }
    auto& screen = dynamic_cast<CT135&>(form);
    FormDriver d(screen);
    d.open();
    // Noted before anything is typed, so the mode and the code are those the screen opened with.
    modes.push_back(std::string(mode_code(screen.qv_mode)) + " " +
                    std::to_string(static_cast<long>(screen.number("a262colrco").to_integer())));
    d.run("type blanco; tab; type blan; tab; type 255; tab; type 255; tab; type 255; tab");
  });
  long code = 0;
  wselcolr(code);
  EXPECT_EQ(modes, std::vector<std::string>{"INS 5"});
  // The list held only 4 when it opened, so 5 shows both that the colour was stored and that the
  // list was reloaded.
  EXPECT_EQ(code, 5);
}

// The company name and the filters keep the names of their variables where
// the list says so, and the panel's names in order elsewhere.
TEST_P(ClassificationLists, ControlNames) {
  struct Case {
    std::function<std::unique_ptr<QVWorkPanel>()> make;
    std::vector<std::string> names;  // the company name, then the filters
  };
  // The numbers in the names do not follow the order on screen: the colour filters stand as v17,
  // v19, v16. The scripts above click these names, so a changed name breaks them too.
  const Case cases[] = {
      {[] { return std::make_unique<CW1355>(0); }, {"ccw1355v18", "ccw1355v16", "ccw1355v17"}},
      {[] { return std::make_unique<CW1410>(0); }, {"ccw1410v19", "ccw1410v18", "ccw1410v17", "ccw1410v16"}},
      {[] { return std::make_unique<CW1489>(0); }, {"ccw1489v19", "ccw1489v18", "ccw1489v17", "ccw1489v16"}},
      {[] { return std::make_unique<CW1501>(0); }, {"ccw1501v19", "ccw1501v18", "ccw1501v17", "ccw1501v16"}},
      {[] { return std::make_unique<CW1294>(0); }, {"ccw1294v18", "ccw1294v17", "ccw1294v19", "ccw1294v16"}},
      {[] { return std::make_unique<CW1472>(5, 0); }, {"ccw1472v18", "ccw1472a236", "ccw1472v16", "ccw1472v17"}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QVWorkPanel> list = c.make();
    // The company name comes first and then the filters in panel order, so both the names and
    // their order are compared.
    std::vector<std::string> names = {list->title->Name};
    for (const QVFilterBox* f : list->filter_fields) names.push_back(f->Name);
    EXPECT_EQ(names, c.names);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, ClassificationLists, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
