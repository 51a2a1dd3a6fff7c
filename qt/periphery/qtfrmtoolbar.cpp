// Tool buttons mirrored from the toolbar model; the model's 10 ms hover watch
// runs on a QTimer and asks Qt whether the pointer is still over a button.
#include "qt/periphery/qtfrmtoolbar.h"

#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QMouseEvent>

namespace brevant {

// Hooks itself into the model and into the shared hover watch with callbacks that hold `this`; the
// destructor takes them out again. The model must outlive the toolbar, and `window` may not be
// null.
QtFrmToolBar::QtFrmToolBar(QVFrmToolBar& model, QMainWindow* window) : QToolBar(window), model_(model) {
  setObjectName(QString::fromStdString(model_.Name));
  setMovable(false);
  window->addToolBar(Qt::TopToolBarArea, this);
  model_.on_changed = [this] { rebuild(); };
  ismouseout& watch = qv_ismouseout();
  // Looks the button up by name on each call, because rebuild() replaces the widgets. A button
  // that is unknown or hidden counts as not under the pointer.
  watch.pointer_over = [this](const qvtoolbutton& b) {
    QToolButton* w = button(b.name);
    return w && w->isVisible() && w->rect().contains(w->mapFromGlobal(QCursor::pos()));
  };
  hover_.setInterval(watch.Interval);
  // Each tick lets the watch update the model, then copies the looks to the buttons. The timer
  // stops once the watch has disabled itself; the next hover in eventFilter() starts it again.
  connect(&hover_, &QTimer::timeout, this, [this] {
    qv_ismouseout().Timer();
    mirror();
    if (!qv_ismouseout().Enabled) hover_.stop();
  });
  rebuild();
}

// Both callbacks would otherwise reach into a destroyed toolbar.
QtFrmToolBar::~QtFrmToolBar() {
  model_.on_changed = nullptr;
  qv_ismouseout().pointer_over = nullptr;
}

QToolButton* QtFrmToolBar::button(const std::string& name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : it->second;
}

qvtoolbutton* QtFrmToolBar::member_of(QObject* watched) const {
  auto it = members_.find(watched);
  return it == members_.end() ? nullptr : it->second;
}

// The maps are emptied along with the toolbar, so that the event filter finds no member for a
// button of the previous build.
void QtFrmToolBar::rebuild() {
  clear();
  members_.clear();
  buttons_.clear();
  for (auto& m : model_.members) {
    if (m->separator) {
      if (m->visible) addSeparator();
      continue;
    }
    auto* b = new QToolButton(this);
    b->setObjectName(QString::fromStdString(m->name));
    b->setIcon(QIcon(QString::fromStdString(m->picture)));
    b->setToolTip(QString::fromStdString(m->tooltip));
    b->setFixedSize(24, 24);
    b->setAutoRaise(true);
    b->installEventFilter(this);
    QAction* a = addWidget(b);
    // A widget in a QToolBar is shown or hidden through its action, not by its own setVisible().
    a->setVisible(m->visible);
    qvtoolbutton* member = m.get();
    connect(b, &QToolButton::clicked, this, [member] { member->Click(); });
    members_[b] = member;
    buttons_[m->name] = b;
  }
  setVisible(model_.Visible);
  mirror();
}

// Sunken is drawn as pressed and flat as auto-raise; any other effect shows the raised frame. The
// cast holds because rebuild() puts only tool buttons into the map.
void QtFrmToolBar::mirror() {
  for (auto& [object, member] : members_) {
    auto* b = static_cast<QToolButton*>(object);
    b->setDown(member->SpecialEffect == qvtoolbutton::sunken);
    b->setAutoRaise(member->SpecialEffect == qvtoolbutton::flat);
  }
}

// Reports to the model but returns false throughout, so the button still handles the event and
// `clicked` still fires. A move with the left button held is passed as 1, a plain move or entry as
// 0.
bool QtFrmToolBar::eventFilter(QObject* watched, QEvent* event) {
  qvtoolbutton* m = member_of(watched);
  if (!m) return false;
  switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove: {
      bool left = event->type() == QEvent::MouseMove &&
                  (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton);
      m->MouseMove(left ? 1 : 0);
      hover_.start();
      break;
    }
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m->MouseDown(1);
      break;
    default:
      return false;
  }
  mirror();
  return false;
}

}  // namespace brevant
