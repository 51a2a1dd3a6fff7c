// Rows inserted together: the one-row insert made into a statement of
// several VALUES lists, sent again row by row after a duplicate key.
#include "runtime/data/bulk_insert.h"

#include <map>
#include <memory>
#include <stdexcept>

#include "runtime/support/text.h"

namespace brevant {
namespace {

struct MadeDef {
  std::string id, sql;
  StatementDef def{"", "", {}, {}};
};

}  // namespace

const StatementDef& made_statement(const StatementDef& base, int n, const std::string& sql,
                                  const std::vector<Bind>& params, const std::vector<Bind>& columns) {
  static std::map<std::pair<const StatementDef*, int>, std::unique_ptr<MadeDef>> made;
  auto& slot = made[{&base, n}];
  if (!slot) {
    slot = std::make_unique<MadeDef>();
    slot->id = std::string(base.id) + "#" + std::to_string(n);
    slot->sql = sql;
    slot->def.id = slot->id.c_str();
    slot->def.sql = slot->sql.c_str();
    slot->def.params = params;
    slot->def.columns = columns;
    slot->def.fetch_size = base.fetch_size;
  }
  return slot->def;
}

const StatementDef& rows_insert(const StatementDef& one_row, int rows) {
  if (rows <= 1) return one_row;
  const std::string sql = one_row.sql;
  const size_t values = qv_ascii_upper(sql).rfind("VALUES");
  const size_t open = values == std::string::npos ? values : sql.find('(', values);
  const size_t close = sql.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open)
    throw std::logic_error(std::string("not a one-row insert: ") + one_row.id);
  const std::string group = sql.substr(open, close - open + 1);
  std::string text = sql.substr(0, close + 1);
  std::vector<Bind> params = one_row.params;
  for (int r = 1; r < rows; ++r) {
    text += ", " + group;
    params.insert(params.end(), one_row.params.begin(), one_row.params.end());
  }
  return made_statement(one_row, rows, text, params, {});
}

BulkRows::BulkRows(const StatementDef& one_row, std::string program, int max_rows)
    : one_row_(one_row), program_(std::move(program)), max_rows_(std::max(max_rows, 1)) {}

BulkRows& BulkRows::row() {
  rows_.emplace_back(one_row_.params.size(), Value(0L));
  return *this;
}

BulkRows& BulkRows::put(int parm, Value v) {
  if (rows_.empty() || parm < 1 || parm > static_cast<int>(one_row_.params.size()))
    throw std::logic_error(std::string("no such value of ") + one_row_.id);
  rows_.back()[parm - 1] = std::move(v);
  return *this;
}

Decimal BulkRows::kept_number(int parm) const {
  if (rows_.empty() || parm < 1 || parm > static_cast<int>(one_row_.params.size()))
    throw std::logic_error(std::string("no such value of ") + one_row_.id);
  const Value& v = rows_.back()[parm - 1];
  const Decimal number = std::holds_alternative<Decimal>(v) ? std::get<Decimal>(v)
                         : std::holds_alternative<long>(v)  ? Decimal(std::get<long>(v))
                                                            : Decimal();
  return kept_as(number, one_row_.params[parm - 1]);
}

void BulkRows::bind(Statement& s, int parm, const Value& v) {
  std::visit([&](const auto& x) { s.set(parm, x); }, v);
}

BulkInsert::BulkInsert(const StatementDef& one_row, std::string program, int max_rows)
    : BulkRows(one_row, std::move(program), max_rows) {}

int BulkInsert::send(size_t first, size_t count) {
  Statement s(rows_insert(one_row_, static_cast<int>(count)), program_);
  const int width = static_cast<int>(one_row_.params.size());
  for (size_t r = 0; r < count; ++r)
    for (int p = 0; p < width; ++p) bind(s, static_cast<int>(r) * width + p + 1, rows_[first + r][p]);
  return s.execute();
}

int BulkInsert::insert() {
  int result = 0;
  for (size_t first = 0; first < rows_.size(); first += max_rows_) {
    const size_t count = std::min(rows_.size() - first, static_cast<size_t>(max_rows_));
    if (send(first, count) != k_qv_duplicate) continue;
    // Some row is a duplicate: each one alone, so the others are stored.
    result = k_qv_duplicate;
    if (count > 1)
      for (size_t r = 0; r < count; ++r) send(first + r, 1);
  }
  rows_.clear();
  return result;
}

}  // namespace brevant
