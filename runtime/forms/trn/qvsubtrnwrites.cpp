// The grid level's writes: each cell's validation with the key's look-up
// among the rows and its read for update, the row written by its last
// column, and the rows a refused write took back, kept as typed and
// written again before the level's next write.
#include "runtime/forms/trn/qvsubtrn.h"

#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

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
  gone_line_.reset();
  const bool stored_row = !on_insert_row() && !qv_key_modif && !went_back_new();
  // A stored line another station holds: what the clerk types over it
  // stays typed, its write refused (and said) while the row is held, and
  // stored by the write once the row is free.
  const bool held = r == k_qv_locked && stored_row && !trn_.record_gone();
  if (r == k_qv_locked && !held) {
    qv_errmw(k_trn_locked_text);
    return false;
  }
  if (r == k_qv_ok && !qv_level_read_held(trn_, lock_, def_.attrs, at_, parent ? &parent->definition() : nullptr))
    return false;
  if (held) {
    lock_.assume(saved_row_);
    trn_.SaveMode(Mode::update);
  } else if (r == k_qv_no_data && stored_row && (trn_.record_gone() || trn_.MetGone())) {
    // A stored line found gone with its record (another station deleted
    // both): said once, the line left as typed, in update, and nothing of
    // the record written again.
    trn_.SaveMode(Mode::update);
  } else if (r == k_qv_no_data && stored_row) {
    // A stored line another station deleted alone: the clerk types over it
    // in update, and its write says it gone; no line is made again with
    // the columns the clerk never typed blank.
    gone_line_ = row_key();
    trn_.SaveMode(Mode::update);
  } else if (r == k_qv_ok) {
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
  if (gone_line_ && trn_.qv_mode == Mode::update && qv_same_key(*gone_line_, row_key())) {
    // Refused as its update would be: what the unit wrote goes back with
    // it, to be written again with the next write. Said once: after that a
    // move off the line leaves it on screen as typed.
    if (said_gone(*gone_line_)) {
      leave_gone_ = true;
      return false;
    }
    trn_.WriteRefused();
    qv_errmw(k_trn_not_found_text);
    said_gone_.push_back(*gone_line_);
    return false;
  }
  // What a refused write rolled back is written again first, as typed: the
  // header, then the rows, so that the record is stored whole.
  const std::vector<QVValue> key = row_key();
  std::optional<Mode> again;
  for (const UnitRow& u : undone_rows_)
    if (u.mode != Mode::remove && qv_same_key(u.key, key)) again = u.mode;
  const bool was_insert_row = on_insert_row();
  // A new line refused with what the unit wrote before it stays as typed.
  rolled_back_ = false;
  const bool stored_update = !was_insert_row && !qv_key_modif && trn_.qv_mode == Mode::update;
  auto refused = [&] {
    if (rolled_back_ && was_insert_row) refused_new_ = a;
    if (rolled_back_ && stored_update) refused_stored_ = a;
    return false;
  };
  if (!trn_.WriteUndone(this)) return refused();
  // This row's own earlier write went back too: it is written again in
  // that write's mode (a row inserted is inserted again).
  if (again) trn_.SaveMode(*again);
  trn_.qv_after_trn = 1;
  Mode mode = trn_.qv_mode;
  if (!write_to_tbl(mode)) return refused();
  bool listed = false;
  for (const UnitRow& u : unit_rows_) listed = listed || qv_same_key(u.key, key);
  note_written(mode);
  if (def_.after_write) def_.after_write(*this, mode);
  if (rolled_back_) {
    // The step after the write committed the unit (the price activation)
    // and the store refused it: the row went back with the unit and stays
    // as typed, as after a write refused.
    if (!listed)
      std::erase_if(undone_rows_, [&](const UnitRow& u) { return u.mode == mode && qv_same_key(u.key, key); });
    return refused();
  }
  refused_new_.reset();
  refused_stored_.reset();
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
      if (const int p = row_holding(written, first_own()); p > 0) table->go_position(p);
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

void CQvSubTrn::keep_refused_stored() {
  // Among the lines the rollback took back, to be written again in update
  // with them, compared with the row as first read.
  const std::vector<QVValue> key = row_key();
  bool listed = false;
  for (const UnitRow& u : undone_rows_) listed = listed || (u.mode != Mode::remove && qv_same_key(u.key, key));
  if (!listed) undone_rows_.push_back({key, Mode::update, lock_.kept()});
  refused_stored_.reset();
  SaveTemp();
  // Left as typed: the move neither writes nor drops it.
  qv_key_modif = qv_rec_modif = qv_ctrl_modif = false;
  qv_field_saved = false;
  notify_rows();
}

void CQvSubTrn::keep_gone_as_typed() {
  SaveTemp();
  qv_key_modif = qv_rec_modif = qv_ctrl_modif = false;
  qv_field_saved = false;
  notify_rows();
}

void CQvSubTrn::drop_undone() {
  undone_rows_.clear();
  refused_new_.reset();
  refused_stored_.reset();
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

bool CQvSubTrn::said_gone(const std::vector<QVValue>& key) const {
  for (const std::vector<QVValue>& k : said_gone_)
    if (qv_same_key(k, key)) return true;
  return false;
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
    qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
    qv_lastvld1 = 0;
    SaveKey();
    notify_rows();
    return;
  }
  drop_from_screen();
}

void CQvSubTrn::drop_from_screen() {
  const std::vector<QVValue> key = row_key();
  std::erase_if(undone_rows_, [&](const UnitRow& u) { return u.mode != Mode::remove && qv_same_key(u.key, key); });
  if (gone_line_ && qv_same_key(*gone_line_, key)) gone_line_.reset();
  SF(10);
  qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
  qv_lastvld1 = 0;
  AfterRowColChange1();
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
  const int at = removed ? 0 : row_holding(u.key, first_own());
  if (!removed && at == 0) return true;  // no longer on screen
  if (at > 0) {
    table->go_position(at);
    LoadVar();
  } else {
    for (int i = 1; i <= def_.key_columns; ++i) a[own_key(i).var] = u.key[static_cast<size_t>(i - 1)];
  }
  bool ok = true;
  bool wrote = false;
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
    ok = wrote = write_to_tbl(u.mode);
  }
  if (ok) {
    std::erase_if(undone_rows_, [&](const UnitRow& d) { return d.mode == u.mode && qv_same_key(d.key, u.key); });
    unit_rows_.push_back(u);
  }
  if (wrote && def_.after_write) {
    // A step after the write that commits: refused, the row goes back with
    // the unit, to be written again.
    rolled_back_ = false;
    def_.after_write(*this, u.mode);
    ok = !rolled_back_;
  }
  table->go_position(here);
  LoadVar();
  return ok;
}

void CQvSubTrn::take_typed_over_now() {
  // The row as it now is is the one shown as stored: what a later check
  // compares with, and what dropping the clerk's typing shows.
  for (const auto& [var, value] : lock_.typed_over_now({})) saved_row_[var] = value;
  a = lock_.typed_over_now(a);
  lock_.rebase();
  LookUpRow();
  SaveTemp();
  notify_rows();
}

bool CQvSubTrn::note_gone_untouched() {
  if (!def_.existence) return false;
  const int here = table->position();
  bool gone = false;
  for (int p = 1; p <= table->live_count(); ++p) {
    if (p == here || is_insert_row(p)) continue;
    table->go_position(p);
    LoadVar();
    const std::vector<QVValue> key = row_key();
    bool typed = said_gone(key);
    for (const UnitRow& u : undone_rows_) typed = typed || qv_same_key(u.key, key);
    if (typed) continue;
    Statement exists(*def_.existence, trn_.definition().module, 0);
    bind_key(exists, 1);
    if (qv_level_exists(exists)) continue;
    said_gone_.push_back(key);
    gone = true;
  }
  table->go_position(here);
  LoadVar();
  return gone;
}

bool CQvSubTrn::MetOvertaken() {
  if (!table) return false;
  SaveTemp();
  // A stored line the clerk left alone that another station deleted is
  // said gone with the rest (it stays on screen: the lines keep their
  // places while a move or a write is under way). Under a record gone the
  // record is what is said.
  const bool above_gone = trn_.record_gone() || (parent && parent->holds_gone());
  bool gone = !above_gone && note_gone_untouched();
  // Each line that went back, compared with the row as it was first read.
  QVReadForUpdate::Taken current = lock_.kept();
  const int here = table->position();
  for (UnitRow& u : undone_rows_) {
    if (u.mode != Mode::update) continue;
    const int p = row_holding(u.key, first_own());
    if (p == 0) continue;
    table->go_position(p);
    LoadVar();
    lock_.keep(u.taken);
    lock_.undone();
    const int r = lock_.look();
    gone = gone || r == k_qv_no_data;
    if (r == k_qv_changed) {
      take_typed_over_now();
      u.taken = lock_.kept();
    }
  }
  table->go_position(here);
  LoadVar();
  lock_.keep(std::move(current));
  // The current line, compared with the row it was read as.
  // A new line the rollback took back was never stored: not gone.
  if (on_insert_row() || went_back_new()) return gone;
  const int r = lock_.look();
  if (r == k_qv_changed) take_typed_over_now();
  return gone || r == k_qv_no_data;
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

}  // namespace brevant
