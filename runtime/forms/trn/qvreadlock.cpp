// A record's read for update, with row locks or, on SQLite, checked at the write.
#include "runtime/forms/trn/qvreadlock.h"

#include "runtime/data/qvlib.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/text.h"

namespace brevant {

QVReadForUpdate::QVReadForUpdate(const StatementDef& lock_read, std::string module,
                                 const std::vector<QVTrnAttr>& attrs, size_t keys)
    : lock_read_(lock_read), module_(std::move(module)), attrs_(attrs), keys_(keys) {}

void QVReadForUpdate::prepare() {
  if (prepared_) return;
  prepared_ = true;
  int kind = 0;
  optimistic_ = QV_DB_GetDBMS(hconn_default, kind) && kind == k_dbms_sqlite;
  if (!optimistic_) return;
  // The same read without its FOR UPDATE, under an id of its own.
  std::string sql = lock_read_.sql;
  size_t at = qv_upper(sql).rfind(" FOR UPDATE");
  peek_sql_ = at == std::string::npos ? sql : sql.substr(0, at);
  peek_id_ = std::string(lock_read_.id) + "R";
  peek_def_ = lock_read_;
  peek_def_->id = peek_id_.c_str();
  peek_def_->sql = peek_sql_.c_str();
}

std::optional<std::map<std::string, QVValue>> QVReadForUpdate::values(Statement& s) const {
  std::map<std::string, QVValue> row;
  for (size_t i = 0; i < attrs_.size(); ++i) row[attrs_[i].var] = qv_trn_column(s, static_cast<int>(i) + 1, attrs_[i]);
  return row;
}

int QVReadForUpdate::read(const Bind& bind, bool& holds) {
  prepare();
  if (!read_) read_.emplace(optimistic_ ? *peek_def_ : lock_read_, module_, 0);
  bind(*read_);
  int r = read_->fetch_first();
  last_read_.reset();
  if (r == k_qv_ok) last_read_ = values(*read_);
  if (!optimistic_ && r != k_qv_locked) {
    // Found or not, the read opened a transaction that holds the lock.
    holds = true;
    released_ = false;
  }
  return r;
}

void QVReadForUpdate::assume(const std::map<std::string, QVValue>& shown) {
  std::map<std::string, QVValue> row;
  for (const QVTrnAttr& at : attrs_) {
    auto v = shown.find(at.var);
    if (v == shown.end()) return;
    row[at.var] = v->second;
  }
  as_read_ = std::move(row);
  unwritten_.reset();
  released_ = true;
}

int QVReadForUpdate::verify(const Bind& bind, bool& holds) {
  if ((!optimistic_ && !released_) || !as_read_) return k_qv_ok;
  if (!verify_) verify_.emplace(lock_read_, module_, 0);
  bind(*verify_);
  // The read for update begins the write's transaction: the lock is the
  // screen's from here to its commit (writes held to the commit take it only
  // while each runs, and the commit reads the row again).
  int r = verify_->fetch_first();
  if (r != k_qv_locked) holds = true;
  now_.reset();
  if (r != k_qv_ok) return r == k_qv_no_data ? k_qv_no_data : k_qv_locked;
  now_ = values(*verify_);
  if (!same_key(*now_, *as_read_)) return k_qv_ok;
  if (differs(*now_, *as_read_)) return k_qv_changed;
  // With row locks the row is held again from here.
  released_ = false;
  return k_qv_ok;
}

void QVReadForUpdate::written(const Bind& bind) {
  // On either store: a delete after the commit compares with the row as
  // this screen left it, not as it first read it.
  if (!as_read_) return;
  if (!unwritten_) unwritten_ = as_read_;
  if (!verify_) verify_.emplace(lock_read_, module_, 0);
  bind(*verify_);
  if (verify_->fetch_first() == k_qv_ok) as_read_ = values(*verify_);
}

int QVReadForUpdate::look(const Bind& bind) {
  prepare();
  if (!look_) look_.emplace(optimistic_ ? *peek_def_ : lock_read_, module_, 0);
  bind(*look_);
  const int r = look_->fetch_first();
  // Told before the statement is handed back, which clears what was said.
  look_overtaken_ = r == k_qv_locked && qv_unit_overtaken();
  now_.reset();
  if (r == k_qv_ok) now_ = values(*look_);
  look_->closable();
  return r;
}

bool QVReadForUpdate::same_key(const std::map<std::string, QVValue>& x,
                               const std::map<std::string, QVValue>& y) const {
  for (size_t i = 0; i < keys_ && i < attrs_.size(); ++i)
    if (!qv_equal_trimmed(x.at(attrs_[i].var), y.at(attrs_[i].var))) return false;
  return true;
}

bool QVReadForUpdate::differs(const std::map<std::string, QVValue>& x,
                              const std::map<std::string, QVValue>& y) const {
  // A kept column is another program's to change, and the write leaves it
  // as stored: its change is no conflict.
  for (const QVTrnAttr& at : attrs_)
    if (!at.kept && !qv_equal_trimmed(x.at(at.var), y.at(at.var))) return true;
  return false;
}

bool QVReadForUpdate::changed_since_taken() const { return as_read_ && now_ && differs(*now_, *as_read_); }

bool QVReadForUpdate::changed_at_read() const {
  return as_read_ && last_read_ && same_key(*last_read_, *as_read_) && differs(*last_read_, *as_read_);
}

std::map<std::string, QVValue> QVReadForUpdate::typed_over_now(const std::map<std::string, QVValue>& values) const {
  std::map<std::string, QVValue> out = values;
  if (!now_) return out;
  for (const QVTrnAttr& at : attrs_) {
    auto typed = values.find(at.var);
    const bool as_taken = as_read_ && typed != values.end() && qv_equal_trimmed(typed->second, as_read_->at(at.var));
    if (typed == values.end() || as_taken) out[at.var] = now_->at(at.var);
  }
  return out;
}

void QVReadForUpdate::closable() {
  if (read_) read_->closable();
  if (verify_) verify_->closable();
  if (look_) look_->closable();
}

}  // namespace brevant
