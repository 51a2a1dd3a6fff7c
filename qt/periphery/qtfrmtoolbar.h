// The Qt view of a form toolbar: a QToolBar docked at the top of the main
// window with one flat tool button per member. Hover, press and click go to
// the model, which decides the buttons' look and runs the handler.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <map>

#include "runtime/forms/periphery/qvfrmtoolbar.h"

namespace brevant {

class QtFrmToolBar : public QToolBar {
 public:
  QtFrmToolBar(QVFrmToolBar& model, QMainWindow* window);
  ~QtFrmToolBar() override;
  QToolButton* button(const std::string& name) const;
  void rebuild();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void mirror();
  qvtoolbutton* member_of(QObject* watched) const;
  QVFrmToolBar& model_;
  std::map<QObject*, qvtoolbutton*> members_;
  std::map<std::string, QToolButton*> buttons_;
  QTimer hover_;
};

}  // namespace brevant
