// The Qt binding of forms: widgets mirror the model's controls; keys, clicks
// and typing go to the model.
#include "qt/binding/qtform.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTextCursor>
#include <QTreeWidget>
#include <QValidator>

#include <algorithm>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvlistbox.h"
#include "runtime/forms/model/qvtab.h"
#include "runtime/forms/model/qvtoolbar.h"
#include "runtime/support/text.h"

namespace brevant {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

QString qt_caption_text(const std::string& s) {
  QString q = qs(s);
  q.replace("&", "&&");
  q.replace("\\<", "&");
  return q;
}

QString qt_picture_name(const std::string& picture) {
  static const std::pair<const char*, const char*> names[] = {
      {"Last1.bmp", "Último"},    {"First1.bmp", "Primero"}, {"adv.ico", "Advertencia"},
      {"elegir.bmp", "Elegir"},   {"Confirma.bmp", "Confirmar"}, {"Cerrar.bmp", "Cerrar"},
      {"Ayuda.bmp", "Ayuda"},     {"flechita.bmp", "Desplegar"},
  };
  for (const auto& [file, name] : names)
    if (picture == file) return QString::fromUtf8(name);
  return QString();
}

QIcon qt_picture_icon(const QWidget& w, const std::string& picture) {
  static const std::pair<const char*, QStyle::StandardPixmap> known[] = {
      {"Last1.bmp", QStyle::SP_MediaSkipForward},     {"First1.bmp", QStyle::SP_MediaSkipBackward},
      {"adv.ico", QStyle::SP_MessageBoxWarning},      {"elegir.bmp", QStyle::SP_DirOpenIcon},
      {"Confirma.bmp", QStyle::SP_DialogApplyButton}, {"Cerrar.bmp", QStyle::SP_DialogCloseButton},
      {"Ayuda.bmp", QStyle::SP_DialogHelpButton},     {"flechita.bmp", QStyle::SP_ArrowDown},
  };
  for (const auto& [name, pixmap] : known)
    if (picture == name) return w.style()->standardIcon(pixmap);
  return QIcon();
}

namespace {

std::function<QIcon(const std::string&)>& small_icon_pictures() {
  static std::function<QIcon(const std::string&)> p;
  return p;
}

// A list view's items and columns as the model holds them; items are
// changed in place, so that none goes while Qt reports a click on it.
void show_list(QTreeWidget& view, CQvListBox& list) {
  const auto& columns = list.columns();
  int n = std::max<int>(1, static_cast<int>(columns.size()));
  view.setColumnCount(n);
  QStringList heads;
  for (const auto& c : columns) heads << qs(c.text);
  view.setHeaderLabels(heads);
  std::vector<Qt::Alignment> aligned;
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].width > 0) view.setColumnWidth(static_cast<int>(i), columns[i].width);
    Qt::Alignment a = columns[i].alignment == 1   ? Qt::AlignRight
                      : columns[i].alignment == 2 ? Qt::AlignHCenter
                                                  : Qt::AlignLeft;
    aligned.push_back(a | Qt::AlignVCenter);
    view.headerItem()->setTextAlignment(static_cast<int>(i), aligned.back());
  }
  view.setHeaderHidden(list.hideheaders() == 1);
  QFont f(qs(list.fontname), list.fontsize);
  f.setBold(list.fontbold);
  view.setFont(f);
  while (view.topLevelItemCount() > list.listcount()) delete view.takeTopLevelItem(view.topLevelItemCount() - 1);
  while (view.topLevelItemCount() < list.listcount()) view.addTopLevelItem(new QTreeWidgetItem);
  for (int i = 1; i <= list.listcount(); ++i) {
    const auto& item = list.items()[static_cast<size_t>(i - 1)];
    QTreeWidgetItem* shown = view.topLevelItem(i - 1);
    shown->setText(0, qs(item.text));
    for (size_t c = 0; c < item.subitems.size(); ++c) shown->setText(static_cast<int>(c) + 1, qs(item.subitems[c]));
    for (size_t c = 0; c < aligned.size(); ++c) shown->setTextAlignment(static_cast<int>(c), aligned[c]);
    std::string key = list.icon_key(i);
    shown->setIcon(0, key.empty() || !small_icon_pictures() ? QIcon() : small_icon_pictures()(key));
    shown->setSelected(item.selected);
  }
  if (list.getSelectedItem() > 0) view.setCurrentItem(view.topLevelItem(list.getSelectedItem() - 1), 0, QItemSelectionModel::NoUpdate);
  view.setDragEnabled(list.dndsource);
  view.setAcceptDrops(list.dnddest);
}

// The list view's drags and drops go to the model: it gives the dragged
// text and takes the item a drop lands on (0 beside the items).
class ListView : public QTreeWidget {
 public:
  ListView(CQvListBox& list, QWidget* parent) : QTreeWidget(parent), list_(list) {}

 protected:
  void startDrag(Qt::DropActions) override {
    auto* mime = new QMimeData;
    mime->setText(qs(list_.OLEStartDrag()));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (list_.dnddest && e->mimeData()->hasText()) e->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (!list_.dnddest) return;
    list_.OLEDragOver(item_at(e->position().toPoint()));
    e->acceptProposedAction();
  }
  void dropEvent(QDropEvent* e) override {
    if (!list_.dnddest) return;
    list_.OLEDragDrop(item_at(e->position().toPoint()), e->mimeData()->text().toStdString());
    e->acceptProposedAction();
  }

 private:
  int item_at(const QPoint& p) const { return indexOfTopLevelItem(itemAt(p)) + 1; }
  CQvListBox& list_;
};

}  // namespace

// The widget of each kind of control: the kinds the runtime knows, in this
// order, then those bound by qt_bind_control_kind. A kind's maker answers
// null for a control of another kind; the kind that made a control's widget
// mirrors the control in it.
struct QtWidgetKinds {
  struct Kind {
    std::function<QWidget*(QtFormView& view, QVControl& control, QWidget* parent)> build;
    std::function<void(QtFormView& view, QVControl& control, QWidget* widget)> refresh;
  };

  static std::vector<Kind>& all() {
    static std::vector<Kind> kinds = runtime_kinds();
    return kinds;
  }

  // A kind of the model's control class `Control`, with its widget class:
  // the makers get the control and the widget as they are.
  template <class Control, class Widget>
  static Kind of(std::function<Widget*(QtFormView&, Control&, QWidget*)> build,
                 std::function<void(QtFormView&, Control&, Widget&)> refresh = nullptr) {
    Kind k;
    k.build = [build](QtFormView& view, QVControl& c, QWidget* parent) -> QWidget* {
      auto* control = dynamic_cast<Control*>(&c);
      return control ? build(view, *control, parent) : nullptr;
    };
    if (refresh)
      k.refresh = [refresh](QtFormView& view, QVControl& c, QWidget* w) {
        refresh(view, static_cast<Control&>(c), *static_cast<Widget*>(w));
      };
    return k;
  }

  static std::vector<Kind> runtime_kinds();
};

namespace {

// Asks the model whether the text as typed can be held; a keystroke or a
// paste it refuses never shows.
class QtModelValidator : public QValidator {
 public:
  QtModelValidator(std::function<bool(const std::string&)> accepts, QObject* parent)
      : QValidator(parent), accepts_(std::move(accepts)) {}
  State validate(QString& input, int&) const override {
    return accepts_(input.toStdString()) ? Acceptable : Invalid;
  }

 private:
  std::function<bool(const std::string&)> accepts_;
};

}  // namespace

void qt_validate_by_model(QLineEdit& edit, std::function<bool(const std::string&)> accepts) {
  edit.setValidator(new QtModelValidator(std::move(accepts), &edit));
}

std::vector<QtWidgetKinds::Kind> QtWidgetKinds::runtime_kinds() {
  std::vector<Kind> kinds;
  kinds.push_back(of<CQVTextBox, QLineEdit>(
      [](QtFormView& view, CQVTextBox& c, QWidget* parent) {
        auto* tb = &c;
        auto* edit = new QLineEdit(parent);
        qt_validate_by_model(*edit, [tb](const std::string& text) { return tb->accepts(text); });
        QObject::connect(edit, &QLineEdit::textEdited, &view, [&view, tb, edit](const QString& text) {
          // A field in capitals shows them as they are typed, as the model
          // takes them: letter for letter (a letter whose capital is two,
          // "ß", stays one), so the caret and the width in characters hold.
          QString upper = tb->capitals() ? qs(qv_upper(text.toStdString())) : text;
          if (upper != text) {
            int cursor = edit->cursorPosition();
            edit->setText(upper);
            edit->setCursorPosition(cursor);
          }
          view.syncing_ = true;
          tb->type_text(edit->text().toStdString());
          view.syncing_ = false;
          // A field the form passes over took nothing: it shows what it holds.
          if (tb->passed_over()) view.refresh(*tb);
        });
        // The text highlighted, as the model's field reports it.
        QObject::connect(edit, &QLineEdit::selectionChanged, &view, [tb, edit] {
          tb->SelText = edit->selectedText().toStdString();
          tb->SelStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
          tb->SelLength = static_cast<int>(edit->selectedText().size());
        });
        if (std::holds_alternative<Decimal>(tb->Value)) edit->setAlignment(Qt::AlignRight);
        return edit;
      },
      [](QtFormView& view, CQVTextBox& tb, QLineEdit& edit) {
        edit.setReadOnly(tb.ReadOnly);
        // What a text field holds is counted by the model, in characters
        // (Qt's own length counts UTF-16 units and would split a character).
        QString t = qs(tb.text());
        if (!view.syncing_ && edit.text() != t) edit.setText(t);
      }));
  kinds.push_back(of<CQVEditBox, QPlainTextEdit>(
      [](QtFormView& view, CQVEditBox& c, QWidget* parent) {
        auto* eb = &c;
        auto* edit = new QPlainTextEdit(parent);
        QObject::connect(edit, &QPlainTextEdit::textChanged, &view, [&view, eb, edit] {
          if (view.syncing_) return;
          view.syncing_ = true;
          eb->type_text(edit->toPlainText().toStdString());
          // A text the field cut (at its length) shows as the field holds it.
          if (edit->toPlainText().toStdString() != eb->Value) {
            edit->setPlainText(qs(eb->Value));
            edit->moveCursor(QTextCursor::End);
          }
          view.syncing_ = false;
        });
        return edit;
      },
      [](QtFormView& view, CQVEditBox& eb, QPlainTextEdit& edit) {
        edit.setReadOnly(eb.ReadOnly);
        QString t = qs(eb.Value);
        if (!view.syncing_ && edit.toPlainText() != t) {
          view.syncing_ = true;
          edit.setPlainText(t);
          view.syncing_ = false;
        }
      }));
  kinds.push_back(of<CQvComboBox, QComboBox>(
      [](QtFormView& view, CQvComboBox& c, QWidget* parent) {
        auto* cb = &c;
        auto* combo = new QComboBox(parent);
        QObject::connect(combo, qOverload<int>(&QComboBox::activated), &view,
                         [cb](int index) { cb->pick(index + 1); });
        return combo;
      },
      [](QtFormView&, CQvComboBox& cb, QComboBox& combo) {
        QStringList items;
        for (const std::string& s : cb.items) items << qs(s);
        QStringList shown;
        for (int i = 0; i < combo.count(); ++i) shown << combo.itemText(i);
        if (shown != items) {
          combo.clear();
          combo.addItems(items);
          // The list that drops down shows every entry whole, however narrow
          // the field stands.
          int widest = 0;
          for (const QString& item : items) widest = std::max(widest, combo.fontMetrics().horizontalAdvance(item));
          combo.view()->setMinimumWidth(widest + 24);
        }
        combo.setCurrentIndex(cb.ListIndex - 1);
      }));
  kinds.push_back(of<CQvCheckBox, QCheckBox>(
      [](QtFormView&, CQvCheckBox&, QWidget* parent) { return new QCheckBox(parent); },
      [](QtFormView&, CQvCheckBox& ck, QCheckBox& box) {
        box.setText(qs(ck.Caption));
        box.setChecked(ck.state == 1);
      }));
  kinds.push_back(of<CQvRadioButton, QGroupBox>(
      [](QtFormView& view, CQvRadioButton& c, QWidget* parent) {
        auto* rb = &c;
        auto* group = new QGroupBox(parent);
        for (size_t i = 0; i < rb->buttons.size(); ++i) {
          auto* r = new QRadioButton(qs(rb->buttons[i].caption), group);
          r->move(rb->buttons[i].Left, rb->buttons[i].Top);
          QObject::connect(r, &QRadioButton::clicked, &view, [rb, i] { rb->pick(static_cast<int>(i) + 1); });
        }
        return group;
      },
      [](QtFormView&, CQvRadioButton& rb, QGroupBox& group) {
        auto buttons = group.findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(rb.selected == i + 1);
      }));
  kinds.push_back(of<CQVCommandButton, QPushButton>(
      [](QtFormView&, CQVCommandButton&, QWidget* parent) { return new QPushButton(parent); },
      [](QtFormView&, CQVCommandButton& b, QPushButton& button) {
        QIcon icon = qt_picture_icon(button, b.Picture);
        button.setIcon(icon);
        button.setText(icon.isNull() ? qt_caption_text(b.Caption) : QString());
        if (!icon.isNull()) {
          // A button that shows only its picture is named by its caption,
          // or by what the picture stands for, for a screen reader and in
          // the tooltip a screen gives it none.
          QString name = qt_caption_text(b.Caption).remove('&').trimmed();
          if (name.isEmpty()) name = qt_picture_name(b.Picture);
          button.setAccessibleName(name);
          if (button.toolTip().isEmpty()) button.setToolTip(name);
        }
      }));
  kinds.push_back(of<CQVLabel, QLabel>(
      [](QtFormView&, CQVLabel&, QWidget* parent) {
        // Captions may come from the database: shown as typed, never as markup.
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        return label;
      },
      [](QtFormView&, CQVLabel& l, QLabel& label) {
        label.setText(qs(l.Caption));
        if (l.WordWrap) {
          // Several lines from the label's top.
          label.setWordWrap(true);
          label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
      }));
  kinds.push_back(of<CQVRect, QFrame>([](QtFormView&, CQVRect& rect, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(rect.BorderWidth > 0 ? QFrame::Box : QFrame::NoFrame);
    if (rect.filled) {
      // Filled in its colour, or the toolkit's middle shade.
      QPalette palette = frame->palette();
      palette.setColor(QPalette::Window,
                       rect.BackColor >= 0 ? QColor(QRgb(rect.BackColor)) : palette.color(QPalette::Mid));
      frame->setPalette(palette);
      frame->setAutoFillBackground(true);
    }
    return frame;
  }));
  kinds.push_back(of<CQVImage, QLabel>([](QtFormView&, CQVImage& img, QWidget* parent) {
    auto* pic = new QLabel(parent);
    qt_show_picture(*pic, img.Picture);
    return pic;
  }));
  kinds.push_back(of<CQvListBox, QTreeWidget>(
      [](QtFormView& view, CQvListBox& c, QWidget* parent) -> QTreeWidget* {
        auto* lb = &c;
        auto* list = new ListView(*lb, parent);
        list->setRootIsDecorated(false);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setAllColumnsShowFocus(true);
        QObject::connect(list, &QTreeWidget::itemClicked, &view, [lb, list](QTreeWidgetItem* item) {
          lb->pick(list->indexOfTopLevelItem(item) + 1);
        });
        QObject::connect(list->header(), &QHeaderView::sectionClicked, &view,
                         [lb](int section) { lb->columnclick(section + 1); });
        return list;
      },
      [](QtFormView&, CQvListBox& lb, QTreeWidget& list) { show_list(list, lb); }));
  return kinds;
}

void qt_bind_control_kind(QtControlBinding binding) {
  QtWidgetKinds::Kind k;
  k.build = [build = binding.build](QtFormView&, QVControl& c, QWidget* parent) { return build(c, parent); };
  if (binding.refresh)
    k.refresh = [refresh = binding.refresh](QtFormView&, QVControl& c, QWidget* w) { refresh(c, w); };
  QtWidgetKinds::all().push_back(std::move(k));
}

void qt_set_small_icon_pictures(std::function<QIcon(const std::string&)> pictures) {
  small_icon_pictures() = std::move(pictures);
}

void qt_show_picture(QLabel& label, const std::string& picture) {
  QPixmap p(qs(picture));
  if (!picture.empty() && !p.isNull())
    label.setPixmap(p);
  else
    label.setStyleSheet("background-color: #2f5d8a;");
}

int model_key(int qt_key, Qt::KeyboardModifiers modifiers) {
  bool ctrl = modifiers & Qt::ControlModifier;
  switch (qt_key) {
    case Qt::Key_Tab:
      if (ctrl && !(modifiers & Qt::ShiftModifier)) return qvkey::k_ctrl_tab;
      return (modifiers & Qt::ShiftModifier) ? qvkey::k_backtab : qvkey::k_tab;
    case Qt::Key_Backtab: return qvkey::k_backtab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return qvkey::k_enter;
    case Qt::Key_Escape: return qvkey::k_esc;
    case Qt::Key_X: return ctrl ? qvkey::k_ctrl_x : 0;
    case Qt::Key_C: return ctrl ? qvkey::k_ctrl_c : 0;
    case Qt::Key_V: return ctrl ? qvkey::k_ctrl_v : 0;
    default: break;
  }
  if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F12) return qvkey::f(qt_key - Qt::Key_F1 + 1);
  return 0;
}

QtFormView::QtFormView(QVForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName(qs(form.Name));
  setFixedSize(form.Width, form.Height);
  installEventFilter(this);
  for (const auto& c : form.controls()) build(*c, this);
  bind_timer(form.qvmbtime);
  form.on_focus = [this](QVControl& c) {
    if (QWidget* w = widget(c)) {
      w->setFocus(Qt::OtherFocusReason);
      // Arriving in a field selects its text, so that typing replaces it; a
      // click then places the caret where it lands. Given back to the field
      // the clerk was in, it keeps his caret.
      if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !form_.focus_returning) edit->selectAll();
    }
    if (on_focus) on_focus(c);
  };
}

QtFormView::~QtFormView() {
  form_.on_focus = nullptr;
  form_.qvmbtime.on_changed = nullptr;
  for (const auto& c : form_.controls()) c->on_changed = nullptr;
  for (const auto& [object, c] : controls_) c->on_changed = nullptr;
}

QWidget* QtFormView::widget(const std::string& name) const {
  if (QVControl* c = form_.find(name)) return widget(*c);
  // A control a container owns is not in the form's collection.
  for (const auto& [c, w] : widgets_)
    if (c->Name == name) return w;
  return nullptr;
}

QWidget* QtFormView::widget(const QVControl& control) const {
  auto it = widgets_.find(&control);
  return it == widgets_.end() ? nullptr : it->second;
}

QVControl* QtFormView::control_of(QObject* watched) const {
  auto it = controls_.find(watched);
  return it == controls_.end() ? nullptr : it->second;
}

void QtFormView::bind_timer(CQVTimer& timer) {
  auto qt_timer = std::make_unique<QTimer>();
  QTimer* t = qt_timer.get();
  timers_.push_back(std::move(qt_timer));
  CQVTimer* model = &timer;
  QObject::connect(t, &QTimer::timeout, this, [model] {
    model->elapsed = 0;
    model->Timer();
  });
  timer.on_changed = [t, model] {
    if (model->Interval > 0)
      t->start(model->Interval);
    else
      t->stop();
  };
  timer.on_changed();
}

QWidget* QtFormView::build_into(QVControl& control, QWidget* parent) {
  return build(control, parent ? parent : this);
}

QWidget* QtFormView::build(QVControl& c, QWidget* parent) {
  QWidget* w = nullptr;
  if (auto* timer = dynamic_cast<CQVTimer*>(&c)) {
    bind_timer(*timer);
    return nullptr;
  }
  const std::vector<QtWidgetKinds::Kind>& kinds = QtWidgetKinds::all();
  size_t kind = 0;
  for (; kind < kinds.size(); ++kind)
    if ((w = kinds[kind].build(*this, c, parent))) break;
  if (!w) return nullptr;
  w->setObjectName(qs(c.Name));
  // The model moves the focus; Qt may give it only on a click, which the
  // filter hands to the model first.
  w->setFocusPolicy(c.CanActivate() || dynamic_cast<QVField*>(&c) ||
                            dynamic_cast<CQVCommandButton*>(&c)
                        ? Qt::ClickFocus
                        : Qt::NoFocus);
  w->installEventFilter(this);
  for (QObject* child : w->children())
    if (auto* cw = qobject_cast<QWidget*>(child)) {
      cw->installEventFilter(this);
      controls_[cw] = &c;
    }
  widgets_[&c] = w;
  kinds_[&c] = kind;
  controls_[w] = &c;
  c.on_changed = [this, &c] { refresh(c); };
  refresh(c);
  return w;
}

void QtFormView::refresh(QVControl& c) {
  QWidget* w = widget(c);
  if (!w) return;
  w->setGeometry(c.Left, c.Top, c.Width, c.Height);
  w->setVisible(c.Visible && c.Width > 0);
  w->setEnabled(c.Enabled);
  if (c.FontSize > 0 && w->font().pointSize() != c.FontSize) {
    QFont font = w->font();
    font.setPointSize(c.FontSize);
    w->setFont(font);
  }
  if (c.ForeColor >= 0 && w->palette().color(QPalette::Text) != QColor(QRgb(c.ForeColor))) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Text, QColor(QRgb(c.ForeColor)));
    palette.setColor(QPalette::WindowText, QColor(QRgb(c.ForeColor)));
    w->setPalette(palette);
  }
  auto kind = kinds_.find(&c);
  if (kind == kinds_.end()) return;
  const QtWidgetKinds::Kind& k = QtWidgetKinds::all()[kind->second];
  if (k.refresh) k.refresh(*this, c, w);
}

void QtFormView::keyboard_to_model() {
  // Qt gives a clicked widget the keyboard before the click reaches the
  // model; where the model kept or sent the focus elsewhere (a field passed
  // over, a refusal), the keyboard follows the model, so that nothing is
  // typed into a field that is not entered.
  if (form_.released) return;
  QVControl* focused = form_.focused();
  QWidget* has = QApplication::focusWidget();
  if (!has || !isAncestorOf(has)) return;
  QVControl* at = control_of(has);
  if (!at) {
    for (QWidget* w = has->parentWidget(); w && !at && w != this; w = w->parentWidget()) at = control_of(w);
    if (!at) return;  // a widget of the model's own (a grid's editor) keeps it
  }
  if (at == focused) return;
  if (QWidget* w = focused ? widget(*focused) : nullptr)
    w->setFocus(Qt::OtherFocusReason);
  else if (focused && form_.on_focus)
    form_.on_focus(*focused);  // a grid: its own view takes the keyboard
  else
    has->clearFocus();
}

bool QtFormView::eventFilter(QObject* watched, QEvent* event) {
  QVControl* c = control_of(watched);
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      int code = model_key(key->key(), key->modifiers());
      if (key->key() == Qt::Key_Space && dynamic_cast<CQvCheckBox*>(c)) code = ' ';
      if (code == 0) return false;
      // Shift+Enter in an edit box is a line break.
      if (code == qvkey::k_enter && dynamic_cast<CQVEditBox*>(c) &&
          (key->modifiers() & Qt::ShiftModifier))
        return false;
      if (auto* tb = dynamic_cast<CQVTextBox*>(c)) {
        auto* edit = qobject_cast<QLineEdit*>(widget(*c));
        if (edit && (code == qvkey::k_ctrl_x || code == qvkey::k_ctrl_c || code == qvkey::k_ctrl_v)) {
          tb->SelStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
          tb->SelLength = edit->hasSelectedText() ? static_cast<int>(edit->selectedText().size()) : 0;
          qv_clipboard() = QGuiApplication::clipboard()->text().toStdString();
        }
      }
      form_.KeyPress(code);
      if (code == qvkey::k_ctrl_x || code == qvkey::k_ctrl_c)
        QGuiApplication::clipboard()->setText(qs(qv_clipboard()));
      return true;
    }
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (model_key(key->key(), key->modifiers()) != 0) {
        event->accept();
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (!c) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return false;
      bool pressable = dynamic_cast<CQVCommandButton*>(c) || dynamic_cast<CQvCheckBox*>(c);
      if (pressable) {
        form_.ClickControl(*c);
        keyboard_to_model();
        return true;
      }
      if (form_.focused() != c) form_.ClickControl(*c);
      keyboard_to_model();
      // The click goes on to the widget (caret, list) only where the focus landed.
      return form_.focused() != c;
    }
    case QEvent::MouseButtonRelease: {
      return c && (dynamic_cast<CQVCommandButton*>(c) || dynamic_cast<CQvCheckBox*>(c));
    }
    case QEvent::ContextMenu: {
      // The model's right click (the calendar and calculator of date and
      // number fields) replaces the line edit's own menu.
      if (!c) return false;
      c->RightClick();
      refresh(*c);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace brevant
