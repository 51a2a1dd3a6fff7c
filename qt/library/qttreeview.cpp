// QTreeWidget over the library's tree model.
#include "qt/library/qttreeview.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include "qt/binding/qtform.h"
#include "runtime/support/operator.h"

namespace brevant {

namespace {

// A plain square for a key without a picture file, coloured by the key.
QPixmap square(const QString& key) {
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  // The hue comes from the key's hash, so a key gets the same colour each time its square is
  // drawn.
  g.setBrush(QColor::fromHsv(static_cast<int>(qHash(key) % 360), 160, 220));
  g.setPen(Qt::darkGray);
  g.drawRect(1, 1, 13, 13);
  return p;
}

}  // namespace

QtImageList& QtImageList::get() {
  static QtImageList l;
  return l;
}

void QtImageList::attach(xkernel::imagelist& list) {
  // Images already listed are made first, in list order, and on_added then brings in each later
  // one as it arrives.
  for (const auto& image : list.listimages()) make(image);
  list.on_added = [this](const xkernel::imagelist::Image& image) { make(image); };
  // The form views' list views show the same pictures.
  qt_set_small_icon_pictures([this](const std::string& key) { return icon(QString::fromStdString(key)); });
}

void QtImageList::make(const xkernel::imagelist::Image& image) {
  QString key = QString::fromStdString(image.key);
  if (!image.background.empty()) {
    // An overlay is composed from icons already stored under its background and foreground keys,
    // so both have to be made before it.
    QPixmap back = icons_.value(QString::fromStdString(image.background)).pixmap(16, 16);
    QPixmap front = icons_.value(QString::fromStdString(image.foreground)).pixmap(16, 16);
    QPainter g(&back);
    g.drawPixmap(0, 0, front);
    // Painting has to end before the pixmap is copied into the icon, as a pixmap should not be
    // copied while a painter is active on it.
    g.end();
    icons_[key] = QIcon(back);
    return;
  }
  QPixmap p(QString::fromStdString(image.file));
  // The pixmap is null when the file can't be loaded, and the key then gets its coloured square
  // instead of an empty icon.
  icons_[key] = QIcon(p.isNull() ? square(key) : p);
}

QtTreeView::QtTreeView(xkernel::treeview& model, QWidget* parent) : QTreeWidget(parent), model_(model) {
  setHeaderHidden(true);
  setFont(QFont("Arial", 10));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A change made while Qt reports an event (an owner adding children on
  // open, a check carried down) is drawn once the event is over: the items
  // must not go while Qt still uses them.
  model_.on_changed = [this] {
    if (in_event_ == 0) {
      refresh();
    } else if (!pending_) {
      // Several changes within one event share a single redraw: the first sets the flag and queues
      // the timer, the others find it set and do nothing. Passing this as the timer's context
      // drops the redraw if the view is destroyed first.
      pending_ = true;
      QTimer::singleShot(0, this, [this] {
        pending_ = false;
        refresh();
      });
    }
  };
  model_.on_error = [](const std::string& text) {
    op().message_box(text, "qor", Icon::Exclamation, Buttons::Ok, Answer::Ok);
  };
  model_.scroll = [this](int lines) { verticalScrollBar()->setValue(verticalScrollBar()->value() + lines); };
  // Drawn first, so that the node's item and its open ancestors exist.
  model_.bring_into_view = [this](int node) {
    if (pending_ || in_event_ > 0) refresh();
    if (QTreeWidgetItem* i = item(node)) scrollToItem(i, QAbstractItemView::EnsureVisible);
  };
  xkernel::set_pixels_per_inch([](int axis) {
    QScreen* s = QApplication::primaryScreen();
    // Axis 0 is horizontal and any other value vertical. Without a screen, 96 stands in.
    return s ? (axis == 0 ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
  });
  connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* i) {
    during([&] { model_.Nodeclick(index_of(i)); });
  });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { during([&] { model_.DblClick(); }); });
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) {
    if (!building_) during([&] { model_.Expand(index_of(i)); });
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) {
    if (!building_) during([&] { model_.Collapse(index_of(i)); });
  });
  connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* i, int) {
    if (building_) return;
    bool checked = i->checkState(0) == Qt::Checked;
    int index = index_of(i);
    // Qt emits itemChanged for a new text, icon or font as well as for a check mark. Comparing
    // with the model's own state lets through only a real toggle.
    if (checked != model_.ischecked(index)) during([&] { model_.Nodecheck(index, checked); });
  });
  refresh();
}

void QtTreeView::during(const std::function<void()>& report) {
  // A counter rather than a flag, because one report can set off another: the inner one ending
  // must not allow an immediate redraw while the outer event still uses its items.
  ++in_event_;
  report();
  --in_event_;
}

void QtTreeView::refresh() {
  // Filling, checking and expanding items below emits the same signals as the user's actions.
  // While this is set the handlers ignore them, so a redraw is not reported back to the model.
  building_ = true;
  // Nodes the user opened stay open.
  QSet<int> open_ids;
  // Open nodes are remembered by id because an index can shift between redraws: if node id 7 moves
  // from index 2 to 3, it is still found by 7. ids_ still describes the previous drawing here, so
  // this must run before the maps are cleared.
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it.value()->isExpanded() && it.key() <= static_cast<int>(model_.nodes().size()))
      open_ids.insert(ids_.value(it.key()));
  clear();
  ids_.clear();
  items_.clear();
  const auto& nodes = model_.nodes();
  for (size_t k = 0; k < nodes.size(); ++k) {
    const auto& n = nodes[k];
    // Index 0 means no parent and puts the item at the top level. Otherwise the parent's item is
    // looked up among those made in earlier passes, so nodes() has to list a parent before its
    // children.
    int parent = model_.index_of_id(n.parent);
    auto* item = parent ? new QTreeWidgetItem(items_.value(parent)) : new QTreeWidgetItem(this);
    item->setText(0, QString::fromStdString(n.text));
    // The model counts nodes from 1, so nodes[0] is stored as 1. That leaves 0 free for index_of()
    // to return when there is no item.
    item->setData(0, Qt::UserRole, static_cast<int>(k) + 1);
    item->setIcon(0, QtImageList::get().icon(QString::fromStdString(n.image)));
    QFont f = font();
    f.setBold(n.bold);
    item->setFont(0, f);
    if (model_.checkboxes) item->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
    items_[static_cast<int>(k) + 1] = item;
    ids_[static_cast<int>(k) + 1] = n.id;
  }
  // Expansion waits for a second pass, when every item has its children attached. A node opens if
  // the model marks it expanded or the user had it open before the redraw.
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    const auto& n = nodes[static_cast<size_t>(it.key() - 1)];
    it.value()->setExpanded(n.expanded || open_ids.contains(n.id));
  }
  setDragEnabled(model_.dndsource);
  setAcceptDrops(model_.dnddest);
  building_ = false;
}

void QtTreeView::mousePressEvent(QMouseEvent* e) {
  // The model hears of the press before Qt handles it, and so before any click that follows. The
  // button is passed as 1 for left, 2 for right and 4 for any other, with index 0 when the press
  // is on no node.
  model_.MouseDown(e->button() == Qt::RightButton ? 2 : e->button() == Qt::LeftButton ? 1 : 4,
                   index_of(itemAt(e->position().toPoint())));
  QTreeWidget::mousePressEvent(e);
  // Qt reports right clicks as no click; the model wants its right click.
  if (e->button() == Qt::RightButton)
    if (QTreeWidgetItem* i = itemAt(e->position().toPoint())) during([&] { model_.Nodeclick(index_of(i)); });
}

void QtTreeView::keyPressEvent(QKeyEvent* e) {
  model_.KeyDown();
  // Read after KeyDown(), since a change the model makes there redraws at once and replaces the
  // items; a pointer taken earlier could be stale.
  QTreeWidgetItem* before = currentItem();
  QTreeWidget::keyPressEvent(e);
  // Moving with the keyboard emits no itemClicked, so a changed current item is reported as a node
  // click. A key that leaves the current item alone reports nothing.
  if (currentItem() && currentItem() != before) model_.Nodeclick(index_of(currentItem()));
}

void QtTreeView::startDrag(Qt::DropActions) {
  std::string data = model_.OLEStartDrag();
  auto* mime = new QMimeData;
  mime->setText(QString::fromStdString(data));
  // The drag takes ownership of the mime data, and Qt deletes the drag object itself once it is
  // over.
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  // exec() returns only when the drag has ended, whether dropped or cancelled, so
  // OLECompleteDrag() is called in both cases.
  drag->exec(Qt::CopyAction);
  model_.OLECompleteDrag();
}

void QtTreeView::dragEnterEvent(QDragEnterEvent* e) {
  // Qt sends move and drop events only after the enter event is accepted, so this test for text
  // also guards the two handlers below.
  if (model_.dnddest && e->mimeData()->hasText()) e->acceptProposedAction();
}

void QtTreeView::dragMoveEvent(QDragMoveEvent* e) {
  if (!model_.dnddest) return;
  // Over blank space itemAt() finds nothing and the model is given index 0; the move is still
  // accepted there.
  model_.OLEDragOver(index_of(itemAt(e->position().toPoint())));
  e->acceptProposedAction();
}

void QtTreeView::dropEvent(QDropEvent* e) {
  if (!model_.dnddest) return;
  // Run through during() so that nodes the model moves or adds on the drop are redrawn after Qt
  // has finished with the event.
  during([&] { model_.OLEDragDrop(index_of(itemAt(e->position().toPoint())), e->mimeData()->text().toStdString()); });
  e->acceptProposedAction();
}

}  // namespace brevant
