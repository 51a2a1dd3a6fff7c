// The application window of the Qt binding: the application menu bar, the
// open forms' views and the two-panel status bar.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QStackedWidget>
#include <map>

namespace brevant {

class QVForm;
class QtFormView;

// The application window: menu bar, forms, status bar with the mode panel
// and the message panel.
class QtMainWindow : public QMainWindow {
 public:
  QtMainWindow();
  ~QtMainWindow() override;

  // Shows an open form in front, with the keyboard, and activates it; a
  // window not yet shown is shown and hidden again with its last form.
  QtFormView* show_form(QVForm& form);
  QtFormView* view(const QVForm& form) const;
  QLabel* mode_panel() const { return mode_panel_; }
  QLabel* message_panel() const { return message_panel_; }
  void refresh_status();
  void rebuild_menu();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void form_released(QVForm& form);

  QStackedWidget* stack_;
  QLabel* mode_panel_;
  QLabel* message_panel_;
  std::map<const QVForm*, QtFormView*> views_;
  bool menu_pending_ = false;
  // The window was shown by its first form (a program whose main menu is
  // a window of its own): it goes again with its last form, so that no
  // empty window stays behind.
  bool shown_for_forms_ = false;
};

}  // namespace brevant
