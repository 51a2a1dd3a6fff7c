// The daemon's panel "Demonio del Brevant" in a Qt window. The daemon runs on
// a worker thread that owns the data-store connection; the window shows its
// status lines, answers its boxes through queued calls and hands it the keys
// typed, so it repaints during every wait and lock retry.
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QMainWindow>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "runtime/support/operator.h"

namespace brevant {

class DaemonPanel : public QMainWindow {
  Q_OBJECT

 public:
  DaemonPanel();
  ~DaemonPanel() override;

  // Runs `work` on the worker thread with this panel's operator installed;
  // the panel closes when it ends.
  void start(std::function<void()> work);
  // The operator the worker talks through.
  std::shared_ptr<Operator> worker_operator();

  QString status_text() const;
  // Every status line shown, in order.
  const QStringList& shown() const { return shown_; }
  // The run's status lines, time-stamped, as the window keeps them
  // (scrollable) and as they also go to standard output for a service log.
  QPlainTextEdit* log() const { return log_; }
  // A key typed into the panel, as the worker's keyboard poll sees it.
  void push_key(int key);
  int take_key(double seconds);

 public slots:
  void show_status(const QString& text);
  int ask(const QString& text, const QString& title, int icon, int buttons, int default_answer);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QLabel* message_ = nullptr;
  QPlainTextEdit* log_ = nullptr;
  QStringList shown_;
  std::thread worker_;
  bool finished_ = false;
  std::mutex mutex_;
  std::condition_variable keys_ready_;
  std::deque<int> keys_;
};

}  // namespace brevant
