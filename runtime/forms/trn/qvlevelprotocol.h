// The rules every level of a transaction screen applies to its row: the
// header, a single-record sub-level and a grid row all read their row for
// update and check it unchanged before a write, delete it after the same
// checks and question, look up related records through the same chain,
// write it through one path and convert its values one way.
//
// Each level keeps only what is its own: which statements it uses, how its
// key is bound, where its values live and what it shows again. The rules
// below are written once so that the levels cannot drift apart:
// - a lookup that finds no row puts every value it shows back to the
//   attribute's value in a new record (its `initial`); a field or column in
//   capitals shows the value in capitals, the attribute keeps it as stored;
//   a lookup that found its row runs its `on_found` step at every level;
// - a delete reads the row for update, runs the level's own check, the
//   reference checks and the question (the level's own, else the standard
//   one), in that order, and every refusal puts the mode back to update;
// - a delete is one unit: the row is checked unchanged before anything is
//   written, and a refusal after the first write rolls the whole delete
//   back, so no cascade is ever committed without its row;
// - a row held elsewhere at the delete is waited for with the table's
//   name ("reservado por otro"), a row another station changed is named so
//   ("modificado por otro") and read again; either is retried or given up;
// - a date column holding the data store's empty date reads as the empty
//   date, whether it is read by attribute or by its bound type.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/model/qvmode.h"
#include "runtime/forms/model/qvvalue.h"
#include "runtime/forms/trn/qvreadlock.h"
#include "runtime/forms/trn/qvtrnstatements.h"

namespace brevant {

class QVTransaction;
struct QVTrnLookup;
struct QVTrnCheck;
struct QVTrnCascade;
struct QVTrnSubLevelDefinition;

// A column of a level's statement read as the attribute's value, and an
// attribute's value sent as a statement's parameter.
QVValue qv_trn_column(const Statement& s, int column, const QVTrnAttr& attr);
void qv_trn_bind(Statement& s, int parm, const QVTrnAttr& attr, const QVValue& value);
// The same by the statement's own bindings, for a row no attribute
// describes (the key of a row that goes with a deleted record).
QVValue qv_trn_value(const Statement& s, int column);
void qv_trn_set(Statement& s, int parm, const QVValue& value);
// A level's attribute read as a number or a text: zero or empty when the
// attribute is missing or holds another type.
Decimal qv_attr_number(const std::map<std::string, QVValue>& attrs, const std::string& var);
std::string qv_attr_text(const std::map<std::string, QVValue>& attrs, const std::string& var);

// Whether two keys are the same, column by column, trailing blanks aside.
bool qv_same_key(const std::vector<QVValue>& x, const std::vector<QVValue>& y);

// Whether a level's record holds, in `values`, what `base` holds (its row
// as read, or as last written), trailing blanks aside: nothing the clerk
// typed differs from it. A kept column, which the level's update leaves as
// stored, is no difference; an empty `base` (a record not stored) is one.
bool qv_level_as_read(const std::vector<QVTrnAttr>& attrs, const std::map<std::string, QVValue>& values,
                      const std::map<std::string, QVValue>& base);

// Whether a level's existence read, its key already bound, finds the row:
// what decides between update and insert at every level.
bool qv_level_exists(Statement& existence);

// A level's row read for update by its key, and checked unchanged before
// its write. A lock taken is the screen's until its next commit; a write
// refused at its check or by the store rolls back what the screen wrote
// for the record since its last commit.
class QVLevelLock {
 public:
  using Bind = QVReadForUpdate::Bind;
  // `bind` sets the level's key as the statements' parameters.
  QVLevelLock(QVTransaction& trn, Bind bind) : trn_(trn), bind_(std::move(bind)) {}
  // `lock_read` reads `attrs` in order, the first `keys` of them the key.
  int read(const StatementDef& lock_read, const std::string& module, const std::vector<QVTrnAttr>& attrs,
           size_t keys);
  // Reads the row again and compares it with the one taken: k_qv_ok, else
  // k_qv_locked (held elsewhere), k_qv_no_data (gone) or k_qv_changed.
  // Commits nothing: the caller decides what a refusal lets go.
  int verify();
  // A write refused, at its check or by the store: the screen's open work
  // is rolled back (on a store without row locks the check took the whole
  // database's lock, which goes with it), each level keeping what was
  // typed and writing it again at the next write.
  void refused();
  // The screen's unit of work was overtaken by another station's commit:
  // it goes whole, and every level takes what it met as it now is.
  void overtaken();
  void written();
  void committed() {
    if (lock_) lock_->committed();
  }
  void undone() {
    if (lock_) lock_->undone();
  }
  QVReadForUpdate::Taken kept() const { return lock_ ? lock_->kept() : QVReadForUpdate::Taken{}; }
  void keep(QVReadForUpdate::Taken t) {
    if (lock_) lock_->keep(std::move(t));
  }
  bool made() const { return lock_.has_value(); }
  Statement& row() { return lock_->row(); }
  void taken() {
    if (lock_) lock_->taken();
  }
  void forget() {
    if (lock_) lock_->forget();
  }
  void assume(const std::map<std::string, QVValue>& shown) {
    if (lock_) lock_->assume(shown);
  }
  void released() {
    if (lock_) lock_->released();
  }
  void closable() {
    if (lock_) lock_->closable();
  }

  // Another station's work met by a write of the level: its row changed
  // since it was taken (k_qv_changed) or gone (k_qv_no_data). The level
  // says what it does then; nothing is shown there.
  using Met = std::function<void(int what)>;
  void on_met(Met met) { met_ = std::move(met); }
  void met(int what) {
    if (met_) met_(what);
  }
  // The row as it now is read again (no lock where the store has no row
  // locks): k_qv_changed when it differs from the one taken, k_qv_no_data
  // when it is gone, k_qv_ok when it is as taken or none was taken; the
  // store's own answer (k_qv_locked) when it could not look.
  int look();
  // The last look met the unit it joined overtaken by another station.
  bool look_overtaken() const { return lock_ && lock_->look_overtaken(); }
  // Whether the last read found the row changed since it was taken.
  bool changed_at_read() const { return lock_ && lock_->changed_at_read(); }
  // `values` over the row as it now is (what the user typed kept), and the
  // row now taken as read: what the last check or look found.
  std::map<std::string, QVValue> typed_over_now(const std::map<std::string, QVValue>& values) const {
    return lock_ ? lock_->typed_over_now(values) : values;
  }
  void rebase() {
    if (lock_) lock_->rebase();
  }

 private:
  QVTransaction& trn_;
  Bind bind_;
  std::optional<QVReadForUpdate> lock_;
  Met met_;
};

// Whether the data layer's last answer k_qv_locked was no lock at all but
// the screen's unit of work overtaken: on SQLite, writes held to the commit
// that another station's commit has since changed under them, which no
// wait mends.
bool qv_unit_overtaken();

// The guard of a level held on its caller's record, after its key read
// found a row. The columns the caller fixed are the header's first key
// column, when the screen is held on a key, and the own key of the
// sub-level `held_below` (the level itself, or the one a grid stands
// under), when that level is held on one: `attrs` are the level's columns
// (the header's key first, then the sub-level's own key) and `at` their
// places in the read. A row that carries another value in one of them is
// none of the screen's: nothing of it is taken (the read is forgotten), "No
// es posible acceder al registro" is shown, the user's input ends (the
// form's user-cancel flag) and the answer is false.
bool qv_level_read_held(QVTransaction& trn, QVLevelLock& lock, const std::vector<QVTrnAttr>& attrs,
                        const std::vector<int>& at, const QVTrnSubLevelDefinition* held_below = nullptr);

// While it lives, a write the data store refuses for a reason of its own
// (a trigger, a check, a constraint the program does not know) comes back
// to its caller as k_qv_other instead of ending the program; a lost
// connection still ends it. The statement itself changed nothing.
class QVWriteRefusals {
 public:
  QVWriteRefusals();
  ~QVWriteRefusals();
  QVWriteRefusals(const QVWriteRefusals&) = delete;
  QVWriteRefusals& operator=(const QVWriteRefusals&) = delete;
  // The first refusal met while the scope lived, in the database's words
  // (qv_error_line); "" while none was.
  const std::string& refusal() const { return refusal_; }

 private:
  std::string before_;
  std::string refusal_;
  QVWriteRefusals* outer_;
};

// The screen's commit of the connection: a commit the data store refuses
// (a rule of the database, a full disk, a serialization failure, a
// deadlock, a held unit overtaken) answers its result, the unit rolled back
// by the store, instead of ending the program; a lost connection still
// ends it. Only SQLite's busy database is waited for, its unit kept for the
// retry, up to the lock wait (BREVANT_LOCK_WAIT_SECONDS): the status line
// says the wait each second (qv_trn_waiting_text), the window stays painted,
// Esc gives the wait up, and a database still held then answers
// k_qv_locked like any lock. Elsewhere a lock at the commit has ended the
// transaction, and a commit made again would store nothing and answer
// success.
int qv_trn_commit();
// A step of the screen's own work that runs statements of its own and
// commits them (the prices' price activation, a map's correspondences
// emptied): its commits are held and made once as the screen's commit. A
// statement of it the database refuses, or a row or the database held past
// the lock wait, refuses the step as a refused commit is: nothing of the
// unit stored, the screen kept as typed, said once in the database's words
// ("Registro reservado por otro" for what another holds). False then.
bool qv_trn_own_step(QVTransaction& trn, const std::function<void()>& step);

// The status line while a commit waits, `waited` seconds of `bound`:
// "Registro reservado por otro, esperando: 3 de 300 segundos (Esc deja de
// esperar)".
std::string qv_trn_waiting_text(long waited, long bound);
// The screens' own waits for a database another program holds (a commit,
// the price activation's statements): a held database or row is handed
// back as k_qv_locked once the wait is over or given up, and the status
// line says the wait meanwhile; what it said before comes back after.
class QVLockWait {
 public:
  QVLockWait();
  ~QVLockWait();
  QVLockWait(const QVLockWait&) = delete;
  QVLockWait& operator=(const QVLockWait&) = delete;
  // A lock was handed back while it lived.
  bool handed_back() const { return handed_back_.handed(); }

 private:
  std::string before_;
  long shown_ = -1;  // the whole seconds the status line says; -1 nothing said
  LockHandedBack handed_back_;
};

// A row of a level written in mode insert, update or remove with the given
// statement, its parameters set by `bind`. An update or a delete first asks
// the level's lock whether the row is unchanged since its read ("No se
// encontró el registro" when it went meanwhile, "Registro reservado por
// otro" when it is held or changed), and an update tells it that it went.
// A refused write shows its message ("Ya existe el registro" for a key
// taken, "No se pudo grabar el registro" or "No se pudo eliminar el
// registro" for any other refusal) and answers false; the record stays on
// screen as typed. A row found changed or gone at the check, and a write the
// store refuses for a reason of its own, roll back what the screen wrote for
// the record since its last commit: nothing of the record is stored. (A key
// taken or a row held keeps the earlier writes, for the clerk to mend the
// key or wait.)
bool qv_trn_write_row(Mode mode, const StatementDef* statement, const std::string& module,
                      const std::function<void(Statement&)>& bind, QVLevelLock& lock);

// What a level's lookups work on.
struct QVLevelLookup {
  QVTransaction& trn;                      // for the lookup's `on_found` step
  std::map<std::string, QVValue>& values;  // the level's attributes
  const std::vector<QVTrnAttr>& known;     // every attribute a lookup may name
  std::string module;
  // Shows again what the lookup filled, by attribute; may be empty.
  std::function<void(const std::vector<std::string>&)> show;
};
// One lookup of a chain by the value of `var` (the field's, or a chained
// lookup's first key), then the lookups that follow it; false, after the
// lookup's message, when a value that needs its row has none (never when
// `quiet`).
bool qv_level_look_up(const QVLevelLookup& level, const QVTrnLookup& lookup, const std::string& var, bool quiet);

// A level's delete, one unit: what it needs from the level.
struct QVLevelDelete {
  QVTransaction& trn;
  QVLevelLock& lock;  // the level's own row, read and checked through it
  const std::vector<QVTrnCheck>& checks;
  std::string question;  // the level's own; empty: the standard one
  std::string module;
  std::string table;                       // named when the row is held or changed
  QVReadForUpdate::Bind bind_key;          // the row's key as the first parameters
  size_t key_columns = 1;                  // how many parameters that key takes
  std::function<int()> lock_read;          // the row read for update
  std::function<void()> back;              // the mode back to update
  std::function<void()> gone;              // the row went meanwhile: show what is stored
  std::function<void()> reload;            // the row as last read taken and shown
  std::function<bool()> before_delete;     // the level's own check, its own message; may be empty
  // Whether the row just read differs from the one on screen; empty: from
  // the one the level's lock took.
  std::function<bool()> changed;
  // What goes with the row, in this order, before the row itself: rows of
  // other tables one by one, each read for update first, then every row
  // of the levels under it (by the row's key).
  const std::vector<QVTrnCascade>& cascades;
  std::vector<const StatementDef*> remove_alls;
  const StatementDef* remove = nullptr;    // the row itself, by its key
  // What must be written before the delete, once it is agreed to (what a
  // refused write took back, so that the delete joins it); false, after
  // its message, gives the delete up. May be empty.
  std::function<bool()> before_write;
  // Retry over a row another station changed begins the screen's unit
  // anew, so that the delete is not refused for the unit's older read of
  // the row; what the unit wrote goes back and `before_write` writes it.
  bool anew_on_retry = false;
};
// Deletes a level's row with what goes with it, as one unit: the row read
// for update; the level's own check, the reference checks and the question
// (the level's own, else the standard one); what the level writes
// first, when it has such a thing to write; the row read again and
// compared with the one shown before anything is written (a row held
// elsewhere is waited for, a row another station changed is shown as it
// is now, and either may be given up); the cascades' rows locked, then
// deleted; the rows of the levels under it; the row itself. A delete of
// more than its row first commits the writes waiting for their commit, so
// that a refusal after its first write rolls back the delete alone, whole.
// True when the row went (uncommitted); otherwise the mode is back to update
// after the refusal's message, and nothing of the delete is kept.
bool qv_level_delete(const QVLevelDelete& level);
// The delete's writes alone, as qv_level_delete makes them once agreed to
// (what goes with the row, then the row): a delete a rollback took back,
// made again. False after the refusal's message.
bool qv_level_delete_writes(const QVLevelDelete& level);

// Runs `attempt` again while it answers k_qv_locked and the user chooses to
// wait ("<TABLE>   reservado por otro"); its last answer, k_qv_locked when
// the user gave up.
int qv_level_while_held(const std::string& table, const std::function<int()>& attempt);

}  // namespace brevant
