// Screenshots the Qt tests take of the windows they drive. They go to the
// build folder (BREVANT_SCREENSHOT_DIR), never into the sources, so that a
// test run leaves the checkout as it was; scripts/screens copies them into
// docs/screens when the documentation is to show a changed window.
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

namespace brevant {

inline bool qt_save_screenshot(QWidget& window, const char* file) {
  QString dir = QString(BREVANT_SCREENSHOT_DIR);
  QDir().mkpath(dir);
  return window.grab().save(dir + "/" + file);
}

}  // namespace brevant
