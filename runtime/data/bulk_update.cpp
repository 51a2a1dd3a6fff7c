// Rows updated together by key: the one-row update made into one statement
// whose columns take each row's value by a CASE on its keys.
#include "runtime/data/bulk_update.h"

#include <stdexcept>

#include "runtime/data/bulk_insert.h"
#include "runtime/support/text.h"

namespace brevant {
namespace {

std::string trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The column names of "a = ?<sep>b = ?", each value a lone marker.
std::vector<std::string> columns_of(const std::string& list, const std::string& sep, const char* id) {
  std::vector<std::string> out;
  const std::string upper = qv_ascii_upper(list);
  size_t at = 0;
  while (at <= list.size()) {
    size_t end = upper.find(sep, at);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(at, end - at);
    const size_t eq = item.find('=');
    if (eq == std::string::npos || trimmed(item.substr(eq + 1)) != "?")
      throw std::logic_error(std::string("not a one-row update by key: ") + id);
    out.push_back(trimmed(item.substr(0, eq)));
    at = end + sep.size();
  }
  return out;
}

struct Shape {
  std::string table;
  std::vector<std::string> sets, keys;
};

Shape shape_of(const StatementDef& one_row) {
  const std::string sql = one_row.sql;
  const std::string upper = qv_ascii_upper(sql);
  const size_t set = upper.find(" SET "), where = upper.find(" WHERE ");
  if (upper.rfind("UPDATE ", 0) != 0 || set == std::string::npos || where == std::string::npos || where < set)
    throw std::logic_error(std::string("not a one-row update by key: ") + one_row.id);
  Shape s;
  s.table = trimmed(sql.substr(7, set - 7));
  s.sets = columns_of(sql.substr(set + 5, where - set - 5), ",", one_row.id);
  s.keys = columns_of(sql.substr(where + 7), " AND ", one_row.id);
  if (s.sets.size() + s.keys.size() != one_row.params.size())
    throw std::logic_error(std::string("not a one-row update by key: ") + one_row.id);
  return s;
}

}  // namespace

const StatementDef& rows_update(const StatementDef& one_row, int rows) {
  if (rows <= 1) return one_row;
  const Shape s = shape_of(one_row);
  const size_t n_sets = s.sets.size();
  std::string keys_match;
  for (size_t k = 0; k < s.keys.size(); ++k) keys_match += (k ? " AND " : "") + s.keys[k] + " = ?";
  std::string text = "UPDATE " + s.table + " SET ";
  std::vector<Bind> params;
  for (size_t c = 0; c < n_sets; ++c) {
    text += (c ? ", " : "") + s.sets[c] + " = CASE";
    for (int r = 0; r < rows; ++r) {
      text += " WHEN " + keys_match + " THEN ?";
      params.insert(params.end(), one_row.params.begin() + n_sets, one_row.params.end());
      params.push_back(one_row.params[c]);
    }
    text += " ELSE " + s.sets[c] + " END";
  }
  text += " WHERE ";
  for (int r = 0; r < rows; ++r) {
    text += (r ? " OR (" : "(") + keys_match + ")";
    params.insert(params.end(), one_row.params.begin() + n_sets, one_row.params.end());
  }
  return made_statement(one_row, rows, text, params, {});
}

BulkUpdate::BulkUpdate(const StatementDef& one_row, std::string program, int max_rows)
    : BulkRows(one_row, std::move(program), max_rows) {
  const Shape s = shape_of(one_row);
  sets_ = s.sets.size();
  keys_ = s.keys.size();
}

void BulkUpdate::update() {
  for (size_t first = 0; first < rows_.size(); first += max_rows_) {
    const size_t count = std::min(rows_.size() - first, static_cast<size_t>(max_rows_));
    Statement s(rows_update(one_row_, static_cast<int>(count)), program_);
    int parm = 1;
    if (count == 1) {
      for (const Value& v : rows_[first]) bind(s, parm++, v);
    } else {
      // A CASE takes its first match: the rows go in from the last, so
      // that of a key given twice the later row wins, as one-row updates
      // in order would leave it.
      for (size_t c = 0; c < sets_; ++c)
        for (size_t r = count; r-- > 0;) {
          for (size_t k = 0; k < keys_; ++k) bind(s, parm++, rows_[first + r][sets_ + k]);
          bind(s, parm++, rows_[first + r][c]);
        }
      for (size_t r = 0; r < count; ++r)
        for (size_t k = 0; k < keys_; ++k) bind(s, parm++, rows_[first + r][sets_ + k]);
    }
    s.execute();
  }
  rows_.clear();
}

}  // namespace brevant
