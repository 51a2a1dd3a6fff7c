// The grid subfile over a query held in memory: page size, paging as the
// user moves and scrolls, the last row, row changes and their validation,
// header sorting, row deletes and reloads keeping the position.
#include "runtime/forms/model/qvsubfile.h"

#include <gtest/gtest.h>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvform.h"
#include "testing/forms/mode_codes.h"

namespace brevant {
namespace {

// A grid whose query returns `rows` rows: code i, name from `names`.
class MemoryGrid : public CQvSubFile {
 public:
  MemoryGrid(int rows, std::vector<std::string> names = {})
      : CQvSubFile("CTEST1S1"), rows_(rows), names_(std::move(names)) {
    fields = {{"sA1Codigo", 'N', 4, 0}, {"sA2Nombre", 'C', 10, 0}};
    AddColumn(" Código ", "sA1Codigo", 60);
    AddColumn(" Nombre ", "sA2Nombre", 100);
  }
  void LoadRec(int oper, int& err) override {
    ++fetches;
    if (oper == 1) next_ = 1;
    if (next_ > rows_) {
      err = 100;
      return;
    }
    code = Decimal(next_);
    name = names_.empty() ? "N" + std::to_string(next_) : names_[static_cast<size_t>(next_ - 1)];
    ++next_;
    table->append();
    SaveTemp();
    err = 0;
  }
  void SaveTemp() override {
    table->set("sA1Codigo", code);
    table->set("sA2Nombre", name);
  }
  void LoadVar() override {
    code = table->eof() ? QVValue(Decimal(0)) : table->get("sA1Codigo");
    name = table->eof() ? QVValue(std::string()) : table->get("sA2Nombre");
  }
  void OnLineActivate() override { ++activations; }

  long current() const { return static_cast<long>(std::get<Decimal>(code).to_integer()); }
  std::vector<long> codes() const {
    std::vector<long> out;
    for (int r = 1; r <= live_rows(); ++r)
      out.push_back(static_cast<long>(std::get<Decimal>(table->cell(r, 0)).to_integer()));
    return out;
  }

  QVValue code = Decimal(0), name = std::string();
  int fetches = 0;
  int activations = 0;

 private:
  int rows_;
  std::vector<std::string> names_;
  int next_ = 1;
};

class GridForm : public QVForm {
 public:
  explicit GridForm(int rows, std::vector<std::string> names = {}) : QVForm("CTEST1") {
    grid = &Add<MemoryGrid>(rows, std::move(names));
    grid->Left = 10;
    grid->Width = 300;
    grid->Init();
  }
  MemoryGrid* grid;
};

class Grid : public ::testing::Test {
 protected:
  void SetUp() override { QVApplication::get().reset(); }
  void TearDown() override { QVApplication::get().reset(); }
};

TEST_F(Grid, AReloadShowsOneScreenfulCountingAPartlyVisibleRow) {
  struct Case { int height, header, row, rows_in_query, loaded; } cases[] = {
      {190, 17, 17, 100, 11},  // 10.2 visible rows
      {187, 17, 17, 100, 10},  // exactly 10
      {190, 17, 17, 4, 4},     // fewer rows than a page
      {190, 17, 17, 0, 0},
  };
  for (const Case& c : cases) {
    GridForm f(c.rows_in_query);
    f.grid->Height = c.height;
    f.grid->HeaderHeight = c.header;
    f.grid->RowHeight = c.row;
    f.grid->LoadSf(0);
    EXPECT_EQ(f.grid->live_rows(), c.loaded) << c.height << " " << c.rows_in_query;
    EXPECT_EQ(f.grid->qv_all_loaded, c.rows_in_query <= c.loaded);
    EXPECT_EQ(f.grid->ActiveRow(), c.loaded > 0 ? 1 : 0);
  }
}

TEST_F(Grid, MovingDownPastTheLoadedRowsLoadsTheNextPage) {
  GridForm f(30);
  f.grid->LoadSf(0);
  ASSERT_EQ(f.grid->live_rows(), 11);
  // Near the end of the loaded rows the next page is due.
  for (int i = 0; i < 3; ++i) f.grid->KeyPress(qvkey::k_down);
  EXPECT_EQ(f.grid->ActiveRow(), 4);
  EXPECT_EQ(f.grid->current(), 4);
  EXPECT_EQ(f.grid->live_rows(), 22);
  EXPECT_FALSE(f.grid->qv_all_loaded);
  // Page Down on the last loaded row loads the rest and moves on.
  f.grid->table->go_position(22);
  f.grid->SaveOldRow(22);
  f.grid->KeyPress(qvkey::k_pgdn);
  EXPECT_EQ(f.grid->live_rows(), 30);
  EXPECT_TRUE(f.grid->qv_all_loaded);
  EXPECT_EQ(f.grid->ActiveRow(), 30);
}

TEST_F(Grid, UpOnTheFirstRowIsNoRowChange) {
  GridForm f(5);
  f.grid->LoadSf(0);
  f.grid->KeyPress(qvkey::k_up);
  EXPECT_EQ(f.grid->ActiveRow(), 1);
  EXPECT_EQ(f.grid->activations, 0);
  f.grid->KeyPress(qvkey::k_down);
  EXPECT_EQ(f.grid->activations, 1);
  EXPECT_EQ(f.grid->current(), 2);
}

TEST_F(Grid, TheLastRowLoadsEveryRemainingRow) {
  GridForm f(50);
  f.grid->LoadSf(0);
  f.grid->DoLast();
  EXPECT_EQ(f.grid->live_rows(), 50);
  EXPECT_TRUE(f.grid->qv_all_loaded);
  EXPECT_EQ(f.grid->current(), 50);
  EXPECT_FALSE(f.grid->qv_loadall);
  f.grid->DoFirst();
  EXPECT_EQ(f.grid->current(), 1);
}

TEST_F(Grid, HeaderClicksSortAlternatelyAndOnlyWhereAllowed) {
  {
    GridForm f(4, {"C", "A", "D", "B"});
    f.grid->LoadSf(0);
    QVHeader& name = f.grid->columns[1].Header1;
    QVHeader& code = f.grid->columns[0].Header1;
    name.Click();
    EXPECT_EQ(f.grid->codes(), (std::vector<long>{2, 4, 1, 3}));
    EXPECT_EQ(f.grid->current(), 2);  // the first row is current
    EXPECT_FALSE(f.grid->qv_restore_after_load);
    code.Click();  // another header reverses the previous order
    EXPECT_EQ(f.grid->codes(), (std::vector<long>{4, 3, 2, 1}));
    name.Click();
    EXPECT_EQ(f.grid->codes(), (std::vector<long>{2, 4, 1, 3}));
    name.RightClick();
    EXPECT_EQ(f.grid->codes(), (std::vector<long>{2, 4, 1, 3}));
  }
  // A grid level's header does not sort.
  GridForm level(4, {"C", "A", "D", "B"});
  level.grid->qv_allowclicksort = false;
  level.grid->LoadSf(0);
  level.grid->columns[1].Header1.Click();
  EXPECT_EQ(level.grid->codes(), (std::vector<long>{1, 2, 3, 4}));
  EXPECT_EQ(level.grid->qv_clicksortorder, "");
}

TEST_F(Grid, RowsLoadedAfterASortTakeTheirPlaceInTheOrder) {
  GridForm f(30);
  f.grid->LoadSf(0);  // codes 1..11
  f.grid->columns[0].Header1.Click();
  f.grid->columns[0].Header1.Click();  // descending
  f.grid->DoLast();
  std::vector<long> codes = f.grid->codes();
  ASSERT_EQ(codes.size(), 30u);
  EXPECT_EQ(codes.front(), 30);
  EXPECT_EQ(codes.back(), 1);
}

TEST_F(Grid, AFailingColumnKeepsTheRow) {
  GridForm f(5);
  f.grid->LoadSf(0);
  bool accept = false;
  f.grid->columns[1].valid = [&] { return accept; };
  f.grid->KeyPress(qvkey::k_down);
  EXPECT_EQ(f.grid->ActiveRow(), 1);
  EXPECT_TRUE(f.grid->qv_validfailed);
  accept = true;
  f.grid->KeyPress(qvkey::k_down);
  EXPECT_EQ(f.grid->ActiveRow(), 2);
}

TEST_F(Grid, DeletingARowMovesForwardOrBackAtTheLastPhysicalRow) {
  struct Case { int rows, delete_at; long lands_on; int end; } cases[] = {
      {5, 2, 3, 0},  // forward to the next row
      {5, 4, 3, 0},  // the next is the last physical row: back
      {5, 5, 4, 0},  // the last row: back
      {1, 1, 0, 1},  // the only row: the table's end
  };
  for (const Case& c : cases) {
    GridForm f(c.rows);
    f.grid->LoadSf(0);
    f.grid->table->go_position(c.delete_at);
    int end = 0;
    f.grid->SF(10, end);
    f.grid->SF(3);
    EXPECT_EQ(f.grid->current(), c.lands_on) << c.rows << " " << c.delete_at;
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(f.grid->qv_del_rec, 1);
    EXPECT_EQ(f.grid->table->reccount(), c.rows);  // still counted until emptied
  }
}

TEST_F(Grid, AReloadKeepingThePositionLoadsAtLeastThatManyRows) {
  GridForm f(40);
  f.grid->LoadSf(0);
  f.grid->DoLast();
  f.grid->table->go_position(25);
  f.grid->QVRefreshSf(false, true, true);
  EXPECT_GE(f.grid->live_rows(), 25);
  EXPECT_EQ(f.grid->ActiveRow(), 25);
  EXPECT_EQ(f.grid->current(), 25);
  f.grid->QVRefreshSf(false, true, false);
  EXPECT_EQ(f.grid->live_rows(), 11);
  EXPECT_EQ(f.grid->ActiveRow(), 1);
}

// QVRefreshKeep reloads with the current row kept where it still exists.
TEST_F(Grid, RefreshKeepReloadsOnTheSameRow) {
  GridForm f(40);
  f.grid->LoadSf(0);
  f.grid->DoLast();
  f.grid->table->go_position(25);
  const int fetches = f.grid->fetches;
  f.grid->QVRefreshKeep();
  EXPECT_GT(f.grid->fetches, fetches);  // read again from the data
  EXPECT_EQ(f.grid->ActiveRow(), 25);
  EXPECT_EQ(f.grid->current(), 25);
}

// ToExcel hands the grid, the sheet, the cell and the titles to the
// installed exporter, shown only when asked; without one it writes nothing.
TEST_F(Grid, ToExcelGoesThroughTheInstalledExporter) {
  GridForm f(3);
  f.grid->LoadSf(0);
  EXPECT_FALSE(f.grid->ToExcel("ventas.xls", 2, 1, {"Código"}));
  std::vector<std::string> calls;
  qv_set_grid_exporter([&](const CQvSubFile& grid, const std::string& sheet, int row, int column,
                           const std::vector<std::string>& titles, int visible) {
    calls.push_back(grid.Name + " " + sheet + " " + std::to_string(row) + "," + std::to_string(column) + " " +
                    titles.at(0) + " " + std::to_string(visible) + " " + std::to_string(grid.live_rows()));
    return sheet != "fails.xls";
  });
  EXPECT_TRUE(f.grid->ToExcel("ventas.xls", 2, 1, {"Código"}));
  EXPECT_TRUE(f.grid->ToExcel("ventas.xls", 1, 3, {"Nombre"}, true));
  EXPECT_FALSE(f.grid->ToExcel("fails.xls", 1, 1, {"x"}));
  qv_set_grid_exporter(nullptr);
  const std::string name = f.grid->Name;
  EXPECT_EQ(calls, (std::vector<std::string>{name + " ventas.xls 2,1 Código 0 3", name + " ventas.xls 1,3 Nombre 1 3",
                                             name + " fails.xls 1,1 x 0 3"}));
}

// Two windows whose grids have one alias each keep rows of their own.
TEST_F(Grid, AGridOfAnotherWindowUnderTheSameAliasHasATableOfItsOwn) {
  GridForm a(3), b(0);
  a.grid->LoadSf(0);
  EXPECT_NE(a.grid->table.get(), b.grid->table.get());
  EXPECT_EQ(a.grid->live_rows(), 3);
  EXPECT_EQ(b.grid->live_rows(), 0);
  EXPECT_EQ(CQvSubFile::qvsubf(), "SCTEST1S1");
}

// The form's start gives its grid the frame strip at its left edge, which
// then shows and hides with the grid.
TEST_F(Grid, TheFrameStripStandsBesideTheGridAndFollowsItsVisibility) {
  GridForm f(3);
  f.grid->Left = 17;
  f.grid->Top = 40;
  f.grid->Height = 190;
  int controls = f.count();
  f.Init();
  f.Init();  // once only
  ASSERT_EQ(f.count(), controls + 2);
  auto* bar = dynamic_cast<CQVRect*>(f.find("CTEST1S1QVSfRct2"));
  auto* frame = dynamic_cast<CQVRect*>(f.find("CTEST1S1QVSfRct"));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(std::vector<int>({frame->Left, frame->Top, frame->Width, frame->Height}),
            std::vector<int>({8, 40, 9, 190}));
  EXPECT_EQ(std::vector<int>({bar->Left, bar->Top, bar->Width, bar->Height}), std::vector<int>({9, 41, 8, 189}));
  EXPECT_TRUE(bar->filled);
  EXPECT_EQ(bar->BorderWidth, 0);
  EXPECT_FALSE(frame->filled);
  EXPECT_LE(frame->Left + frame->Width, f.grid->Left);  // beside the grid, never over it
  f.grid->Visible = false;
  EXPECT_FALSE(bar->Visible);
  EXPECT_FALSE(frame->Visible);
  f.grid->Visible = true;
  EXPECT_TRUE(bar->Visible);
  EXPECT_TRUE(frame->Visible);
}

TEST_F(Grid, EmptyGridCountsTheNewRecordsRowOnlyWhileInserting) {
  struct Case { int rows; const char* mode; bool empty; } cases[] = {
      {0, "UPD", true}, {0, "INS", true}, {1, "INS", true}, {1, "UPD", false}, {2, "INS", false},
  };
  for (const Case& c : cases) {
    GridForm f(c.rows);
    f.qv_mode = mode_from_code(c.mode);
    f.grid->LoadSf(0);
    EXPECT_EQ(f.grid->EmptyGrid(), c.empty) << c.rows << " " << c.mode;
  }
}

TEST_F(Grid, SizeLastColWidensOnlyColumnsNarrowerThanTheGrid) {
  GridForm f(3);
  int changes = 0;
  f.grid->on_changed = [&] { ++changes; };
  f.grid->SizeLastCol();  // 60 + 100 in 300
  EXPECT_EQ(f.grid->columns.back().Width, 105);
  EXPECT_EQ(f.grid->columns.front().Width, 60);
  EXPECT_EQ(changes, 1);
  f.grid->Width = 165;  // exactly as wide as the columns
  f.grid->SizeLastCol();
  EXPECT_EQ(f.grid->columns.back().Width, 105);
  EXPECT_EQ(changes, 1);
}

TEST_F(Grid, DoScrollEndPutsTheActiveRowLastAndNeverScrollsUp) {
  GridForm f(30);
  f.grid->Height = 17 + 5 * 17;  // five rows visible
  f.grid->qv_loadall = true;
  f.grid->LoadSf(0);
  int scrolled = 0;
  f.grid->on_scrolled = [&] { ++scrolled; };
  f.grid->table->go_position(12);
  f.grid->DoScrollEnd();
  EXPECT_EQ(f.grid->TopRow, 8);  // rows 8 to 12 visible
  EXPECT_EQ(scrolled, 1);
  f.grid->table->go_position(10);  // already above the last visible row
  f.grid->DoScrollEnd();
  EXPECT_EQ(f.grid->TopRow, 8);
  f.grid->table->go_position(3);
  f.grid->DoScrollEnd();
  EXPECT_EQ(f.grid->TopRow, 8);
  EXPECT_EQ(scrolled, 1);
}

}  // namespace
}  // namespace brevant
