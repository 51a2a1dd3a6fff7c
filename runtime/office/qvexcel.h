// The spreadsheet wrappers over the office component: plain procedures on
// the run-wide spreadsheet object, created on first use and kept to the end
// of the run. Handles, error codes and formats are the component's
// (qvofficecomponent.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/office/qvofficecomponent.h"

namespace brevant {

// The run-wide spreadsheet object (qvexcelinstance).
QvExcel& QvExcelApp();

int qvXOpen(const std::string& file, long& handle);
int qvXShow(long handle);
int qvXHide(long handle);
int qvXClose(long handle);
int qvXClear(long handle);
int qvXSave(long handle);
int qvXReadOnly(int value);
// The template's surrounding blanks go.
int qvXTemplate(const std::string& templ);
// The cell's value into `value`; the result of the read.
int qvXGet(long handle, int row, int column, OfficeValue& value);
// The font form: also the cell's colour, font and size after a good read.
int qvXGet(long handle, OfficeValue& value, int row, int column, std::string& font, double& size, long& colour);
int qvXGetFormat(long handle, int row, int column, long& colour, std::string& font, double& size);
int qvXPut(long handle, int row, int column, const OfficeValue& value);
// The font form: the value, then (when that succeeded) its font, size and
// colour on that one cell.
int qvXPut(long handle, const OfficeValue& value, int row, int column, const std::string& font, double size,
           long colour);
int qvXPutFormat(long handle, int row, int column, int height, int width, long colour, const std::string& font = "",
                 double size = -1);
int qvXType(long handle, int row, int column, int& type);
int qvXPrint(long handle, int preview = 0);
int qvXSelectSheet(long handle, const std::string& sheet);
int qvXRenameSheet(long handle, const std::string& name);
int qvXError(int& error);
int qvXDspMsg(int value);
int qvXAutoFit(int value);
int qvXDelimiter(const std::string& value);
// Up to 25 arguments; more are refused with the argument error.
int qvXRunMacro(long handle, const std::string& macro, const std::vector<OfficeValue>& arguments = {});
int qvXMacroReturnValue(OfficeValue& value);
// The workbook's file name.
std::string qvXGetWorkBook(long handle);

// Writes one value into a cell of an existing workbook (".XLS" appended to
// a name without a dot) in the given font, saves it, and shows or closes
// it. "Sheet does not exist" and "Could not open sheet" as message boxes.
void QVXlsVal(const std::string& workbook, const OfficeValue& value, std::optional<int> row = std::nullopt,
              std::optional<int> column = std::nullopt, std::optional<int> visible = std::nullopt,
              std::optional<std::string> font = std::nullopt, std::optional<double> size = std::nullopt,
              long colour = 0);
// Opens an existing workbook and shows it.
void QVXlsVie(const std::string& workbook);
// The workbook's file name as these procedures take it: surrounding blanks
// removed, ".XLS" appended to a name without a dot; a name without a folder
// stands in the current one.
std::string qv_workbook_name(const std::string& file);

}  // namespace brevant
