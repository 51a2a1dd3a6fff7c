// The steps and texts of the list tests (testing/screens/list_test.h).
#include "testing/screens/list_test.h"
#include "testing/forms/mode_codes.h"

#include <sstream>

namespace brevant::lists_testing {

// Plays scripted steps on a list and checks what its grid shows. The moves named here go straight
// to the list, its grid or the application's menu, and any other step goes to the form driver with
// its argument. The row mode check changes stored rows through a second connection and watches the
// screen's mode as the grid moves. The text helpers turn grid fields into comma-separated text and
// back, the form in which the expected rows of a list case are written.
void run_steps(FormDriver& d, QVWorkPanel& list, const std::string& script) {
  for (const ScriptStep& s : parse_script(script)) {
    if (s.command == "down") list.KeyPress(qvkey::k_down);
    else if (s.command == "up") list.KeyPress(qvkey::k_up);
    else if (s.command == "pgdn") list.KeyPress(qvkey::k_pgdn);
    else if (s.command == "ctrlend") list.KeyPress(qvkey::k_ctrl_end);
    else if (s.command == "ctrlhome") list.KeyPress(qvkey::k_ctrl_home);
    else if (s.command == "dblclick") list.grid->DblClickRow(std::stoi(s.argument));
    else if (s.command == "menu") QVApplication::get().choose("_mp1", s.argument);
    else d.run(s.command + " " + s.argument);
  }
}

// A failed ASSERT returns from this helper only; the calling test carries on after it.
void ScreenTest::expect_row_modes_follow_the_store(QVTransaction& screen, CQvSubTrn& grid,
                                                   const std::string& remove, const std::string& restore,
                                                   const std::function<void()>& reenter) {
  ASSERT_EQ(screen.qv_curr_level, grid.definition().level);
  ASSERT_EQ(grid.ActiveRow(), 1);
  ASSERT_GE(grid.live_rows(), 3);  // two stored rows and the insert row
  EXPECT_EQ(screen.qv_mode, "UPD");
  // The row's place and what is stored tell apart once the row is gone,
  // and agree again once it is back.
  auto back_on_first = [&] {
    // The row has to be left and entered again, since the mode is checked on coming back to it and
    // not while the grid stays on it.
    grid.DoNext();
    EXPECT_EQ(grid.ActiveRow(), 2);
    EXPECT_EQ(screen.qv_mode, "UPD");
    grid.DoPrevious();
    EXPECT_EQ(grid.ActiveRow(), 1);
  };
  ASSERT_TRUE(other_->exec(remove)) << other_->last_error();
  back_on_first();
  EXPECT_EQ(screen.qv_mode, "INS") << "a row another station removed, came back to";
  ASSERT_TRUE(other_->exec(restore)) << other_->last_error();
  back_on_first();
  EXPECT_EQ(screen.qv_mode, "UPD") << "a row another station stored again, came back to";
  // The default nullptr makes an empty function, which tests as false and ends the check here.
  if (!reenter) return;
  // The row was restored above, so it is removed a second time; the restore below leaves it stored
  // at the end.
  ASSERT_TRUE(other_->exec(remove)) << other_->last_error();
  reenter();
  ASSERT_EQ(screen.qv_curr_level, grid.definition().level);
  EXPECT_EQ(grid.ActiveRow(), 1);
  EXPECT_EQ(screen.qv_mode, "INS") << "a row another station removed, the grid entered on it";
  ASSERT_TRUE(other_->exec(restore)) << other_->last_error();
  reenter();
  EXPECT_EQ(grid.ActiveRow(), 1);
  EXPECT_EQ(screen.qv_mode, "UPD") << "a row another station stored again, the grid entered on it";
}

std::vector<std::string> column(const CQvSubFile& grid, const std::string& field) {
  std::vector<std::string> out;
  int f = grid.table->field_index(field);
  for (int r = 1; r <= grid.live_rows(); ++r) {
    const QVValue& v = grid.table->cell(r, f);
    // A value that is neither Decimal nor text makes std::get throw.
    if (const auto* d = std::get_if<Decimal>(&v))
      out.push_back(d->to_string(0));
    else
      out.push_back(qv_rtrim(std::get<std::string>(v)));
  }
  return out;
}

// Empty parts in the middle are kept, a trailing one is not: "a,,b" gives three parts, "a," one,
// and an empty text none.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) out.push_back(part);
  return out;
}

// An empty list and a list of one empty text both give "".
std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + values[i];
  return out;
}

}  // namespace brevant::lists_testing
