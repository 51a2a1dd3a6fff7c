// The level rules shared by the header, the sub-levels and the grids: lock
// read and check, delete with its checks and question, lookup chain, row
// write and value conversion.
#include "runtime/forms/trn/qvlevelprotocol.h"

#include <stdexcept>

#include "runtime/data/qvlib.h"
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

bool qv_level_exists(Statement& existence) {
  const int r = existence.fetch_first();
  existence.closable();
  return r != k_qv_no_data;
}

// The row write.

bool qv_trn_write_row(const std::string& mode, const StatementDef* statement, const std::string& module,
                      const std::function<void(Statement&)>& bind, QVLevelLock& lock) {
  if (mode != "INS" && mode != "UPD" && mode != "DLT") return false;
  // A row of key columns only has nothing to update.
  if (mode == "UPD" && !statement) return true;
  int r = mode == "INS" ? k_qv_ok : lock.verify();
  if (r == k_qv_ok) {
    Statement s(*statement, module, 0);
    bind(s);
    r = s.execute();
    s.closable();
  }
  if (r == k_qv_ok) {
    if (mode == "UPD") lock.written();
    return true;
  }
  if (r == k_qv_locked) qv_errmw(k_trn_locked_text);
  else qv_errmw(mode == "INS" ? k_trn_exists_text : mode == "UPD" ? k_trn_update_failed_text : k_trn_delete_failed_text);
  return false;
}

// The lock.

int QVLevelLock::read(const StatementDef& lock_read, const std::string& module, const std::vector<QVTrnAttr>& attrs,
                      size_t keys) {
  if (!lock_) lock_.emplace(lock_read, module, attrs, keys);
  bool holds = false;
  int r = lock_->read(bind_, holds);
  if (holds) trn_.note_lock();
  return r;
}

int QVLevelLock::verify() {
  if (!lock_) return k_qv_ok;
  bool holds = false;
  int r = lock_->verify(bind_, holds);
  if (holds) trn_.note_lock();
  if (r == k_qv_ok) return k_qv_ok;
  trn_.LetGo();
  return k_qv_locked;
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

bool qv_level_delete_confirmed(const QVLevelDelete& d) {
  int r = d.lock_read();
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
