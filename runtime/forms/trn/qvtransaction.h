// The transaction screen: a data-entry form over one table, its record
// found by key. A screen declares its level (table, columns in statement
// order, the key first), its fields in tab order, its statements by role,
// the tables checked before a delete and its own rules; the pattern reads
// the key with a lock, decides insert or update, writes the level when the
// focus passes its last field, commits at the pattern's commit points, moves
// first/previous/next/last, deletes after the reference checks and closes.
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
#include "runtime/forms/trn/qvreadlock.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/forms/trn/qvtrnstatements.h"

namespace brevant {

inline const char* k_trn_locked_text = "Registro reservado por otro";
inline const char* k_trn_exists_text = "Ya existe el registro";
inline const char* k_trn_discard_text = "¿Descarta modificaciones? (S/N)";
inline const char* k_trn_refused_text = "Eliminación no válida, hay información en %1";
inline const char* k_trn_delete_question = "Realmente desea eliminar estos datos?";
inline const char* k_trn_not_found_text = "No se encontró el registro";
// Our own texts for a write the data store refused.
inline const char* k_trn_update_failed_text = "No se pudo grabar el registro";
inline const char* k_trn_delete_failed_text = "No se pudo eliminar el registro";

class QVTransaction;
class CQvSubTrn;
class QVSubLevel;

// A related record's values shown beside a field ("the currency's name"):
// read by the field's value when the field's value is taken, before its
// rule, and whenever a stored record is loaded.
struct QVTrnLookup {
  const char* id = nullptr;
  const char* sql = nullptr;       // its parameters: `keys`, else the field's value alone
  std::vector<std::string> shows;  // the attributes it fills, in its column order
  // The attributes its parameters take, in order, when they are not the
  // field's value alone (a subfamily read by its family and its own code).
  std::vector<std::string> keys;
  // Shown when no row answers a value that is not empty (0 or blanks); the
  // focus then stays, and what it shows keeps its text. Empty: a value
  // without its row passes, what it shows blank.
  std::string missing;
  // The empty value (0 or blanks) needs its row too.
  bool empty_too = false;
  // The empty value is no code (a policy of 0): it is not read, and what
  // the lookup shows is blank.
  bool empty_none = false;
  // The field's range is checked after the lookup (and its chain): a value
  // without its row gets the lookup's message even when it is out of range.
  bool before_range = false;
  // The lookups that follow, each by `keys` among the values found before
  // it (an imputation's account, then the account's name), in order. A
  // refused one stops the chain, what was found before it staying; on a
  // load every one runs, by the values as they stand.
  std::vector<QVTrnLookup> then;
  // A header field's lookup that found its row: the screen's step on what
  // it brought, before the lookups that follow.
  std::function<void(QVTransaction&)> on_found;
  bool declared() const { return sql != nullptr; }
};
// A value whose lookup found no row: true, after the lookup's message, when
// the value needs its row.
bool qv_lookup_missing(const QVTrnLookup& lookup, const QVValue& value);
// Whether a value is a lookup's empty one: 0, or blanks.
bool qv_lookup_empty(const QVValue& value);

// A field of the level, in tab order.
struct QVTrnField {
  std::string control;  // "CT395A496"
  std::string var;      // the attribute it edits
  std::string label;    // caption beside it, "" none
  int left = 0, top = 0, width = 80;
  int height = 23;      // taller for a long text on several lines
  bool upper = false;   // letters forced to capitals
  bool label_above = false;  // the caption stands above the field, not beside it
  // A drop-down list: value and shown text, in order.
  std::vector<std::pair<QVValue, std::string>> entries;
  // A drop-down list whose choice with the mouse runs its rules at once;
  // when they pass it counts as the last field validated, so leaving it
  // does not run them again.
  bool click_validates = false;
  // A number field's range, checked before its rule.
  QVRange range;
  // The related record it looks up, after the range and before the rule.
  QVTrnLookup lookup;
  // The field's rule after its value is taken; shows its own message.
  std::function<bool(QVTransaction&)> rule;
  // The selection list of a related table (F4): gets the field's value and
  // hands back the chosen key, or the value unchanged.
  std::function<void(QVValue&)> prompt;
  // The page of the screen's tab frame the field stands on; 0 on the form.
  // Its place is then within the page.
  int page = 0;
  // Shown only (a looked-up name): never entered.
  bool output = false;
  // A number shown and typed through a picture ("999999999 999 999",
  // "9,9,99,99,999"): digits grouped, at most the picture's digits before
  // its point, its decimals shown; a date's "99/99/9999" shows its century.
  std::string mask;
  // A check box: the attribute's unticked value, then its ticked one (" "
  // and "S" as well as "N" and "S"); its label is the box's caption.
  std::vector<std::string> check_values;
  // While it holds, the field is passed over in the focus's direction of
  // travel, as a disabled one is; its rules still run on the value it holds
  // when the focus passes it forwards, and before the record is written.
  std::function<bool(QVTransaction&)> skip;
  // The text's colour, 0xRRGGBB (0x008000 green); -1 the toolkit's own.
  int fore_color = -1;
  // The tooltip the screen's start sets.
  std::string tooltip;
  // The help topic while the field has the focus; 0 the screen's.
  int help_topic = 0;
};

// A caption that belongs to no field: a heading over a block of fields, or
// a column's title over a row of them.
struct QVTrnLabel {
  std::string name;     // "lblCT215A253"
  std::string caption;  // "Sub Familias:"
  int left = 0, top = 0, width = 80;
  int page = 0;  // the level's tab frame's page it stands on; 0 on the form
  // A text of several lines: it wraps at its width within its height.
  int height = 18;
  bool wrap = false;
};

// An action of the screen's own ("U132", run as "DoU132"): its menu entry,
// and optionally a button and a function key.
struct QVTrnAction {
  std::string name;     // "U132"
  std::string caption;  // "Ver Grandes Rubros", the menu entry's and the button's text
  std::string menu;     // the menu entry's text when it is not the caption ("Sigue" for "»")
  std::string button;   // "cCT389B25"; empty: no button
  int left = 0, top = 0, width = 120;  // a negative top counts from the form's bottom
  // The page of the tab frame the button stands on; 0 on the form. A page's
  // button is no tab stop: Tab passes it on to the next page.
  int page = 0;
  std::string tooltip;  // the button's, set at the start
  std::string picture;  // "Last1.bmp": a picture button, the caption shown without it
  std::string key;      // "F9"; empty: none
  std::function<void(QVTransaction&)> run;
};

// A table examined before a delete.
struct QVTrnCheck {
  // The check's id and text: its parameters are the record's key (a grid
  // row's full key), and only whether a row comes back counts.
  const char* id = nullptr;
  const char* sql = nullptr;
  std::string display;  // " Valor Reposicion ", blanks included
  // A statement of its own instead of the text above.
  const StatementDef* statement = nullptr;
};

// A column of a grid level.
struct QVTrnGridColumn {
  std::string var;      // the row attribute it edits, "A529ModeAn"
  std::string caption;  // header text
  int width = 80;
  bool upper = false;   // letters forced to capitals, typed or looked up
  bool output = false;  // shown only (a looked-up value): never entered
  // A number column's range, checked before its rule.
  QVRange range;
  // The key column's rule runs before the row is read by the key, for a key
  // the data store could not take (a malformed date); else after the read.
  bool rule_before_read = false;
  // The column's rules and lookups once its value is taken; shows its own
  // message and answers false to keep the focus on the column.
  std::function<bool(CQvSubTrn&)> rule;
  // The selection list of a related table (F4), the value by reference.
  std::function<void(QVValue&)> prompt;
  // A selection list that hands back several of the row's values (a model
  // and its year); the key changed through it is looked up again.
  std::function<void(CQvSubTrn&)> row_prompt;
  // The related record it looks up into the row's looked-up values, after
  // its range and before its rule, and on every row loaded or read.
  QVTrnLookup lookup;
  // A drop-down: the cell shows the text of the entry that holds the row's
  // value, blank for a value no entry holds (kept as it is until an entry is
  // picked). With `output` it is shown only; else the user picks an entry
  // from the list, or by typing the start of its text.
  std::vector<std::pair<QVValue, std::string>> entries;
  // The cells' text colour, 0xRRGGBB; -1 the toolkit's own.
  int fore_color = -1;
  // The help topic while one of its cells has the focus; 0 the screen's.
  int help_topic = 0;
};

// A grid level under the header: every row of one table that belongs to the
// header's record, edited in a grid and written row by row.
struct QVTrnGridDefinition {
  std::string control;  // "cCT330S32"
  int level = 0;        // 257
  std::string table;    // "ANIOS", named when a row stays locked
  // The row's columns in statement order: first the header's key, then the
  // row's own key, then the others.
  std::vector<QVTrnAttr> attrs;
  int key_columns = 1;  // the row's own key, after the header's key
  // Values a row shows that are no columns of its table (a related record's
  // name): kept with the row on screen, never written.
  std::vector<QVTrnAttr> looked_up;
  // The order in which the level's whole-row reads (its query and lock
  // read) return the columns and its insert takes them, by attribute, when
  // it is not that of `attrs` (a table whose key columns are not its first).
  std::vector<std::string> column_order;
  // The leading columns that are the key of the level above: the header's
  // key (1), or under a sub-level the header's key and the sub-level's own
  // key. The pattern sets it.
  int parent_keys = 1;
  // The ids of the standard statements made from `attrs`; a statement given
  // below instead is used as it is.
  QVTrnGridStatementIds ids;
  std::vector<QVTrnGridColumn> columns;  // the key column first
  int left = 8, top = 120, width = 300, height = 190;
  // The page of the screen's tab frame the grid stands on; 0 on the form.
  int page = 0;
  const StatementDef* query = nullptr;      // the header's key twice, in key order
  const StatementDef* lock_read = nullptr;  // by the full key, for update
  // By the full key, no lock: entering the level, the current row's mode
  // is whether its row is stored now (another station may have added or
  // removed it); without it the mode follows the row's place.
  const StatementDef* existence = nullptr;
  const StatementDef* insert = nullptr;     // every column
  const StatementDef* update = nullptr;     // non-key columns, then the full key
  const StatementDef* remove = nullptr;     // by the full key
  // Deletes every row of a header record with it (by the header's key);
  // without it the header's delete leaves the rows alone.
  const StatementDef* remove_all = nullptr;
  std::vector<QVTrnCheck> checks;           // tables referring to a row, by the full key
  // The question before a row is deleted; empty: the standard one.
  std::string delete_question;
  // A new row's values beyond its key, set when its key is accepted.
  std::function<void(CQvSubTrn&)> defaults;
  // After a row's last column: false keeps the row unwritten.
  std::function<bool(CQvSubTrn&)> after_confirm;
  // After each good write of a row ("INS", "UPD") and each row deleted
  // ("DLT"), the row's values still current: the screen's follow-up step.
  std::function<void(CQvSubTrn&, const std::string& mode)> after_write;
};

// Rows of another table that go with a deleted record. Every such row is
// read for update before any row goes, so that a row held elsewhere is
// waited for, or the delete given up, with nothing half done.
struct QVTrnCascade {
  std::string table;                         // "IVAHIS", named when a row is held
  const StatementDef* rows = nullptr;        // by the record's key: the record's key, then the row's own
  const StatementDef* lock_read = nullptr;   // by the full key, for update
  const StatementDef* remove = nullptr;      // by the full key
};

// A single-record level under the header (runtime/forms/qvsublevel.h).
// The ids of a sub-level's standard statements, made from its column table.
struct QVTrnSubLevelStatementIds {
  const char* lock_read = nullptr;   // the whole key = ?, for update of the other columns
  const char* navigation = nullptr;  // the rows of the header's record, in key order
  const char* existence = nullptr;   // the whole key = ?, no lock
  const char* insert = nullptr;      // every column
  const char* update = nullptr;      // the other columns, then the whole key
  const char* remove = nullptr;      // by the whole key
  const char* remove_all = nullptr;  // every row of a header record (deleted with it)
  int navigation_rows = 10;
};

struct QVTrnSubLevelDefinition {
  int level = 0;       // 98
  std::string table;   // "SUBFAM", named when a row stays locked
  // The columns in statement order: the header's key first, then the
  // level's own key, then the others.
  std::vector<QVTrnAttr> attrs;
  int key_columns = 1;  // the level's own key, after the header's key
  // The own key the level is held on (its caller's record): it can't be
  // typed, every read, load and new record of the level takes it, and the
  // moves stay on it. None: the key is free.
  std::optional<std::vector<QVValue>> held_key;
  QVTrnSubLevelStatementIds ids;
  // The order in which the level's whole-row reads (lock read, navigation)
  // return the columns and its insert takes them, by attribute, when it is
  // not that of `attrs`.
  std::vector<std::string> column_order;
  // The navigation takes, after the header's key, a lower bound for each
  // column of the level's own key (each column compared with its own
  // bound): the key shown when it looks for the record at or after it, the
  // blank key for the other moves.
  bool navigation_bounds = false;
  // Values shown beside the record that are no columns of its table.
  std::vector<QVTrnAttr> looked_up;
  // The level's fields in tab order: its `key_columns` key fields first
  // (always on the form), then the others, on the form or on a page.
  std::vector<QVTrnField> fields;
  // The captions of the level's own tab frame, for fields with a page.
  std::vector<std::string> pages;
  // Headings and column titles of the level, beside its fields' own labels.
  std::vector<QVTrnLabel> labels;
  int frame_left = 8, frame_top = 200, frame_width = 380, frame_height = 160;
  std::string frame_control;  // "CT215Tb46"; empty: "pg" + the write control
  // The level's last control, hidden: passing it writes the record.
  std::string write_control;
  const StatementDef* lock_read = nullptr;
  const StatementDef* navigation = nullptr;  // the header's key (and the bounds) as its parameters
  const StatementDef* existence = nullptr;
  const StatementDef* insert = nullptr;
  const StatementDef* update = nullptr;
  const StatementDef* remove = nullptr;
  const StatementDef* remove_all = nullptr;
  // Tables examined before a delete, by the whole key.
  std::vector<QVTrnCheck> checks;
  std::string delete_question;  // empty: the pattern's own
  // What goes with a deleted record (rows by the whole key), before its
  // grid levels' `remove_all` and the record itself.
  std::vector<QVTrnCascade> cascades;
  // A new record's values beyond its key, set when a key that has no row
  // is accepted (after the blank record's values).
  std::function<void(QVTransaction&)> defaults;
  // The key's own rule, after the lock read decided the mode.
  std::function<bool(QVTransaction&)> key_rule;
  // A stored record loaded (by its key or a move): the screen's steps.
  std::function<void(QVTransaction&)> on_load;
  // Before the write: false keeps the record unwritten.
  std::function<bool(QVTransaction&)> after_confirm;
  // Before a delete, on the record read with its lock: false keeps it (the
  // rule shows its own message).
  std::function<bool(QVTransaction&)> before_delete;
  // A stored record a move or the selection is about to show, its values
  // already in place: false (the rule shows its own message) shows again
  // the record shown before.
  std::function<bool(QVTransaction&)> show_rule;
  // After each good write, before its commit, with its mode.
  std::function<void(QVTransaction&, const std::string& mode)> after_write;
  // The level's selection list (Select at this level): its own key by
  // reference. The record at or after the key handed back is shown.
  std::function<void(std::vector<QVValue>& key)> select;
  // The grid levels under the level, keyed by the level's whole key.
  std::vector<QVTrnGridDefinition> grids;
};

// The user panel of a screen's header: who works where.
struct QVUserPanel {
  int user = 0;
  std::string user_name;
  std::string workstation;
  int branch = 0;
  std::string branch_name;
  std::string company;
};
// Where the screens' user panels get their values (the session's header
// names); without one only the company name is filled.
void set_user_panel_source(std::function<void(QVUserPanel&)> source);
// Fills the panel from that source.
void fill_user_panel(QVUserPanel& panel);

// The controls of a header's user panel; a screen without the panel leaves
// the names empty.
struct QVTrnUserPanelControls {
  std::string user_code;    // hidden
  std::string branch_code;  // hidden
  std::string user_name;
  std::string workstation;
  std::string branch_name;
  std::string date;
  bool shown() const { return !user_name.empty(); }
};

struct QVTrnDefinition {
  int object = 0;            // 395
  std::string module;        // "TPMONED", the statements' program name
  std::string program_name;  // "TpMoned", the program-name field
  std::string caption;       // "Moneda Parametrizada"
  int help_context = 0;      // the screen's help topic; 0 the object number
  int level = 0;             // 258
  std::string table;         // "MONEDA", named when a row stays locked
  int width = 500, height = 360;
  std::vector<QVTrnAttr> attrs;  // the key first
  // The key's columns, the first of `attrs`. With two, the first is the part
  // its caller fixes (`held_key` gives it) and the key field edits the
  // second: every read, write and move stays inside the fixed part.
  int key_columns = 1;
  // The ids of the standard statements made from `attrs`; a statement given
  // below instead is used as it is.
  QVTrnStatementIds ids;
  // Values shown beside the record that are no columns of its table (a
  // related record's name); blank on a new record, set by the screen's rules.
  std::vector<QVTrnAttr> looked_up;
  std::vector<QVTrnField> fields;  // the key field first
  std::string title_control;       // "CT395V22", the company name
  QVTrnUserPanelControls user_panel;  // the header's user panel, when it has one
  std::string program_control;     // "CT395V24", the level's write field
  const StatementDef* lock_read = nullptr;   // key = ?, for update
  const StatementDef* navigation = nullptr;  // key >= ?, in key order
  const StatementDef* existence = nullptr;   // key = ?, no lock
  const StatementDef* insert = nullptr;      // every column
  const StatementDef* update = nullptr;      // non-key columns, then the key; none: nothing to update
  const StatementDef* remove = nullptr;      // by key
  std::vector<QVTrnCheck> checks;
  // The question before a delete; empty: the pattern's own.
  std::string delete_question;
  // What goes with a deleted record, in this order, before the grid levels'
  // `remove_all` and the record itself.
  std::vector<QVTrnCascade> cascades;
  // The key the screen is held on (opened on its caller's record): it
  // can't be typed over, every key rule and load sees it, and a new record
  // after an insert or a delete gets it again. None: the key is free.
  std::optional<QVValue> held_key;
  // Where a screen that holds no key starts (a caller's record to look
  // at); the moves then go on to others under their own keys.
  std::optional<QVValue> start_key;
  // The key is never typed (only moves, selections or the held key set it).
  bool key_read_only = false;
  // The first activation shows the given key's own record, or a new one
  // under that key when it has none (a blank one for a key of 0), instead
  // of the first record at or after it.
  bool opens_on_key = false;
  // The key's own rule, after the lock read decided the mode.
  std::function<bool(QVTransaction&)> key_rule;
  // The key read again while the record on screen holds changes that the
  // user chose to keep (the discard question answered No): the key is back
  // on that record, and this runs in place of `key_rule`.
  std::function<void(QVTransaction&)> key_kept;
  // A key that has no record starts the new record at once: what the
  // record on screen holds unsaved is dropped without asking.
  bool new_key_drops_changes = false;
  // The screen's own selection list (Select): the key by reference.
  std::function<void(QVValue&)> select;
  // Opened only to look: "DSP".
  bool display_only = false;
  // Loading a stored record (not a new one): the screen's checks of the
  // values read; runs in update mode only.
  std::function<void(QVTransaction&)> on_load;
  // A screen that works in the one mode its caller gives ("INS", "UPD",
  // "DLT", or any other text, which writes nothing); empty: the key decides
  // between "INS" and "UPD". ("DSP" is `display_only`.) In a given mode the
  // screen opens without a record, a key only loads what the mode can use,
  // a committed update or delete closes the screen, and "DLT" deletes the
  // record of the given key as the screen opens.
  std::string entry_mode;
  // Before the header's write: false keeps the record unwritten (the rule
  // shows its own message).
  std::function<bool(QVTransaction&)> after_confirm;
  // After each good write of the header, before its commit, with the mode
  // it was written in (a new record's follow-up steps).
  std::function<void(QVTransaction&, const std::string& mode)> after_write;
  // After each commit of a write (insert, update, delete, grid rows), with
  // the mode the write was made in; it may close the screen.
  std::function<void(QVTransaction&, const std::string& mode)> after_trn;
  // The screen's own actions beside the pattern's: their buttons in tab
  // order as declared, their menu entries in the order of their numbers.
  std::vector<QVTrnAction> actions;
  // The grid levels under the header, in validation order after its fields.
  std::vector<QVTrnGridDefinition> grids;
  // The single-record levels under the header, after its write field and
  // before its grid levels.
  std::vector<QVTrnSubLevelDefinition> sublevels;
  // The captions of the tab frame's pages, in order, for fields with a page;
  // the frame stands where its first field is in tab order.
  std::vector<std::string> pages;
  // Headings and explanations of the header's form and pages.
  std::vector<QVTrnLabel> labels;
  int frame_left = 8, frame_top = 110, frame_width = 380, frame_height = 160;

  // Every statement the screen uses, its grid levels' included, with its role.
  std::vector<std::pair<std::string, const StatementDef*>> statements() const;
};

struct QVModule;
// A key given to a module as a program's argument, read as its key column
// takes it: a number for a number column, a text of well-formed UTF-8 for a
// text one, within the column's width and range. Answers "" with the key,
// or the message that refuses the argument (the field's range message, or
// that it is no number), the key then untouched.
std::string qv_module_key(const QVModule& module, const std::string& argument, QVValue& key);

// Makes the standard statements a definition names by id only.
void qv_trn_complete(QVTrnDefinition& definition);

// A text field bound to an attribute of the screen.
class QVTrnText : public CQVTextBox {
 public:
  QVTrnText(std::string name, QVTransaction& trn, std::string var, QVValue initial, bool upper);
  std::string var;
  bool upper;
  // Shown only: a field in capitals then shows its attribute in capitals,
  // as stored otherwise, and never writes it back.
  bool output = false;
  // A number field holds at most this many digits before the point, as
  // its input mask does ("99.999"); -1 any.
  int int_digits = -1;
  // Shows an attribute's value.
  void Show(const QVValue& value);
  bool GotFocus() override;
  void WriteObj(const std::string& mode) override;
  void LoadLocalVar() override;
  void type_text(const std::string& text) override;
  int KeyPress(int key) override;
  bool ValidObj() override;
  bool capitals() const override { return upper; }

 protected:
  QVTransaction& trn_;
};

// The key field: its rule reads the record.
class QVTrnKey : public QVTrnText {
 public:
  using QVTrnText::QVTrnText;
  bool ValidObj() override;
  bool LostFocus() override;
};

// A drop-down list bound to an attribute.
class QVTrnCombo : public CQvComboBox {
 public:
  QVTrnCombo(std::string name, QVTransaction& trn, std::string var);
  std::string var;
  // Shows the attribute's value: one that is none of the entries can't be
  // shown, and is kept as stored until the user picks an entry.
  void Show(const QVValue& value);
  bool GotFocus() override;
  void WriteObj(const std::string& mode) override;
  void LoadLocalVar() override;
  int KeyPress(int key) override;
  bool ValidObj() override;
  // The user picked an entry: it is taken, even the one shown already.
  void InteractiveChange() override;

 private:
  bool taken() const { return shows_stored_ || qv_ctrl_modif; }
  QVTransaction& trn_;
  bool shows_stored_ = true;
};

// A check box bound to an attribute: ticked while the attribute holds the
// ticked value, unticked while it holds the unticked one (trailing blanks
// ignored); a value of neither leaves the box as it was. Leaving or writing
// it puts the value of its state into the attribute.
class QVTrnCheckBox : public CQvCheckBox {
 public:
  QVTrnCheckBox(std::string name, QVTransaction& trn, std::string var, const std::vector<std::string>& values);
  std::string var;
  void Show(const QVValue& value);
  bool GotFocus() override;
  void WriteObj(const std::string& mode) override;
  void LoadLocalVar() override;
  int KeyPress(int key) override;
  bool ValidObj() override;

 private:
  QVTransaction& trn_;
};

// A long text edited on several lines, bound to an attribute: a text stops
// at its first NUL character and at `MaxLength` characters (0 any).
class QVTrnEdit : public CQVEditBox {
 public:
  QVTrnEdit(std::string name, QVTransaction& trn, std::string var);
  std::string var;
  int MaxLength = 0;
  bool GotFocus() override;
  void WriteObj(const std::string& mode) override;
  void LoadLocalVar() override;
  void type_text(const std::string& text) override;
  int KeyPress(int key) override;
  bool ValidObj() override;

 private:
  QVTransaction& trn_;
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

  // The attributes of the record on screen, by variable name.
  std::map<std::string, QVValue> a;
  QVValue& attr(const std::string& var) { return a[var]; }
  Decimal number(const std::string& var) const;
  std::string text(const std::string& var) const;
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
  void SetMode(const std::string& type, const std::string& level) override;
  void DoFirst() override;
  void DoPrevious() override;
  void DoNext() override;
  void DoLast() override;
  void DoSelect() override;
  void DoEnter() override;
  void DoDelete() override;
  void DoEscape() override;
  void DoRefresh() override {}
  void DoPrompt() override;
  void QueryUnload() override { close(); }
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
  bool WriteLevel();
  bool WriteToTbl(const std::string& mode);
  // The commit point of a field taking the focus.
  void CommitPoint(QVControl& arriving);
  // A field of the level taking the focus: the header entered from a grid,
  // the caller's mode read again, the field's own arrival (`base`), then
  // the commit point; `qv_cursor` then names its attribute `var`, which the
  // screen's actions read once a button has taken the focus. False keeps
  // the focus where it was.
  bool FieldGotFocus(QVControl& field, const std::string& var, const std::function<bool()>& base);
  // A field's value into its attribute, then its rules (none looking only).
  bool FieldValid(QVControl& field);
  // Loads the level (the pattern's types 0 to 4).
  void LoadLevel(int type);
  // The navigation: 1 first, 2 next, 3 previous, 4 last, 5 at or after the
  // key, 6 copy. 0 moved, 101 no such row.
  int MV(int op);
  // Shows every attribute in its field.
  void ShowRecord();
  // Shows its attribute in a field bound to one (false for any other
  // control), as stored: no unsaved change.
  bool ShowAttr(QVControl& field);
  // The tab frame shows its first page, the focus left where it is.
  void ShowFirstPage();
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
  bool fixed_mode() const { return !def_.entry_mode.empty(); }
  // The delete a screen opened in "DLT" runs as it opens.
  void DeleteAtOpening();
  // Whether a row read for update is held by this screen since the last commit.
  bool holds_lock() const { return lock_held_; }
  // A read for update was made (by a grid level too): the next commit lets it go.
  void note_lock() { lock_held_ = true; }
  // A write refused because its record changed since it was read (on a
  // store without row locks): the whole database's lock that its check
  // took goes at once, with what the screen wrote before it.
  void LetGo() { commit(); }
  // Something the screen called committed the connection in the middle of
  // an edit: the record's lock is gone, and its write first reads it again
  // for update, refused when another station changed it meanwhile.
  void LockReleased() {
    lock_.released();
    lock_held_ = false;
  }
  // The commit that follows a write the screen made itself (a value beside
  // the record, a row the pattern does not write): the next commit point
  // commits it and goes on as after a write in `mode`. A commit due
  // already keeps its own mode.
  void CommitFollows(const std::string& mode);
  // The level's write under way (from its `after_confirm`) finds nothing
  // to write in a stored record (one of its key alone): nothing is
  // written, only the commit follows, and the record stays in "UPD".
  void NothingToWrite();
  // What the screen wrote itself in `mode` (a delete of its own), committed
  // at once: no commit is left due.
  void CommitWritten(const std::string& mode);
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
  // Locks, then deletes, the rows that go with a record of the given key
  // (its attributes and values, in order); false when the user gave the
  // delete up (before any row went) or a row could not go.
  bool DeleteCascades(const std::vector<QVTrnCascade>& cascades, const std::vector<const QVTrnAttr*>& key_attrs,
                      const std::vector<QVValue>& key_values);

 protected:
  // A screen's own actions after the pattern's START.
  virtual void StartEvent();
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
  void take_row(const Statement& s);
  bool move(int op);
  int lock_read();
  // Whether the header's key on screen has its row (read without a lock).
  bool key_exists();
  bool delete_record();
  // Locks, then deletes, the rows that go with the record; false when the
  // user gave the delete up (before any row went) or a row could not go.
  bool delete_cascades();
  int delete_row();
  void close();
  void commit();
  // Commits a pending write and runs the screen's step after it.
  void commit_write();

  // The write's check that the record is unchanged since its read (on a
  // store without row locks): k_qv_ok, else k_qv_locked.
  int verify_unchanged();

  QVTrnDefinition def_;
  QVLevelLock lock_;
  std::optional<Statement> nav_;
  std::map<std::string, QVValue> nav_row_;
  bool nav_found_ = false;
  bool lock_held_ = false;
};

}  // namespace brevant
