// Text scans of XML used by the signature and the encryption: the n-th element
// of a name, an element's value, and the current date-time as a text that
// sorts in time order. They work on the text character by character, with no
// XML parser, because digests are taken over the bytes exactly as built.
#pragma once

#include <cstddef>
#include <string>

namespace brevant::pki_text {

// The n-th element called `name` (n from 1), start through matching end tag;
// empty when there is none. The start tag is the n-th "<name " or, when there
// are fewer of those, the n-th "<name>". `position`, when given, receives
// where the element starts.
std::string gettoken(const std::string& text, const std::string& name, int n,
                     size_t* position = nullptr);

// The text between an element's start tag and its last end tag (a start tag
// with attributes leaves them, and its ">", at the front).
std::string getValue(const std::string& element);

// The current local date-time from the program's clock as
// YYYY-MM-DDThh:mm:ss followed by the zone's standard offset ("-03:00").
std::string Iso_DateString();

// The numeric value at the start of a text (leading blanks skipped), 0 when
// there is none.
long leading_number(const std::string& text);

bool file_exists(const std::string& path);

}  // namespace brevant::pki_text
