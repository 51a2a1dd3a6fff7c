// The tab page frame: one place in the form's validation order holding
// pages of controls. Passing over it, entering it or leaving it validates
// the controls on its pages in sequence (page after page, each page in its
// control order), as the form does with its own; the frame moves the focus
// among its pages' controls, remembers each page's last focused control and
// turns the page on Tab, Enter and Ctrl+Tab.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/model/qvcontrol.h"
#include "runtime/forms/model/qvform.h"

namespace brevant {

namespace qvkey {
inline constexpr int k_ctrl_tab = 148;
}  // namespace qvkey

class CQVTab;

// Where a tab of a frame stands: its row, counted from the frame's top, and
// its left edge.
struct QVTabPlace {
  int row = 0;
  int left = 0;
  bool operator==(const QVTabPlace&) const = default;
};
// The tabs of a frame laid out on as many rows as they need: each as wide
// as its caption (`widths`, in page order, as the toolkit measures them)
// and never stretched, they fill a row left to right, and a tab that would
// pass the frame's width begins the next row. The row holding the active
// tab (`active`, counted from 0; none when negative) stands next to the
// pages, at the bottom, the rows after it and then those before it above,
// as the rows of a card index turn.
std::vector<QVTabPlace> qv_tab_rows(const std::vector<int>& widths, int width, int active);
// The number of rows in a layout.
int qv_tab_row_count(const std::vector<QVTabPlace>& places);

class CQVTabPage {
 public:
  CQVTabPage(CQVTab& frame, std::string name, int number);
  std::string Name;
  std::string Caption;
  int number;              // the logical page number
  int qv_last_focus = -1;  // position of the control that last had the focus
  int qvctrlskip = 0;
  bool bold = false;       // the caption while the page is active

  // Adds a control at the next position; `T` is any field or button class.
  template <class T, class... Args>
  T& Add(Args&&... args);
  int count() const { return static_cast<int>(controls_.size()); }
  QVControl* at(int position) const;
  void SaveFocus(int position) { qv_last_focus = position; }
  bool ThereAreActiveControls() const;
  // When the first control of the frame's page `page` that can take the
  // focus is a grid, marks the grid as holding the focus; page 0 does nothing.
  void ActivateFirstGrid(int page);
  bool InitLevel(int level);
  // A refresh the form has pending reloads the grids of this page (and of
  // no other page), with the mode update for the reload.
  void RefreshPageGrids();

 private:
  CQVTab& frame_;
  std::vector<std::unique_ptr<QVControl>> controls_;
  void adopt(std::unique_ptr<QVControl> control);
};

// A control on a page: Tab, Enter and Shift+Tab move within the frame, and
// taking the focus makes its page the active one.
template <class T>
class QVPageControl : public T {
 public:
  template <class... Args>
  QVPageControl(CQVTab& frame, CQVTabPage& page, Args&&... args)
      : T(std::forward<Args>(args)...), frame_(frame), page_(page) {}
  bool GotFocus() override;
  int KeyPress(int key) override;
  void SetTabOrder() override {}

 private:
  CQVTab& frame_;
  CQVTabPage& page_;
};

class CQVTab : public QVControl {
 public:
  explicit CQVTab(std::string name);

  int qvoldpage = 0;
  int qv_lastfdvld = 0;
  bool qv_tab_init = false;
  int qvpagecount = 0;
  std::vector<int> qvpagemapa;  // logical page to position; -1 removed
  int ActivePage = 1;

  CQVTabPage& QvAddPage(int n, const std::string& name);
  void QvRemovePage(int n);
  int PageExist(const std::string& name) const;
  CQVTabPage& QvPages(int n);
  CQVTabPage* QvPagesPublic(int n);
  bool ValidPage(int n) const;
  int page_total() const { return static_cast<int>(pages_.size()); }
  // The form's top level.
  int GetLevel() const;
  // The pages in their order on the frame.
  const std::vector<std::unique_ptr<CQVTabPage>>& pages() const { return pages_; }

  // Protocol.
  void Init() override { SetTabOrder(); }
  void LoadObj(int type) override { LoadPageObjs(type); }
  void LoadPageObjs(int type);
  bool ValidObj() override { return ValidContainer("SKIP_OVER", 0, 0, qvobjorder) == 0; }
  int ValidContainer(const std::string& mode, int page, int field, int valid_to) override;
  int CompleteLevel(int level, int page, int field);
  bool InitLevel(int level) override;
  void UpdObj(Mode mode) override;
  bool CanActivate() override { return true; }
  bool IsActive() override { return true; }
  int active_page() const override { return ActivePage; }
  bool is_grid_or_frame() const override { return true; }
  std::vector<QVControl*> children() const override;
  void RestoreFocus() override;
  // Every page forgets the control that last had its focus.
  void ClearSavedFocus() {
    for (auto& p : pages_) p->qv_last_focus = -1;
  }
  void SetFocus() override { SetFocusEnabled(1, ActivePage, 0, 1); }
  bool GotFocus() override;
  bool SetFocusEnabled(int field, int page, int go, int step);
  bool ActivateNextPage();
  // The user turns to page `n` (a click on its tab).
  void Activate(int n);
  // Page `n` became the active one (the toolkit's activation of a page).
  void page_shown(int n);
  // The first page shown, the focus left where it is (a record shown, a
  // commit made).
  void ShowFirstPage();
  // A key typed in a page control; 0 when the frame used it.
  int PageKey(CQVTabPage& page, QVControl& control, int key);

 private:
  bool leave(int step);
  // The validation position once page `n` is shown.
  void validate_from(int n);
  std::vector<std::unique_ptr<CQVTabPage>> pages_;
};

template <class T, class... Args>
T& CQVTabPage::Add(Args&&... args) {
  auto owned = std::make_unique<QVPageControl<T>>(frame_, *this, std::forward<Args>(args)...);
  T& ref = *owned;
  adopt(std::move(owned));
  return ref;
}

template <class T>
bool QVPageControl<T>::GotFocus() {
  if (frame_.ActivePage != page_.number) frame_.page_shown(page_.number);
  if (!T::GotFocus()) return false;
  // The validation on the way (a record read by its key) may have shown
  // another page: the control that took the focus shows its own.
  QVControl* now = this->form ? this->form->focused() : nullptr;
  if (frame_.ActivePage != page_.number && (!now || now == this)) frame_.page_shown(page_.number);
  page_.SaveFocus(this->qvobjorder);
  if (this->form) this->form->SaveFocus(frame_.TabIndex);
  return true;
}

template <class T>
int QVPageControl<T>::KeyPress(int key) {
  int k = T::KeyPress(key);
  if (k == 0) return 0;
  return frame_.PageKey(page_, *this, k);
}

}  // namespace brevant
