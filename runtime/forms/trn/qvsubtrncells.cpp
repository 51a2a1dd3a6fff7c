// The grid level's cells: what the active cell shows, typing and picking
// into it (a number, a date or a text as its column holds it), the keys
// that move along the row, a click into a cell and the level's arrival.
#include "runtime/forms/trn/qvsubtrn.h"

#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/support/qvdates.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {

// A column as its range message names it.
std::string range_name(const QVTrnGridColumn& gc) {
  return gc.range.name.empty() ? qv_trim(gc.caption) : gc.range.name;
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
  // Another station's work the unit meets is said at the click, before the
  // clerk types on the line.
  if (trn_.LookMeanwhile() && (trn_.released || !form || form->focused() != this)) return;
  arrive(target);
}

int CQvSubTrn::row_holding(const std::vector<QVValue>& key, size_t first) const {
  if (!table) return 0;
  for (int p = 1; p <= table->live_count(); ++p) {
    if (is_insert_row(p)) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i)
      same = qv_equal_trimmed(table->cell(p, table->field_index(def_.attrs[first + i].var)), key[i]);
    if (same) return p;
  }
  return 0;
}

Decimal CQvSubTrn::column_sum(const std::string& var) const {
  Decimal sum(0);
  if (!table) return sum;
  const int f = table->field_index(var);
  for (int p = 1; p <= table->live_count(); ++p)
    if (const auto* d = std::get_if<Decimal>(&table->cell(p, f)); d && !is_insert_row(p)) sum = sum + *d;
  return sum;
}

std::function<int()> CQvSubTrn::arrival(int row) const {
  if (!table || row > table->live_count()) return CQvSubFile::arrival(row);
  // The insert row is the insert row wherever it now stands.
  if (is_insert_row(row)) return [this] { return is_insert_row(table->live_count()) ? table->live_count() : -1; };
  // A stored line by its whole key, the record above's included: the rows
  // of another record (another list typed meanwhile) are none of its.
  const size_t whole = first_own() + static_cast<size_t>(def_.key_columns);
  std::vector<QVValue> key;
  for (size_t i = 0; i < whole; ++i) key.push_back(table->cell(row, table->field_index(def_.attrs[i].var)));
  const std::vector<QVValue> above(key.begin(), key.begin() + static_cast<long>(first_own()));
  return [this, key, above] {
    const int now = row_holding(key, 0);
    if (now > 0 || above.empty()) return now;
    return qv_same_key(above, parent_key()) ? 0 : -1;
  };
}

void CQvSubTrn::arrival_gone(QVControl* from) {
  // The line clicked went meanwhile: said so, and nothing typed next goes
  // to a line the clerk did not choose.
  qv_errmw(k_trn_not_found_text);
  if (from && form && !trn_.released) form->focus_control(*from);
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
      leave_gone_ = false;
      if (!GridValidObj(ColumnCount() + 1)) {
        // A line already said gone is left as typed, and Tab goes on.
        if (!leave_gone_ || trn_.released) {
          notify_move();
          return 0;
        }
        leave_gone_ = false;
        keep_gone_as_typed();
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
      QVControl* from = clicked_from;
      const int refusals = trn_.header_refusals;
      if (!form->ValidateUpTo(qv_ctrl_frmno, qvobjorder)) {
        // A click whose way in the header's write itself refused (another
        // station's work met, or the store refused it), not a field's rule:
        // the focus goes back where the clerk was, so that no key he
        // presses next lands on a field he did not choose.
        if (trn_.header_refusals != refusals && from && !trn_.released && from->CanActivate())
          form->focus_control(*from);
        return false;
      }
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

}  // namespace brevant
