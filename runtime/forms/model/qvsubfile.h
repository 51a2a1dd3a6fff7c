// The grid subfile: a grid whose rows live in an in-memory work table that
// the screen's query fills one page at a time. The grid owns the table's
// life, paging by the visible rows, scrolling, row changes with the
// validation of the row being left, navigation and sorting by a header
// click; the screen's subclass supplies the query (LoadRec) and the copying
// between the table and its variables (SaveTemp, LoadVar).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/model/qvcontrol.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/model/qvworktable.h"

namespace brevant {


// Grid keys, beyond those of qvkey.
namespace qvkey {
inline constexpr int k_up = 2001;
inline constexpr int k_down = 2002;
inline constexpr int k_pgup = 2003;
inline constexpr int k_pgdn = 2004;
inline constexpr int k_ctrl_home = 2005;
inline constexpr int k_ctrl_end = 2006;
inline constexpr int k_ctrl_pgup = 2007;
inline constexpr int k_ctrl_pgdn = 2008;
}  // namespace qvkey

// Writes a grid's rows into a spreadsheet (sheet, row, column, titles,
// visible 1 to show it); the office's library installs it.
class CQvSubFile;
using QVGridExporter = std::function<bool(const CQvSubFile& grid, const std::string& sheet, int row, int column,
                                          const std::vector<std::string>& titles, int visible)>;
void qv_set_grid_exporter(QVGridExporter exporter);

class CQvSubFile;

// A date as a grid cell shows it: day, month and four-digit year; the
// empty date blank.
std::string qv_grid_date_text(const Date& date);

// The header of a grid column: a click sorts the grid by the column's field,
// alternately ascending and descending; a right click opens the header menu.
class QVHeader {
 public:
  std::string Caption;
  std::string qv_attname;  // the work-table field, with a blank either side
  CQvSubFile* grid = nullptr;
  void Click();
  void RightClick();
};

struct QVGridColumn {
  QVHeader Header1;
  std::string field;  // work-table field the column shows
  int Width = 80;
  std::string InputMask;
  bool upper = false;  // a text shown in capitals, as stored otherwise
  int ForeColor = -1;  // the cells' text colour, 0xRRGGBB; -1 the toolkit's own
  bool ReadOnly = true;
  bool Enabled = true;
  bool noacc = false;                // the cell's not-accessible condition
  int HelpContextID = 0;             // the cell's help topic; 0 the grid's
  std::function<bool()> valid;       // the cell's ValidObj; lists accept everything
};

class CQvSubFile : public QVControl {
 public:
  explicit CQvSubFile(std::string name);
  ~CQvSubFile() override;

  // Work table.
  std::string qv_sfalias, qv_sfname;
  std::shared_ptr<QVWorkTable> table;
  // Fields of the work table beyond the columns' (hidden attributes).
  std::vector<QVWorkTable::Field> fields;

  // Grid state.
  bool qv_loadall = false;
  bool qv_all_loaded = false;
  int qv_rec_loaded = 0;
  int qv_del_rec = 0;
  int qv_old_row = 0;
  int qv_lastvld1 = 0;
  bool qv_validfailed = false;
  bool qv_rec_modif = false;
  bool qv_key_modif = false;
  bool qv_can_changerow = true;
  bool qv_same_row = false;
  bool qv_focusingrid = true;
  bool qv_destroy = false;
  int qv_last_focus = 0;
  int qv_lastkey = 0;
  int qv_refreshkeeppos = -1;
  bool qv_restore_after_load = true;
  bool qv_need_load = false;
  bool qv_auto_go_top = false;
  bool qv_sf_delete = false;
  std::string qv_sort_ix;
  bool qv_allowclicksort = true;
  std::string qv_clicksortorder;
  int qv_savedpos = 0;
  bool qv_repos = true;

  // Geometry: Height (of the control) holds the header and the rows.
  int HeaderHeight = 17;
  int RowHeight = 17;
  int TopRow = 1;      // the first visible live row
  int ActiveColumn = 1;
  // The text highlighted in the active cell, as the toolkit reports it.
  std::string SelText;

  std::vector<QVGridColumn> columns;
  QVGridColumn& AddColumn(const std::string& caption, const std::string& field, int width);
  // What a cell shows: a number through its column's mask when it has one
  // ("999999999 999 999", without the blanks before its first digit), else
  // with its field's decimals; a text without its trailing blanks. Row and
  // column count from 1.
  std::string cell_text(int row, int column) const;
  int ColumnCount() const { return static_cast<int>(columns.size()); }
  // The entries of the active cell when it is a drop-down the user picks
  // from, in order; none for a cell that is typed or only shown.
  virtual std::vector<std::string> choices() const { return {}; }
  // The user picks entry `index` (1-based) of the active cell's drop-down.
  virtual void choose(int) {}

  // The active row: the work table's current position (0 when at the end).
  int ActiveRow() const { return table ? table->position() : 0; }
  int live_rows() const { return table ? table->live_count() : 0; }

  // Observers for a binding: rows changed, the active row moved, the
  // program scrolled down until the active row is the last one visible.
  std::function<void()> on_rows_changed;
  std::function<void()> on_row_moved;
  std::function<void()> on_scrolled;
  // The status text shown at every row change (the list's qv_emsg).
  std::function<std::string()> status_expression;
  // Enter and double click on a row (lists confirm on them).
  std::function<void()> on_enter;
  // The next column becomes the active one (Enter that only moves on).
  void NextColumn();
  std::function<void()> on_dblclick;

  // Supplied by the screen's subclass.
  virtual void CreateTemp();
  // oper 1: run the query and append its first row; 2: append the next.
  // err 0 a row was appended, 100 the end (or a row limit).
  virtual void LoadRec(int oper, int& err) = 0;
  virtual void SaveTemp() {}
  virtual void LoadVar() {}
  virtual void LoadVarFromCtrl() {}
  virtual void ClearRow() {}
  virtual void ClearOutCtrls() {}
  virtual void AppendRow() {}
  // Hooks.
  virtual void SaveKey() {}
  virtual void RestoreKey() {}
  virtual void OnLineActivate() {}
  virtual void BeforeRowChange() {}
  virtual void AfterRowChange() {}
  virtual void CallRefreshEvent() {}
  virtual void QVReposSf() {}
  virtual void NoDataMsg() {}

  // Operations.
  void Init() override;
  void LoadSf(int type);
  void LoadObj(int type) override;
  void LoadColumnOlds() {}
  void SF(int oper, int& end);
  void SF(int oper) { int end = 0; SF(oper, end); }
  virtual void DoFirst();
  void DoPrevious() { MoveRow(qvkey::k_up); }
  void DoNext() { MoveRow(qvkey::k_down); }
  virtual void DoLast();
  void Sort(const std::string& field, const std::string& order);
  bool GridValidObj(int upto);
  void SetFocusBackEnabled(int column);
  int ToSetFocusEnabled(int column, int step);
  virtual void LoadGridRows();
  int NeedLoad() const;
  double SfLines() const;
  int Page() const;  // the rows of one screenful, a partly visible row counted
  bool QV_isRowChange(bool mouse, int mouse_row = 0) const;
  void SaveOldRow(int row) { qv_old_row = row < 0 ? ActiveRow() : row; }
  void SaveFocus(int column);
  void SaveGridPos() { qv_savedpos = table && !table->eof() ? table->recno() : 0; }
  void RestoreGridPos();
  void ResetSavedGridPos() { qv_savedpos = 0; }
  void QVRefreshSf(bool setfocus, bool ref, bool keep = false);
  // A reload that keeps the current row where it still exists.
  void QVRefreshKeep() { QVRefreshSf(false, true, true); }
  // Writes the grid's rows into the spreadsheet `sheet` from the given row
  // and column under the titles; the desktop shows it when `open` is set. False (after the exporter's message) when it could not be
  // written, or when no exporter is installed.
  bool ToExcel(const std::string& sheet, int row, int column, const std::vector<std::string>& titles,
               bool open = false) const;
  void QVSaveTempSf(bool ref);
  void QVSetRepos(bool flag) { qv_repos = flag; }
  void ActivateEnabledCell();
  bool SomethingAccepted() const;
  // No row, or only the row for a new record while the form inserts.
  bool EmptyGrid() const;
  // The frame strip at the grid's left edge, added once to the grid's
  // container (its form, or the tab page it stands on) in the container's
  // fore and back colours: a filled bar ("<grid>QVSfRct2") and over it a
  // frame ("<grid>QVSfRct"), both shown and hidden with the grid.
  template <class Container>
  void QVSfBorder(Container& container, int fore, int back) {
    if (qv_sfbar) return;
    qv_sfbar = &container.template Add<CQVRect>(Name + "QVSfRct2");
    qv_sfframe = &container.template Add<CQVRect>(Name + "QVSfRct");
    place_strip(fore, back);
  }
  CQVRect* qv_sfbar = nullptr;
  CQVRect* qv_sfframe = nullptr;
  void Visible_ASSIGN() override;
  // Columns narrower together than the grid: the last one 5 wider.
  void SizeLastCol();
  // Scrolls down until the active row is the last one visible.
  void DoScrollEnd();
  void DeleteTemp();

  // Toolkit events.
  virtual bool BeforeRowColChange(bool row_change);
  virtual void AfterRowColChange();
  // The grid scrolled: 0 a line up, 1 a line down, 2 a page up, 3 a page down.
  void Scrolled(int direction);
  // The user pressed the mouse on a row (live position), or double-clicked it.
  void ClickRow(int row);
  void DblClickRow(int row);
  // The user pressed the mouse on a cell (live row, column from 1): the row
  // changes as by ClickRow, and when it has, the cell is arrived in.
  void ClickCell(int row, int column);
  // A press (double when `twice`) on a cell of the grid from outside it
  // (live row, 0 for below the rows; column from 1): the grid is entered
  // first, and the press goes to the row that shows what was pressed on
  // once it is entered (entering may read the rows again); when that is
  // gone, to no row.
  void ClickInto(int row, int column, bool twice);
  // While a click from outside enters the grid: the control the focus was on.
  QVControl* clicked_from = nullptr;
  // A key in a cell: the grid's moves; any other key goes to the form.
  int KeyPress(int key) override;

  // Protocol.
  bool CanActivate() override;
  bool IsActive() override { return CanActivate(); }
  bool ValidObj() override { return true; }
  void LoadOld() override {}
  void UpdObj(Mode) override {}
  void SetTabOrder() override { qv_ctrl_frmno = qvobjorder; }
  bool GotFocus() override;
  bool LostFocus() override;
  int help_topic() const override;
  bool is_grid_or_frame() const override { return true; }
  void RestoreFocus() override { SetFocus(); }
  void QVGotFocus() override;
  void Destroy();

  // The global `qvsubf`: the alias of the grid last created or focused.
  static std::string& qvsubf();

 protected:
  // Moves the active row by a key, with the row-change steps around it.
  virtual void MoveRow(int key);
  void MoveTo(int row);
  // A click arrives in `column` of the active row: a read-only grid only
  // makes it the active column.
  virtual void ArriveByClick(int column);
  // What a press that enters the grid goes to once it is in: a function
  // answering the live row that then shows what row `row` showed, 0 when
  // that is gone and -1 when the grid shows other rows altogether. A grid
  // whose rows have no key: the same place.
  virtual std::function<int()> arrival(int row) const {
    return [row] { return row; };
  }
  // The row pressed on is gone once the grid is entered: `from` had the
  // focus before the press.
  virtual void arrival_gone(QVControl* from) { (void)from; }
  void notify_rows();
  void notify_move();
  void keep_visible();

 private:
  void place_strip(int fore, int back);
};

}  // namespace brevant
