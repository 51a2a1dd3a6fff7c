// dBASE III table files (.dbf), written for and read from other programs:
// character, numeric, date and logical fields, texts in code page 1252.
// A datetime column is kept as a character field "yyyy-mm-dd hh:mm:ss".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "library/cursor.h"

namespace brevant::xkernel {

// Writes the listed columns (positions in the cursor) of every row, in the
// cursor's order. Field names are dBASE names made as xvalatt makes a
// column name (a letter first, "X" put before any other; letters, digits
// and "_"), cut to 10 characters, a name met twice numbered at its end
// (DESCRIPCIO, DESCRIPCI2; "" and "" are X and X2). Widths grow to the
// widest value so nothing is cut; a null is a field of blanks. The file
// replaces whatever stood at its name (a link is not followed). False, with
// the reason, when the file cannot be written (read-only to the user among
// them), a number is wider than 20 characters, a text longer than 254, or a
// record longer than 65,535 bytes.
bool write_dbf(const std::string& path, const ResultCursor& rows, const std::vector<size_t>& columns,
               std::string& error);
// The table's rows, deleted ones left out, its texts (memo fields read from
// the memo file beside it, .dbt or .fpt) in the code page its header names.
// A date that is no date reads as the empty date. nullopt, with the reason,
// when the file is missing, is not a dBASE table or cannot be read whole: a
// version byte other than dBASE III's, dBASE IV's or FoxPro 2's (0x03,
// 0x83, 0x8B, 0xF5), a field of another type than C, N, F, D, L, M or of a
// width its type cannot have (0 among them), a record marked other than
// live (' ') or deleted ('*'), a header whose lengths disagree with its
// fields or the file, fewer records than the header counts, a memo file
// missing or without a field's text, or memo texts that together pass the
// memo file's size or 64 MB, whichever is more (fields naming one block
// over and over; a block named again is read once).
std::optional<ResultCursor> read_dbf(const std::string& path, std::string& reason);
std::optional<ResultCursor> read_dbf(const std::string& path);

}  // namespace brevant::xkernel
