// The main menu window: the model's tree in a QTreeWidget; choosing an entry
// (Enter or a double click) hands its member name to the model, Esc closes.
#pragma once

#include <QDialog>
#include <QTreeWidget>

#include "runtime/forms/periphery/qvmainmenu.h"

namespace brevant {

class QtMainMenu : public QWidget {
 public:
  explicit QtMainMenu(QVMainForm& menu, QWidget* parent = nullptr);
  QTreeWidget* tree() const { return tree_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void choose(QTreeWidgetItem* item);
  QVMainForm& menu_;
  QTreeWidget* tree_;
};

}  // namespace brevant
