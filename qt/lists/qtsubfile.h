// The Qt view of a grid subfile: a QTableView over the grid's work table,
// placed where the model puts the grid. A grid whose cells take typing
// gets an editor over its active cell; what is typed goes to the model. Keys, clicks, double clicks, header
// clicks and scrolling go to the grid model, which loads pages, moves the
// active row and sorts; the view only mirrors it. Also the modal run of a
// work panel in the main window.
#pragma once

#include <QAbstractTableModel>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <functional>
#include <utility>
#include <vector>

#include "qt/binding/qtform.h"
#include "runtime/forms/model/qvsubfile.h"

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
  // `parent` is where the grid stands (a tab page); the form's view when none.
  QtGridView(CQvSubFile& grid, QtFormView& form_view, QWidget* parent = nullptr);
  ~QtGridView() override;
  CQvSubFile& grid() { return grid_; }
  // Puts the model's active row and rows on screen.
  void sync();
  // The editor over the active cell of a grid whose cells take typing
  // (a grid level); hidden on a read-only grid.
  QLineEdit* editor() const { return editor_; }
  // The drop-down over the active cell when the cell is one the user picks
  // an entry of; hidden otherwise.
  QComboBox* chooser() const { return chooser_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CQvSubFile& grid_;
  QtFormView& form_view_;
  QtGridModel* model_;
  QLineEdit* editor_;
  QComboBox* chooser_;
  std::pair<int, int> editor_cell_{0, 0};  // row and column the editor stands on
  bool syncing_ = false;
  bool typing_ = false;
  std::vector<int> widths_;  // the columns' widths as the model last gave them
  void place_editor();
  // Shows the drop-down over `index` with the cell's entries, giving it the
  // keyboard when asked; false when the active cell is no drop-down.
  bool place_chooser(const QModelIndex& index, bool take_focus);
};

// Binds every grid of the form shown in `view`, and the tooltips of a work
// panel's controls; `placed` are further grids with the widgets they stand
// in (the grids on tab pages). Returns the grid views made.
std::vector<QtGridView*> attach_grids(QtFormView& view,
                                      const std::vector<std::pair<CQvSubFile*, QWidget*>>& placed = {});

// Makes the work panels (selection lists) run modal in `window`: each is
// shown in front, its grids bound, and the call waits in an event loop until
// the panel is released.
// `attach` binds what the form view alone does not show (its grids by
// default; a program with transaction screens passes their binding).
void install_qt_modal_runner(QtMainWindow& window,
                             std::function<void(QtFormView&, QVForm&)> attach = nullptr);

}  // namespace brevant
