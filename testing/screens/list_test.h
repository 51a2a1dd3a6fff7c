// What the tests of the screens and selection lists share: a throwaway
// database with the schema on either server, the steps of an operator on a
// list (the headless driver's steps and the grid's moves) and the runner of
// a table of list cases.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "testing/forms/formdriver.h"

namespace brevant::lists_testing {

using brevant::testing::Backend;
using brevant::testing::RawConnection;
using brevant::testing::TestDatabase;
using brevant::testing::Tables;

class ListTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    QVApplication::get().reset();
    qvtb_release();
    db_ = std::make_unique<TestDatabase>(GetParam(), Tables::All);
    if (!db_->available()) GTEST_SKIP();
    // The deployed server's LIKE counts capitals; SQLite's does only when
    // asked to (the data layer does not ask yet).
    if (GetParam() == Backend::SQLite) db_->exec("PRAGMA case_sensitive_like = ON");
  }
  void TearDown() override {
    QVApplication::get().reset();
    set_modal_runner(nullptr);
  }
  // Many rows at once: `select` names the values of row i (1..n).
  void generate(const std::string& table, const std::string& columns, const std::string& select, int n) {
    db_->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
              std::to_string(n) + ") INSERT INTO " + table + " (" + columns + ") SELECT " + select +
              " FROM n");
  }
  std::unique_ptr<TestDatabase> db_;
};

// A transaction screen's test: the list test's database and a second
// workstation's connection, which sees only what the screen committed.
class ScreenTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    if (IsSkipped()) return;
    other_ = std::make_unique<RawConnection>(db_->connect_string(), db_->session_setup(), true);
  }
  void TearDown() override {
    other_.reset();
    set_user_panel_source(nullptr);
    db_.reset();
    ListTest::TearDown();
  }
  // The header's user, workstation and company names, as a session would
  // show them.
  static void show_user_panel() {
    set_user_panel_source([](QVUserPanel& p) {
      p.user_name = "ANA";
      p.workstation = "CAJA1";
      p.company = "BREVANT DEMOSTRACION S.A.";
    });
  }
  // What another workstation reads: the first column of the first row.
  std::string seen(const std::string& sql) { return other_->query(sql); }
  // A control's text, "?" when the screen has no such control.
  static std::string value(const QVTransaction& t, const std::string& control) {
    return t.control(control) ? t.control(control)->text() : "?";
  }
  // A grid's rows take their mode from what is stored, not from their
  // place. The grid has the focus on its first row, a stored one, with
  // another stored row after it. Another station removes the first row
  // (`remove`): back on it, the clerk is on a new row; it stores the row
  // again (`restore`): back on it, the row is a stored one. With `reenter`
  // (which leaves the grid for the header and enters it again) the same
  // holds as the grid is entered. The grid ends on its first row.
  void expect_row_modes_follow_the_store(QVTransaction& screen, CQvSubTrn& grid, const std::string& remove,
                                         const std::string& restore,
                                         const std::function<void()>& reenter = nullptr);
  std::unique_ptr<RawConnection> other_;
};

// Runs "down", "up", "pgdn", "ctrlend", "ctrlhome" and "dblclick <row>" on
// the list's grid, the headless driver's steps otherwise.
void run_steps(FormDriver& d, QVWorkPanel& list, const std::string& script);

// The values of one work-table field down the grid's live rows, as text
// (numbers without decimals, texts without trailing blanks).
std::vector<std::string> column(const CQvSubFile& grid, const std::string& field);

// The parts of a comma-separated text.
std::vector<std::string> split(const std::string& text);

inline const char* k_no_rows = "No hay registros que cumplan la condición";

// The values joined with commas.
std::string joined(const std::vector<std::string>& values);

// One run of a list: the steps after it opened, what the caller's variable
// holds afterwards, the grid's rows by key (comma separated) and whether the
// no-rows message shows.
struct ListCase {
  const char* what;
  const char* script;
  const char* returned;
  const char* rows;
  bool no_rows_message;
};

// Runs every case on a fresh list; `returned` reads the caller's value as text.
// With `kept` (the value the list was opened with), a case that hands back
// another value must also have closed the list.
template <class List>
void check_cases(const std::vector<ListCase>& cases, const std::function<std::unique_ptr<List>()>& make,
                 const std::string& key_field, const std::function<std::string(const List&)>& returned,
                 const char* kept = nullptr) {
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    QVApplication::get().reset();
    qvtb_release();
    std::unique_ptr<List> list = make();
    FormDriver d(*list);
    d.open();
    run_steps(d, *list, c.script);
    EXPECT_EQ(joined(column(*list->grid, key_field)), c.rows);
    EXPECT_EQ(returned(*list), c.returned);
    if (kept && std::string(c.returned) != kept) {
      EXPECT_TRUE(list->released);
    }
    bool shown = qvtb() && qvtb()->GetMessageValue() == k_no_rows;
    EXPECT_EQ(shown, c.no_rows_message);
    EXPECT_TRUE(d.boxes().empty());
  }
}

}  // namespace brevant::lists_testing
