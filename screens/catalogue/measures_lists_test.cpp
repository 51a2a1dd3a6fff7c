// The measure, elaboration and packaging lists over a real database: what
// the caller gets back (the confirmed code, 0 from an empty list, or its own
// code), which rows the filters let through and in what order, the
// elaborations without a section left out, and "Agregar" opening the
// catalogue's screen and reloading.
#include <functional>

#include "testing/catalogue/measures_test_support.h"
#include "screens/catalogue/wselelab.h"
#include "screens/catalogue/wselempa.h"
#include "screens/catalogue/wselmedi.h"

namespace brevant {
namespace {

using lists_testing::k_no_rows;
using lists_testing::column;
using measures_testing::CatalogueTest;
using lists_testing::run_steps;


struct Case {
  const char* what;
  const char* script;  // after the list has opened on code 25
  long returned;       // the caller's code afterwards
  const char* rows;    // the grid's codes, comma separated
  bool no_rows_message;
};

std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (const std::string& v : values) out += (out.empty() ? "" : ",") + v;
  return out;
}

// What differs between the three lists in these tests.
struct ListUnderTest {
  const char* name;
  std::function<std::unique_ptr<CatalogueList>(long)> make;
  const char* control;     // "ccw1382", the prefix of its controls
  const char* code_field;  // the grid's code column
  const char* name_field;  // the grid's name column
};

const ListUnderTest k_lists[] = {
    {"measures", [](long c) { return std::make_unique<CW1382>(c); }, "ccw1382", "sA764Cod_m", "sA765Des_m"},
    {"elaborations", [](long c) { return std::make_unique<CW1330>(c); }, "ccw1330", "sA992ElabC", "sA1015Elab"},
    {"packagings", [](long c) { return std::make_unique<CW1331>(c); }, "ccw1331", "sA991EmpaC", "sA1014Empa"},
};

// Replaces "@" in a script with the list's control prefix.
std::string for_list(const std::string& script, const std::string& prefix) {
  std::string out;
  for (char c : script) {
    if (c == '@')
      out += prefix;
    else
      out += c;
  }
  return out;
}

class MeasureLists : public CatalogueTest {
 protected:
  // The same codes and names in the three catalogues; the elaborations are
  // sections, and elaboration 40 has lost its section.
  void catalogues() {
    const char* rows[] = {"3, 'CAJA'", "7, 'CAJON'", "12, 'KILO'", "25, 'CA_A'", "31, 'LITRO'", "55, 'CARTON'"};
    for (const char* row : rows) {
      db_->exec(std::string("INSERT INTO MEDIDA (Cod_medida, Des_medida) VALUES (") + row + ")");
      db_->exec(std::string("INSERT INTO EMPAQU (EmpaCod, EmpaDes) VALUES (") + row + ")");
      db_->exec(std::string("INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (") + row + ")");
    }
    for (int code : {3, 7, 12, 25, 31, 40, 55})
      db_->exec("INSERT INTO ELABOR (ElabCod) VALUES (" + std::to_string(code) + ")");
    // A section that is no elaboration.
    db_->exec("INSERT INTO SECCIO (Cod_seccio, Des_seccio) VALUES (60, 'CAMARA')");
  }
  void check(const ListUnderTest& l, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(l.name) + ": " + c.what);
      QVApplication::get().reset();
      qvtb_release();
      std::unique_ptr<CatalogueList> list = l.make(25);
      FormDriver d(*list);
      d.open();
      run_steps(d, *list, for_list(c.script, l.control));
      EXPECT_EQ(joined(column(*list->grid, l.code_field)), c.rows);
      EXPECT_EQ(list->code(), c.returned);
      bool shown = qvtb() && qvtb()->GetMessageValue() == k_no_rows;
      EXPECT_EQ(shown, c.no_rows_message);
      EXPECT_TRUE(d.boxes().empty());
    }
  }
};

TEST_P(MeasureLists, FiltersAndWhatTheCallerGets) {
  catalogues();
  const char* all = "3,7,12,25,31,55";
  const std::vector<Case> cases = {
      {"the passed code positions nothing: closed, it comes back", "down; esc", 25, all, false},
      {"salir hands back the passed code", "down; click @b5", 25, all, false},
      {"enter at once: the lowest code", "enter", 3, all, false},
      {"the third row", "down; down; enter", 12, all, false},
      {"a double click confirms its row", "dblclick 5", 31, all, false},
      {"a lowest code", "click @v16; type 12; tab; tab", 25, "12,25,31,55", false},
      {"a name prefix typed in small letters filters in capitals", "click @v17; type ca; tab", 25,
       "3,7,25,55", false},
      {"a _ stands for one letter", "click @v17; type CA_A; tab", 25, "3,25", false},
      {"a % widens as LIKE does", "click @v17; type %JO; tab", 25, "7", false},
      {"both filters", "click @v16; type 5; tab; type CA; tab; enter", 7, "7,25,55", false},
      {"a code above every row: empty, and the message", "click @v16; type 999; tab; tab", 25, "", true},
      {"enter on an empty list hands back 0", "click @v16; type 999; tab; tab; enter", 0, "", true},
      {"a filter changed, then confirmed before the grid: the row shown", "click @v16; type 30; click @b4", 3,
       all, false},
      {"renovar takes the filters at once", "click @v16; type 30; click @b7", 25, "31,55", false},
  };
  for (const ListUnderTest& l : k_lists) check(l, cases);
}

TEST_P(MeasureLists, NamesAndTheirWidths) {
  catalogues();
  // A name that fills the filter's width carries no wildcard: only that
  // name matches, not a longer one.
  db_->exec("INSERT INTO MEDIDA (Cod_medida, Des_medida) VALUES (80, 'MILIMETROS')");
  db_->exec("INSERT INTO MEDIDA (Cod_medida, Des_medida) VALUES (81, 'MILIMETRO')");
  CW1382 list(0);
  FormDriver d(list);
  d.open();
  run_steps(d, list, "click ccw1382v17; type MILIMETROS; tab");
  EXPECT_EQ(joined(column(*list.grid, "sA764Cod_m")), "80");

  // The elaboration list names each code by its section.
  CW1330 elab(0);
  FormDriver e(elab);
  e.open();
  EXPECT_EQ(joined(column(*elab.grid, "sA1015Elab")), "CAJA,CAJON,KILO,CA_A,LITRO,CARTON");
  // An elaboration whose section is gone stays out, though ELABOR has it.
  run_steps(e, elab, "click ccw1330v16; type 32; tab; tab");
  EXPECT_EQ(joined(column(*elab.grid, "sA992ElabC")), "55");
}

TEST_P(MeasureLists, AgregarOpensTheScreenAndReloads) {
  catalogues();
  struct Owner {
    const ListUnderTest* list;
    const char* screen;
    const char* insert;  // what the screen adds
    const char* rows;    // the reloaded list, from code 7
    long first;          // the lowest code listed afterwards
  };
  const Owner owners[] = {
      {&k_lists[0], "tmedida", "INSERT INTO MEDIDA (Cod_medida, Des_medida) VALUES (1, 'GRAMO')", "7,12,25,31,55", 1},
      {&k_lists[1], "telabor", "INSERT INTO ELABOR (ElabCod) VALUES (60)", "7,12,25,31,55,60", 3},
      {&k_lists[2], "tempaqu", "INSERT INTO EMPAQU (EmpaCod, EmpaDes) VALUES (1, 'BOLSA')", "7,12,25,31,55", 1},
  };
  for (const Owner& o : owners) {
    SCOPED_TRACE(o.screen);
    std::vector<std::string> opened;
    qv_register_screen(o.screen, [&](const QVValue&) {
      opened.push_back(o.screen);
      db_->exec(o.insert);
    });
    std::unique_ptr<CatalogueList> list = o.list->make(25);
    FormDriver d(*list);
    d.open();
    // With a filter set: the reload keeps it.
    run_steps(d, *list, for_list("click @v16; type 7; tab; tab; down; key F6", o.list->control));
    EXPECT_EQ(opened, std::vector<std::string>{o.screen});
    EXPECT_EQ(joined(column(*list->grid, o.list->code_field)), o.rows);
    run_steps(d, *list, for_list("click @v16; type 0; tab; tab; enter", o.list->control));
    EXPECT_EQ(list->code(), o.first);
    qv_register_screen(o.screen, nullptr);
  }
}

// Calling a list whose form is already open shows that form again: no
// second list, and the caller's code comes back as it was.
TEST_P(MeasureLists, OneListAtATime) {
  catalogues();
  int runs = 0;
  long inner = -1;
  set_modal_runner([&](QVForm& form) {
    ++runs;
    FormDriver d(form);
    d.open();
    inner = 7;
    wselmedi(inner);  // from a screen the list opened
    run_steps(d, dynamic_cast<QVWorkPanel&>(form), "down; enter");
  });
  long code = 25;
  wselmedi(code);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(inner, 7);
  EXPECT_EQ(code, 7);
  // Closed, the list opens again.
  wselmedi(code);
  EXPECT_EQ(runs, 2);
}

INSTANTIATE_TEST_SUITE_P(Backends, MeasureLists, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
