// Writers of the old spreadsheet files no spreadsheet program exports any
// more: Microsoft Excel version 5.0 (BIFF5 in an OLE2 compound file) and
// Lotus 1-2-3 (WKS, and WK1 of revision 2.x). One sheet of numbers and
// texts; texts are written in code page 1252.
#pragma once

#include <string>
#include <vector>

namespace brevant::xkernel {

struct FlatCell {
  enum Kind { Empty, Number, Date, Text } kind = Empty;
  double number = 0;  // a date as a day number (1 is 1 January 1900)
  std::string text;   // UTF-8
};
using FlatRows = std::vector<std::vector<FlatCell>>;

// False, with the reason, when the file cannot be written or the sheet is
// larger than the format holds (Excel 5: 16,384 rows and 256 columns;
// WK1: 8,192 rows, WKS: 2,048 rows, 256 columns).
bool write_excel5(const std::string& file, const FlatRows& rows, std::string& error);
bool write_lotus(const std::string& file, const FlatRows& rows, bool wk1, std::string& error);

}  // namespace brevant::xkernel
