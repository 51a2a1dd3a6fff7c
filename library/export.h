// Export of the result cursor micursor: delimited and fixed-width text,
// dBASE table files, a printed listing, a browse window, plain workbooks and
// the full workbook layout (heading, title and comments, bold column
// headings, number formats, a totals row with subtotal formulas, frozen
// panes, the range "rango_tabla" with its filter, and pivot-table sheets).
// Workbooks are Office Open XML files written with libxlsxwriter. Also the
// export of a grid through the export dialog and the file-name helpers the
// dialog uses.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/cursor.h"
#include "library/value.h"

namespace brevant::xkernel {

// Writes micursor in the format (upper-cased; none is XL5); the field list
// (names separated by commas) limits every format but MSE. Formats:
//   TXT  tab-delimited text, character values in double quotes, CR LF lines
//   TXB  the same with one blank as separator
//   DAT  fixed-width text without delimiters, each column at its width (a
//        text's line ends written as blanks, one for each CR and LF, so a
//        row stays one line)
//   DBF  dBASE table file
//   PRN  a listing of every row on the printer the user chooses
//   SCR  the browse window titled "Reporte"
//   MSE  the full workbook layout, opened for the user (see toExcel); the
//        file argument names its sheet
//   any other (XLS, XLSX, XL5, WK1, WKS, ...) a workbook with a row of
//        column names and one row per cursor row; XLSX is Office Open XML
//        (the exact code; any other code beginning with XLS an Excel 97
//        worksheet)
// Texts in text and table files are in code page 1252; a null is an empty
// field or cell in every format. An existing file is replaced: the new one
// is written beside it and takes its name, so a link at the name is
// replaced, never followed. False, after an error box that gives the
// reason, when nothing or not everything could be written (an unknown
// field, a file that cannot be created, a file at the name that is
// read-only to the user, a value or a sheet the format cannot hold: an XLS
// sheet past 65,536 rows or 256 columns, a number past the 15 significant
// digits a sheet keeps in any sheet format).
bool xexport(const std::string& file, const std::string& format = "", const std::string& fields = "");

// The full workbook layout of micursor and its definitions, written to a new
// file of the user's temporary folder ("<program>-libro-NNN.xlsx", which no
// cleaning of temporary files removes while the user may still have it
// open) and handed to the workbook opener;
// the sheet is named `sheet` when that is a valid sheet name. Pivot tables
// defined for the result are built once, on sheets before the data sheet,
// and then forgotten. The status line says "Intentando abrir LibreOffice
// Calc...", then "Enviando información a LibreOffice Calc..." while the
// workbook is written, and is cleared at the end; where no workbook can be
// made, the box "Imposible abrir aplicación LibreOffice Calc" (the status
// line keeps its first message when no file could be made at all). The
// file's name, "" when it could not be written.
std::string toExcel(const std::string& sheet = "", const std::string& fields = "");
// Writes that layout to a file of the caller's choosing; false, with the
// first writing error in `error`, when any part of it failed.
bool write_result_workbook(const std::string& path, const std::string& sheet, std::string& error);

// Lets the table export QVXlsCre read a table file: a dBASE file's fields
// and its rows not marked deleted.
void install_table_file_reader();

// What opens a finished workbook for the user (default: the desktop's
// program for its type). Gives back the previous one.
using DocumentOpener = std::function<void(const std::string& path)>;
DocumentOpener set_workbook_opener(DocumentOpener opener);

// ---- the grid export and its dialog ----

// A grid's columns (heading caption, type, width, decimals) and rows.
struct GridExport {
  std::vector<std::string> headings;
  std::vector<CursorColumn> types;  // names are made from the headings
  std::vector<std::vector<Value>> rows;
};
// The export dialog (by default wexpxls): hands back the file name and the
// format; the format stays empty when the user closed it without confirming.
using ExportDialog = std::function<void(std::string& file, std::string& format)>;
ExportDialog set_export_dialog(ExportDialog dialog);
// Exports the grid: with an empty format the dialog asks for file and format
// (nothing happens when it gives none); columns named by xvalatt of their
// headings. Ends with micursor closed and no definitions.
bool xSubfile(const GridExport& grid, const std::string& format = "");

// A column name from a heading: letters A-Z, digits and "_" upper-cased,
// anything else "_", "X" in front when it does not begin with a letter.
std::string xvalatt(const std::string& text);
// The name trimmed, keeping its case, with "." and the extension in capitals
// appended unless it already ends with them (in any case).
std::string xgetFullName(const std::string& name, const std::string& extension);

// The file dialog for xgetFile: given the types list, gives the chosen full
// name or "" when cancelled.
inline constexpr const char* k_default_file_types =
    "Microsoft Excel worksheet:XLS;Lotus 1-2-3 revision 2.x spreadsheet:WK1;Lotus 1-2-3 spreadsheet:WKS;"
    "Texto delimitado por tabulaciones:TXT;DBF (dBASE):DBF";
using FileChooser = std::function<std::string(const std::string& types)>;
FileChooser set_file_chooser(FileChooser chooser);
// An empty types list is k_default_file_types; "" without a chooser.
std::string xgetFile(const std::string& types = "");

// ---- cells written one by one ----

// A new workbook held by the program; xceldas stores values in cells of its
// sheet (an empty date is not written); xshow writes it to a temporary file
// and opens it; xquit drops it.
void xcreate();
bool xceldas(int row, int column, const Value& value);
std::string xshow();
void xquit();

}  // namespace brevant::xkernel
