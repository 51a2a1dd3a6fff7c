// The status toolbar and the display classes.
#include "runtime/forms/model/qvtoolbar.h"

#include <memory>

#include "runtime/forms/model/qvhelpers.h"

namespace brevant {

namespace {
// Holds the status toolbar in a static pointer and writes its panels, reporting changes through
// `on_changed`. qvtb() hands out that pointer as it is, null or not, while qvtb_make() builds the
// toolbar on first use and qvtb_status() relies on it. The display classes further down mostly
// fill in their own fields over the fixed answers given in the header.
std::unique_ptr<QVToolBar>& toolbar() {
  static std::unique_ptr<QVToolBar> tb;
  return tb;
}
}  // namespace

void QVToolBar::SetIconText(const std::string& text, const std::string& icon) {
  qvsb.setpanelicon(text, icon);
  notify();
}

void QVToolBar::Init(int main_window_width) {
  docked_bottom = true;
  width = main_window_width;
  notify();
}

void QVToolBar::RefreshMode() {
  qvsb.panel1 = " " + (qv_mode ? IdiomMode(*qv_mode) : std::string());
  notify();
}

void QVToolBar::notify() {
  // A change made while drawing is frozen is stored but not reported later, so clearing the flag
  // needs another notify() to show it.
  if (!drawing_frozen && on_changed) on_changed();
}

QVToolBar* qvtb() { return toolbar().get(); }

QVToolBar& qvtb_make() {
  if (!toolbar()) {
    toolbar() = std::make_unique<QVToolBar>();
    toolbar()->qvsb.setfont(true, "Arial", 8);
    toolbar()->ShowSB();
  }
  return *toolbar();
}

// Pointers and references handed out earlier dangle after this; the next qvtb_make() starts from
// default state, without `on_changed`.
void qvtb_release() { toolbar().reset(); }

void qvtb_status(const std::string& text) {
  QVToolBar& tb = qvtb_make();
  // An empty text clears the panel but leaves a hidden toolbar hidden.
  if (!tb.visible && !text.empty()) tb.ShowSB();
  tb.SetMessageValue(text);
}

QVDisplayControl::QVDisplayControl(std::string name, std::string base_class)
    : QVControl(std::move(name), std::move(base_class)) {
  qv_tab_count = false;
}

bool QVDisplayControl::ValidObj() {
  WriteObj(Mode::none);
  return true;
}

CQVLabel::CQVLabel(std::string name, std::string caption) : QVDisplayControl(std::move(name), "label") {
  Caption = std::move(caption);
}

CQVRect::CQVRect(std::string name) : QVDisplayControl(std::move(name), "shape") {}

CQVTimer::CQVTimer(std::string name) : QVDisplayControl(std::move(name), "timer") {}

void CQVTimer::SetTimer(int interval) {
  Interval = interval;
  elapsed = 0;
  changed();
}

void CQVTimer::Timer() {
  if (on_timer) on_timer();
}

CQVImage::CQVImage(std::string name, std::string picture)
    : QVDisplayControl(std::move(name), "image"), Picture(std::move(picture)) {}

void CQVImage1::Init() {
  LoadObj(2);
  // Stretch 0 and 1 both give mode 0; 2 gives 1.
  PictureSizeMode = Stretch > 0 ? Stretch - 1 : 0;
  if (!picturepath.empty()) Picture = picturepath;
  changed();
}

void CQVImage1::Refresh() {
  const bool shown = Visible;
  Visible = false;
  Visible = shown;
}

}  // namespace brevant
