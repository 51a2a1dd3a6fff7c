// Spreadsheet import and document conversion: a tab-delimited text file
// (as a spreadsheet saves one) read into micursor, column names from its
// first row and types from its second; a rich-text document converted to
// PDF with LibreOffice, when it is installed.
#pragma once

#include <string>
#include <vector>

namespace brevant::xkernel {

// Reads the file into a new micursor: one column per non-empty heading of
// row 1 (at most 256), named by xvalatt and cut to 10 characters (a name met
// twice gets a number at its end); typed by row 2: a number gives N(14,4), a
// date D(8), anything else C as wide as that cell and at least 30. Rows from
// row 2 become cursor rows up to the first whose cells are all empty, zero
// or blank once read into their columns, which ends the import even when
// rows with values follow; a sheet of any length is read to that row. A text
// column keeps the cell's text as written. Values between double quotes may
// hold tabs and line ends. False, after an error box, when the file cannot
// be read; micursor is then left as it was.
// A date is day/month/year or year-month-day; a year of two digits is read
// as a spreadsheet reads it, 30 to 99 as 1930 to 1999 and 00 to 29 as 2000
// to 2029 ("01/02/24" is 1 February 2024).
// A cell of a number column that is no number written with "." as its
// decimal point (N/A, 1.234,56, 1,5), or of a date column that is no date
// (31/02/2024, a year of 1 or 3 digits), is taken as the column's empty
// value (0, the empty date);
// the import answers true all the same and says on the status line how
// many such cells it met and where the first is.
bool fromexcel(const std::string& file);

// Those cells of the last fromexcel: the sheet's row (the headings are row
// 1), the cursor's column and the cell's text.
struct UnreadCell {
  size_t row;
  std::string column;
  std::string text;
};
const std::vector<UnreadCell>& fromexcel_unread();

// Converts the .rtf document (any case of the extension) to PDF in the
// user's temporary folder, named like the document in lower case with
// ".pdf"; an earlier PDF of that name is replaced. The PDF's full name, or
// "" when nothing was converted (not an .rtf, missing, LibreOffice absent,
// no PDF produced).
std::string xrtf2pdf(const std::string& file);

}  // namespace brevant::xkernel
