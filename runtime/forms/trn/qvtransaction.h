// The transaction screen: a data-entry form over one table, its record
// found by key. A screen declares its level (table, columns in statement
// order, the key first), its fields in tab order, its statements by role,
// the tables checked before a delete and its own rules; the pattern reads
// the key with a lock, decides insert or update, writes the level when the
// focus passes its last field, commits at the pattern's commit points, moves
// first/previous/next/last, deletes after the reference checks and closes.
// The declaration a screen writes is qvtrndeclare.h; this is its runtime:
// the bound controls and the screen's form.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvtab.h"
#include "runtime/forms/model/qvform.h"
#include "runtime/forms/model/qvrange.h"
#include "runtime/forms/trn/qvlevelprotocol.h"
#include "runtime/forms/trn/qvtrndeclare.h"
#include "runtime/forms/trn/qvreadlock.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvtrnstatements.h"

namespace brevant {

// What every field bound to an attribute of the screen has: the attribute
// it edits, and how it shows that attribute's value.
class QVTrnBoundField {
 public:
  explicit QVTrnBoundField(std::string v) : var(std::move(v)) {}
  virtual ~QVTrnBoundField() = default;
  std::string var;
  // Shows an attribute's value, as stored: no change of the user's.
  virtual void Show(const QVValue& value) = 0;
};

// A field of kind `Base` bound to an attribute: its arrival goes through the
// screen's (commit point, mode), its value into the attribute as it is
// written or left, its rule through the screen's, and Ctrl+Home, Ctrl+PgUp,
// Ctrl+PgDn and Ctrl+End move between records. Made for the text, drop-down,
// check box and long text fields in qvtrncontrols.cpp.
template <class Base>
class QVTrnBound : public Base, public QVTrnBoundField {
 public:
  // `base_args` follow the name to the field's own constructor.
  template <class... BaseArgs>
  QVTrnBound(std::string name, QVTransaction& trn, std::string v, BaseArgs&&... base_args)
      : Base(std::move(name), std::forward<BaseArgs>(base_args)...), QVTrnBoundField(std::move(v)), trn_(trn) {}
  bool GotFocus() override;
  // Written as left, unless the field says otherwise.
  void WriteObj(Mode) override { this->LoadLocalVar(); }
  int KeyPress(int key) override;
  bool ValidObj() override;

 protected:
  QVTransaction& trn_;
};

extern template class QVTrnBound<CQVTextBox>;
extern template class QVTrnBound<CQvComboBox>;
extern template class QVTrnBound<CQvCheckBox>;
extern template class QVTrnBound<CQVEditBox>;

// A text field bound to an attribute of the screen.
class QVTrnText : public QVTrnBound<CQVTextBox> {
 public:
  QVTrnText(std::string name, QVTransaction& trn, std::string var, QVValue initial, bool upper);
  bool upper;
  // Shown only: a field in capitals then shows its attribute in capitals,
  // as stored otherwise, and never writes it back.
  bool output = false;
  void Show(const QVValue& value) override;
  void LoadLocalVar() override;
  void type_text(const std::string& text) override;
  bool ValidObj() override;
  bool capitals() const override { return upper; }
};

// The key field: its rule reads the record.
class QVTrnKey : public QVTrnText {
 public:
  using QVTrnText::QVTrnText;
  bool ValidObj() override;
  bool LostFocus() override;
};

// A drop-down list bound to an attribute.
class QVTrnCombo : public QVTrnBound<CQvComboBox> {
 public:
  using QVTrnBound::QVTrnBound;
  // Shows the attribute's value: one that is none of the entries can't be
  // shown, and is kept as stored until the user picks an entry.
  void Show(const QVValue& value) override;
  void LoadLocalVar() override;
  // The user picked an entry: it is taken, even the one shown already.
  void InteractiveChange() override;

 private:
  bool taken() const { return shows_stored_ || qv_ctrl_modif; }
  bool shows_stored_ = true;
};

// A check box bound to an attribute: ticked while the attribute holds the
// ticked value, unticked while it holds the unticked one (trailing blanks
// ignored); a value of neither leaves the box as it was. Leaving or writing
// it puts the value of its state into the attribute.
class QVTrnCheckBox : public QVTrnBound<CQvCheckBox> {
 public:
  QVTrnCheckBox(std::string name, QVTransaction& trn, std::string var, const std::vector<std::string>& values);
  void Show(const QVValue& value) override;
  void WriteObj(Mode mode) override;
  void LoadLocalVar() override;
};

// A long text edited on several lines, bound to an attribute: a text stops
// at its first NUL character and at `MaxLength` characters (0 any).
class QVTrnEdit : public QVTrnBound<CQVEditBox> {
 public:
  using QVTrnBound::QVTrnBound;
  int MaxLength = 0;
  void Show(const QVValue& value) override;
  void LoadLocalVar() override;
  void type_text(const std::string& text) override;
};

// A long text as a field holds it: up to its first NUL, at most `limit`
// characters (0 any).
std::string qv_long_text(const std::string& text, int limit);

// The level's last control, hidden: passing it writes the level.
class QVTrnWrite : public CQVTextBox {
 public:
  QVTrnWrite(std::string name, QVTransaction& trn);
  bool ValidObj() override;

 private:
  QVTransaction& trn_;
};

// The Confirm button: reached by Tab or Enter it validates, and so writes,
// everything before it, then hands the focus to the key.
class QVTrnConfirm : public CQVCommandButton {
 public:
  QVTrnConfirm(std::string name, QVTransaction& trn);
  bool GotFocus() override;

 private:
  QVTransaction& trn_;
};

class QVTransaction : public QVForm {
 public:
  explicit QVTransaction(QVTrnDefinition definition);
  ~QVTransaction() override;

  const QVTrnDefinition& definition() const { return def_; }
  std::string module_name() const override { return def_.module; }

  // The attributes of the record on screen, by variable name.
  std::map<std::string, QVValue> a;
  QVValue& attr(const std::string& var) { return a[var]; }
  Decimal number(const std::string& var) const { return qv_attr_number(a, var); }
  std::string text(const std::string& var) const { return qv_attr_text(a, var); }
  // The key the key field edits: the last of the key's columns.
  QVValue& key() { return a[key_attr().var]; }
  const QVTrnAttr& key_attr() const { return def_.attrs[static_cast<size_t>(def_.key_columns) - 1]; }
  // Sets the record's whole key as parameters from `first_parm` on; the
  // next parameter's number comes back.
  int bind_header_key(Statement& s, int first_parm);
  // A two-column key's fixed part, or a one-column key held on its caller's
  // record, put back in the record.
  void hold_key();

  // Header variables.
  std::string title;                 // the company name
  QVUserPanel panel;                 // the user panel's values
  Date qv_date;                      // the workstation's date, shown in the panel
  bool qv_level_insert = false;      // qv_<L>insert
  bool qvinlvl = true;               // the level has been entered
  int header_refusals = 0;           // the header's writes refused so far
  std::map<std::string, std::string> tooltips;

  // Controls.
  CQVImage* banner = nullptr;
  QVTrnKey* key_field = nullptr;
  CQVTextBox* title_field = nullptr;
  std::vector<CQVTextBox*> panel_fields;  // user code, branch code, user, workstation, branch, date
  std::vector<QVControl*> fields;    // in tab order, the key excluded
  QVTrnWrite* program_field = nullptr;
  CQVTab* frame = nullptr;           // the tab frame, when fields stand on pages
  std::vector<CQvSubTrn*> grids;     // the grid levels, in validation order (those under sub-levels too)
  std::vector<QVSubLevel*> sublevels;  // the single-record levels, in order
  CQVCommandButton* confirm = nullptr;
  CQVCommandButton* close_button = nullptr;
  CQVCommandButton* delete_button = nullptr;
  CQVCommandButton* help_button = nullptr;
  CQVCommandButton* select_button = nullptr;
  CQVCommandButton* first_button = nullptr;
  CQVCommandButton* previous_button = nullptr;
  CQVCommandButton* next_button = nullptr;
  CQVCommandButton* last_button = nullptr;
  QVControl* control(const std::string& name) const { return find(name); }

  // The pattern.
  void Activate() override;
  void SetFKeys() override;
  void ResetFKeys() override;
  void LoadMenuBar() override;
  std::vector<std::pair<std::string, std::string>> MenuEvents() const override;
  // The mode from the existence read of the current level (or the caller's
  // fixed mode); how the base form would set it does not apply here.
  void SetMode(ModeFrom from = ModeFrom::current, bool first_level_key = false) override;
  void DoFirst() override;
  void DoPrevious() override;
  void DoNext() override;
  void DoLast() override;
  void DoSelect() override;
  void DoEnter() override;
  void DoDelete() override;
  // Esc: after a refused write left something typed, not stored, it is
  // Salir wherever the focus is (the grids too, whatever the screen does
  // with Esc otherwise); else the screen's own Esc.
  void DoEscape() final;
  // A click on a field of another level that is never entered (a key held
  // by the caller) is a click on the first field after it, of its level,
  // that takes entry: the user leaves the level he was on as any click
  // there does, its write committed on the way.
  void ClickPassedField(QVControl& control) override;
  void DoRefresh() override {}
  void DoPrompt() override;
  void QueryUnload() override { close(); }
  // However the screen ends, what it holds goes with it: a pending write is
  // committed, a record only read for update let go; no lock, nor a unit
  // held on SQLite, outlives it to meet the next screen.
  void ReleaseAll() override;
  bool AfterAllLevels(int level) override;
  void PanelIdEvent();
  // The screen's selection list, then the record at or after the key it
  // hands back, shown without asking about changes on screen; the key takes
  // the focus. True when a record was shown. (DoSelect shows only the very
  // record chosen, and asks first.)
  bool ShowSelected();
  // Validates up to the Confirm button; on success the key takes the focus.
  bool ConfirmAll();

  // The key's rule, the level write and the commit point.
  bool ValidKey();
  // A screen held on its caller's record checks that the key's read found
  // that record: another gives "No es posible acceder al registro", the
  // user-cancel flag and false.
  bool HeldRecordRead();
  bool WriteLevel();
  bool WriteToTbl(Mode mode);
  // The commit point of a field taking the focus; false when the focus
  // went elsewhere (the new record's key refused) or the screen closed.
  bool CommitPoint(QVControl& arriving);
  // A field of the level taking the focus: the header entered from a grid,
  // the caller's mode read again, the field's own arrival (`base`), then
  // the commit point; `qv_cursor` then names its attribute `var`, which the
  // screen's actions read once a button has taken the focus. False keeps
  // the focus where it was.
  bool FieldGotFocus(QVControl& field, const std::string& var, const std::function<bool()>& base);
  // A field's value into its attribute, then its rules (none looking only).
  bool FieldValid(QVControl& field);
  // The navigation: 0 when a row was found (kept for `take_found`),
  // k_qv_no_data when there is no such row.
  int MV(Move op);
  // The row the last navigation found copied into the attributes; 0, or
  // k_qv_no_data when it found none.
  int take_found();
  // Shows every attribute in its field.
  void ShowRecord();
  // Shows its attribute in a field bound to one (false for any other
  // control), as stored: no unsaved change.
  bool ShowAttr(QVControl& field);
  // Shows one field's attribute again (a value a rule has looked up); a
  // drop-down list shows its entry.
  void ShowField(const std::string& control);
  // Reads a field's related record into the attributes it shows; false
  // (after its message) when a value that is not empty has none, unless
  // `quiet`.
  bool LookUp(const QVTrnField& field, bool quiet);
  // A number field's value within its range, else its message (true
  // without a range).
  bool in_range(const QVTrnField& field);
  // A new record with `key_value` as its key (the fixed part of a
  // two-column key kept).
  void new_record(const QVValue& key_value);
  // The screen works in its caller's mode.
  bool fixed_mode() const { return def_.entry_mode.has_value(); }
  // The delete a screen opened in remove mode runs as it opens.
  void DeleteAtOpening();
  // Whether a row read for update is held by this screen since the last commit.
  bool holds_lock() const { return lock_held_; }
  // A read for update was made (by a grid level too): the next commit lets it go.
  void note_lock() { lock_held_ = true; }
  // A write of any level refused (at its check or by the store): what the
  // screen wrote for the record since its last commit is rolled back with
  // it, and the record stays on screen as typed: its key read again keeps
  // a new record as it is, the levels whose writes went back write them
  // again, as typed, before the next write of the record, and closing
  // asks before the record is dropped.
  void WriteRefused();
  // The commit refused by the store with result `r` (a rule of the
  // database, a key another station took, a lock, a full disk): nothing of
  // the unit is stored, and it is kept as at a refused write, every level
  // as typed to be written again; the refusal is said in the database's
  // words ("Ya existe el registro" for a key taken, "Registro reservado por
  // otro" for a lock).
  void CommitRefused(int r);
  // The screen's unit of work was overtaken by another station's commit
  // (writes held to the commit on SQLite): it is rolled back as at a
  // refused write, and every row the levels hold is read again as it now
  // is: a row changed is taken with what the clerk typed over it (the next
  // write stores that, the other's change to every other column kept), a
  // record gone stays on screen as typed and is not stored again. One
  // message says it: "No se encontró el registro" for the record gone,
  // "Registro reservado por otro" otherwise.
  void MetOvertaken();
  // Before the clerk types where he clicked: a unit of writes another
  // station's commit overtook is met now (a look at the record's row needs
  // the unit's work), said once, rather than at his first key, where the
  // box would take the keys he typed after it. True when it was met.
  bool LookMeanwhile();
  // A row of a level below found gone: when the record itself is gone
  // too (another station deleted it), what the screen wrote for it is
  // rolled back, the record stays on screen as typed, "No se encontró el
  // registro" is said once and the answer is true.
  bool MetGone();
  // Whether the record on screen is one another station deleted since it
  // was read: it stays as typed, and nothing of it is written again.
  bool record_gone() const { return gone_; }
  // Before a write of the record's grid `writing` or single-record level
  // `writing_level` (or of neither): the writes a rollback undid, the
  // header's first, then the single-record levels' (`writing_level`
  // excepted, which its own write stores), then every grid's rows (the
  // current row of `writing` excepted). False when one is refused again
  // (after its message).
  bool WriteUndone(CQvSubTrn* writing, QVSubLevel* writing_level = nullptr);
  // Whether a level holds a write a rollback undid, not written again.
  bool holds_undone() const;
  // Whether `level` or a level under it holds what a refused write took
  // back of the clerk's typing (the header typed differently from what
  // the store keeps, a sub-level's record, a grid's lines): whatever a
  // move since did to the controls, leaving it asks first.
  bool HoldsUntaken(int level) const override;
  // Whether the screen shows what a refused write left, not stored (the
  // record kept as typed, or a level's writes undone): leaving it, by
  // Salir, Esc or the close box, asks first.
  bool holds_typed() const;
  // Whether a rollback took back a delete of the clerk's, not made again.
  bool holds_undone_delete() const;
  // Whether a refused write took back something the clerk typed: the
  // header typed differently from what was read, a sub-level's record, a
  // grid's lines.
  bool undone_typed() const;
  // Whether the writes waiting for the commit hold what the clerk typed (a
  // new record, a record or line stored differently from what was read):
  // a commit refused over none of it leaves him nothing to lose.
  bool unit_typed() const;
  // Whether a field of `level` or a level under it, a key aside, holds a
  // value the clerk typed that is not stored: leaving it asks first.
  bool typed_unsaved(int level) const;
  // Something the screen called committed the connection in the middle of
  // an edit: the record's lock is gone, and its write first reads it again
  // for update, refused when another station changed it meanwhile.
  // What the levels wrote before it is stored: a later refusal has none of
  // it to write again.
  void LockReleased();
  // The commit that follows a write the screen made itself (a value beside
  // the record, a row the pattern does not write): the next commit point
  // commits it and goes on as after a write in `mode`. A commit due
  // already keeps its own mode.
  void CommitFollows(Mode mode);
  // The level's write under way (from its `after_confirm`) finds nothing
  // to write in a stored record (one of its key alone): nothing is
  // written, only the commit follows, and the record stays in update.
  void NothingToWrite();
  // What the screen wrote itself in `mode` (a delete of its own), committed
  // at once: no commit is left due. False when the commit was refused.
  bool CommitWritten(Mode mode);
  // A commit a step of the screen makes in the middle of its work (the
  // price activation after each dated price's write): the screen's own, so
  // that one the database refuses keeps the screen as typed, is said once
  // and asked about at the next way out. False when refused.
  bool CommitNow() { return commit(); }
  // The screen is being closed: its levels are ended without a question,
  // what was not written dropped.
  bool closing() const { return closing_; }
  // A header field taking the focus from a grid level: the grid's level is
  // ended, pending writes committed and the header's mode read again.
  // False keeps the focus where it was.
  bool EnterHeader(QVControl& arriving);
  // The next validation in sequence starts at `control` (on the form or on
  // a page of the tab frame): everything before it counts as validated.
  void ValidateFrom(QVControl& control);
  // The next validation in sequence starts after `control`: it counts as
  // validated, with everything before it.
  void ValidatedThrough(QVControl& control);
  // The grid level the screen is at, or none at the header.
  CQvSubTrn* current_grid() const;
  // The single-record level the screen is at, or none.
  QVSubLevel* current_sublevel() const;
  QVSubLevel* sublevel_of(int level) const;
  // Whether a level's fields check their values: it has been entered.
  bool entered(int level) const;
  // Typing in a field of the level marks it entered.
  void mark_entered(int level);
  // Before a delete: the writes waiting for their commit are committed (and
  // the step after a commit run). False when that commit failed or closed
  // the screen.
  bool CommitPending();
  // A delete refused after its first write, or any write refused: the
  // connection's open work is rolled back, every level's row is read again
  // for update before its next write, and what the levels wrote since the
  // last commit is to be written again.
  void RollBack();

 protected:
  // A screen's own actions after the pattern's START.
  virtual void StartEvent();
  // Esc where nothing refused waits: from a grid level back to the key of
  // the level above, from a sub-level to the header's key, else Salir. A
  // screen may move otherwise (from one grid to the next).
  virtual void EscapeWithin();
  // The key of the new record that follows an insert; the key's empty value
  // unless the screen is held on a key.
  virtual QVValue NewRecordKey() const;

 private:
  void build();
  void add_user_panel();
  std::vector<std::pair<std::string, std::string>> panel_labels_;  // control, caption
  std::vector<std::unique_ptr<QVSubLevel>> owned_sublevels_;
  // A field of any level: made, placed and given its rules.
  QVControl& make_field(const QVTrnField& f, const QVTrnAttr& at, int level,
                        const std::function<CQVTabPage&(int)>& page, QVSubLevel* sub, bool sub_key);
  // The attribute a field of any level edits.
  const QVTrnAttr& attr_of(const std::string& var) const;
  // A field added to the form, or to page `page` of the tab frame.
  template <class T, class... Args>
  T& add_field(int page, Args&&... args) {
    if (page <= 0) return Add<T>(std::forward<Args>(args)...);
    return frame_page(page).template Add<T>(std::forward<Args>(args)...);
  }
  CQVTabPage& frame_page(int page);
  // The validation bookmark on `control`: before it, or on it when it
  // counts as validated itself.
  void set_bookmark(QVControl& control, bool counted);
  // One lookup of a field's chain, by the value of `var` (the field's, or
  // a chained lookup's first key).
  bool chain_look_up(const QVTrnLookup& lookup, const std::string& var, bool quiet);
  // The key the screen's selection list hands back, put in the key field
  // as if typed.
  QVValue select_key();
  void take_row(const Statement& s);
  // Where a stored record to show was read: the moves' last find (without
  // a lock) or the key's read for update.
  enum class Stored { found, locked };
  // A stored record shown: its row taken, the mode set to update (unless
  // `keep_mode`, for a screen in its caller's mode), the screen's load step
  // run over it, then every level shown.
  void show_stored(Stored from, bool keep_mode = false);
  // A key the user typed over a record that stays on screen goes back to
  // the record's own key.
  void restore_key();
  bool move(Move op);
  int lock_read();
  // Whether the header's key on screen has its row (read without a lock).
  bool key_exists();
  bool delete_record();
  void close();
  // Whether the clerk may leave what the screen holds unsaved: asked once
  // where something he typed or deleted would be dropped.
  bool may_leave();
  // False when the commit failed (its message shown).
  bool commit();
  // Commits a pending write and runs the screen's step after it.
  bool commit_write();


  QVTrnDefinition def_;
  QVLevelLock lock_;
  std::optional<Statement> nav_;
  std::map<std::string, QVValue> nav_row_;
  bool nav_found_ = false;
  bool lock_held_ = false;
  bool closing_ = false;
  // The header's write since the last commit, in its mode.
  std::optional<Mode> unit_header_;
  // The header's write that a rollback undid, in its mode: written again,
  // as typed, before any other write of the record.
  std::optional<Mode> header_undone_;
  // The record on screen kept as typed after a refused write, under this
  // key: the key read again keeps a new record as it is, and closing asks
  // before it is dropped. None once the record is stored or another shown.
  std::optional<QVValue> kept_key_;
  // The header's attributes as read, or as last written; and as they were
  // before the header's first write since the last commit, which is what
  // the store keeps when that write is rolled back. Empty for a record not
  // stored.
  std::map<std::string, QVValue> base_, unwritten_base_;
  void keep_base();
  // What follows a write of the header: it is now the record as last written.
  void header_written();
  // Another station's work met at a commit the clerk has nothing in: not
  // said, as it takes nothing of his.
  bool quiet_ = false;
  void say(const char* text) const;
  // Whether `typed` is read again over the new record kept as typed.
  bool kept_as_typed(const QVValue& typed) const;
  // Whether `typed` is read again over the stored record kept as typed,
  // its update undone: it stays on screen as it is.
  bool kept_update(const QVValue& typed);
  // What the levels wrote since the last commit counts as committed.
  void units_committed();
  // The record another station deleted meanwhile, kept on screen as typed.
  bool gone_ = false;
  // Another station's work met by a write of the header: its row changed
  // (taken as it now is, what was typed kept over it) or gone.
  void met_header(int what);
  // Whether `typed` is read again over the record kept after it went.
  bool kept_gone(const QVValue& typed) const;
};

}  // namespace brevant
