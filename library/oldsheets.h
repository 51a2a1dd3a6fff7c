// Writers of the old spreadsheet files no spreadsheet program exports any
// more: Microsoft Excel version 5.0 (BIFF5 in an OLE2 compound file) and
// Lotus 1-2-3 (WKS, and WK1 of revision 2.x). One sheet of numbers, dates
// and texts; Excel 5 texts are written in code page 1252, Lotus ones in
// code page 850 (WK1) or 437 (WKS).
#pragma once

#include <string>
#include <vector>

namespace brevant::xkernel {

struct FlatCell {
  enum Kind { Empty, Number, Date, DateTime, Text } kind = Empty;
  // A date as the formats count its day: 1 is 1 January 1900 and 60 the
  // 29 February 1900 they hold; a datetime's time is the day's fraction.
  double number = 0;
  std::string text;   // UTF-8
};
using FlatRows = std::vector<std::vector<FlatCell>>;

// The file replaces whatever stood at its name (a link is not followed; a
// file read-only to the user is kept and refused).
// False, with the reason, when the file cannot be written, the sheet is
// larger than the format holds (Excel 5: 16,384 rows and 256 columns;
// WK1: 8,192 rows, WKS: 2,048 rows, 256 columns), a text is longer than a
// cell holds (Excel 5: 255 characters, Lotus: 239) or a date falls before
// 1 January 1900.
bool write_excel5(const std::string& file, const FlatRows& rows, std::string& error);
bool write_lotus(const std::string& file, const FlatRows& rows, bool wk1, std::string& error);

}  // namespace brevant::xkernel
