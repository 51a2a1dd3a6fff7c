// The transaction screen: key read with lock, modes, level write, commit
// points, moves, delete with reference checks, keys, menu and closing.
#include "runtime/forms/trn/qvtransaction.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvmenubar.h"
#include "runtime/forms/panels/qvmodules.h"
#include "runtime/forms/trn/qvsublevel.h"
#include "runtime/forms/model/qvsubfile.h"
#include "runtime/forms/trn/qvsubtrn.h"
#include "runtime/forms/panels/qvworkpanel.h"
#include "runtime/support/operator.h"
#include "runtime/support/picture.h"
#include "runtime/support/qvmsg.h"

namespace brevant {

namespace {

bool nav_key(int key) {
  return key == qvkey::k_ctrl_home || key == qvkey::k_ctrl_pgup || key == qvkey::k_ctrl_pgdn ||
         key == qvkey::k_ctrl_end;
}

// Ctrl+Home, Ctrl+PgUp, Ctrl+PgDn and Ctrl+End move between records.
bool run_nav_key(QVTransaction& trn, int key) {
  switch (key) {
    case qvkey::k_ctrl_home: trn.DoFirst(); return true;
    case qvkey::k_ctrl_pgup: trn.DoPrevious(); return true;
    case qvkey::k_ctrl_pgdn: trn.DoNext(); return true;
    case qvkey::k_ctrl_end: trn.DoLast(); return true;
    default: return false;
  }
}

// An action's button: taking the focus for its click, it does not become
// the control the focus goes back to once the action ran.
class QVTrnActionButton : public CQVCommandButton {
 public:
  using CQVCommandButton::CQVCommandButton;
  bool GotFocus() override {
    int last = form ? form->qv_last_focus : 0;
    bool took = CQVCommandButton::GotFocus();
    if (form) form->qv_last_focus = last;
    return took;
  }
};

}  // namespace

std::string qv_module_key(const QVModule& m, const std::string& argument, QVValue& key) {
  char type = m.key_type;
  int width = m.key_width, decimals = m.key_decimals;
  std::string name = m.key_name;
  if (m.screen) {
    std::unique_ptr<QVTransaction> screen = m.screen();
    const QVTrnDefinition& d = screen->definition();
    const QVTrnAttr& at = d.attrs.front();
    type = at.type;
    width = at.width;
    decimals = at.decimals;
    if (!d.fields.empty()) name = d.fields.front().range.name.empty() ? qv_trim(d.fields.front().label)
                                                                      : d.fields.front().range.name;
    screen->ReleaseAll();
  }
  if (type == 0) {
    // A list takes no key: what it is given is its caller's value as it came.
    key = argument;
    return std::string();
  }
  QVValue value = argument;
  if (type == 'N') {
    std::optional<Decimal> n = Decimal::parse(qv_trim(argument));
    if (!n) return k_qv_not_a_number_text;
    value = *n;
  }
  if (!qv_column_takes(type, width, decimals, value)) return qv_range_text(name);
  key = value;
  return std::string();
}

void qv_trn_complete(QVTrnDefinition& d) {
  const QVTrnStatementIds& ids = d.ids;
  const size_t k = static_cast<size_t>(d.key_columns);
  if (!d.lock_read && ids.lock_read) d.lock_read = &qv_trn_select(ids.lock_read, d.table, d.attrs, k, true);
  if (!d.navigation && ids.navigation)
    d.navigation = &qv_trn_navigation(ids.navigation, d.table, d.attrs, ids.navigation_rows, k);
  if (!d.existence && ids.existence) d.existence = &qv_trn_select(ids.existence, d.table, d.attrs, k, false);
  if (!d.insert && ids.insert) d.insert = &qv_trn_insert(ids.insert, d.table, d.attrs);
  if (!d.update && ids.update) d.update = qv_trn_update(ids.update, d.table, d.attrs, k);
  if (!d.remove && ids.remove) d.remove = &qv_trn_delete(ids.remove, d.table, d.attrs, k);
  for (QVTrnCheck& c : d.checks)
    if (!c.statement && c.sql)
      c.statement = &qv_trn_exists(c.id, c.sql, qv_trn_binds({d.attrs.begin(), d.attrs.begin() + static_cast<long>(k)}));
  // A grid's rows start with the key of the level above: the header's
  // whole key, or the sub-level's.
  auto complete_grid = [](QVTrnGridDefinition& g, int parent_keys) {
    g.parent_keys = parent_keys;
    size_t keys = static_cast<size_t>(g.key_columns + parent_keys);
    for (QVTrnCheck& c : g.checks)
      if (!c.statement && c.sql)
        c.statement = &qv_trn_exists(c.id, c.sql,
                                     qv_trn_binds({g.attrs.begin(), g.attrs.begin() + std::min(keys, g.attrs.size())}));
    const QVTrnGridStatementIds& gi = g.ids;
    if (!g.query && gi.query)
      g.query = parent_keys == 1 ? &qv_trn_rows_of(gi.query, g.table, g.attrs, keys, gi.query_rows)
                                 : &qv_trn_rows_under(gi.query, g.table, g.attrs, static_cast<size_t>(parent_keys),
                                                      keys, gi.query_rows);
    if (!g.lock_read && gi.lock_read) g.lock_read = &qv_trn_select(gi.lock_read, g.table, g.attrs, keys, true);
    if (!g.existence && gi.existence) g.existence = &qv_trn_select(gi.existence, g.table, g.attrs, keys, false);
    if (!g.insert && gi.insert) g.insert = &qv_trn_insert(gi.insert, g.table, g.attrs);
    if (!g.update && gi.update) g.update = qv_trn_update(gi.update, g.table, g.attrs, keys);
    if (!g.remove && gi.remove) g.remove = &qv_trn_delete(gi.remove, g.table, g.attrs, keys);
    if (!g.remove_all && gi.remove_all)
      g.remove_all = &qv_trn_delete(gi.remove_all, g.table, g.attrs, static_cast<size_t>(parent_keys));
  };
  for (QVTrnGridDefinition& g : d.grids) complete_grid(g, d.key_columns);
  for (QVTrnSubLevelDefinition& s : d.sublevels) {
    const QVTrnSubLevelStatementIds& si = s.ids;
    size_t keys = static_cast<size_t>(s.key_columns) + 1;
    if (!s.lock_read && si.lock_read) s.lock_read = &qv_trn_select(si.lock_read, s.table, s.attrs, keys, true);
    if (!s.navigation && si.navigation)
      s.navigation = &qv_trn_rows_under(si.navigation, s.table, s.attrs, 1, keys, si.navigation_rows);
    if (!s.existence && si.existence) s.existence = &qv_trn_select(si.existence, s.table, s.attrs, keys, false);
    if (!s.insert && si.insert) s.insert = &qv_trn_insert(si.insert, s.table, s.attrs);
    if (!s.update && si.update) s.update = qv_trn_update(si.update, s.table, s.attrs, keys);
    if (!s.remove && si.remove) s.remove = &qv_trn_delete(si.remove, s.table, s.attrs, keys);
    if (!s.remove_all && si.remove_all) s.remove_all = &qv_trn_delete(si.remove_all, s.table, s.attrs, 1);
    for (QVTrnCheck& c : s.checks)
      if (!c.statement && c.sql)
        c.statement = &qv_trn_exists(c.id, c.sql, qv_trn_binds({s.attrs.begin(), s.attrs.begin() + keys}));
    for (QVTrnGridDefinition& g : s.grids) complete_grid(g, s.key_columns + 1);
  }
}

std::vector<std::pair<std::string, const StatementDef*>> QVTrnDefinition::statements() const {
  std::vector<std::pair<std::string, const StatementDef*>> all;
  auto add = [&all](const std::string& role, const StatementDef* s) {
    if (s) all.emplace_back(role, s);
  };
  add("lock read", lock_read);
  add("navigation", navigation);
  add("existence", existence);
  add("insert", insert);
  add("update", update);
  add("delete", remove);
  for (const QVTrnCheck& c : checks) add("check" + c.display, c.statement);
  for (const QVTrnCascade& c : cascades) {
    add(c.table + " rows", c.rows);
    add(c.table + " lock read", c.lock_read);
    add(c.table + " delete", c.remove);
  }
  for (const QVTrnSubLevelDefinition& s : sublevels) {
    add(s.table + " lock read", s.lock_read);
    add(s.table + " navigation", s.navigation);
    add(s.table + " existence", s.existence);
    add(s.table + " insert", s.insert);
    add(s.table + " update", s.update);
    add(s.table + " delete", s.remove);
    add(s.table + " delete all", s.remove_all);
    for (const QVTrnCheck& c : s.checks) add(s.table + " check" + c.display, c.statement);
    for (const QVTrnCascade& c : s.cascades) {
      add(c.table + " rows", c.rows);
      add(c.table + " lock read", c.lock_read);
      add(c.table + " delete", c.remove);
    }
  }
  std::vector<const QVTrnGridDefinition*> every_grid;
  for (const QVTrnGridDefinition& g : grids) every_grid.push_back(&g);
  for (const QVTrnSubLevelDefinition& s : sublevels)
    for (const QVTrnGridDefinition& g : s.grids) every_grid.push_back(&g);
  for (const QVTrnGridDefinition* gp : every_grid) {
    const QVTrnGridDefinition& g = *gp;
    add(g.table + " query", g.query);
    add(g.table + " lock read", g.lock_read);
    add(g.table + " existence", g.existence);
    add(g.table + " insert", g.insert);
    add(g.table + " update", g.update);
    add(g.table + " delete", g.remove);
    add(g.table + " delete all", g.remove_all);
    for (const QVTrnCheck& c : g.checks) add(g.table + " check" + c.display, c.statement);
  }
  return all;
}

namespace {

std::function<void(QVUserPanel&)>& user_panel_source() {
  static std::function<void(QVUserPanel&)> source;
  return source;
}

}  // namespace

void set_user_panel_source(std::function<void(QVUserPanel&)> source) { user_panel_source() = std::move(source); }

void fill_user_panel(QVUserPanel& panel) {
  if (user_panel_source())
    user_panel_source()(panel);
  else
    qv_company_name(panel.company);
}

// Fields.

QVTrnText::QVTrnText(std::string name, QVTransaction& trn, std::string v, QVValue initial, bool up)
    : CQVTextBox(std::move(name), std::move(initial)), var(std::move(v)), upper(up), trn_(trn) {}

bool QVTransaction::FieldGotFocus(QVControl& field, const std::string& var, const std::function<bool()>& base) {
  if (!EnterHeader(field)) return false;
  if (fixed_mode() && !released) SetMode("", "");
  // Named before the arrival, which may pass the focus on to a field that
  // names itself; a refused arrival names the one before again.
  std::string before = qv_cursor;
  qv_cursor = var;
  if (!base()) {
    if (qv_cursor == var) qv_cursor = before;
    return false;
  }
  CommitPoint(field);
  return true;
}

bool QVTransaction::FieldValid(QVControl& field) {
  field.WriteObj(qv_mode);
  if (qv_mode == "DSP" || !entered(field.qv_level)) return true;
  return field.rules.valid ? field.rules.valid() : true;
}

bool QVTrnText::GotFocus() {
  return trn_.FieldGotFocus(*this, var, [this] { return CQVTextBox::GotFocus(); });
}

void QVTrnText::Show(const QVValue& value) {
  const auto* t = std::get_if<std::string>(&value);
  Value = t && output && upper ? QVValue(qv_upper(*t)) : value;
}

void QVTrnText::WriteObj(const std::string&) {
  if (!(output && upper)) trn_.a[var] = Value;
}
void QVTrnText::LoadLocalVar() {
  if (!(output && upper)) trn_.a[var] = Value;
}

void QVTrnText::type_text(const std::string& t) {
  if (int_digits >= 0) {
    // A number wider than the mask is not taken: the column could not hold it.
    QVValue v = parse(t);
    if (const auto* d = std::get_if<Decimal>(&v)) {
      Decimal limit(1);
      for (int i = 0; i < int_digits; ++i) limit = limit * Decimal(10);
      Decimal magnitude = *d < Decimal(0) ? Decimal(0) - *d : *d;
      if (magnitude >= limit) {
        changed();
        return;
      }
    }
  }
  CQVTextBox::type_text(upper ? qv_upper(t) : t);
  trn_.mark_entered(qv_level);
}

int QVTrnText::KeyPress(int key) {
  if (nav_key(key)) return run_nav_key(trn_, key) ? 0 : key;
  return CQVTextBox::KeyPress(key);
}

bool QVTrnText::ValidObj() {
  if (trn_.qv_mode != "DSP" && !number_typed_ok()) return false;
  return trn_.FieldValid(*this);
}

// Looking only, leaving the key shows the record at or after it.
bool QVTrnKey::LostFocus() {
  bool left = QVTrnText::LostFocus();
  if (left && trn_.qv_mode == "DSP" && !trn_.released) trn_.ValidKey();
  return left;
}

bool QVTrnKey::ValidObj() {
  if (!number_typed_ok()) return false;
  WriteObj(trn_.qv_mode);
  return trn_.ValidKey();
}

QVTrnCombo::QVTrnCombo(std::string name, QVTransaction& trn, std::string v)
    : CQvComboBox(std::move(name)), var(std::move(v)), trn_(trn) {}

bool QVTrnCombo::GotFocus() {
  return trn_.FieldGotFocus(*this, var, [this] { return CQvComboBox::GotFocus(); });
}

void QVTrnCombo::Show(const QVValue& value) { shows_stored_ = SetValue(value); }
void QVTrnCombo::WriteObj(const std::string&) {
  if (taken()) trn_.a[var] = GetValue();
}
void QVTrnCombo::LoadLocalVar() {
  if (taken()) trn_.a[var] = GetValue();
}

int QVTrnCombo::KeyPress(int key) {
  if (nav_key(key)) return run_nav_key(trn_, key) ? 0 : key;
  return CQvComboBox::KeyPress(key);
}

bool QVTrnCombo::ValidObj() { return trn_.FieldValid(*this); }

void QVTrnCombo::InteractiveChange() {
  shows_stored_ = true;
  CQvComboBox::InteractiveChange();
}

QVTrnCheckBox::QVTrnCheckBox(std::string name, QVTransaction& trn, std::string v,
                             const std::vector<std::string>& values)
    : CQvCheckBox(std::move(name)), var(std::move(v)), trn_(trn) {
  for (const std::string& value : values) AddData(value);
  InitControl();
}

void QVTrnCheckBox::Show(const QVValue& value) {
  // A value of neither state leaves the box as it was.
  if (ValToText(value) < 2) SetValue(value);
}

bool QVTrnCheckBox::GotFocus() {
  return trn_.FieldGotFocus(*this, var, [this] { return CQvCheckBox::GotFocus(); });
}

// A stored value of neither state stays until the box is clicked or left,
// so that the field's rule sees it.
void QVTrnCheckBox::WriteObj(const std::string&) {
  if (ValToText(trn_.a[var]) < 2) trn_.a[var] = GetValue();
}
void QVTrnCheckBox::LoadLocalVar() { trn_.a[var] = GetValue(); }

int QVTrnCheckBox::KeyPress(int key) {
  if (nav_key(key)) return run_nav_key(trn_, key) ? 0 : key;
  return CQvCheckBox::KeyPress(key);
}

bool QVTrnCheckBox::ValidObj() { return trn_.FieldValid(*this); }

std::string qv_long_text(const std::string& text, int limit) {
  std::string t = text.substr(0, text.find('\0'));
  if (limit > 0 && static_cast<int>(t.size()) > limit) {
    // Cut on a character's first byte, so that no half of a UTF-8
    // character stays behind.
    size_t cut = static_cast<size_t>(limit);
    while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
    t.resize(cut);
  }
  return t;
}

QVTrnEdit::QVTrnEdit(std::string name, QVTransaction& trn, std::string v)
    : CQVEditBox(std::move(name)), var(std::move(v)), trn_(trn) {}

bool QVTrnEdit::GotFocus() {
  return trn_.FieldGotFocus(*this, var, [this] { return CQVEditBox::GotFocus(); });
}

void QVTrnEdit::WriteObj(const std::string&) { trn_.a[var] = Value; }
void QVTrnEdit::LoadLocalVar() { trn_.a[var] = Value; }

void QVTrnEdit::type_text(const std::string& t) {
  CQVEditBox::type_text(qv_long_text(t, MaxLength));
  trn_.mark_entered(qv_level);
}

int QVTrnEdit::KeyPress(int key) {
  if (nav_key(key)) return run_nav_key(trn_, key) ? 0 : key;
  return CQVEditBox::KeyPress(key);
}

bool QVTrnEdit::ValidObj() { return trn_.FieldValid(*this); }

QVTrnWrite::QVTrnWrite(std::string name, QVTransaction& trn)
    : CQVTextBox(std::move(name), std::string()), trn_(trn) {}

bool QVTrnWrite::ValidObj() { return trn_.WriteLevel(); }

QVTrnConfirm::QVTrnConfirm(std::string name, QVTransaction& trn)
    : CQVCommandButton(std::move(name)), trn_(trn) {}

bool QVTrnConfirm::GotFocus() {
  // The mouse only gives the button the focus; its click confirms.
  if (!form || (form->qv_frmreadkey != qvkey::k_tab && form->qv_frmreadkey != qvkey::k_enter))
    return CQVCommandButton::GotFocus();
  form->qv_frmreadkey = 0;
  trn_.ConfirmAll();
  return false;
}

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

Decimal QVTransaction::number(const std::string& var) const {
  auto it = a.find(var);
  if (it == a.end()) return Decimal(0);
  const auto* d = std::get_if<Decimal>(&it->second);
  return d ? *d : Decimal(0);
}

std::string QVTransaction::text(const std::string& var) const {
  auto it = a.find(var);
  if (it == a.end()) return std::string();
  const auto* s = std::get_if<std::string>(&it->second);
  return s ? *s : std::string();
}

CQVTabPage& QVTransaction::frame_page(int page) {
  if (!frame) {
    frame = &Add<CQVTab>("pgfCT" + std::to_string(def_.object));
    frame->Left = def_.frame_left;
    frame->Top = def_.frame_top;
    frame->Width = def_.frame_width;
    frame->Height = def_.frame_height;
    for (size_t i = 0; i < def_.pages.size(); ++i)
      frame->QvAddPage(static_cast<int>(i) + 1, "Page" + std::to_string(i + 1)).Caption = def_.pages[i];
  }
  return frame->QvPages(page);
}

const QVTrnAttr& QVTransaction::attr_of(const std::string& var) const {
  for (const QVTrnAttr& at : def_.attrs)
    if (at.var == var) return at;
  for (const QVTrnAttr& at : def_.looked_up)
    if (at.var == var) return at;
  for (const QVTrnSubLevelDefinition& sd : def_.sublevels) {
    for (const QVTrnAttr& at : sd.attrs)
      if (at.var == var) return at;
    for (const QVTrnAttr& at : sd.looked_up)
      if (at.var == var) return at;
  }
  return def_.attrs.front();
}

namespace {

void place_field(QVControl& c, const QVTrnField& f) {
  c.Left = f.left;
  c.Top = f.top;
  c.Width = f.width;
  c.Height = f.height;
  c.ForeColor = f.fore_color;
}

// A number field's places: the column's, or its picture's.
void number_places(QVTrnText& box, const QVTrnAttr& at, const QVTrnField& f) {
  box.typed_range.name = f.range.name.empty() ? qv_trim(f.label) : f.range.name;
  box.decimals = at.type == 'N' ? at.decimals : -1;
  if (at.type == 'N') box.int_digits = at.width - at.decimals;
  box.MaxLength = at.type == 'C' ? at.width : 0;
  if (at.type == 'D') box.picture = f.mask;
  if (at.type == 'N' && !f.mask.empty()) {
    box.picture = f.mask;
    box.int_digits = qv_picture_digits(f.mask);
    box.decimals = qv_picture_decimals(f.mask);
  }
}

}  // namespace

QVControl& QVTransaction::make_field(const QVTrnField& f, const QVTrnAttr& at, int level,
                                     const std::function<CQVTabPage&(int)>& page, QVSubLevel* sub, bool sub_key) {
  auto add = [&]<class T, class... Args>(std::type_identity<T>, Args&&... args) -> T& {
    if (f.page <= 0 || sub_key) return Add<T>(std::forward<Args>(args)...);
    return page(f.page).template Add<T>(std::forward<Args>(args)...);
  };
  QVControl* c = nullptr;
  if (sub_key) {
    auto& box = add(std::type_identity<QVSubKey>{}, f.control, *this, *sub, f, at.initial);
    number_places(box, at, f);
    c = &box;
  } else if (!f.entries.empty()) {
    auto& combo = add(std::type_identity<QVTrnCombo>{}, f.control, *this, f.var);
    for (const auto& [value, shown] : f.entries) combo.AddData(value, shown);
    combo.InitControl();
    combo.SetValue(at.initial);
    if (f.click_validates)
      combo.rules.click = [this, &combo] {
        if (qv_mode != "INS" && qv_mode != "UPD") return;
        // Passed, it counts as validated; refused, it is validated again
        // when it is left, even after an earlier choice that passed.
        if (combo.ValidObj())
          ValidatedThrough(combo);
        else
          ValidateFrom(combo);
      };
    c = &combo;
  } else if (!f.check_values.empty()) {
    auto& box = add(std::type_identity<QVTrnCheckBox>{}, f.control, *this, f.var, f.check_values);
    box.Caption = f.label;
    box.Show(at.initial);
    c = &box;
  } else if (at.type == 'M') {
    auto& edit = add(std::type_identity<QVTrnEdit>{}, f.control, *this, f.var);
    edit.MaxLength = at.width;
    edit.Value = qv_text(at.initial);
    c = &edit;
  } else {
    auto& box = add(std::type_identity<QVTrnText>{}, f.control, *this, f.var, at.initial, f.upper);
    number_places(box, at, f);
    box.output = f.output;
    c = &box;
  }
  c->qv_level = level;
  if (f.output) c->Enabled = false;
  if (f.skip) c->rules.when = [this, &f] { return !f.skip(*this); };
  place_field(*c, f);
  c->HelpContextID = f.help_topic;
  if (!sub_key && (f.rule || f.range.declared() || f.lookup.declared())) {
    c->rules.valid = [this, &f] {
      if (!f.lookup.before_range && !in_range(f)) return false;
      if (f.lookup.declared() && !LookUp(f, false)) return false;
      if (f.lookup.before_range && !in_range(f)) return false;
      return f.rule ? f.rule(*this) : true;
    };
  }
  return *c;
}

void QVTransaction::build() {
  Width = def_.width;
  Height = def_.height;
  qvhelpcontextid = def_.help_context ? def_.help_context : def_.object;
  DeclareLevel(def_.level, 0);
  qv_curr_level = def_.level;
  for (const QVTrnAttr& at : def_.attrs) a[at.var] = at.initial;
  for (const QVTrnAttr& at : def_.looked_up) a[at.var] = at.initial;
  const std::string obj = "CT" + std::to_string(def_.object);

  banner = &Add<CQVImage>("Image1", "trnchica.bmp");
  banner->Left = 0;
  banner->Top = 0;
  banner->Width = def_.width;
  banner->Height = 36;
  // The button frame; a user panel takes the row above it.
  const int frame_top = def_.user_panel.shown() ? 66 : 44;
  CQVRect& frame = Add<CQVRect>("Shape1");
  frame.Left = def_.width - 96;
  frame.Top = frame_top;
  frame.Width = 88;
  frame.Height = def_.height - 16 - frame_top;
  qvctrlskip = 2;

  std::vector<std::pair<std::string, const QVTrnField*>> labels;
  bool first = true;
  for (const QVTrnField& f : def_.fields) {
    const QVTrnAttr& at = attr_of(f.var);
    QVControl* c = nullptr;
    if (first) {
      auto add_header = [&] {
        title_field = &Add<CQVTextBox>(def_.title_control, std::string());
        title_field->qv_level = def_.level;
        title_field->Enabled = false;
        title_field->Left = 8;
        title_field->Top = 8;
        title_field->Width = 300;
        title_field->Height = 20;
        add_user_panel();
      };
      // A key on a page of the tab frame: the header's display fields come
      // before the frame in validation order; else the header's company
      // name follows the key.
      if (f.page > 0) add_header();
      key_field = &add_field<QVTrnKey>(f.page, f.control, *this, f.var, at.initial, f.upper);
      number_places(*key_field, at, f);
      c = key_field;
      c->qv_level = def_.level;
      if (f.output) c->Enabled = false;
      if (f.skip) c->rules.when = [this, &f] { return !f.skip(*this); };
      place_field(*c, f);
      if (f.rule) c->rules.valid = [this, rule = f.rule] { return rule(*this); };
      if (f.page <= 0) add_header();
    } else {
      c = &make_field(f, at, def_.level, [this](int page) -> CQVTabPage& { return frame_page(page); }, nullptr,
                      false);
      fields.push_back(c);
    }
    if (!f.label.empty() && f.check_values.empty()) labels.emplace_back(f.control, &f);
    first = false;
  }
  program_field = &Add<QVTrnWrite>(def_.program_control, *this);
  program_field->qv_level = def_.level;
  program_field->Enabled = false;
  program_field->Visible = false;
  program_field->Left = 8;
  program_field->Top = def_.height - 30;
  program_field->Width = 200;
  program_field->Height = 20;

  // The single-record levels follow the header's write field: their key
  // fields, their other fields, their write field, then their grid levels.
  std::vector<std::pair<QVSubLevel*, const QVTrnField*>> sub_labels;
  for (const QVTrnSubLevelDefinition& sd : def_.sublevels) {
    DeclareLevel(sd.level, def_.level);
    owned_sublevels_.push_back(std::make_unique<QVSubLevel>(*this, sd));
    QVSubLevel* sub = owned_sublevels_.back().get();
    sublevels.push_back(sub);
    auto page = [this, sub](int n) -> CQVTabPage& {
      const QVTrnSubLevelDefinition& d = sub->definition();
      if (!sub->frame) {
        sub->frame = &Add<CQVTab>(d.frame_control.empty() ? "pg" + d.write_control : d.frame_control);
        sub->frame->qv_level = d.level;
        sub->frame->Left = d.frame_left;
        sub->frame->Top = d.frame_top;
        sub->frame->Width = d.frame_width;
        sub->frame->Height = d.frame_height;
        for (size_t i = 0; i < d.pages.size(); ++i)
          sub->frame->QvAddPage(static_cast<int>(i) + 1, "Page" + std::to_string(i + 1)).Caption = d.pages[i];
      }
      return sub->frame->QvPages(n);
    };
    int n = 0;
    for (const QVTrnField& f : sd.fields) {
      bool key = n++ < sd.key_columns;
      QVControl& c = make_field(f, attr_of(f.var), sd.level, page, sub, key);
      if (key) sub->key_fields.push_back(static_cast<QVSubKey*>(&c));
      else sub->fields.push_back(&c);
      if (key && sd.held_key) c.ReadOnly = true;
      if (!f.label.empty() && f.check_values.empty()) sub_labels.emplace_back(sub, &f);
    }
    if (!sub->key_fields.empty()) sub->key_fields.back()->last = true;
    sub->write_field = &Add<QVSubWrite>(sd.write_control, *sub);
    sub->write_field->qv_level = sd.level;
    sub->write_field->Enabled = false;
    sub->write_field->Visible = false;
    sub->write_field->Left = 8;
    sub->write_field->Top = def_.height - 30;
    sub->write_field->Width = 200;
    sub->write_field->Height = 20;
    for (const QVTrnGridDefinition& g : sd.grids) {
      DeclareLevel(g.level, sd.level);
      CQvSubTrn& grid = Add<CQvSubTrn>(*this, g);
      grid.parent = sub;
      sub->grids.push_back(&grid);
      grids.push_back(&grid);
    }
  }

  // The grid levels follow the header's write field.
  for (const QVTrnGridDefinition& g : def_.grids) {
    DeclareLevel(g.level, def_.level);
    grids.push_back(&add_field<CQvSubTrn>(g.page, *this, g));
  }

  for (const auto& [control, caption] : panel_labels_) {
    const QVControl* field = find(control);
    CQVLabel& l = Add<CQVLabel>("lbl" + control, caption);
    l.Left = field->Left - 58;
    l.Top = field->Top + 2;
    l.Width = 56;
    l.Height = 18;
  }
  for (const auto& [control, f] : labels) {
    // A field's caption stands beside it, on its page when it has one,
    // after the field before it on the same row.
    int left = 8;
    for (const QVTrnField& g : def_.fields)
      if (g.page == f->page && &g != f && g.left < f->left && g.top < f->top + 23 && f->top < g.top + 23)
        left = std::max(left, g.left + g.width + 6);
    CQVLabel& l = add_field<CQVLabel>(f->page, "lbl" + control, f->label);
    l.Left = f->label_above ? f->left : left;
    l.Top = f->label_above ? f->top - 20 : f->top + 3;
    l.Width = f->label_above ? f->width : f->left - 6 - left;
    l.Height = 18;
  }
  for (const auto& [sub, f] : sub_labels) {
    int left = 8;
    for (const QVTrnField& g : sub->definition().fields)
      if (g.page == f->page && &g != f && g.left < f->left && g.top < f->top + 23 && f->top < g.top + 23)
        left = std::max(left, g.left + g.width + 6);
    CQVLabel& l = f->page <= 0 ? Add<CQVLabel>("lbl" + f->control, f->label)
                               : sub->frame->QvPages(f->page).Add<CQVLabel>("lbl" + f->control, f->label);
    l.Left = left;
    l.Top = f->top + 3;
    l.Width = f->left - 6 - left;
    l.Height = 18;
  }
  auto place_label = [](CQVLabel& l, const QVTrnLabel& h) {
    l.Left = h.left;
    l.Top = h.top;
    l.Width = h.width;
    l.Height = h.height;
    l.WordWrap = h.wrap;
  };
  for (QVSubLevel* sub : sublevels)
    for (const QVTrnLabel& h : sub->definition().labels)
      place_label(h.page <= 0 || !sub->frame ? Add<CQVLabel>(h.name, h.caption)
                                             : sub->frame->QvPages(h.page).Add<CQVLabel>(h.name, h.caption),
                  h);
  for (const QVTrnLabel& h : def_.labels) place_label(add_field<CQVLabel>(h.page, h.name, h.caption), h);

  auto button = [&](auto* b, const std::string& caption, int top, std::function<void()> click) {
    b->Caption = caption;
    b->Left = def_.width - 90;
    b->Top = top + frame_top - 44;
    b->Width = 76;
    b->Height = 26;
    b->rules.click = std::move(click);
    return b;
  };
  confirm = button(&Add<QVTrnConfirm>("c" + obj + "B3", *this), "Confirmar", 50, [this] { DoEnter(); });
  // The Close button closes from any level (Esc at a grid level only goes
  // back to the header).
  close_button = button(&Add<CQVCommandButton>("c" + obj + "B4"), "Salir", 80, [this] { close(); });
  delete_button = button(&Add<CQVCommandButton>("c" + obj + "B5"), "Eliminar", 110, [this] { DoDelete(); });
  help_button = button(&Add<CQVCommandButton>("c" + obj + "B6"), "Ayuda", 140, [this] { DoHelp(); });
  select_button = button(&Add<CQVCommandButton>("c" + obj + "B9"), "Selección", 170, [this] { DoSelect(); });
  auto nav = [&](const std::string& n, const std::string& caption, int left, std::function<void()> go) {
    auto& b = Add<CQVCommandButton>("c" + obj + n, caption);
    b.Left = left;
    b.Top = def_.height - 36;
    b.Width = 32;
    b.Height = 26;
    b.rules.click = std::move(go);
    return &b;
  };
  int nl = def_.width - 300;
  first_button = nav("B13", "|<", nl, [this] { DoFirst(); });
  previous_button = nav("B12", "<", nl + 34, [this] { DoPrevious(); });
  next_button = nav("B11", ">", nl + 68, [this] { DoNext(); });
  last_button = nav("B10", ">|", nl + 102, [this] { DoLast(); });
  actions["DoU122"] = [this] { PanelIdEvent(); };
  for (const QVTrnAction& act : def_.actions) {
    actions["Do" + act.name] = [this, run = act.run] { run(*this); };
    if (act.button.empty()) continue;
    CQVCommandButton& b = add_field<QVTrnActionButton>(act.page, act.button, act.caption);
    b.Picture = act.picture;
    if (act.page > 0) b.TabStop = false;
    b.Left = act.left;
    b.Top = act.top < 0 ? def_.height + act.top : act.top;
    b.Width = act.width;
    b.Height = 26;
    b.rules.click = [this, run = act.run] {
      CQVTab* pages = this->frame;
      int page = pages ? pages->ActivePage : 0;
      run(*this);
      // A page the action turned keeps the focus it gave: the control
      // that had it stands on another page.
      if (!pages || pages->ActivePage == page) RestoreFocus(Name);
    };
  }
  Init();
}

// Opening and events.

void QVTransaction::add_user_panel() {
  const QVTrnUserPanelControls& names = def_.user_panel;
  if (!names.shown()) return;
  struct Place {
    const std::string& name;
    QVValue initial;
    const char* label;
    int left, width;
    bool visible;
  };
  const Place places[] = {{names.user_code, Decimal(0), "", 0, 30, false},
                          {names.branch_code, Decimal(0), "", 0, 30, false},
                          {names.user_name, std::string(), "Usuario", 66, 90, true},
                          {names.workstation, std::string(), "Puesto", 222, 90, true},
                          {names.branch_name, std::string(), "Sucursal", 384, 120, true},
                          // The date ends inside the window, the branch before the date's label.
                          {names.date, Date(), "Fecha", std::min(572, def_.width - 78), 70, true}};
  for (const Place& p : places) {
    CQVTextBox& box = Add<CQVTextBox>(p.name, p.initial);
    box.qv_level = def_.level;
    box.Enabled = false;
    box.Visible = p.visible;
    box.Left = p.left;
    // A row of its own under the banner, above the button frame.
    box.Top = 40;
    box.Width = &p.name == &names.branch_name ? std::min(p.width, std::min(572, def_.width - 78) - 66 - p.left)
                                               : p.width;
    box.Height = 20;
    if (std::holds_alternative<Decimal>(p.initial)) box.decimals = 0;
    panel_fields.push_back(&box);
    if (*p.label) panel_labels_.emplace_back(p.name, p.label);
  }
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
      qv_mode = "DSP";
      for (QVControl* c : fields) c->Enabled = false;
      for (QVControl* c : {static_cast<QVControl*>(confirm), static_cast<QVControl*>(delete_button),
                           static_cast<QVControl*>(help_button)})
        c->Enabled = false;
    }
    if (fixed_mode()) {
      // The caller's mode: no record is loaded; the given key stands ready.
      amode = false;
      new_record(key());
      SaveMode(def_.entry_mode, "");
      ShowRecord();
      if (def_.entry_mode == "DLT") {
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
    if ((!def_.opens_on_key || key_exists()) && MV(5) == 0) {
      MV(6);
      SaveMode(qv_mode == "DSP" ? "DSP" : "UPD", "");
      if (def_.on_load) def_.on_load(*this);
    } else {
      new_record(key());
      SaveMode(qv_mode == "DSP" ? "DSP" : "INS", "");
    }
    ShowRecord();
    QVForm::Activate();
  }
  SetFKeys();
  qvtb_make().ShowMode();
  qvtb_status("");
}

void QVTransaction::PanelIdEvent() {
  if (qv_mode == "DSP") return;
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

void QVTransaction::LoadMenuBar() {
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
  LoadStandardMenu(qvmenubar, true, own);
}

// Records.

void QVTransaction::new_record(const QVValue& given) {
  QVValue key_value = given;  // may be the key attribute itself, blanked below
  for (const QVTrnAttr& at : def_.attrs) a[at.var] = at.initial;
  for (const QVTrnAttr& at : def_.looked_up) a[at.var] = at.initial;
  hold_key();
  key() = key_value;
  lock_.forget();
}

void QVTransaction::take_row(const Statement& s) {
  // The row on screen is the one a write compares with, when it came from
  // the key's read.
  if (lock_.made() && &s == &lock_.row())
    lock_.taken();
  else
    lock_.forget();
  for (size_t i = 0; i < def_.attrs.size(); ++i)
    a[def_.attrs[i].var] = qv_trn_column(s, static_cast<int>(i) + 1, def_.attrs[i]);
}

bool QVTransaction::ShowAttr(QVControl& c) {
  if (auto* t = dynamic_cast<QVTrnText*>(&c)) {
    t->Show(a[t->var]);
  } else if (auto* combo = dynamic_cast<QVTrnCombo*>(&c)) {
    combo->Show(a[combo->var]);
  } else if (auto* box = dynamic_cast<QVTrnCheckBox*>(&c)) {
    box->Show(a[box->var]);
  } else if (auto* edit = dynamic_cast<QVTrnEdit*>(&c)) {
    edit->Value = qv_text(a[edit->var]);
  } else {
    return false;
  }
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
  ShowFirstPage();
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

void QVTransaction::ShowFirstPage() {
  if (!frame || frame->ActivePage == 1) return;
  frame->qv_tab_init = true;
  frame->page_shown(1);
  frame->qvoldpage = 1;
  frame->qv_tab_init = false;
}

void QVTransaction::ShowField(const std::string& control) {
  if (auto* combo = dynamic_cast<QVTrnCombo*>(find(control))) {
    combo->Show(a[combo->var]);
    combo->LoadOld();
    combo->changed();
    return;
  }
  QVControl* c = find(control);
  if (auto* t = dynamic_cast<QVTrnText*>(c))
    t->Show(a[t->var]);
  else if (auto* box = dynamic_cast<QVTrnCheckBox*>(c))
    box->Show(a[box->var]);
  else if (auto* edit = dynamic_cast<QVTrnEdit*>(c))
    edit->Value = qv_text(a[edit->var]);
  else
    return;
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

void QVTransaction::SetMode(const std::string&, const std::string&) {
  qv_mode_not_set = false;
  if (qv_mode == "DSP") return;
  if (QVSubLevel* s = current_sublevel()) {
    s->SetMode();
    return;
  }
  if (fixed_mode()) {
    SaveMode(def_.entry_mode, "EOF");
    return;
  }
  SaveMode(key_exists() ? "UPD" : "INS", "");
}

bool QVTransaction::key_exists() {
  Statement exists(*def_.existence, def_.module, 0);
  bind_header_key(exists, 1);
  int r = exists.fetch_first();
  exists.closable();
  return r != k_qv_no_data;
}

int QVTransaction::lock_read() {
  return lock_.read(*def_.lock_read, def_.module, def_.attrs, static_cast<size_t>(def_.key_columns));
}

int QVTransaction::verify_unchanged() { return lock_.verify(); }

bool QVTransaction::ValidKey() {
  if (qv_mode == "DSP") {
    // Looking only: the record at or after the typed key, without a lock.
    if (MV(5) == 0) MV(6);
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
  if (fixed_mode() && r != k_qv_locked) {
    // The caller's mode decides what a key may do.
    const std::string& mode = def_.entry_mode;
    if (r == k_qv_ok && mode == "INS") {
      take_row(lock_.row());
      ShowRecord();
      qv_errmw(k_trn_exists_text);
      return false;
    }
    if (r == k_qv_no_data && mode != "INS") {
      qv_errmw(k_trn_not_found_text);
      return false;
    }
    if (r == k_qv_no_data) {
      key_field->qv_field_saved = true;
      new_record(typed);
      ShowRecord();
    } else if (mode == "UPD") {
      key_field->qv_field_saved = true;
      if (CanExitRec(def_.level, k_trn_discard_text, false)) {
        take_row(lock_.row());
        if (def_.on_load) def_.on_load(*this);
        ShowRecord();
      } else {
        key() = key_field->qv_oldvalue();
        key_field->Value = key();
        key_field->LoadOld();
        key_field->changed();
      }
    } else if (r != k_qv_ok) {
      return false;  // the data layer has shown its error
    }
    qvinlvl = true;
    return def_.key_rule ? def_.key_rule(*this) : true;
  }
  if (r == k_qv_ok) {
    // The key itself is no unsaved change: only the other fields count.
    key_field->qv_field_saved = true;
    if (!CanExitRec(def_.level, k_trn_discard_text, false)) {
      key() = key_field->qv_oldvalue();
      key_field->Value = key();
      key_field->LoadOld();
      key_field->changed();
      if (def_.key_kept) def_.key_kept(*this);
      return true;
    }
    SaveMode("UPD", "");
    take_row(lock_.row());
    if (def_.on_load) def_.on_load(*this);
  } else if (r == k_qv_no_data) {
    // A new record with the typed key; a record on screen with unsaved
    // changes is left only when the user agrees, unless the screen drops them.
    key_field->qv_field_saved = true;
    if (!CanExitRec(def_.level, k_trn_discard_text, def_.new_key_drops_changes)) {
      key() = key_field->qv_oldvalue();
      key_field->Value = key();
      key_field->LoadOld();
      key_field->changed();
      return true;
    }
    new_record(typed);
    SetMode("EOF", "1");
  } else {
    return false;  // the data layer has shown its error
  }
  ShowRecord();
  qvinlvl = true;
  return def_.key_rule ? def_.key_rule(*this) : true;
}

// The level write and commits.

bool QVTransaction::WriteLevel() {
  if (qv_mode == "DSP" || !qvinlvl) return true;
  for (QVControl* c : fields) c->WriteObj(qv_mode);
  if (def_.after_confirm && !def_.after_confirm(*this)) return false;
  // A mode other than the three writes nothing.
  if (qv_mode != "INS" && qv_mode != "UPD" && qv_mode != "DLT") {
    UpdForm();
    return true;
  }
  qv_level_insert = qv_insert = qv_mode == "INS";
  qv_after_trn = 1;
  qv_atrn_mode = qv_mode;
  // A header followed by its grid rows or sub-levels is committed with them:
  // on SQLite its writes are held to that commit, so that the database's
  // lock is not kept while the user works in the grid.
  if ((!grids.empty() || !sublevels.empty()) && qvconnected) QV_DB_HoldWritesToCommit(hconn_default);
  if (!WriteToTbl(qv_mode)) {
    qv_level_insert = qv_insert = false;
    qv_lastvld = 0;
    qv_after_trn = 0;
    UpdForm();
    return false;
  }
  UpdForm();
  if (def_.after_write) def_.after_write(*this, qv_atrn_mode);
  for (QVControl* c : all_controls()) c->qv_field_saved = true;
  return true;
}

bool QVTransaction::WriteToTbl(const std::string& mode) {
  const auto& attrs = def_.attrs;
  const StatementDef* statement = mode == "INS" ? def_.insert : mode == "UPD" ? def_.update : def_.remove;
  auto bind = [&](Statement& s) {
    if (mode == "INS") {
      for (size_t i = 0; i < attrs.size(); ++i) qv_trn_bind(s, static_cast<int>(i) + 1, attrs[i], a[attrs[i].var]);
      return;
    }
    int parm = 0;
    if (mode == "UPD")
      for (size_t i = static_cast<size_t>(def_.key_columns); i < attrs.size(); ++i)
        if (!attrs[i].kept) qv_trn_bind(s, ++parm, attrs[i], a[attrs[i].var]);
    bind_header_key(s, parm + 1);
  };
  return qv_trn_write_row(
      mode, statement, def_.module, bind, [this] { return verify_unchanged(); }, [this] { lock_.written(); });
}

int QVTransaction::delete_row() {
  if (int r = verify_unchanged(); r != k_qv_ok) return r;
  Statement s(*def_.remove, def_.module, 0);
  bind_header_key(s, 1);
  int r = s.execute();
  s.closable();
  return r;
}

void QVTransaction::commit() {
  // Writes held to the commit that another station overtook are rolled
  // back, the header with its rows; the user is told as at a refused write.
  const int r = qv_commit();
  if (r == k_qv_duplicate) qv_errmw(k_trn_exists_text);
  if (r == k_qv_locked) qv_errmw(k_trn_locked_text);
  lock_held_ = false;
  for (QVSubLevel* s : sublevels) s->LockLost();
}

void QVTransaction::CommitFollows(const std::string& mode) {
  if (qv_after_trn != 0) return;
  qv_after_trn = 1;
  qv_atrn_mode = mode;
}

void QVTransaction::NothingToWrite() {
  qv_after_trn = 1;
  qv_atrn_mode = "UPD";
  qv_mode = "-";  // a mode that writes nothing; the commit sets "UPD" back
}

void QVTransaction::CommitWritten(const std::string& mode) {
  qv_atrn_mode = mode;
  commit();
  qv_after_trn = 0;
}

void QVTransaction::commit_write() {
  commit();
  qv_after_trn = 0;
  if (def_.after_trn) def_.after_trn(*this, qv_atrn_mode);
}

void QVTransaction::CommitPoint(QVControl& arriving) {
  if (released) return;
  if (QVSubLevel* s = sublevel_of(arriving.qv_level)) {
    s->Arrive(arriving);
    return;
  }
  if (qv_after_trn != 0) {
    commit_write();
    if (released) return;
    if (qv_atrn_mode != "DLT") SaveMode(qv_atrn_mode, "");
    // Working in the caller's mode, a committed update or delete ends the screen.
    if (fixed_mode() && (qv_atrn_mode == "UPD" || qv_atrn_mode == "DLT")) {
      qv_exit_gotfocus = true;
      ReleaseAll();
      return;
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
      // Every inserted record is followed by a new empty one.
      new_record(NewRecordKey());
      SaveMode("INS", "");
      ShowRecord();
    }
    ValidateFrom(arriving);
  }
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
    if (qv_atrn_mode != "DLT") SaveMode(qv_atrn_mode, "");
  }
  if (!qv_level_insert) SetMode("EOF", "1");
  // The header is validated again from its key.
  ValidateFrom(*key_field);
  return true;
}

// Moves.

int QVTransaction::MV(int op) {
  const QVTrnAttr& key_attr = this->key_attr();
  const int key_col = def_.key_columns;
  if (op == 6) {
    lock_.forget();  // shown from the navigation: no read to compare with
    if (nav_found_) a = nav_row_;
    return nav_found_ ? 0 : k_qv_no_data;
  }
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
  QVValue from = op == 1 || op == 3 || op == 4 ? key_attr.initial : current;
  // The fixed part of a two-column key, then where the moves start.
  for (int i = 0; i + 1 < key_col; ++i) qv_trn_bind(s, i + 1, def_.attrs[static_cast<size_t>(i)], a[def_.attrs[static_cast<size_t>(i)].var]);
  qv_trn_bind(s, key_col, key_attr, from);
  for (int r = s.fetch_first(); r == k_qv_ok; r = s.fetch_next()) {
    QVValue k = qv_trn_column(s, key_col, key_attr);
    if (op == 2 && !less(current, k)) continue;
    // Previous: the last key below the current one, read forward.
    if (op == 3 && !less(k, current)) break;
    taken = row();
    found = true;
    if (op == 1 || op == 2 || op == 5) break;
  }
  s.closable();
  if (found) {
    nav_row_ = taken;
    nav_found_ = true;
    return 0;
  }
  return k_qv_no_data;
}

bool QVTransaction::move(int op) {
  // At a sub-level the moves run within the header's record; at a grid
  // level they do nothing.
  if (QVSubLevel* s = current_sublevel()) return s->Move(op);
  if (current_grid()) return false;
  key_field->SetFocus();
  if (!CanExitRec(def_.level, k_trn_discard_text, false)) return false;
  if (MV(op) != 0) return false;
  MV(6);
  SaveMode("UPD", "");
  if (def_.on_load) def_.on_load(*this);
  ShowRecord();
  return true;
}

void QVTransaction::DoFirst() { move(1); }
void QVTransaction::DoNext() { move(2); }
void QVTransaction::DoPrevious() { move(3); }
void QVTransaction::DoLast() { move(4); }
void QVTransaction::DoSelect() {
  if (QVSubLevel* s = current_sublevel()) {
    s->Select();
    return;
  }
  if (current_grid()) return;
  if (def_.select && qv_mode != "DSP") {
    QVValue chosen = key();
    def_.select(chosen);
    key_field->Value = chosen;
    key_field->changed();
    key_field->InteractiveChange();
    key() = chosen;
    key_field->qv_field_saved = true;
    // The chosen record is shown when it exists.
    if (MV(5) == 0 && qv_equal_trimmed(nav_row_[key_attr().var], chosen) &&
        CanExitRec(def_.level, k_trn_discard_text, false)) {
      MV(6);
      SaveMode("UPD", "");
      if (def_.on_load) def_.on_load(*this);
      ShowRecord();
    }
  }
  key_field->SetFocus();
}

bool QVTransaction::ShowSelected() {
  bool shown = false;
  if (qv_mode != "DSP" && def_.select) {
    QVValue chosen = key();
    def_.select(chosen);
    key_field->Value = chosen;
    key_field->changed();
    key_field->InteractiveChange();
    key() = chosen;
    key_field->qv_field_saved = true;
    if (MV(5) == 0) {
      MV(6);
      SaveMode("UPD", "");
      if (def_.on_load) def_.on_load(*this);
      ShowRecord();
      shown = true;
    }
  }
  key_field->SetFocus();
  return shown;
}

void QVTransaction::DoPrompt() {
  if (qv_mode == "DSP") return;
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
    if (def_.entry_mode == "DLT" && qv_mode != "DSP") {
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
  take_row(lock_.row());
  if (def_.on_load) def_.on_load(*this);
  ShowRecord();
  delete_record();
  close();
}

bool QVTransaction::delete_record() {
  if (qv_mode == "DSP") return false;
  if (qv_mode == "INS") return false;
  SaveMode("DLT", "");
  auto reload = [this] {
    take_row(lock_.row());
    ShowRecord();
  };
  if (!qv_level_delete_confirmed({.checks = def_.checks,
                                  .question = def_.delete_question,
                                  .module = def_.module,
                                  .bind_key = [this](Statement& s) { bind_header_key(s, 1); },
                                  .lock_read = [this] { return lock_read(); },
                                  .back = [this] { SaveMode("UPD", ""); },
                                  .gone = [this] { SetMode("EOF", "1"); },
                                  .reload = reload,
                                  .before_delete = nullptr}))
    return false;
  if (!delete_cascades()) {
    SaveMode("UPD", "");
    reload();
    return false;
  }
  // The rows of the grid and single-record levels that go with the record.
  std::vector<const StatementDef*> remove_alls;
  for (const QVTrnGridDefinition& g : def_.grids) remove_alls.push_back(g.remove_all);
  for (const QVTrnSubLevelDefinition& s : def_.sublevels) remove_alls.push_back(s.remove_all);
  for (const StatementDef* remove_all : remove_alls) {
    if (!remove_all) continue;
    Statement rows(*remove_all, def_.module, 0);
    bind_header_key(rows, 1);
    int done = rows.execute();
    rows.closable();
    if (done != k_qv_ok && done != k_qv_no_data) {
      // The record stays: its rows could not go.
      qv_errmw(done == k_qv_locked ? k_trn_locked_text : k_trn_delete_failed_text);
      SaveMode("UPD", "");
      reload();
      return false;
    }
  }
  // The row may be held elsewhere: the user is told, and may wait for it
  // or give up the delete.
  int r = qv_level_while_held(def_.table, [this] { return delete_row(); });
  if (r != k_qv_ok) {
    if (r != k_qv_locked) qv_errmw(k_trn_delete_failed_text);
    SaveMode("UPD", "");
    reload();
    return false;
  }
  UpdForm();
  qv_after_trn = 1;
  qv_atrn_mode = "DLT";
  commit_write();
  if (released) return true;
  // The record that followed the deleted one, or a new blank one.
  if (MV(5) == 0) {
    MV(6);
  } else {
    new_record(NewRecordKey());
  }
  hold_key();
  SetMode("EOF", "1");
  if (qv_mode == "UPD" && def_.on_load) def_.on_load(*this);
  ShowRecord();
  return true;
}

bool QVTransaction::delete_cascades() {
  std::vector<const QVTrnAttr*> key_attrs;
  std::vector<QVValue> key_values;
  for (int i = 0; i < def_.key_columns; ++i) {
    const QVTrnAttr& at = def_.attrs[static_cast<size_t>(i)];
    key_attrs.push_back(&at);
    key_values.push_back(a[at.var]);
  }
  return DeleteCascades(def_.cascades, key_attrs, key_values);
}

bool QVTransaction::DeleteCascades(const std::vector<QVTrnCascade>& cascades,
                                   const std::vector<const QVTrnAttr*>& key_attrs,
                                   const std::vector<QVValue>& key_values) {
  const int n = static_cast<int>(key_attrs.size());
  auto bind_record = [&](Statement& s) {
    for (int i = 0; i < n; ++i) qv_trn_bind(s, i + 1, *key_attrs[static_cast<size_t>(i)], key_values[static_cast<size_t>(i)]);
  };
  struct Row {
    const QVTrnCascade* cascade;
    std::vector<QVValue> key;  // the row's own key, after the record's
  };
  std::vector<Row> rows;
  for (const QVTrnCascade& c : cascades) {
    Statement list(*c.rows, def_.module, 0);
    bind_record(list);
    for (int f = list.fetch_first(); f == k_qv_ok; f = list.fetch_next()) {
      Row row{&c, {}};
      for (int col = n + 1; col <= static_cast<int>(c.rows->columns.size()); ++col)
        row.key.push_back(qv_trn_value(list, col));
      rows.push_back(std::move(row));
    }
    list.closable();
  }
  auto run = [&](const StatementDef& def, const Row& row, bool fetch) {
    Statement s(def, def_.module, 0);
    bind_record(s);
    for (size_t i = 0; i < row.key.size(); ++i) qv_trn_set(s, static_cast<int>(i) + n + 1, row.key[i]);
    int r = fetch ? s.fetch_first() : s.execute();
    s.closable();
    return r;
  };
  for (const Row& row : rows) {
    int held = qv_level_while_held(row.cascade->table, [&] {
      int r = run(*row.cascade->lock_read, row, true);
      note_lock();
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

// Closing.

void QVTransaction::DoEscape() {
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

void QVTransaction::close() {
  if (released) return;
  if (!AfterLevel2(qv_curr_level, -1)) return;
  // A pending write is committed; a record only read for update is let go
  // too, so that no lock outlives the screen.
  if (qv_after_trn != 0) {
    commit_write();
    if (released) return;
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
