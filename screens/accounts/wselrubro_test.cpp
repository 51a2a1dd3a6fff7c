// The account list and the group-account list over a real database: what the
// caller gets back (a confirmed code, 0 from an empty grid, or its own
// value), which accounts the filters let through and in what order, when the
// account list first loads, and what "Agregar" does in each.
#include "screens/accounts/wselrubro.h"

#include "testing/screens/list_test.h"
#include "screens/accounts/wverpadr.h"

namespace brevant {
namespace {

using lists_testing::joined;
using lists_testing::k_no_rows;

using lists_testing::column;
using lists_testing::ListTest;
using lists_testing::run_steps;

// Runs the account list and the group list over the same eight accounts, so that differences in
// their results come from the lists and not from the data. SetUp fills RUBROS and installs a
// company name, check_cases drives either list through a table of scripts, and TearDown removes
// the hooks that live outside the fixture. Two of the accounts, 110501001 and 110501500, are not
// groups and separate the two lists.
class AccountLists : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // A skipped backend stops here, before the inserts touch db_.
    if (IsSkipped()) return;
    set_company_name_source([](std::string& name) { name = "Brevant Demostracion S.A."; });
    // PASIVO and PASIVO_CORRIENTE both match a typed _asivo, since the underscore stands for one
    // character and the pattern stays open at its end.
    for (const char* row : {"100000000, 'ACTIVO'", "110000000, 'ACTIVO CORRIENTE'", "110500000, 'DISPONIBLE'",
                            "110501000, 'CAJAS'", "110501001, 'CAJA CENTRAL'", "110501500, 'CAJA CHICA'",
                            "200000000, 'PASIVO'", "210000000, 'PASIVO_CORRIENTE'"})
      db_->exec(std::string("INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (") + row + ")");
  }
  void TearDown() override {
    set_company_name_source(nullptr);
    // The Agregar test registers a lambda that captures its locals by reference, so it must not
    // stay registered after the test.
    qv_register_screen("tplanct", nullptr);
    ListTest::TearDown();
  }
};

struct Case {
  const char* what;
  const char* script;  // after the list has opened
  long returned;       // the caller passed 7
  const char* rows;    // the grid's codes
  bool no_rows_message;
};

// Works for both lists because each names its code column sA147Cod_r and has a constructor taking
// the caller's code.
template <class List>
void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    // Drops the toolbar so that a "no rows" message from one case cannot be seen by the next.
    qvtb_release();
    // No account has code 7, so getting 7 back proves that nothing was confirmed.
    List list(7);
    FormDriver d(list);
    d.open();
    run_steps(d, list, c.script);
    EXPECT_EQ(joined(column(*list.grid, "sA147Cod_r")), c.rows);
    EXPECT_EQ(list.code(), c.returned);
    EXPECT_EQ(qvtb() && qvtb()->GetMessageValue() == k_no_rows, c.no_rows_message);
    EXPECT_TRUE(d.boxes().empty());
  }
}

// The scripts type without clicking first, which also checks that the list opens with the focus in
// the code filter. Leaving the filters with tab triggers the load.
TEST_P(AccountLists, AccountListFiltersAndContract) {
  const char* all = "100000000,110000000,110500000,110501000,110501001,110501500,200000000,210000000";
  check_cases<CW1465>({
      {"confirmed before any load", "click cCW1465B4", 0, "", false},
      {"closed after browsing", "tab; tab; down; esc", 7, all, false},
      {"every account in code order", "tab; tab; down; down; enter", 110500000, all, false},
      {"a lowest code", "type 110501000; tab; tab; enter", 110501000, "110501000,110501001,110501500,200000000,210000000",
       false},
      {"a name prefix in capitals", "tab; type caja; tab; enter", 110501000, "110501000,110501001,110501500", false},
      {"a typed wildcard", "tab; type _asivo; tab", 7, "200000000,210000000", false},
      {"nothing above the code", "type 900000000; tab; tab; enter", 0, "", true},
  });
}

// The filters and the group test combine: from 110501001 the query also yields 110501001 and
// 110501500, but both are dropped and the list starts at 200000000. Likewise "caja c" matches CAJA
// CENTRAL and CAJA CHICA, neither a group, so the list is empty and Enter gives 0.
TEST_P(AccountLists, GroupListShowsOnlyGroupAccounts) {
  check_cases<CW1836>({
      {"loaded at once, groups only", "", 7, "100000000,110000000,110500000,110501000,200000000,210000000", false},
      {"a code that is no group", "click ccw1836v16; type 110501001; tab; tab", 7, "200000000,210000000", false},
      {"a name prefix", "click ccw1836v17; type pasivo; tab; down; enter", 210000000, "200000000,210000000", false},
      {"no group passes", "click ccw1836v17; type caja c; tab; enter", 0, "", true},
      {"closed with Esc", "down; esc", 7, "100000000,110000000,110500000,110501000,200000000,210000000", false},
  });
}

TEST_P(AccountLists, Agregar) {
  // The account list runs the chart-of-accounts screen and reloads.
  std::vector<long> opened;
  qv_register_screen("tplanct", [&](const QVValue& key) {
    opened.push_back(std::get<Decimal>(key).to_integer());
    db_->exec("INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (300000000, 'PATRIMONIO')");
  });
  {
    CW1465 list(7);
    FormDriver d(list);
    d.open();
    d.run("type 200000000; tab; tab; key F6");
    EXPECT_EQ(opened, std::vector<long>{0});
    // The typed lowest code survives the reload: the new 300000000 joins the two accounts from
    // 200000000 up.
    EXPECT_EQ(joined(column(*list.grid, "sA147Cod_r")), "200000000,210000000,300000000");
    EXPECT_EQ(list.code(), 7);
  }
  // The group list opens nothing, hides its button and only reloads.
  opened.clear();
  QVApplication::get().reset();
  CW1836 list(7);
  FormDriver d(list);
  d.open();
  EXPECT_FALSE(list.add->Visible);
  // Added behind the open list's back, so the row can show up below only if F6 really reloads. The
  // 300000000 from the first half is still in the table.
  db_->exec("INSERT INTO RUBROS (Cod_rubro, Nom_rubro) VALUES (400000000, 'RESULTADOS')");
  d.run("key F6");
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(joined(column(*list.grid, "sA147Cod_r")),
            "100000000,110000000,110500000,110501000,200000000,210000000,300000000,400000000");
  EXPECT_EQ(qv_rtrim(std::get<std::string>(list.title->Value)), "BREVANT DEMOSTRACION S.A.");
}

INSTANTIATE_TEST_SUITE_P(Backends, AccountLists, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
