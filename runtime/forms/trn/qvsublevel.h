// A single-record sub-level of a transaction screen: one record at a time of
// a table keyed by the header's key and a key of its own (one or several
// columns), shown under the header's fields with fields of its own (on the
// form or on the pages of a tab frame of its own) and, optionally, grid
// levels under it keyed by its whole key. Its key is read with a lock and
// decides between insert and update; it moves within the header's record,
// writes at its last (hidden) control, deletes after its checks, and its
// writes are committed at the header's commit points (a header field taking
// the focus, closing). While the level is not entered (nothing typed in its
// key, no field of it visited) confirming the header passes it untouched.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/trn/qvreadlock.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

class CQvSubTrn;

class QVSubKey;
class QVSubWrite;

class QVSubLevel {
 public:
  QVSubLevel(QVTransaction& trn, const QVTrnSubLevelDefinition& definition);

  const QVTrnSubLevelDefinition& definition() const { return def_; }
  int level() const { return def_.level; }
  QVTransaction& screen() { return trn_; }

  // The controls, made by the screen as it builds.
  std::vector<QVSubKey*> key_fields;  // the own key's fields, in order
  std::vector<QVControl*> fields;     // the others, in tab order
  QVSubWrite* write_field = nullptr;
  CQVTab* frame = nullptr;
  std::vector<CQvSubTrn*> grids;

  // The level's marks.
  bool qvinlvl = false;          // entered since its last write
  bool qv_level_insert = false;  // the last write inserted: a new record follows
  // The mode of the level (insert, update, remove); the form shows it while the
  // level is current.
  Mode mode() const { return mode_; }
  // The record shown is stored (loaded, or written in this transaction).
  bool stored() const { return stored_; }
  bool current() const;

  // The whole key: the header's key, then the level's own.
  std::vector<QVValue> key() const;
  std::vector<QVValue> own_key() const;

  // Puts a key handed by a list or an event into the level's key: the
  // level counts as entered and the key as not validated, so it is read and
  // locked before anything is written under it.
  void PutKey(const std::vector<QVValue>& own);
  // Reads and locks the key unless the key on screen is the one last read
  // with its lock; false (after the message) when it can't be.
  bool EnsureKeyValidated();
  // The connection was committed (by the screen or by a program it ran):
  // the record's lock went with it. The record is read for update again
  // before its next write, which is refused when another station changed
  // it meanwhile.
  void LockLost() { relock_ = true; }
  // The level's write since the last commit is committed, its deletes too.
  void Committed() {
    unit_mode_.reset();
    unit_deletes_.clear();
  }
  // The level's write since the last commit was rolled back: the record
  // stays as typed, in the mode it was written in, and is written again
  // before the record's next write.
  void Undone();
  // Writes the record a rollback undid; false when it is refused again
  // (after its message).
  bool WriteUndone();
  bool has_undone() const { return undone_mode_.has_value() || !undone_deletes_.empty(); }
  // The write a rollback undid holds what the clerk typed: a new record, or
  // a stored one typed differently from what the store keeps.
  bool undone_typed() const { return undone_mode_ && !(stored_ && qv_level_as_read(def_.attrs, trn_.a, base_)); }
  // A delete of the clerk's that a rollback took back: made again before
  // the record's next write, asked about before the screen drops it.
  bool holds_undone_delete() const { return !undone_deletes_.empty(); }
  // The clerk leaves without them: nothing of them is made again.
  void drop_undone_deletes() { undone_deletes_.clear(); }
  // The level's work since the last commit holds what the clerk did: a
  // delete, a new record, or one stored differently from what was read.
  bool unit_typed() const {
    return !unit_deletes_.empty() ||
           (unit_mode_ && (!unwritten_stored_ || !qv_level_as_read(def_.attrs, trn_.a, unwritten_base_)));
  }
  // The key typed names a record the level showed that another station has
  // deleted since: the clerk was told, and nothing is stored under it unless
  // he passes the key again. Leaving asks before it goes.
  bool holds_gone() const { return gone_key_.has_value(); }
  // The screen's unit of work was overtaken: the record is read again as
  // it now is, and one another station changed is taken with what the
  // clerk typed over it. True when the record is gone.
  bool MetOvertaken();

  // The pattern's steps, called by the screen.
  bool ValidKey();
  bool WriteLevel();
  // A field of the level taking the focus: the level is entered from above
  // (the header validated and written on the way) or from a grid under it.
  bool Enter(QVControl& arriving);
  // The level's commit point: a field taking the focus after an insert
  // starts a new blank record, its key validated first; false when the
  // focus went elsewhere.
  bool Arrive(QVControl& arriving);
  // Loads the level: 2 the record at or after the key, 3 the header
  // record's first one. No lock is taken.
  void Load(int type);
  // Shows every value of the level in its field, and its grids' rows.
  void Show();
  // The navigation within the header's record; 0 found, k_qv_no_data none.
  int MV(Move op);
  bool move_to(Move op);
  void Select();
  bool Delete();
  void Confirm();
  // The level's mode from whether its record is stored.
  void SetMode();
  bool AfterLevel();
  // A new record with this own key (the blank record's values otherwise).
  void NewRecord(const std::vector<QVValue>& own);
  // Whether a field is one of the level's.
  bool has_field(const std::string& control) const;
  const QVTrnField* field_of(const std::string& control) const;
  QVControl* first_key() const;

 private:
  void save_mode(Mode mode);
  // Puts the held key, when there is one, into the level's key.
  void hold_key();
  int lock_read();
  bool write_to_tbl(Mode mode);
  void take(const std::map<std::string, QVValue>& row);
  void take_lock_row();
  void bind_key(Statement& s, int first_parm) const;
  void restore_key();
  void loaded();
  void keep_base();
  bool relock();
  // What follows a write of the level in `mode`.
  void written(Mode mode);
  // Makes again the deletes a rollback took back; false after the refusal's
  // message.
  bool redo_deletes();
  // The record as it now is, what was typed over it kept: what its next
  // write compares with and stores.
  void take_typed_over_now();
  void take_over(const std::map<std::string, QVValue>& now);

  QVTransaction& trn_;
  const QVTrnSubLevelDefinition& def_;
  // Each attribute's column in the level's whole-row reads and insert.
  std::vector<int> at_;
  Mode mode_ = Mode::insert;
  bool stored_ = false;
  std::optional<std::vector<QVValue>> validated_;
  bool relock_ = false;
  // The record as read or last written: what a read after a commit compares with.
  std::map<std::string, QVValue> base_;
  // The level's write since the last commit, with the record as it was
  // before it; the write a rollback undid.
  std::optional<Mode> unit_mode_, undone_mode_;
  std::map<std::string, QVValue> unwritten_base_;
  bool unwritten_stored_ = false;
  // The whole keys of the records the clerk deleted since the last commit,
  // and of those whose delete a rollback took back.
  std::vector<std::vector<QVValue>> unit_deletes_, undone_deletes_;
  QVLevelLock lock_{trn_, [this](Statement& s) { bind_key(s, 1); }};
  std::map<std::string, QVValue> nav_row_;
  std::map<std::string, QVValue> old_key_;
  // The whole keys of the records shown since the header's record was read,
  // and the one of them found gone as its key was typed.
  std::vector<std::vector<QVValue>> seen_;
  std::optional<std::vector<QVValue>> gone_key_;
  bool seen(const std::vector<QVValue>& key) const;
  void forget_gone();
};

// A key field of a sub-level: its range, and for the last one the read of
// the record, then its lookup and rule.
class QVSubKey : public QVTrnText {
 public:
  QVSubKey(std::string name, QVTransaction& trn, QVSubLevel& sub, const QVTrnField& field, QVValue initial);
  bool ValidObj() override;
  void type_text(const std::string& text) override;
  bool last = false;

 private:
  QVSubLevel& sub_;
  const QVTrnField& field_;
};

// The level's last control, hidden: passing it writes the record.
class QVSubWrite : public CQVTextBox {
 public:
  QVSubWrite(std::string name, QVSubLevel& sub);
  bool ValidObj() override;

 private:
  QVSubLevel& sub_;
};

}  // namespace brevant
