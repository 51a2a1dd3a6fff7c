// Small stateless functions of the general library used inside expressions:
// rounding and number texts, text truncation and word wrap, date texts and
// date differences, type inspection and conversion, operator messages, the
// EAN-13 check digit, little-endian decoding and the byte substitution of
// short texts. Numbers are exact decimals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/value.h"

namespace brevant::xkernel {

// ---- numbers and number texts ----

// Rounded to 4 decimal places, halves away from zero.
Decimal xround(const Decimal& n);
// Cut to 2 decimal places, toward zero.
Decimal xtrunc(const Decimal& n);
// The smaller of two values of one kind; false for values of different kinds.
Value xmin(const Value& a, const Value& b);
// n right-aligned in `width` characters with `decimals` places (fewer when
// they do not fit, asterisks when the integer part does not), trimmed, and
// with trailing decimal zeros (and a bare point) removed when decimals are
// asked for: strx(10.5, 10, 2) is "10.5", strx(1234, 6) is "1234".
std::string strx(const Decimal& n, int width, std::optional<int> decimals = std::nullopt);
// n through a numeric picture ("9" and "#" digits, "," thousands, "." the
// point, anything else as it stands), then "," and "." exchanged:
// 1234.5 with "9,999.99" gives "1.234,50".
std::string xtransform(const Decimal& n, const std::string& picture);

// ---- texts ----

// Trimmed; longer than `length`: its first length - 3 characters and "..."
// for a length above 5, its first `length` characters otherwise.
std::string truncx(const std::string& text, int length);
// Breaks the text at blanks into lines of at most `width` characters; a word
// longer than the width is cut. Line k goes into lines[k - 1]; the vector is
// grown when needed and never shrunk. Gives the number of lines.
int applyWordWrap(const std::string& text, int width, std::vector<std::string>& lines);
// The value as text (a number without blanks, a date as dd/mm/yyyy) filled
// on the left with the fill character up to `length`; a longer text is kept
// whole.
std::string xPadL(const Value& value, int length, const std::string& fill);

// ---- dates and datetimes ----

// YYYY-MM-DD with the year right-aligned in four characters ("   0-00-00"
// for the empty date).
std::string dtosx(const Date& date);
// Flag 1: YYYYMMDD; any other flag: dd/mm/yyyy.
std::string xdtoc(const Date& date, int flag);
// YYMMDDhhmmss.
std::string xttoc(const DateTime& datetime);
// dd/mm/yyyy hh:mm on the 24-hour clock; "" for the empty datetime.
std::string ttocx(const DateTime& datetime);
// Whole years, months and days from start to end; with start after end the
// three results keep the values they came with.
void xaammdd(const Date& start, const Date& end, int& years, int& months, int& days);
int xdifanios(const Date& start, const Date& end);
int xdifmeses(const Date& start, const Date& end);
int xdifdias(const Date& start, const Date& end);

// ---- types ----

// "C", "N", "D", "T", "L", "O"; "X" for null.
std::string xtype(const Value& value);
bool xisNull(const Value& value);
// The value converted to the type code; unconvertible pairs give the empty
// value of the type, and a code that names no type gives null.
Value xcast(const Value& value, const std::string& type);

// ---- messages ----

// Shows the text on the status line; gives 0 so it can stand in an expression.
int msgnw(const std::string& text);
// Yes/No question titled "Confirmación de usuario", No preselected: 6 or 7.
int askYN(const std::string& message);
// The same with Cancel: 6, 7 or 2.
int askYNC(const std::string& message);
// Does nothing: the error handler that lets errors pass unreported.
void nop(const Value& = Value());

// ---- codes and bytes ----

// The EAN-13 check digit of the data digits (non-digits count 0).
int xEAN13B(const std::string& digits);
// Little-endian unsigned values of the first two or four bytes (missing
// bytes count 0).
long buf2word(const std::string& bytes);
std::uint32_t buf2dword(const std::string& bytes);
// The installation's byte substitution: every byte replaced by the byte the
// table gives for it, the length unchanged. The table is the one the
// fiscal-document library opens private-key files with: the file named by
// the setting BREVANT_PASSWORD_TABLE, 256 two-digit hexadecimal byte values
// (the substitutes of bytes 0 to 255 in order, "#" starts a comment). Without
// that setting the text passes unchanged; a named table that cannot be read
// gives the empty text, so a wrong password is never passed on.
std::string xencripta(const std::string& text);
// The text cut or filled with blanks to 10 bytes, then substituted.
std::string encripta(const std::string& text);

}  // namespace brevant::xkernel
