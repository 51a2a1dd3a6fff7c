// A record's read for update as the connected store allows it. A server
// with row locks (PostgreSQL) locks the row at the read, until the next
// commit. The embedded default (SQLite) has none: a read for update there
// would hold the whole database's write lock while the user looks at the
// record, so the row is read without a lock and kept as read, and the write
// first reads it again for update (which takes the write lock) and is
// refused when the row changed or went meanwhile.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/trn/qvtrnstatements.h"

namespace brevant {

// A row found changed since it was taken: another station wrote it. Our own
// answer, beside the data layer's (held is k_qv_locked, gone k_qv_no_data).
inline constexpr int k_qv_changed = 108;

class QVReadForUpdate {
 public:
  // `lock_read` reads the columns of `attrs`, in that order, by the key
  // that `bind` sets: the first `keys` of them.
  QVReadForUpdate(const StatementDef& lock_read, std::string module, const std::vector<QVTrnAttr>& attrs,
                  size_t keys = 1);
  using Bind = std::function<void(Statement&)>;

  // The read: its result, and the statement holding the row. `holds` is
  // set when a lock now waits for the next commit to let it go.
  int read(const Bind& bind, bool& holds);
  Statement& row() { return *read_; }
  // The row of the last read is now the one on screen (or none is).
  void taken() {
    as_read_ = last_read_;
    unwritten_.reset();
  }
  void forget() {
    as_read_.reset();
    unwritten_.reset();
  }
  // The row could not be read (another station holds it): `shown`, the
  // row as the screen shows it, is the one taken, and the next write reads
  // it again for update, refused while it is held or when it changed.
  void assume(const std::map<std::string, QVValue>& shown);
  // A commit made while the row is on screen (a procedure that commits in
  // the middle of an edit) let its lock go: the next write reads it again
  // for update and is refused when it changed meanwhile, as on a store
  // without row locks.
  void released() { released_ = true; }
  // Before a write: the row read again for update is unchanged since it
  // was taken (a row taken under another key is no comparison; a kept
  // column may have changed). k_qv_ok, else k_qv_locked (held elsewhere),
  // k_qv_no_data (gone) or k_qv_changed; `holds` as for the read.
  int verify(const Bind& bind, bool& holds);
  // After a write: the row as the store now keeps it is what the next
  // write compares with.
  void written(const Bind& bind);
  // The writes since the row was taken are committed: they are the row's.
  void committed() { unwritten_.reset(); }
  // The writes since the row was taken were rolled back: the next write
  // compares with the row as it was taken, read again for update.
  void undone() {
    if (unwritten_) as_read_ = std::move(unwritten_);
    unwritten_.reset();
    released_ = true;
  }
  // The row as the last check or look found it now: none when it is gone.
  const std::optional<std::map<std::string, QVValue>>& now() const { return now_; }
  // Reads the row as it now is, without a lock (on a store with row locks,
  // for update); k_qv_ok or k_qv_no_data (gone), kept as `now`; the store's
  // k_qv_locked when it could not look.
  int look(const Bind& bind);
  // The last look met the unit it joined overtaken by another station.
  bool look_overtaken() const { return look_overtaken_; }
  // Whether the row now differs from the one taken (a kept column aside).
  bool changed_since_taken() const;
  // Whether the last read found the row taken (the same key) with another
  // value in a column that is not kept: another station changed it since.
  bool changed_at_read() const;
  // `values` over the row as it now is: what differs from the row taken is
  // the user's and stays, every other column takes the row's value now.
  std::map<std::string, QVValue> typed_over_now(const std::map<std::string, QVValue>& values) const;
  // The row as it now is becomes the one taken: the next write compares
  // with it, reading it again for update first.
  void rebase() {
    as_read_ = now_;
    unwritten_.reset();
    released_ = true;
  }
  // What the next write compares with, to be put back after writes of
  // other rows through the same read.
  struct Taken {
    std::optional<std::map<std::string, QVValue>> as_read, unwritten;
  };
  Taken kept() const { return {as_read_, unwritten_}; }
  void keep(Taken t) {
    as_read_ = std::move(t.as_read);
    unwritten_ = std::move(t.unwritten);
    released_ = true;
  }
  void closable();

 private:
  std::optional<std::map<std::string, QVValue>> values(Statement& s) const;
  // Whether `x` has a column that is not kept with another value than `y`.
  bool differs(const std::map<std::string, QVValue>& x, const std::map<std::string, QVValue>& y) const;
  bool same_key(const std::map<std::string, QVValue>& x, const std::map<std::string, QVValue>& y) const;
  void prepare();

  const StatementDef& lock_read_;
  std::string module_;
  const std::vector<QVTrnAttr>& attrs_;
  size_t keys_;
  bool prepared_ = false;
  bool optimistic_ = false;
  bool released_ = false;
  std::string peek_id_, peek_sql_;
  std::optional<StatementDef> peek_def_;
  std::optional<Statement> read_, verify_, look_;
  std::optional<std::map<std::string, QVValue>> last_read_, as_read_, now_;
  bool look_overtaken_ = false;
  // The row as taken, before the writes not yet committed changed it.
  std::optional<std::map<std::string, QVValue>> unwritten_;
};

}  // namespace brevant
