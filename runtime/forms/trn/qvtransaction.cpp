// The transaction screen: key read with lock, modes, level write, commit
// points, moves, delete with reference checks, keys, menu and closing.
#include "runtime/forms/trn/qvtransaction.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvhelpers.h"
#include "runtime/forms/model/qvmenubar.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/model/qvsubfile.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

// The form.

QVTransaction::QVTransaction(QVTrnDefinition definition)
    : QVForm("CT" + std::to_string(definition.object), definition.caption), def_(std::move(definition)),
      lock_(*this, [this](Statement& s) { bind_header_key(s, 1); }) {
  qv_trn_complete(def_);
  if (!def_.fields.empty() && def_.fields.front().range.declared()) {
    // The key's range comes before the key's own rule.
    const QVTrnField& k = def_.fields.front();
    def_.key_rule = [range = k.range, var = k.var, label = k.label,
                     rule = std::move(def_.key_rule)](QVTransaction& t) {
      if (!qv_check_range(range, t.number(var), label)) return false;
      return rule ? rule(t) : true;
    };
  }
  if (std::any_of(def_.fields.begin(), def_.fields.end(), [](const QVTrnField& f) { return f.lookup.declared(); })) {
    // A stored record shows its related records' values as they are now.
    def_.on_load = [load = std::move(def_.on_load)](QVTransaction& t) {
      for (const QVTrnField& f : t.definition().fields)
        if (f.lookup.declared()) t.LookUp(f, true);
      if (load) load(t);
    };
  }
  if (def_.held_key) {
    // Every key rule and load sees the held key, whatever a move or a typed
    // value put there: another key would carry one record's values under
    // another's.
    QVValue held = *def_.held_key;
    def_.key_rule = [held, rule = std::move(def_.key_rule)](QVTransaction& t) {
      t.hold_key();
      return rule ? rule(t) : true;
    };
    def_.on_load = [held, load = std::move(def_.on_load)](QVTransaction& t) {
      t.hold_key();
      if (load) load(t);
    };
  }
  lock_.on_met([this](int what) { met_header(what); });
  build();
  hold_key();
  if (def_.start_key) key() = *def_.start_key;
  // A key of two columns holds its first: the second is typed.
  if ((def_.held_key && def_.key_columns == 1) || def_.key_read_only) key_field->ReadOnly = true;
}

void QVTransaction::hold_key() {
  if (!def_.held_key) return;
  a[def_.attrs.front().var] = *def_.held_key;
}

int QVTransaction::bind_header_key(Statement& s, int first_parm) {
  for (int i = 0; i < def_.key_columns; ++i) {
    const QVTrnAttr& at = def_.attrs[static_cast<size_t>(i)];
    qv_trn_bind(s, first_parm + i, at, a[at.var]);
  }
  return first_parm + def_.key_columns;
}

QVTransaction::~QVTransaction() {
  if (!released) ReleaseAll();
}

QVValue QVTransaction::NewRecordKey() const {
  return def_.held_key && def_.key_columns == 1 ? *def_.held_key : key_attr().initial;
}

void QVTransaction::StartEvent() {
  if (def_.user_panel.shown()) {
    // The panel: who works where, today's date, and the company.
    panel = QVUserPanel();
    fill_user_panel(panel);
    title = panel.company;
    qv_date = clock().now().date;
    const QVValue values[] = {Decimal(panel.user), Decimal(panel.branch), panel.user_name,
                              panel.workstation, panel.branch_name, qv_date};
    for (size_t i = 0; i < panel_fields.size(); ++i) {
      panel_fields[i]->Value = values[i];
      panel_fields[i]->changed();
    }
    tooltips[def_.user_panel.workstation] = "Nombre de la Estación de Trabajo";
    tooltips[def_.user_panel.user_name] = "Nombre de Usuario para Qor";
    tooltips[def_.user_panel.branch_name] = "Sucursal Activa";
    tooltips[def_.user_panel.date] = "Fecha del Puesto";
  } else {
    qv_company_name(title);
  }
  title_field->Value = qv_rtrim(title);
  title_field->changed();
  program_field->Visible = false;
  tooltips[def_.title_control] = "Nombre de la Empresa";
  tooltips[help_button->Name] = "Ayuda sobre este Dialogo";
  tooltips[confirm->Name] = "Confirma la Información Ingresada";
  tooltips[close_button->Name] = "Vuelve al Dialogo Anterior";
  tooltips[delete_button->Name] = "Elimina Información";
  tooltips[first_button->Name] = "Va al Primer Registro";
  tooltips[next_button->Name] = "Va al Siguiente Registro";
  tooltips[previous_button->Name] = "Va al Registro Anterior";
  tooltips[last_button->Name] = "Va al Ultimo Registro";
  tooltips[select_button->Name] = "Panel de Selección";
  for (const QVTrnField& f : def_.fields)
    if (!f.tooltip.empty()) tooltips[f.control] = f.tooltip;
  for (const QVTrnAction& act : def_.actions)
    if (!act.tooltip.empty() && !act.button.empty()) tooltips[act.button] = act.tooltip;
}

void QVTransaction::Activate() {
  if (qv_init_activate) {
    program_field->Value = def_.program_name;
    SetEvent("START");
    StartEvent();
    EndEvent();
    if (released) return;
    InitLevels(def_.level);
    if (def_.display_only) {
      // Only the key, Close and the moves stay usable.
      qv_mode = Mode::display;
      for (QVControl* c : fields) c->Enabled = false;
      for (QVControl* c : {static_cast<QVControl*>(confirm), static_cast<QVControl*>(delete_button),
                           static_cast<QVControl*>(help_button)})
        c->Enabled = false;
    }
    if (fixed_mode()) {
      // The caller's mode: no record is loaded; the given key stands ready.
      amode = false;
      new_record(key());
      SaveMode(*def_.entry_mode);
      ShowRecord();
      if (def_.entry_mode == Mode::remove) {
        DeleteAtOpening();
        return;
      }
      QVForm::Activate();
      SetFKeys();
      qvtb_make().ShowMode();
      qvtb_status("");
      return;
    }
    // The record at or after the given key (or of that key alone), or a
    // new one with that key.
    // Opened on its key, the key's empty value (0, blanks) is no key: the
    // screen starts blank and waits for one, even where that code is stored.
    const bool no_key = def_.opens_on_key && qv_equal_trimmed(key(), key_attr().initial);
    if (!no_key && (!def_.opens_on_key || key_exists()) && MV(Move::from_key) == 0) {
      show_stored(Stored::found);  // a screen looking only stays in display
    } else {
      new_record(key());
      SaveMode(qv_mode == Mode::display ? Mode::display : Mode::insert);
      ShowRecord();
    }
    QVForm::Activate();
  }
  SetFKeys();
  qvtb_make().ShowMode();
  qvtb_status("");
}

void QVTransaction::PanelIdEvent() {
  if (qv_mode == Mode::display) return;
  program_field->Visible = !program_field->Visible;
}

void QVTransaction::SetFKeys() {
  auto& keys = QVApplication::get().key_bindings;
  keys["F2"] = "DoU122";
  keys["F5"] = "DoRefresh";
  keys["F7"] = "DoPrevious";
  keys["F8"] = "DoNext";
  for (const char* swallowed : {"F3", "F4", "F6", "F9", "F10", "F11", "F12"}) keys[swallowed] = "";
  for (const QVTrnField& f : def_.fields)
    if (f.prompt) keys["F4"] = "DoPrompt";
  auto grid_prompts = [&keys](const std::vector<QVTrnGridDefinition>& grids) {
    for (const QVTrnGridDefinition& g : grids)
      for (const QVTrnGridColumn& c : g.columns)
        if (c.prompt || c.row_prompt) keys["F4"] = "DoPrompt";
  };
  grid_prompts(def_.grids);
  // The single-record levels' fields and grids have theirs too.
  for (const QVTrnSubLevelDefinition& sd : def_.sublevels) {
    for (const QVTrnField& f : sd.fields)
      if (f.prompt) keys["F4"] = "DoPrompt";
    grid_prompts(sd.grids);
  }
  for (const QVTrnAction& act : def_.actions)
    if (!act.key.empty()) keys[act.key] = "Do" + act.name;
}

void QVTransaction::ResetFKeys() {
  auto& keys = QVApplication::get().key_bindings;
  for (const char* swallowed : {"F2", "F4", "F5", "F7", "F8"}) keys[swallowed] = "";
}

void QVTransaction::LoadMenuBar() { LoadStandardMenu(qvmenubar, true, MenuEvents()); }

std::vector<std::pair<std::string, std::string>> QVTransaction::MenuEvents() const {
  std::vector<std::pair<std::string, std::string>> own = {{"Panel Id On/Off", "U122"}};
  // An action with buttons on several pages is one entry.
  for (const QVTrnAction& act : def_.actions) {
    bool listed = false;
    for (const auto& entry : own) listed = listed || entry.second == act.name;
    if (!listed) own.emplace_back(act.menu.empty() ? act.caption : act.menu, act.name);
  }
  // The entries follow the events' numbers, whatever order the buttons
  // stand in.
  auto number = [](const std::string& name) { return std::atoi(name.c_str() + 1); };
  std::stable_sort(own.begin(), own.end(),
                   [&](const auto& x, const auto& y) { return number(x.second) < number(y.second); });
  return own;
}

// Records.

void QVTransaction::new_record(const QVValue& given) {
  QVValue key_value = given;  // may be the key attribute itself, blanked below
  for (const QVTrnAttr& at : def_.attrs) a[at.var] = at.initial;
  for (const QVTrnAttr& at : def_.looked_up) a[at.var] = at.initial;
  hold_key();
  key() = key_value;
  lock_.forget();
  kept_key_.reset();
  header_undone_.reset();
  gone_ = false;
  base_.clear();
}

void QVTransaction::take_row(const Statement& s) {
  // The row on screen is the one a write compares with, when it came from
  // the key's read.
  if (lock_.made() && &s == &lock_.row())
    lock_.taken();
  else
    lock_.forget();
  kept_key_.reset();
  header_undone_.reset();
  gone_ = false;
  for (size_t i = 0; i < def_.attrs.size(); ++i)
    a[def_.attrs[i].var] = qv_trn_column(s, static_cast<int>(i) + 1, def_.attrs[i]);
  keep_base();
}

void QVTransaction::keep_base() {
  base_.clear();
  for (const QVTrnAttr& at : def_.attrs) base_[at.var] = a[at.var];
}

void QVTransaction::header_written() {
  if (!unit_header_) unwritten_base_ = base_;
  keep_base();
}

bool QVTransaction::ShowAttr(QVControl& c) {
  auto* bound = dynamic_cast<QVTrnBoundField*>(&c);
  if (!bound) return false;
  bound->Show(a[bound->var]);
  c.LoadOld();
  c.qv_field_saved = true;
  c.qv_ctrl_modif = false;
  c.changed();
  return true;
}

void QVTransaction::ShowRecord() {
  // The single-record levels show the first record under the header's.
  for (QVSubLevel* s : sublevels) s->Load(3);
  for (QVControl* c : all_controls()) ShowAttr(*c);
  program_field->Value = def_.program_name;
  program_field->changed();
  // A record shown starts on the first page of the tab frame.
  if (frame) frame->ShowFirstPage();
  // The grid levels show the rows of the record now on screen (those under
  // a sub-level were loaded with its record).
  for (CQvSubTrn* g : grids)
    if (!g->parent) g->LoadObj(3);
  qv_is_updated = false;
  // Whatever is shown now, the key is validated (and read with its lock)
  // before any other field is.
  ValidateFrom(*key_field);
}

void QVTransaction::ValidateFrom(QVControl& control) { set_bookmark(control, false); }

void QVTransaction::ValidatedThrough(QVControl& control) { set_bookmark(control, true); }

void QVTransaction::set_bookmark(QVControl& control, bool counted) {
  const int before = counted ? 0 : 1;
  if (frame) {
    for (int p = 1; p <= frame->qvpagecount; ++p) {
      CQVTabPage& page = frame->QvPages(p);
      for (int pos = 1; pos <= page.count(); ++pos) {
        if (page.at(pos) != &control) continue;
        // On a page: the frame is stepped into, its earlier pages and the
        // page's earlier controls count as validated.
        qv_lastvld = frame->qvobjorder - 1;
        frame->qv_lastpgvld = p - 1;
        frame->qv_lastfdvld = pos - before;
        return;
      }
    }
  }
  qv_lastvld = control.qvobjorder - before;
}

void QVTransaction::ShowField(const std::string& control) {
  QVControl* c = find(control);
  auto* bound = dynamic_cast<QVTrnBoundField*>(c);
  if (!bound) return;
  bound->Show(a[bound->var]);
  c->LoadOld();
  c->changed();
}

bool QVTransaction::in_range(const QVTrnField& f) {
  return !f.range.declared() || qv_check_range(f.range, number(f.var), f.label);
}

bool QVTransaction::LookUp(const QVTrnField& f, bool quiet) { return chain_look_up(f.lookup, f.var, quiet); }

bool QVTransaction::chain_look_up(const QVTrnLookup& l, const std::string& var, bool quiet) {
  std::vector<QVTrnAttr> known = def_.attrs;
  known.insert(known.end(), def_.looked_up.begin(), def_.looked_up.end());
  for (const QVTrnSubLevelDefinition& sd : def_.sublevels) {
    known.insert(known.end(), sd.attrs.begin(), sd.attrs.end());
    known.insert(known.end(), sd.looked_up.begin(), sd.looked_up.end());
  }
  auto show = [this](const std::vector<std::string>& shows) {
    for (const QVTrnField& shown : def_.fields)
      for (const std::string& v : shows)
        if (shown.var == v) ShowField(shown.control);
    for (const QVTrnSubLevelDefinition& sd : def_.sublevels)
      for (const QVTrnField& shown : sd.fields)
        for (const std::string& v : shows)
          if (shown.var == v) ShowField(shown.control);
  };
  return qv_level_look_up({*this, a, known, def_.module, show}, l, var, quiet);
}

bool qv_lookup_empty(const QVValue& v) {
  return std::holds_alternative<Decimal>(v) ? qv_number(v) == Decimal(0) : qv_trim(qv_text(v)).empty();
}

bool qv_lookup_missing(const QVTrnLookup& l, const QVValue& v) {
  if (l.missing.empty()) return false;
  if (qv_lookup_empty(v) && !l.empty_too) return false;
  qv_errmw(l.missing);
  return true;
}

void QVTransaction::SetMode(ModeFrom, bool) {
  qv_mode_not_set = false;
  if (qv_mode == Mode::display) return;
  if (QVSubLevel* s = current_sublevel()) {
    s->SetMode();
    return;
  }
  if (fixed_mode()) {
    SaveMode(*def_.entry_mode, true);
    return;
  }
  // A record another station deleted keeps its mode: it is no new one.
  if (gone_) return;
  SaveMode(key_exists() ? Mode::update : Mode::insert);
}

bool QVTransaction::key_exists() {
  Statement exists(*def_.existence, def_.module, 0);
  bind_header_key(exists, 1);
  return qv_level_exists(exists);
}

int QVTransaction::lock_read() {
  return lock_.read(*def_.lock_read, def_.module, def_.attrs, static_cast<size_t>(def_.key_columns));
}

bool QVTransaction::ValidKey() {
  if (qv_mode == Mode::display) {
    // Looking only: the record at or after the typed key, without a lock.
    if (MV(Move::from_key) == 0) take_found();
    ShowRecord();
    return true;
  }
  program_field->Value = def_.program_name;
  QVValue typed = key();
  int r = lock_read();
  if (r == k_qv_locked) {
    qv_errmw(k_trn_locked_text);
    return false;
  }
  if (r == k_qv_ok && !HeldRecordRead()) return false;
  if (r == k_qv_no_data && kept_gone(typed)) {
    // The record another station deleted, its key read again: it stays on
    // screen as typed, in its mode, nothing said again.
    key_field->qv_field_saved = true;
    qvinlvl = true;
    return true;
  }
  if (fixed_mode() && r != k_qv_locked) {
    // The caller's mode decides what a key may do.
    Mode mode = *def_.entry_mode;
    if (r == k_qv_ok && mode == Mode::insert) {
      take_row(lock_.row());
      ShowRecord();
      qv_errmw(k_trn_exists_text);
      return false;
    }
    if (r == k_qv_no_data && mode != Mode::insert) {
      // A blank key is no code yet: the screen waits for one, silently.
      const auto* code = std::get_if<std::string>(&typed);
      if (!code || !qv_trim(*code).empty()) qv_errmw(k_trn_not_found_text);
      return false;
    }
    if (r == k_qv_no_data) {
      key_field->qv_field_saved = true;
      // A new record a refused write left on screen stays as typed.
      if (!kept_as_typed(typed)) {
        new_record(typed);
        ShowRecord();
      }
    } else if (mode == Mode::update) {
      key_field->qv_field_saved = true;
      // The record a refused write left on screen stays as typed.
      if (!kept_update(typed)) {
        if (CanExitRec(def_.level, k_trn_discard_text, false))
          show_stored(Stored::locked, true);
        else
          restore_key();
      }
    } else if (r != k_qv_ok) {
      return false;  // the data layer has shown its error
    }
    qvinlvl = true;
    return def_.key_rule ? def_.key_rule(*this) : true;
  }
  if (r == k_qv_ok && kept_update(typed)) {
    // The stored record a refused write left on screen, its key read again
    // (the grid left for the header): it stays as typed, nothing asked.
    key_field->qv_field_saved = true;
  } else if (r == k_qv_ok) {
    // The key itself is no unsaved change: only the other fields count.
    key_field->qv_field_saved = true;
    if (!CanExitRec(def_.level, k_trn_discard_text, false)) {
      restore_key();
      if (def_.key_kept) def_.key_kept(*this);
      return true;
    }
    show_stored(Stored::locked);
  } else if (r == k_qv_no_data) {
    // A new record with the typed key; a record on screen with unsaved
    // changes is left only when the user agrees, unless the screen drops them.
    key_field->qv_field_saved = true;
    if (kept_as_typed(typed)) {
      // The new record a refused write left on screen, its key read again:
      // it stays as typed, whatever the screen drops for another new key.
    } else if (!CanExitRec(def_.level, k_trn_discard_text, def_.new_key_drops_changes)) {
      restore_key();
      return true;
    } else {
      new_record(typed);
      SetMode(ModeFrom::end, true);
      ShowRecord();
    }
  } else {
    return false;  // the data layer has shown its error
  }
  qvinlvl = true;
  return def_.key_rule ? def_.key_rule(*this) : true;
}

void QVTransaction::show_stored(Stored from, bool keep_mode) {
  if (from == Stored::found)
    take_found();
  else
    take_row(lock_.row());
  if (!keep_mode) SaveMode(Mode::update);
  if (def_.on_load) def_.on_load(*this);
  ShowRecord();
}

void QVTransaction::restore_key() {
  key() = key_field->qv_oldvalue();
  key_field->Value = key();
  key_field->LoadOld();
  key_field->changed();
}

bool QVTransaction::HeldRecordRead() {
  // The header's key is the read's first column.
  static const std::vector<int> at{1};
  return qv_level_read_held(*this, lock_, def_.attrs, at);
}

// The level write and commits.

bool QVTransaction::WriteLevel() {
  if (qv_mode == Mode::display || !qvinlvl) return true;
  // A record another station deleted is not stored again, and each write
  // of it says why: nothing is left looking stored.
  if (gone_) {
    qv_errmw(k_trn_not_found_text);
    return false;
  }
  for (QVControl* c : fields) c->WriteObj(qv_mode);
  if (def_.after_confirm && !def_.after_confirm(*this)) return false;
  // A mode other than the three writes nothing.
  if (!mode_writes(qv_mode)) {
    UpdForm();
    return true;
  }
  qv_level_insert = qv_insert = qv_mode == Mode::insert;
  qv_after_trn = 1;
  qv_atrn_mode = qv_mode;
  // A header followed by its grid rows or sub-levels is committed with them:
  // on SQLite its writes are held to that commit, so that the database's
  // lock is not kept while the user works in the grid.
  if ((!grids.empty() || !sublevels.empty()) && qvconnected) QV_DB_HoldWritesToCommit(hconn_default);
  if (!WriteToTbl(qv_mode)) {
    ++header_refusals;
    qv_level_insert = qv_insert = false;
    qv_lastvld = 0;
    qv_after_trn = 0;
    UpdForm();
    return false;
  }
  header_written();
  unit_header_ = qv_atrn_mode;
  header_undone_.reset();
  kept_key_.reset();
  UpdForm();
  if (def_.after_write) def_.after_write(*this, qv_atrn_mode);
  // A step of the screen's own after the write refused the unit: the
  // header goes back with it, kept as typed.
  if (header_undone_) return false;
  for (QVControl* c : all_controls()) c->qv_field_saved = true;
  // The levels below whose writes a rollback undid go with the header.
  return WriteUndone(nullptr);
}

void QVTransaction::LockReleased() {
  lock_.released();
  lock_held_ = false;
  units_committed();
}

void QVTransaction::units_committed() {
  unit_header_.reset();
  lock_.committed();
  for (QVSubLevel* s : sublevels) s->Committed();
  for (CQvSubTrn* g : grids) g->Committed();
}

bool QVTransaction::WriteToTbl(Mode mode) {
  const auto& attrs = def_.attrs;
  const StatementDef* statement = qv_trn_write_statement(def_, mode);
  auto bind = [&](Statement& s) {
    if (mode == Mode::insert) {
      for (size_t i = 0; i < attrs.size(); ++i) qv_trn_bind(s, static_cast<int>(i) + 1, attrs[i], a[attrs[i].var]);
      return;
    }
    int parm = 0;
    if (mode == Mode::update)
      for (size_t i = static_cast<size_t>(def_.key_columns); i < attrs.size(); ++i)
        if (!attrs[i].kept) qv_trn_bind(s, ++parm, attrs[i], a[attrs[i].var]);
    bind_header_key(s, parm + 1);
  };
  return qv_trn_write_row(mode, statement, def_.module, bind, lock_);
}

bool QVTransaction::commit() {
  // Writes held to the commit that another station overtook are rolled
  // back, the header with its rows; the user is told as at a refused write.
  const int r = qv_trn_commit();
  if (r == k_qv_locked && qv_unit_overtaken()) {
    // Another station's commit overtook the unit: nothing of it is stored,
    // and the levels keep it as typed over what they meet as it now is, to
    // be written again.
    lock_held_ = false;
    MetOvertaken();
    return false;
  }
  if (r != k_qv_ok) {
    CommitRefused(r);
    return false;
  }
  lock_held_ = false;
  for (QVSubLevel* s : sublevels) s->LockLost();
  units_committed();
  // Stored: no record is kept as typed any more.
  if (!header_undone_) kept_key_.reset();
  return true;
}

void QVTransaction::CommitFollows(Mode mode) {
  if (qv_after_trn != 0) return;
  qv_after_trn = 1;
  qv_atrn_mode = mode;
}

void QVTransaction::NothingToWrite() {
  qv_after_trn = 1;
  qv_atrn_mode = Mode::update;
  qv_mode = Mode::none;  // writes nothing; the commit sets update back
}

bool QVTransaction::CommitWritten(Mode mode) {
  qv_atrn_mode = mode;
  const bool done = commit();
  qv_after_trn = 0;
  return done;
}

bool QVTransaction::commit_write() {
  const bool done = commit();
  qv_after_trn = 0;
  // A unit overtaken at its commit stored nothing to go on with.
  if (def_.after_trn && (done || !kept_key_)) def_.after_trn(*this, qv_atrn_mode);
  return done;
}

bool QVTransaction::CommitPoint(QVControl& arriving) {
  if (released) return false;
  if (QVSubLevel* s = sublevel_of(arriving.qv_level)) return s->Arrive(arriving);
  if (qv_after_trn != 0) {
    commit_write();
    if (released) return false;
    if (qv_atrn_mode != Mode::remove) SaveMode(qv_atrn_mode);
    // Working in the caller's mode, a committed update or delete ends the screen.
    if (fixed_mode() && (qv_atrn_mode == Mode::update || qv_atrn_mode == Mode::remove)) {
      qv_exit_gotfocus = true;
      ReleaseAll();
      return false;
    }
  }
  if (qv_level_insert) {
    qv_level_insert = qv_insert = false;
    if (def_.held_key && def_.key_columns == 1 && !fixed_mode()) {
      // A screen held on its record goes on with the record it has just
      // stored, read again: in update, so that a further change is written
      // over it instead of being refused as a second insert.
      ValidKey();
    } else {
      // Every inserted record is followed by a new empty one, whose key is
      // validated before anything else: the focus arriving at a later field
      // (a click, or the grid left there) validates the key and the fields
      // before that one as Tab through them does, and a key its rule
      // refuses takes the focus with its message.
      new_record(NewRecordKey());
      SaveMode(Mode::insert);
      ShowRecord();
      if (&arriving != key_field) return !GotFocusControl(arriving, *this) && !released;
      return true;
    }
    ValidateFrom(arriving);
  }
  return true;
}

bool QVTransaction::ConfirmAll() {
  if (QVSubLevel* s = current_sublevel()) {
    s->Confirm();
    return true;
  }
  if (!sublevels.empty()) {
    // The header is validated up to its write; the first sub-level's key
    // then takes the focus.
    int target = program_field->qvobjorder + 1;
    int r = ValidObj2(qv_lastvld, target, target);
    if (r >= 0) SetFocusEnabled(r, 0, -1, true, false);
    if (r != -1) return false;
    sublevels.front()->first_key()->SetFocus();
    return true;
  }
  int r = ValidObj2(qv_lastvld, confirm->qvobjorder, confirm->qvobjorder);
  if (r >= 0) {
    SetFocusEnabled(r, 0, -1, true, false);
    return false;
  }
  // A control on a page refused: it has taken the focus itself.
  if (r != -1) return false;
  // Written: a screen with grid levels goes on to its first grid, any other
  // back to the key.
  if (!grids.empty() && grids.front()->CanActivate()) {
    grids.front()->SetFocus();
    return true;
  }
  qv_lastvld = 0;
  key_field->SetFocus();
  return true;
}

void QVTransaction::DoEnter() {
  if (CQvSubTrn* g = current_grid()) {
    g->ConfirmRow();
    return;
  }
  ConfirmAll();
}

// Grid levels.

CQvSubTrn* QVTransaction::current_grid() const {
  for (CQvSubTrn* g : grids)
    if (g->qv_level == qv_curr_level) return g;
  return nullptr;
}

QVSubLevel* QVTransaction::current_sublevel() const { return sublevel_of(qv_curr_level); }

QVSubLevel* QVTransaction::sublevel_of(int level) const {
  for (QVSubLevel* s : sublevels)
    if (s->level() == level) return s;
  return nullptr;
}

bool QVTransaction::entered(int level) const {
  if (QVSubLevel* s = sublevel_of(level)) return s->qvinlvl;
  return qvinlvl;
}

void QVTransaction::mark_entered(int level) {
  if (QVSubLevel* s = sublevel_of(level))
    s->qvinlvl = true;
  else
    qvinlvl = true;
}

bool QVTransaction::AfterAllLevels(int level) {
  for (CQvSubTrn* g : grids)
    if (g->qv_level == level) return g->AfterLevel();
  if (QVSubLevel* s = sublevel_of(level)) return s->AfterLevel();
  return true;
}

bool QVTransaction::EnterHeader(QVControl& arriving) {
  if (released) return true;
  if (QVSubLevel* s = sublevel_of(arriving.qv_level)) return s->Enter(arriving);
  if (qv_curr_level == def_.level) return true;
  if (!AfterLevel2(qv_curr_level, def_.level)) return false;
  SetLevel(def_.level);
  qv_last_fld_lvl = def_.level;
  // The rows written at the grid level are committed as the focus reaches
  // the header.
  if (qv_after_trn != 0) {
    commit_write();
    if (released) return false;
    if (qv_atrn_mode != Mode::remove) SaveMode(qv_atrn_mode);
  }
  if (!qv_level_insert) SetMode(ModeFrom::end, true);
  // The header is validated again from its key.
  ValidateFrom(*key_field);
  return true;
}

// Moves.

int QVTransaction::take_found() {
  lock_.forget();  // shown from the navigation: no read to compare with
  kept_key_.reset();
  header_undone_.reset();
  gone_ = false;
  if (nav_found_) {
    a = nav_row_;
    keep_base();
  }
  return nav_found_ ? 0 : k_qv_no_data;
}

int QVTransaction::MV(Move op) {
  const QVTrnAttr& key_attr = this->key_attr();
  const int key_col = def_.key_columns;
  if (!nav_) nav_.emplace(*def_.navigation, def_.module, 0);
  Statement& s = *nav_;
  auto keyval = [&](const QVValue& v) { return qv_trim_text(v); };
  auto row = [&] {
    std::map<std::string, QVValue> r = a;
    for (size_t i = 0; i < def_.attrs.size(); ++i)
      r[def_.attrs[i].var] = qv_trn_column(s, static_cast<int>(i) + 1, def_.attrs[i]);
    return r;
  };
  auto less = [&](const QVValue& x, const QVValue& y) {
    if (key_attr.type == 'N') return std::get<Decimal>(x) < std::get<Decimal>(y);
    return qv_rtrim(std::get<std::string>(x)) < qv_rtrim(std::get<std::string>(y));
  };
  QVValue current = keyval(key());
  bool found = false;
  std::map<std::string, QVValue> taken;
  QVValue from = op == Move::first || op == Move::previous || op == Move::last ? key_attr.initial : current;
  // The fixed part of a two-column key, then where the moves start.
  for (int i = 0; i + 1 < key_col; ++i) qv_trn_bind(s, i + 1, def_.attrs[static_cast<size_t>(i)], a[def_.attrs[static_cast<size_t>(i)].var]);
  qv_trn_bind(s, key_col, key_attr, from);
  for (int r = s.fetch_first(); r == k_qv_ok; r = s.fetch_next()) {
    QVValue k = qv_trn_column(s, key_col, key_attr);
    if (op == Move::next && !less(current, k)) continue;
    // Previous: the last key below the current one, read forward.
    if (op == Move::previous && !less(k, current)) break;
    taken = row();
    found = true;
    if (op == Move::first || op == Move::next || op == Move::from_key) break;
  }
  s.closable();
  if (found) {
    nav_row_ = taken;
    nav_found_ = true;
    return 0;
  }
  return k_qv_no_data;
}

bool QVTransaction::move(Move op) {
  // At a sub-level the moves run within the header's record; at a grid
  // level they do nothing.
  if (QVSubLevel* s = current_sublevel()) return s->move_to(op);
  if (current_grid()) return false;
  key_field->SetFocus();
  if (!CanExitRec(def_.level, k_trn_discard_text, false)) return false;
  if (MV(op) != 0) return false;
  show_stored(Stored::found);
  return true;
}

void QVTransaction::DoFirst() { move(Move::first); }
void QVTransaction::DoNext() { move(Move::next); }
void QVTransaction::DoPrevious() { move(Move::previous); }
void QVTransaction::DoLast() { move(Move::last); }
void QVTransaction::DoSelect() {
  if (QVSubLevel* s = current_sublevel()) {
    s->Select();
    return;
  }
  if (current_grid()) return;
  if (def_.select && qv_mode != Mode::display) {
    QVValue chosen = select_key();
    // The chosen record is shown when it exists.
    if (MV(Move::from_key) == 0 && qv_equal_trimmed(nav_row_[key_attr().var], chosen) &&
        CanExitRec(def_.level, k_trn_discard_text, false))
      show_stored(Stored::found);
  }
  key_field->SetFocus();
}

QVValue QVTransaction::select_key() {
  QVValue chosen = key();
  def_.select(chosen);
  key_field->Value = chosen;
  key_field->changed();
  key_field->InteractiveChange();
  key() = chosen;
  key_field->qv_field_saved = true;
  return chosen;
}

bool QVTransaction::ShowSelected() {
  bool shown = false;
  if (qv_mode != Mode::display && def_.select) {
    select_key();
    if (MV(Move::from_key) == 0) {
      show_stored(Stored::found);
      shown = true;
    }
  }
  key_field->SetFocus();
  return shown;
}

void QVTransaction::DoPrompt() {
  if (qv_mode == Mode::display) return;
  QVControl* at = focused();
  if (!at) return;
  if (auto* g = dynamic_cast<CQvSubTrn*>(at)) {
    g->Prompt();
    return;
  }
  if (QVSubLevel* s = sublevel_of(at->qv_level)) {
    const QVTrnField* f = s->field_of(at->Name);
    auto* box = dynamic_cast<QVTrnText*>(at);
    if (!f || !f->prompt || !box) return;
    QVValue value = box->Value;
    qv_load_key = false;
    f->prompt(value);
    qv_load_key = true;
    if (auto* key = dynamic_cast<QVSubKey*>(box)) {
      // A key the list hands back is read and locked before any write.
      a[key->var] = value;
      s->PutKey(s->own_key());
      return;
    }
    box->Value = value;
    box->changed();
    box->InteractiveChange();
    box->LoadLocalVar();
    return;
  }
  for (const QVTrnField& f : def_.fields) {
    if (f.control != at->Name || !f.prompt) continue;
    auto* box = dynamic_cast<QVTrnText*>(at);
    if (!box) return;
    QVValue value = box->Value;
    qv_load_key = false;
    f.prompt(value);
    qv_load_key = true;
    // The field takes the answer; its rule runs when the focus leaves it.
    box->Value = value;
    box->changed();
    box->InteractiveChange();
    box->LoadLocalVar();
    return;
  }
}

// Deleting.

void QVTransaction::DoDelete() {
  if (CQvSubTrn* g = current_grid()) {
    g->DeleteRow();
    return;
  }
  if (QVSubLevel* s = current_sublevel()) {
    s->Delete();
    if (!released) s->first_key()->SetFocus();
    return;
  }
  if (fixed_mode()) {
    // Only a screen opened to delete deletes; whatever comes of it, it closes.
    if (def_.entry_mode == Mode::remove && qv_mode != Mode::display) {
      delete_record();
      close();
    } else if (!released) {
      key_field->SetFocus();
    }
    return;
  }
  delete_record();
  if (!released) key_field->SetFocus();
}

void QVTransaction::DeleteAtOpening() {
  qv_init_activate = false;
  int r = lock_read();
  if (r != k_qv_ok) {
    qv_errmw(r == k_qv_locked ? k_trn_locked_text : k_trn_not_found_text);
    close();
    return;
  }
  show_stored(Stored::locked, true);  // the mode stays remove
  delete_record();
  close();
}

bool QVTransaction::delete_record() {
  if (qv_mode == Mode::display) return false;
  if (qv_mode == Mode::insert) return false;
  SaveMode(Mode::remove);
  // The rows of the grid and single-record levels that go with the record.
  std::vector<const StatementDef*> remove_alls;
  for (const QVTrnGridDefinition& g : def_.grids) remove_alls.push_back(g.remove_all);
  for (const QVTrnSubLevelDefinition& s : def_.sublevels) remove_alls.push_back(s.remove_all);
  if (!qv_level_delete({.trn = *this,
                        .lock = lock_,
                        .checks = def_.checks,
                        .question = def_.delete_question,
                        .module = def_.module,
                        .table = def_.table,
                        .bind_key = [this](Statement& s) { bind_header_key(s, 1); },
                        .key_columns = static_cast<size_t>(def_.key_columns),
                        .lock_read = [this] { return lock_read(); },
                        .back = [this] { SaveMode(Mode::update); },
                        .gone = [this] { SetMode(ModeFrom::end, true); },
                        .reload =
                            [this] {
                              take_row(lock_.row());
                              ShowRecord();
                            },
                        .before_delete = nullptr,
                        .cascades = def_.cascades,
                        .remove_alls = remove_alls,
                        .remove = def_.remove,
                        .before_write = nullptr}))
    return false;
  UpdForm();
  qv_after_trn = 1;
  qv_atrn_mode = Mode::remove;
  commit_write();
  if (released) return true;
  // The record that followed the deleted one; a screen held on its key, or
  // one past the last record, shows the blank record of a new one instead:
  // nothing of another record stays on screen or goes into the next write.
  if (MV(Move::from_key) == 0)
    take_found();
  else
    new_record(NewRecordKey());
  hold_key();
  SetMode(ModeFrom::end, true);
  if (qv_mode == Mode::insert) new_record(key());
  if (qv_mode == Mode::update && def_.on_load) def_.on_load(*this);
  ShowRecord();
  return true;
}

bool QVTransaction::CommitPending() {
  if (qv_after_trn == 0) return true;
  const bool done = commit_write();
  return done && !released;
}

// Closing.

void QVTransaction::DoEscape() {
  // What a refused write left on screen as typed, not stored: Esc is Salir
  // wherever the focus is, the one question and what Salir does on each
  // answer.
  if (holds_typed() && (HoldsUnsaved(def_.level) || holds_undone_delete())) {
    close();
    return;
  }
  EscapeWithin();
}

void QVTransaction::EscapeWithin() {
  // At a grid level Esc goes back to the key of the level above it, at a
  // sub-level to the header's key.
  if (CQvSubTrn* g = current_grid()) {
    if (g->parent)
      g->parent->first_key()->SetFocus();
    else
      key_field->SetFocus();
    return;
  }
  if (current_sublevel()) {
    // A key that is never typed is passed over for the header's first
    // field that takes entry; with none, the screen closes.
    QVControl* to = key_field;
    if (key_field->ReadOnly) {
      to = nullptr;
      for (QVControl* c : fields)
        if (!to && c->qv_level == def_.level && c->CanActivate() && !c->ReadOnly) to = c;
    }
    if (to) {
      to->SetFocus();
      return;
    }
  }
  close();
}

void QVTransaction::ClickPassedField(QVControl& control) {
  if (control.qv_level == qv_curr_level) return;
  for (int i = control.TabIndex + qvctrlskip + 1; i <= count(); ++i) {
    QVControl* c = at(i);
    if (c->qv_level == control.qv_level && c->TabStop && c->CanActivate() && !c->qv_noacc_cond) {
      ClickControl(*c);
      return;
    }
  }
}

void QVTransaction::ReleaseAll() {
  if (released) return;
  // As closing does: a pending write is committed (on SQLite the unit held
  // to the commit ends with it) and a record only read for update is let
  // go. The step after a commit is the screen's, which is ending.
  if (qv_after_trn != 0 || lock_held_) {
    commit();
    qv_after_trn = 0;
  }
  QVForm::ReleaseAll();
}

void QVTransaction::close() {
  if (released) return;
  // A record a refused write left on screen, not stored, or a value the
  // clerk typed and never stored: leaving drops it only when he agrees.
  if (!may_leave()) return;
  closing_ = true;
  bool ended = AfterLevel2(qv_curr_level, -1);
  closing_ = false;
  if (!ended) return;
  // A pending write is committed; a record only read for update is let go
  // too, so that no lock outlives the screen. A commit refused (another
  // station's change or delete met, a write refused) stored nothing: when
  // it took back what the clerk typed, the screen stays open with it, its
  // message said, and the next way out asks before dropping it.
  // A clerk who typed nothing leaves at once, whatever another station did.
  if (qv_after_trn != 0) {
    const bool typed = unit_typed() || holds_undone();
    quiet_ = !typed;
    const bool stored = commit_write();
    quiet_ = false;
    if (released) return;
    if (!stored && typed && holds_typed() && undone_typed()) return;
  } else if (lock_held_) {
    commit();
  }
  lock_.closable();
  if (nav_) nav_->closable();
  ResetFKeys();
  qv_exit_gotfocus = true;
  ReleaseAll();
}

}  // namespace brevant
