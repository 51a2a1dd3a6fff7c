// The daemon's Qt panel and the operator its worker thread uses.
#include "qt/daemon/daemon_panel.h"

#include <QApplication>
#include <QDateTime>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QStatusBar>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "qt/binding/qtoperator.h"
#include "runtime/support/stop_signal.h"

namespace brevant {
namespace {

// The worker's operator: every call crosses to the window's thread.
class PanelOperator : public Operator {
 public:
  explicit PanelOperator(DaemonPanel* panel) : panel_(panel) {}
  void status(const std::string& text) override {
    QMetaObject::invokeMethod(panel_, "show_status", Qt::QueuedConnection,
                              Q_ARG(QString, QString::fromStdString(text)));
  }
  Answer message_box(const std::string& text, const std::string& title, Icon icon, Buttons buttons,
                     Answer default_answer) override {
    if (stop_requested()) return default_answer;
    int answer = static_cast<int>(default_answer);
    QMetaObject::invokeMethod(panel_, "ask", Qt::BlockingQueuedConnection, Q_RETURN_ARG(int, answer),
                              Q_ARG(QString, QString::fromStdString(text)),
                              Q_ARG(QString, QString::fromStdString(title)), Q_ARG(int, static_cast<int>(icon)),
                              Q_ARG(int, static_cast<int>(buttons)), Q_ARG(int, static_cast<int>(default_answer)));
    return static_cast<Answer>(answer);
  }
  int poll_key(double seconds) override { return panel_->take_key(seconds); }

 private:
  DaemonPanel* panel_;
};

}  // namespace

DaemonPanel::DaemonPanel() {
  setWindowTitle("Demonio del Brevant");
  setGeometry(200, 50, 480, 240);
  // Black, with the window-frame colour for its text.
  setStyleSheet("QMainWindow, QPlainTextEdit { background: black; color: #b4b4b4; } "
                "QStatusBar, QStatusBar QLabel { background: black; color: #b4b4b4; }");
  log_ = new QPlainTextEdit(this);
  log_->setReadOnly(true);
  log_->setFocusPolicy(Qt::NoFocus);  // keys are the daemon's
  log_->setMaximumBlockCount(5000);
  setCentralWidget(log_);
  message_ = new QLabel(this);
  message_->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(message_, 1);
}

DaemonPanel::~DaemonPanel() {
  request_stop();
  keys_ready_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::shared_ptr<Operator> DaemonPanel::worker_operator() { return std::make_shared<PanelOperator>(this); }

void DaemonPanel::start(std::function<void()> work) {
  worker_ = std::thread([this, work = std::move(work)] {
    work();
    QMetaObject::invokeMethod(this, [this] {
      finished_ = true;
      close();
    }, Qt::QueuedConnection);
  });
}

QString DaemonPanel::status_text() const { return message_->text(); }

void DaemonPanel::show_status(const QString& text) {
  message_->setText(text);
  shown_.push_back(text);
  // A cleared status line is no line of the run.
  if (text.isEmpty()) return;
  QString line = QDateTime::currentDateTime().toString("dd/MM/yyyy hh:mm:ss") + " " + text;
  log_->appendPlainText(line);
  std::fprintf(stdout, "%s\n", line.toUtf8().constData());
  std::fflush(stdout);
}

int DaemonPanel::ask(const QString& text, const QString& title, int icon, int buttons, int default_answer) {
  QString shown = text;
  shown.replace('\r', '\n');
  QMessageBox box(qt_icon(static_cast<Icon>(icon)), title, shown, qt_buttons(static_cast<Buttons>(buttons)), this);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(qt_button(static_cast<Answer>(default_answer)));
  qt_spanish_buttons(box);
  return static_cast<int>(qt_answer(box.exec(), static_cast<Answer>(default_answer)));
}

void DaemonPanel::push_key(int key) {
  {
    std::lock_guard lock(mutex_);
    keys_.push_back(key);
  }
  keys_ready_.notify_all();
}

int DaemonPanel::take_key(double seconds) {
  std::unique_lock lock(mutex_);
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
  // A stop signal sets its flag without waking anyone: the wait looks at it
  // every tenth of a second.
  while (keys_.empty() && !stop_requested() && std::chrono::steady_clock::now() < until)
    keys_ready_.wait_until(lock, std::min(until, std::chrono::steady_clock::now() + std::chrono::milliseconds(100)));
  if (stop_requested()) return k_key_stop;
  if (keys_.empty()) return k_key_none;
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

void DaemonPanel::keyPressEvent(QKeyEvent* event) {
  if (!event->text().isEmpty()) push_key(event->text().at(0).unicode());
  else if (event->key() == Qt::Key_Escape) push_key(k_key_esc);
  else QMainWindow::keyPressEvent(event);
}

void DaemonPanel::closeEvent(QCloseEvent* event) {
  if (finished_ || !worker_.joinable()) {
    event->accept();
    return;
  }
  // Closing the window stops the daemon as its stop keys do; the window goes
  // once the leaving steps are done.
  request_stop();
  keys_ready_.notify_all();
  event->ignore();
}

}  // namespace brevant
