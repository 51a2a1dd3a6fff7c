// The tax-code selection list over a real database: what the caller gets
// back (a confirmed code, 0 from an empty list, or its own value), which
// rows the filters let through, and "Agregar", which opens the tax-code
// screen only when none is open.
#include "screens/accounts/wseliva.h"

#include "testing/screens/list_test.h"
#include "screens/accounts/tivas.h"

namespace brevant {
namespace {

using lists_testing::k_no_rows;
using lists_testing::column;
using lists_testing::ListTest;
using lists_testing::run_steps;


class Wseliva : public ListTest {
 protected:
  void codes() {
    for (const char* row : {"1, 'EXENTO'", "2, 'MINIMO'", "3, 'BASICO'", "5, 'BASICO 2'", "7, ' IRPF'",
                            "12, 'RETENCION'"})
      db_->exec(std::string("INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (") + row + ")");
  }
  static std::string listed(CW1366& list) {
    std::string out;
    for (const std::string& s : column(*list.grid, "sA2020Cod_")) out += (out.empty() ? "" : ",") + s;
    return out;
  }
};

TEST_P(Wseliva, SelectionContract) {
  codes();
  struct Case {
    const char* what;
    const char* script;  // after the list has opened with 99
    long returned;
    const char* codes;
    bool no_rows_message;
  };
  const Case cases[] = {
      {"confirming at once gives the lowest code", "enter", 1, "1,2,3,5,7,12", false},
      {"confirming after moving down", "down; down; enter", 3, "1,2,3,5,7,12", false},
      {"esc gives back the caller's value", "down; esc", 99, "1,2,3,5,7,12", false},
      {"a lowest code", "click ccw1366v16; type 5; tab; tab; enter", 5, "5,7,12", false},
      {"a lowest code above all gives an empty list and 0", "click ccw1366v16; type 50; tab; tab; enter", 0, "",
       true},
      {"a prefix in small letters is taken in capitals", "click ccw1366v17; type bas; tab; down; enter", 5, "3,5",
       false},
      {"a description's leading blank counts", "click ccw1366v17; type IR; tab", 99, "", true},
      {"a prefix filling the width matches that text only", "click ccw1366v17; type BASICO 2XX; tab", 99, "",
       true},
      {"a typed % is a wildcard", "click ccw1366v17; type %O; tab", 99, "1,2,3,5,12", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    qvtb_release();
    CW1366 list(99);
    FormDriver d(list);
    d.open();
    run_steps(d, list, c.script);
    EXPECT_EQ(listed(list), c.codes);
    EXPECT_EQ(list.code(), c.returned);
    bool shown = qvtb() && qvtb()->GetMessageValue() == k_no_rows;
    EXPECT_EQ(shown, c.no_rows_message);
    EXPECT_TRUE(d.boxes().empty());
  }
}

TEST_P(Wseliva, AnEmptyTableConfirmsZero) {
  CW1366 list(4);
  FormDriver d(list);
  d.open();
  d.run("enter");
  EXPECT_EQ(list.code(), 0);
}

TEST_P(Wseliva, AgregarRunsTheScreenFreeAndReloadsFromTheTop) {
  codes();
  std::vector<long> opened;
  qv_register_screen("tivas", [&](const QVValue& key) {
    opened.push_back(static_cast<long>(std::get<Decimal>(key).to_integer()));
    db_->exec("INSERT INTO IVAS (Cod_iva, Des_res_iv) VALUES (4, 'NUEVO')");
  });
  CW1366 list(99);
  FormDriver d(list);
  d.open();
  run_steps(d, list, "down; down; click ccw1366b8");
  EXPECT_EQ(opened, (std::vector<long>{0}));
  EXPECT_EQ(listed(list), "1,2,3,4,5,7,12");
  d.run("click ccw1366b4");
  EXPECT_EQ(list.code(), 1);
  register_tivas();
}

// The tax-code screen opened from the list can open the list again (its
// selection): each list keeps its own rows while both are open, the
// second filtered apart from the first, and the first keeps them after.
TEST_P(Wseliva, TwoOpenListsKeepTheirOwnRows) {
  codes();
  std::string first_while_second, second;
  CW1366* outer = nullptr;
  qv_register_screen("tivas", [&](const QVValue&) {
    CW1366 again(99);
    FormDriver d2(again);
    d2.open();
    run_steps(d2, again, "click ccw1366v16; type 5; tab; tab");
    second = listed(again);
    first_while_second = listed(*outer);
    d2.run("esc");
  });
  CW1366 list(99);
  outer = &list;
  FormDriver d(list);
  d.open();
  ASSERT_EQ(listed(list), "1,2,3,5,7,12");
  run_steps(d, list, "down; click ccw1366b8");
  EXPECT_EQ(second, "5,7,12");
  EXPECT_EQ(first_while_second, "1,2,3,5,7,12");
  EXPECT_EQ(listed(list), "1,2,3,5,7,12");
  d.run("click ccw1366b4");
  EXPECT_EQ(list.code(), 1);
  register_tivas();
}

TEST_P(Wseliva, AgregarFromTheOpenScreenMakesNoSecondOne) {
  codes();
  register_tivas();
  CT268 screen(0);
  ASSERT_EQ(CT268::open_instance(), &screen);
  long code = 0;
  tivas(code);  // returns at once: the open screen is the one shown
  EXPECT_EQ(CT268::open_instance(), &screen);
}

INSTANTIATE_TEST_SUITE_P(Backends, Wseliva, ::testing::ValuesIn(brevant::testing::all_backends()),
                         [](const auto& info) { return std::string(brevant::testing::backend_name(info.param)); });

}  // namespace
}  // namespace brevant
