// Rows that go into one table together: the insert of one row, its VALUES
// list repeated for each row, sent as one statement of up to `max_rows` rows.
// A statement refused as a duplicate is sent again row by row, so every row
// that is not a duplicate is stored, as if each had been inserted alone.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "runtime/data/statement.h"

namespace brevant {

// The values of rows for the parameters of a one-row statement, each row
// opened and then given its values, parameters counted from 1 as in that
// statement.
class BulkRows {
 public:
  BulkRows& row();
  BulkRows& set(int parm, long value) { return put(parm, value); }
  BulkRows& set(int parm, int value) { return put(parm, static_cast<long>(value)); }
  BulkRows& set(int parm, const Decimal& value) { return put(parm, value); }
  BulkRows& set(int parm, const std::string& value) { return put(parm, value); }
  BulkRows& set(int parm, const char* value) { return put(parm, std::string(value)); }
  BulkRows& set(int parm, const Date& value) { return put(parm, value); }
  int rows() const { return static_cast<int>(rows_.size()); }
  // The number the last row gives parameter `parm`, as its column keeps it
  // (0 when none was given).
  Decimal kept_number(int parm) const;
  // Forgets the rows without sending them.
  void clear() { rows_.clear(); }

 protected:
  using Value = std::variant<long, Decimal, std::string, Date>;
  BulkRows(const StatementDef& one_row, std::string program, int max_rows);
  static void bind(Statement& s, int parm, const Value& v);

  const StatementDef& one_row_;
  std::string program_;
  int max_rows_;
  std::vector<std::vector<Value>> rows_;

 private:
  BulkRows& put(int parm, Value v);
};

class BulkInsert : public BulkRows {
 public:
  // `one_row` is an "INSERT INTO t (...) VALUES (...)" of one row.
  BulkInsert(const StatementDef& one_row, std::string program, int max_rows = 32);
  // Sends the rows and forgets them: 1 when any row was a duplicate (not
  // stored), else 0.
  int insert();

 private:
  int send(size_t first, size_t count);
};

// A statement made from `base` for `n` items (rows, keys): the text, its
// parameters and columns given, under the id of `base` followed by "#" and
// `n`; made once per run, later calls give the first one made.
const StatementDef& made_statement(const StatementDef& base, int n, const std::string& sql,
                                   const std::vector<Bind>& params, const std::vector<Bind>& columns);

// The statement that inserts `rows` rows of `one_row` at once (the same
// statement for one row); made once per run.
const StatementDef& rows_insert(const StatementDef& one_row, int rows);

}  // namespace brevant
