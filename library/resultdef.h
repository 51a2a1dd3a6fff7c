// The presentation of the result cursor, defined once per process: its
// columns (name, type, width, decimals, totals operation, freeze mark and
// number format) and the texts around the data in an export (heading, title,
// comment, a comment on a cell, footer, totals row). The procedures here
// build the definitions, create micursor from them and fill it; the exports
// read them. Usage: xbegin; texts and xnewatt per column; xend; rows;
// optionally xindexon and pivot tables; export; xuse.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/array.h"
#include "library/cursor.h"
#include "library/value.h"

namespace brevant::xkernel {

struct ColumnDef {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
  std::string operation;      // totals: "S" sum, "P" average, other non-empty sum, "" none
  bool freeze = false;        // panes freeze after the first marked column
  std::string number_format;  // numeric columns: "0", "#,##0", "#,##0.00", ...
};

struct ResultDefinition {
  std::string heading, title, comment, cell_comment, footer;
  int cell_row = 0, cell_column = 0;
  bool magic = false;  // the last two columns shown as one column "Valor"
  std::string totals;  // "C..." above the headings, "P..." below the data
  std::vector<ColumnDef> columns;
  bool totals_above() const { return !totals.empty() && (totals[0] == 'C' || totals[0] == 'c'); }
  bool totals_below() const { return !totals.empty() && (totals[0] == 'P' || totals[0] == 'p'); }
};

// The definitions in force; null before xbegin and after xuse.
const ResultDefinition* result_definition();

// The number format of a numeric column with these decimals: none given "0",
// 0 "#,##0", n "#,##0." and n zeros.
std::string number_format_for(std::optional<int> decimals);

void xbegin(const Value& magia = Value(), const std::string& totales = "");
void xheader(const std::string& text);
void xtitle(const std::string& text);
void xcomment(const std::string& text);
void xfoot(const std::string& text);
void xcommentOnCell(const std::string& text, int row, int column);
void xnewatt(const std::string& name, char type, int width, std::optional<int> decimals = std::nullopt,
             const std::string& operation = "", const Value& freeze = Value());
// Creates micursor from the definitions, replacing an open one; without
// definitions nothing happens (an open micursor stays as it was).
void xend();
// Adds the column to the open micursor and appends its definition.
void xaddatt(const std::string& name, char type, int width, std::optional<int> decimals = std::nullopt,
             const std::string& operation = "", const Value& freeze = Value());

// Filling micursor; false when it is not open or has no such column.
bool xappe();
// The value converted to the column's type.
bool xreplace(const std::string& column, const Value& value);
bool xaddrepl(const std::string& column, const Value& value);
// One row per storage row of the array, cells column by column; rows of the
// storage beyond its `tope` give empty rows.
bool xAppendFrom(const ArrayRef& rows);

// Orders micursor by the columns (descending when asked), replacing an
// earlier order; false when a column is missing (the order stays).
bool xindexon(const std::vector<std::string>& columns, bool descending = false);
// Looks the key up in that order; true when found, and that row is current.
// Without an order nothing is found.
bool xseek(const Value& key);
bool xseek(const std::vector<Value>& key);

// One row of a table for a condition: its values by column name.
class RowView {
 public:
  RowView(const std::vector<CursorColumn>& columns, const std::vector<Value>& row) : columns_(columns), row_(row) {}
  // The column's value; false for a column the table does not have.
  Value operator[](std::string_view column) const;

 private:
  const std::vector<CursorColumn>& columns_;
  const std::vector<Value>& row_;
};
using RowCondition = std::function<bool(const RowView&)>;

// Fills micursor from a dBASE table file: every row (that the condition
// accepts), or none with structure only. False, and micursor untouched, when
// the file cannot be read.
bool xDBFtoCursor(const std::string& table_file, const RowCondition& condition = {}, bool structure_only = false);

// With a file name, opens that dBASE table file as micursor (false when it
// cannot be read); with none, closes micursor. Either way the definitions and
// the pivot-table definitions end.
bool xuse(const std::string& table_file = "");

}  // namespace brevant::xkernel
