// The Qt Widgets binding of the form model: a main window with the
// application menu bar and the two-panel status bar, and one view per open
// form with its controls at their absolute positions. Focus moves, keys and
// clicks are handed to the model, which decides where the focus goes; the
// view only mirrors the model.
#pragma once

#include <QLabel>
#include <QIcon>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "qt/binding/qtmainwindow.h"  // the binding's window, with its views
#include "runtime/forms/model/qvform.h"

namespace brevant {

class QtFormView : public QWidget {
 public:
  QtFormView(QVForm& form, QWidget* parent = nullptr);
  ~QtFormView() override;

  QVForm& form() { return form_; }
  QWidget* widget(const std::string& control_name) const;
  QWidget* widget(const QVControl& control) const;
  // Called after the model's focus has landed on a control.
  std::function<void(QVControl&)> on_focus;
  // Mirrors one control's state into its widget.
  void refresh(QVControl& control);
  // Builds the widget of a control that a container of the form owns (the
  // pages of a tab frame) into `parent`, at the control's place there, with
  // the same keys, clicks and mirroring as the form's own controls. Null
  // for a control that has no widget.
  QWidget* build_into(QVControl& control, QWidget* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* build(QVControl& control, QWidget* parent);
  void bind_timer(CQVTimer& timer);
  QVControl* control_of(QObject* watched) const;
  // The keyboard back on the widget of the control that has the model's
  // focus, after a click Qt gave it to another.
  void keyboard_to_model();

  QVForm& form_;
  friend struct QtWidgetKinds;  // the widget makers, which mirror typing

  std::map<const QVControl*, QWidget*> widgets_;
  // The kind (qtform.cpp) that made each control's widget and mirrors it.
  std::map<const QVControl*, size_t> kinds_;
  std::map<QObject*, QVControl*> controls_;
  std::vector<std::unique_ptr<QTimer>> timers_;
  bool syncing_ = false;
};

// Widgets for kinds of control that the runtime does not know (the general
// library's chart field): `build` makes the widget of a control of its kind
// and answers null for any other; `refresh` shows the control's state in
// that widget. The form view then places, mirrors and filters it as any.
struct QtControlBinding {
  std::function<QWidget*(QVControl& control, QWidget* parent)> build;
  std::function<void(QVControl& control, QWidget* widget)> refresh;
};
void qt_bind_control_kind(QtControlBinding binding);

// The pictures of the program's small icons by key, which list views show;
// the image list's binding installs them (none until then).
void qt_set_small_icon_pictures(std::function<QIcon(const std::string& key)> pictures);

// The icon the binding shows for a picture file a screen names, from the
// style's standard icons; a null icon for a picture it does not know (a
// button then shows its caption).
QIcon qt_picture_icon(const QWidget& widget, const std::string& picture);

// What a picture the binding knows stands for, in Spanish ("Último" for
// "Last1.bmp"): the name of a button that shows only that picture.
QString qt_picture_name(const std::string& picture);

// A picture a screen names, on a label: the file when it loads; else, as no
// picture files ship with the program, a plain bar (the banners).
void qt_show_picture(QLabel& label, const std::string& picture);

// A caption as Qt shows it: the model marks its access key with "\<", Qt
// with "&".
QString qt_caption_text(const std::string& caption);

// The line edit takes only what `accepts` says the model can hold as it
// is typed (a digit past a mask, a character past a width are refused).
void qt_validate_by_model(QLineEdit& edit, std::function<bool(const std::string&)> accepts);

// The model's key code of a Qt key event; 0 for a key the model leaves to
// the widget (typing).
int model_key(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace brevant
