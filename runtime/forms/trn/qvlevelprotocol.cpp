// The level rules shared by the header, the sub-levels and the grids: lock
// read and check, delete with its checks and question, lookup chain, row
// write and value conversion.
#include "runtime/forms/trn/qvlevelprotocol.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "runtime/data/held_writes.h"
#include "runtime/data/qvdatapr.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvtransaction.h"
#include "runtime/support/operator.h"
#include "runtime/support/qvmsg.h"
#include "runtime/support/text.h"

namespace brevant {

// Values.

QVValue qv_trn_column(const Statement& s, int col, const QVTrnAttr& at) {
  if (at.type == 'N') return at.decimals > 0 ? QVValue(s.d(col)) : QVValue(Decimal(s.i(col)));
  if (at.type == 'D') {
    // The data store's empty date comes back as the empty date.
    Date d = s.date(col);
    return d.is_min() ? Date() : d;
  }
  if (at.type == 'T') {
    DateTime t = s.dt(col);
    return t.is_min() ? DateTime() : t;
  }
  if (at.type == 'M') return qv_rtrim(qv_long_text(s.s(col), at.width));
  return qv_rtrim(s.s(col));
}

void qv_trn_bind(Statement& s, int parm, const QVTrnAttr& at, const QVValue& v) {
  if (at.type == 'N') {
    Decimal d = std::holds_alternative<Decimal>(v) ? std::get<Decimal>(v) : Decimal(0);
    if (at.decimals > 0)
      s.set(parm, d);
    else
      s.set(parm, static_cast<long>(d.to_integer()));
    return;
  }
  if (at.type == 'D') {
    s.set(parm, std::holds_alternative<Date>(v) ? std::get<Date>(v) : Date());
    return;
  }
  if (at.type == 'T') {
    s.set(parm, std::holds_alternative<DateTime>(v) ? std::get<DateTime>(v) : DateTime());
    return;
  }
  s.set(parm, std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : std::string());
}

Decimal qv_attr_number(const std::map<std::string, QVValue>& attrs, const std::string& var) {
  auto it = attrs.find(var);
  if (it == attrs.end()) return Decimal(0);
  const auto* d = std::get_if<Decimal>(&it->second);
  return d ? *d : Decimal(0);
}

std::string qv_attr_text(const std::map<std::string, QVValue>& attrs, const std::string& var) {
  auto it = attrs.find(var);
  if (it == attrs.end()) return std::string();
  const auto* s = std::get_if<std::string>(&it->second);
  return s ? *s : std::string();
}

QVValue qv_trn_value(const Statement& s, int col) {
  switch (s.def().columns[static_cast<size_t>(col) - 1].type) {
    case BindType::Char:
    case BindType::LongChar: return qv_rtrim(s.s(col));
    case BindType::Date: {
      Date d = s.date(col);
      return d.is_min() ? Date() : d;
    }
    case BindType::DateTime: {
      DateTime t = s.dt(col);
      return t.is_min() ? DateTime() : t;
    }
    case BindType::Decimal: return s.d(col);
    default: return Decimal(s.i(col));
  }
}

void qv_trn_set(Statement& s, int parm, const QVValue& v) {
  if (const auto* d = std::get_if<Decimal>(&v)) {
    BindType t = s.def().params[static_cast<size_t>(parm) - 1].type;
    if (t == BindType::Decimal) s.set(parm, *d);
    else s.set(parm, static_cast<long>(d->to_integer()));
  } else if (const auto* date = std::get_if<Date>(&v)) {
    s.set(parm, *date);
  } else if (const auto* dt = std::get_if<DateTime>(&v)) {
    s.set(parm, *dt);
  } else {
    s.set(parm, qv_text(v));
  }
}

// The existence read.

bool qv_level_read_held(QVTransaction& trn, QVLevelLock& lock, const std::vector<QVTrnAttr>& attrs,
                        const std::vector<int>& at, const QVTrnSubLevelDefinition* held_below) {
  // Each held column with the value it must carry.
  std::vector<std::pair<size_t, QVValue>> held;
  if (trn.definition().held_key) held.emplace_back(0, *trn.definition().held_key);
  if (held_below && held_below->held_key) {
    const std::vector<QVValue>& own = *held_below->held_key;
    for (size_t i = 0; i < own.size() && i < static_cast<size_t>(held_below->key_columns); ++i)
      held.emplace_back(i + 1, own[i]);
  }
  for (const auto& [i, value] : held) {
    if (i >= attrs.size() || i >= at.size() || at[i] <= 0) continue;
    const QVValue read = qv_trn_column(lock.row(), at[i], attrs[i]);
    const bool same = std::holds_alternative<Decimal>(value) ? qv_number(read) == qv_number(value)
                                                             : qv_rtrim(qv_text(read)) == qv_rtrim(qv_text(value));
    if (same) continue;
    lock.forget();
    qv_errmw(k_trn_no_access_text);
    trn.qv_usercancel = true;
    return false;
  }
  return true;
}

bool qv_same_key(const std::vector<QVValue>& x, const std::vector<QVValue>& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (!qv_equal_trimmed(x[i], y[i])) return false;
  return true;
}

bool qv_level_as_read(const std::vector<QVTrnAttr>& attrs, const std::map<std::string, QVValue>& values,
                      const std::map<std::string, QVValue>& base) {
  if (base.empty()) return false;
  for (const QVTrnAttr& at : attrs) {
    if (at.kept) continue;
    auto now = values.find(at.var);
    auto then = base.find(at.var);
    if (now == values.end() || then == base.end() || !qv_equal_trimmed(now->second, then->second)) return false;
  }
  return true;
}

bool qv_level_exists(Statement& existence) {
  const int r = existence.fetch_first();
  existence.closable();
  return r != k_qv_no_data;
}

// The row write.

bool qv_trn_write_row(Mode mode, const StatementDef* statement, const std::string& module,
                      const std::function<void(Statement&)>& bind, QVLevelLock& lock) {
  if (!mode_writes(mode)) return false;
  // A row of key columns only has nothing to update.
  if (mode == Mode::update && !statement) return true;
  const int checked = mode == Mode::insert ? k_qv_ok : lock.verify();
  if (checked == k_qv_locked && qv_unit_overtaken()) {
    lock.overtaken();
    return false;
  }
  if (checked != k_qv_ok) {
    // The row's check took the whole database's lock on a store without
    // row locks: it goes at once, with what the screen wrote before for the
    // record, rolled back. A row gone meanwhile is said so; one held
    // elsewhere is reserved, as is one changed elsewhere, which the level
    // then holds as it now is, with what the user typed over it, for the
    // next write.
    lock.refused();
    if (checked == k_qv_changed || checked == k_qv_no_data) lock.met(checked);
    qv_errmw(checked == k_qv_no_data ? k_trn_not_found_text : k_trn_locked_text);
    return false;
  }
  Statement s(*statement, module, 0);
  bind(s);
  int r;
  {
    QVWriteRefusals returned;
    r = s.execute();
  }
  // Told before the statement is handed back, which clears what was said.
  const bool overtaken = r == k_qv_locked && qv_unit_overtaken();
  s.closable();
  if (r == k_qv_ok) {
    if (mode == Mode::update) lock.written();
    return true;
  }
  if (overtaken) {
    lock.overtaken();
    return false;
  }
  if (r == k_qv_locked) {
    qv_errmw(k_trn_locked_text);
    return false;
  }
  if (mode == Mode::insert && r == k_qv_duplicate) {
    qv_errmw(k_trn_exists_text);
    return false;
  }
  // Refused by the store for a reason of its own (a trigger, a check): the
  // statement changed nothing, and what the screen wrote for the record
  // before it goes back with it, on either store (nothing of a header is
  // committed without its lines); no lock waits for the clerk, and the next
  // write reads the row again first.
  lock.refused();
  lock.released();
  qv_errmw(mode == Mode::remove ? k_trn_delete_failed_text : k_trn_update_failed_text);
  return false;
}

// Refusals handed back.

namespace {
const char* const k_refusals_hook = "QV_TRN_WRITE_REFUSED";
QVWriteRefusals* g_refusals = nullptr;  // the innermost scope
}

QVWriteRefusals::QVWriteRefusals() : before_(qvcserh), outer_(g_refusals) {
  g_refusals = this;
  static const bool registered = [] {
    qv_register_error_procedure(k_refusals_hook, [] {
      if (qv_eop != 2) return;
      std::string message, state;
      long native = 0;
      int kind = 0;
      QV_DB_GetFirstConnError(hconn_default, 200, message, 200, state, native);
      QV_DB_GetDBMS(hconn_default, kind);
      if (qv_fault_of(kind, qv_trim(state), native, message) == DataFault::Connection) return;
      if (g_refusals && g_refusals->refusal_.empty()) g_refusals->refusal_ = qv_error_line();
      qv_eop = 0;
      qv_err = k_qv_other;
    });
    return true;
  }();
  (void)registered;
  qvcserh = k_refusals_hook;
}

QVWriteRefusals::~QVWriteRefusals() {
  qvcserh = before_;
  g_refusals = outer_;
}

int qv_trn_commit() {
  if (hconn_default < 0 || !qvconnected || qv_commits_held()) return qv_commit();
  int kind = 0;
  QV_DB_GetDBMS(hconn_default, kind);
  QVWriteRefusals returned;
  QVLockWait waits;
  return qv_data_call([] { return QV_DB_ConnCommit(hconn_default); }, kind == k_dbms_sqlite ? 1 : 0);
}

bool qv_trn_own_step(QVTransaction& trn, const std::function<void()>& step) {
  std::string refused;
  {
    HeldCommits held;
    QVWriteRefusals returned;
    QVLockWait waits;
    step();
    refused = waits.handed_back() ? std::string(k_trn_locked_text) : returned.refusal();
  }
  if (refused.empty()) return trn.CommitNow();
  trn.WriteRefused();
  qv_errmw(refused);
  return false;
}

std::string qv_trn_waiting_text(long waited, long bound) {
  return std::string(k_trn_locked_text) + ", esperando: " + std::to_string(waited) + " de " + std::to_string(bound) +
         " segundos (Esc deja de esperar)";
}

QVLockWait::QVLockWait()
    : before_(qvtb() ? qvtb()->GetMessageValue() : std::string()),
      handed_back_([this](double waited, double bound, double pause) {
        const long seconds = static_cast<long>(waited);
        if (seconds != shown_) {
          shown_ = seconds;
          op().status(qv_trn_waiting_text(seconds, std::lround(bound)));
        }
        // The window's binding keeps it painted and hears Esc; without one
        // the program sleeps.
        const auto& pause_in_window = QVApplication::get().busy_pause;
        if (pause_in_window) return pause_in_window(pause);
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
        return false;
      }) {}

QVLockWait::~QVLockWait() {
  if (shown_ >= 0) op().status(before_);
}

// The lock.

int QVLevelLock::read(const StatementDef& lock_read, const std::string& module, const std::vector<QVTrnAttr>& attrs,
                      size_t keys) {
  if (!lock_) lock_.emplace(lock_read, module, attrs, keys);
  bool holds = false;
  int r = lock_->read(bind_, holds);
  if (r == k_qv_locked && qv_unit_overtaken()) {
    // The unit the read joined is overtaken: it goes, what it met is taken
    // as it now is, and the read is made again outside it.
    trn_.MetOvertaken();
    r = lock_->read(bind_, holds);
  }
  if (holds) trn_.note_lock();
  return r;
}

int QVLevelLock::verify() {
  if (!lock_) return k_qv_ok;
  bool holds = false;
  int r = lock_->verify(bind_, holds);
  if (holds) trn_.note_lock();
  return r;
}

void QVLevelLock::refused() { trn_.WriteRefused(); }

void QVLevelLock::overtaken() { trn_.MetOvertaken(); }

int QVLevelLock::look() {
  if (!lock_) return k_qv_ok;
  // A look the store could not answer (the unit it joined overtaken, a
  // lock) says nothing of the row: only one found missing is gone.
  const int r = lock_->look(bind_);
  if (r != k_qv_ok) return r;
  return lock_->changed_since_taken() ? k_qv_changed : k_qv_ok;
}

bool qv_unit_overtaken() {
  // The held unit's conflict comes back with its own state, which the
  // mapping keeps in the error text.
  return qv_dbt.find(std::string("SQLState:") + held_writes::k_conflict_state) != std::string::npos;
}

void QVLevelLock::written() {
  if (lock_) lock_->written(bind_);
}

// The lookup chain.

bool qv_level_look_up(const QVLevelLookup& level, const QVTrnLookup& l, const std::string& var, bool quiet) {
  auto attr_of = [&level](const std::string& name) -> const QVTrnAttr& {
    for (const QVTrnAttr& at : level.known)
      if (at.var == name) return at;
    throw std::logic_error("a lookup names an unknown attribute " + name);
  };
  auto& a = level.values;
  const std::vector<std::string> keys = l.keys.empty() ? std::vector<std::string>{var} : l.keys;
  int r = k_qv_no_data;
  std::optional<Statement> s;
  if (!l.empty_none || !qv_lookup_empty(a[var])) {
    s.emplace(qv_trn_statement(l.id, l.sql, level.known, l.shows, keys), level.module, 0);
    for (size_t i = 0; i < keys.size(); ++i) qv_trn_bind(*s, static_cast<int>(i) + 1, attr_of(keys[i]), a[keys[i]]);
    r = s->fetch_first();
    // A refused value leaves what the lookup shows as it was.
    if (r != k_qv_ok && !quiet && qv_lookup_missing(l, a[var])) {
      s->closable();
      return false;
    }
  }
  // Without its row, what the lookup shows is as in a new record.
  for (size_t i = 0; i < l.shows.size(); ++i) {
    const QVTrnAttr& at = attr_of(l.shows[i]);
    a[at.var] = r == k_qv_ok ? qv_trn_column(*s, static_cast<int>(i) + 1, at) : at.initial;
  }
  if (s) s->closable();
  if (level.show) level.show(l.shows);
  if (r == k_qv_ok && l.on_found) l.on_found(level.trn);
  for (const QVTrnLookup& next : l.then) {
    if (next.keys.empty()) throw std::logic_error("a chained lookup names no key");
    if (!qv_level_look_up(level, next, next.keys.front(), quiet)) return false;
  }
  return true;
}

// The delete.

namespace {

// Asks whether to wait for a row another station holds or changed; true
// to try again.
bool retry(const std::string& table, const char* what) {
  return op().message_box(table + "   " + what, active_window_title(), Icon::Exclamation, Buttons::RetryCancel,
                          Answer::Retry) == Answer::Retry;
}

// Up to the question: the row read for update, the level's own check, the
// reference checks, the question. False after the refusal, mode back.
bool confirmed(const QVLevelDelete& d) {
  int r = d.lock_read();
  // The row another station changed since the clerk read it (on a store
  // without row locks, or after a commit let its lock go) is named so, and
  // shown as it now is; the delete goes on only over that, on Retry, to
  // its question.
  if (r == k_qv_ok && (d.changed ? d.changed() : d.lock.changed_at_read())) {
    const bool again = retry(d.table, "modificado por otro");
    if (again && d.anew_on_retry) {
      // The screen's unit lets go of what it read before the change (what
      // it wrote kept as typed, written again before the delete): the
      // delete goes over the row as the clerk is shown it now.
      if (d.trn.qv_after_trn == 0)
        d.trn.RollBack();
      else
        d.trn.WriteRefused();
      r = d.lock_read();
      if (r == k_qv_ok) d.reload();
    } else {
      d.reload();
    }
    if (!again) {
      d.back();
      return false;
    }
  }
  if (r == k_qv_locked) {
    d.back();
    qv_errmw(k_trn_locked_text);
    return false;
  }
  if (r != k_qv_ok) {
    // Deleted meanwhile elsewhere: nothing to delete here.
    qv_errmw(k_trn_not_found_text);
    d.gone();
    return false;
  }
  d.reload();
  if (d.before_delete && !d.before_delete()) {
    d.back();
    return false;
  }
  for (const QVTrnCheck& check : d.checks) {
    Statement s(*check.statement, d.module, 0);
    d.bind_key(s);
    int found = s.fetch_first();
    if (found != k_qv_no_data) {
      s.close();
      d.back();
      qv_errmw(std::string(k_trn_refused_text) + check.display);
      return false;
    }
    s.closable();
  }
  bool yes = false;
  qv_confw(d.question.empty() ? std::string(k_trn_delete_question) : d.question, yes);
  if (!yes) {
    d.back();
    d.reload();
    return false;
  }
  return true;
}

// The row as shown is the row stored: read again and compared. A row held
// elsewhere is waited for; a row changed elsewhere is read again and shown
// as it is now, then compared again. k_qv_ok, else what ended it (the user
// gave up, or the row went).
int unchanged(const QVLevelDelete& d) {
  for (;;) {
    int r = d.lock.verify();
    if (r == k_qv_ok || r == k_qv_no_data) return r;
    if (r == k_qv_locked && qv_unit_overtaken()) {
      // The screen's unit met another station's commit: no wait mends it.
      // It goes back, what it met taken as it now is, said once; the delete
      // is given up.
      d.trn.MetOvertaken();
      return r;
    }
    if (r == k_qv_changed) {
      if (!retry(d.table, "modificado por otro")) return r;
      r = d.lock_read();
      if (r == k_qv_no_data) return r;
      if (r == k_qv_ok) d.reload();
      continue;
    }
    if (!retry(d.table, "reservado por otro")) return r;
  }
}

// The rows of other tables that go with the record: each listed, each read
// for update (a row held elsewhere waited for), then each deleted. False
// when the user gave up or a row could not go (after its message).
bool delete_cascades(const QVLevelDelete& d) {
  const int n = static_cast<int>(d.key_columns);
  struct Row {
    const QVTrnCascade* cascade;
    std::vector<QVValue> key;  // the row's own key, after the record's
  };
  std::vector<Row> rows;
  for (const QVTrnCascade& c : d.cascades) {
    Statement list(*c.rows, d.module, 0);
    d.bind_key(list);
    for (int f = list.fetch_first(); f == k_qv_ok; f = list.fetch_next()) {
      Row row{&c, {}};
      for (int col = n + 1; col <= static_cast<int>(c.rows->columns.size()); ++col)
        row.key.push_back(qv_trn_value(list, col));
      rows.push_back(std::move(row));
    }
    list.closable();
  }
  auto run = [&](const StatementDef& def, const Row& row, bool fetch) {
    Statement s(def, d.module, 0);
    d.bind_key(s);
    for (size_t i = 0; i < row.key.size(); ++i) qv_trn_set(s, static_cast<int>(i) + n + 1, row.key[i]);
    int r;
    if (fetch) {
      r = s.fetch_first();
    } else {
      QVWriteRefusals returned;
      r = s.execute();
    }
    s.closable();
    return r;
  };
  for (const Row& row : rows) {
    int held = qv_level_while_held(row.cascade->table, [&] {
      int r = run(*row.cascade->lock_read, row, true);
      d.trn.note_lock();
      return r;
    });
    if (held == k_qv_locked) return false;
  }
  for (const Row& row : rows) {
    int r = run(*row.cascade->remove, row, false);
    if (r != k_qv_ok && r != k_qv_no_data) {
      qv_errmw(r == k_qv_locked ? k_trn_locked_text : k_trn_delete_failed_text);
      return false;
    }
  }
  return true;
}

// Deletes the rows of a level under the record; false after its message.
bool delete_rows(const QVLevelDelete& d, const StatementDef& statement) {
  Statement s(statement, d.module, 0);
  d.bind_key(s);
  int r;
  {
    QVWriteRefusals returned;
    r = s.execute();
  }
  s.closable();
  if (r == k_qv_ok || r == k_qv_no_data) return true;
  qv_errmw(r == k_qv_locked ? k_trn_locked_text : k_trn_delete_failed_text);
  return false;
}

}  // namespace

bool qv_level_delete(const QVLevelDelete& d) {
  if (!confirmed(d)) return false;
  if (d.before_write && !d.before_write()) {
    d.back();
    return false;
  }
  auto let_go = [&d] {
    // With no other work waiting for its commit, a rollback lets go the
    // locks the delete's reads took; otherwise they go at that commit.
    if (d.trn.qv_after_trn == 0) d.trn.RollBack();
  };
  auto refused = [&d, &let_go] {
    let_go();
    d.back();
    d.reload();
    return false;
  };
  auto checked = [&d, &let_go] {
    int r = unchanged(d);
    if (r == k_qv_no_data) {
      qv_errmw(k_trn_not_found_text);
      let_go();
      d.gone();
    }
    return r;
  };
  int r = checked();
  if (r == k_qv_no_data) return false;
  if (r != k_qv_ok) return refused();
  bool rows_along = !d.cascades.empty();
  for (const StatementDef* remove_all : d.remove_alls) rows_along = rows_along || remove_all;
  if (rows_along && d.trn.qv_after_trn != 0) {
    // More than one write: what the screen wrote before is committed on its
    // own first, so that a refusal rolls back the delete alone. The commit
    // let the row's lock go: it is checked again.
    if (!d.trn.CommitPending()) {
      d.back();
      return false;
    }
    d.lock.released();
    r = checked();
    if (r == k_qv_no_data) return false;
    if (r != k_qv_ok) return refused();
  }
  if (!qv_level_delete_writes(d)) return refused();
  return true;
}

bool qv_level_delete_writes(const QVLevelDelete& d) {
  if (!delete_cascades(d)) return false;
  for (const StatementDef* remove_all : d.remove_alls)
    if (remove_all && !delete_rows(d, *remove_all)) return false;
  // Where the store locks only as it writes, the row itself may still be
  // held elsewhere: it is waited for, or the delete given up whole.
  int r = qv_level_while_held(d.table, [&d] {
    Statement s(*d.remove, d.module, 0);
    d.bind_key(s);
    QVWriteRefusals returned;
    int done = s.execute();
    s.closable();
    return done;
  });
  if (r != k_qv_ok) {
    if (r != k_qv_locked) qv_errmw(k_trn_delete_failed_text);
    return false;
  }
  return true;
}

int qv_level_while_held(const std::string& table, const std::function<int()>& attempt) {
  for (;;) {
    int r = attempt();
    if (r != k_qv_locked) return r;
    Answer a = op().message_box(table + "   reservado por otro", active_window_title(), Icon::Exclamation,
                                Buttons::RetryCancel, Answer::Retry);
    if (a != Answer::Retry) return k_qv_locked;
  }
}

}  // namespace brevant
