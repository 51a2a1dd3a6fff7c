// The browse window of the library's table browse on Qt: a modal, read-only
// table of the rows, in a fixed-pitch font, that the user can move, resize,
// maximise and close.
#pragma once

#include <string>

#include <QAbstractTableModel>
#include <QDialog>

#include "library/cursor.h"

class QTableView;

namespace brevant {

// The rows of a result cursor as a read-only table; the cursor must outlive
// the model.
class QtCursorModel : public QAbstractTableModel {
 public:
  explicit QtCursorModel(const xkernel::ResultCursor& rows, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const xkernel::ResultCursor& rows_;
};

class QtBrowseDialog : public QDialog {
 public:
  // Placed over `parent` (the main window) from its row 5, column 5, 25 rows
  // high and 55 columns wide in the browse font.
  QtBrowseDialog(const std::string& title, const xkernel::ResultCursor& rows, QWidget* parent = nullptr);
  QTableView* table() const { return table_; }

 private:
  QtCursorModel model_;
  QTableView* table_;
};

// Makes the library's table browse open this window, modally over the active
// window.
void install_qt_browse();

}  // namespace brevant
