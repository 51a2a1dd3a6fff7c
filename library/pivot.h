// Pivot tables of a live-workbook export: a program begins a table and lists
// its row, column, page and data fields and settings before the export; the
// export then writes one sheet per table: the heading block and a pilot
// table (a pivot table with its cache) built by the office component, or,
// where no office can be started, the same table laid out as values.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/cursor.h"
#include "library/resultdef.h"
#include "library/value.h"
#include "runtime/office/qvofficecomponent.h"

namespace brevant::xkernel {

// Summary functions, by the spreadsheet program's codes.
inline constexpr int k_pivot_sum = -4157;
inline constexpr int k_pivot_average = -4106;
inline constexpr int k_pivot_count = -4112;
inline constexpr int k_pivot_max = -4136;
inline constexpr int k_pivot_min = -4139;

struct PivotField {
  std::string field;
  int orientation = 0;  // 1 row, 2 column, 3 page, 4 data, 0 a setting
  std::string text;     // data: the function code; settings: format, caption, alignment
  bool subtotals = false;
  bool brk = false;  // page break (rows) or blank line (setting 23)
  int kind = 1;      // columns: 2 descending; settings: 1 format, 2 caption, 3 alignment,
                     // 20 item caption, 21 item hidden, 22 field hidden, 23 blank line
  std::string item;
};

struct PivotTable {
  std::string name;
  int format = 21;
  std::vector<PivotField> fields;
  int totals = 0;  // 1 column grand totals, 2 row grand totals, 3 both
  std::string freeze;
  int autofit = 2;
  int heading_column = 1;
};

const std::vector<PivotTable>& pivot_tables();
void clear_pivot_tables();

void xBeginTable(const std::string& name, std::optional<int> format = std::nullopt, int totals = 0,
                 const std::string& freeze = "", int autofit = 0, int heading_column = 0);
// The field procedures add to the table begun last; without one they do
// nothing and give false.
bool xNewField(const std::string& field, int orientation, const std::string& text = "", const Value& subtotals = Value(),
               const Value& brk = Value(), int kind = 0, const std::string& item = "");
bool xRowField(const std::string& field, const Value& subtotals = Value(), const Value& page_break = Value());
bool xColField(const std::string& field, const Value& subtotals = Value(), bool descending = false);
bool xPageField(const std::string& field);
// Operation: none sum, 1 average, 2 count, 3 maximum, 4 minimum; any other
// number is the function code itself.
bool xDataField(const std::string& field, std::optional<int> operation = std::nullopt);
bool xNumberFormat(const std::string& field, const std::string& format, int scope = 0);
bool xFieldText(const std::string& field, const std::string& caption);
bool xFieldAlign(const std::string& field, const std::string& alignment);
bool xItemText(const std::string& field, const std::string& item, const std::string& caption);
bool xItemHidden(const std::string& field, const std::string& item);
bool xFieldHidden(const std::string& field);
bool xFieldBlankLine(const std::string& field, const Value& flag);

// A pivot sheet laid out as cells, for the workbook writer.
struct SheetCell {
  enum class Style { Plain, Heading, Title, TableName, Comment, CellComment, Label, Header, Number, Total };
  int row = 0;  // from 0
  int column = 0;
  Value value;
  Style style = Style::Plain;
  std::string number_format;
};
struct PivotSheet {
  std::string name;
  std::vector<SheetCell> cells;
  int group_rows = 0;  // rows 0 .. group_rows-1 form one outline group
  int table_row = 0;   // where the table begins, below the heading block
  int first_data_row = 0, first_data_column = 0;
  bool freeze = false;
  std::vector<int> hidden_columns;
};

// Lays out one table over the cursor's rows with the result's texts above it.
PivotSheet build_pivot_sheet(const PivotTable& table, const ResultCursor& rows, const ResultDefinition& texts);

// The table as the office component's pilot table over the data sheet's
// range (rows and columns from 1, the first row naming the fields), placed
// on its sheet below the heading block.
QvExcel::Pilot pilot_of(const PivotTable& table, const PivotSheet& sheet, const std::string& sheet_name,
                        const std::string& source, int first_row, int last_row, int last_column);

}  // namespace brevant::xkernel
