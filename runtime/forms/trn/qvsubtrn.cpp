// The grid level: loading the rows of the header's record, the cells'
// validation with the key look-up, row writes, row changes, deletes and
// leaving the level.
#include "runtime/forms/trn/qvsubtrn.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/model/qvtoolbar.h"
#include <stdexcept>

#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {

// A column as its range message names it.
std::string range_name(const QVTrnGridColumn& gc) {
  return gc.range.name.empty() ? qv_trim(gc.caption) : gc.range.name;
}

QVValue blank_of(const QVTrnAttr& at) {
  if (at.type == 'T') return DateTime();
  if (at.type == 'N') return std::holds_alternative<Decimal>(at.initial) ? at.initial : QVValue(Decimal(0));
  if (at.type == 'D') return std::holds_alternative<Date>(at.initial) ? at.initial : QVValue(Date());
  return std::holds_alternative<std::string>(at.initial) ? qv_rtrim(std::get<std::string>(at.initial))
                                                         : std::string();
}

// The value held in the work table, as the row's variables keep it.
QVValue from_table(const QVValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return qv_rtrim(*s);
  return v;
}

// The work field beside a drop-down's shown text that holds its value.
std::string value_field(const std::string& var) { return var + "#"; }

// The text of the drop-down's entry that holds `value`; blank for none.
std::string entry_text(const QVTrnGridColumn& c, const QVValue& value) {
  for (const auto& [v, text] : c.entries)
    if (qv_equal_trimmed(v, value)) return text;
  return std::string();
}

}  // namespace

std::string qv_grid_datetime_text(const DateTime& t) { return t.empty() ? std::string() : qvdtttoc(t, 8, 5); }

std::optional<QVValue> qv_grid_date_parse(char type, const std::string& typed) {
  std::string t = qv_trim(typed);
  // The blank mask of the cell ("  /  /     :  ") is no value at all.
  if (t.find_first_not_of("/: ") == std::string::npos) return type == 'T' ? QVValue(DateTime()) : QVValue(Date());
  if (type == 'D') {
    Date d = qvctod("DMY", t);
    if (d.empty()) return std::nullopt;
    return d;
  }
  // A date alone is not enough: the row's time is part of its key.
  if (t.find(' ') == std::string::npos || t.find(':') == std::string::npos) return std::nullopt;
  DateTime dt = qvdtctot(t);
  if (dt.empty() || dt.date.is_min()) return std::nullopt;
  dt.second = 0;
  return dt;
}

CQvSubTrn::CQvSubTrn(QVTransaction& trn, const QVTrnGridDefinition& definition)
    : CQvSubFile(definition.control),
      trn_(trn),
      def_(definition),
      all_(definition.attrs),
      at_(qv_trn_positions(definition.attrs, definition.column_order)) {
  qv_loadall = true;
  qv_allowclicksort = false;
  qv_auto_go_top = true;
  qv_level = def_.level;
  // 7 right of where the screen designs it: room for the frame strip.
  Left = def_.left + 7;
  Top = def_.top;
  Width = def_.width;
  Height = def_.height;
  all_.insert(all_.end(), def_.looked_up.begin(), def_.looked_up.end());
  for (const QVTrnAttr& at : all_) {
    a[at.var] = blank_of(at);
    char type = at.type == 'N' || at.type == 'D' || at.type == 'T' ? at.type : 'C';
    int width = at.width;
    // A drop-down's cell holds its entries' texts, its value beside them.
    bool drop = false;
    for (const QVTrnGridColumn& c : def_.columns)
      if (c.var == at.var)
        for (const auto& entry : c.entries) {
          drop = true;
          width = std::max(width, static_cast<int>(entry.second.size()));
        }
    fields.push_back({at.var, drop ? 'C' : type, width, at.decimals});
    if (drop) fields.push_back({value_field(at.var), type, at.width, at.decimals});
  }
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    const QVTrnGridColumn& c = def_.columns[i];
    QVGridColumn& col = AddColumn(c.caption, c.var, c.width);
    col.ReadOnly = c.output;
    col.upper = c.upper;
    col.Enabled = !c.output;
    col.ForeColor = c.fore_color;
    col.noacc = c.output;
    col.HelpContextID = c.help_topic;
    int n = static_cast<int>(i) + 1;
    col.valid = [this, n] { return ValidCell(n); };
  }
}

const std::string& CQvSubTrn::attr_var(int column) const {
  return def_.columns[static_cast<size_t>(column - 1)].var;
}

int CQvSubTrn::last_column() const { return ColumnCount(); }

int CQvSubTrn::first_enterable() const {
  int c = next_enterable(1, 1);
  return c > 0 ? c : 1;
}

int CQvSubTrn::next_enterable(int column, int step) const {
  for (int c = column; c >= 1 && c <= ColumnCount(); c += step) {
    const QVGridColumn& col = columns[static_cast<size_t>(c - 1)];
    if (col.Enabled && !col.noacc) return c;
  }
  return 0;
}

const QVTrnAttr& CQvSubTrn::own_key(int i) const { return def_.attrs[first_own() + static_cast<size_t>(i) - 1]; }

std::vector<QVValue> CQvSubTrn::parent_key() const {
  std::vector<QVValue> key;
  if (parent) return parent->key();
  // The header's whole key: of two columns, its fixed part first.
  const QVTrnDefinition& header = trn_.definition();
  for (int i = 0; i < header.key_columns; ++i) {
    auto it = trn_.a.find(header.attrs[static_cast<size_t>(i)].var);
    key.push_back(it == trn_.a.end() ? QVValue(std::string()) : it->second);
  }
  return key;
}

std::vector<QVValue> CQvSubTrn::row_key() const {
  std::vector<QVValue> key;
  for (int i = 1; i <= def_.key_columns; ++i) key.push_back(a.at(own_key(i).var));
  return key;
}

bool CQvSubTrn::on_insert_row() const { return table && !table->eof() && is_insert_row(table->position()); }

bool CQvSubTrn::is_insert_row(int position) const {
  return table && qv_all_loaded && position == table->live_count();
}

// The work table.

void CQvSubTrn::CreateTemp() { CQvSubFile::CreateTemp(); }

void CQvSubTrn::LoadRec(int oper, int& err) {
  if (oper == 1) {
    if (!query_) query_.emplace(*def_.query, trn_.definition().module, 0);
    // The level's query names the key of the level above (the header's
    // query names it twice): its parameters take that key's columns in turn.
    std::vector<QVValue> above = parent_key();
    for (size_t p = 0; p < def_.query->params.size(); ++p) {
      size_t k = p % above.size();
      qv_trn_bind(*query_, static_cast<int>(p) + 1, def_.attrs[k], above[k]);
    }
    query_result_ = query_->fetch_first();
  } else {
    if (!query_ || query_result_ == k_qv_no_data) {
      err = 100;
      return;
    }
    query_result_ = query_->fetch_next();
  }
  if (query_result_ != k_qv_ok) {
    query_result_ = k_qv_no_data;
    query_->closable();
    err = 100;
    return;
  }
  for (size_t i = 0; i < def_.attrs.size(); ++i)
    if (at_[i] > 0) a[def_.attrs[i].var] = qv_trn_column(*query_, at_[i], def_.attrs[i]);
  LookUpRow();
  table->append();
  SaveTemp();
  ++qv_rec_loaded;
  err = 0;
}

const QVTrnGridColumn* CQvSubTrn::drop_down(const std::string& var) const {
  for (const QVTrnGridColumn& c : def_.columns)
    if (c.var == var && !c.entries.empty()) return &c;
  return nullptr;
}

void CQvSubTrn::store(const std::string& var, const QVValue& value) {
  const QVTrnGridColumn* c = drop_down(var);
  if (!c) {
    table->set(var, value);
    return;
  }
  table->set(var, entry_text(*c, value));
  table->set(value_field(var), value);
}

void CQvSubTrn::SaveTemp() {
  if (!table || table->eof()) return;
  for (const QVTrnAttr& at : all_) store(at.var, a[at.var]);
}

void CQvSubTrn::LoadVar() {
  if (!table) return;
  // A drop-down's value is the one kept beside its text, so that a value no
  // entry holds stays as it is.
  for (const QVTrnAttr& at : all_)
    a[at.var] = table->eof()       ? blank_of(at)
                : drop_down(at.var) ? from_table(table->get(value_field(at.var)))
                                    : from_table(table->get(at.var));
}

void CQvSubTrn::ClearRow() {
  for (size_t i = first_own(); i < all_.size(); ++i) a[all_[i].var] = blank_of(all_[i]);
  SaveTemp();
  notify_rows();
}

void CQvSubTrn::AppendRow() {
  if (!table) return;
  table->append();
  for (size_t i = first_own(); i < all_.size(); ++i) store(all_[i].var, blank_of(all_[i]));
}

void CQvSubTrn::ClearOutCtrls() {}

void CQvSubTrn::SaveKey() {
  saved_key_.clear();
  for (int i = 1; i <= def_.key_columns; ++i) {
    const std::string& var = own_key(i).var;
    saved_key_[var] = a[var];
  }
  saved_row_ = a;
}

void CQvSubTrn::RestoreKey() {
  for (const auto& [var, value] : saved_key_) {
    a[var] = value;
    if (table && !table->eof()) store(var, value);
  }
  notify_rows();
}

void CQvSubTrn::restore_row() {
  if (saved_row_.empty()) return;
  a = saved_row_;
  SaveTemp();
  notify_rows();
}

void CQvSubTrn::LoadObj(int type) {
  if (type == 3 || type == 4) {
    // The rows shown are the stored ones: none is waiting to be written again.
    drop_undone();
    LoadSf(0);
    ClearOutCtrls();
    qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
    qv_lastvld1 = 0;
    qvinlvl = false;
    qv_field_saved = true;
    ActiveColumn = first_enterable();
    SaveKey();
    notify_move();
    return;
  }
  SaveTemp();
}

void CQvSubTrn::QVRefreshSf() {
  Mode mode = trn_.qv_mode;
  trn_.qv_mode = Mode::update;
  LoadSf(0);
  trn_.qv_mode = mode;
  SaveKey();
}

// The row just entered takes its mode as the level's entry does: by its
// existence read where the grid declares one, so that a row another
// station removed or stored again since the grid was loaded is a new or a
// stored one, whatever its place.
void CQvSubTrn::LoadGridRows() {
  if (qv_all_loaded) SetMode();
}

void CQvSubTrn::CalcSfMode() {
  if (!qv_all_loaded) return;
  qv_in_last_row = on_insert_row();
  trn_.SaveMode(qv_in_last_row ? Mode::insert : Mode::update);
}

void CQvSubTrn::SetMode() {
  if (!def_.existence) {
    CalcSfMode();
    return;
  }
  qv_in_last_row = on_insert_row();
  Statement exists(*def_.existence, trn_.definition().module, 0);
  bind_key(exists, 1);
  trn_.SaveMode(qv_level_exists(exists) ? Mode::update : Mode::insert);
}

void CQvSubTrn::UpdObj(Mode) {
  qvinlvl = false;
  qv_field_saved = true;
}

// Rows.

bool CQvSubTrn::BeforeRowColChange(bool row_change) {
  if (qv_destroy || !row_change) return true;
  SetInLvl(true);
  ResetGoto();
  qv_intchngfired = false;
  if (on_insert_row() && refused_new_) {
    // The new line a refused write left: changed since, it is completed and
    // written before the move, as an edit of any line is; else (or when
    // nothing was written) it stays as typed, among the lines to be written.
    if (!as_refused() && !GridValidObj(ColumnCount() + 1)) {
      notify_move();
      return false;
    }
    if (refused_new_) keep_refused_line();
  } else if (!on_insert_row() || trn_.qv_force_grid_vld) {
    // A key typed over on an existing row is undone; otherwise the row is
    // completed and written before the move.
    RestoreKey();
    if (!qv_key_modif) {
      if (!GridValidObj(ColumnCount() + 1)) {
        notify_move();
        return false;
      }
    } else {
      // Nothing of the edit is written: the row shows again what is stored.
      restore_row();
      qv_key_modif = qv_rec_modif = qv_ctrl_modif = false;
      qv_field_saved = true;
    }
  } else {
    // Leaving an unfinished new row drops what was typed.
    qv_key_modif = qv_rec_modif = qv_ctrl_modif = false;
    qv_field_saved = true;
    if (trn_.qv_mode == Mode::insert) ClearRow();
  }
  qv_can_changerow = false;
  BeforeRowChange();
  return true;
}

void CQvSubTrn::AfterRowColChange() {
  if (qv_destroy) return;
  qv_activerow = ActiveRow();
  AfterRowColChange1();
  qv_same_row = true;
}

void CQvSubTrn::AfterRowColChange1() {
  if (ActiveRow() != qv_old_row || qv_sf_delete) {
    qv_can_changerow = true;
    SF(3);
    SaveKey();
    LoadGridRows();
    qv_lastvld1 = 0;
    OnLineActivate();
  }
  AfterRowChange();
  SaveOldRow(ActiveRow());
  qv_sf_delete = false;
  notify_move();
}

// Cells.

QVValue CQvSubTrn::column_value(int column) const {
  auto it = a.find(attr_var(column));
  return it == a.end() ? QVValue(std::string()) : it->second;
}

bool CQvSubTrn::takes_text() const {
  if (!Enabled || trn_.qv_mode == Mode::display || !table || table->eof() || ColumnCount() == 0) return false;
  return !def_.columns[static_cast<size_t>(ActiveColumn - 1)].output;
}

const CQvSubTrn::NoNumber* CQvSubTrn::pending_no_number() const {
  if (!no_number_ || no_number_->row != ActiveRow() || no_number_->column != ActiveColumn) return nullptr;
  return &*no_number_;
}

bool CQvSubTrn::number_typed_ok() {
  const NoNumber* typed = pending_no_number();
  if (!typed) return true;
  if (typed->datetime) {
    // The column's datetime cell over the text typed, which read as none.
    CQVTextBoxDTSf cell(Name + "DT", 8, 5);
    cell.form = form;
    cell.Text = typed->text;
    cell.GetGlobalValue = [] { return DateTime(); };
    cell.RestoreFocus = [this] { notify_move(); };
    return cell.LostFocus();
  }
  qv_errmw(typed->message);
  notify_move();
  return false;
}

bool CQvSubTrn::LostFocus() {
  // Esc leaves the cell as it was.
  if (form && form->qv_usercancel) no_number_.reset();
  if (!number_typed_ok()) return false;
  no_number_.reset();
  return CQvSubFile::LostFocus();
}

std::string CQvSubTrn::text() const {
  if (const NoNumber* typed = pending_no_number()) return typed->text;
  if (ColumnCount() == 0) return std::string();
  if (const QVTrnGridColumn* c = drop_down(attr_var(ActiveColumn))) return entry_text(*c, column_value(ActiveColumn));
  for (const QVTrnAttr& at : def_.attrs) {
    if (at.var != attr_var(ActiveColumn)) continue;
    QVValue v = column_value(ActiveColumn);
    if (const auto* d = std::get_if<Decimal>(&v)) return d->to_string(at.decimals);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* t = std::get_if<DateTime>(&v)) return qv_grid_datetime_text(*t);
    if (const auto* d = std::get_if<Date>(&v)) return qv_grid_date_text(*d);
  }
  return std::string();
}

void CQvSubTrn::InteractiveChange() {
  qv_validfailed = false;
  bool key_column = ActiveColumn == 1;
  // A key typed anew is always looked up again before the row goes on.
  if (key_column) qv_lastvld1 = 0;
  if (!qv_ctrl_modif && !qv_key_modif && !qv_intchngfired) {
    qv_rec_modif = true;
    qv_lastvld1 = 0;
    SetInLvl(true);
    bool event_running = form && form->qv_in_event;
    if (form && !event_running) form->qv_cf_load_enabled = false;
    bool ok = GridValidObj(ActiveColumn);
    if (form) form->qv_cf_load_enabled = true;
    if (!ok) return;
    qv_intchngfired = true;
    if (!key_column) qv_key_modif = false;
  }
  qv_rec_modif = true;
  if (key_column)
    qv_key_modif = true;
  else
    qv_ctrl_modif = true;
  qv_field_saved = false;
  if (form) form->qv_is_updated = true;
}

void CQvSubTrn::type_text(const std::string& typed) {
  if (!takes_text()) return;
  const QVTrnGridColumn& gc = def_.columns[static_cast<size_t>(ActiveColumn - 1)];
  const QVTrnAttr* at = nullptr;
  for (const QVTrnAttr& x : def_.attrs)
    if (x.var == gc.var) at = &x;
  if (!at) return;
  QVValue value;
  no_number_.reset();
  if (!gc.entries.empty()) {
    std::string wanted = qv_upper(qv_trim(typed));
    if (wanted.empty()) return;
    for (const auto& [v, shown] : gc.entries)
      if (qv_upper(shown).rfind(wanted, 0) == 0) {
        take_typed(gc, v);
        return;
      }
    return;
  }
  if (at->type == 'N') {
    if (qv_trim(typed).empty()) {
      value = Decimal(0);
    } else {
      auto n = Decimal::parse(qv_trim(typed));
      if (!n) {
        // No number: the cell keeps its value and shows what was typed.
        no_number_ = NoNumber{ActiveRow(), ActiveColumn, typed, k_qv_not_a_number_text};
        return;
      }
      value = *n;
      if (!qv_column_takes('N', at->width, at->decimals, value)) {
        // More than the column holds: kept as typed, refused on leaving.
        no_number_ = NoNumber{ActiveRow(), ActiveColumn, typed, qv_range_text(range_name(gc))};
        return;
      }
    }
  } else if (at->type == 'T' || at->type == 'D') {
    // A date (and time, to the minute) typed with a two-digit year, placed
    // by the year window; blank is the empty one. A text that is no valid
    // date is refused (a datetime with the notice of its cell, a date with
    // the column's range message), never taken as the empty date.
    std::optional<QVValue> parsed = qv_grid_date_parse(at->type, typed);
    if (!parsed && at->type == 'T') {
      no_number_ = NoNumber{ActiveRow(), ActiveColumn, typed, k_qv_invalid_datetime_text, true};
      return;
    }
    if (!parsed) {
      no_number_ = NoNumber{ActiveRow(), ActiveColumn, typed, qv_range_text(range_name(gc))};
      return;
    }
    value = *parsed;
  } else {
    if (!qv_valid_utf8(typed)) {
      no_number_ = NoNumber{ActiveRow(), ActiveColumn, typed, qv_range_text(range_name(gc))};
      return;
    }
    // Cut at the column's width in characters, never inside one.
    std::string t = qv_left_chars(gc.upper ? qv_upper(typed) : typed, static_cast<size_t>(at->width));
    value = qv_rtrim(t);
  }
  take_typed(gc, value);
}

bool CQvSubTrn::accepts(const std::string& typed) const {
  if (!takes_text()) return true;
  const QVTrnGridColumn& gc = def_.columns[static_cast<size_t>(ActiveColumn - 1)];
  if (!gc.entries.empty()) return true;
  for (const QVTrnAttr& at : def_.attrs)
    if (at.var == gc.var && at.type == 'C' && at.width > 0) return qv_char_count(typed) <= static_cast<size_t>(at.width);
  return true;
}

void CQvSubTrn::take_typed(const QVTrnGridColumn& gc, const QVValue& value) {
  InteractiveChange();
  if (qv_validfailed) return;
  a[gc.var] = value;
  if (table && !table->eof()) store(gc.var, value);
  notify_rows();
}

std::vector<std::string> CQvSubTrn::choices() const {
  std::vector<std::string> out;
  if (!takes_text()) return out;
  for (const auto& entry : def_.columns[static_cast<size_t>(ActiveColumn - 1)].entries) out.push_back(entry.second);
  return out;
}

void CQvSubTrn::choose(int index) {
  if (!takes_text()) return;
  const QVTrnGridColumn& gc = def_.columns[static_cast<size_t>(ActiveColumn - 1)];
  if (index < 1 || index > static_cast<int>(gc.entries.size())) return;
  no_number_.reset();
  take_typed(gc, gc.entries[static_cast<size_t>(index - 1)].first);
}

void CQvSubTrn::arrive(int column) {
  ActiveColumn = column;
  // The columns before this one are validated on arrival.
  GridValidObj(column);
  notify_move();
}

void CQvSubTrn::ArriveByClick(int column) {
  // A column never entered passes the click on to the next one that is.
  int target = next_enterable(column, 1);
  if (target == 0) target = next_enterable(column, -1);
  if (target == 0) {
    notify_move();
    return;
  }
  if (target != ActiveColumn) {
    // The cell being left waits for a number, as it does for a key.
    if (!number_typed_ok()) return;
    qv_intchngfired = false;
    if (ActiveColumn == 1) qv_goto = true;
  }
  qv_lastkey = 0;
  arrive(target);
}

int CQvSubTrn::KeyPress(int key) {
  if (form) form->qv_ctrreadkey = key;
  // Leaving the cell, by any key that moves, waits for a number.
  if (pending_no_number() && key != qvkey::k_esc && !number_typed_ok()) return 0;
  switch (key) {
    case qvkey::k_tab:
    case qvkey::k_enter: {
      qv_lastkey = qvkey::k_tab;
      qv_intchngfired = false;
      int column = ActiveColumn;
      if (column == 1) qv_goto = true;
      int next = next_enterable(column + 1, 1);
      if (next > 0) {
        arrive(next);
        return 0;
      }
      // Past the row's end: the rest of the row is validated, which writes it.
      bool was_insert_row = on_insert_row();
      if (!GridValidObj(ColumnCount() + 1)) {
        notify_move();
        return 0;
      }
      if (!was_insert_row && table && table->position() < table->live_count()) {
        MoveRow(qvkey::k_down);
        qv_lastkey = qvkey::k_tab;
      }
      ActiveColumn = first_enterable();
      qv_lastvld1 = 0;
      notify_move();
      return 0;
    }
    case qvkey::k_backtab: {
      qv_lastkey = key;
      qv_intchngfired = false;
      if (ActiveColumn == 1) qv_goto = true;
      int previous = next_enterable(ActiveColumn - 1, -1);
      if (previous > 0) {
        ActiveColumn = previous;
        notify_move();
        return 0;
      }
      return key;
    }
    default: return CQvSubFile::KeyPress(key);
  }
}

bool CQvSubTrn::GotFocus() {
  if (!form) return true;
  if (trn_.qv_curr_level != def_.level) {
    if (!form->qv_exit_gotfocus) {
      // Arriving from another level: everything before the grid is
      // validated (the header is written) and the level left is ended.
      // On a page of the tab frame, up to the frame's place and through its
      // pages to this grid; the frame then completes the level left.
      if (!form->ValidateUpTo(qv_ctrl_frmno, qvobjorder)) return false;
    }
    if (parent && !parent->stored()) {
      // Rows go under a stored record of the level above only.
      form->qv_exit_gotfocus = true;
      parent->first_key()->SetFocus();
      return false;
    }
    form->qv_exit_gotfocus = false;
    if (!form->AfterLevel2(trn_.qv_curr_level, def_.level)) return false;
    trn_.SetLevel(def_.level);
    form->qv_last_fld_lvl = def_.level;
    qv_lastvld1 = 0;
    qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
    qv_old_row = -1;
    if (table && table->eof() && table->live_count() > 0) table->go_top();
    SF(3);
    SaveKey();
    SetMode();
    if (next_enterable(ActiveColumn, 1) != ActiveColumn) ActiveColumn = first_enterable();
    SaveOldRow(ActiveRow());
  }
  form->qv_exit_gotfocus = false;
  qv_focusingrid = true;
  qvsubf() = qv_sfalias;
  form->qv_cursor = attr_var(ActiveColumn);
  QVGotFocus();
  if (rules.got_focus) rules.got_focus();
  notify_move();
  return true;
}

// Validation and writes.

bool CQvSubTrn::ValidCell(int column) {
  if (trn_.qv_mode == Mode::display) return true;
  // A cell still showing a text its column can't take (no number, no date).
  if (no_number_ && no_number_->row == ActiveRow() && no_number_->column == column) {
    qv_errmw(no_number_->message);
    return false;
  }
  if (!qvinlvl || !qv_rec_modif) return true;
  if (column == 1) {
    if (!valid_key()) return false;
  } else {
    const QVTrnGridColumn& gc = def_.columns[static_cast<size_t>(column - 1)];
    auto in_range = [this, &gc] { return !gc.range.declared() || qv_check_range(gc.range, number(gc.var), gc.caption); };
    if (!gc.lookup.before_range && !in_range()) return false;
    if (gc.lookup.declared()) {
      bool found = LookUp(gc, false);
      SaveTemp();
      notify_rows();
      if (!found) return false;
    }
    if (gc.lookup.before_range && !in_range()) return false;
    if (gc.rule && !gc.rule(*this)) return false;
    SaveTemp();
    notify_rows();
  }
  if (column == last_column()) return write_row();
  return true;
}

bool CQvSubTrn::sf_goto() {
  std::vector<QVValue> typed = row_key();
  int here = table->position();
  // The row being edited gets its saved key back so that it does not match itself.
  for (const auto& [var, value] : saved_key_) table->set(var, value);
  int found = 0;
  for (int p = 1; p <= table->live_count() && found == 0; ++p) {
    // The insert row holds a new row's blank key, no stored row's: a key
    // typed as that blank (a line of 0 days) is still its own row's.
    if (p == here || is_insert_row(p)) continue;
    bool same = true;
    for (int i = 1; i <= def_.key_columns && same; ++i) {
      int f = table->field_index(own_key(i).var);
      same = qv_equal_trimmed(table->cell(p, f), typed[static_cast<size_t>(i - 1)]);
    }
    if (same) found = p;
  }
  if (found > 0) {
    // The typed key is that of another row: it becomes the current one.
    if (on_insert_row()) ClearRow();
    table->go_position(found);
    AfterRowColChange1();
    for (int i = 1; i <= def_.key_columns; ++i) a[own_key(i).var] = typed[static_cast<size_t>(i - 1)];
    trn_.SaveMode(Mode::update);
    return true;
  }
  for (int i = 1; i <= def_.key_columns; ++i) a[own_key(i).var] = typed[static_cast<size_t>(i - 1)];
  trn_.SaveMode(Mode::insert);
  return false;
}

void CQvSubTrn::bind_key(Statement& s, int first_parm) {
  std::vector<QVValue> above = parent_key();
  int parm = first_parm;
  for (size_t k = 0; k < above.size(); ++k) qv_trn_bind(s, parm++, def_.attrs[k], above[k]);
  for (int i = 1; i <= def_.key_columns; ++i) {
    const QVTrnAttr& at = own_key(i);
    qv_trn_bind(s, parm++, at, a[at.var]);
  }
}

int CQvSubTrn::lock_read() {
  return lock_.read(*def_.lock_read, trn_.definition().module, def_.attrs,
                    first_own() + static_cast<size_t>(def_.key_columns));
}

void CQvSubTrn::take_lock_row() {
  lock_.taken();
  for (size_t i = 0; i < def_.attrs.size(); ++i)
    if (at_[i] > 0) a[def_.attrs[i].var] = qv_trn_column(lock_.row(), at_[i], def_.attrs[i]);
  LookUpRow();
}

void CQvSubTrn::blank_non_key() {
  lock_.forget();
  for (size_t i = first_own() + static_cast<size_t>(def_.key_columns); i < all_.size(); ++i)
    a[all_[i].var] = blank_of(all_[i]);
}

bool CQvSubTrn::LookUp(const QVTrnGridColumn& column, bool quiet) {
  return chain_look_up(column.lookup, column.var, quiet);
}

bool CQvSubTrn::chain_look_up(const QVTrnLookup& l, const std::string& var, bool quiet) {
  return qv_level_look_up({trn_, a, all_, trn_.definition().module, nullptr}, l, var, quiet);
}

void CQvSubTrn::LookUpRow() {
  for (const QVTrnGridColumn& c : def_.columns)
    if (c.lookup.declared()) LookUp(c, true);
}

bool CQvSubTrn::valid_key() {
  if (qv_goto) {
    qv_goto = false;
    sf_goto();
  }
  // A key out of its range, or one its rule must see first (a malformed
  // date), never reaches the data store.
  const QVTrnGridColumn& kc = def_.columns.front();
  if (kc.range.declared() && !qv_check_range(kc.range, number(kc.var), kc.caption)) return false;
  if (kc.rule_before_read && kc.rule && !kc.rule(*this)) return false;
  int r = lock_read();
  if (r == k_qv_locked) {
    qv_errmw(k_trn_locked_text);
    return false;
  }
  if (r == k_qv_ok && !qv_level_read_held(trn_, lock_, def_.attrs, at_, parent ? &parent->definition() : nullptr))
    return false;
  if (r == k_qv_ok) {
    take_lock_row();
    trn_.SaveMode(Mode::update);
  } else if (r == k_qv_no_data) {
    trn_.SaveMode(Mode::insert);
    blank_non_key();
    if (def_.defaults) def_.defaults(*this);
  } else {
    return false;  // the data layer has shown its error
  }
  // The key's related record, a new row's too; without it the key stays.
  bool found = !kc.lookup.declared() || LookUp(kc, false);
  SaveTemp();
  notify_rows();
  if (!found) return false;
  if (!kc.rule_before_read && kc.rule && !kc.rule(*this)) return false;
  SaveTemp();
  return true;
}

bool CQvSubTrn::write_row() {
  SaveTemp();
  // Nothing is written under a key of the level above that was not read
  // and locked.
  if (parent && !parent->EnsureKeyValidated()) return false;
  if (def_.after_confirm && !def_.after_confirm(*this)) return false;
  // What a refused write rolled back is written again first, as typed: the
  // header, then the rows, so that the record is stored whole.
  const std::vector<QVValue> key = row_key();
  std::optional<Mode> again;
  for (const UnitRow& u : undone_rows_)
    if (u.mode != Mode::remove && qv_same_key(u.key, key)) again = u.mode;
  const bool was_insert_row = on_insert_row();
  // A new line refused with what the unit wrote before it stays as typed.
  rolled_back_ = false;
  auto refused = [&] {
    if (rolled_back_ && was_insert_row) refused_new_ = a;
    return false;
  };
  if (!trn_.WriteUndone(this)) return refused();
  // This row's own earlier write went back too: it is written again in
  // that write's mode (a row inserted is inserted again).
  if (again) trn_.SaveMode(*again);
  trn_.qv_after_trn = 1;
  Mode mode = trn_.qv_mode;
  if (!write_to_tbl(mode)) return refused();
  refused_new_.reset();
  note_written(mode);
  if (def_.after_write) def_.after_write(*this, mode);
  UpdObj(mode);
  qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
  qv_intchngfired = false;
  if (mode == Mode::insert) {
    if (was_insert_row) {
      // Every inserted row is followed by a new insert row.
      AppendRow();
      notify_rows();
      AfterRowColChange1();
    } else {
      // A key typed over on an existing row wrote a new row: the grid shows
      // the stored rows again, the new one current.
      std::vector<QVValue> written = row_key();
      QVRefreshSf();
      for (int p = 1; p <= table->live_count(); ++p) {
        bool same = true;
        for (int i = 1; i <= def_.key_columns && same; ++i) {
          int f = table->field_index(own_key(i).var);
          same = qv_equal_trimmed(table->cell(p, f), written[static_cast<size_t>(i - 1)]);
        }
        if (same) {
          table->go_position(p);
          break;
        }
      }
      qv_old_row = -1;
      AfterRowColChange1();
    }
  } else {
    SaveKey();
  }
  qv_lastvld1 = 0;
  return true;
}

void CQvSubTrn::note_written(Mode mode) {
  const std::vector<QVValue> key = row_key();
  std::erase_if(undone_rows_, [&](const UnitRow& u) { return qv_same_key(u.key, key); });
  // The row's first write of the unit says what a rollback undoes, with
  // the row as it was before it; a row deleted after it is as deleted (or,
  // inserted in the unit, as never written).
  for (auto u = unit_rows_.begin(); u != unit_rows_.end(); ++u) {
    if (!qv_same_key(u->key, key)) continue;
    if (mode != Mode::remove) return;
    if (u->mode == Mode::insert)
      unit_rows_.erase(u);
    else
      u->mode = Mode::remove;
    return;
  }
  unit_rows_.push_back({key, mode, lock_.kept()});
}

void CQvSubTrn::Committed() {
  unit_rows_.clear();
  lock_.committed();
}

void CQvSubTrn::Undone() {
  rolled_back_ = true;
  lock_.undone();
  for (const UnitRow& u : unit_rows_) {
    bool listed = false;
    for (const UnitRow& d : undone_rows_) listed = listed || qv_same_key(d.key, u.key);
    if (!listed) undone_rows_.push_back(u);
  }
  unit_rows_.clear();
  // Nothing of the rows typed is stored: leaving them asks first.
  if (!undone_rows_.empty() || trn_.current_grid() == this) qv_field_saved = false;
}

bool CQvSubTrn::as_refused() const {
  for (const QVTrnGridColumn& c : def_.columns) {
    auto now = a.find(c.var);
    auto then = refused_new_->find(c.var);
    if (now == a.end() || then == refused_new_->end() || !qv_equal_trimmed(now->second, then->second)) return false;
  }
  return true;
}

void CQvSubTrn::drop_undone() {
  undone_rows_.clear();
  refused_new_.reset();
}

void CQvSubTrn::keep_refused_line() {
  // The line becomes one of the grid's, to be inserted with the lines that
  // went back at the next write; a new insert row follows it.
  const std::vector<QVValue> key = row_key();
  bool listed = false;
  for (const UnitRow& u : undone_rows_) listed = listed || (u.mode != Mode::remove && qv_same_key(u.key, key));
  if (!listed) undone_rows_.push_back({key, Mode::insert, {}});
  refused_new_.reset();
  SaveTemp();
  const int here = table->position();
  AppendRow();
  table->go_position(here);
  LoadVar();
  // Left as typed: the move neither writes nor drops it.
  qv_key_modif = qv_rec_modif = qv_ctrl_modif = false;
  qv_field_saved = false;
  SaveKey();
  notify_rows();
}

bool CQvSubTrn::went_back_new() const {
  if (on_insert_row()) return refused_new_.has_value();
  const std::vector<QVValue> key = row_key();
  for (const UnitRow& u : undone_rows_)
    if (u.mode == Mode::insert && qv_same_key(u.key, key)) return true;
  return false;
}

void CQvSubTrn::drop_went_back_new() {
  if (on_insert_row()) {
    refused_new_.reset();
    ClearRow();
  } else {
    const std::vector<QVValue> key = row_key();
    std::erase_if(undone_rows_, [&](const UnitRow& u) { return u.mode == Mode::insert && qv_same_key(u.key, key); });
    SF(10);
    AfterRowColChange1();
  }
  qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
  qv_lastvld1 = 0;
  SaveKey();
  notify_rows();
}

bool CQvSubTrn::write_again(const UnitRow& u) {
  // The row as the work table holds it (a row deleted, by its key alone),
  // written again in the mode it was written in: a row stored since by
  // another station is refused as a key taken, a row changed or gone since
  // it was first read as at any write.
  const bool removed = u.mode == Mode::remove;
  const int here = table->position();
  int at = 0;
  for (int p = 1; p <= table->live_count() && !removed && at == 0; ++p) {
    if (is_insert_row(p)) continue;
    bool same = true;
    for (int i = 1; i <= def_.key_columns && same; ++i)
      same = qv_equal_trimmed(table->cell(p, table->field_index(own_key(i).var)), u.key[static_cast<size_t>(i - 1)]);
    if (same) at = p;
  }
  if (!removed && at == 0) return true;  // no longer on screen
  if (at > 0) {
    table->go_position(at);
    LoadVar();
  } else {
    for (int i = 1; i <= def_.key_columns; ++i) a[own_key(i).var] = u.key[static_cast<size_t>(i - 1)];
  }
  bool ok = true;
  const int r = lock_read();
  if (r == k_qv_locked) {
    trn_.WriteRefused();
    qv_errmw(k_trn_locked_text);
    ok = false;
  } else if (r != k_qv_ok && r != k_qv_no_data) {
    ok = false;  // the data layer has shown its error
  } else if (u.mode == Mode::insert && r == k_qv_ok) {
    qv_errmw(k_trn_exists_text);
    ok = false;
  } else if (!removed || r == k_qv_ok) {
    if (u.mode == Mode::insert) {
      lock_.forget();
    } else {
      // Compared with the row as it was before the unit wrote it.
      lock_.keep(u.taken);
      lock_.undone();
    }
    ok = write_to_tbl(u.mode);
    if (ok && def_.after_write) def_.after_write(*this, u.mode);
  }
  if (ok) {
    std::erase_if(undone_rows_, [&](const UnitRow& d) { return d.mode == u.mode && qv_same_key(d.key, u.key); });
    unit_rows_.push_back(u);
  }
  table->go_position(here);
  LoadVar();
  return ok;
}

bool CQvSubTrn::WriteUndone(bool current_too) {
  if (!table || undone_rows_.empty()) return true;
  SaveTemp();
  // The current row's read is what its own write compares with: it is put
  // back after the other rows are written through the same read.
  QVReadForUpdate::Taken current = lock_.kept();
  const std::vector<QVValue> key = row_key();
  const std::vector<UnitRow> rows = undone_rows_;
  bool ok = true;
  for (const UnitRow& u : rows) {
    if (!current_too && u.mode != Mode::remove && qv_same_key(u.key, key)) continue;
    if (!write_again(u)) {
      ok = false;
      break;
    }
    trn_.qv_after_trn = 1;
  }
  lock_.keep(std::move(current));
  // Refused again: what this row's read compares with goes back as well.
  if (!ok) lock_.undone();
  notify_rows();
  return ok;
}

bool CQvSubTrn::write_to_tbl(Mode mode) {
  const auto& attrs = def_.attrs;
  const StatementDef* statement = qv_trn_write_statement(def_, mode);
  auto bind = [&](Statement& s) {
    if (mode == Mode::insert) {
      std::vector<QVValue> above = parent_key();
      for (size_t k = 0; k < above.size(); ++k)
        if (at_[k] > 0) qv_trn_bind(s, at_[k], attrs[k], above[k]);
      for (size_t i = first_own(); i < attrs.size(); ++i)
        if (at_[i] > 0) qv_trn_bind(s, at_[i], attrs[i], a[attrs[i].var]);
      return;
    }
    int parm = 1;
    // A kept column is no part of the update.
    if (mode == Mode::update)
      for (size_t i = first_own() + static_cast<size_t>(def_.key_columns); i < attrs.size(); ++i)
        if (!attrs[i].kept) qv_trn_bind(s, parm++, attrs[i], a[attrs[i].var]);
    bind_key(s, parm);
  };
  return qv_trn_write_row(mode, statement, trn_.definition().module, bind, lock_);
}

// Actions.

void CQvSubTrn::Prompt() {
  if (trn_.qv_mode == Mode::display || !table || table->eof()) return;
  const QVTrnGridColumn& gc = def_.columns[static_cast<size_t>(ActiveColumn - 1)];
  if ((!gc.prompt && !gc.row_prompt) || gc.output) return;
  InteractiveChange();
  if (qv_validfailed) return;
  std::vector<QVValue> key_before = row_key();
  if (form) form->qv_load_key = false;
  if (gc.row_prompt) {
    gc.row_prompt(*this);
  } else {
    QVValue value = a[gc.var];
    gc.prompt(value);
    a[gc.var] = value;
  }
  if (form) form->qv_load_key = true;
  // A list hands its codes back at their width: the row keeps them trimmed.
  for (const QVTrnAttr& at : all_) a[at.var] = from_table(a[at.var]);
  SaveTemp();
  SetInLvl(true);
  qv_rec_modif = true;
  // The column is validated again with the value chosen; a key the list
  // changed is looked up again from the row's first column.
  qv_lastvld1 = ActiveColumn - 1;
  bool key_changed = false;
  std::vector<QVValue> key_after = row_key();
  for (size_t i = 0; i < key_after.size(); ++i)
    if (!qv_equal_trimmed(key_before[i], key_after[i])) key_changed = true;
  if (ActiveColumn == 1 || key_changed) qv_key_modif = true;
  if (key_changed) {
    qv_lastvld1 = 0;
    qv_goto = true;
  }
  notify_rows();
}

void CQvSubTrn::ConfirmRow() {
  if (trn_.qv_mode == Mode::display) return;
  qv_lastkey = qvkey::k_tab;
  if (!GridValidObj(ColumnCount() + 1)) {
    notify_move();
    return;
  }
  // What a refused write took back and is still on screen is stored with
  // the row, as typed, though the row itself holds no change.
  if (trn_.holds_undone()) {
    if (!trn_.WriteUndone(nullptr)) {
      notify_move();
      return;
    }
    qv_field_saved = true;
  }
  ActiveColumn = first_enterable();
  qv_lastvld1 = 0;
  if (form) form->focus_control(*this);
  notify_move();
}

void CQvSubTrn::DeleteRow() {
  if (trn_.qv_mode == Mode::display || !table) return;
  auto back_to_grid = [this] {
    if (form) form->focus_control(*this);
    notify_move();
  };
  if (!table->eof() && went_back_new()) {
    // A new line a refused write took back is a typed line: it leaves the
    // screen, and nothing is written for it.
    bool yes = false;
    qv_confw(def_.delete_question.empty() ? std::string(k_trn_delete_question) : def_.delete_question, yes);
    if (yes) drop_went_back_new();
    back_to_grid();
    return;
  }
  if (trn_.qv_mode == Mode::insert || on_insert_row() || table->eof()) {
    back_to_grid();
    return;
  }
  RestoreKey();
  trn_.SaveMode(Mode::remove);
  auto reload = [this] {
    take_lock_row();
    SaveTemp();
    notify_rows();
  };
  // A row takes nothing of other tables along.
  static const std::vector<QVTrnCascade> none;
  const bool deleted = qv_level_delete({.trn = trn_,
                                        .lock = lock_,
                                        .checks = def_.checks,
                                        .question = def_.delete_question,
                                        .module = trn_.definition().module,
                                        .table = def_.table,
                                        .bind_key = [this](Statement& s) { bind_key(s, 1); },
                                        .key_columns = first_own() + static_cast<size_t>(def_.key_columns),
                                        .lock_read = [this] { return lock_read(); },
                                        .back = [this] { trn_.SaveMode(Mode::update); },
                                        .gone =
                                            [this] {
                                              // The grid shows what is stored.
                                              trn_.SaveMode(Mode::update);
                                              QVRefreshSf();
                                            },
                                        .reload = reload,
                                        .before_delete = nullptr,
                                        .cascades = none,
                                        .remove_alls = {},
                                        .remove = def_.remove,
                                        // What a refused write took back is
                                        // written first, as before any write
                                        // of the level: the delete joins it,
                                        // committed or dropped with it.
                                        .before_write = [this] { return trn_.WriteUndone(this); }});
  if (!deleted) {
    back_to_grid();
    return;
  }
  // The delete is committed at the screen's next commit point, closing included.
  trn_.qv_after_trn = 1;
  note_written(Mode::remove);
  if (def_.after_write) def_.after_write(*this, Mode::remove);
  SF(10);
  qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
  qv_lastvld1 = 0;
  AfterRowColChange1();
  qv_need_load = true;
  back_to_grid();
}

bool CQvSubTrn::AfterLevel() {
  if (trn_.qv_mode != Mode::display) {
    // Rows a refused write rolled back, not stored again: leaving them asks
    // first, and drops them (the rows shown as stored) only on Yes; closing
    // drops them without a question.
    const bool undone = has_undone();
    if (undone && !trn_.closing() && !trn_.CanExitRec(def_.level, k_trn_discard_text, false)) {
      if (!trn_.released) SetFocus();
      return false;
    }
    drop_undone();
    if (qv_rec_modif && table && !table->eof()) {
      // A row whose values the user changed and that is not written:
      // leaving the level asks first, as a header asks before its unsaved
      // values go (a key typed alone, as the header's, is no such change).
      // No keeps the row and every value as they stand, and the focus in
      // the cell it was in; closing the screen drops the edit without a
      // question.
      const bool edited = qv_ctrl_modif && !qv_field_saved;
      if (edited && !trn_.closing() && !trn_.CanExitRec(def_.level, k_trn_discard_text, false)) {
        if (!trn_.released) SetFocus();
        return false;
      }
      // Dropped: the row shows what is stored.
      if (on_insert_row())
        ClearRow();
      else
        restore_row();
    }
    if (undone && !trn_.closing()) QVRefreshSf();
    // Nothing of the level stays unsaved.
    qv_field_saved = true;
    ClearOutCtrls();
    qv_lastvld1 = 0;
    qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
    qv_lastkey = 0;
  }
  return true;
}

}  // namespace brevant
