// The grid level: its columns, the work table of the header's rows, row
// changes, and the actions at the level (a list's value, Confirmar,
// Eliminar) and leaving it. Typing into the cells is qvsubtrncells.cpp;
// the cells' validation and the row writes are qvsubtrnwrites.cpp.
#include "runtime/forms/trn/qvsubtrn.h"

#include "runtime/data/qvdatapr.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {

// A new row's value of an attribute: its declared initial one, else the
// type's empty value.
QVValue blank_of(const QVTrnAttr& at) {
  if (at.type == 'T') return DateTime();
  if (at.type == 'N') return std::holds_alternative<Decimal>(at.initial) ? at.initial : QVValue(Decimal(0));
  if (at.type == 'D') return std::holds_alternative<Date>(at.initial) ? at.initial : QVValue(Date());
  return std::holds_alternative<std::string>(at.initial) ? qv_rtrim(std::get<std::string>(at.initial))
                                                         : std::string();
}

// The value held in the work table, as the row's variables keep it.
QVValue from_table(const QVValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return qv_rtrim(*s);
  return v;
}

// The work field beside a drop-down's shown text that holds its value.
std::string value_field(const std::string& var) { return var + "#"; }

}  // namespace

CQvSubTrn::CQvSubTrn(QVTransaction& trn, const QVTrnGridDefinition& definition)
    : CQvSubFile(definition.control),
      trn_(trn),
      def_(definition),
      all_(definition.attrs),
      at_(qv_trn_positions(definition.attrs, definition.column_order)) {
  qv_loadall = true;
  qv_allowclicksort = false;
  qv_auto_go_top = true;
  qv_level = def_.level;
  // A line another station changed is taken as it now is, with what was
  // typed over it, for its next write.
  lock_.on_met([this](int what) {
    if (what == k_qv_changed) take_typed_over_now();
  });
  // 7 right of where the screen designs it: room for the frame strip.
  Left = def_.left + 7;
  Top = def_.top;
  Width = def_.width;
  Height = def_.height;
  all_.insert(all_.end(), def_.looked_up.begin(), def_.looked_up.end());
  for (const QVTrnAttr& at : all_) {
    a[at.var] = blank_of(at);
    char type = at.type == 'N' || at.type == 'D' || at.type == 'T' ? at.type : 'C';
    int width = at.width;
    // A drop-down's cell holds its entries' texts, its value beside them.
    bool drop = false;
    for (const QVTrnGridColumn& c : def_.columns)
      if (c.var == at.var)
        for (const auto& entry : c.entries) {
          drop = true;
          width = std::max(width, static_cast<int>(entry.second.size()));
        }
    fields.push_back({at.var, drop ? 'C' : type, width, at.decimals});
    if (drop) fields.push_back({value_field(at.var), type, at.width, at.decimals});
  }
  for (size_t i = 0; i < def_.columns.size(); ++i) {
    const QVTrnGridColumn& c = def_.columns[i];
    QVGridColumn& col = AddColumn(c.caption, c.var, c.width);
    col.ReadOnly = c.output;
    col.upper = c.upper;
    col.Enabled = !c.output;
    col.ForeColor = c.fore_color;
    col.noacc = c.output;
    col.HelpContextID = c.help_topic;
    int n = static_cast<int>(i) + 1;
    col.valid = [this, n] { return ValidCell(n); };
  }
}

const std::string& CQvSubTrn::attr_var(int column) const {
  return def_.columns[static_cast<size_t>(column - 1)].var;
}

int CQvSubTrn::last_column() const { return ColumnCount(); }

int CQvSubTrn::first_enterable() const {
  int c = next_enterable(1, 1);
  return c > 0 ? c : 1;
}

int CQvSubTrn::next_enterable(int column, int step) const {
  for (int c = column; c >= 1 && c <= ColumnCount(); c += step) {
    const QVGridColumn& col = columns[static_cast<size_t>(c - 1)];
    if (col.Enabled && !col.noacc) return c;
  }
  return 0;
}

const QVTrnAttr& CQvSubTrn::own_key(int i) const { return def_.attrs[first_own() + static_cast<size_t>(i) - 1]; }

std::vector<QVValue> CQvSubTrn::parent_key() const {
  std::vector<QVValue> key;
  if (parent) return parent->key();
  // The header's whole key: of two columns, its fixed part first.
  const QVTrnDefinition& header = trn_.definition();
  for (int i = 0; i < header.key_columns; ++i) {
    auto it = trn_.a.find(header.attrs[static_cast<size_t>(i)].var);
    key.push_back(it == trn_.a.end() ? QVValue(std::string()) : it->second);
  }
  return key;
}

std::vector<QVValue> CQvSubTrn::row_key() const {
  std::vector<QVValue> key;
  for (int i = 1; i <= def_.key_columns; ++i) key.push_back(a.at(own_key(i).var));
  return key;
}

bool CQvSubTrn::on_insert_row() const { return table && !table->eof() && is_insert_row(table->position()); }

bool CQvSubTrn::is_insert_row(int position) const {
  return table && qv_all_loaded && position == table->live_count();
}

// The work table.

void CQvSubTrn::CreateTemp() { CQvSubFile::CreateTemp(); }

void CQvSubTrn::LoadRec(int oper, int& err) {
  if (oper == 1) {
    if (!query_) query_.emplace(*def_.query, trn_.definition().module, 0);
    // The level's query names the key of the level above (the header's
    // query names it twice): its parameters take that key's columns in turn.
    std::vector<QVValue> above = parent_key();
    for (size_t p = 0; p < def_.query->params.size(); ++p) {
      size_t k = p % above.size();
      qv_trn_bind(*query_, static_cast<int>(p) + 1, def_.attrs[k], above[k]);
    }
    query_result_ = query_->fetch_first();
  } else {
    if (!query_ || query_result_ == k_qv_no_data) {
      err = 100;
      return;
    }
    query_result_ = query_->fetch_next();
  }
  if (query_result_ != k_qv_ok) {
    query_result_ = k_qv_no_data;
    query_->closable();
    err = 100;
    return;
  }
  for (size_t i = 0; i < def_.attrs.size(); ++i)
    if (at_[i] > 0) a[def_.attrs[i].var] = qv_trn_column(*query_, at_[i], def_.attrs[i]);
  LookUpRow();
  table->append();
  SaveTemp();
  ++qv_rec_loaded;
  err = 0;
}

std::string CQvSubTrn::entry_text(const QVTrnGridColumn& c, const QVValue& value) {
  for (const auto& [v, text] : c.entries)
    if (qv_equal_trimmed(v, value)) return text;
  return std::string();
}

const QVTrnGridColumn* CQvSubTrn::drop_down(const std::string& var) const {
  for (const QVTrnGridColumn& c : def_.columns)
    if (c.var == var && !c.entries.empty()) return &c;
  return nullptr;
}

void CQvSubTrn::store(const std::string& var, const QVValue& value) {
  const QVTrnGridColumn* c = drop_down(var);
  if (!c) {
    table->set(var, value);
    return;
  }
  table->set(var, entry_text(*c, value));
  table->set(value_field(var), value);
}

void CQvSubTrn::SaveTemp() {
  if (!table || table->eof()) return;
  for (const QVTrnAttr& at : all_) store(at.var, a[at.var]);
}

void CQvSubTrn::LoadVar() {
  if (!table) return;
  // A drop-down's value is the one kept beside its text, so that a value no
  // entry holds stays as it is.
  for (const QVTrnAttr& at : all_)
    a[at.var] = table->eof()       ? blank_of(at)
                : drop_down(at.var) ? from_table(table->get(value_field(at.var)))
                                    : from_table(table->get(at.var));
}

void CQvSubTrn::ClearRow() {
  for (size_t i = first_own(); i < all_.size(); ++i) a[all_[i].var] = blank_of(all_[i]);
  SaveTemp();
  notify_rows();
}

void CQvSubTrn::AppendRow() {
  if (!table) return;
  table->append();
  for (size_t i = first_own(); i < all_.size(); ++i) store(all_[i].var, blank_of(all_[i]));
}

void CQvSubTrn::ClearOutCtrls() {}

void CQvSubTrn::SaveKey() {
  saved_key_.clear();
  for (int i = 1; i <= def_.key_columns; ++i) {
    const std::string& var = own_key(i).var;
    saved_key_[var] = a[var];
  }
  saved_row_ = a;
}

void CQvSubTrn::RestoreKey() {
  for (const auto& [var, value] : saved_key_) {
    a[var] = value;
    if (table && !table->eof()) store(var, value);
  }
  notify_rows();
}

void CQvSubTrn::restore_row() {
  if (saved_row_.empty()) return;
  a = saved_row_;
  SaveTemp();
  notify_rows();
}

void CQvSubTrn::blank_non_key() {
  lock_.forget();
  for (size_t i = first_own() + static_cast<size_t>(def_.key_columns); i < all_.size(); ++i)
    a[all_[i].var] = blank_of(all_[i]);
}

void CQvSubTrn::LoadObj(int type) {
  if (type == 3 || type == 4) {
    // The rows shown are the stored ones: none is waiting to be written again.
    drop_undone();
    gone_line_.reset();
    said_gone_.clear();
    LoadSf(0);
    ClearOutCtrls();
    qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
    qv_lastvld1 = 0;
    qvinlvl = false;
    qv_field_saved = true;
    ActiveColumn = first_enterable();
    SaveKey();
    notify_move();
    return;
  }
  SaveTemp();
}

void CQvSubTrn::QVRefreshSf() {
  Mode mode = trn_.qv_mode;
  trn_.qv_mode = Mode::update;
  LoadSf(0);
  trn_.qv_mode = mode;
  SaveKey();
}

// The row just entered takes its mode as the level's entry does: by its
// existence read where the grid declares one, so that a row another
// station removed or stored again since the grid was loaded is a new or a
// stored one, whatever its place.
void CQvSubTrn::LoadGridRows() {
  if (qv_all_loaded) SetMode();
}

void CQvSubTrn::CalcSfMode() {
  if (!qv_all_loaded) return;
  qv_in_last_row = on_insert_row();
  trn_.SaveMode(qv_in_last_row ? Mode::insert : Mode::update);
}

void CQvSubTrn::SetMode() {
  if (!def_.existence) {
    CalcSfMode();
    return;
  }
  qv_in_last_row = on_insert_row();
  Statement exists(*def_.existence, trn_.definition().module, 0);
  bind_key(exists, 1);
  trn_.SaveMode(qv_level_exists(exists) ? Mode::update : Mode::insert);
}

void CQvSubTrn::UpdObj(Mode) {
  qvinlvl = false;
  qv_field_saved = true;
}

// Rows.

bool CQvSubTrn::BeforeRowColChange(bool row_change) {
  if (qv_destroy || !row_change) return true;
  SetInLvl(true);
  ResetGoto();
  qv_intchngfired = false;
  if (on_insert_row() && refused_new_) {
    // The new line a refused write left: changed since, it is completed and
    // written before the move, as an edit of any line is; else (or when
    // nothing was written) it stays as typed, among the lines to be written.
    if (!as_refused() && !GridValidObj(ColumnCount() + 1)) {
      notify_move();
      return false;
    }
    if (refused_new_) keep_refused_line();
  } else if (!on_insert_row() || trn_.qv_force_grid_vld) {
    // A key typed over on an existing row is undone; otherwise the row is
    // completed and written before the move.
    RestoreKey();
    if (!qv_key_modif) {
      refused_stored_.reset();
      leave_gone_ = false;
      if (!GridValidObj(ColumnCount() + 1)) {
        // A stored line refused with what the unit wrote before it (by the
        // store, or meeting another station's work) stays as typed among
        // the lines written again, and the move lands where the clerk
        // moved to; so does a line already said gone, never written again.
        // Any other refusal keeps him on the line.
        if (leave_gone_ && !trn_.released) {
          leave_gone_ = false;
          keep_gone_as_typed();
        } else if (!refused_stored_ || trn_.released) {
          notify_move();
          return false;
        } else {
          keep_refused_stored();
        }
      }
    } else {
      // Nothing of the edit is written: the row shows again what is stored.
      restore_row();
      qv_key_modif = qv_rec_modif = qv_ctrl_modif = false;
      qv_field_saved = true;
    }
  } else {
    // Leaving an unfinished new row drops what was typed.
    qv_key_modif = qv_rec_modif = qv_ctrl_modif = false;
    qv_field_saved = true;
    if (trn_.qv_mode == Mode::insert) ClearRow();
  }
  qv_can_changerow = false;
  BeforeRowChange();
  return true;
}

void CQvSubTrn::AfterRowColChange() {
  if (qv_destroy) return;
  qv_activerow = ActiveRow();
  AfterRowColChange1();
  qv_same_row = true;
}

void CQvSubTrn::AfterRowColChange1() {
  if (ActiveRow() != qv_old_row || qv_sf_delete) {
    qv_can_changerow = true;
    SF(3);
    SaveKey();
    LoadGridRows();
    qv_lastvld1 = 0;
    OnLineActivate();
  }
  AfterRowChange();
  SaveOldRow(ActiveRow());
  qv_sf_delete = false;
  notify_move();
}

// Actions.

void CQvSubTrn::Prompt() {
  if (trn_.qv_mode == Mode::display || !table || table->eof()) return;
  const QVTrnGridColumn& gc = def_.columns[static_cast<size_t>(ActiveColumn - 1)];
  if ((!gc.prompt && !gc.row_prompt) || gc.output) return;
  InteractiveChange();
  if (qv_validfailed) return;
  std::vector<QVValue> key_before = row_key();
  if (form) form->qv_load_key = false;
  if (gc.row_prompt) {
    gc.row_prompt(*this);
  } else {
    QVValue value = a[gc.var];
    gc.prompt(value);
    a[gc.var] = value;
  }
  if (form) form->qv_load_key = true;
  // A list hands its codes back at their width: the row keeps them trimmed.
  for (const QVTrnAttr& at : all_) a[at.var] = from_table(a[at.var]);
  SaveTemp();
  SetInLvl(true);
  qv_rec_modif = true;
  // The column is validated again with the value chosen; a key the list
  // changed is looked up again from the row's first column.
  qv_lastvld1 = ActiveColumn - 1;
  bool key_changed = false;
  std::vector<QVValue> key_after = row_key();
  for (size_t i = 0; i < key_after.size(); ++i)
    if (!qv_equal_trimmed(key_before[i], key_after[i])) key_changed = true;
  if (ActiveColumn == 1 || key_changed) qv_key_modif = true;
  if (key_changed) {
    qv_lastvld1 = 0;
    qv_goto = true;
  }
  notify_rows();
}

void CQvSubTrn::ConfirmRow() {
  if (trn_.qv_mode == Mode::display) return;
  qv_lastkey = qvkey::k_tab;
  if (!GridValidObj(ColumnCount() + 1)) {
    notify_move();
    return;
  }
  // What a refused write took back and is still on screen is stored with
  // the row, as typed, though the row itself holds no change.
  if (trn_.holds_undone()) {
    if (!trn_.WriteUndone(nullptr)) {
      notify_move();
      return;
    }
    qv_field_saved = true;
  }
  ActiveColumn = first_enterable();
  qv_lastvld1 = 0;
  if (form) form->focus_control(*this);
  notify_move();
}

void CQvSubTrn::DeleteRow() {
  if (trn_.qv_mode == Mode::display || !table) return;
  auto back_to_grid = [this] {
    if (form) form->focus_control(*this);
    notify_move();
  };
  if (!table->eof() && went_back_new()) {
    // A new line a refused write took back is a typed line: it leaves the
    // screen, and nothing is written for it.
    bool yes = false;
    qv_confw(def_.delete_question.empty() ? std::string(k_trn_delete_question) : def_.delete_question, yes);
    if (yes) drop_went_back_new();
    back_to_grid();
    return;
  }
  if (on_insert_row() || table->eof()) {
    back_to_grid();
    return;
  }
  if (trn_.qv_mode == Mode::insert) {
    // A line the grid shows as stored that its arrival found no row for:
    // another station deleted it meanwhile. Said gone, and taken off the
    // screen alone, the other lines as they stand.
    RestoreKey();
    if (def_.existence) {
      Statement exists(*def_.existence, trn_.definition().module, 0);
      bind_key(exists, 1);
      if (!qv_level_exists(exists)) {
        qv_errmw(k_trn_not_found_text);
        trn_.SaveMode(Mode::update);
        drop_from_screen();
      }
    }
    back_to_grid();
    return;
  }
  RestoreKey();
  if (said_gone(row_key())) {
    // A line another station deleted, already said gone: Eliminar asks as
    // ever, then takes it off the screen alone, the other lines as typed.
    bool yes = false;
    qv_confw(def_.delete_question.empty() ? std::string(k_trn_delete_question) : def_.delete_question, yes);
    if (yes) drop_from_screen();
    back_to_grid();
    return;
  }
  trn_.SaveMode(Mode::remove);
  auto reload = [this] {
    take_lock_row();
    SaveTemp();
    SaveKey();
    notify_rows();
  };
  // The line as the grid shows it, before what the clerk typed over it.
  auto changed = [this] {
    for (size_t i = first_own() + static_cast<size_t>(def_.key_columns); i < def_.attrs.size(); ++i) {
      const QVTrnAttr& at = def_.attrs[i];
      auto shown = saved_row_.find(at.var);
      if (at_[i] <= 0 || at.kept || shown == saved_row_.end()) continue;
      if (!qv_equal_trimmed(qv_trn_column(lock_.row(), at_[i], at), shown->second)) return true;
    }
    return false;
  };
  // A row takes nothing of other tables along.
  static const std::vector<QVTrnCascade> none;
  const bool deleted = qv_level_delete({.trn = trn_,
                                        .lock = lock_,
                                        .checks = def_.checks,
                                        .question = def_.delete_question,
                                        .module = trn_.definition().module,
                                        .table = def_.table,
                                        .bind_key = [this](Statement& s) { bind_key(s, 1); },
                                        .key_columns = first_own() + static_cast<size_t>(def_.key_columns),
                                        .lock_read = [this] { return lock_read(); },
                                        .back = [this] { trn_.SaveMode(Mode::update); },
                                        .gone =
                                            [this] {
                                              // Gone meanwhile: off the screen
                                              // alone, the lines typed kept.
                                              trn_.SaveMode(Mode::update);
                                              drop_from_screen();
                                            },
                                        .reload = reload,
                                        .before_delete = nullptr,
                                        .changed = changed,
                                        .cascades = none,
                                        .remove_alls = {},
                                        .remove = def_.remove,
                                        // What a refused write took back is
                                        // written first, as before any write
                                        // of the level: the delete joins it,
                                        // committed or dropped with it.
                                        .before_write = [this] { return trn_.WriteUndone(this); }});
  if (!deleted) {
    back_to_grid();
    return;
  }
  // The delete is committed at the screen's next commit point, closing included.
  trn_.qv_after_trn = 1;
  note_written(Mode::remove);
  if (def_.after_write) def_.after_write(*this, Mode::remove);
  SF(10);
  qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
  qv_lastvld1 = 0;
  AfterRowColChange1();
  qv_need_load = true;
  back_to_grid();
}

bool CQvSubTrn::typed_unwritten() const {
  return qv_rec_modif && qv_ctrl_modif && !qv_field_saved && table && !table->eof();
}

bool CQvSubTrn::AfterLevel() {
  if (trn_.qv_mode != Mode::display) {
    // Rows a refused write rolled back, not stored again: leaving them asks
    // first, and drops them (the rows shown as stored) only on Yes; closing
    // drops them without a question.
    const bool undone = has_undone();
    if (undone && !trn_.closing() && !trn_.CanExitRec(def_.level, k_trn_discard_text, false)) {
      if (!trn_.released) SetFocus();
      return false;
    }
    drop_undone();
    if (qv_rec_modif && table && !table->eof()) {
      // A row whose values the user changed and that is not written:
      // leaving the level asks first, as a header asks before its unsaved
      // values go (a key typed alone, as the header's, is no such change).
      // No keeps the row and every value as they stand, and the focus in
      // the cell it was in; closing the screen asked before it came here.
      if (typed_unwritten() && !trn_.closing() && !trn_.CanExitRec(def_.level, k_trn_discard_text, false)) {
        if (!trn_.released) SetFocus();
        return false;
      }
      // Dropped: the row shows what is stored.
      if (on_insert_row())
        ClearRow();
      else
        restore_row();
    }
    if (undone && !trn_.closing()) QVRefreshSf();
    // Nothing of the level stays unsaved.
    qv_field_saved = true;
    ClearOutCtrls();
    qv_lastvld1 = 0;
    qv_rec_modif = qv_key_modif = qv_ctrl_modif = false;
    qv_lastkey = 0;
  }
  return true;
}

}  // namespace brevant
