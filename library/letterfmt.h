// Letter formats: text files "<format>.fmt" in which the user places item
// markers that a printing program fills later: "[code]" for an item printed
// always, "(code)" for one printed only on blank paper. The items come from
// an item table whose first column is the code and whose fourth is the
// printed length. The editor itself is the toolkit binding's; this is what
// it opens and what F4 inserts.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "library/cursor.h"

namespace brevant::xkernel {

// The marker of an item: with a length of 4 or more the code is padded with
// blanks or cut to length - 2, so the marker is as wide as the printed item;
// below 4 the code is written without blanks.
std::string item_marker(const Value& code, const Value& length, bool always);
// F4's marker for row `row` of the items ("S" or "s" answer: always; any
// other: blank paper only); nullopt when the browse was left with Esc
// (no row) or the row does not exist.
std::optional<std::string> selitem(const ResultCursor& items, std::optional<size_t> row, char answer);

// The format file's name: the trimmed format name and ".fmt".
std::string format_file(const std::string& format);

// The editor: shows the file (created when missing) and lets F4 insert
// markers of the items; returns when the user leaves it.
using LetterFormatEditor = std::function<void(const std::string& file, const ResultCursor& items)>;
LetterFormatEditor set_letter_format_editor(LetterFormatEditor editor);
// Opens the editor on the format with the item table's rows in code order.
// An item table that cannot be read: the box "No se pudo traer la
// información" and false, nothing edited.
bool xEditFmt(const std::string& format, const std::string& item_table);

}  // namespace brevant::xkernel
