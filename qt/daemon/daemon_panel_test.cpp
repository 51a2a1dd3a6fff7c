// The daemon's panel under the offscreen platform: the daemon runs on its
// worker, the window shows its status lines and ends with the run.
#include "qt/daemon/daemon_panel.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>

#include <gtest/gtest.h>

#include "daemon/cycle.h"
#include "runtime/data/schema.h"
#include "testing/db/test_db.h"
#include "runtime/support/operator.h"
#include "runtime/support/stop_signal.h"

using namespace brevant;

TEST(DaemonPanel, RunsTheDaemonOffTheWindowThread) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  setenv("BREVANT_WORKSTATION", "PANEL01", 1);
  setenv("DAEMON", "FUGAZ", 1);
  int argc = 1;
  char name[] = "qt_daemon_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  brevant::testing::TestDatabase db(brevant::testing::Backend::SQLite, brevant::testing::Tables::All);
  ASSERT_TRUE(db.available());
  db.exec("INSERT INTO KVENTA (kventip, kvennro, kvenstatus, kvenTimeSt) VALUES ('FCA', 1, 0, CURRENT_TIMESTAMP)");

  DaemonPanel panel;
  auto previous = set_operator(panel.worker_operator());
  int confirmed = 0;
  CycleSteps steps;
  steps.confirm = [&](const std::string&, long, long& error) {
    ++confirmed;
    error = 1;  // refused: marked -6, not picked up again
  };
  panel.show();
  panel.start([&] { run_daemon(steps); });
  // Keys typed into the window end the daemon's waits early.
  QTimer keys;
  QObject::connect(&keys, &QTimer::timeout, [&] { panel.push_key('.'); });
  keys.start(20);
  bool grabbed = false;
  QDir().mkpath(BREVANT_SCREENS_DIR);
  QObject::connect(&keys, &QTimer::timeout, [&] {
    if (!grabbed && panel.status_text() == "El Demonio Descansa . . .") {
      grabbed = panel.grab().save(QString(BREVANT_SCREENS_DIR) + "/daemon-panel.png");
    }
  });
  QTimer::singleShot(30000, &app, [&] { request_stop(); });  // never hang the suite
  QObject::connect(&panel, &QObject::destroyed, &app, &QApplication::quit);
  panel.setAttribute(Qt::WA_DeleteOnClose, false);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!panel.isVisible()) app.quit();
  });
  watch.start(50);
  app.exec();
  set_operator(previous);
  // A loaded machine may show every status line between two ticks: the
  // picture is then taken of the window as the run left it.
  if (!grabbed) grabbed = panel.grab().save(QString(BREVANT_SCREENS_DIR) + "/daemon-panel.png");

  EXPECT_EQ(confirmed, 1);
  EXPECT_TRUE(panel.shown().contains("El Demonio es Convocado..."));
  EXPECT_TRUE(panel.shown().contains("El Demonio Despierta . . ."));
  EXPECT_TRUE(panel.shown().contains("El Demonio es Expulsado..."));
  // The window keeps the run's lines, not only the last one.
  QString log = panel.log()->toPlainText();
  EXPECT_TRUE(log.contains("El Demonio Despierta . . .")) << log.toStdString();
  EXPECT_TRUE(log.contains("El Demonio es Expulsado...")) << log.toStdString();
  EXPECT_FALSE(stop_requested());
  EXPECT_TRUE(grabbed);
  unsetenv("DAEMON");
}

// SIGTERM during one of the daemon's long waits in the window: the wait
// ends at once with the stop key, as on the console, not when its time is
// up (the first of two signals only asks for the stop).
TEST(DaemonPanel, StopSignalWakesALongWait) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "qt_daemon_tests";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  install_stop_signals();
  DaemonPanel panel;
  std::atomic<bool> waiting{false};
  std::atomic<int> key{0};
  std::atomic<double> waited{0};
  auto op = panel.worker_operator();
  panel.start([&] {
    waiting = true;
    const auto from = std::chrono::steady_clock::now();
    key = op->poll_key(600);  // the Sunday pause's step
    waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
  });
  QTimer signal;
  QObject::connect(&signal, &QTimer::timeout, [&] {
    if (waiting && !stop_requested()) std::raise(SIGTERM);
  });
  signal.start(50);
  QTimer::singleShot(30000, &app, [&] { panel.push_key('.'); });  // never hang the suite
  panel.setAttribute(Qt::WA_DeleteOnClose, false);
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!panel.isVisible()) app.quit();
  });
  panel.show();
  watch.start(50);
  app.exec();
  EXPECT_EQ(key, k_key_stop);
  EXPECT_LT(waited, 10.0);
  clear_stop();
}
