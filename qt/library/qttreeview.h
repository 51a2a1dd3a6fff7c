// The tree view and the image list on Qt: a QTreeWidget that draws the
// library's tree model (scrolling a node into view when the program goes
// to it) and reports the user's clicks, keys, check marks, expansions and
// drags to it; icons made from the image list's files, or
// composed for an overlay.
#pragma once

#include <QIcon>
#include <QMap>
#include <QTreeWidget>

#include <functional>

#include "library/treeview.h"

namespace brevant {

// The pictures of qvimagelist's keys.
class QtImageList {
 public:
  static QtImageList& get();
  // Follows qvimagelist from now on (its images so far included), for the
  // tree views and the form views' list views.
  void attach(xkernel::imagelist& list);
  QIcon icon(const QString& key) const { return icons_.value(key); }

 private:
  void make(const xkernel::imagelist::Image& image);
  QMap<QString, QIcon> icons_;
};

class QtTreeView : public QTreeWidget {
 public:
  explicit QtTreeView(xkernel::treeview& model, QWidget* parent = nullptr);
  // The item of a node index, for tests and owners.
  QTreeWidgetItem* item(int index) const { return items_.value(index); }
  void refresh();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void startDrag(Qt::DropActions actions) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;

 private:
  int index_of(const QTreeWidgetItem* item) const { return item ? item->data(0, Qt::UserRole).toInt() : 0; }
  // Runs a report of Qt's event to the model.
  void during(const std::function<void()>& report);
  xkernel::treeview& model_;
  QMap<int, QTreeWidgetItem*> items_;
  QMap<int, int> ids_;  // index -> node id
  bool building_ = false;
  int in_event_ = 0;
  bool pending_ = false;
};

}  // namespace brevant
