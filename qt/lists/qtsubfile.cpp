// The Qt view of grids and the modal run of work panels.
#include "qt/lists/qtsubfile.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include "runtime/forms/panels/qvworkpanel.h"

namespace brevant {

QtGridModel::QtGridModel(CQvSubFile& grid, QObject* parent) : QAbstractTableModel(parent), grid_(grid) {}

int QtGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.live_rows();
}

int QtGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_.ColumnCount();
}

QVariant QtGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !grid_.table) return QVariant();
  const QVGridColumn& col = grid_.columns[static_cast<size_t>(index.column())];
  int f = grid_.table->field_index(col.field);
  const QVValue& v = grid_.table->cell(index.row() + 1, f);
  if (role == Qt::TextAlignmentRole)
    return std::holds_alternative<Decimal>(v) ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                              : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
  if (role == Qt::ForegroundRole && col.ForeColor >= 0) return QColor(QRgb(col.ForeColor));
  if (role != Qt::DisplayRole) return QVariant();
  return QString::fromStdString(grid_.cell_text(index.row() + 1, index.column() + 1));
}

QVariant QtGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QVariant();
  if (orientation == Qt::Vertical) return QVariant();
  if (section < 0 || section >= grid_.ColumnCount()) return QVariant();
  return QString::fromStdString(qv_trim(grid_.columns[static_cast<size_t>(section)].Header1.Caption));
}

void QtGridModel::reload() {
  beginResetModel();
  endResetModel();
}

namespace {

int grid_key(int qt_key, Qt::KeyboardModifiers modifiers) {
  bool ctrl = modifiers & Qt::ControlModifier;
  switch (qt_key) {
    case Qt::Key_Up: return qvkey::k_up;
    case Qt::Key_Down: return qvkey::k_down;
    case Qt::Key_PageUp: return ctrl ? qvkey::k_ctrl_pgup : qvkey::k_pgup;
    case Qt::Key_PageDown: return ctrl ? qvkey::k_ctrl_pgdn : qvkey::k_pgdn;
    case Qt::Key_Home: return ctrl ? qvkey::k_ctrl_home : 0;
    case Qt::Key_End: return ctrl ? qvkey::k_ctrl_end : 0;
    default: return model_key(qt_key, modifiers);
  }
}

}  // namespace

QtGridView::QtGridView(CQvSubFile& grid, QtFormView& form_view, QWidget* parent)
    : QTableView(parent ? parent : &form_view), grid_(grid), form_view_(form_view) {
  model_ = new QtGridModel(grid, this);
  setModel(model_);
  setObjectName(QString::fromStdString(grid.Name));
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setFocusPolicy(Qt::ClickFocus);
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(grid.RowHeight);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setFixedHeight(grid.HeaderHeight + 4);
  horizontalHeader()->setStretchLastSection(true);
  setGeometry(grid.Left, grid.Top, grid.Width, grid.Height);
  for (int c = 0; c < grid.ColumnCount(); ++c) {
    setColumnWidth(c, grid.columns[static_cast<size_t>(c)].Width);
    widths_.push_back(grid.columns[static_cast<size_t>(c)].Width);
  }
  installEventFilter(this);
  viewport()->installEventFilter(this);
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section >= 0 && section < grid_.ColumnCount()) grid_.columns[static_cast<size_t>(section)].Header1.Click();
  });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int action) {
    if (syncing_) return;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: grid_.Scrolled(0); break;
      case QAbstractSlider::SliderSingleStepAdd: grid_.Scrolled(1); break;
      case QAbstractSlider::SliderPageStepSub: grid_.Scrolled(2); break;
      case QAbstractSlider::SliderPageStepAdd: grid_.Scrolled(3); break;
      default: break;
    }
  });
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
    if (!syncing_ && !grid_.qv_all_loaded) grid_.Scrolled(3);
  });
  // The cell editor: typing replaces the cell's text in the model, and the
  // keys that move (Tab, Enter, arrows, Esc, function keys) go to the form.
  editor_ = new QLineEdit(viewport());
  editor_->setObjectName(objectName() + "_editor");
  editor_->setFrame(false);
  editor_->hide();
  editor_->installEventFilter(this);
  qt_validate_by_model(*editor_, [this](const std::string& text) { return grid_.accepts(text); });
  connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (syncing_) return;
    typing_ = true;
    grid_.type_text(text.toStdString());
    typing_ = false;
  });
  // The text highlighted in the cell, for the screens that read it.
  connect(editor_, &QLineEdit::selectionChanged, this,
          [this] { grid_.SelText = editor_->selectedText().toStdString(); });
  // A drop-down cell: the entry picked (from the list, or by typing its
  // first letters) goes to the model.
  chooser_ = new QComboBox(viewport());
  chooser_->setObjectName(objectName() + "_chooser");
  chooser_->setFrame(false);
  chooser_->hide();
  chooser_->installEventFilter(this);
  connect(chooser_, &QComboBox::activated, this, [this](int index) {
    if (syncing_ || index < 0) return;
    grid_.choose(index + 1);
  });
  grid.on_rows_changed = [this] {
    model_->reload();
    sync();
  };
  grid.on_row_moved = [this] { sync(); };
  grid.on_changed = [this] {
    setVisible(grid_.Visible);
    setEnabled(grid_.Enabled);
    // A width the program changed (SizeLastCol); the user's own stay.
    widths_.resize(static_cast<size_t>(grid_.ColumnCount()));
    for (int c = 0; c < grid_.ColumnCount(); ++c) {
      int width = grid_.columns[static_cast<size_t>(c)].Width;
      if (widths_[static_cast<size_t>(c)] != width) setColumnWidth(c, width);
      widths_[static_cast<size_t>(c)] = width;
    }
  };
  // The program scrolled down to the active row: the last one shown whole.
  grid.on_scrolled = [this] {
    int row = grid_.ActiveRow();
    if (row >= 1 && row <= model_->rowCount())
      scrollTo(model_->index(row - 1, 0), QAbstractItemView::PositionAtBottom);
  };
  sync();
  // A grid the form keeps out of sight stays so.
  setVisible(grid.Visible);
  setEnabled(grid.Enabled);
}

QtGridView::~QtGridView() {
  grid_.on_rows_changed = nullptr;
  grid_.on_row_moved = nullptr;
  grid_.on_scrolled = nullptr;
  grid_.on_changed = nullptr;
}

void QtGridView::sync() {
  syncing_ = true;
  if (model_->rowCount() != grid_.live_rows()) model_->reload();
  int row = grid_.ActiveRow();
  if (row > 0) {
    QModelIndex index = model_->index(row - 1, std::max(0, grid_.ActiveColumn - 1));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  } else {
    selectionModel()->clearSelection();
  }
  place_editor();
  syncing_ = false;
}

void QtGridView::place_editor() {
  bool editing = grid_.form && grid_.form->focused() == &grid_ && grid_.takes_text() && grid_.ActiveRow() > 0;
  // Whether the grid, its editor or its drop-down has the keyboard now: the
  // cell's widget then takes it.
  QWidget* focus = QApplication::focusWidget();
  bool inside = hasFocus() || (focus && isAncestorOf(focus));
  QModelIndex index =
      editing ? model_->index(grid_.ActiveRow() - 1, std::max(0, grid_.ActiveColumn - 1)) : QModelIndex();
  bool choosing = editing && place_chooser(index, inside);
  if (!editing && inside && focus != this) setFocus(Qt::OtherFocusReason);
  if (!choosing) chooser_->hide();
  if (!editing || choosing) {
    editor_->hide();
    return;
  }
  editor_->setGeometry(visualRect(index));
  QString text = QString::fromStdString(grid_.text());
  std::pair<int, int> cell{grid_.ActiveRow(), grid_.ActiveColumn};
  if (grid_.form && grid_.form->focus_returning && cell == editor_cell_) {
    // Given back to the cell the clerk was in, the editor keeps what he
    // typed and his caret.
  } else if (cell != editor_cell_ || !editor_->isVisible()) {
    // Arriving in a cell selects its text, so that typing replaces it.
    editor_cell_ = cell;
    editor_->setText(text);
    editor_->selectAll();
  } else if (editor_->text() != text && (!typing_ || editor_->text().toUpper() == text.toUpper())) {
    // While typing only a change of case shows at once (a number keeps the
    // digits as typed until the cell is left).
    int cursor = editor_->cursorPosition();
    editor_->setText(text);
    editor_->setCursorPosition(std::min(cursor, static_cast<int>(text.size())));
  }
  editor_->show();
  if (inside) editor_->setFocus(Qt::OtherFocusReason);
}

bool QtGridView::place_chooser(const QModelIndex& index, bool take_focus) {
  std::vector<std::string> entries = grid_.choices();
  if (entries.empty()) return false;
  QStringList items;
  for (const std::string& e : entries) items << QString::fromStdString(e);
  QStringList now;
  for (int i = 0; i < chooser_->count(); ++i) now << chooser_->itemText(i);
  if (now != items) {
    chooser_->clear();
    chooser_->addItems(items);
  }
  // The entry the cell holds; none for a value no entry holds.
  chooser_->setCurrentIndex(chooser_->findText(QString::fromStdString(grid_.text())));
  chooser_->setGeometry(visualRect(index));
  chooser_->show();
  if (take_focus) chooser_->setFocus(Qt::OtherFocusReason);
  return true;
}

bool QtGridView::eventFilter(QObject* watched, QEvent* event) {
  QVForm* form = grid_.form;
  if (!form) return false;
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(event);
      int code = grid_key(key->key(), key->modifiers());
      // Typing goes to the cell editor or the drop-down; a read-only grid
      // takes none.
      if (code == 0) return watched != editor_ && watched != chooser_;
      form->KeyPress(code);
      return true;
    }
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (grid_key(key->key(), key->modifiers()) != 0) {
        event->accept();
        return true;
      }
      return false;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      if (watched != viewport()) return false;
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) return true;
      int row = rowAt(static_cast<int>(mouse->position().y()));
      int column = columnAt(static_cast<int>(mouse->position().x()));
      // The grid entered first (which may read its rows again), the press
      // goes to the row that shows what the clerk pressed on.
      grid_.ClickInto(row + 1, column + 1, event->type() == QEvent::MouseButtonDblClick);
      return true;
    }
    case QEvent::MouseButtonRelease:
      return watched == viewport();
    default:
      return false;
  }
}

std::vector<QtGridView*> attach_grids(QtFormView& view,
                                      const std::vector<std::pair<CQvSubFile*, QWidget*>>& placed) {
  std::vector<QtGridView*> made;
  QVForm& form = view.form();
  for (const auto& c : form.controls())
    if (auto* grid = dynamic_cast<CQvSubFile*>(c.get())) made.push_back(new QtGridView(*grid, view));
  for (const auto& [grid, parent] : placed) made.push_back(new QtGridView(*grid, view, parent));
  if (auto* panel = dynamic_cast<QVWorkPanel*>(&form))
    for (const auto& [name, tip] : panel->tooltips)
      if (QWidget* w = view.widget(name)) w->setToolTip(QString::fromStdString(tip));
  std::vector<QtGridView*> views = made;
  view.on_focus = [views](QVControl& c) {
    for (QtGridView* g : views)
      if (&g->grid() == &c) {
        g->setFocus(Qt::OtherFocusReason);
        g->sync();
      } else {
        g->sync();  // a grid that lost the focus hides its editor
      }
  };
  if (QVControl* focused = form.focused()) view.on_focus(*focused);
  return made;
}

void install_qt_modal_runner(QtMainWindow& window, std::function<void(QtFormView&, QVForm&)> attach) {
  set_modal_runner([&window, attach](QVForm& form) {
    QtFormView* view = window.show_form(form);
    if (attach)
      attach(*view, form);
    else
      attach_grids(*view);
    if (form.released) {
      // Released as it opened (a key it can't work on): its view goes now,
      // while the form it mirrors is still there.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return;
    }
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (form.released) loop.quit();
    });
    poll.start(20);
    loop.exec();
    // The released form's view goes before the form itself does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
}

}  // namespace brevant
