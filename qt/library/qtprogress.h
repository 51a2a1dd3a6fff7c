// The library's progress window and the key timer on Qt.
#pragma once

#include <QDialog>
#include <QProgressBar>
#include <QTimer>

#include "library/stack.h"

namespace brevant {

// A small centred window with a title bar and a progress bar, without the
// window's menu or its maximise and minimise buttons.
class barra_de_progreso : public QDialog {
 public:
  explicit barra_de_progreso(QWidget* parent = nullptr);
  QProgressBar* barra;
  // 0 is shown as 1, so the bar shows that work has begun.
  void set_progress(int nuevo_valor) { barra->setValue(nuevo_valor == 0 ? 1 : nuevo_valor); }
  void set_max(int maximo) { barra->setMaximum(maximo); }
  void set_title(const QString& titulo) { setWindowTitle(titulo); }
};

// Types a keystroke text into the focused widget once, a delay after start.
// Keys in braces name special keys: {ENTER}, {ESC}, {TAB}, {F1}..{F12}.
class QtKeyTimer {
 public:
  QtKeyTimer();
  void start(const std::string& keys, int milliseconds);
  void stop();
  const xkernel::qortimer& model() const { return model_; }

 private:
  xkernel::qortimer model_;
  QTimer timer_;
};

// Sends the keystroke text to the widget as key presses and releases.
void type_keys(QWidget* target, const std::string& keys);

}  // namespace brevant
