// The tree of the main menu, built once from the model's nodes.
#include "qt/periphery/qtmainmenu.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <map>

#include "runtime/forms/model/qvcontrol.h"

namespace brevant {

// Builds the tree in one pass, so a parent has to come before its children in `nodes`: an entry
// whose parent is empty or not yet seen goes to the top level.
QtMainMenu::QtMainMenu(QVMainForm& menu, QWidget* parent) : QWidget(parent), menu_(menu) {
  setWindowTitle(QString::fromStdString(menu_.Caption.empty() ? menu_.title : menu_.Caption));
  resize(menu_.Width, menu_.Height);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget(this);
  tree_->setHeaderLabel(QString::fromStdString(menu_.title));
  tree_->setFont(QFont("Arial", 12));
  layout->addWidget(tree_);
  std::map<std::string, QTreeWidgetItem*> by_key;
  for (const QVMenuNode& n : menu_.nodes) {
    QTreeWidgetItem* item = nullptr;
    auto parent_it = by_key.find(n.parent);
    if (!n.parent.empty() && parent_it != by_key.end()) item = new QTreeWidgetItem(parent_it->second);
    else item = new QTreeWidgetItem(tree_);
    item->setText(0, QString::fromStdString(n.text));
    item->setData(0, Qt::UserRole, QString::fromStdString(n.key));
    item->setIcon(0, style()->standardIcon(n.submenu ? QStyle::SP_DirIcon : QStyle::SP_FileIcon));
    // With a repeated key emplace() keeps the first item, and later children are hung under that
    // one.
    by_key.emplace(n.key, item);
  }
  connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item, int) { choose(item); });
  if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
}

// Children decide, not the `submenu` flag: an entry that has some is opened or folded, while one
// without any is handed to the model, even if it carries the folder icon.
void QtMainMenu::choose(QTreeWidgetItem* item) {
  if (!item) return;
  if (item->childCount() > 0) {
    item->setExpanded(!item->isExpanded());
    return;
  }
  // The module runs modal: the menu waits for it, then takes the keyboard back.
  tree_->setEnabled(false);
  menu_.OptionSelected(item->data(0, Qt::UserRole).toString().toStdString());
  // The chosen option may have released the menu itself. The window then closes with the tree
  // still disabled, and closeEvent() finds nothing left to release.
  if (menu_.released) {
    close();
    return;
  }
  tree_->setEnabled(true);
  raise();
  activateWindow();
  tree_->setFocus(Qt::OtherFocusReason);
}

// The model hears of Esc before the window closes, so closeEvent() can see whether it has already
// released itself.
void QtMainMenu::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    menu_.KeyPressed(qvkey::k_esc);
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void QtMainMenu::closeEvent(QCloseEvent* event) {
  // Covers closing by the window frame, and keeps a menu that is already released from being
  // released twice.
  if (!menu_.released) menu_.ReleaseAll();
  QWidget::closeEvent(event);
}

}  // namespace brevant
