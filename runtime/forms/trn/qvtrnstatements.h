// The standard statements of a screen's level, made from its column table.
// A level declares each column once (attribute, column name, type, width,
// initial value); the select lists, insert and update lists and every
// binding follow from that table, so a screen keeps only the ids of its
// statements and writes by hand only the texts that are its own.
#pragma once

#include <string>
#include <vector>

#include "runtime/data/statement.h"
#include "runtime/forms/model/qvvalue.h"

namespace brevant {

// A column of a level's row, in the order the statements read and insert.
struct QVTrnAttr {
  std::string var;     // "A65Cod_mon"
  // Its name in the table ("Cod_moneda"); empty for a value that is no
  // column of the level's table.
  std::string column;
  // 'C' text, 'N' number, 'D' date (empty: the data store's empty date),
  // 'T' date and time (likewise), 'M' long text (read up to its first NUL)
  char type = 'C';
  int width = 1;       // characters, or digits of a number
  int decimals = 0;
  QVValue initial;     // the value of a new record
  // Read and inserted, never updated: a column other programs keep (a
  // running cost), which the screen shows as read but must not write back.
  bool kept = false;
};

// How a column is bound: texts at their width, whole numbers as short, long
// or decimal by their digits, other numbers at their precision.
Bind qv_trn_bind_of(const QVTrnAttr& attr);
std::vector<Bind> qv_trn_binds(const std::vector<QVTrnAttr>& attrs);
// "Cod_moneda, Nom_moneda, ..."
std::string qv_trn_column_list(const std::vector<QVTrnAttr>& attrs);

// The ids of a header level's standard statements; a null id leaves that
// statement to the screen (or out).
struct QVTrnStatementIds {
  const char* lock_read = nullptr;   // key = ?, for update of the other columns
  const char* navigation = nullptr;  // key >= ?, in key order
  const char* existence = nullptr;   // key = ?, no lock
  const char* insert = nullptr;      // every column
  const char* update = nullptr;      // the other columns, then the key
  const char* remove = nullptr;      // by key
  int navigation_rows = 10;
};

// The ids of a grid level's standard statements.
struct QVTrnGridStatementIds {
  const char* query = nullptr;       // the header's key twice, in key order
  const char* lock_read = nullptr;   // by the full key, for update
  const char* existence = nullptr;   // by the full key, no lock
  const char* insert = nullptr;
  const char* update = nullptr;      // the other columns, then the full key
  const char* remove = nullptr;      // by the full key
  const char* remove_all = nullptr;  // every row of a header record
  int query_rows = 5;
};

// The statements themselves. `key_columns` columns lead the table and make
// its key; the texts are in the deployed server's dialect. A statement made
// once is kept for the run under its id: the same id asked with another
// text is a fault of the program and throws.
const StatementDef& qv_trn_select(const char* id, const std::string& table, const std::vector<QVTrnAttr>& attrs,
                                  size_t key_columns, bool for_update);
// The records at or after a key, in key order; with two key columns, those
// of the first column's value only.
const StatementDef& qv_trn_navigation(const char* id, const std::string& table,
                                      const std::vector<QVTrnAttr>& attrs, int rows, size_t key_columns = 1);
const StatementDef& qv_trn_rows_of(const char* id, const std::string& table, const std::vector<QVTrnAttr>& attrs,
                                   size_t key_columns, int rows);
// The rows under a record of the level above: its key is the first
// `parent_keys` columns, one parameter each; in the order of `key_columns`.
const StatementDef& qv_trn_rows_under(const char* id, const std::string& table, const std::vector<QVTrnAttr>& attrs,
                                      size_t parent_keys, size_t key_columns, int rows);
const StatementDef& qv_trn_insert(const char* id, const std::string& table, const std::vector<QVTrnAttr>& attrs);
// The columns that are not kept, then the key; null when there is nothing
// to update.
const StatementDef* qv_trn_update(const char* id, const std::string& table, const std::vector<QVTrnAttr>& attrs,
                                  size_t key_columns);
const StatementDef& qv_trn_delete(const char* id, const std::string& table, const std::vector<QVTrnAttr>& attrs,
                                  size_t key_columns);
// A statement of the screen's own text whose columns and parameters are
// columns of the table, named by attribute.
const StatementDef& qv_trn_statement(const char* id, const char* sql, const std::vector<QVTrnAttr>& attrs,
                                     const std::vector<std::string>& columns, const std::vector<std::string>& params,
                                     int fetch_size = 0);

// Where each attribute stands among the columns of a level's whole-row
// reads and its insert: `order` names them by attribute (empty: the
// attributes in order). 1-based; 0 for an attribute it does not name.
std::vector<int> qv_trn_positions(const std::vector<QVTrnAttr>& attrs, const std::vector<std::string>& order);

// A statement that only tells whether a row comes back.
const StatementDef& qv_trn_exists(const char* id, const char* sql, std::vector<Bind> params);

// The "?" markers of a text, outside quoted literals.
int qv_sql_markers(const std::string& sql);

}  // namespace brevant
