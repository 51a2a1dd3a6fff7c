// The in-memory row store under a grid: a work table of named fields whose
// rows stay in append order, with deleted rows, a record pointer and an
// optional sort order on one field.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/forms/model/qvvalue.h"

namespace brevant {

// A grid's work table: fields by name, rows in append order, rows marked
// deleted (hidden but still counted until the table is emptied), a record
// pointer and an optional sort order on one field.
class QVWorkTable {
 public:
  struct Field {
    std::string name;
    char type = 'C';  // 'C' text, 'N' number, 'D' date, 'T' datetime, 'L' logical, 'M' memo
    int width = 10;
    int decimals = 0;
  };
  explicit QVWorkTable(std::vector<Field> fields);

  const std::vector<Field>& fields() const { return fields_; }
  int field_index(const std::string& name) const;  // -1 when there is none
  // The empty value of a field: blanks, 0, the empty date, false.
  QVValue blank(int field) const;

  void zap();
  // Appends a blank row and makes it current; in a sorted table it takes
  // its place in the order once its values are written (reorder()).
  void append();
  int reccount() const { return static_cast<int>(rows_.size()); }
  int live_count() const { return static_cast<int>(order_.size()); }
  // The current row's physical number (1-based); reccount() + 1 at the end.
  int recno() const;
  bool eof() const { return pos_ >= order_.size(); }
  // Position of the current row among the live rows, 1-based; 0 at the end.
  int position() const { return eof() ? 0 : static_cast<int>(pos_) + 1; }
  void go_position(int position);  // outside 1..live_count: the end
  void go_recno(int recno);        // a deleted or missing row: the end
  void go_top() { pos_ = 0; }
  void go_bottom() { pos_ = order_.empty() ? 0 : order_.size() - 1; }
  void skip(int rows);
  // Marks the current row deleted; the pointer then stands on the end.
  void delete_current();
  bool deleted(int recno) const;

  const QVValue& get(int field) const;  // the current row (blank at the end)
  const QVValue& get(const std::string& field) const;
  void set(int field, const QVValue& value);
  void set(const std::string& field, const QVValue& value);
  const QVValue& cell(int position, int field) const;  // by live position

  // Orders the live rows by a field (texts on their first 100 characters);
  // an empty name goes back to append order. The pointer keeps its row.
  void set_order(const std::string& field, bool descending);
  const std::string& order_field() const { return order_field_; }
  bool descending() const { return descending_; }
  // Puts the current row in its place after its sort field was written.
  void reorder_current();

 private:
  bool before(int a, int b) const;
  std::vector<Field> fields_;
  std::vector<std::vector<QVValue>> rows_;
  std::vector<bool> deleted_;
  std::vector<int> order_;  // live rows (0-based physical) in visiting order
  size_t pos_ = 0;
  std::string order_field_;
  int order_index_ = -1;
  bool descending_ = false;
  QVValue none_;
};

// Opens a work table under an alias, or adopts the one already open there
// in the same window: each window (`session`, its form) has aliases of its
// own, so two windows of one module never share their rows.
std::shared_ptr<QVWorkTable> qv_open_work_table(const std::string& alias,
                                                std::vector<QVWorkTable::Field> fields,
                                                const void* session = nullptr);
// The work table open under an alias (in any case), of the window that
// opened or adopted it last; null when none is open under it.
std::shared_ptr<QVWorkTable> qv_find_work_table(const std::string& alias);
// The current work table: the open one opened or adopted last; null when
// none is open.
std::shared_ptr<QVWorkTable> qv_current_work_table();
// A unique work-table name: "QV" followed by six characters.
std::string qv_work_table_name();

}  // namespace brevant
