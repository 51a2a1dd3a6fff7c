// Rows of one table updated together by key: the update of one row
// ("UPDATE t SET a = ?, b = ? WHERE k1 = ? AND k2 = ?"), made into one
// statement for up to `max_rows` rows in which each column takes its row's
// value by a CASE on the keys and the WHERE names every row's keys. Each row
// ends as the one-row update would leave it.
#pragma once

#include <string>

#include "runtime/data/bulk_insert.h"

namespace brevant {

class BulkUpdate : public BulkRows {
 public:
  // `one_row` is an "UPDATE t SET a = ?, ... WHERE k = ? AND ..." of one row;
  // its row values are the SET values, then the keys.
  BulkUpdate(const StatementDef& one_row, std::string program, int max_rows = 16);
  // Sends the rows and forgets them.
  void update();

 private:
  size_t sets_ = 0, keys_ = 0;  // how many columns are set, and keys
};

// The statement that updates `rows` rows of `one_row` at once (the same
// statement for one row); made once per run. Its parameters: for each SET
// column, each row's keys and value; then each row's keys.
const StatementDef& rows_update(const StatementDef& one_row, int rows);

}  // namespace brevant
