// The Qt view of tab page frames.
#include "qt/screens/qttab.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <limits>

namespace brevant {

namespace {

// A page caption as Qt shows it. The access-key mark is dropped: Qt would
// turn the page by itself on Alt and the key, behind the frame's back.
QString page_caption(const CQVTabPage& page) {
  QString q = QString::fromStdString(page.Caption.empty() ? page.Name : page.Caption);
  q.replace("\\<", "");
  q.replace("&", "&&");
  return q;
}

}  // namespace

QtPageTabBar::QtPageTabBar(QWidget* parent) : QTabBar(parent) {
  setExpanding(false);
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  setFocusPolicy(Qt::NoFocus);
}

void QtPageTabBar::set_bold(int index, bool bold) {
  if (index < 0) return;
  if (bold_.size() <= static_cast<size_t>(index)) bold_.resize(static_cast<size_t>(index) + 1, false);
  if (bold_[static_cast<size_t>(index)] == bold) return;
  bold_[static_cast<size_t>(index)] = bold;
  update();
}

bool QtPageTabBar::bold(int index) const {
  return index >= 0 && static_cast<size_t>(index) < bold_.size() && bold_[static_cast<size_t>(index)];
}

QSize QtPageTabBar::tabSizeHint(int index) const {
  // Wide enough for the bold caption, so a tab keeps its size as the
  // active page moves.
  QSize size = QTabBar::tabSizeHint(index);
  QFont heavy = font();
  heavy.setBold(true);
  int extra = QFontMetrics(heavy).horizontalAdvance(tabText(index)) -
              fontMetrics().horizontalAdvance(tabText(index));
  return QSize(size.width() + std::max(0, extra), size.height());
}

void QtPageTabBar::set_wrap_width(int width) {
  if (width == wrap_width_) return;
  wrap_width_ = width;
  updateGeometry();
  update();
}

std::vector<QVTabPlace> QtPageTabBar::places() const {
  std::vector<int> widths;
  for (int i = 0; i < count(); ++i) widths.push_back(tabSizeHint(i).width());
  return qv_tab_rows(widths, wrap_width_ > 0 ? wrap_width_ : std::numeric_limits<int>::max() / 4, currentIndex());
}

int QtPageTabBar::row_height() const {
  int h = 0;
  for (int i = 0; i < count(); ++i) h = std::max(h, tabSizeHint(i).height());
  return h;
}

int QtPageTabBar::rows() const { return count() == 0 ? 0 : qv_tab_row_count(places()); }

QRect QtPageTabBar::tab_rect(int index) const {
  std::vector<QVTabPlace> p = places();
  if (index < 0 || static_cast<size_t>(index) >= p.size()) return QRect();
  const QVTabPlace& at = p[static_cast<size_t>(index)];
  int h = row_height();
  return QRect(at.left, at.row * h, tabSizeHint(index).width(), h);
}

int QtPageTabBar::tab_at(const QPoint& point) const {
  for (int i = 0; i < count(); ++i)
    if (tab_rect(i).contains(point)) return i;
  return -1;
}

QSize QtPageTabBar::sizeHint() const {
  if (count() == 0) return QTabBar::sizeHint();
  int w = 0;
  for (int i = 0; i < count(); ++i) w = std::max(w, tab_rect(i).right() + 1);
  return QSize(w, rows() * row_height());
}

void QtPageTabBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  auto draw = [&](int i) {
    QFont f = font();
    f.setBold(bold(i));
    painter.setFont(f);
    QStyleOptionTab option;
    initStyleOption(&option, i);
    // At its place on its row, not where a one-row bar would put it.
    option.rect = tab_rect(i);
    option.state &= ~QStyle::State_MouseOver;
    option.fontMetrics = QFontMetrics(f);
    painter.drawControl(QStyle::CE_TabBarTab, option);
  };
  // The current tab last, over its neighbours.
  for (int i = 0; i < count(); ++i)
    if (i != currentIndex()) draw(i);
  if (currentIndex() >= 0) draw(currentIndex());
}

QtTabView::QtTabView(CQVTab& frame, QtFormView& form_view)
    : QTabWidget(&form_view), frame_(frame), form_view_(form_view) {
  bar_ = new QtPageTabBar(this);
  // The pages are sized below the tabs' rows at the frame's width.
  bar_->set_wrap_width(frame.Width);
  setTabBar(bar_);
  bar_->setExpanding(false);
  setObjectName(QString::fromStdString(frame.Name));
  setUsesScrollButtons(false);
  setElideMode(Qt::ElideNone);
  setFocusPolicy(Qt::NoFocus);
  installEventFilter(this);
  bar_->installEventFilter(this);
  for (int n = 1; n <= static_cast<int>(frame.qvpagemapa.size()); ++n) {
    CQVTabPage* page = frame.QvPagesPublic(n);
    if (!page) continue;  // a removed page
    auto* area = new QWidget;
    area->setObjectName(QString::fromStdString(page->Name));
    area->installEventFilter(this);
    addTab(area, page_caption(*page));
    logical_.push_back(n);
    for (int i = 1; i <= page->count(); ++i) form_view.build_into(*page->at(i), area);
  }
  // Whatever else turns a page inside Qt is handed to the frame, which
  // decides; the view then shows what it decided.
  connect(this, &QTabWidget::currentChanged, this, [this](int index) {
    if (syncing_ || index < 0 || static_cast<size_t>(index) >= logical_.size()) return;
    if (logical_[static_cast<size_t>(index)] != frame_.ActivePage) frame_.Activate(logical_[static_cast<size_t>(index)]);
    sync();
  });
  frame.on_changed = [this] { sync(); };
  // Qt shows the active page as the frame appears: that is the page's
  // activation, which the frame is told of once.
  CQVTabPage* active = frame.qvpagecount > 0 ? frame.QvPagesPublic(frame.ActivePage) : nullptr;
  if (active && !active->bold) frame.page_shown(frame.ActivePage);
  sync();
  show();
}

QtTabView::~QtTabView() {
  blockSignals(true);
  frame_.on_changed = nullptr;
}

QWidget* QtTabView::page_widget(int n) const {
  for (size_t i = 0; i < logical_.size(); ++i)
    if (logical_[i] == n) return widget(static_cast<int>(i));
  return nullptr;
}

int QtTabView::shown_page() const {
  int index = currentIndex();
  return index < 0 || static_cast<size_t>(index) >= logical_.size() ? 0 : logical_[static_cast<size_t>(index)];
}

void QtTabView::sync() {
  syncing_ = true;
  bar_->set_wrap_width(frame_.Width);
  setGeometry(frame_.Left, frame_.Top, frame_.Width, frame_.Height);
  setVisible(frame_.Visible && frame_.Width > 0);
  setEnabled(frame_.Enabled);
  for (size_t i = 0; i < logical_.size(); ++i) {
    CQVTabPage* page = frame_.QvPagesPublic(logical_[i]);
    bar_->set_bold(static_cast<int>(i), page && page->bold);
  }
  for (size_t i = 0; i < logical_.size(); ++i)
    if (logical_[i] == frame_.ActivePage && currentIndex() != static_cast<int>(i)) setCurrentIndex(static_cast<int>(i));
  // The rows turn with the active page; the pages start below the last.
  bar_->updateGeometry();
  bar_->update();
  syncing_ = false;
  // Qt hands the focus to some widget of the page it shows; the model's
  // focused control takes it back when it stands on that page.
  QVForm* form = frame_.form;
  QVControl* focused = form ? form->focused() : nullptr;
  QWidget* w = focused ? form_view_.widget(*focused) : nullptr;
  if (w && isAncestorOf(w) && w->isVisible() && !w->hasFocus()) w->setFocus(Qt::OtherFocusReason);
}

bool QtTabView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (watched != bar_) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      int index = bar_->tab_at(mouse->position().toPoint());
      if (mouse->button() == Qt::LeftButton && index >= 0 && static_cast<size_t>(index) < logical_.size() &&
          frame_.Enabled) {
        frame_.Activate(logical_[static_cast<size_t>(index)]);
        sync();
      }
      return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
      return watched == bar_;
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (model_key(key->key(), key->modifiers()) == 0) return false;
      event->accept();
      return true;
    }
    case QEvent::KeyPress: {
      // Keys that reach the frame or a page itself (no control of the page
      // used them): the model's keys go to the form as from any control; the
      // rest must not turn pages (Ctrl+Page Down) behind the model's back.
      auto* key = static_cast<QKeyEvent*>(event);
      int code = model_key(key->key(), key->modifiers());
      if (code != 0 && frame_.form) frame_.form->KeyPress(code);
      return true;
    }
    default:
      return false;
  }
}

std::vector<QtTabView*> attach_tabs(QtFormView& view) {
  std::vector<QtTabView*> made;
  const auto existing = view.findChildren<QtTabView*>(QString(), Qt::FindDirectChildrenOnly);
  for (const auto& c : view.form().controls()) {
    auto* frame = dynamic_cast<CQVTab*>(c.get());
    if (!frame) continue;
    bool bound = false;
    for (QtTabView* v : existing) bound = bound || &v->frame() == frame;
    if (!bound) made.push_back(new QtTabView(*frame, view));
  }
  return made;
}

}  // namespace brevant
