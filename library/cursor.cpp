// The result cursor micursor and its readers.
#include "library/cursor.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace brevant::xkernel {

namespace {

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
  row.resize(std::min(row.size(), columns_.size()));
  for (size_t i = row.size(); i < columns_.size(); ++i) row.push_back(empty_value(columns_[i].type));
  rows_.push_back(std::move(row));
}

Value ResultCursor::value(std::string_view column) const {
  int i = column_index(column);
  if (i < 0) return Value();
  if (eof()) return empty_value(columns_[static_cast<size_t>(i)].type);
  return rows_[current_][static_cast<size_t>(i)];
}

const ResultCursor* micursor() {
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
  return type.size() == 1 && c->columns()[static_cast<size_t>(i)].type == want;
}

void xuse(const std::string&) { the_cursor().reset(); }

}  // namespace brevant::xkernel
