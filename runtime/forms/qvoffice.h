// Table export to a spreadsheet workbook (Office Open XML, written with
// libxlsxwriter): a heading row of titles or field names in bold from the
// given cell, then one row per record of the table.
#pragma once

#include <string>
#include <vector>

#include "runtime/forms/qvsubfile.h"

namespace brevant {

// The workbook's file name: surrounding blanks removed, ".xlsx" appended to
// a name without a dot; a name without a folder stands in the current one.
std::string qv_workbook_name(const std::string& file);

// Writes the table's live rows, from its first, into a new workbook (an
// existing file of that name is replaced). Row and column below 1 become 1.
// Visible 1 opens the workbook with the desktop's spreadsheet program.
// False, with a message box, when the workbook cannot be written.
bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, QVWorkTable& table);
// The grid's rows; "Subfile does not exist" when the grid has no work table.
bool QVXlsCre(const std::string& workbook, int row, int column, const std::vector<std::string>& titles,
              int visible, const CQvSubFile& grid);

// Opens an existing workbook with the desktop's spreadsheet program;
// "Sheet does not exist" when there is none.
bool QVXlsVie(const std::string& workbook);

}  // namespace brevant
