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

#include <algorithm>

#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvfields.h"
#include "runtime/forms/model/qvlistbox.h"
#include "runtime/forms/model/qvtab.h"
#include "runtime/forms/model/qvtoolbar.h"

namespace brevant {

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

// "\<" marks the access key of a caption; Qt marks it with "&".
QString caption_text(const std::string& s) {
  QString q = qs(s);
  q.replace("&", "&&");
  q.replace("\\<", "&");
  return q;
}

}  // namespace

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

std::vector<QtControlBinding>& control_bindings() {
  static std::vector<QtControlBinding> b;
  return b;
}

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

void qt_bind_control_kind(QtControlBinding binding) { control_bindings().push_back(std::move(binding)); }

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
      // click then places the caret where it lands.
      if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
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
  if (auto* tb = dynamic_cast<CQVTextBox*>(&c)) {
    auto* edit = new QLineEdit(parent);
    QObject::connect(edit, &QLineEdit::textEdited, this, [this, tb, edit](const QString& text) {
      // A field in capitals shows them as they are typed.
      if (tb->capitals() && text.toUpper() != text) {
        int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
      }
      syncing_ = true;
      tb->type_text(edit->text().toStdString());
      syncing_ = false;
    });
    // The text highlighted, as the model's field reports it.
    QObject::connect(edit, &QLineEdit::selectionChanged, this, [tb, edit] {
      tb->SelText = edit->selectedText().toStdString();
      tb->SelStart = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      tb->SelLength = static_cast<int>(edit->selectedText().size());
    });
    if (std::holds_alternative<Decimal>(tb->Value)) edit->setAlignment(Qt::AlignRight);
    w = edit;
  } else if (auto* eb = dynamic_cast<CQVEditBox*>(&c)) {
    auto* edit = new QPlainTextEdit(parent);
    QObject::connect(edit, &QPlainTextEdit::textChanged, this, [this, eb, edit] {
      if (syncing_) return;
      syncing_ = true;
      eb->type_text(edit->toPlainText().toStdString());
      // A text the field cut (at its length) shows as the field holds it.
      if (edit->toPlainText().toStdString() != eb->Value) {
        edit->setPlainText(qs(eb->Value));
        edit->moveCursor(QTextCursor::End);
      }
      syncing_ = false;
    });
    w = edit;
  } else if (auto* cb = dynamic_cast<CQvComboBox*>(&c)) {
    auto* combo = new QComboBox(parent);
    QObject::connect(combo, qOverload<int>(&QComboBox::activated), this,
                     [cb](int index) { cb->pick(index + 1); });
    w = combo;
  } else if (dynamic_cast<CQvCheckBox*>(&c)) {
    w = new QCheckBox(parent);
  } else if (auto* rb = dynamic_cast<CQvRadioButton*>(&c)) {
    auto* group = new QGroupBox(parent);
    for (size_t i = 0; i < rb->buttons.size(); ++i) {
      auto* r = new QRadioButton(qs(rb->buttons[i].caption), group);
      r->move(rb->buttons[i].Left, rb->buttons[i].Top);
      QObject::connect(r, &QRadioButton::clicked, this, [rb, i] { rb->pick(static_cast<int>(i) + 1); });
    }
    w = group;
  } else if (dynamic_cast<CQVCommandButton*>(&c)) {
    w = new QPushButton(parent);
  } else if (dynamic_cast<CQVLabel*>(&c)) {
    // Captions may come from the database: shown as typed, never as markup.
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    w = label;
  } else if (auto* rect = dynamic_cast<CQVRect*>(&c)) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(rect->BorderWidth > 0 ? QFrame::Box : QFrame::NoFrame);
    if (rect->filled) {
      // Filled in its colour, or the toolkit's middle shade.
      QPalette palette = frame->palette();
      palette.setColor(QPalette::Window,
                       rect->BackColor >= 0 ? QColor(QRgb(rect->BackColor)) : palette.color(QPalette::Mid));
      frame->setPalette(palette);
      frame->setAutoFillBackground(true);
    }
    w = frame;
  } else if (auto* img = dynamic_cast<CQVImage*>(&c)) {
    auto* pic = new QLabel(parent);
    qt_show_picture(*pic, img->Picture);
    w = pic;
  } else if (auto* lb = dynamic_cast<CQvListBox*>(&c)) {
    auto* view = new ListView(*lb, parent);
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    QObject::connect(view, &QTreeWidget::itemClicked, this, [lb, view](QTreeWidgetItem* item) {
      lb->pick(view->indexOfTopLevelItem(item) + 1);
    });
    QObject::connect(view->header(), &QHeaderView::sectionClicked, this,
                     [lb](int section) { lb->columnclick(section + 1); });
    w = view;
  } else {
    for (const QtControlBinding& b : control_bindings())
      if ((w = b.build(c, parent))) break;
  }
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
  if (auto* tb = dynamic_cast<CQVTextBox*>(&c)) {
    auto* edit = static_cast<QLineEdit*>(w);
    edit->setReadOnly(tb->ReadOnly);
    // A text field takes no more than its column holds.
    edit->setMaxLength(tb->MaxLength > 0 && std::holds_alternative<std::string>(tb->Value) ? tb->MaxLength
                                                                                        : 32767);
    QString t = qs(tb->text());
    if (!syncing_ && edit->text() != t) edit->setText(t);
  } else if (auto* eb = dynamic_cast<CQVEditBox*>(&c)) {
    auto* edit = static_cast<QPlainTextEdit*>(w);
    edit->setReadOnly(eb->ReadOnly);
    QString t = qs(eb->Value);
    if (!syncing_ && edit->toPlainText() != t) {
      syncing_ = true;
      edit->setPlainText(t);
      syncing_ = false;
    }
  } else if (auto* cb = dynamic_cast<CQvComboBox*>(&c)) {
    auto* combo = static_cast<QComboBox*>(w);
    QStringList items;
    for (const std::string& s : cb->items) items << qs(s);
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
    if (shown != items) {
      combo->clear();
      combo->addItems(items);
    }
    combo->setCurrentIndex(cb->ListIndex - 1);
  } else if (auto* ck = dynamic_cast<CQvCheckBox*>(&c)) {
    auto* box = static_cast<QCheckBox*>(w);
    box->setText(qs(ck->Caption));
    box->setChecked(ck->state == 1);
  } else if (auto* rb = dynamic_cast<CQvRadioButton*>(&c)) {
    auto buttons = w->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i) buttons[i]->setChecked(rb->selected == i + 1);
  } else if (auto* b = dynamic_cast<CQVCommandButton*>(&c)) {
    auto* button = static_cast<QPushButton*>(w);
    QIcon icon = qt_picture_icon(*button, b->Picture);
    button->setIcon(icon);
    button->setText(icon.isNull() ? caption_text(b->Caption) : QString());
  } else if (auto* l = dynamic_cast<CQVLabel*>(&c)) {
    static_cast<QLabel*>(w)->setText(qs(l->Caption));
    if (l->WordWrap) {
      // Several lines from the label's top.
      static_cast<QLabel*>(w)->setWordWrap(true);
      static_cast<QLabel*>(w)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
  } else if (auto* lb = dynamic_cast<CQvListBox*>(&c)) {
    show_list(*static_cast<QTreeWidget*>(w), *lb);
  } else {
    for (const QtControlBinding& b : control_bindings())
      if (b.refresh) b.refresh(c, w);
  }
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
        return true;
      }
      if (form_.focused() != c) form_.ClickControl(*c);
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

// The main window.

QtMainWindow::QtMainWindow() {
  stack_ = new QStackedWidget(this);
  setCentralWidget(stack_);
  mode_panel_ = new QLabel(this);
  message_panel_ = new QLabel(this);
  // The status line shows messages as they read, never as markup.
  mode_panel_->setTextFormat(Qt::PlainText);
  message_panel_->setTextFormat(Qt::PlainText);
  QFont bold = mode_panel_->font();
  bold.setBold(true);
  mode_panel_->setFont(bold);
  message_panel_->setFont(bold);
  statusBar()->addWidget(mode_panel_);
  statusBar()->addWidget(message_panel_, 1);
  statusBar()->setSizeGripEnabled(false);

  QVApplication& app = QVApplication::get();
  app.menubar.on_changed = [this] {
    // Rebuilt once the running event (possibly a menu choice) has ended.
    if (menu_pending_) return;
    menu_pending_ = true;
    QTimer::singleShot(0, this, [this] {
      menu_pending_ = false;
      rebuild_menu();
    });
  };
  app.on_form_released = [this](QVForm& f) { form_released(f); };
  app.process_events = [] { QApplication::processEvents(); };
  QVToolBar& tb = qvtb_make();
  tb.Init(width());
  tb.on_changed = [this] { refresh_status(); };
  refresh_status();
}

QtMainWindow::~QtMainWindow() {
  QVApplication& app = QVApplication::get();
  app.menubar.on_changed = nullptr;
  app.on_form_released = nullptr;
  app.process_events = nullptr;
  if (QVToolBar* tb = qvtb()) tb->on_changed = nullptr;
}

QtFormView* QtMainWindow::show_form(QVForm& form) {
  QtFormView* v = view(form);
  if (!v) {
    v = new QtFormView(form, stack_);
    stack_->addWidget(v);
    views_[&form] = v;
    QVApplication::get().open(form);
  }
  stack_->setCurrentWidget(v);
  setWindowTitle(QString::fromStdString(form.Caption));
  if (!isVisible()) {
    shown_for_forms_ = true;
    show();
  }
  raise();
  activateWindow();
  QVApplication::get().activate(form);
  return v;
}

QtFormView* QtMainWindow::view(const QVForm& form) const {
  auto it = views_.find(&form);
  return it == views_.end() ? nullptr : it->second;
}

void QtMainWindow::form_released(QVForm& form) {
  auto it = views_.find(&form);
  if (it == views_.end()) return;
  QtFormView* v = it->second;
  views_.erase(it);
  stack_->removeWidget(v);
  v->deleteLater();
  if (QVForm* next = QVApplication::get().active) {
    if (QtFormView* nv = view(*next)) {
      stack_->setCurrentWidget(nv);
      // The form shown again gives the window its title back.
      setWindowTitle(QString::fromStdString(next->Caption));
      QVApplication::get().activate(*next);
      // The keyboard goes back to where the form had its focus.
      if (QVControl* focused = next->focused(); focused && next->on_focus) next->on_focus(*focused);
    }
  }
  if (views_.empty() && shown_for_forms_) {
    shown_for_forms_ = false;
    hide();
  }
}

void QtMainWindow::refresh_status() {
  QVToolBar* tb = qvtb();
  if (!tb) return;
  mode_panel_->setText(QString::fromStdString(tb->qvsb.panel1));
  mode_panel_->setEnabled(tb->qvsb.panel1_enabled);
  message_panel_->setText(QString::fromStdString(tb->qvsb.panel2));
  statusBar()->setVisible(tb->visible);
}

void QtMainWindow::rebuild_menu() {
  const AppMenuBar& model = QVApplication::get().menubar;
  QMenuBar* bar = menuBar();
  bar->clear();
  bar->setVisible(model.on);
  for (const AppMenuBar::Pad& pad : model.pads) {
    QMenu* menu = bar->addMenu(caption_text(pad.prompt));
    menu->setEnabled(pad.enabled);
    menu->setObjectName(QString::fromStdString(pad.popup));
    const AppMenuBar::Popup* popup = model.popup(pad.popup);
    if (!popup) continue;
    for (const AppMenuBar::Item& item : popup->items) {
      if (item.separator) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(caption_text(item.prompt));
      a->setEnabled(item.enabled);
      a->setCheckable(item.checked);
      a->setChecked(item.checked);
      a->setObjectName(QString::fromStdString(pad.popup + "/" + item.number));
      std::string popup_name = pad.popup;
      std::string number = item.number;
      QObject::connect(a, &QAction::triggered, this, [popup_name, number] {
        QVApplication::get().choose(popup_name, number);
      });
    }
  }
}

}  // namespace brevant
