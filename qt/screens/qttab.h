// The Qt view of a tab page frame: a QTabWidget where the frame stands, one
// page per logical page of the frame, and on each page the widgets of its
// controls at their places on the page. The page controls' widgets are the
// form view's own (same keys, clicks and mirroring), so Tab, Enter and
// Ctrl+Tab reach the frame model, which turns the pages. A click on a tab
// goes to the model too; the view only shows the page the model says is
// active, with the captions bold as the model says.
#pragma once

#include <QTabBar>
#include <QTabWidget>
#include <vector>

#include "qt/binding/qtform.h"
#include "runtime/forms/model/qvtab.h"

namespace brevant {

// Tabs sized to their captions, each caption bold or not on its own; tabs
// that don't fit the frame's width wrap onto further rows, as the frame
// model lays them out.
class QtPageTabBar : public QTabBar {
 public:
  explicit QtPageTabBar(QWidget* parent = nullptr);
  void set_bold(int index, bool bold);
  bool bold(int index) const;
  // The width the tabs wrap at: the frame's.
  void set_wrap_width(int width);
  // Where tab `index` stands, and the tab under a point (-1 none).
  QRect tab_rect(int index) const;
  int tab_at(const QPoint& point) const;
  int rows() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  QSize tabSizeHint(int index) const override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QVTabPlace> places() const;
  int row_height() const;
  std::vector<bool> bold_;
  int wrap_width_ = 0;
};

class QtTabView : public QTabWidget {
 public:
  QtTabView(CQVTab& frame, QtFormView& form_view);
  ~QtTabView() override;

  CQVTab& frame() { return frame_; }
  QtPageTabBar* page_tabs() const { return bar_; }
  // The page widget of logical page `n`; null when the frame has no such page.
  QWidget* page_widget(int n) const;
  // The logical page shown; 0 when none.
  int shown_page() const;
  // Shows what the model holds: place, state, the active page and captions.
  void sync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CQVTab& frame_;
  QtFormView& form_view_;
  QtPageTabBar* bar_;
  std::vector<int> logical_;  // logical page number of each tab
  bool syncing_ = false;
};

// Binds every tab frame of the form shown in `view`. Returns the views made.
std::vector<QtTabView*> attach_tabs(QtFormView& view);

}  // namespace brevant
