// A form's own button toolbar: flat picture buttons that raise under the
// mouse, sink while pressed and go flat again when the mouse leaves, each
// running the toolbar's handler with its action text. The handler is a
// callback registered under a name, never a procedure looked up in a file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace brevant {

// Handlers by name; the toolbar's click runs handler(action text).
using QVToolbarHandler = std::function<void(const std::string& action)>;
void qv_register_toolbar_handler(const std::string& name, QVToolbarHandler handler);

class QVFrmToolBar;

// One member of the toolbar: a picture button (its sense area carries the
// action text) or a separator.
struct qvtoolbutton {
  enum Effect { raised = 0, sunken = 1, flat = 2 };
  std::string name;
  bool separator = false;
  std::string picture;
  std::string tooltip = "tooltip!";
  std::string qv_torun;
  bool visible = false;
  int SpecialEffect = flat;
  int BorderWidth = 0;
  QVFrmToolBar* toolbar = nullptr;

  void setdisabled() { visible = false; }
  void Init(const std::string& picture, const std::string& tooltip, bool enabled, const std::string& run);
  // The sense area's events.
  void onmouseout();
  void MouseDown(int button);
  void MouseMove(int button);
  void Click();
};

// A plain command button for a form toolbar, 22 by 22 and hidden when made:
// its click runs the toolbar's handler with its action text, as a picture
// button's does. The clipboard operations do nothing on it.
struct QVToolBarButton {
  std::string Name = "QVToolBarButton";
  std::string Picture;
  std::string ToolTipText;
  std::string Caption;
  bool Enabled = true;
  bool Visible = false;
  int Width = 22, Height = 22;
  std::string qv_torun;
  QVFrmToolBar* toolbar = nullptr;

  void Init(const std::string& picture, const std::string& tooltip, bool enabled, const std::string& run) {
    Set("", picture, tooltip, enabled, run);
  }
  // Renamed only when a name is given; the caption is always empty.
  void Set(const std::string& name, const std::string& picture, const std::string& tooltip, bool enabled,
           const std::string& run);
  void Click();
  std::string GetSelected() const { return std::string(); }
  void CutSelected() {}
  void PutSelected() {}
  void SelectAll() {}
  void DelSelected() {}
};

// The main window's hover watch: every 10 milliseconds while enabled it asks
// whether the pointer is still over the watched button and flattens it when
// not.
class ismouseout {
 public:
  int Interval = 10;
  bool Enabled = false;
  qvtoolbutton* tocheck = nullptr;
  // Whether the pointer stands over a button; the binding supplies it.
  std::function<bool(const qvtoolbutton&)> pointer_over;
  void checkforme(qvtoolbutton* object);
  void readme() {}
  void Timer();
};
ismouseout& qv_ismouseout();

class QVFrmToolBar {
 public:
  QVFrmToolBar();
  ~QVFrmToolBar();
  QVFrmToolBar(const QVFrmToolBar&) = delete;
  QVFrmToolBar& operator=(const QVFrmToolBar&) = delete;

  std::string Name = "QVFrmToolBar";
  std::string Caption;
  bool Visible = false;
  bool docked_top = false;
  std::string qv_b_caller;
  bool qv_load = true;
  std::string qv_tbar_hndlr;
  std::string qv_tbar_source;
  int freeze = 0;  // drawing frozen while filling
  std::vector<std::unique_ptr<qvtoolbutton>> members;
  std::function<void()> on_changed;

  void Init(const std::string& handler, const std::string& program);
  void Disable();
  void EnableButtons();
  void DisableButtons();
  void Clear();
  void AddStart(const std::string& caller);
  void AddEnd();
  void RemoveAll();
  void Add(const std::string& name, const std::string& picture, const std::string& tooltip, bool enabled,
           const std::string& run);
  void AddSeparator(const std::string& name);
  // Hides the first other toolbar of the program (by creation, one of
  // another name than this one), drawing frozen while it looks.
  void ClearOtherToolBars();
  qvtoolbutton* member(const std::string& name) const;
  // Runs the handler with the action text; false when no handler of that
  // name is registered.
  bool run_handler(const std::string& action) const;

 private:
  void changed();
};

// The program's toolbars alive, in the order they were made.
const std::vector<QVFrmToolBar*>& qv_toolbars();

// The toolbar of the active form; nullptr when it has none.
extern std::unique_ptr<QVFrmToolBar> qv_frmtbar;

}  // namespace brevant
