// Where another station's work meets the clerk's: a write refused (at its
// check or by the store) rolls back what the screen wrote for the record
// and keeps it as typed to be written again; a row another station changed
// is taken as it now is, with what the clerk typed over it; a record it
// deleted stays on screen as typed, not stored again.
#include <algorithm>

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

bool QVTransaction::kept_as_typed(const QVValue& typed) const {
  return kept_key_ && qv_mode == Mode::insert && qv_equal_trimmed(*kept_key_, typed);
}

bool QVTransaction::kept_update(const QVValue& typed) {
  // A stored record: its update rolled back with a refused write after it,
  // or refused itself (nothing of the header went back then).
  const bool stored = header_undone_ ? *header_undone_ == Mode::update : qv_mode == Mode::update;
  if (!kept_key_ || !stored || !qv_equal_trimmed(*kept_key_, typed)) return false;
  // Its update, written again, compares with the record as first read: a
  // change another station made since is said, not overwritten.
  lock_.released();
  return true;
}

bool QVTransaction::holds_typed() const { return (kept_key_ || holds_undone()) && qv_mode != Mode::display; }

bool QVTransaction::undone_typed() const {
  if (header_undone_ && !qv_level_as_read(def_.attrs, a, base_)) return true;
  for (QVSubLevel* s : sublevels)
    if (s->has_undone()) return true;
  for (CQvSubTrn* g : grids)
    if (g->has_undone()) return true;
  return false;
}

bool QVTransaction::HoldsUntaken(int level) const {
  if (qv_mode == Mode::display) return false;
  const std::vector<int> levels = with_sublevels(level);
  auto within = [&levels](int l) { return std::find(levels.begin(), levels.end(), l) != levels.end(); };
  if (within(def_.level) && header_undone_ && !qv_level_as_read(def_.attrs, a, base_)) return true;
  for (QVSubLevel* s : sublevels)
    if (within(s->level()) && s->undone_typed()) return true;
  for (CQvSubTrn* g : grids)
    if (within(g->qv_level) && g->has_undone()) return true;
  return false;
}

bool QVTransaction::holds_undone_delete() const {
  for (const QVSubLevel* s : sublevels)
    if (s->holds_undone_delete()) return true;
  return false;
}

bool QVTransaction::may_leave() {
  if (!holds_typed() && !typed_unsaved(def_.level)) return true;
  if (!HoldsUnsaved(def_.level) && holds_undone_delete()) {
    // A delete that went back holds no field: it is asked about all the same.
    if (op().message_box(k_trn_discard_text, active_window_title(), Icon::Question, Buttons::YesNo, Answer::No) !=
        Answer::Yes)
      return false;
  } else if (!CanExitRec(def_.level, k_trn_discard_text, false)) {
    return false;
  }
  for (QVSubLevel* s : sublevels) s->drop_undone_deletes();
  return true;
}

bool QVTransaction::typed_unsaved(int level) const {
  if (qv_mode == Mode::display || qv_mode == Mode::remove) return false;
  const std::vector<int> levels = with_sublevels(level);
  for (const QVSubLevel* s : sublevels)
    if (s->holds_gone() && std::find(levels.begin(), levels.end(), s->level()) != levels.end()) return true;
  // A grid's line typed and not written: Salir and the close box ask as
  // leaving the grid does.
  for (const CQvSubTrn* g : grids)
    if (g->typed_unwritten() && std::find(levels.begin(), levels.end(), g->qv_level) != levels.end()) return true;
  for (QVControl* c : all_controls()) {
    if (c->qv_field_saved || c == key_field || dynamic_cast<const QVSubKey*>(c)) continue;
    // A grid's line has its own question as its level is left.
    if (!dynamic_cast<const QVTrnBoundField*>(c)) continue;
    if (std::find(levels.begin(), levels.end(), c->qv_level) == levels.end()) continue;
    // A stored record typed over. A new one typed and not stored goes as it
    // always went; what a refused write took back is asked about anyway. A
    // header over grids is written as the clerk goes into its lines and
    // keeps its own way out; over single-record levels it is asked about
    // here, with them.
    const QVSubLevel* s = sublevel_of(c->qv_level);
    if (s ? s->stored() && !s->has_undone() : !sublevels.empty() && !base_.empty() && !header_undone_) return true;
  }
  return false;
}

bool QVTransaction::unit_typed() const {
  if (unit_header_ && (*unit_header_ == Mode::insert || !qv_level_as_read(def_.attrs, a, unwritten_base_))) return true;
  for (const QVSubLevel* s : sublevels)
    if (s->unit_typed()) return true;
  for (const CQvSubTrn* g : grids)
    if (g->holds_written()) return true;
  return false;
}

void QVTransaction::say(const char* text) const {
  if (!quiet_) qv_errmw(text);
}

bool QVTransaction::holds_undone() const {
  if (header_undone_) return true;
  for (QVSubLevel* s : sublevels)
    if (s->has_undone()) return true;
  for (CQvSubTrn* g : grids)
    if (g->has_undone()) return true;
  return false;
}

void QVTransaction::WriteRefused() {
  RollBack();
  // The record stays as typed: what it holds is not stored.
  kept_key_ = key();
}

void QVTransaction::CommitRefused(int r) {
  // The store's own words, as it gave them.
  std::string said = qv_error_line();
  if (r == k_qv_duplicate) said = k_trn_exists_text;
  if (r == k_qv_locked) said = k_trn_locked_text;
  // A referring row the store found missing was said by the data layer.
  if (r == k_qv_referential) said.clear();
  WriteRefused();
  if (!said.empty()) qv_errmw(said);
}

bool QVTransaction::WriteUndone(CQvSubTrn* writing, QVSubLevel* writing_level) {
  // A record another station deleted is not stored again, nor anything
  // under it: the clerk was told, and its values stay on screen as typed.
  if (gone_) return false;
  if (header_undone_) {
    const Mode mode = *header_undone_;
    if ((!grids.empty() || !sublevels.empty()) && qvconnected) QV_DB_HoldWritesToCommit(hconn_default);
    if (!WriteToTbl(mode)) return false;
    header_undone_.reset();
    header_written();
    unit_header_ = mode;
    kept_key_.reset();
    // As after the header's own write: committed with what follows, and a
    // new record after an insert once the focus is back on the header.
    qv_level_insert = qv_insert = mode == Mode::insert;
    qv_after_trn = 1;
    qv_atrn_mode = mode;
    if (def_.after_write) def_.after_write(*this, mode);
    if (header_undone_) return false;
    for (QVControl* c : all_controls())
      if (c->qv_level == def_.level) c->qv_field_saved = true;
  }
  for (QVSubLevel* s : sublevels)
    if (s != writing_level && !s->WriteUndone()) return false;
  for (CQvSubTrn* g : grids)
    if (g->has_undone() && !g->WriteUndone(g != writing)) return false;
  return true;
}

void QVTransaction::RollBack() {
  // The data layer's rollback: on SQLite the writes held to the commit go
  // with it, on PostgreSQL the transaction's.
  qv_rollback();
  qv_after_trn = 0;
  lock_held_ = false;
  lock_.released();
  lock_.undone();
  if (unit_header_) {
    // The header's write went back: it is written again, as typed, and its
    // fields count as not saved until then, unless the record is stored and
    // holds what the store keeps (nothing typed is lost). An insert undone
    // leaves the new record on screen, not the empty one that follows a
    // stored insert.
    header_undone_ = unit_header_;
    unit_header_.reset();
    qv_level_insert = qv_insert = false;
    base_ = unwritten_base_;
    if (!qv_level_as_read(def_.attrs, a, base_))
      for (QVControl* c : all_controls())
        if (c->qv_level == def_.level && c != key_field) c->qv_field_saved = false;
  }
  for (QVSubLevel* s : sublevels) {
    s->LockLost();
    s->Undone();
  }
  for (CQvSubTrn* g : grids) {
    g->LockLost();
    g->Undone();
  }
}


void QVTransaction::MetOvertaken() {
  WriteRefused();
  // What the unit met, level by level, read again as it now is: a record
  // gone stays as typed, a row changed is taken with what was typed over it.
  bool record_gone = false;
  if (lock_.made()) {
    const int r = lock_.look();
    if (r == k_qv_no_data) record_gone = gone_ = true;
    if (r == k_qv_changed) met_header(r);
  }
  // A sub-level's record or a line gone is said as gone, not as reserved.
  bool below_gone = false;
  for (QVSubLevel* s : sublevels) below_gone = s->MetOvertaken() || below_gone;
  for (CQvSubTrn* g : grids) below_gone = g->MetOvertaken() || below_gone;
  say(record_gone || below_gone ? k_trn_not_found_text : k_trn_locked_text);
}

bool QVTransaction::LookMeanwhile() {
  if (qv_after_trn == 0 || !lock_.made() || gone_) return false;
  if (lock_.look() != k_qv_locked || !lock_.look_overtaken()) return false;
  MetOvertaken();
  return true;
}

bool QVTransaction::MetGone() {
  if (!lock_.made()) return false;
  int r = lock_.look();
  if (r == k_qv_locked && lock_.look_overtaken()) {
    // The unit the look joined is overtaken: nothing of it can be stored.
    // It goes, and the record is looked at alone.
    WriteRefused();
    r = lock_.look();
  }
  if (r != k_qv_no_data) return false;
  WriteRefused();
  gone_ = true;
  qv_errmw(k_trn_not_found_text);
  return true;
}

void QVTransaction::met_header(int what) {
  if (what == k_qv_no_data) {
    gone_ = true;
    return;
  }
  // Changed: the row as it now is is what the screen read, the fields the
  // clerk typed keep what was typed over it.
  const std::map<std::string, QVValue> now = lock_.typed_over_now({});
  const std::map<std::string, QVValue> typed = lock_.typed_over_now(a);
  lock_.rebase();
  for (const QVTrnAttr& at : def_.attrs) a[at.var] = typed.at(at.var);
  base_.clear();
  for (const QVTrnAttr& at : def_.attrs) base_[at.var] = now.at(at.var);
  unwritten_base_ = base_;
  for (const QVTrnField& f : def_.fields)
    if (f.lookup.declared()) LookUp(f, true);
  for (QVControl* c : all_controls()) {
    auto* bound = dynamic_cast<QVTrnBoundField*>(c);
    if (!bound || c->qv_level != def_.level || c == key_field) continue;
    bound->Show(a[bound->var]);
    c->LoadOld();
    c->changed();
    auto was = base_.find(bound->var);
    c->qv_field_saved = was == base_.end() || qv_equal_trimmed(was->second, a[bound->var]);
  }
}

bool QVTransaction::kept_gone(const QVValue& typed) const {
  return gone_ && kept_key_ && qv_equal_trimmed(*kept_key_, typed);
}

}  // namespace brevant
