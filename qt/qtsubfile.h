// The Qt view of a grid subfile: a QTableView over the grid's work table,
// placed where the model puts the grid. Keys, clicks, double clicks, header
// clicks and scrolling go to the grid model, which loads pages, moves the
// active row and sorts; the view only mirrors it. Also the modal run of a
// work panel in the main window.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <vector>

#include "qt/qtform.h"
#include "runtime/forms/qvsubfile.h"

namespace brevant {

class QtGridModel : public QAbstractTableModel {
 public:
  explicit QtGridModel(CQvSubFile& grid, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  void reload();

 private:
  CQvSubFile& grid_;
};

class QtGridView : public QTableView {
 public:
  QtGridView(CQvSubFile& grid, QtFormView& form_view);
  ~QtGridView() override;
  CQvSubFile& grid() { return grid_; }
  // Puts the model's active row and rows on screen.
  void sync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CQvSubFile& grid_;
  QtFormView& form_view_;
  QtGridModel* model_;
  bool syncing_ = false;
};

// Binds every grid of the form shown in `view`, and the tooltips of a work
// panel's controls. Returns the grid views made.
std::vector<QtGridView*> attach_grids(QtFormView& view);

// Makes the work panels (selection lists) run modal in `window`: each is
// shown in front, its grids bound, and the call waits in an event loop until
// the panel is released.
void install_qt_modal_runner(QtMainWindow& window);

}  // namespace brevant
