// The application window: the model's menu bar, one view per open form in
// a stack, and the status bar with the mode and message panels.
#include "qt/binding/qtmainwindow.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>

#include "qt/binding/qtform.h"
#include "runtime/forms/model/qvapp.h"
#include "runtime/forms/model/qvtoolbar.h"

namespace brevant {

namespace {

// Keeps the clerk's input off the windows while the program waits at its
// work: keys, clicks, the wheel and the close box are swallowed (Esc noted),
// painting and resizing go on.
class BusyFilter : public QObject {
 public:
  bool esc = false;
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) esc = true;
        return true;
      case QEvent::Close:
        event->ignore();
        return true;
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
      case QEvent::TouchBegin:
      case QEvent::TouchUpdate:
      case QEvent::TouchEnd:
      case QEvent::InputMethod:
        return true;
      default:
        return false;
    }
  }
};

bool busy_pause(double seconds) {
  BusyFilter filter;
  qApp->installEventFilter(&filter);
  QEventLoop loop;
  QTimer done;
  done.setSingleShot(true);
  QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
  // Esc ends the pause at once.
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, &loop, [&] {
    if (filter.esc) loop.quit();
  });
  done.start(std::max(0, static_cast<int>(seconds * 1000)));
  look.start(10);
  loop.exec();
  qApp->removeEventFilter(&filter);
  return filter.esc;
}

}  // namespace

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
  app.busy_pause = busy_pause;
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
  app.busy_pause = nullptr;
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
  // Its first activation (START) may give the form its title.
  if (!form.released) setWindowTitle(QString::fromStdString(form.Caption));
  return v;
}

void QtMainWindow::closeEvent(QCloseEvent* event) {
  // The close box closes the form in front as the user does by Esc; the
  // window goes with its last form, and stays while that form stays open.
  QVForm* front = QVApplication::get().active;
  if (front && view(*front)) {
    event->ignore();
    front->CloseBox();
    return;
  }
  QMainWindow::closeEvent(event);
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
      QVApplication::get().activate(*next);
      // The form shown again gives the window its title back.
      setWindowTitle(QString::fromStdString(next->Caption));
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
    QMenu* menu = bar->addMenu(qt_caption_text(pad.prompt));
    menu->setEnabled(pad.enabled);
    menu->setObjectName(QString::fromStdString(pad.popup));
    const AppMenuBar::Popup* popup = model.popup(pad.popup);
    if (!popup) continue;
    for (const AppMenuBar::Item& item : popup->items) {
      if (item.separator) {
        menu->addSeparator();
        continue;
      }
      QAction* a = menu->addAction(qt_caption_text(item.prompt));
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
