// The single-record sub-level: its key read with a lock, its mode, its moves
// within the header's record, its write, its delete and its entry marks.
#include "runtime/forms/trn/qvsublevel.h"

#include "runtime/forms/model/qvhelpers.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {

// Key order: numbers by value, dates by day, texts without trailing blanks.
int compare(const QVValue& x, const QVValue& y) {
  if (const auto* dx = std::get_if<Decimal>(&x))
    if (const auto* dy = std::get_if<Decimal>(&y)) return *dx < *dy ? -1 : (*dy < *dx ? 1 : 0);
  if (const auto* dx = std::get_if<Date>(&x))
    if (const auto* dy = std::get_if<Date>(&y)) return *dx < *dy ? -1 : (*dy < *dx ? 1 : 0);
  std::string sx = qv_rtrim(qv_text(x)), sy = qv_rtrim(qv_text(y));
  return sx < sy ? -1 : (sy < sx ? 1 : 0);
}

int compare(const std::vector<QVValue>& x, const std::vector<QVValue>& y) {
  for (size_t i = 0; i < x.size() && i < y.size(); ++i)
    if (int c = compare(x[i], y[i]); c != 0) return c;
  return 0;
}

}  // namespace

// Fields.

QVSubKey::QVSubKey(std::string name, QVTransaction& trn, QVSubLevel& sub, const QVTrnField& field, QVValue initial)
    : QVTrnText(std::move(name), trn, field.var, std::move(initial), field.upper), sub_(sub), field_(field) {}

void QVSubKey::type_text(const std::string& text) {
  QVTrnText::type_text(text);
  sub_.qvinlvl = true;
}

bool QVSubKey::ValidObj() {
  if (trn_.qv_mode != Mode::display && !number_typed_ok()) return false;
  WriteObj(trn_.qv_mode);
  if (trn_.qv_mode == Mode::display) return true;
  // Passed over untouched while the level is neither current nor entered.
  if (!sub_.current() && !sub_.qvinlvl) return true;
  if (!field_.lookup.before_range && !trn_.in_range(field_)) return false;
  if (last && !sub_.ValidKey()) return false;
  if (field_.lookup.declared() && !trn_.LookUp(field_, false)) return false;
  if (field_.lookup.before_range && !trn_.in_range(field_)) return false;
  return field_.rule ? field_.rule(trn_) : true;
}

QVSubWrite::QVSubWrite(std::string name, QVSubLevel& sub) : CQVTextBox(std::move(name), std::string()), sub_(sub) {}

bool QVSubWrite::ValidObj() { return sub_.WriteLevel(); }

// The level.

QVSubLevel::QVSubLevel(QVTransaction& trn, const QVTrnSubLevelDefinition& definition)
    : trn_(trn), def_(definition), at_(qv_trn_positions(definition.attrs, definition.column_order)) {
  for (const QVTrnAttr& at : def_.attrs)
    if (&at != &def_.attrs.front()) trn_.a[at.var] = at.initial;
  for (const QVTrnAttr& at : def_.looked_up) trn_.a[at.var] = at.initial;
  // A record another station changed is taken as it now is, with what was
  // typed over it, for its next write.
  lock_.on_met([this](int what) {
    if (what == k_qv_changed) take_typed_over_now();
  });
}

void QVSubLevel::take_typed_over_now() {
  take_over(lock_.typed_over_now({}));
  lock_.rebase();
}

void QVSubLevel::take_over(const std::map<std::string, QVValue>& now) {
  // What differs from the record as read is the clerk's and stays.
  for (size_t i = 1; i < def_.attrs.size(); ++i) {
    const std::string& var = def_.attrs[i].var;
    auto was = base_.find(var);
    if (was == base_.end() || qv_equal_trimmed(was->second, trn_.a[var])) trn_.a[var] = now.at(var);
  }
  base_.clear();
  for (const QVTrnAttr& at : def_.attrs) base_[at.var] = now.at(at.var);
  unwritten_base_ = base_;
  relock_ = false;
  for (const QVTrnField& f : def_.fields)
    if (f.lookup.declared()) trn_.LookUp(f, true);
  for (QVControl* c : fields) {
    auto* bound = dynamic_cast<QVTrnBoundField*>(c);
    if (!bound) continue;
    bound->Show(trn_.a[bound->var]);
    c->LoadOld();
    c->changed();
    auto was = base_.find(bound->var);
    c->qv_field_saved = was == base_.end() || qv_equal_trimmed(was->second, trn_.a[bound->var]);
  }
}

bool QVSubLevel::MetOvertaken() {
  if (!stored_ || !lock_.made()) return false;
  const int r = lock_.look();
  if (r == k_qv_changed) take_typed_over_now();
  return r == k_qv_no_data;
}

bool QVSubLevel::current() const { return trn_.qv_curr_level == def_.level; }

std::vector<QVValue> QVSubLevel::key() const {
  std::vector<QVValue> k{trn_.key()};
  for (const QVValue& v : own_key()) k.push_back(v);
  return k;
}

std::vector<QVValue> QVSubLevel::own_key() const {
  std::vector<QVValue> k;
  for (int i = 1; i <= def_.key_columns; ++i) k.push_back(trn_.a[def_.attrs[static_cast<size_t>(i)].var]);
  return k;
}

QVControl* QVSubLevel::first_key() const { return key_fields.empty() ? nullptr : key_fields.front(); }

bool QVSubLevel::has_field(const std::string& control) const { return field_of(control) != nullptr; }

const QVTrnField* QVSubLevel::field_of(const std::string& control) const {
  for (const QVTrnField& f : def_.fields)
    if (f.control == control) return &f;
  return nullptr;
}

void QVSubLevel::save_mode(Mode mode) {
  mode_ = mode;
  if (current()) trn_.SaveMode(mode);
}

void QVSubLevel::bind_key(Statement& s, int first_parm) const {
  std::vector<QVValue> k = key();
  for (size_t i = 0; i < k.size(); ++i) qv_trn_bind(s, first_parm + static_cast<int>(i), def_.attrs[i], k[i]);
}

void QVSubLevel::NewRecord(const std::vector<QVValue>& given) {
  const std::vector<QVValue>& own = def_.held_key ? *def_.held_key : given;
  for (size_t i = 1; i < def_.attrs.size(); ++i) trn_.a[def_.attrs[i].var] = def_.attrs[i].initial;
  for (const QVTrnAttr& at : def_.looked_up) trn_.a[at.var] = at.initial;
  for (size_t i = 0; i < own.size() && i < static_cast<size_t>(def_.key_columns); ++i)
    trn_.a[def_.attrs[i + 1].var] = own[i];
  lock_.forget();
  stored_ = false;
  validated_.reset();
  relock_ = false;
  base_.clear();
  undone_mode_.reset();
  forget_gone();
}

void QVSubLevel::forget_gone() {
  if (!gone_key_) return;
  gone_key_.reset();
  for (QVSubKey* k : key_fields) k->qv_field_saved = true;
}

void QVSubLevel::keep_base() {
  base_.clear();
  for (const QVTrnAttr& at : def_.attrs) base_[at.var] = trn_.a[at.var];
}

bool QVSubLevel::relock() {
  relock_ = false;
  if (!stored_ || base_.empty()) return true;
  int r = lock_read();
  bool changed = false;
  if (r == k_qv_ok) {
    for (size_t i = 0; i < def_.attrs.size(); ++i)
      if (at_[i] > 0 && !qv_equal_trimmed(qv_trn_column(lock_.row(), at_[i], def_.attrs[i]), base_[def_.attrs[i].var]))
        changed = true;  // changed elsewhere since it was read
  }
  if (r == k_qv_ok && !changed) return true;
  if (changed) {
    // Said once: the record as it now is, what was typed kept over it, is
    // what the next write compares with and stores.
    std::map<std::string, QVValue> now;
    for (size_t i = 0; i < def_.attrs.size(); ++i)
      now[def_.attrs[i].var] = at_[i] > 0 ? qv_trn_column(lock_.row(), at_[i], def_.attrs[i]) : base_[def_.attrs[i].var];
    lock_.taken();
    take_over(now);
    qv_errmw(k_trn_locked_text);
    return false;
  }
  qv_errmw(r == k_qv_no_data ? k_trn_not_found_text : k_trn_locked_text);
  relock_ = true;
  return false;
}

void QVSubLevel::take(const std::map<std::string, QVValue>& row) {
  for (size_t i = 1; i < def_.attrs.size(); ++i) {
    auto it = row.find(def_.attrs[i].var);
    if (it != row.end()) trn_.a[def_.attrs[i].var] = it->second;
  }
  keep_base();
  undone_mode_.reset();  // the record as stored: nothing to write again
}

void QVSubLevel::take_lock_row() {
  lock_.taken();
  for (size_t i = 1; i < def_.attrs.size(); ++i)
    if (at_[i] > 0) trn_.a[def_.attrs[i].var] = qv_trn_column(lock_.row(), at_[i], def_.attrs[i]);
  keep_base();
  relock_ = false;
}

// A stored record is on screen: its related records' values as they are now.
void QVSubLevel::loaded() {
  stored_ = true;
  if (!seen(key())) seen_.push_back(key());
  for (const QVTrnField& f : def_.fields)
    if (f.lookup.declared()) trn_.LookUp(f, true);
  if (def_.on_load) def_.on_load(trn_);
}

void QVSubLevel::Show() {
  for (QVControl* c : key_fields) trn_.ShowAttr(*c);
  for (QVControl* c : fields) trn_.ShowAttr(*c);
  if (frame) frame->ShowFirstPage();
  old_key_.clear();
  for (int i = 1; i <= def_.key_columns; ++i) {
    const std::string& var = def_.attrs[static_cast<size_t>(i)].var;
    old_key_[var] = trn_.a[var];
  }
  // The grids under the level show the rows of the record now shown; a new
  // record has none.
  for (CQvSubTrn* g : grids) g->LoadObj(3);
}

// Reads and modes.

bool QVSubLevel::seen(const std::vector<QVValue>& k) const {
  for (const std::vector<QVValue>& s : seen_)
    if (qv_same_key(s, k)) return true;
  return false;
}

int QVSubLevel::lock_read() {
  return lock_.read(*def_.lock_read, trn_.definition().module, def_.attrs, 1 + static_cast<size_t>(def_.key_columns));
}

void QVSubLevel::SetMode() {
  if (trn_.qv_mode == Mode::display) return;
  Statement exists(*def_.existence, trn_.definition().module, 0);
  bind_key(exists, 1);
  save_mode(qv_level_exists(exists) ? Mode::update : Mode::insert);
}

void QVSubLevel::restore_key() {
  for (const auto& [var, value] : old_key_) trn_.a[var] = value;
  for (QVSubKey* k : key_fields) {
    k->Value = trn_.a[k->var];
    k->LoadOld();
    k->changed();
  }
}

void QVSubLevel::hold_key() {
  if (!def_.held_key) return;
  for (size_t i = 0; i < def_.held_key->size() && i < static_cast<size_t>(def_.key_columns); ++i)
    trn_.a[def_.attrs[i + 1].var] = (*def_.held_key)[i];
}

bool QVSubLevel::ValidKey() {
  if (trn_.qv_mode == Mode::display) return true;
  // A held level reads its own record, whatever the key field shows.
  hold_key();
  std::vector<QVValue> typed = own_key();
  if (gone_key_ && !qv_same_key(*gone_key_, key())) forget_gone();
  int r = lock_read();
  if (r == k_qv_locked) {
    qv_errmw(k_trn_locked_text);
    return false;
  }
  if (r == k_qv_ok && !qv_level_read_held(trn_, lock_, def_.attrs, at_, &def_)) return false;
  if (r == k_qv_no_data && stored_ && validated_ && qv_same_key(*validated_, key()) &&
      (trn_.record_gone() || trn_.MetGone())) {
    // The record on screen gone with the header's (another station deleted
    // both): said once, left as typed, nothing written again.
    for (QVSubKey* k : key_fields) k->qv_field_saved = true;
    qvinlvl = true;
    return true;
  }
  // The record a refused write left on screen, its key read again (the
  // level entered from its grid): it stays as typed, nothing asked, and its
  // write compares with the record as first read, so that a change another
  // station made since is said, not overwritten.
  const bool kept = undone_mode_ && validated_ && qv_same_key(*validated_, key()) &&
                    r == (*undone_mode_ == Mode::update ? k_qv_ok : k_qv_no_data);
  if (kept) {
    for (QVSubKey* k : key_fields) k->qv_field_saved = true;
    lock_.released();
  } else if (r == k_qv_ok) {
    // The key itself is no unsaved change: only the other fields count.
    for (QVSubKey* k : key_fields) k->qv_field_saved = true;
    if (!trn_.CanExitRec(def_.level, k_trn_discard_text, false)) {
      restore_key();
      return true;
    }
    save_mode(Mode::update);
    take_lock_row();
    loaded();
  } else if (r == k_qv_no_data && seen(key()) && !(gone_key_ && qv_same_key(*gone_key_, key()))) {
    // A record the level showed, deleted by another station since: said
    // once, the screen left as it was, and what the unit wrote goes back as
    // at a refused write, to be written again with the next write. Passing
    // the same key again makes it a new record; leaving asks first.
    if (trn_.qv_after_trn != 0) trn_.WriteRefused();
    gone_key_ = key();
    stored_ = false;
    lock_.forget();
    validated_.reset();
    qvinlvl = true;
    for (QVSubKey* k : key_fields) k->qv_field_saved = false;
    qv_errmw(k_trn_not_found_text);
    trn_.qv_lastvld = std::min(trn_.qv_lastvld, key_fields.front()->qvobjorder - 1);
    return false;
  } else if (r == k_qv_no_data) {
    // A new record with the typed key: what the record shown before held
    // unsaved is dropped.
    NewRecord(typed);
    save_mode(Mode::insert);
    if (def_.defaults) def_.defaults(trn_);
  } else {
    return false;  // the data layer has shown its error
  }
  validated_ = key();
  if (!kept) Show();
  qvinlvl = true;
  if (!def_.key_rule || def_.key_rule(trn_)) return true;
  // A refused key is validated again, whatever is typed next.
  trn_.qv_lastvld = std::min(trn_.qv_lastvld, key_fields.front()->qvobjorder - 1);
  return false;
}

bool QVSubLevel::EnsureKeyValidated() {
  if (validated_ && qv_same_key(*validated_, key())) return relock_ ? relock() : true;
  return ValidKey() && validated_ && qv_same_key(*validated_, key());
}

void QVSubLevel::PutKey(const std::vector<QVValue>& own) {
  for (size_t i = 0; i < own.size() && i < static_cast<size_t>(def_.key_columns); ++i)
    trn_.a[def_.attrs[i + 1].var] = own[i];
  for (QVSubKey* k : key_fields) {
    k->Value = trn_.a[k->var];
    k->changed();
    k->qv_field_saved = true;
  }
  qvinlvl = true;
  validated_.reset();
  // The key is validated again before the fields after it.
  if (QVControl* k = first_key()) trn_.qv_lastvld = std::min(trn_.qv_lastvld, k->qvobjorder - 1);
}

// Writing.

bool QVSubLevel::write_to_tbl(Mode mode) {
  const auto& attrs = def_.attrs;
  const StatementDef* statement = qv_trn_write_statement(def_, mode);
  auto bind = [&](Statement& s) {
    if (mode == Mode::insert) {
      if (at_[0] > 0) qv_trn_bind(s, at_[0], attrs.front(), trn_.key());
      for (size_t i = 1; i < attrs.size(); ++i)
        if (at_[i] > 0) qv_trn_bind(s, at_[i], attrs[i], trn_.a[attrs[i].var]);
      return;
    }
    int parm = 1;
    if (mode == Mode::update)
      for (size_t i = 1 + static_cast<size_t>(def_.key_columns); i < attrs.size(); ++i)
        if (!attrs[i].kept) qv_trn_bind(s, parm++, attrs[i], trn_.a[attrs[i].var]);
    bind_key(s, parm);
  };
  return qv_trn_write_row(mode, statement, trn_.definition().module, bind, lock_);
}

bool QVSubLevel::WriteLevel() {
  if (trn_.qv_mode == Mode::display || !qvinlvl) return true;
  if (mode_ != Mode::insert && mode_ != Mode::update) return true;
  // A key a list or an event put there is read and locked first.
  if (!EnsureKeyValidated()) return false;
  for (QVControl* c : fields) c->WriteObj(mode_);
  if (def_.after_confirm && !def_.after_confirm(trn_)) return false;
  const Mode mode = mode_;
  // What a refused write rolled back is written again first; a refusal
  // rolls back the earlier writes of the record with it, and their commit
  // with them.
  if (!trn_.WriteUndone(nullptr, this) || !redo_deletes() || !write_to_tbl(mode)) {
    // Validation starts again after the key, which stays as read.
    trn_.qv_lastvld = std::min(trn_.qv_lastvld, key_fields.back()->qvobjorder);
    return false;
  }
  written(mode);
  return true;
}

void QVSubLevel::written(Mode mode) {
  if (!unit_mode_) {
    unwritten_base_ = base_;
    unwritten_stored_ = stored_;
  }
  unit_mode_ = mode;
  undone_mode_.reset();
  trn_.qv_after_trn = 1;
  trn_.qv_atrn_mode = mode;
  qv_level_insert = mode == Mode::insert;
  stored_ = true;
  keep_base();
  qvinlvl = false;
  if (mode == Mode::insert) save_mode(Mode::update);
  for (QVControl* c : key_fields) c->qv_field_saved = true;
  for (QVControl* c : fields) {
    c->LoadOld();
    c->qv_field_saved = true;
  }
  if (frame)
    for (QVControl* c : frame->children()) c->qv_field_saved = true;
  if (def_.after_write) def_.after_write(trn_, mode);
}

void QVSubLevel::Undone() {
  // The clerk's deletes went back with it: made again with the next write.
  for (std::vector<QVValue>& k : unit_deletes_) undone_deletes_.push_back(std::move(k));
  unit_deletes_.clear();
  if (!unit_mode_) return;
  undone_mode_ = unit_mode_;
  unit_mode_.reset();
  // The record as it was before the write: stored or not, compared with
  // its row as read.
  base_ = unwritten_base_;
  stored_ = unwritten_stored_;
  qv_level_insert = false;
  save_mode(*undone_mode_);
  qvinlvl = true;
  // What the clerk typed is not stored: leaving asks before it goes. A
  // stored record holding what was read has nothing to lose.
  if (stored_ && qv_level_as_read(def_.attrs, trn_.a, base_)) return;
  for (QVControl* c : fields) c->qv_field_saved = false;
}

bool QVSubLevel::redo_deletes() {
  std::vector<const StatementDef*> remove_alls;
  for (CQvSubTrn* g : grids) remove_alls.push_back(g->definition().remove_all);
  while (!undone_deletes_.empty()) {
    const std::vector<QVValue> k = undone_deletes_.front();
    auto bind = [this, &k](Statement& s) {
      for (size_t i = 0; i < k.size(); ++i) qv_trn_bind(s, 1 + static_cast<int>(i), def_.attrs[i], k[i]);
    };
    // A record another station deleted meanwhile has nothing left to delete.
    Statement exists(*def_.existence, trn_.definition().module, 0);
    bind(exists);
    if (qv_level_exists(exists) && !qv_level_delete_writes({.trn = trn_,
                                                            .lock = lock_,
                                                            .checks = def_.checks,
                                                            .module = trn_.definition().module,
                                                            .table = def_.table,
                                                            .bind_key = bind,
                                                            .key_columns = k.size(),
                                                            .cascades = def_.cascades,
                                                            .remove_alls = remove_alls,
                                                            .remove = def_.remove}))
      return false;
    undone_deletes_.erase(undone_deletes_.begin());
    unit_deletes_.push_back(k);
    if (trn_.qv_after_trn == 0) trn_.qv_atrn_mode = Mode::remove;
    trn_.qv_after_trn = 1;
  }
  return true;
}

bool QVSubLevel::WriteUndone() {
  if (!redo_deletes()) return false;
  if (!undone_mode_) return true;
  if (!EnsureKeyValidated()) return false;
  const Mode mode = *undone_mode_;
  if (!write_to_tbl(mode)) return false;
  written(mode);
  return true;
}

// Entering and leaving.

bool QVSubLevel::Enter(QVControl& arriving) {
  if (trn_.released) return true;
  const int here = trn_.qv_curr_level;
  if (here != def_.level) {
    bool from_below = false;
    for (CQvSubTrn* g : grids)
      if (g->qv_level == here) from_below = true;
    QVControl* key = first_key();
    if (!from_below && !trn_.qv_exit_gotfocus) {
      // Everything before the level is validated on the way (the header is
      // written) while the header is still the level.
      int target = key->qvobjorder;
      if (trn_.qv_lastvld < target - 1) {
        int r = trn_.ValidObj2(trn_.qv_lastvld, target, target);
        if (r >= 0) {
          trn_.qv_exit_gotfocus = true;
          if (!trn_.SetFocusEnabled(r, 0, -1, true, false)) trn_.ReleaseAll();
          return false;
        }
        if (r != -1) return false;  // a page's control refused and took the focus
      }
    }
    if (!trn_.AfterLevel2(here, def_.level)) return false;
    trn_.SetLevel(def_.level);
    trn_.qv_last_fld_lvl = def_.level;
    SetMode();
    // The level is validated again from its key.
    trn_.qv_lastvld = key->qvobjorder - 1;
  }
  if (&arriving != first_key() && dynamic_cast<QVSubKey*>(&arriving) == nullptr) qvinlvl = true;
  return true;
}

bool QVSubLevel::Arrive(QVControl& arriving) {
  // A key taking the focus: the record that follows starts on the first page.
  if (frame && dynamic_cast<QVSubKey*>(&arriving)) frame->ShowFirstPage();
  if (!qv_level_insert) return true;
  qv_level_insert = false;
  if (def_.held_key) {
    // Held on its record: the level goes on with the record it has just
    // stored, read again.
    ValidKey();
    trn_.qv_lastvld = arriving.qvobjorder - 1;
    return true;
  }
  // Every inserted record is followed by a new blank one, whose key is
  // validated first: arriving at a later field validates the key and the
  // fields before it, as Tab through them does.
  NewRecord({});
  save_mode(Mode::insert);
  Show();
  QVControl* key = first_key();
  trn_.qv_lastvld = key->qvobjorder - 1;
  if (&arriving == key || dynamic_cast<QVSubKey*>(&arriving)) {
    trn_.qv_lastvld = arriving.qvobjorder - 1;
    return true;
  }
  return !GotFocusControl(arriving, trn_) && !trn_.released;
}

bool QVSubLevel::AfterLevel() {
  // A record whose typed values are not stored: leaving it for the level
  // above asks first, No keeping the clerk on it; closing has asked already.
  if (trn_.closing() || !trn_.typed_unsaved(def_.level)) return true;
  if (!trn_.CanExitRec(def_.level, k_trn_discard_text, false)) return false;
  forget_gone();
  return true;
}

void QVSubLevel::Confirm() {
  if (trn_.qv_mode == Mode::display) return;
  int target = write_field->qvobjorder + 1;
  int r = trn_.ValidObj2(trn_.qv_lastvld, target, target);
  if (r >= 0) {
    trn_.SetFocusEnabled(r, 0, -1, true, false);
    return;
  }
  if (r != -1) return;  // a page's control refused and took the focus
  if (!grids.empty() && grids.front()->CanActivate() && stored_) {
    grids.front()->SetFocus();
    return;
  }
  trn_.qv_lastvld = first_key()->qvobjorder - 1;
  first_key()->SetFocus();
}

// Moves.

int QVSubLevel::MV(Move op) {
  Statement s(*def_.navigation, trn_.definition().module, 0);
  qv_trn_bind(s, 1, def_.attrs.front(), trn_.key());
  const std::vector<QVValue> here = own_key();
  if (def_.navigation_bounds) {
    // Each column of the own key from its bound: the key shown when looking
    // for it or the next, the blank key otherwise.
    for (int i = 1; i <= def_.key_columns; ++i) {
      const QVTrnAttr& at = def_.attrs[static_cast<size_t>(i)];
      qv_trn_bind(s, i + 1, at, op == Move::from_key ? here[static_cast<size_t>(i - 1)] : at.initial);
    }
  }
  auto row_key = [&] {
    std::vector<QVValue> k;
    for (size_t i = 1; i <= static_cast<size_t>(def_.key_columns); ++i)
      k.push_back(qv_trn_column(s, at_[i], def_.attrs[i]));
    return k;
  };
  auto row = [&] {
    std::map<std::string, QVValue> r;
    for (size_t i = 0; i < def_.attrs.size(); ++i)
      if (at_[i] > 0) r[def_.attrs[i].var] = qv_trn_column(s, at_[i], def_.attrs[i]);
    return r;
  };
  bool found = false;
  std::map<std::string, QVValue> taken;
  for (int f = s.fetch_first(); f == k_qv_ok; f = s.fetch_next()) {
    std::vector<QVValue> k = row_key();
    int c = compare(k, here);
    if (op == Move::next && c <= 0) continue;
    if (op == Move::from_key && c < 0) continue;
    // Previous: the last key below the shown one.
    if (op == Move::previous && c >= 0) break;
    taken = row();
    found = true;
    if (op == Move::first || op == Move::next || op == Move::from_key) break;
  }
  s.closable();
  if (!found) return k_qv_no_data;
  nav_row_ = std::move(taken);
  return 0;
}

void QVSubLevel::Load(int type) {
  // The header's record read: the level has shown none of its records yet,
  // and a delete of the record left is no longer the clerk's.
  if (type == 3) {
    seen_.clear();
    undone_deletes_.clear();
  }
  forget_gone();
  hold_key();
  int r = MV(def_.held_key || type != 3 ? Move::from_key : Move::first);
  // Held: only its own record, never the next one of the header's.
  if (r == 0 && def_.held_key) {
    for (int i = 1; i <= def_.key_columns && r == 0; ++i) {
      const std::string& var = def_.attrs[static_cast<size_t>(i)].var;
      if (!qv_equal_trimmed(nav_row_[var], trn_.a[var])) r = k_qv_no_data;
    }
  }
  lock_.forget();
  validated_.reset();
  qvinlvl = false;
  qv_level_insert = false;
  if (r == 0) {
    take(nav_row_);
    mode_ = Mode::update;
    loaded();
  } else {
    NewRecord({});
    mode_ = Mode::insert;
  }
  if (current()) trn_.SaveMode(mode_);
  Show();
}

bool QVSubLevel::move_to(Move op) {
  first_key()->SetFocus();
  // Held on one record, the level has nowhere to move.
  if (def_.held_key) return false;
  if (!trn_.CanExitRec(def_.level, k_trn_discard_text, false)) return false;
  if (MV(op) != 0) return false;
  const std::map<std::string, QVValue> shown = trn_.a, base = base_;
  take(nav_row_);
  if (def_.show_rule && !def_.show_rule(trn_)) {
    trn_.a = shown;
    base_ = base;
    return false;
  }
  lock_.forget();
  validated_.reset();
  qvinlvl = false;
  qv_level_insert = false;
  take(nav_row_);
  save_mode(Mode::update);
  loaded();
  Show();
  trn_.qv_lastvld = first_key()->qvobjorder - 1;
  return true;
}

void QVSubLevel::Select() {
  if (trn_.qv_mode == Mode::display || !def_.select) {
    first_key()->SetFocus();
    return;
  }
  std::vector<QVValue> chosen = own_key();
  trn_.qv_load_key = false;
  def_.select(chosen);
  trn_.qv_load_key = true;
  if (def_.show_rule) {
    // The record the chosen key finds must be one the level may show.
    const std::map<std::string, QVValue> shown = trn_.a, base = base_;
    for (size_t i = 0; i < chosen.size() && i < static_cast<size_t>(def_.key_columns); ++i)
      trn_.a[def_.attrs[i + 1].var] = chosen[i];
    bool shows = true;
    if (MV(Move::from_key) == 0) {
      take(nav_row_);
      shows = def_.show_rule(trn_);
    }
    trn_.a = shown;
    base_ = base;
    if (!shows) {
      first_key()->SetFocus();
      return;
    }
  }
  PutKey(chosen);
  // The record at or after the key chosen is shown; its key is read and
  // locked when it is validated, before any write.
  if (MV(Move::from_key) == 0) {
    take(nav_row_);
    save_mode(Mode::update);
    loaded();
  } else {
    NewRecord(chosen);
    save_mode(Mode::insert);
  }
  Show();
  qvinlvl = true;
  validated_.reset();
  trn_.qv_lastvld = first_key()->qvobjorder - 1;
  first_key()->SetFocus();
}

// Deleting.

bool QVSubLevel::Delete() {
  if (trn_.qv_mode == Mode::display || mode_ == Mode::insert) return false;
  save_mode(Mode::remove);
  std::vector<const StatementDef*> remove_alls;
  for (CQvSubTrn* g : grids) remove_alls.push_back(g->definition().remove_all);
  if (!qv_level_delete({.trn = trn_,
                        .lock = lock_,
                        .checks = def_.checks,
                        .question = def_.delete_question,
                        .module = trn_.definition().module,
                        .table = def_.table,
                        .bind_key = [this](Statement& s) { bind_key(s, 1); },
                        .key_columns = 1 + static_cast<size_t>(def_.key_columns),
                        .lock_read = [this] { return lock_read(); },
                        .back = [this] { save_mode(Mode::update); },
                        .gone = [this] { Load(2); },
                        .reload =
                            [this] {
                              take_lock_row();
                              loaded();
                              Show();
                            },
                        .before_delete = def_.before_delete ? std::function<bool()>([this] {
                          return def_.before_delete(trn_);
                        })
                                                            : nullptr,
                        .cascades = def_.cascades,
                        .remove_alls = remove_alls,
                        .remove = def_.remove,
                        // What went back with the unit (the family written
                        // as the clerk went on to its subfamily) is written
                        // again first: the delete joins it.
                        .before_write = [this] {
                          return trn_.record_gone() || !trn_.holds_undone() ||
                                 (trn_.WriteUndone(nullptr, this) && redo_deletes());
                        },
                        .anew_on_retry = true}))
    return false;
  // The delete is committed at the screen's next commit point, closing
  // included; until then it is the clerk's work, asked about at a way out.
  unit_deletes_.push_back(key());
  trn_.qv_after_trn = 1;
  trn_.qv_atrn_mode = Mode::remove;
  for (QVControl* c : key_fields) c->qv_field_saved = true;
  for (QVControl* c : fields) c->qv_field_saved = true;
  // The clerk's own delete: the key typed again is a new record.
  std::erase_if(seen_, [&](const std::vector<QVValue>& k) { return qv_same_key(k, key()); });
  // The record that followed the deleted one, or a new blank one.
  Load(2);
  SetMode();
  return true;
}

}  // namespace brevant
