// Text helpers of the library: blanks, UTF-8 character counts and capitals,
// the program's day-first date texts, and the number at the start of a text.
#pragma once

#include <string>
#include <vector>

#include "runtime/support/datetime.h"
#include "runtime/support/decimal.h"

namespace brevant::xkernel {

// Blanks (spaces) only, as the platform's trimming functions remove them.
std::string ltrim_blanks(const std::string& s);
std::string rtrim_blanks(const std::string& s);
std::string trim_blanks(const std::string& s);

// Texts are UTF-8: lengths and cuts count characters, never split one.
size_t char_count(const std::string& s);
std::string left_chars(const std::string& s, size_t n);
// Capitals of ASCII letters and of the accented Latin letters.
std::string upper(const std::string& s);

// The current date format: dd/mm/yyyy ("  /  /    " for the empty date), and
// dd/mm/yyyy hh:mm:ss on the 24-hour clock ("" for the empty datetime).
std::string date_dmy(const Date& d);
std::string datetime_dmy(const DateTime& t);
// Reads those forms; an unreadable text gives the empty value.
Date read_date_dmy(const std::string& s);
DateTime read_datetime_dmy(const std::string& s);

// The number at the start of a text (leading blanks skipped, an optional
// sign, digits and decimals); 0 when there is none.
Decimal leading_number(const std::string& s);

std::string two_digits(int n);

}  // namespace brevant::xkernel

namespace brevant::xkernel {

// Texts in files written for other programs use the Windows Western code
// page (1252). Characters it lacks become "?"; bytes it leaves undefined
// read as the control characters of the same number.
std::string to_cp1252(const std::string& utf8);
// The lines of a text (split at CR LF, LF or CR), each without surrounding
// blanks; empty lines kept.
std::vector<std::string> trimmed_lines(const std::string& text);
std::string from_cp1252(const std::string& bytes);
// A text converted with iconv from one character set to another; a byte
// the source set can't read becomes "?". False when iconv has no such
// conversion.
bool convert_text(const std::string& text, const char* to, const char* from, std::string& out);

}  // namespace brevant::xkernel
