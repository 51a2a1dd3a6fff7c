// The screen built from its declaration: its fields, grids, sub-levels,
// pages, captions, buttons, user panel and actions, in validation order.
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
#include "runtime/support/picture.h"

namespace brevant {

namespace {

// An action's button: taking the focus for its click, it does not become
// the control the focus goes back to once the action ran.
class QVTrnActionButton : public CQVCommandButton {
 public:
  using CQVCommandButton::CQVCommandButton;
  bool GotFocus() override {
    // Saved before the base handler runs and put back after it, so whatever that handler writes to
    // qv_last_focus is undone. RestoreFocus can then return to the control used before the click.
    // A button with no form has nothing to save.
    int last = form ? form->qv_last_focus : 0;
    bool took = CQVCommandButton::GotFocus();
    if (form) form->qv_last_focus = last;
    return took;
  }
};

}  // namespace

// The tab frame is created by the first call, with all its pages at once, and later calls only
// look a page up. Since controls are validated in the order they are added, the first paged field
// decides where the frame stands in that order. Pages count from 1, so def_.pages[0] becomes page
// 1.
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

// The first match wins, searching the header's own attributes, then its looked-up ones, then each
// sub-level in the same way. A name declared in both the header and a sub-level therefore resolves
// to the header's attribute. The result refers into def_, not to a copy.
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
  throw std::logic_error("a field names an unknown attribute " + var);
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
  // A range without a name of its own goes by the field's trimmed caption.
  box.typed_range.name = f.range.name.empty() ? qv_trim(f.label) : f.range.name;
  box.decimals = at.type == 'N' ? at.decimals : -1;
  // A column of width 8 with 2 decimals leaves 6 integer digits. Other types get decimals -1, and
  // only character columns get a length limit here.
  if (at.type == 'N') box.int_digits = at.width - at.decimals;
  box.MaxLength = at.type == 'C' ? at.width : 0;
  if (at.type == 'D') box.picture = f.mask;
  // Runs after the column's places are set, because a number's picture replaces both the integer
  // digits and the decimals.
  if (at.type == 'N' && !f.mask.empty()) {
    box.picture = f.mask;
    box.int_digits = qv_picture_digits(f.mask);
    box.decimals = qv_picture_decimals(f.mask);
  }
}

}  // namespace

// The control kind is chosen by precedence: sub-level key, list of entries, check values, type M,
// then plain text. A field with both entries and check values thus becomes a combo. The skip and
// validation rules keep a reference to f, so f must outlive the control; build passes elements of
// def_, whose field lists must not be changed afterwards.
QVControl& QVTransaction::make_field(const QVTrnField& f, const QVTrnAttr& at, int level,
                                     const std::function<CQVTabPage&(int)>& page, QVSubLevel* sub, bool sub_key) {
  // Puts the control on the form itself or on its tab page. A sub-level key goes on the form even
  // when it names a page. The type travels as a std::type_identity argument so that the lambda can
  // deduce it. Asking for a page may create the frame, which then comes just before this control.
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
        // Outside insert and update a choice leaves the validation state alone.
        if (qv_mode != Mode::insert && qv_mode != Mode::update) return;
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
  // From here on the settings apply to whichever kind was built above.
  c->qv_level = level;
  if (f.output) c->Enabled = false;
  // The sense is inverted: skip returning true makes the when rule false.
  if (f.skip) c->rules.when = [this, &f] { return !f.skip(*this); };
  place_field(*c, f);
  c->HelpContextID = f.help_topic;
  if (!sub_key && (f.rule || f.range.declared() || f.lookup.declared())) {
    // The range is tested before the lookup unless before_range is set, which swaps the two. The
    // first failure ends the check, so by default a value out of range never reaches LookUp. The
    // field's own rule comes last and can rely on both having passed.
    c->rules.valid = [this, &f] {
      if (!f.lookup.before_range && !in_range(f)) return false;
      if (f.lookup.declared() && !LookUp(f, false)) return false;
      if (f.lookup.before_range && !in_range(f)) return false;
      return f.rule ? f.rule(*this) : true;
    };
  }
  return *c;
}

// The order of the Add calls matters, as it sets the validation order: key and header fields, the
// header's write field, each sub-level with its grids, then the header's grids. Captions and
// buttons come after these because they need the finished fields or take no part in that sequence.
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
  // This local hides the member of the same name for the rest of the method. The tab frame has to
  // be reached through frame_page or this->frame.
  CQVRect& frame = Add<CQVRect>("Shape1");
  frame.Left = def_.width - 96;
  frame.Top = frame_top;
  frame.Width = 88;
  // The rectangle ends 16 above the bottom edge wherever it starts: with a height of 400 and a top
  // of 44 it is 340 high and ends at 384.
  frame.Height = def_.height - 16 - frame_top;
  qvctrlskip = 2;

  // Captions are collected here and added only once the fields and grids exist. The pointers refer
  // into def_.fields.
  std::vector<std::pair<std::string, const QVTrnField*>> labels;
  bool first = true;
  for (const QVTrnField& f : def_.fields) {
    const QVTrnAttr& at = attr_of(f.var);
    QVControl* c = nullptr;
    // The first declared field is the key. It is built here and kept in key_field, not in fields,
    // so a setting added to make_field does not reach it. The header's display fields are added
    // once, before or after it.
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
    // A check box already carries its label as its own caption, so it gets no separate one.
    if (!f.label.empty() && f.check_values.empty()) labels.emplace_back(f.control, &f);
    first = false;
  }
  // Added straight after the header's fields, so validation reaches it once they are done. It is
  // hidden and disabled and takes no input.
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
    // Held by unique_ptr so that the raw pointers in sublevels, and those captured below, stay
    // valid when the vector grows.
    owned_sublevels_.push_back(std::make_unique<QVSubLevel>(*this, sd));
    QVSubLevel* sub = owned_sublevels_.back().get();
    sublevels.push_back(sub);
    // Works like frame_page, but for the sub-level's own tab frame: made by its first paged field,
    // and named after the write control when no frame name is declared.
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
      // The first key_columns fields are the keys: with 2, the fields at positions 0 and 1. The
      // counter must advance for every field.
      bool key = n++ < sd.key_columns;
      QVControl& c = make_field(f, attr_of(f.var), sd.level, page, sub, key);
      // The cast holds because make_field builds a QVSubKey whenever its sub_key argument is true.
      if (key) sub->key_fields.push_back(static_cast<QVSubKey*>(&c));
      else sub->fields.push_back(&c);
      if (key && sd.held_key) c.ReadOnly = true;
      if (!f.label.empty() && f.check_values.empty()) sub_labels.emplace_back(sub, &f);
    }
    // Marks the final key column; a sub-level without keys has none to mark.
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
      // The grid is listed twice, under its sub-level and in the form's list, where sub-level
      // grids come ahead of the header's.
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
    // The caption ends 2 before its box: the user name box at 66 has its caption from 8 to 64.
    l.Left = field->Left - 58;
    l.Top = field->Top + 2;
    l.Width = 56;
    l.Height = 18;
  }
  for (const auto& [control, f] : labels) {
    // A field's caption stands beside it, on its page when it has one,
    // after the field before it on the same row.
    int left = 8;
    // Two fields share a row when their tops are less than 23 apart. With a neighbour at left 8,
    // width 100, and this field at 200, the caption starts at 114 and is 80 wide, leaving 6 on
    // either side. With no neighbour it starts at 8.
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
    // The same row test as for the header, but against the fields of this sub-level alone.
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
  // Only fields create a sub-level's frame, so a label naming a page goes on the form when no
  // field asked for one.
  for (QVSubLevel* sub : sublevels)
    for (const QVTrnLabel& h : sub->definition().labels)
      place_label(h.page <= 0 || !sub->frame ? Add<CQVLabel>(h.name, h.caption)
                                             : sub->frame->QvPages(h.page).Add<CQVLabel>(h.name, h.caption),
                  h);
  for (const QVTrnLabel& h : def_.labels) place_label(add_field<CQVLabel>(h.page, h.name, h.caption), h);

  // The top is given for a button frame starting at 44 and moves with it: under a user panel, 50
  // becomes 72. Returning the pointer in its own type lets confirm keep the QVTrnConfirm.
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
  close_button->closes_form = true;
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
  // Each button is 32 wide with a gap of 2, hence steps of 34; in a window 640 wide they start at
  // 340, 374, 408 and 442.
  int nl = def_.width - 300;
  first_button = nav("B13", "|<", nl, [this] { DoFirst(); });
  previous_button = nav("B12", "<", nl + 34, [this] { DoPrevious(); });
  next_button = nav("B11", ">", nl + 68, [this] { DoNext(); });
  last_button = nav("B10", ">|", nl + 102, [this] { DoLast(); });
  // Registered ahead of the declared actions, so a declared action named U122 would replace it.
  actions["DoU122"] = [this] { PanelIdEvent(); };
  for (const QVTrnAction& act : def_.actions) {
    // Every action can be reached by name, even one without a button. The callable is copied into
    // the map.
    actions["Do" + act.name] = [this, run = act.run] { run(*this); };
    if (act.button.empty()) continue;
    CQVCommandButton& b = add_field<QVTrnActionButton>(act.page, act.button, act.caption);
    b.Picture = act.picture;
    if (act.page > 0) b.TabStop = false;
    b.Left = act.left;
    // A negative top counts from the bottom edge: -36 in a window 400 high gives 364.
    b.Top = act.top < 0 ? def_.height + act.top : act.top;
    b.Width = act.width;
    b.Height = 26;
    b.rules.click = [this, run = act.run] {
      CQVTab* pages = this->frame;
      // Read before the action runs, to tell afterwards whether it turned the page. Without a tab
      // frame the focus is always restored. This relies on QVTrnActionButton having left
      // qv_last_focus untouched.
      int page = pages ? pages->ActivePage : 0;
      run(*this);
      // A page the action turned keeps the focus it gave: the control
      // that had it stands on another page.
      if (!pages || pages->ActivePage == page) RestoreFocus(Name);
    };
  }
  // Called last, when the controls, rules and actions above are all in place.
  Init();
}

// Opening and events.

void QVTransaction::add_user_panel() {
  const QVTrnUserPanelControls& names = def_.user_panel;
  if (!names.shown()) return;
  struct Place {
    // A reference, not a copy: the width calculation below recognises the branch name by its
    // address.
    const std::string& name;
    QVValue initial;
    const char* label;
    int left, width;
    bool visible;
  };
  // The type of each initial value also selects how the box is set up. The two codes are hidden
  // and have no caption. In a window 600 wide the date starts at 522 and ends at 592.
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
    // Only the branch name shrinks. In a window 640 wide the date starts at 562, so the branch
    // gets 562 - 66 - 384 = 112 instead of 120 and ends at 496, 8 before the date's caption at
    // 504.
    box.Width = &p.name == &names.branch_name ? std::min(p.width, std::min(572, def_.width - 78) - 66 - p.left)
                                               : p.width;
    box.Height = 20;
    if (std::holds_alternative<Decimal>(p.initial)) box.decimals = 0;
    panel_fields.push_back(&box);
    if (*p.label) panel_labels_.emplace_back(p.name, p.label);
  }
}

}  // namespace brevant
