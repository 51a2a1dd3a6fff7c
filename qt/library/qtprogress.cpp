// The progress window and the key timer.
#include "qt/library/qtprogress.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace brevant {

barra_de_progreso::barra_de_progreso(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), barra(new QProgressBar(this)) {
  setWindowTitle("Form1");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(barra);
  barra->setMinimum(0);
  resize(320, 60);
  // This must follow resize(), because rect() is centred on the size just set: with 320 by 60 the
  // corner lands about 160 left of and 30 above the screen's middle. With no screen the window
  // keeps its default place.
  if (QScreen* s = QGuiApplication::primaryScreen()) move(s->availableGeometry().center() - rect().center());
}

void type_keys(QWidget* target, const std::string& keys) {
  if (!target) return;
  auto send = [&](int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
  };
  QString text = QString::fromStdString(keys);
  for (int i = 0; i < text.size(); ++i) {
    if (text[i] == '{') {
      int end = text.indexOf('}', i);
      // A brace with no closing partner gives end = -1, so it falls through and is typed as an
      // ordinary character.
      if (end > i) {
        // Names match in either case. "{f5}" becomes "F5" and sends Qt::Key_F1 + 5 - 1, which is
        // Key_F5. A name that matches nothing, such as "{F13}", is swallowed whole and sends no
        // key.
        QString name = text.mid(i + 1, end - i - 1).toUpper();
        i = end;
        if (name == "ENTER") send(Qt::Key_Return, "\r");
        else if (name == "ESC") send(Qt::Key_Escape, QString(QChar(27)));
        else if (name == "TAB") send(Qt::Key_Tab, "\t");
        else if (name.startsWith('F') && name.mid(1).toInt() >= 1 && name.mid(1).toInt() <= 12)
          send(Qt::Key_F1 + name.mid(1).toInt() - 1, QString());
        continue;
      }
    }
    // Qt's codes for ASCII letters are those of the capitals, so 'a' goes out as key 65 with the
    // text "a".
    int key = text[i].unicode() < 128 ? static_cast<int>(text[i].toUpper().unicode()) : static_cast<int>(Qt::Key_unknown);
    send(key, QString(text[i]));
  }
}

QtKeyTimer::QtKeyTimer() {
  model_.set_sink([](const std::string& keys) { type_keys(QApplication::focusWidget(), keys); });
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    model_.timer();
    if (model_.interval == 0) timer_.stop();
  });
}

void QtKeyTimer::start(const std::string& keys, int milliseconds) {
  model_.start(keys, milliseconds);
  timer_.start(milliseconds);
}

void QtKeyTimer::stop() {
  model_.stop();
  timer_.stop();
}

}  // namespace brevant
