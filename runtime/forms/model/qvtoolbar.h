// The status toolbar `qvtb`, the program's one status line with two panels
// (the active screen's mode in words, and the last status message), and the
// display classes: labels, frames, timers and pictures, which answer the
// control protocol with fixed answers and never take the focus.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "runtime/forms/model/qvcontrol.h"
#include "runtime/forms/model/qvmode.h"

namespace brevant {

// The status-bar control: panel 1 sized to its contents, panel 2 taking the
// width left over.
struct cqvstatus {
  std::string panel1;
  bool panel1_enabled = true;
  std::string panel2;
  void setfont(bool, const std::string&, int) {}
  void setpanelicon(const std::string& text, const std::string&) { panel2 = text; }
};

class QVToolBar {
 public:
  // The mode shown; none before the first `SaveMode`.
  std::optional<Mode> qv_mode;
  cqvstatus qvsb;
  bool visible = false;
  bool docked_bottom = true;
  int width = 0;
  bool drawing_frozen = false;
  std::function<void()> on_changed;

  void SetIconText(const std::string& text, const std::string& icon);
  // Docks at the bottom, as wide as the main window.
  void Init(int main_window_width);
  void AfterDock() { docked_bottom = true; notify(); }
  void RefreshMode();
  void HideMode() { qvsb.panel1_enabled = false; notify(); }
  void ShowMode() { qvsb.panel1_enabled = true; notify(); }
  void HideSB() { visible = false; notify(); }
  void ShowSB() { visible = true; notify(); }
  void Clear() { ClearMessageValue(); }
  std::string GetMessageValue() const { return qvsb.panel2; }
  void SetMessageValue(const std::string& text) { qvsb.panel2 = text; notify(); }
  void ClearMessageValue() { SetMessageValue(std::string()); }
  void notify();
};

// The program's status toolbar; nullptr until someone creates it.
QVToolBar* qvtb();
// Creates (and shows) the status toolbar when it does not exist.
QVToolBar& qvtb_make();
void qvtb_release();
// The status-message path of operators: shows a hidden toolbar for a
// non-empty text and writes the text into the message panel.
void qvtb_status(const std::string& text);

// A control that shows something and takes no input.
class QVDisplayControl : public QVControl {
 public:
  QVDisplayControl(std::string name, std::string base_class);
  void Init() override {}
  bool InitLevel(int) override { return true; }
  void LoadObj(int) override {}
  bool ValidObj() override;
  void UpdObj(Mode) override {}
  void SetTabOrder() override {}
  bool CanActivate() override { return false; }
  bool IsActive() override { return false; }
  void SetFocus() override {}
  void LoadLocalVar() override {}
  bool GotFocus() override { return false; }
};

class CQVLabel : public QVDisplayControl {
 public:
  explicit CQVLabel(std::string name, std::string caption = std::string());
  // The caption wraps onto further lines at the label's width.
  bool WordWrap = false;
};

// A rectangle: its border in ForeColor (none when BorderWidth is 0), its
// inside transparent or filled with BackColor (-1: the toolkit's own).
class CQVRect : public QVDisplayControl {
 public:
  explicit CQVRect(std::string name);
  int BorderWidth = 1;
  bool filled = false;
  int BackColor = -1;
};

class CQVTimer : public QVDisplayControl {
 public:
  explicit CQVTimer(std::string name);
  int Interval = 0;  // milliseconds; 0 stops the timer
  bool firsttime = true;
  int elapsed = 0;   // headless time since the last firing
  std::function<void()> on_timer;
  void SetTimer(int interval);
  // The timer's event.
  virtual void Timer();
};

class CQVImage : public QVDisplayControl {
 public:
  explicit CQVImage(std::string name, std::string picture = std::string());
  std::string Picture;
  bool qv_valid_setfocus = false;
};

// A picture that loads itself from a file when it starts: `picturepath`,
// when given, becomes its picture, shown in the size mode that the
// toolkit's stretch code (`Stretch`, 0 none) gives one below it.
class CQVImage1 : public CQVImage {
 public:
  using CQVImage::CQVImage;
  std::string picturepath;
  int Stretch = 0;
  int PictureSizeMode = 0;
  void Init() override;
  // Hidden and shown again, which repaints it.
  void Refresh() override;
};

}  // namespace brevant
