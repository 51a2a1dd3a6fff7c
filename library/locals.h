// Program-wide settings read from settings files of name=value lines, or set
// by a program, and read back by name anywhere in the program. Names ignore
// case; a text value is kept in capitals. These are the library's own
// settings, apart from the installation settings of runtime/support.
#pragma once

#include <string>

#include "library/value.h"

namespace brevant::xkernel {

// Reads the file line by line (a line ends at its line end or after 254
// characters; the rest of a longer line is a line of its own). A line whose
// first "=" comes after a non-blank name sets that name, trimmed, to the text
// after the "=", trimmed. A file that cannot be opened, and any line that
// cannot name a setting, are passed over without a word.
void loadLocals(const std::string& file_name);
// Creates or replaces the setting; a text is stored in capitals. A name that
// holds anything but letters, digits and underscores names no setting: false.
bool setLocals(const std::string& name, const Value& value);
// The setting's value; "" when there is none.
Value getLocals(const std::string& name);

}  // namespace brevant::xkernel
