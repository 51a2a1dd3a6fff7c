// The result cursor micursor and its readers.
#include "library/cursor.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace brevant::xkernel {

namespace {

// Keeps rows apart from their order: rows_ grows as rows arrive and order_ lists positions into
// it, so sorting, seeking and stepping move only indices. current_ is a position in order_, and
// one equal to the row count means the end. The free functions share one optional cursor, filled
// by set_micursor and emptied by close_micursor; they test it before use, so a closed cursor reads
// as at its end and without columns.
char lower_ascii(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower_ascii(x) == lower_ascii(y); });
}

bool holds(std::string_view text, std::string_view pattern) {
  return std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), [](char x, char y) {
           return lower_ascii(x) == lower_ascii(y);
         }) != text.end();
}

// Handed out by reference, so that opening, moving and closing all act on the same object, which
// is built at the first call.
std::optional<ResultCursor>& the_cursor() {
  static std::optional<ResultCursor> cursor;
  return cursor;
}

}  // namespace

Value empty_value(char type) {
  switch (type) {
    case 'N':
      return Value(Decimal(0));
    case 'D':
      return Value(Date());
    case 'T':
      return Value(DateTime());
    case 'L':
      return Value(false);
    default:
      return Value(std::string());
  }
}

int ResultCursor::column_index(std::string_view name) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (same_name(columns_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

void ResultCursor::append(std::vector<Value> row) {
  // This only cuts, as the smaller size is taken; the loop after it fills a short row by column
  // type. With 5 columns, a row of 7 loses 2 cells and a row of 2 gains 3.
  row.resize(std::min(row.size(), columns_.size()));
  for (size_t i = row.size(); i < columns_.size(); ++i) row.push_back(empty_value(columns_[i].type));
  rows_.push_back(std::move(row));
  size_t added = rows_.size() - 1;
  auto at = order_.end();
  if (indexed()) {
    // The row must already be in rows_, as compare_keys reads it by index. upper_bound puts it
    // after the rows with equal keys, the same order that set_order's stable sort gives.
    at = std::upper_bound(order_.begin(), order_.end(), added,
                          [this](size_t a, size_t b) { return compare_keys(a, b) < 0; });
  }
  auto placed = order_.insert(at, added);
  current_ = static_cast<size_t>(placed - order_.begin());
}

void ResultCursor::add_column(CursorColumn column) {
  Value empty = empty_value(column.type);
  // The column goes last, so the column numbers held in key_ stay right.
  columns_.push_back(std::move(column));
  for (auto& r : rows_) r.push_back(empty);
}

bool ResultCursor::set(size_t column, Value value) {
  if (eof() || column >= columns_.size()) return false;
  rows_[order_[current_]][column] = std::move(value);
  return true;
}

// Takes indices into rows_, not positions in order_. The first unequal key column decides; equal
// keys give 0 in either direction.
int ResultCursor::compare_keys(size_t a, size_t b) const {
  for (size_t k : key_) {
    int c = compare_values(rows_[a][k], rows_[b][k]);
    if (c != 0) return descending_ ? -c : c;
  }
  return 0;
}

void ResultCursor::set_order(std::vector<size_t> key_columns, bool descending) {
  key_ = std::move(key_columns);
  descending_ = descending;
  // Back to insertion order first: the stable sort would otherwise keep equal keys in the order of
  // the previous index.
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  if (indexed()) {
    std::stable_sort(order_.begin(), order_.end(), [this](size_t a, size_t b) { return compare_keys(a, b) < 0; });
  }
  current_ = 0;
}

bool ResultCursor::seek(const std::vector<Value>& key) {
  for (size_t pos = 0; pos < order_.size(); ++pos) {
    const auto& r = rows_[order_[pos]];
    // A key may cover just the leading index columns, one value against a two-column index for
    // example. An empty key, or one longer than the index, matches no row.
    bool match = !key.empty() && key.size() <= key_.size();
    for (size_t k = 0; match && k < key.size(); ++k) {
      const Value& have = r[key_[k]];
      if (have.is_text() && key[k].is_text()) {
        match = have.text().compare(0, key[k].text().size(), key[k].text()) == 0;
      } else {
        // Types are compared first, so values of different types do not match.
        match = have.type() == key[k].type() && compare_values(have, key[k]) == 0;
      }
    }
    if (match) {
      current_ = pos;
      return true;
    }
  }
  current_ = order_.size();
  return false;
}

Value ResultCursor::value(std::string_view column) const {
  int i = column_index(column);
  // Tested before the end, so an unknown column gives the same plain Value() on a row or past the
  // last.
  if (i < 0) return Value();
  if (eof()) return empty_value(columns_[static_cast<size_t>(i)].type);
  return rows_[order_[current_]][static_cast<size_t>(i)];
}

const ResultCursor* micursor() {
  auto& c = the_cursor();
  return c ? &*c : nullptr;
}

ResultCursor* micursor_for_update() {
  auto& c = the_cursor();
  return c ? &*c : nullptr;
}

void set_micursor(ResultCursor cursor) {
  cursor.go_top();
  the_cursor() = std::move(cursor);
}

void xgoTop() {
  if (auto& c = the_cursor()) c->go_top();
}

void xskip() {
  if (auto& c = the_cursor()) c->skip();
}

bool xeof() {
  auto& c = the_cursor();
  return !c || c->eof();
}

Value xvalue(std::string_view column) {
  auto& c = the_cursor();
  return c ? c->value(column) : Value();
}

int xSelect() { return the_cursor() ? 1 : 0; }

std::string findAtt(std::string_view pattern) {
  auto& c = the_cursor();
  if (!c || pattern.empty()) return "";
  for (const CursorColumn& col : c->columns()) {
    if (holds(col.name, pattern)) return col.name;
  }
  return "";
}

bool assertAtt(std::string_view name, std::string_view type) {
  auto& c = the_cursor();
  if (!c) return false;
  int i = c->column_index(name);
  if (i < 0) return false;
  if (type.empty()) return true;
  char want = static_cast<char>(std::toupper(static_cast<unsigned char>(type.front())));
  // Only the asked type is put in capitals; a code of several characters matches no column.
  return type.size() == 1 && c->columns()[static_cast<size_t>(i)].type == want;
}

void close_micursor() { the_cursor().reset(); }

}  // namespace brevant::xkernel
