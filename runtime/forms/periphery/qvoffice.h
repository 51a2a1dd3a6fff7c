// Table export into a spreadsheet workbook through the office component: a
// heading row of titles or field names in bold from the given cell, then one
// row per record of the table. An existing workbook is written into, in the
// sheet that opens active, and keeps its other sheets.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/forms/model/qvsubfile.h"
#include "runtime/office/qvexcel.h"

namespace brevant {

// Writes the table's live rows, from its first, into the workbook named as
// qv_workbook_name says (".XLS" is the Excel 97 format; the extension picks
// the format). Row and column below 1 become 1. Visible 1 has the desktop
// show the workbook. False, with a message box, when it cannot be written.
bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, QVWorkTable& table);
// The grid's rows; "Subfile does not exist" when the grid has no work table.
bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, const CQvSubFile& grid);

// The table the caller names: with an alias, the work table open under it,
// else the current work table from its current row; with neither alias nor
// table name, the grid work table `qvsubf` names ("Subfile variable does
// not exist" while no grid has set it, "Subfile does not exist" when its
// table is closed); with a table name, that dBASE file (".dbf" added to a
// file name without a dot; "File does not exist").
bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, const std::string& table_name, const std::string& alias = "");

// What reads a table file for QVXlsCre: its fields and rows, nullopt when
// the file is no table. The general library installs its dBASE reader
// (xkernel::install_table_file_reader); gives back the previous one.
using QVTableFileReader = std::function<std::optional<QVWorkTable>(const std::string& path)>;
QVTableFileReader qv_set_table_file_reader(QVTableFileReader reader);

// Makes QVXlsCre the grids' ToExcel.
void qv_install_grid_export();

}  // namespace brevant
