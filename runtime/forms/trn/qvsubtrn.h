// A grid level of a transaction screen: the grid shows every row of one
// table that belongs to the header's record, with a blank insert row after
// them on which a new row is typed. A row is validated column by column as
// the focus moves along it and written when its last column is validated;
// the write joins the screen's open transaction, which the screen commits
// at its commit points. Leaving a row completes and writes it (an existing
// row) or drops what was typed (the insert row, unless its write was
// refused with the record's: it then stays a line, as typed, to be written
// with the others); a key typed over on an existing row is put back when
// the row is left.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/model/qvsubfile.h"
#include "runtime/forms/trn/qvreadlock.h"
#include "runtime/forms/trn/qvtransaction.h"

namespace brevant {

// A date-time cell's text: "dd/mm/yy hh:mm", blank for the empty one.
std::string qv_grid_datetime_text(const DateTime& value);
// A date ('D', "dd/mm/yy") or date-time ('T', "dd/mm/yy hh:mm", to the
// minute) typed into a cell, its two-digit year placed by the year window;
// a blank text is the empty value. None when the text is no valid one.
std::optional<QVValue> qv_grid_date_parse(char type, const std::string& typed);

class CQvSubTrn : public CQvSubFile {
 public:
  CQvSubTrn(QVTransaction& trn, const QVTrnGridDefinition& definition);

  const QVTrnGridDefinition& definition() const { return def_; }
  QVTransaction& screen() { return trn_; }
  // The single-record level the grid stands under; none under the header.
  QVSubLevel* parent = nullptr;
  // The key of the record of the level above, as the rows' first columns.
  std::vector<QVValue> parent_key() const;

  // The row's attribute variables, by name.
  std::map<std::string, QVValue> a;
  QVValue& attr(const std::string& var) { return a[var]; }
  Decimal number(const std::string& var) const { return qv_attr_number(a, var); }
  std::string text(const std::string& var) const { return qv_attr_text(a, var); }

  bool qv_intchngfired = false;
  int qv_activerow = 0;
  bool qv_in_last_row = false;
  bool qvinlvl = false;  // the level flag: its cells validate only while set
  bool qv_goto = false;  // the key column was left since the row became current

  // The grid's work.
  void CreateTemp() override;
  void LoadRec(int oper, int& err) override;
  void SaveTemp() override;
  void LoadVar() override;
  void ClearRow() override;
  void AppendRow() override;
  void ClearOutCtrls() override;
  void SaveKey() override;
  void RestoreKey() override;
  void LoadObj(int type) override;
  void LoadGridRows() override;
  void UpdObj(Mode mode) override;
  bool BeforeRowColChange(bool row_change) override;
  void AfterRowColChange() override;
  void AfterRowColChange1();
  void CalcSfMode();
  // The mode of the current row as the level or the row is entered: by its
  // existence read when the level has one, else by its place.
  void SetMode();
  void SetInLvl(bool flag) { qvinlvl = flag; }
  void ResetGoto() { qv_goto = false; }
  void QVRefreshSf();

  // The cells: typing into the active cell, Tab, Enter and the moves.
  bool takes_text() const override;
  std::string text() const override;
  // In a drop-down cell typing picks the first entry whose text begins with
  // what was typed (letters in either case); a text no entry begins with
  // changes nothing.
  void type_text(const std::string& text) override;
  // A text cell holds its column's width in characters; a number past its
  // column is held as typed and refused on leaving.
  bool accepts(const std::string& text) const override;
  std::vector<std::string> choices() const override;
  void choose(int index) override;
  int KeyPress(int key) override;
  bool GotFocus() override;
  // A number cell holding a typed text that is no number keeps the focus.
  bool LostFocus() override;
  void InteractiveChange() override;
  // The validation of one column's cell (1-based); the last column writes.
  bool ValidCell(int column);
  // F4 in a cell: the column's selection list.
  void Prompt();
  // A click in a cell of the active row: the columns before it are
  // validated, and the focus stays in it when they pass (else on the first
  // that fails, after its message).
  void ArriveByClick(int column) override;
  // A click from outside the grid lands on the line it was on, by its key,
  // wherever entering the grid (which reads it again) put that line.
  std::function<int()> arrival(int row) const override;
  void arrival_gone(QVControl* from) override;
  // Confirm at the grid level: completes and writes the current row.
  void ConfirmRow();
  // The screen's delete at the grid level: a stored line is deleted after
  // what a refused write took back is written again; a new line that went
  // back only leaves the screen.
  void DeleteRow();
  // The connection's work was rolled back: the row is read again for
  // update before its next write.
  void LockLost() { lock_.released(); }
  // The rows the level wrote since the last commit are committed.
  void Committed();
  // The rows the level wrote since the last commit were rolled back: they
  // stay as typed, through any move in the grid, and are written again
  // before the level's next write or at Confirmar (or dropped, the rows
  // shown as stored, when the user leaving the grid agrees to it).
  void Undone();
  // The screen's unit of work was overtaken: the current line and every
  // line that went back are read again as they now are, those another
  // station changed taken with what the clerk typed over them; true when
  // one of them is gone.
  bool MetOvertaken();
  // Writes the rows a rollback undid, each read again for update first (the
  // current row excepted when `current_too` is false); false when one is
  // refused (after its message).
  bool WriteUndone(bool current_too);
  // A line a rollback took back, or the new line refused with it, is on
  // screen and not stored.
  bool has_undone() const { return !undone_rows_.empty() || refused_new_.has_value(); }
  // The level wrote or deleted lines since the last commit, the clerk's
  // to be stored with it: a rule over the lines as a whole (a sum they must
  // make) holds the clerk over these, never over stored lines left alone.
  bool holds_written() const { return !unit_rows_.empty(); }
  // The sum of a number attribute over the lines shown, the insert row aside.
  Decimal column_sum(const std::string& var) const;
  // The level's end rule when the focus leaves it.
  bool AfterLevel();
  // The current line holds a value the clerk typed (not a key typed alone)
  // that is not written: every way out of the level asks before it goes.
  bool typed_unwritten() const;
  // The row currently active is the insert row.
  bool on_insert_row() const;
  // Whether the row at `position` of the work table is the insert row.
  bool is_insert_row(int position) const;
  // The attribute a column edits (1-based).
  const std::string& attr_var(int column) const;
  // Reads a column's related record into the row's looked-up values; false
  // (after its message) when a value has none, unless `quiet`.
  bool LookUp(const QVTrnGridColumn& column, bool quiet);
  // Every column's related record, quietly (a row loaded or read).
  void LookUpRow();

 private:
  // One lookup of a column's chain, by the value of `var`.
  bool chain_look_up(const QVTrnLookup& lookup, const std::string& var, bool quiet);
  // The active cell takes `value`, as typed or picked.
  void take_typed(const QVTrnGridColumn& column, const QVValue& value);
  // The drop-down column that edits `var`; none when it is no drop-down.
  const QVTrnGridColumn* drop_down(const std::string& var) const;
  // The text of a drop-down's entry that holds `value`; blank for none.
  static std::string entry_text(const QVTrnGridColumn& column, const QVValue& value);
  // Puts `var`'s value into the current work row: a drop-down's as the text
  // it shows, with the value itself beside it.
  void store(const std::string& var, const QVValue& value);
  bool valid_key();
  bool write_row();
  bool write_to_tbl(Mode mode);
  bool sf_goto();
  int lock_read();
  void bind_key(Statement& s, int first_parm);
  void take_lock_row();
  void blank_non_key();
  void restore_row();
  void arrive(int column);
  int last_column() const;
  int first_enterable() const;
  int next_enterable(int column, int step) const;
  QVValue column_value(int column) const;
  std::vector<QVValue> row_key() const;
  // The live row, the insert row aside, whose key attributes from `first`
  // on hold `key`; 0 for none.
  int row_holding(const std::vector<QVValue>& key, size_t first) const;
  // A row written (or deleted) since the last commit, by its key, in the
  // mode of its write, with what its write compared with: a write again
  // checks the row unchanged since it was first read.
  struct UnitRow {
    std::vector<QVValue> key;
    Mode mode = Mode::update;
    QVReadForUpdate::Taken taken;
  };
  void note_written(Mode mode);
  // The current line as it now is, what was typed over it kept: what its
  // next write compares with and stores.
  void take_typed_over_now();
  bool write_again(const UnitRow& row);
  std::vector<UnitRow> unit_rows_, undone_rows_;
  // The new line on the insert row as its write was refused and rolled
  // back with the unit: a move off it keeps it, as typed, among the lines
  // to be written again (or, changed since, writes it first).
  std::optional<std::map<std::string, QVValue>> refused_new_;
  // A stored line whose write was refused with what the unit wrote before
  // it, as typed then: a move keeps it so, among the lines written again.
  std::optional<std::map<std::string, QVValue>> refused_stored_;
  void keep_refused_stored();
  // The stored line on screen that another station deleted alone, by its
  // key: its write says so and makes nothing again.
  std::optional<std::vector<QVValue>> gone_line_;
  // The lines said gone since the rows were loaded, by key: each is said
  // once; a move off one after that leaves it on screen as typed.
  std::vector<std::vector<QVValue>> said_gone_;
  bool leave_gone_ = false;
  bool said_gone(const std::vector<QVValue>& key) const;
  // A line not stored (a new one a refused write took back, or one another
  // station deleted) goes off the screen, the other lines as they stand.
  void drop_from_screen();
  // A line said gone is left on screen as typed, nothing of it written.
  void keep_gone_as_typed();
  // The stored lines on screen, the current one and those to be written
  // again aside, that another station deleted are noted as said gone; true
  // when one is.
  bool note_gone_untouched();
  // A rollback reached the level since it was last cleared.
  bool rolled_back_ = false;
  void keep_refused_line();
  // The insert row holds what it held when its write was refused.
  bool as_refused() const;
  // Nothing waits to be written again: the rows shown are the stored ones.
  void drop_undone();
  // The current line is a new one a refused write took back (or the new
  // line refused itself), not stored: Eliminar drops it from the screen.
  bool went_back_new() const;
  void drop_went_back_new();

  QVTransaction& trn_;
  const QVTrnGridDefinition& def_;
  // The row's columns, then its looked-up values.
  std::vector<QVTrnAttr> all_;
  // Each table attribute's column in the level's whole-row reads and insert.
  std::vector<int> at_;
  std::map<std::string, QVValue> saved_key_;
  // The row as it was when it became current: an edit dropped puts it back.
  std::map<std::string, QVValue> saved_row_;
  std::optional<Statement> query_;
  int query_result_ = 0;
  QVLevelLock lock_{trn_, [this](Statement& s) { bind_key(s, 1); }};
  // The row's own key column i (1-based), after the level above's key.
  const QVTrnAttr& own_key(int i) const;
  size_t first_own() const { return static_cast<size_t>(def_.parent_keys); }
  // A text typed into a number cell that reads as no number, with the cell
  // (row, column) it stands in: the cell shows it and keeps the focus with
  // a message until it is mended; the cell's value stays as it was.
  struct NoNumber {
    int row = 0, column = 0;
    std::string text;
    std::string message;  // what the user reads while it stays
    bool datetime = false;  // no datetime: the column's datetime cell tells it
  };
  std::optional<NoNumber> no_number_;
  const NoNumber* pending_no_number() const;
  // False, after the message, while the active cell holds such a text.
  bool number_typed_ok();
};

}  // namespace brevant
