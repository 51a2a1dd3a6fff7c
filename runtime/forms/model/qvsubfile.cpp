// The grid subfile over its in-memory work table (qvworktable.cpp).
#include "runtime/forms/model/qvsubfile.h"

#include <algorithm>
#include <cmath>

#include "runtime/forms/model/qvform.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/support/picture.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {

// The smallest date stands for the empty one and shows as blank.
std::string qv_grid_date_text(const Date& date) { return date.is_min() ? std::string() : qvdtoc(date, 4); }

// The header.

void QVHeader::Click() {
  // A header without a grid or a field name, or on a grid that does not allow sorting by click,
  // ignores the click.
  if (!grid || qv_trim(qv_attname).empty() || !grid->qv_allowclicksort) return;
  // Only "A" turns to descending; any other state, the empty one included, turns to ascending.
  // Clicks on different headers share this one state, so after an ascending sort on one column a
  // click on another sorts descending.
  char next = grid->qv_clicksortorder == "A" ? 'D' : 'A';
  grid->qv_clicksortorder.clear();
  grid->qv_clicksortorder.push_back(next);
  grid->Sort(qv_attname, grid->qv_clicksortorder);
  // Sort has moved to the first row. With this flag down, the next LoadGridRows does not return to
  // the row it started from.
  grid->qv_restore_after_load = false;
}

void QVHeader::RightClick() {
  // The grid header menu has no entries in this system; the click changes
  // neither the rows nor their order.
}

// The grid.

std::string& CQvSubFile::qvsubf() {
  // One alias shared by all grids: Init and GotFocus each write their own grid's alias here, so
  // the last of them wins.
  static std::string alias;
  return alias;
}

CQvSubFile::CQvSubFile(std::string name) : QVControl(std::move(name), "grid") {
  qv_tab_count = true;
  qv_field_saved = true;
  Height = 190;
}

CQvSubFile::~CQvSubFile() { Destroy(); }

// Gives the text a cell shows, by the type of the stored value. Row and column count from 1; a
// column outside the grid or a missing table gives the empty text. A number without a mask shows
// the decimals of its field.
std::string CQvSubFile::cell_text(int row, int column) const {
  if (!table || column < 1 || column > ColumnCount()) return std::string();
  const QVGridColumn& col = columns[static_cast<size_t>(column - 1)];
  int f = table->field_index(col.field);
  const QVValue& v = table->cell(row, f);
  if (const auto* d = std::get_if<Decimal>(&v))
    return col.InputMask.empty() ? d->to_string(table->fields()[static_cast<size_t>(f)].decimals)
                                 : qv_trim(qv_picture(*d, col.InputMask));
  if (const auto* s = std::get_if<std::string>(&v)) return col.upper ? qv_upper(qv_rtrim(*s)) : qv_rtrim(*s);
  // A date and time to the minute, a date as the workstation shows it;
  // the empty one blank.
  if (const auto* t = std::get_if<DateTime>(&v)) return t->empty() ? std::string() : qvdtttoc(*t, 8, 5);
  if (const auto* d = std::get_if<Date>(&v)) return qv_grid_date_text(*d);
  return std::string();
}

QVGridColumn& CQvSubFile::AddColumn(const std::string& caption, const std::string& field, int width) {
  QVGridColumn c;
  c.Header1.Caption = caption;
  c.Header1.qv_attname = " " + field + " ";
  c.field = field;
  c.Width = width;
  columns.push_back(std::move(c));
  // The back pointer is set on every column, not just the new one, so that Click finds its grid
  // from any header.
  for (QVGridColumn& col : columns) col.Header1.grid = this;
  return columns.back();
}

// Builds the work table from the declared fields plus one for each column whose field is not
// declared, so that every column has a field to show. Names given beforehand are kept.
void CQvSubFile::CreateTemp() {
  if (qv_sfalias.empty()) qv_sfalias = "S" + Name;
  if (qv_sfname.empty()) qv_sfname = qv_work_table_name();
  std::vector<QVWorkTable::Field> all = fields;
  for (const QVGridColumn& c : columns) {
    bool known = false;
    // Names compare without regard to case, and against the list as it grows: two columns on the
    // same undeclared field add it once.
    for (const auto& f : all) known = known || qv_upper(f.name) == qv_upper(c.field);
    if (!known) all.push_back({c.field, 'C', 40, 0});
  }
  table = qv_open_work_table(qv_sfalias, std::move(all), form);
}

void CQvSubFile::Init() {
  for (QVGridColumn& c : columns) c.Header1.grid = this;
  SetTabOrder();
  // Added to its form before its columns are built: the work table comes
  // with the Init that follows them.
  if (fields.empty() && columns.empty()) return;
  // The old table is let go before a new one is opened under the same alias, so a repeated Init
  // starts without the earlier rows.
  table.reset();
  CreateTemp();
  qvsubf() = qv_sfalias;
  SetTabOrder();
}

void CQvSubFile::Destroy() {
  // Without a table there is nothing to do, so the destructor may follow an earlier Destroy.
  if (!table) return;
  // While this is up, BeforeRowColChange and AfterRowColChange return at once, so dropping the
  // table runs no row rules.
  qv_destroy = true;
  DeleteTemp();
  qv_destroy = false;
}

void CQvSubFile::DeleteTemp() {
  table.reset();
  qv_sort_ix.clear();
}

// The lines that fit below the header, with their fraction: a height of 190, a header of 20 and
// rows of 16 give 10.625. Callers that need whole visible lines cut the fraction; Page rounds it
// up.
double CQvSubFile::SfLines() const {
  if (RowHeight <= 0) return 0;
  return static_cast<double>(Height - HeaderHeight) / RowHeight;
}

// Rows to load at a time: 10.625 lines make 11, so the partly visible line is filled too. The
// small subtraction keeps a whole 10 from becoming 11 through a rounding error, and a grid too low
// for one line still loads one.
int CQvSubFile::Page() const { return std::max(1, static_cast<int>(std::ceil(SfLines() - 1e-9))); }

void CQvSubFile::notify_rows() {
  if (on_rows_changed) on_rows_changed();
}

void CQvSubFile::notify_move() {
  // The view is settled first, so the handler finds TopRow already in its final place.
  keep_visible();
  if (on_row_moved) on_row_moved();
}

// Both rectangles must exist here, unlike in Visible_ASSIGN, which tests each. With the grid at
// Left 100 the frame covers 91 to 100 and the bar 92 to 100.
void CQvSubFile::place_strip(int fore, int back) {
  // The frame from 9 left of the grid up to its edge, as tall as the grid;
  // inside it the bar from 8 left, a unit below the grid's top. Neither
  // reaches over the grid's first column.
  qv_sfbar->Left = Left - 8;
  qv_sfbar->Top = Top + 1;
  qv_sfbar->Width = 8;
  qv_sfbar->Height = Height - 1;
  qv_sfbar->BorderWidth = 0;
  qv_sfbar->filled = true;
  qv_sfbar->BackColor = back;
  qv_sfframe->Left = Left - 9;
  qv_sfframe->Top = Top;
  qv_sfframe->Width = 9;
  qv_sfframe->Height = Height;
  qv_sfframe->ForeColor = fore;
  for (CQVRect* r : {qv_sfbar, qv_sfframe}) {
    r->Visible = static_cast<bool>(Visible);
    r->changed();  // its place and look
  }
}

void CQvSubFile::Visible_ASSIGN() {
  for (CQVRect* r : {qv_sfbar, qv_sfframe})
    if (r) r->Visible = static_cast<bool>(Visible);
}

// In insert mode a single row still counts as empty.
bool CQvSubFile::EmptyGrid() const {
  int rows = live_rows();
  return rows == 0 || (rows == 1 && form && form->qv_mode == Mode::insert);
}

void CQvSubFile::SizeLastCol() {
  if (columns.empty()) return;
  int total = 0;
  for (const QVGridColumn& c : columns) total += c.Width;
  if (total >= Width) return;
  // Each call widens the last column by a fixed 5 while the columns are narrower than the grid:
  // widths 100 and 80 in a grid of 200 become 100 and 85.
  columns.back().Width += 5;
  changed();
}

void CQvSubFile::DoScrollEnd() {
  int row = ActiveRow();
  if (row == 0) return;
  int lines = std::max(1, static_cast<int>(SfLines()));
  // Puts the active row on the last full line, but only scrolls down: row 30 with 10 lines wants
  // TopRow 21, and a TopRow already at 21 or beyond stays.
  if (row - lines + 1 <= TopRow) return;
  TopRow = row - lines + 1;
  if (on_scrolled) on_scrolled();
}

// Moves TopRow as little as needed to show the active row: with 10 lines from TopRow 1, going to
// row 12 makes TopRow 3. Without an active row the view stays.
void CQvSubFile::keep_visible() {
  int row = ActiveRow();
  int lines = static_cast<int>(SfLines());
  if (lines < 1) lines = 1;
  if (row == 0) return;
  if (row < TopRow) TopRow = row;
  if (row >= TopRow + lines) TopRow = row - lines + 1;
  if (TopRow < 1) TopRow = 1;
}

// Type 0 empties the work table and loads from the first row; type 1 adds the next page. LoadRec
// reports 0 for a row read and 100 for no more rows. Any other code stops the loading without
// marking the grid as fully loaded, so a later call may try again.
void CQvSubFile::LoadSf(int type) {
  if (!table) return;
  if (type == 0) {
    qv_all_loaded = false;
    qv_old_row = 0;
    table->zap();
    qv_del_rec = 0;
    qv_rec_loaded = 0;
    TopRow = 1;
    // The first read is not counted, so a page of 11 asks for 10 more. A refresh that keeps its
    // position raises this to at least the old row's number, so that the row is loaded again.
    int more = Page() - 1;
    if (qv_refreshkeeppos > 0) more = std::max(more, qv_refreshkeeppos);
    int err = 0;
    LoadRec(1, err);
    int loaded = 0;
    while (err == 0 && (qv_loadall || loaded < more)) {
      LoadRec(2, err);
      if (err == 0) ++loaded;
    }
    if (err == 100) {
      AppendRow();
      qv_all_loaded = true;
    }
    table->go_top();
    LoadVar();
    notify_rows();
    if (qv_auto_go_top && ActiveRow() == 0) ActivateEnabledCell();
    notify_move();
    return;
  }
  if (type != 1 || qv_all_loaded) return;
  if (NeedLoad() == 0) return;
  int current = table->eof() ? 0 : table->recno();
  int asked = 0, err = 0;
  LoadRec(2, err);
  if (err == 0) ++asked;
  // Counts the rows actually read, the first one above included, and stops at a full page unless
  // every row is wanted.
  while (err == 0 && (qv_loadall || asked < Page())) {
    LoadRec(2, err);
    if (err == 0) ++asked;
  }
  if (err == 100) {
    AppendRow();
    qv_all_loaded = true;
  }
  if (current > 0) {
    table->go_recno(current);
    // Unless the old row is to be kept, the pointer moves on by as many rows as were read: from
    // row 11 with 11 new rows it goes to 22, or to the last row if that is past the end. A single
    // new row does not move it.
    if (!qv_restore_after_load && asked > 1) {
      table->skip(asked);
      if (table->eof()) table->go_bottom();
    }
  } else {
    table->go_top();
  }
  LoadVar();
  notify_rows();
}

int CQvSubFile::NeedLoad() const {
  if (!table || qv_all_loaded) return 0;
  // The last row asks for every remaining row wherever the pointer stands.
  if (qv_loadall) return Page();
  int current = table->position();
  if (current + SfLines() <= live_rows()) return 0;
  // Near the end, rows are loaded only when the user has moved down from the last noted row or a
  // caller forces it; moving up loads nothing.
  if (ActiveRow() > qv_old_row || qv_need_load) return Page();
  return 0;
}

void CQvSubFile::LoadGridRows() {
  if (!table || qv_loadall) return;
  int remembered = table->eof() ? 0 : table->recno();
  // A grid that has loaded nothing yet gets its first page; otherwise the next page is added.
  if (qv_rec_loaded == 0 && live_rows() == 0 && !qv_all_loaded) {
    LoadSf(0);
  } else {
    bool forced = qv_need_load;
    LoadSf(1);
    if (forced) qv_need_load = false;
  }
  // LoadSf may have moved the pointer into the new rows; this brings it back to the record it
  // stood on when the caller asked for that.
  if (remembered > 0 && qv_restore_after_load && table->recno() != remembered) {
    table->go_recno(remembered);
    notify_move();
  }
  SF(3);
}

void CQvSubFile::LoadObj(int type) {
  // Types 3 and 4 reload the rows; any other type stores the current row.
  if (type == 3 || type == 4) {
    LoadSf(0);
    ClearOutCtrls();
    return;
  }
  SaveTemp();
}

// Runs one numbered operation on the work table and sets end to 1 when the pointer is past the
// last row. Unknown numbers only report the end; without a table end is left as the caller set it.
void CQvSubFile::SF(int oper, int& end) {
  if (!table) return;
  switch (oper) {
    case 3: LoadVar(); break;
    case 4: SaveTemp(); break;
    case 8: table->go_top(); break;
    case 9: table->skip(1); break;
    case 10: {
      if (table->eof()) break;
      // Noted before the delete, because the next live row then takes over this position.
      int position = table->position();
      table->delete_current();
      // The pointer moves forward to the next live row, unless that is the
      // end or the last physical row (a grid level's insert row): then it
      // turns back to the row before, or stops at the table's edge.
      table->go_position(position);
      if (table->eof() || table->recno() == table->reccount()) {
        if (position > 1)
          table->go_position(position - 1);
        else
          table->go_top();
      }
      // Stays up until AfterRowColChange lowers it.
      qv_sf_delete = true;
      ++qv_del_rec;
      notify_rows();
      break;
    }
    default: break;
  }
  end = table->eof() ? 1 : 0;
}

// Goes to the first row directly, not through MoveTo, so the checks in BeforeRowColChange are not
// run by this method.
void CQvSubFile::DoFirst() {
  if (form) form->focus_control(*this);
  if (!table) return;
  table->go_top();
  SF(3);
  SaveKey();
  qv_key_modif = false;
  qv_rec_modif = true;
  qv_can_changerow = true;
  // No row has the number 0, so the next AfterRowColChange treats whatever row is active as a new
  // one.
  qv_old_row = 0;
  notify_move();
}

void CQvSubFile::DoLast() {
  if (form) form->focus_control(*this);
  if (!table) return;
  bool loadall = qv_loadall;
  // Raised for the time of the loading, so that NeedLoad asks for rows wherever the pointer stands
  // and LoadSf reads to the end; the earlier setting is put back afterwards.
  qv_loadall = true;
  if (qv_rec_loaded == 0 && live_rows() == 0 && !qv_all_loaded)
    LoadSf(0);
  else
    LoadSf(1);
  // Returns at once when the first call reached the end; otherwise it tries to go on from there.
  LoadSf(1);
  qv_loadall = loadall;
  table->go_bottom();
  SF(3);
  SaveKey();
  qv_key_modif = false;
  qv_can_changerow = true;
  qv_rec_modif = true;
  qv_old_row = 0;
  notify_move();
}

void CQvSubFile::Sort(const std::string& field, const std::string& order) {
  if (!table) return;
  std::string o = qv_trim(order);
  // Descending for a text beginning with D or d, or exactly "1"; anything else, the empty text
  // included, is ascending. Sort orders the rows in the work table and loads none itself.
  bool descending = !o.empty() && (o[0] == 'D' || o[0] == 'd' || o == "1");
  qv_sort_ix = qv_sfname;
  qv_sort_ix.append(".CDX");
  table->set_order(field, descending);
  table->go_top();
  notify_rows();
  LoadVar();
  notify_move();
}

// Runs the rules of the columns after the last one passed and before upto: with qv_lastvld1 at 1
// and upto 4, columns 2 and 3. Passed columns are not checked again on the same row;
// AfterRowColChange resets the count for a new row.
bool CQvSubFile::GridValidObj(int upto) {
  qv_validfailed = false;
  int last = std::min(upto - 1, ColumnCount());
  for (int c = qv_lastvld1 + 1; c <= last; ++c) {
    const QVGridColumn& col = columns[static_cast<size_t>(c - 1)];
    if (col.valid && !col.valid()) {
      SetFocusBackEnabled(c);
      qv_validfailed = true;
      return false;
    }
    qv_lastvld1 = c;
  }
  qv_lastvld1 = std::max(qv_lastvld1, upto - 1);
  return true;
}

void CQvSubFile::SetFocusBackEnabled(int column) {
  for (int c = std::min(column, ColumnCount()); c >= 1; --c) {
    const QVGridColumn& col = columns[static_cast<size_t>(c - 1)];
    if (col.Enabled && !col.noacc) {
      // The column the focus returns to counts as unchecked again, as do those after it, so the
      // failed rule runs once more before the row can be left.
      qv_lastvld1 = c - 1;
      ActiveColumn = c;
      if (form) form->focus_control(*this);
      return;
    }
  }
  // With no column to go back to, the failed one becomes active, kept within the grid, and the
  // focus is not asked for.
  ActiveColumn = std::max(1, std::min(column, ColumnCount()));
}

int CQvSubFile::ToSetFocusEnabled(int column, int step) {
  if (form && !form->qv_setfocus_allowed) return -1;
  int n = ColumnCount();
  if (n == 0 || step == 0) return -1;
  // Columns marked noacc are skipped when moving backwards or entering from outside the grid; a
  // forward search from a column of the grid may stop on one.
  bool test_access = step < 0 || column < 1 || column > n;
  int c = (column < 1 || column > n) ? 1 : column;
  // The second pass wraps round from the other end: with only column 2 of 4 enabled, a forward
  // search from 3 tries 3 and 4, then 1 and finds 2. If no column fits, the answer is -1.
  for (int pass = 0; pass < 2; ++pass) {
    for (; c >= 1 && c <= n; c += step) {
      const QVGridColumn& col = columns[static_cast<size_t>(c - 1)];
      if (col.Enabled && (!test_access || !col.noacc)) return c;
    }
    c = step < 0 ? n : 1;
  }
  return -1;
}

bool CQvSubFile::QV_isRowChange(bool mouse, int mouse_row) const {
  // Down from BeforeRowColChange until the change is finished, so that a second change cannot
  // begin inside the first.
  if (!qv_can_changerow) return false;
  if (mouse) return mouse_row >= 1 && mouse_row != ActiveRow();
  switch (qv_lastkey) {
    case qvkey::k_up:
    case qvkey::k_pgup: return ActiveRow() > 1;
    // Moving down counts as a change even on the last row; MoveRow itself stops when the target is
    // the same row.
    case qvkey::k_down:
    case qvkey::k_pgdn:
    case qvkey::k_ctrl_end:
    case qvkey::k_ctrl_home: return true;
    default: return false;
  }
}

// Two levels are noted: the column inside the grid, and the grid's own tab position in the form.
void CQvSubFile::SaveFocus(int column) {
  qv_last_focus = column;
  if (form) form->SaveFocus(TabIndex);
}

void CQvSubFile::RestoreGridPos() {
  if (!table || qv_savedpos == 0) return;
  // The saved position is a record number; one beyond the table's records, as after a shorter
  // reload, is ignored.
  if (qv_savedpos != table->recno() && qv_savedpos <= table->reccount()) {
    table->go_recno(qv_savedpos);
    notify_move();
  }
}

namespace {
// One exporter serves all grids. Being a local static, it is made on first use, whatever the order
// in which other statics are set up.
QVGridExporter& grid_exporter() {
  static QVGridExporter exporter;
  return exporter;
}
}  // namespace

void qv_set_grid_exporter(QVGridExporter exporter) { grid_exporter() = std::move(exporter); }

bool CQvSubFile::ToExcel(const std::string& sheet, int row, int column, const std::vector<std::string>& titles,
                         bool open) const {
  return grid_exporter() && grid_exporter()(*this, sheet, row, column, titles, open ? 1 : 0);
}

void CQvSubFile::QVRefreshSf(bool setfocus, bool, bool keep) {
  // Noted before the reload, since LoadSf reads it to load far enough and empties the table.
  // Afterwards it goes back to -1, so the next reload takes an ordinary page.
  if (keep) qv_refreshkeeppos = ActiveRow();
  CallRefreshEvent();
  LoadObj(3);
  if (keep) {
    qv_restore_after_load = true;
    int row = qv_refreshkeeppos;
    qv_refreshkeeppos = -1;
    // When fewer rows came back than before, the pointer stays where LoadSf left it.
    if (row > 0 && row <= live_rows()) {
      table->go_position(row);
      LoadVar();
      notify_move();
    }
  }
  if (qv_repos) QVReposSf();
  if (setfocus && form && form->qv_setfocus_allowed) form->focus_control(*this);
  NoDataMsg();
}

void CQvSubFile::QVSaveTempSf(bool ref) {
  // Stores the row only from within a form event, and not while the EXIT or LOAD routine runs.
  if (!form || ref || !form->qv_in_event) return;
  if (form->InRoutine("EXIT") || form->InRoutine("LOAD")) return;
  SaveTemp();
}

void CQvSubFile::ActivateEnabledCell() {
  int c = ToSetFocusEnabled(1, 1);
  if (c > 0) ActiveColumn = c;
  if (table && live_rows() > 0) table->go_top();
}

bool CQvSubFile::SomethingAccepted() const {
  for (const QVGridColumn& c : columns)
    if (c.Enabled) return true;
  return false;
}

// False means the row must not be left: a column rule failed and GridValidObj has already moved
// the active column back.
bool CQvSubFile::BeforeRowColChange(bool row_change) {
  if (qv_destroy) return true;
  if (row_change) {
    if (!GridValidObj(ColumnCount() + 1)) return false;
    qv_can_changerow = false;
    BeforeRowChange();
  }
  return true;
}

// Finishes a move once the pointer stands on its new row. The row's values are loaded before the
// line rules run, and qv_old_row still holds the row left behind while LoadGridRows compares
// against it, so SaveOldRow has to stay after that step.
void CQvSubFile::AfterRowColChange() {
  if (qv_destroy) return;
  if (ActiveRow() != qv_old_row) {
    qv_can_changerow = true;
    SF(3);
    LoadGridRows();
    qv_lastvld1 = 0;
    OnLineActivate();
  }
  AfterRowChange();
  SaveOldRow(ActiveRow());
  qv_sf_delete = false;
  if (status_expression && qvtb()) qv_msgw(status_expression());
  notify_move();
}

void CQvSubFile::MoveTo(int row) {
  if (!table || row < 1 || row > live_rows()) return;
  // A move to the row already active skips the checks but still runs AfterRowColChange.
  bool change = row != ActiveRow();
  if (change && !BeforeRowColChange(true)) {
    notify_move();
    return;
  }
  table->go_position(row);
  AfterRowColChange();
}

void CQvSubFile::MoveRow(int key) {
  if (!table) return;
  qv_lastkey = key;
  int page = std::max(1, static_cast<int>(SfLines()));
  int row = ActiveRow();
  auto target = [&]() {
    switch (key) {
      case qvkey::k_up: return row - 1;
      case qvkey::k_down: return row + 1;
      case qvkey::k_pgup: return row - page;
      case qvkey::k_pgdn: return row + page;
      default: return row;
    }
  };
  int t = target();
  // Moving past the last loaded row while rows remain: the grid scrolls,
  // which loads the next page, and then moves.
  if (t > live_rows() && !qv_all_loaded) {
    qv_need_load = true;
    LoadGridRows();
    qv_need_load = false;
  }
  // With no rows at all the target becomes 1, which MoveTo then refuses.
  t = std::max(1, std::min(t, live_rows()));
  if (!QV_isRowChange(false) || t == row) {
    notify_move();
    return;
  }
  MoveTo(t);
}

void CQvSubFile::Scrolled(int direction) {
  // With everything loaded only the view moves, not the active row: 0 goes up a line, 1 down a
  // line and 3 down a page. With 22 rows and 10 lines TopRow stops at 13, so the last page stays
  // full.
  if (qv_all_loaded && direction != 2) {
    int lines = std::max(1, static_cast<int>(SfLines()));
    if (direction == 0) TopRow = std::max(1, TopRow - 1);
    if (direction == 1) TopRow = std::min(std::max(1, live_rows() - lines + 1), TopRow + 1);
    if (direction == 3) TopRow = std::min(std::max(1, live_rows() - lines + 1), TopRow + lines);
    return;
  }
  if (direction == 2) {
    // Asks the next LoadGridRows to come back to the present row.
    qv_restore_after_load = true;
    return;
  }
  // While rows remain, any other scroll loads the next page.
  qv_need_load = true;
  LoadGridRows();
  qv_need_load = false;
}

void CQvSubFile::ClickRow(int row) {
  // A grid that cannot take the focus (disabled, hidden) takes no click.
  if (form && form->focused() != this && CanActivate() && !qv_noacc_cond) form->focus_control(*this);
  if (form && form->focused() != this) return;
  // Clears the last key, so that rules run by the click do not see an earlier key press.
  qv_lastkey = 0;
  if (!QV_isRowChange(true, row)) return;
  MoveTo(row);
}

void CQvSubFile::ClickCell(int row, int column) {
  ClickRow(row);
  // The column is taken only if the row change went through; a rule may have kept the old row
  // active.
  if (!form || form->focused() != this || ActiveRow() != row) return;
  if (column >= 1 && column <= ColumnCount()) ArriveByClick(column);
}

void CQvSubFile::ClickInto(int row, int column, bool twice) {
  if (!form) return;
  auto press = [&](int at) {
    if (twice)
      DblClickRow(at);
    else
      ClickCell(at, column);
  };
  QVControl* from = form->focused();
  if (from == this) {
    if (row >= 1) press(row);
    return;
  }
  // Taking the focus can change the rows, so the clicked row is noted before the click and looked
  // up again after it. The lookup gives the row's present number, 0 when it is gone, or a negative
  // number when nothing more is to be done.
  std::function<int()> found = row >= 1 ? arrival(row) : nullptr;
  clicked_from = from;
  form->ClickControl(*this);
  clicked_from = nullptr;
  // Entering the grid may have closed the form or sent the focus elsewhere; the click then ends
  // here.
  if (!found || form->released || form->focused() != this) return;
  const int now = found();
  if (now == 0) {
    arrival_gone(from);
  } else if (now > 0) {
    press(now);
  }
}

void CQvSubFile::ArriveByClick(int column) {
  // The caller must pass a column of the grid; ClickCell checks that. A disabled column leaves the
  // active one unchanged.
  if (!columns[static_cast<size_t>(column - 1)].Enabled) return;
  ActiveColumn = column;
  notify_move();
}

void CQvSubFile::DblClickRow(int row) {
  ClickRow(row);
  if (form && form->focused() != this) return;
  // Runs the handler only on the row that was clicked, not when a rule kept another one active.
  if (ActiveRow() == row && on_dblclick) on_dblclick();
}

// Returns 0 for a key the grid has used up and the key itself for one left to the caller. Enter
// counts as used only when on_enter is set.
int CQvSubFile::KeyPress(int key) {
  if (form) form->qv_ctrreadkey = key;
  switch (key) {
    case qvkey::k_up:
    case qvkey::k_down:
    case qvkey::k_pgup:
    case qvkey::k_pgdn:
      MoveRow(key);
      return 0;
    case qvkey::k_ctrl_home:
    case qvkey::k_ctrl_pgup:
      // Both keys are noted as Ctrl+Home, so that code reading qv_lastkey has one case for going
      // to the first row.
      qv_lastkey = qvkey::k_ctrl_home;
      DoFirst();
      return 0;
    case qvkey::k_ctrl_end:
    case qvkey::k_ctrl_pgdn:
      qv_lastkey = qvkey::k_ctrl_end;
      DoLast();
      return 0;
    case qvkey::k_enter:
      qv_lastkey = key;
      if (on_enter) {
        on_enter();
        return 0;
      }
      return key;
    default:
      qv_lastkey = key;
      return key;
  }
}

void CQvSubFile::NextColumn() {
  if (ActiveColumn < ColumnCount()) ++ActiveColumn;
  notify_move();
}

bool CQvSubFile::CanActivate() { return Enabled && Visible && Width > 0; }

bool CQvSubFile::GotFocus() {
  // The shared alias and the saved focus are set before the rule runs, so that the rule already
  // finds this grid as the current one.
  qvsubf() = qv_sfalias;
  qv_focusingrid = true;
  QVGotFocus();
  if (rules.got_focus) rules.got_focus();
  return true;
}

void CQvSubFile::QVGotFocus() { SaveFocus(ActiveColumn); }

int CQvSubFile::help_topic() const {
  if (ActiveColumn >= 1 && ActiveColumn <= ColumnCount()) {
    int topic = columns[static_cast<size_t>(ActiveColumn - 1)].HelpContextID;
    // A column with topic 0 has none of its own and falls back to the grid's.
    if (topic) return topic;
  }
  return HelpContextID;
}

bool CQvSubFile::LostFocus() {
  qv_focusingrid = false;
  // The application's help topic is cleared before the rule runs, so a topic set by the rule
  // remains.
  QVApplication::get().help_topic = 0;
  if (rules.lost_focus) rules.lost_focus();
  return true;
}

}  // namespace brevant
