// The QApplication of a Qt test program, on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise: made before the first test, gone after the
// last. Include it once in a test program.
#pragma once

#include <QApplication>
#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace brevant {

class QtTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    app_ = new QApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QApplication* app_ = nullptr;
};

inline const auto* const k_qt_test_environment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

#ifdef BREVANT_SCREENS_DIR
// Saves a window's picture among the tests' screenshots under the build
// folder (scripts/screens copies them into docs/screens).
inline void save_screenshot(QWidget& window, const QString& file) {
  QDir().mkpath(BREVANT_SCREENS_DIR);
  EXPECT_TRUE(window.grab().save(QString(BREVANT_SCREENS_DIR) + "/" + file));
}
#endif

}  // namespace brevant
