// The library's one result cursor, micursor: rows with their column
// descriptions, filled by the SQL pass-through, the spreadsheet import or a
// program row by row, read back in insertion order or in the order of its
// index. The program has one thread and no work areas: there is one cursor
// per process, open or not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/value.h"

namespace brevant::xkernel {

struct CursorColumn {
  std::string name;
  char type = 'C';  // C text, N number, D date, T datetime, L logical
  int width = 0;    // as the server describes the column (a number's precision)
  int decimals = 0;
};

// The empty value of a column type: "", 0, the empty date or datetime, false.
Value empty_value(char type);

// Rows of values in insertion order, and a current row.
class ResultCursor {
 public:
  ResultCursor() = default;
  explicit ResultCursor(std::vector<CursorColumn> columns) : columns_(std::move(columns)) {}

  const std::vector<CursorColumn>& columns() const { return columns_; }
  // The column whose name equals `name` ignoring capitals; -1 when none.
  int column_index(std::string_view name) const;

  size_t row_count() const { return rows_.size(); }
  // Row i in the cursor's order (insertion, or the index's).
  const std::vector<Value>& row(size_t i) const { return rows_.at(order_.at(i)); }
  // A row shorter than the columns is filled with empty values; cells beyond
  // the last column are dropped. It takes its place in the index's order and
  // becomes the current row.
  void append(std::vector<Value> row);
  // A new column, empty in every row.
  void add_column(CursorColumn column);
  // Stores a value in column i of the current row; false at the end.
  bool set(size_t column, Value value);

  // Orders the rows by the columns' values (ascending, or descending), rows
  // with equal keys in insertion order; an empty list goes back to the
  // insertion order. The first row becomes current.
  void set_order(std::vector<size_t> key_columns, bool descending);
  bool indexed() const { return !key_.empty(); }
  // The first row in order whose key equals `key` (a text matches a key that
  // begins with it) becomes current: true. False, at the end, when none does.
  bool seek(const std::vector<Value>& key);

  void go_top() { current_ = 0; }
  // Past the last row the cursor stays at its end.
  void skip() {
    if (current_ < rows_.size()) ++current_;
  }
  bool eof() const { return current_ >= rows_.size(); }
  size_t current() const { return current_; }
  // The column's value in the current row; at the end, the column's empty
  // value; a column the cursor does not have gives false.
  Value value(std::string_view column) const;

 private:
  int compare_keys(size_t a, size_t b) const;
  std::vector<CursorColumn> columns_;
  std::vector<std::vector<Value>> rows_;
  std::vector<size_t> order_;  // positions in order -> rows_
  std::vector<size_t> key_;
  bool descending_ = false;
  size_t current_ = 0;
};

// The process-wide cursor: null while it is not open.
const ResultCursor* micursor();
ResultCursor* micursor_for_update();
// Opens micursor with these rows (replacing an open one), at its first row.
void set_micursor(ResultCursor cursor);

// First row; next row; true past the last row (and while nothing is open).
void xgoTop();
void xskip();
bool xeof();
// The column's value in the current row of micursor; false when micursor is
// not open or has no such column.
Value xvalue(std::string_view column);
// 1 while micursor is open, 0 when not. With no work areas there is nothing
// to select; the number only tells whether there is a cursor.
int xSelect();
// The first column, in column order, whose name holds the pattern ignoring
// capitals; "" when none does or the pattern is empty.
std::string findAtt(std::string_view pattern);
// True when micursor has a column of exactly this name (capitals ignored) and
// of this type code; an empty type code accepts any type.
bool assertAtt(std::string_view name, std::string_view type = "");
// Closes micursor, without touching the definitions (xuse does both).
void close_micursor();

}  // namespace brevant::xkernel
